// The cost distribution matrix and the unit costs: the golden study, its
// negative-flag variant, values placed by key, the negative-cost path and the
// failures that must keep earlier results.

#include "GoldenStudy.h"
#include "TestEnv.h"

#include "qorModule.h"
#include "qorSession.h"
#include "qorTrans.h"
#include "qorUI.h"

#include <QtTest>

using namespace golden;

namespace {

// The COSTMAT columns in table order: session, service, then the 15 cost columns. goldenMatrix
// checks the live table against this list. That check matters because matrix() reads rows
// positionally, so kCostMatColumns[c + 2] names cost column c of kCostMat.
const QStringList kCostMatColumns{"CM_SESID",      "CM_SERVID",     "CM_INTTRANS",  "CM_INTSWITCH", "CM_NATTRAN",
                                  "CM_NATSWITCH",  "CM_NETACC",     "CM_INVCAPCST", "CM_OTCOMCST",  "CM_SPECINT",
                                  "CM_SPECFARINT", "CM_SPECLOCCLI", "CM_SPECINTIN", "CM_ICXOUT",    "CM_LOCOP",
                                  "CM_INEFCST",    "CM_INEFCOMP"};

// The session's matrix as stored, positionally (SELECT *), by service.
QList<QVariantList> matrix(const TestEnv& env)
{
    // Rows are sorted by service, so index s - 1 holds service s only while services 1 to 16 each
    // have exactly one row; compareMatrix checks the count and the service id before any cell.
    return env.rows("SELECT * FROM COSTMAT WHERE CM_SESID = ? ORDER BY CM_SERVID", {kSession});
}

// Amounts come back sorted by service. Position s - 1 is service s only when every service from 1
// has a row, which is why callers check that there are 21 of them first.
QList<double> unitCosts(const TestEnv& env)
{
    QList<double> out;
    for (const QVariantList& r :
         env.rows("SELECT UC_AMOUNT FROM UNITCOST WHERE UC_SESID = ? ORDER BY UC_SERVID", {kSession}))
        out << r.first().toDouble();
    return out;
}

// The two key columns shift every cost column by 2, so cell c of kCostMat is compared with
// got[..][c + 2]. The default skipService of 0 matches no service, so no cell is skipped. For
// example, (4, 8) skips got[3][10], service 4's CM_SPECFARINT.
void compareMatrix(const QList<QVariantList>& got, int skipService = 0, int skipColumn = -1)
{
    QCOMPARE(got.size(), 16);
    for (int s = 1; s <= 16; ++s) {
        QCOMPARE(got[s - 1][0].toInt(), kSession);
        QCOMPARE(got[s - 1][1].toInt(), s);
        for (int c = 0; c < 15; ++c) {
            if (s == skipService && c == skipColumn)
                continue;
            QVERIFY2(at(got[s - 1][c + 2], 2) == at(kCostMat[s - 1][c], 2),
                     qPrintable(QStringLiteral("service %1 %2: %3 instead of %4")
                                    .arg(s)
                                    .arg(kCostMatColumns[c + 2], at(got[s - 1][c + 2], 2), at(kCostMat[s - 1][c], 2))));
        }
    }
}

// Puts one value into all four benchmark columns for each of the 21 unit-cost rows, so a non-zero
// benchmarkSum shows that they survived a run.
void benchmarks(const TestEnv& env, double value)
{
    for (int s = 1; s <= 21; ++s)
        QVERIFY(env.exec("INSERT OR REPLACE INTO COSTSRECEIVED (UCR_SESID,UCR_SERVID,UCR_MEANPRICE,UCR_MEAN10BEST,"
                         "UCR_MIN10BEST,UCR_MAX10BEST) VALUES (?,?,?,?,?,?)",
                         {kSession, s, value, value, value, value}));
}

// Adds all four benchmark columns over every row of the session. After benchmarks(env, 2.0) that
// is 21 × 4 × 2 = 168; 0 means a run cleared them.
double benchmarkSum(const TestEnv& env)
{
    return env
        .scalar("SELECT SUM(UCR_MEANPRICE + UCR_MEAN10BEST + UCR_MIN10BEST + UCR_MAX10BEST) FROM COSTSRECEIVED "
                "WHERE UCR_SESID = ?",
                {kSession})
        .toDouble();
}

} // namespace

// Each slot builds its own TestEnv and loads only the golden fixtures it needs. It then checks the
// stored matrix or unit costs, and also the UI events and error-log entries the run left behind.
class TestCostDistrib : public QObject {
    Q_OBJECT
private slots:
    void goldenMatrix();
    void goldenUnitCosts();
    void goldenChainFromCosts();
    void negativeFlagVariant();
    void nationalTransmissionWeights();

    void matrixWithoutTraffic_data();
    void matrixWithoutTraffic();
    void missingRowsArePlacedByKey();
    void repartitionMustHoldServices1To16_data();
    void repartitionMustHoldServices1To16();
    void failedMatrixStopsUnitCosts();

    void unitCostGroups_data();
    void unitCostGroups();
    void benchmarksResetOnlyOnChange();
    void negativeServiceCost_data();
    void negativeServiceCost();
    void negativeElementTotal();
};

void TestCostDistrib::goldenMatrix()
{
    TestEnv env;
    loadInputs(env);
    loadTrafficEq(env);
    loadCosts(env);
    // A stray row for service 99; the 16-row check afterwards shows the run leaves only services 1
    // to 16 for the session.
    QVERIFY(env.exec("INSERT INTO COSTMAT (CM_SESID, CM_SERVID, CM_INTTRANS) VALUES (?, 99, 1)", {kSession}));
    QCOMPARE(env.columns("COSTMAT"), kCostMatColumns);
    QVERIFY(qorModule::computeCostDistrib());
    compareMatrix(matrix(env));
    QCOMPARE(env.ui.events.size(), 0);
    QCOMPARE(env.errLogEntries().size(), 0);

    // Running twice gives the same rows.
    const auto first = matrix(env);
    QVERIFY(qorModule::computeCostDistrib());
    QCOMPARE(matrix(env), first);
}

void TestCostDistrib::goldenUnitCosts()
{
    TestEnv env;
    loadInputs(env);
    loadCostMat(env);
    benchmarks(env, 3.5);
    // A stale amount for service 5; the 21 golden rows afterwards show it was replaced, not kept
    // or duplicated.
    QVERIFY(env.exec("INSERT INTO UNITCOST (UC_SESID, UC_SERVID, UC_AMOUNT) VALUES (?, 5, 9)", {kSession}));
    // Before the run the session is at status 2. Success moves it to 3 both in memory and in
    // T_SESSION, and sets SE_VALIDUC to 1.
    QCOMPARE(qorSession::gStatus, 2);

    QVERIFY(qorModule::ComputeUnitCost());
    const QList<double> got = unitCosts(env);
    QCOMPARE(got.size(), 21);
    for (int s = 1; s <= 21; ++s)
        QVERIFY2(at(got[s - 1], 8) == at(kUnitCost[s - 1], 8),
                 qPrintable(QStringLiteral("row %1: %2").arg(s).arg(at(got[s - 1], 8))));
    QCOMPARE(qorSession::gStatus, 3);
    QCOMPARE(env.scalar("SELECT SE_STATUS FROM T_SESSION WHERE SE_ID = ?", {kSession}).toInt(), 3);
    QCOMPARE(env.scalar("SELECT SE_VALIDUC FROM T_SESSION WHERE SE_ID = ?", {kSession}).toInt(), 1);
    // The 3.5 benchmarks written above are cleared by this run, whereas
    // benchmarksResetOnlyOnChange keeps them when the unit costs come out the same.
    QCOMPARE(benchmarkSum(env), 0.0);
    QCOMPARE(env.ui.events.size(), 0);
    QCOMPARE(env.errLogEntries().size(), 0);
}

void TestCostDistrib::goldenChainFromCosts()
{
    TestEnv env;
    loadInputs(env);
    loadCosts(env);
    // Starting from the costs alone, the equivalent traffic for all methods and services (-1, -1)
    // has to be computed before the matrix and then the unit costs.
    QVERIFY(qorModule::ComputeEquivalentTraffic(-1, -1));
    QVERIFY(qorModule::computeCostDistrib());
    QVERIFY(qorModule::ComputeUnitCost());
    compareMatrix(matrix(env));
    const QList<double> got = unitCosts(env);
    for (int s = 1; s <= 21; ++s)
        QCOMPARE(at(got[s - 1], 8), at(kUnitCost[s - 1], 8));
}

void TestCostDistrib::negativeFlagVariant()
{
    TestEnv env;
    loadInputs(env);
    // With the negative-flag repartition, only service 4's CM_SPECFARINT changes. It goes to
    // -392857.14 and drags the column total to -110714.28.
    loadRepMat(env, true);
    loadTrafficEq(env);
    loadCosts(env);
    QVERIFY(qorModule::computeCostDistrib());
    const auto got = matrix(env);
    compareMatrix(got, 4, 8); // every cell but service 4's CM_SPECFARINT
    QCOMPARE(at(got[3][10], 2), QStringLiteral("-392857.14"));
    double column = 0.0;
    for (const QVariantList& r : got)
        column += r[10].toDouble();
    QCOMPARE(at(column, 2), QStringLiteral("-110714.28"));

    QVERIFY(qorModule::ComputeUnitCost());
    const QList<double> uc = unitCosts(env);
    // Service 4 and rows 17 to 21 move with that one cell. value(s, golden) falls back to
    // kUnitCost for every other service.
    const QMap<int, double> changed{{4, 0.21158726},  {17, 0.05388586}, {18, 0.07936208},
                                    {19, 0.01382501}, {20, 0.01730217}, {21, 0.05576568}};
    for (int s = 1; s <= 21; ++s)
        QCOMPARE(at(uc[s - 1], 8), at(changed.value(s, kUnitCost[s - 1]), 8));
}

void TestCostDistrib::nationalTransmissionWeights()
{
    // The national transmission column: the province share scales the flags
    // of services 3 and 4, replaces those of 5 and 6 (they weigh 1.2 whatever
    // their flag), and the double-transit share scales the flag of 13.
    TestEnv env;
    loadInputs(env);
    loadTrafficEq(env);
    loadCosts(env);
    // Only the CM_NATTRAN flags of services 4, 5, 6 and 13 change. The loop below therefore takes
    // expected[] for column 2 (CM_NATTRAN) and kCostMat for every other column.
    QVERIFY(env.exec("UPDATE COSTREPMAT SET CRM_NATTRAN = CASE CRM_SERVID WHEN 4 THEN 2 WHEN 5 THEN 0 WHEN 6 THEN 3 "
                     "WHEN 13 THEN 2 ELSE CRM_NATTRAN END"));
    const double expected[16] = {0.00, 7390189.92, 200027.81,  628658.82, 342904.81,  400055.61, 0.00,      0.00,
                                 0.00, 0.00,       1724377.65, 591215.19, 1693722.04, 369509.50, 533735.94, 451622.72};
    QVERIFY(qorModule::computeCostDistrib());
    const auto got = matrix(env);
    QCOMPARE(got.size(), 16);
    for (int s = 1; s <= 16; ++s)
        for (int c = 0; c < 15; ++c)
            QVERIFY2(
                at(got[s - 1][c + 2], 2) == at(c == 2 ? expected[s - 1] : kCostMat[s - 1][c], 2),
                qPrintable(
                    QStringLiteral("service %1 %2: %3").arg(s).arg(kCostMatColumns[c + 2], at(got[s - 1][c + 2], 2))));
}

// The two rows are complementary. Zeroing the equivalent traffic empties matrix columns 0–4 and 6
// and keeps the other nine, while zeroing the plain traffic does the reverse, so each column is
// spread over exactly one of the two traffic columns.
void TestCostDistrib::matrixWithoutTraffic_data()
{
    QTest::addColumn<QString>("column");    // the traffic column set to 0
    QTest::addColumn<QList<int>>("zero");   // matrix columns (0 = CM_INTTRANS) that must be 0
    QTest::addColumn<QList<int>>("spread"); // matrix columns that keep their golden values
    QTest::newRow("no equivalent traffic")
        << "TV_AMOUNT_EQ" << QList<int>{0, 1, 2, 3, 4, 6} << QList<int>{5, 7, 8, 9, 10, 11, 12, 13, 14};
    QTest::newRow("no plain traffic") << "TV_AMOUNT" << QList<int>{5, 7, 8, 9, 10, 11, 12, 13, 14}
                                      << QList<int>{0, 1, 2, 3, 4, 6};
}

void TestCostDistrib::matrixWithoutTraffic()
{
    QFETCH(QString, column);
    QFETCH(QList<int>, zero);
    QFETCH(QList<int>, spread);
    TestEnv env;
    loadInputs(env);
    loadTrafficEq(env);
    loadCosts(env);
    // The column name comes from the data row and is one of two fixed names.
    QVERIFY(env.exec("UPDATE TRAFFICVOLUME SET " + column + " = 0"));
    // A traffic column that is all zeros still lets the run succeed: its columns come out 0 rather
    // than failing on the zero total.
    QVERIFY(qorModule::computeCostDistrib());
    const auto got = matrix(env);
    QCOMPARE(got.size(), 16);
    for (int s = 1; s <= 16; ++s) {
        for (int c : zero)
            QCOMPARE(got[s - 1][c + 2].toDouble(), 0.0);
        for (int c : spread)
            QCOMPARE(at(got[s - 1][c + 2], 2), at(kCostMat[s - 1][c], 2));
    }
}

void TestCostDistrib::missingRowsArePlacedByKey()
{
    TestEnv env;
    loadInputs(env);
    loadTrafficEq(env);
    loadCosts(env);
    // No "other" costs: the capital cost stays with its own flags and column.
    QVERIFY(env.exec("DELETE FROM OVNETCOSTS WHERE ONC_SESID = 2 AND ONC_CELID = 6"));
    // No traffic of service 5: no later service takes its place.
    QVERIFY(env.exec("DELETE FROM TRAFFICVOLUME WHERE TV_SESID = 2 AND TV_SERVID = 5"));
    QVERIFY(qorModule::computeCostDistrib());
    const auto got = matrix(env);
    // The divisor is the plain traffic total left after service 5's rows are deleted.
    const double plainTotal = 777700000.0 - 6000000.0;
    for (int s = 1; s <= 16; ++s) {
        // Index 7 is CM_INVCAPCST, which is empty for every service once element 6 has no cost.
        QCOMPARE(got[s - 1][7].toDouble(), 0.0); // CM_INVCAPCST
        // Index 16 is CM_INEFCOMP. It is 15,057,533 split by each service's share of the remaining
        // plain traffic, and 0 for the deleted service 5.
        const double inefComp = s == 5 ? 0.0 : 15057533.0 * kTraffic[s - 1] / plainTotal;
        QCOMPARE(at(got[s - 1][16], 2), at(inefComp, 2));
    }
    // Capital cost spread over the equivalent traffic of the services left.
    double capital = 0.0;
    // Index 8 is CM_OTCOMCST; its column total must still reach 14,520,000 to within 0.1.
    for (const QVariantList& r : got)
        capital += r[8].toDouble();
    QVERIFY(std::fabs(capital - 14520000.0) < 0.1);
    QCOMPARE(got[4][8].toDouble(), 0.0);
    // Service 6's CM_OTCOMCST rises because service 5's traffic has left the divisor.
    QVERIFY(got[5][8].toDouble() > kCostMat[5][6]); // service 6 keeps its own traffic, now a larger share
    QCOMPARE(env.errLogEntries().size(), 0);
}

void TestCostDistrib::repartitionMustHoldServices1To16_data()
{
    QTest::addColumn<QString>("change");
    // Each data row breaks one input the matrix relies on: a 17th service, a service listed twice,
    // a cost element 15, traffic for service 17, or a NULL cost amount.
    QTest::newRow("a 17th service") << "INSERT INTO COSTREPMAT (CRM_ID, CRM_SERVID) VALUES (17, 17)";
    QTest::newRow("a service twice") << "INSERT INTO COSTREPMAT (CRM_ID, CRM_SERVID, CRM_NETACC) VALUES (17, 3, 1)";
    QTest::newRow("a cost element 15")
        << "INSERT INTO OVNETCOSTS (ONC_SESID, ONC_CELID, ONC_COSTAMOUNT) VALUES (2, 15, 1)";
    QTest::newRow("a traffic service 17")
        << "INSERT INTO TRAFFICVOLUME (TV_SESID, TV_METHOD, TV_SERVID, TV_AMOUNT) VALUES (2, 0, 17, 1)";
    QTest::newRow("an empty amount") << "UPDATE OVNETCOSTS SET ONC_COSTAMOUNT = NULL WHERE ONC_CELID = 9";
}

void TestCostDistrib::repartitionMustHoldServices1To16()
{
    QFETCH(QString, change);
    TestEnv env;
    loadInputs(env);
    loadTrafficEq(env);
    loadCosts(env);
    loadCostMat(env);
    // A marker value, so that any overwrite of the stored matrix would show in the comparison.
    QVERIFY(env.exec("UPDATE COSTMAT SET CM_LOCOP = 1.25"));
    const auto before = matrix(env);
    QVERIFY(env.exec(change));
    // Each broken input makes the run fail, leave the marked matrix as it was, and log exactly one
    // entry whose third field names computeCostDistrib.
    QVERIFY(!qorModule::computeCostDistrib());
    QCOMPARE(matrix(env), before);
    QCOMPARE(env.errLogEntries().size(), 1);
    QCOMPARE(env.errLogEntries().first().value(2), QStringLiteral("qorModule.computeCostDistrib()"));
}

void TestCostDistrib::failedMatrixStopsUnitCosts()
{
    TestEnv env;
    loadInputs(env);
    loadTrafficEq(env);
    loadCosts(env);
    loadCostMat(env);
    QVERIFY(env.exec("UPDATE COSTMAT SET CM_LOCOP = 1.25"));
    const auto before = matrix(env);
    // The trigger aborts the insert for service 9 partway through the rebuild. The unchanged
    // matrix afterwards shows that the rows written or removed before it were undone.
    QVERIFY(env.exec("CREATE TRIGGER refuse BEFORE INSERT ON COSTMAT WHEN NEW.CM_SERVID = 9 "
                     "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
    // The caller computes unit costs only from a matrix that was rebuilt.
    bool unitCostsRun = false;
    if (qorModule::computeCostDistrib()) {
        unitCostsRun = true;
        qorModule::ComputeUnitCost();
    }
    QVERIFY(!unitCostsRun);
    QCOMPARE(matrix(env), before);
    // Nothing reached UNITCOST, the session stays at status 2, and SE_VALIDUC stays 0.
    QCOMPARE(env.count("UNITCOST"), 0);
    QCOMPARE(qorSession::gStatus, 2);
    QCOMPARE(env.scalar("SELECT SE_VALIDUC FROM T_SESSION WHERE SE_ID = 2").toInt(), 0);
    QCOMPARE(env.errLogEntries().size(), 1);
}

void TestCostDistrib::unitCostGroups_data()
{
    QTest::addColumn<QList<int>>("withTraffic"); // services that keep their traffic
    QTest::addColumn<QString>("flags");          // update of the reference rows' flags
    // The expected list covers rows 17 to 21, at got[15 + e] for cost elements e = 1 to 5.
    QTest::addColumn<QList<double>>("expected"); // rows 17 to 21
    QTest::newRow("international group") << QList<int>{1, 2, 3, 4} << QString()
                                         << QList<double>{0.05744747, 0.08460751, 0.01473879, 0.01844576, 0.05945153};
    // Flags 0 on CRM_INTSWITCH zero row 18, and flags 2 on CRM_NETACC leave row 21 at about half
    // its value: 0.05945153 becomes 0.02972576.
    QTest::newRow("flags 0 and 2") << QList<int>{1, 2, 3, 4}
                                   << "UPDATE COSTREPMAT SET CRM_INTSWITCH = 0, CRM_NETACC = 2"
                                   << QList<double>{0.05744747, 0, 0.01473879, 0.01844576, 0.02972576};
    // Interurban only: elements 3 to 5 from service 2.
    QTest::newRow("interurban group") << QList<int>{1, 2} << QString()
                                      << QList<double>{0, 0, 0.07468615, 0.01869412, 0.06025200};
    // Urban only: elements 4 and 5 from service 1.
    QTest::newRow("urban group") << QList<int>{1} << QString() << QList<double>{0, 0, 0, 0.02247651, 0.07244283};
    // With no traffic at all, the run still succeeds and every element row is 0.
    QTest::newRow("no traffic at all") << QList<int>{} << QString() << QList<double>{0, 0, 0, 0, 0};
}

void TestCostDistrib::unitCostGroups()
{
    QFETCH(QList<int>, withTraffic);
    QFETCH(QString, flags);
    QFETCH(QList<double>, expected);
    TestEnv env;
    loadInputs(env);
    loadCostMat(env);
    // Services not in the list keep their traffic rows, but with the amount set to 0.
    for (int s = 1; s <= 16; ++s)
        if (!withTraffic.contains(s))
            QVERIFY(env.exec("UPDATE TRAFFICVOLUME SET TV_AMOUNT = 0 WHERE TV_SESID = 2 AND TV_SERVID = ?", {s}));
    if (!flags.isEmpty())
        QVERIFY(env.exec(flags));
    QVERIFY(qorModule::ComputeUnitCost());
    const QList<double> got = unitCosts(env);
    QCOMPARE(got.size(), 21);
    // Services without traffic cost 0 per minute, whatever their costs.
    for (int s = 1; s <= 16; ++s)
        QCOMPARE(at(got[s - 1], 8), withTraffic.contains(s) ? at(kUnitCost[s - 1], 8) : at(0.0, 8));
    for (int e = 1; e <= 5; ++e)
        QVERIFY2(at(got[15 + e], 8) == at(expected[e - 1], 8),
                 qPrintable(QStringLiteral("element %1: %2").arg(e).arg(at(got[15 + e], 8))));
}

void TestCostDistrib::benchmarksResetOnlyOnChange()
{
    TestEnv env;
    loadInputs(env);
    loadCostMat(env);
    QVERIFY(qorModule::ComputeUnitCost());
    benchmarks(env, 2.0);
    // Status is forced back to 2 so that the second run passes through the same path as the first.
    qorSession::gStatus = 2;
    QVERIFY(qorModule::ComputeUnitCost()); // the same unit costs
    // The unit costs are unchanged, so the 21 × 4 × 2.0 benchmarks are kept.
    QCOMPARE(benchmarkSum(env), 21 * 8.0);
    QCOMPARE(qorSession::gStatus, 3);
    // One extra unit of service 14's traffic changes the unit costs, and the next run clears every
    // benchmark.
    QVERIFY(env.exec("UPDATE TRAFFICVOLUME SET TV_AMOUNT = TV_AMOUNT + 1 WHERE TV_SESID = 2 AND TV_SERVID = 14"));
    QVERIFY(qorModule::ComputeUnitCost());
    QCOMPARE(benchmarkSum(env), 0.0);
}

void TestCostDistrib::negativeServiceCost_data()
{
    QTest::addColumn<int>("wireless");
    QTest::addColumn<QString>("form");
    // SE_IsGSM selects the form the user is sent back to: frmInef for 0 and frmGSM for 1.
    QTest::newRow("wireline") << 0 << "frmInef";
    QTest::newRow("wireless") << 1 << "frmGSM";
}

void TestCostDistrib::negativeServiceCost()
{
    QFETCH(int, wireless);
    QFETCH(QString, form);
    TestEnv env;
    loadInputs(env);
    loadCostMat(env);
    QVERIFY(env.exec("UPDATE T_SESSION SET SE_IsGSM = ? WHERE SE_ID = 2", {wireless}));
    QVERIFY(env.exec("INSERT INTO UNITCOST (UC_SESID, UC_SERVID, UC_AMOUNT) VALUES (2, 1, 0.5)"));
    // Early in the column order the running sum of service 3 turns negative,
    // though its later columns would bring it back above 0.
    QVERIFY(env.exec(
        "UPDATE COSTMAT SET CM_OTCOMCST = -4000000, CM_INEFCST = 9000000 WHERE CM_SESID = 2 AND CM_SERVID = 3"));
    QVERIFY(!qorModule::ComputeUnitCost());
    // The user sees message 1105 under the title built from message 1106, is returned to the cost
    // elements, and is shown the chosen form, in that order.
    QCOMPARE(env.ui.kinds(), (QStringList{"MsgBox", "Return_To_CostElements", "ShowForm"}));
    QCOMPARE(env.ui.events[0].text, qorTrans::GetMessage(1105));
    QCOMPARE(env.ui.events[0].title, qorUI::AppTitle() + " - " + qorTrans::GetMessage(1106));
    QCOMPARE(env.ui.forms(), QStringList{form});
    // The pre-existing amount for service 1 is the only row, so a refused run writes nothing and
    // logs nothing.
    QCOMPARE(unitCosts(env), QList<double>{0.5});
    QCOMPARE(qorSession::gStatus, 2);
    QCOMPARE(env.scalar("SELECT SE_VALIDUC FROM T_SESSION WHERE SE_ID = 2").toInt(), 0);
    QCOMPARE(env.errLogEntries().size(), 0);
}

void TestCostDistrib::negativeElementTotal()
{
    TestEnv env;
    loadInputs(env);
    loadCostMat(env);
    // Services 3 and 4 together carry a negative national switch cost, while
    // each service's own sum stays positive.
    QVERIFY(env.exec("UPDATE COSTMAT SET CM_NATSWITCH = -200000 WHERE CM_SESID = 2 AND CM_SERVID IN (3, 4)"));
    QVERIFY(!qorModule::ComputeUnitCost());
    // The total of a cost element over all services is negative. The percentage routine reports
    // this to the user, ComputeUnitCost logs one entry, and UNITCOST stays empty.
    QCOMPARE(env.ui.messages().size(), 1);
    QVERIFY(env.ui.messages().first().contains("ArrayDoubleToPercentage"));
    QCOMPARE(env.count("UNITCOST"), 0);
    QCOMPARE(qorSession::gStatus, 2);
    QCOMPARE(env.errLogEntries().size(), 1);
    QCOMPARE(env.errLogEntries().first().value(2), QStringLiteral("qorModule.ComputeUnitCost()"));
}

QTEST_GUILESS_MAIN(TestCostDistrib)
#include "tst_costdistrib.moc"
