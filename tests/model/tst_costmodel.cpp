// The cost model up to the cost elements: asset distribution, total row,
// equivalent traffic, adjustments, network, capital and specific costs, on the
// golden study and on small fixtures that show each rule.

#include "GoldenStudy.h"
#include "TestEnv.h"

#include "qorModule.h"
#include "qorSession.h"
#include "qorTrans.h"

#include <QtTest>

using namespace golden;

namespace {

// Collects the third field of each error-log entry, which the tests compare with the name of the
// procedure that failed.
QStringList sourcesOf(const QList<QStringList>& entries)
{
    QStringList out;
    for (const QStringList& e : entries)
        out << e.value(2);
    return out;
}

double cost(const TestEnv& env, int element)
{
    return env
        .scalar("SELECT ONC_COSTAMOUNT FROM OVNETCOSTS WHERE ONC_SESID = ? AND ONC_CELID = ?", {kSession, element})
        .toDouble();
}

// Reads the session's ND_PERC values sorted by element id, one per distribution row.
QList<double> distribution(const TestEnv& env)
{
    QList<double> out;
    for (const QVariantList& r :
         env.rows("SELECT ND_PERC FROM NETWDISTRIB WHERE ND_SESID = ? ORDER BY ND_ELEMENTID", {kSession}))
        out << r.first().toDouble();
    return out;
}

// A bare session with one element row per given (element, column values).
void bareSession(const TestEnv& env)
{
    // Starts with no element, traffic or cost rows, so each test inserts only what its rule needs.
    qorDB::FillConst();
    QVERIFY(env.exec(
        "INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_GCC, SE_TRAFFIC, SE_ACCOUNTANCY) VALUES (?, 'Bare', 1, 0, 2)",
        {kSession}));
    makeCurrent(0, 2);
}

} // namespace

class TestCostModel : public QObject {
    Q_OBJECT
private slots:
    // gOVNetTotal is global and keeps a value computed for a session across calls, so it is reset
    // before each slot.
    void init() { qorModule::gOVNetTotal.reset(); }

    // The golden study, stage by stage and as one chain.
    void goldenDistribution();
    void goldenEquivalentTraffic();
    void goldenCostChain();
    void goldenAnalyticalVariant();

    // Asset distribution and total row.
    void distributionCases_data();
    void distributionCases();
    void distributionOfBothTypesIsOneTable();
    void negativeAssetKeepsTheDistribution();
    void totalRowWithoutElementRows();
    void totalRowFlagAndRepeat();
    void readDistribution();

    // Equivalent traffic.
    void equivalentTraffic_data();
    void equivalentTraffic();
    void equivalentTrafficSelection();
    void createManualVolume();

    // Adjustments.
    void adjust_data();
    void adjust();
    void adjustWithoutRequiredTime();
    void adjustMissingInputs();
    void currentCost_data();
    void currentCost();
    void currentCostRange();

    // Cost elements.
    void capitalCost_data();
    void capitalCost();
    void zeroDivisorInTheWeights();
    void missingElementRowKeepsEarlierCosts();
    void networkCostsWithoutOptionalRows();
    void specificItemsAboveExpenses();
    void specificCostsMissingInputs();
    void ovNetTotalOfTheCurrentSession();

    // A refused write undoes the procedure's writes.
    void refusedWrite_data();
    void refusedWrite();
};

// --- Golden study ------------------------------------------------------------------

void TestCostModel::goldenDistribution()
{
    TestEnv env;
    loadInputs(env);
    // A stale row for element 9 that the run must remove along with the earlier rows.
    QVERIFY(env.exec("INSERT INTO NETWDISTRIB (ND_SESID,ND_ELEMENTID,ND_PERC) VALUES (?,9,1)", {kSession}));
    QVERIFY(qorModule::ComputeDistribution("2"));
    const auto rows =
        env.rows("SELECT ND_ELEMENTID, ND_PERC FROM NETWDISTRIB WHERE ND_SESID = ? ORDER BY 1", {kSession});
    QCOMPARE(rows.size(), 6); // the old rows went, element 9 with them
    for (int e = 1; e <= 6; ++e) {
        QCOMPARE(rows[e - 1][0].toInt(), e);
        QCOMPARE(at(rows[e - 1][1], 8), at(kDistribution[e - 1], 8));
    }
    QCOMPARE(env.ui.events.size(), 0);
    QCOMPARE(env.errLogEntries().size(), 0);
}

void TestCostModel::goldenEquivalentTraffic()
{
    TestEnv env;
    loadInputs(env);
    QVERIFY(qorModule::ComputeEquivalentTraffic(-1, -1));
    const auto rows = env.rows("SELECT TV_SERVID, TV_AMOUNT_EQ FROM TRAFFICVOLUME WHERE TV_SESID = ? AND TV_METHOD = 0 "
                               "ORDER BY 1",
                               {kSession});
    QCOMPARE(rows.size(), 16);
    for (int s = 1; s <= 16; ++s)
        QCOMPARE(at(rows[s - 1][1], 0), at(kTrafficEq[s - 1], 0));
    QCOMPARE(env.errLogEntries().size(), 0);
}

void TestCostModel::goldenCostChain()
{
    TestEnv env;
    loadInputs(env);
    // The cost chain of the general accountancy, from the accountancy form's OK.
    QVERIFY(qorModule::ComputeDistribution("2"));
    // The total row is built before Adjust and again after ComputeSpecificCosts.
    // ComputeSpecificCosts writes AE_MARUCST, which the refused-write snapshot watches and
    // specificItemsAboveExpenses checks is untouched on failure.
    QVERIFY(qorModule::ComputeTotalCost("2"));
    QVERIFY(qorModule::Adjust("2"));
    QVERIFY(qorModule::AdjustCurrentCost("2", 0));
    QVERIFY(qorModule::ComputeSpecificCosts("2"));
    QVERIFY(qorModule::ComputeTotalCost("2"));
    QVERIFY(qorModule::ComputeOVNetCosts("2"));
    QVERIFY(qorModule::ComputeCapitalCosts("2"));
    QCOMPARE(env.ui.events.size(), 0);
    QCOMPARE(env.errLogEntries().size(), 0);

    const auto el = env.rows("SELECT AE_CELID, AE_AMORTADJ, AE_NFAADJ, AE_AMOCURCADJ, AE_MARUCST FROM ACCELEMENTS "
                             "WHERE AE_SESID = ? AND AE_ACCTYPE = 2 AND AE_CELID < 7 ORDER BY 1",
                             {kSession});
    QCOMPARE(el.size(), 6);
    for (int e = 1; e <= 6; ++e)
        for (int c = 0; c < 4; ++c)
            QVERIFY2(at(el[e - 1][c + 1], 0) == at(kAdjusted[e - 1][c], 0),
                     qPrintable(QStringLiteral("element %1 column %2: %3").arg(e).arg(c).arg(at(el[e - 1][c + 1], 0))));

    const auto total =
        env.rows("SELECT AE_AMORT, AE_MARUCST, AE_NFA, AE_AMORTADJ, AE_NFAADJ, AE_USEADJ FROM ACCELEMENTS "
                 "WHERE AE_SESID = ? AND AE_ACCTYPE = 2 AND AE_CELID = 16",
                 {kSession});
    QCOMPARE(total.size(), 1);
    // The columns are AE_AMORT, AE_MARUCST, AE_NFA, AE_AMORTADJ, AE_NFAADJ and AE_USEADJ of the
    // element-16 total row.
    const double expectedTotal[6] = {30500000, 25020000, 200000000, 22033333, 193466667, 1};
    for (int c = 0; c < 6; ++c)
        QCOMPARE(at(total[0][c], 0), at(expectedTotal[c], 0));

    for (int e = 1; e <= 13; ++e)
        QVERIFY2(at(cost(env, e), 0) == at(kCosts[e - 1], 0), qPrintable(QStringLiteral("element %1").arg(e)));
    QCOMPARE(env.count("OVNETCOSTS", "ONC_SESID = 2"), 13);

    // The in-memory total counts as the current session's only after ComputeCapitalCosts has run
    // in the chain.
    QVERIFY(qorModule::gOVNetTotal.computedForCurrentSession());
    QCOMPARE(at(static_cast<double>(qorModule::gOVNetTotal), 2), at(kOVNetTotal, 2));
}

void TestCostModel::goldenAnalyticalVariant()
{
    TestEnv env;
    // Accountancy type 1 runs ComputeTotalCost only once, after the specific costs, unlike the
    // general chain above.
    loadInputs(env, 1);
    QVERIFY(qorModule::ComputeDistribution("1"));
    QVERIFY(qorModule::Adjust("1"));
    QVERIFY(qorModule::AdjustCurrentCost("1", 0));
    QVERIFY(qorModule::ComputeSpecificCosts("1"));
    QVERIFY(qorModule::ComputeTotalCost("1"));
    QVERIFY(qorModule::ComputeOVNetCosts("1"));
    QVERIFY(qorModule::ComputeCapitalCosts("1"));
    QCOMPARE(env.errLogEntries().size(), 0);

    for (int e = 1; e <= 6; ++e) {
        const auto row = env.rows("SELECT AE_AMORTADJ, AE_NFAADJ, AE_AMOCURCADJ, AE_MARUCST FROM ACCELEMENTS "
                                  "WHERE AE_SESID = ? AND AE_ACCTYPE = 1 AND AE_CELID = ?",
                                  {kSession, e});
        for (int c = 0; c < 3; ++c)
            QCOMPARE(at(row[0][c], 0), at(kAdjusted[e - 1][c], 0));
        QCOMPARE(at(row[0][3], 0), at(kMaruCstAnalytical[e - 1], 0)); // as entered
    }
    const auto total =
        env.rows("SELECT AE_AMORT, AE_MARUCST, AE_NFA, AE_AMORTADJ, AE_NFAADJ, AE_USEADJ FROM ACCELEMENTS "
                 "WHERE AE_SESID = ? AND AE_ACCTYPE = 1 AND AE_CELID = 16",
                 {kSession});
    // This differs from the general total only in AE_MARUCST: 24,500,000 here against 25,020,000.
    const double expectedTotal[6] = {30500000, 24500000, 200000000, 22033333, 193466667, 1};
    for (int c = 0; c < 6; ++c)
        QCOMPARE(at(total[0][c], 0), at(expectedTotal[c], 0));
    for (int e = 1; e <= 13; ++e)
        QVERIFY2(at(cost(env, e), 0) == at(kCostsAnalytical[e - 1], 0),
                 qPrintable(QStringLiteral("element %1").arg(e)));
    QCOMPARE(at(static_cast<double>(qorModule::gOVNetTotal), 2), at(kOVNetTotalAnalytical, 2));
}

// --- Asset distribution and total row --------------------------------------------------

void TestCostModel::distributionCases_data()
{
    QTest::addColumn<QVariantList>("nfa"); // per element 1..6; an invalid QVariant: no row
    QTest::addColumn<QList<double>>("expected");
    // A missing row counts as 0. Here 100 + 300 + 600 = 1000 gives 10, 30 and 60 percent.
    QTest::newRow("missing row counts 0")
        << QVariantList{100, 300, QVariant(), 0, 600, 0} << QList<double>{10, 30, 0, 0, 60, 0};
    // An all-zero asset base still succeeds and gives six zero rows.
    QTest::newRow("all zero") << QVariantList{0, 0, 0, 0, 0, 0} << QList<double>{0, 0, 0, 0, 0, 0};
    // Thirds are rounded to 8 places. The leftover 0.00000001 goes to element 1, so the six rows
    // still add to exactly 100.
    QTest::newRow("thirds") << QVariantList{1, 1, 1, 0, 0, 0}
                            << QList<double>{33.33333334, 33.33333333, 33.33333333, 0, 0, 0};
}

void TestCostModel::distributionCases()
{
    QFETCH(QVariantList, nfa);
    QFETCH(QList<double>, expected);
    TestEnv env;
    bareSession(env);
    for (int e = 1; e <= 6; ++e)
        if (nfa[e - 1].isValid())
            QVERIFY(env.exec("INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_NFA) VALUES (?,2,?,?)",
                             {kSession, e, nfa[e - 1]}));
    QVERIFY(qorModule::ComputeDistribution("2"));
    const QList<double> got = distribution(env);
    QCOMPARE(got.size(), 6);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(at(got[i], 8), at(expected[i], 8));
}

void TestCostModel::distributionOfBothTypesIsOneTable()
{
    TestEnv env;
    bareSession(env);
    for (int e = 1; e <= 6; ++e) {
        QVERIFY(env.exec("INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_NFA) VALUES (?,1,?,?)",
                         {kSession, e, e == 1 ? 1 : 0}));
        QVERIFY(env.exec("INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_NFA) VALUES (?,2,?,?)",
                         {kSession, e, e == 2 ? 1 : 0}));
    }
    // Both accountancy types share one NETWDISTRIB table. Each run replaces the session's rows
    // with its own type's shares: element 2 for type 2, element 1 for type 1.
    QVERIFY(qorModule::ComputeDistribution("2"));
    QCOMPARE(distribution(env), (QList<double>{0, 100, 0, 0, 0, 0}));
    QVERIFY(qorModule::ComputeDistribution("1"));
    QCOMPARE(distribution(env), (QList<double>{100, 0, 0, 0, 0, 0}));
}

void TestCostModel::negativeAssetKeepsTheDistribution()
{
    TestEnv env;
    loadInputs(env);
    loadDistribution(env);
    // A negative asset value makes the percentage routine refuse. The run returns false, reports
    // once, logs once, and leaves the loaded six rows.
    QVERIFY(env.exec("UPDATE ACCELEMENTS SET AE_NFA = -5 WHERE AE_SESID = ? AND AE_CELID = 3", {kSession}));
    QVERIFY(!qorModule::ComputeDistribution("2"));
    // The percentage routine says why; the previous six rows stay.
    QCOMPARE(env.ui.messages().size(), 1);
    QVERIFY(env.ui.messages().first().contains("ArrayDoubleToPercentage"));
    QCOMPARE(distribution(env), (QList<double>{6, 7.5, 24, 15, 40, 7.5}));
    QCOMPARE(sourcesOf(env.errLogEntries()), QStringList{"qorModule.ComputeDistribution([string])"});
}

void TestCostModel::totalRowWithoutElementRows()
{
    TestEnv env;
    bareSession(env);
    // An existing type 1 total row of 777 and a type 2 element row. The type 1 run finds no
    // element rows of its own, shows message 1028, keeps 777 and logs nothing.
    QVERIFY(
        env.exec("INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_AMORT) VALUES (?,1,16,777)", {kSession}));
    QVERIFY(env.exec("INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_AMORT) VALUES (?,2,3,5)", {kSession}));
    QVERIFY(!qorModule::ComputeTotalCost("1"));
    QCOMPARE(env.ui.messages(), QStringList{qorTrans::GetMessage(1028)});
    QCOMPARE(env.scalar("SELECT AE_AMORT FROM ACCELEMENTS WHERE AE_SESID = ? AND AE_ACCTYPE = 1 AND AE_CELID = 16",
                        {kSession})
                 .toDouble(),
             777.0);
    QCOMPARE(env.errLogEntries().size(), 0);
}

void TestCostModel::totalRowFlagAndRepeat()
{
    TestEnv env;
    bareSession(env);
    // AE_AMORT adds up as 100.5 × (1 + … + 6) = 2110.5, AE_NFA as 6 × 10.25 = 61.5, and the
    // adjusted columns as 6 × 0.3 = 1.8 and 6 × 0.4 = 2.4 before rounding. Element 7 is left out
    // of all of these sums.
    for (int e = 1; e <= 7; ++e) // element 7 is not a network element
        QVERIFY(env.exec("INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_AMORT,AE_MARUCST,AE_NFA,AE_AMORTADJ,"
                         "AE_NFAADJ,AE_USEADJ) VALUES (?,2,?,?,1,10.25,0.3,0.4,0)",
                         {kSession, e, e * 100.5}));
    QVERIFY(qorModule::ComputeTotalCost("2"));
    const QString total = "SELECT AE_AMORT, AE_MARUCST, AE_NFA, AE_AMORTADJ, AE_NFAADJ, AE_USEADJ FROM ACCELEMENTS "
                          "WHERE AE_SESID = 2 AND AE_ACCTYPE = 2 AND AE_CELID = 16";
    const auto first = env.rows(total);
    QCOMPARE(first.size(), 1);
    QCOMPARE(first[0][0].toDouble(), 2110.5); // full precision
    QCOMPARE(first[0][2].toDouble(), 61.5);
    QCOMPARE(first[0][3].toDouble(), 2.0); // 1.8 to whole units
    QCOMPARE(first[0][4].toDouble(), 2.0); // 2.4 to whole units
    QCOMPARE(first[0][5].toInt(), 0);
    // Once element 4 carries AE_USEADJ = 1, the total row carries 1 too.
    QVERIFY(env.exec("UPDATE ACCELEMENTS SET AE_USEADJ = 1 WHERE AE_SESID = 2 AND AE_CELID = 4"));
    QVERIFY(qorModule::ComputeTotalCost("2"));
    const auto second = env.rows(total);
    QCOMPARE(second.size(), 1); // the total row is not in its own sums
    QCOMPARE(second[0][0].toDouble(), 2110.5);
    QCOMPARE(second[0][5].toInt(), 1);
}

void TestCostModel::readDistribution()
{
    TestEnv env;
    bareSession(env);
    for (int e = 1; e <= 5; ++e)
        QVERIFY(
            env.exec("INSERT INTO NETWDISTRIB (ND_SESID,ND_ELEMENTID,ND_PERC) VALUES (?,?,?)", {kSession, e, e * 10}));
    // With only five rows, ReadDistribution fails and leaves the list it was given untouched.
    QList<double> p{-1};
    QVERIFY(!qorModule::ReadDistribution(p));
    QCOMPARE(p, QList<double>{-1});
    QVERIFY(env.exec("INSERT INTO NETWDISTRIB (ND_SESID,ND_ELEMENTID,ND_PERC) VALUES (?,6,3)", {kSession}));
    // With all six rows, it returns them in element order even though they sum to 153.
    QVERIFY(qorModule::ReadDistribution(p));
    QCOMPARE(p, (QList<double>{10, 20, 30, 40, 50, 3})); // not checked to add up to 100
    QCOMPARE(env.ui.events.size(), 0);
}

// --- Equivalent traffic ----------------------------------------------------------------

void TestCostModel::equivalentTraffic_data()
{
    QTest::addColumn<double>("gcc");
    QTest::addColumn<double>("percUrb");
    QTest::addColumn<double>("percProv");
    QTest::addColumn<int>("service");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QVariantList>("a11a12"); // amounts of services 11 and 12, invalid: no row
    QTest::addColumn<double>("expected");

    const QVariantList none{QVariant(), QVariant()};
    for (int s = 1; s <= 16; ++s)
        QTest::addRow("identity with coefficient 1, service %d", s)
            << 1.0 << 40.0 << 20.0 << s << 1234.0 << QVariantList{300, 100} << 1234.0;
    QTest::newRow("urban 100 percent capital") << 1.5 << 100.0 << 0.0 << 1 << 1000.0 << none << 1000.0;
    QTest::newRow("urban no capital") << 1.5 << 0.0 << 0.0 << 1 << 1000.0 << none << 1500.0;
    // 40 percent at 1.0 plus 60 percent at 1.2 gives 400 + 720 = 1120.
    QTest::newRow("urban 40 percent") << 1.2 << 40.0 << 0.0 << 1 << 1000.0 << none << 1120.0;
    QTest::newRow("international province 100") << 1.5 << 0.0 << 100.0 << 4 << 1000.0 << none << 1000.0;
    QTest::newRow("sub-regional province 0") << 1.5 << 0.0 << 0.0 << 6 << 1000.0 << none << 1500.0;
    // 1234.4 is stored as 1234.
    QTest::newRow("interurban rounded") << 1.2344 << 0.0 << 0.0 << 2 << 1000.0 << none << 1234.0;
    // 1.2345 × 1000 comes out as 1234, as the row name says, to even.
    QTest::newRow("half minute to even") << 1.2345 << 0.0 << 0.0 << 12 << 1000.0 << none << 1234.0;
    QTest::newRow("single transit plain") << 1.5 << 0.0 << 0.0 << 11 << 1000.0 << none << 1000.0;
    // Without rows for services 11 and 12, or with both at zero, service 13 takes the full
    // coefficient: 1500.
    QTest::newRow("national out without 11 and 12") << 1.5 << 0.0 << 0.0 << 13 << 1000.0 << none << 1500.0;
    QTest::newRow("national out, 11 and 12 zero") << 1.5 << 0.0 << 0.0 << 13 << 1000.0 << QVariantList{0, 0} << 1500.0;
    // With 300 and 100 for services 11 and 12, the expected value is 250 + 750 × 1.2 = 1150.
    QTest::newRow("national out, quarter double transit")
        << 1.2 << 0.0 << 0.0 << 13 << 1000.0 << QVariantList{300, 100} << 1150.0;
}

void TestCostModel::equivalentTraffic()
{
    QFETCH(double, gcc);
    QFETCH(double, percUrb);
    QFETCH(double, percProv);
    QFETCH(int, service);
    QFETCH(double, amount);
    QFETCH(QVariantList, a11a12);
    QFETCH(double, expected);
    TestEnv env;
    bareSession(env);
    QVERIFY(env.exec("UPDATE T_SESSION SET SE_GCC = ?, SE_PERCURB = ?, SE_PERCPROVINCE = ? WHERE SE_ID = ?",
                     {gcc, percUrb, percProv, kSession}));
    QVERIFY(env.exec("INSERT INTO TRAFFICVOLUME (TV_SESID,TV_METHOD,TV_SERVID,TV_AMOUNT) VALUES (?,1,?,?)",
                     {kSession, service, amount}));
    // Services 11 and 12 are not inserted twice when one of them is the service under test.
    for (int i = 0; i < 2; ++i)
        if (a11a12[i].isValid() && service != 11 + i)
            QVERIFY(env.exec("INSERT INTO TRAFFICVOLUME (TV_SESID,TV_METHOD,TV_SERVID,TV_AMOUNT) VALUES (?,1,?,?)",
                             {kSession, 11 + i, a11a12[i]}));
    // Services 11 and 12 of another method do not count.
    QVERIFY(env.exec("INSERT INTO TRAFFICVOLUME (TV_SESID,TV_METHOD,TV_SERVID,TV_AMOUNT) VALUES (?,2,11,5000)",
                     {kSession}));
    QVERIFY(qorModule::ComputeEquivalentTraffic(-1, service));
    QCOMPARE(env.scalar("SELECT TV_AMOUNT_EQ FROM TRAFFICVOLUME WHERE TV_SESID = ? AND TV_METHOD = 1 AND TV_SERVID = ?",
                        {kSession, service})
                 .toDouble(),
             expected);
}

void TestCostModel::equivalentTrafficSelection()
{
    TestEnv env;
    bareSession(env);
    QVERIFY(env.exec("UPDATE T_SESSION SET SE_GCC = 2 WHERE SE_ID = ?", {kSession}));
    for (int m = 0; m <= 1; ++m)
        for (int s : {2, 11, 12, 13})
            QVERIFY(env.exec("INSERT INTO TRAFFICVOLUME (TV_SESID,TV_METHOD,TV_SERVID,TV_AMOUNT,TV_AMOUNT_EQ) "
                             "VALUES (?,?,?,100,-1)",
                             {kSession, m, s}));
    const QString eq = "SELECT TV_AMOUNT_EQ FROM TRAFFICVOLUME WHERE TV_SESID = 2 AND TV_METHOD = ? AND TV_SERVID = ?";

    // Method 0 and service 12 update only that row: 100 × 2 = 200.
    QVERIFY(qorModule::ComputeEquivalentTraffic(0, 12));
    QCOMPARE(env.scalar(eq, {0, 12}).toDouble(), 200.0);
    QCOMPARE(env.scalar(eq, {0, 13}).toDouble(), -1.0); // the caller makes the second call for 13
    QCOMPARE(env.scalar(eq, {1, 12}).toDouble(), -1.0);

    // A method with no rows succeeds and changes nothing, so 7 of the 8 rows still hold -1.
    QVERIFY(qorModule::ComputeEquivalentTraffic(3, -1)); // a method without rows
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM TRAFFICVOLUME WHERE TV_AMOUNT_EQ = -1").toInt(), 7);

    // Both -1 arguments select every method and every service.
    QVERIFY(qorModule::ComputeEquivalentTraffic(-1, -1));
    for (int m = 0; m <= 1; ++m) {
        QCOMPARE(env.scalar(eq, {m, 2}).toDouble(), 200.0);
        QCOMPARE(env.scalar(eq, {m, 11}).toDouble(), 100.0);
        QCOMPARE(env.scalar(eq, {m, 13}).toDouble(), 150.0); // r = 0.5
    }
    QCOMPARE(env.errLogEntries().size(), 0);
}

void TestCostModel::createManualVolume()
{
    TestEnv env;
    bareSession(env);
    // The call creates services 1 to 16, all with zero amounts; their ids sum to 16 × 17 / 2 =
    // 136.
    QVERIFY(qorModule::CreateManualVolume());
    QCOMPARE(env.count("TRAFFICVOLUME", "TV_SESID = 2 AND TV_METHOD = 0 AND TV_AMOUNT = 0 AND TV_AMOUNT_EQ = 0"), 16);
    QCOMPARE(env.scalar("SELECT SUM(TV_SERVID) FROM TRAFFICVOLUME WHERE TV_SESID = 2").toInt(), 136);
    QVERIFY(env.exec("UPDATE TRAFFICVOLUME SET TV_AMOUNT = 9 WHERE TV_SESID = 2 AND TV_SERVID = 5"));
    QVERIFY(env.exec("DELETE FROM TRAFFICVOLUME WHERE TV_SESID = 2 AND TV_SERVID = 16"));

    // A second call with rows already present fails, adds nothing, keeps the edited amount of 9,
    // and logs one entry.
    QVERIFY(!qorModule::CreateManualVolume());
    QCOMPARE(env.count("TRAFFICVOLUME", "TV_SESID = 2"), 15); // nothing added, nothing lost
    QCOMPARE(env.scalar("SELECT TV_AMOUNT FROM TRAFFICVOLUME WHERE TV_SESID = 2 AND TV_SERVID = 5").toDouble(), 9.0);
    QCOMPARE(sourcesOf(env.errLogEntries()), QStringList{"qorModule.CreateManualVolume()"});
}

// --- Adjustments ---------------------------------------------------------------------

void TestCostModel::adjust_data()
{
    QTest::addColumn<double>("amort");
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("timeReq");
    QTest::addColumn<double>("nfa");
    QTest::addColumn<double>("amortAdj");
    QTest::addColumn<double>("nfaAdj");
    // The expected values fit AMORTADJ = AE_AMORT × time / required time and NFAADJ = NFA +
    // AE_AMORT − AMORTADJ. For example, 1000 × 10 / 20 = 500 and 5000 + 1000 − 500 = 5500.
    QTest::newRow("longer required time") << 1000.0 << 10.0 << 20.0 << 5000.0 << 500.0 << 5500.0;
    QTest::newRow("same times") << 1000.0 << 12.0 << 12.0 << 5000.0 << 1000.0 << 5000.0;
    QTest::newRow("shorter required time") << 1000.0 << 20.0 << 10.0 << 5000.0 << 2000.0 << 4000.0;
    // 1000 × 10 / 15 = 666.67 is stored as 667, which makes the NFA 0 + 1000 − 667 = 333.
    QTest::newRow("rounded to whole units") << 1000.0 << 10.0 << 15.0 << 0.0 << 667.0 << 333.0;
}

void TestCostModel::adjust()
{
    QFETCH(double, amort);
    QFETCH(double, time);
    QFETCH(double, timeReq);
    QFETCH(double, nfa);
    QFETCH(double, amortAdj);
    QFETCH(double, nfaAdj);
    TestEnv env;
    loadInputs(env);
    loadDistribution(env);
    QVERIFY(env.exec("UPDATE ACCELEMENTS SET AE_AMORT = ?, AE_AMORTTIME = ?, AE_AMORTTIMEREQ = ?, AE_NFA = ? "
                     "WHERE AE_SESID = 2 AND AE_CELID = 4",
                     {amort, time, timeReq, nfa}));
    // Element 6 is given different times and a marker NFAADJ of 42, to show that Adjust ignores
    // both for it.
    QVERIFY(env.exec("UPDATE ACCELEMENTS SET AE_AMORTTIME = 3, AE_AMORTTIMEREQ = 30, AE_NFAADJ = 42 "
                     "WHERE AE_SESID = 2 AND AE_CELID = 6"));
    QVERIFY(qorModule::Adjust("2"));
    const auto row = env.rows("SELECT AE_AMORTADJ, AE_NFAADJ FROM ACCELEMENTS WHERE AE_SESID = 2 AND AE_CELID = 4");
    QCOMPARE(row[0][0].toDouble(), amortAdj);
    QCOMPARE(row[0][1].toDouble(), nfaAdj);
    // Element 6 keeps its amortisation whatever its times; its NFA is not touched.
    const auto six = env.rows("SELECT AE_AMORTADJ, AE_NFAADJ FROM ACCELEMENTS WHERE AE_SESID = 2 AND AE_CELID = 6");
    QCOMPARE(six[0][0].toDouble(), 1500000.0);
    QCOMPARE(six[0][1].toDouble(), 42.0);
}

void TestCostModel::adjustWithoutRequiredTime()
{
    TestEnv env;
    loadInputs(env);
    loadDistribution(env);
    const QString adj = "SELECT AE_AMORTADJ FROM ACCELEMENTS WHERE AE_SESID = 2 AND AE_CELID = ?";
    // Marker 11 in every AE_AMORTADJ shows which elements a run rewrote.
    QVERIFY(env.exec("UPDATE ACCELEMENTS SET AE_AMORTADJ = 11 WHERE AE_SESID = 2"));

    // No share of the assets: the element is left as it is, silently.
    QVERIFY(env.exec("UPDATE NETWDISTRIB SET ND_PERC = 0 WHERE ND_SESID = 2 AND ND_ELEMENTID = 3"));
    QVERIFY(env.exec("UPDATE ACCELEMENTS SET AE_AMORTTIMEREQ = 0 WHERE AE_SESID = 2 AND AE_CELID = 3"));
    // Element 3, with no asset share and no required time, is skipped and keeps 11, while element
    // 2 is still adjusted to 2,400,000.
    QVERIFY(qorModule::Adjust("2"));
    QCOMPARE(env.scalar(adj, {3}).toDouble(), 11.0);
    QCOMPARE(env.scalar(adj, {2}).toDouble(), 2400000.0);
    QCOMPARE(env.ui.events.size(), 0);

    // With a share: message 1063, and nothing of the run stays.
    QVERIFY(env.exec("UPDATE ACCELEMENTS SET AE_AMORTADJ = 11 WHERE AE_SESID = 2"));
    QVERIFY(env.exec("UPDATE NETWDISTRIB SET ND_PERC = 24 WHERE ND_SESID = 2 AND ND_ELEMENTID = 3"));
    // Once element 3 has a share, the missing required time fails the whole run, and all six
    // elements go back to 11.
    QVERIFY(!qorModule::Adjust("2"));
    QCOMPARE(env.ui.messages(), QStringList{qorTrans::GetMessage(1063)});
    for (int e = 1; e <= 6; ++e)
        QCOMPARE(env.scalar(adj, {e}).toDouble(), 11.0);
    QCOMPARE(env.errLogEntries().size(), 0);
}

void TestCostModel::adjustMissingInputs()
{
    TestEnv env;
    loadInputs(env);
    loadDistribution(env);
    QVERIFY(env.exec("DELETE FROM ACCELEMENTS WHERE AE_SESID = 2 AND AE_CELID = 5"));
    // With element 5's row gone, the run shows message 1029 and writes nothing, not even element
    // 1.
    QVERIFY(!qorModule::Adjust("2"));
    QCOMPARE(env.ui.messages(), QStringList{qorTrans::GetMessage(1029)});
    QCOMPARE(env.scalar("SELECT AE_AMORTADJ FROM ACCELEMENTS WHERE AE_SESID = 2 AND AE_CELID = 1").toDouble(), 0.0);

    // Without a complete distribution: a logged failure, no message.
    env.ui.clear();
    QVERIFY(env.exec("INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_AMORTTIMEREQ) VALUES (2,2,5,1)"));
    QVERIFY(env.exec("DELETE FROM NETWDISTRIB WHERE ND_SESID = 2 AND ND_ELEMENTID = 6"));
    // An incomplete distribution also fails, but only through the error log and without any
    // message.
    QVERIFY(!qorModule::Adjust("2"));
    QCOMPARE(env.ui.events.size(), 0);
    QCOMPARE(sourcesOf(env.errLogEntries()), QStringList{"qorModule.Adjust([string])"});
    QCOMPARE(env.scalar("SELECT AE_AMORTADJ FROM ACCELEMENTS WHERE AE_SESID = 2 AND AE_CELID = 1").toDouble(), 0.0);
}

void TestCostModel::currentCost_data()
{
    QTest::addColumn<double>("erosion"); // percent
    QTest::addColumn<double>("growth");  // percent
    QTest::addColumn<double>("timeReq");
    QTest::addColumn<QVariant>("expected"); // invalid: the run fails and stores nothing
    QTest::addColumn<long>("message");      // 0: none
    // The stored figures fit 1000 × (factor^(T / 2) − 1). Growth 5 gives 1.05^10 → 629, erosion 10
    // gives (1 / 0.9)^10 → 1868, and growth −150 gives (−0.5)^10 → −999.
    QTest::newRow("no growth, no erosion") << 0.0 << 0.0 << 20.0 << QVariant(0.0) << 0L;
    QTest::newRow("growth 5 percent") << 0.0 << 5.0 << 20.0 << QVariant(629.0) << 0L;
    QTest::newRow("erosion 10 percent") << 10.0 << 0.0 << 20.0 << QVariant(1868.0) << 0L;
    // An erosion of 100 percent or more is refused with message 1033.
    QTest::newRow("erosion 100 percent") << 100.0 << 0.0 << 20.0 << QVariant() << 1033L;
    QTest::newRow("erosion above 100 percent") << 150.0 << 0.0 << 15.0 << QVariant() << 1033L;
    // With T = 15 the half-time is 7.5, a fractional power of a negative base. The run fails with
    // a log entry and no message.
    QTest::newRow("growth below -100 percent") << 0.0 << -150.0 << 15.0 << QVariant() << 0L;
    // A whole half-time still gives a real power of the negative base: (-0.5)^10.
    QTest::newRow("growth below -100 percent, whole half-time") << 0.0 << -150.0 << 20.0 << QVariant(-999.0) << 0L;
}

void TestCostModel::currentCost()
{
    QFETCH(double, erosion);
    QFETCH(double, growth);
    QFETCH(double, timeReq);
    QFETCH(QVariant, expected);
    QFETCH(long, message);
    TestEnv env;
    loadInputs(env);
    QVERIFY(env.exec("UPDATE COSTEVALDATA SET CED_AVEROSRATE = ? WHERE CED_SESID = 2", {erosion}));
    // Every row starts at the marker 7, so rows that a failed or partial run did not write keep
    // it.
    QVERIFY(env.exec("UPDATE ACCELEMENTS SET AE_AMORTADJ = 1000, AE_AAGR = ?, AE_AMORTTIMEREQ = ?, AE_AMOCURCADJ = 7 "
                     "WHERE AE_SESID = 2",
                     {growth, timeReq}));
    const bool ok = qorModule::AdjustCurrentCost("2", 0);
    QCOMPARE(ok, expected.isValid());
    const auto values = env.rows("SELECT AE_AMOCURCADJ FROM ACCELEMENTS WHERE AE_SESID = 2 AND AE_CELID < 6");
    for (const QVariantList& v : values)
        QCOMPARE(v[0].toDouble(), expected.isValid() ? expected.toDouble() : 7.0);
    if (message)
        QCOMPARE(env.ui.messages(), QStringList{qorTrans::GetMessage(message)});
    else
        QCOMPARE(env.ui.events.size(), 0);
    // A failure that shows no message must leave exactly one log entry; success and reported
    // failures leave none.
    QCOMPARE(env.errLogEntries().size(), !ok && !message ? 1 : 0);
}

void TestCostModel::currentCostRange()
{
    TestEnv env;
    loadInputs(env);
    QVERIFY(env.exec("UPDATE ACCELEMENTS SET AE_AMORTADJ = 1000, AE_AAGR = 5, AE_AMORTTIMEREQ = 20, AE_AMOCURCADJ = 7 "
                     "WHERE AE_SESID = 2"));
    QVERIFY(env.exec("UPDATE COSTEVALDATA SET CED_AVEROSRATE = 0 WHERE CED_SESID = 2"));
    const QString sql = "SELECT AE_CELID, AE_AMOCURCADJ FROM ACCELEMENTS WHERE AE_SESID = 2 ORDER BY 1";
    // Element 3 rewrites only its own row.
    QVERIFY(qorModule::AdjustCurrentCost("2", 3));
    QList<double> got;
    for (const QVariantList& r : env.rows(sql))
        got << r[1].toDouble();
    QCOMPARE(got, (QList<double>{7, 7, 629, 7, 7, 7}));
    for (int element : {0, 6}) {
        QVERIFY(env.exec("UPDATE ACCELEMENTS SET AE_AMOCURCADJ = 7"));
        // Elements 0 and 6 both rewrite elements 1 to 5; element 6 itself keeps 7.
        QVERIFY(qorModule::AdjustCurrentCost("2", element));
        got.clear();
        for (const QVariantList& r : env.rows(sql))
            got << r[1].toDouble();
        QCOMPARE(got, (QList<double>{629, 629, 629, 629, 629, 7}));
    }
    // A missing element row: message 1029, and the elements before it keep
    // their figures.
    QVERIFY(env.exec("UPDATE ACCELEMENTS SET AE_AMOCURCADJ = 7"));
    QVERIFY(env.exec("DELETE FROM ACCELEMENTS WHERE AE_SESID = 2 AND AE_CELID = 4"));
    QVERIFY(!qorModule::AdjustCurrentCost("2", 0));
    QCOMPARE(env.ui.messages(), QStringList{qorTrans::GetMessage(1029)});
    // No row differs from 7, so the run wrote nothing before failing on element 4.
    QCOMPARE(env.count("ACCELEMENTS", "AE_SESID = 2 AND AE_AMOCURCADJ <> 7"), 0);
    QVERIFY(qorModule::AdjustCurrentCost("2", 3)); // an element that has its row
    env.ui.clear();
    // Without the cost-evaluation row, the run also stops with message 1029.
    QVERIFY(env.exec("DELETE FROM COSTEVALDATA"));
    QVERIFY(!qorModule::AdjustCurrentCost("2", 0));
    QCOMPARE(env.ui.messages(), QStringList{qorTrans::GetMessage(1029)});
}

// --- Cost elements -------------------------------------------------------------------

void TestCostModel::capitalCost_data()
{
    QTest::addColumn<QVariantList>("inputs"); // equity, net debt, interest, tax, return; empty: no row
    QTest::addColumn<QVariant>("expected");   // invalid: the old row 7 stays
    QTest::addColumn<long>("message");
    // 600 × 10% + 400 × 5% × (1 − 30%) = 60 + 14 = 74.
    QTest::newRow("example") << QVariantList{600, 400, 5, 30, 10} << QVariant(74.0) << 0L;
    QTest::newRow("no debt") << QVariantList{600, 0, 5, 30, 10} << QVariant(60.0) << 0L;
    QTest::newRow("no equity") << QVariantList{0, 400, 5, 30, 10} << QVariant(14.0) << 0L;
    // When equity plus debt is 0, the run shows message 1024. Without any cost-evaluation row it
    // shows message 1031. In both cases the old element 7 amount of 123 stays.
    QTest::newRow("equity plus debt zero") << QVariantList{400, -400, 5, 30, 10} << QVariant() << 1024L;
    QTest::newRow("no cost-evaluation row") << QVariantList{} << QVariant() << 1031L;
}

void TestCostModel::capitalCost()
{
    QFETCH(QVariantList, inputs);
    QFETCH(QVariant, expected);
    QFETCH(long, message);
    TestEnv env;
    bareSession(env);
    QVERIFY(env.exec("INSERT INTO OVNETCOSTS (ONC_SESID,ONC_CELID,ONC_COSTAMOUNT) VALUES (2,7,123)"));
    if (!inputs.isEmpty())
        QVERIFY(env.exec("INSERT INTO COSTEVALDATA (CED_SESID,CED_EQUITY,CED_NFDEBT,CED_AVINTRATEADJ,CED_CORPTAXRATE,"
                         "CED_EXPRETURNADJ) VALUES (2,?,?,?,?,?)",
                         inputs));
    QCOMPARE(qorModule::ComputeCapitalCosts("2"), expected.isValid());
    QCOMPARE(cost(env, 7), expected.isValid() ? expected.toDouble() : 123.0);
    QCOMPARE(env.ui.messages(), message ? QStringList{qorTrans::GetMessage(message)} : QStringList{});
    // None of these outcomes writes to the error log.
    QCOMPARE(env.errLogEntries().size(), 0);
}

void TestCostModel::zeroDivisorInTheWeights()
{
    // All assets on "other": the weights of elements 1 to 5 divide by 0.
    TestEnv env;
    loadInputs(env);
    for (int e = 1; e <= 6; ++e)
        QVERIFY(
            env.exec("INSERT INTO NETWDISTRIB (ND_SESID,ND_ELEMENTID,ND_PERC) VALUES (2,?,?)", {e, e == 6 ? 100 : 0}));
    // Earlier amounts of elements 1, 6 and 11, which both failed runs must leave as they are.
    QVERIFY(env.exec("INSERT INTO OVNETCOSTS (ONC_SESID,ONC_CELID,ONC_COSTAMOUNT) VALUES (2,1,5),(2,6,6),(2,11,11)"));
    QVERIFY(!qorModule::ComputeOVNetCosts("2"));
    QVERIFY(!qorModule::ComputeSpecificCosts("2"));
    QCOMPARE(env.ui.events.size(), 0);
    const auto log = env.errLogEntries();
    QCOMPARE(sourcesOf(log),
             (QStringList{"qorModule.ComputeOVNetCosts([string])", "qorModule.ComputeSpecificCosts([string])"}));
    // The first log entry carries 11 in its first field.
    QCOMPARE(log[0][0], QStringLiteral("11"));
    QCOMPARE(cost(env, 1), 5.0);
    QCOMPARE(cost(env, 6), 6.0);
    QCOMPARE(cost(env, 11), 11.0);
    // No amount may be NULL or unequal to itself.
    const auto bad =
        env.rows("SELECT COUNT(*) FROM OVNETCOSTS WHERE ONC_COSTAMOUNT IS NULL OR ONC_COSTAMOUNT <> ONC_COSTAMOUNT");
    QCOMPARE(bad[0][0].toInt(), 0);
}

void TestCostModel::missingElementRowKeepsEarlierCosts()
{
    TestEnv env;
    loadInputs(env);
    loadDistribution(env);
    for (int e = 1; e <= 7; ++e)
        QVERIFY(env.exec("INSERT INTO OVNETCOSTS (ONC_SESID,ONC_CELID,ONC_COSTAMOUNT) VALUES (2,?,?)", {e, e * 1.0}));
    // With element 4's row missing, the run shows message 1030 and keeps the preset amounts 1 to
    // 7.
    QVERIFY(env.exec("DELETE FROM ACCELEMENTS WHERE AE_SESID = 2 AND AE_CELID = 4"));
    QVERIFY(!qorModule::ComputeOVNetCosts("2"));
    QCOMPARE(env.ui.messages(), QStringList{qorTrans::GetMessage(1030)});
    for (int e = 1; e <= 7; ++e)
        QCOMPARE(cost(env, e), e * 1.0);
    // The in-memory total of the failed run is not used.
    QVERIFY(!qorModule::gOVNetTotal.computedForCurrentSession());
    // The total then falls back to the stored rows 1 to 7: 1 + … + 7 = 28.
    QCOMPARE(static_cast<double>(qorModule::gOVNetTotal), 28.0);
}

void TestCostModel::networkCostsWithoutOptionalRows()
{
    // Without a COGEN row nothing is reduced (k = 1); without cost-evaluation
    // data there is no research, advertising or other cost to add.
    TestEnv env;
    loadInputs(env);
    loadDistribution(env);
    // Each element's base cost is AE_MARUCST + AE_AMORTADJ + AE_AMOCURCADJ = 100e + 10e + e =
    // 111e.
    QVERIFY(env.exec("UPDATE ACCELEMENTS SET AE_MARUCST = 100 * AE_CELID, AE_AMORTADJ = 10 * AE_CELID, "
                     "AE_AMOCURCADJ = AE_CELID, AE_AMORT = 7 WHERE AE_SESID = 2"));
    QVERIFY(env.exec("DELETE FROM COGEN"));
    QVERIFY(qorModule::ComputeOVNetCosts("2"));
    // The five shares add up to 1,200,000.
    const double rdShares[5] = {77838, 97297, 311351, 194595, 518919}; // 1 200 000 by the weights
    for (int e = 1; e <= 5; ++e)
        QCOMPARE(cost(env, e), 111.0 * e + rdShares[e - 1]);
    QCOMPARE(cost(env, 6), 1500000.0); // advertising and other costs, whole

    // Without cost-evaluation data, only the 111e base remains and element 6 gets 0.
    QVERIFY(env.exec("DELETE FROM COSTEVALDATA"));
    QVERIFY(qorModule::ComputeOVNetCosts("2"));
    for (int e = 1; e <= 5; ++e)
        QCOMPARE(cost(env, e), 111.0 * e);
    QCOMPARE(cost(env, 6), 0.0);
    QCOMPARE(env.ui.events.size(), 0);
    QCOMPARE(env.errLogEntries().size(), 0);
}

void TestCostModel::specificItemsAboveExpenses()
{
    TestEnv env;
    loadInputs(env);
    loadDistribution(env);
    QVERIFY(env.exec("UPDATE COGEN SET CG_EMPL = 1000000 WHERE CG_SESID = 2"));              // G = 14 500 000
    QVERIFY(env.exec("UPDATE COSTEVALDATA SET CED_BILLING = 10000000 WHERE CED_SESID = 2")); // S = 16 450 000
    QVERIFY(env.exec("UPDATE ACCELEMENTS SET AE_MARUCST = 3 WHERE AE_SESID = 2"));
    QVERIFY(env.exec("INSERT INTO OVNETCOSTS (ONC_SESID,ONC_CELID,ONC_COSTAMOUNT) VALUES (2,11,1),(2,8,1)"));
    QVERIFY(!qorModule::ComputeSpecificCosts("2"));
    QCOMPARE(env.ui.messages().size(), 1);
    const QString text = env.ui.messages().first();
    // The message is text 1069 up to its %1, ending with both amounts and their thousands
    // separators.
    QVERIFY(text.startsWith(qorTrans::GetMessage(1069).section("%1", 0, 0)));
    QVERIFY2(text.endsWith("\n16,450,000 > 14,500,000."), qPrintable(text));
    // Nothing was written: AE_MARUCST is still 3 everywhere, and the two preset costs are the
    // session's only rows.
    QCOMPARE(env.count("ACCELEMENTS", "AE_SESID = 2 AND AE_MARUCST <> 3"), 0);
    QCOMPARE(cost(env, 11), 1.0);
    QCOMPARE(cost(env, 8), 1.0);
    QCOMPARE(env.count("OVNETCOSTS", "ONC_SESID = 2"), 2);
}

void TestCostModel::specificCostsMissingInputs()
{
    TestEnv env;
    loadInputs(env);
    // Without a distribution: False, nothing said.
    QVERIFY(!qorModule::ComputeSpecificCosts("2"));
    QVERIFY(!qorModule::ComputeOVNetCosts("2"));
    QCOMPARE(env.ui.events.size(), 0);
    loadDistribution(env);
    QVERIFY(env.exec("DELETE FROM COSTEVALDATA"));
    QVERIFY(!qorModule::ComputeSpecificCosts("2"));
    QCOMPARE(env.ui.messages(), QStringList{qorTrans::GetMessage(1032)});
    // Without the general accountancy's element 6: a logged failure.
    QVERIFY(env.exec("INSERT INTO COSTEVALDATA (CED_SESID) VALUES (2)"));
    QVERIFY(env.exec("DELETE FROM ACCELEMENTS WHERE AE_SESID = 2 AND AE_CELID = 6"));
    env.ui.clear();
    QVERIFY(!qorModule::ComputeSpecificCosts("2"));
    QCOMPARE(env.ui.events.size(), 0);
    QCOMPARE(sourcesOf(env.errLogEntries()), QStringList{"qorModule.ComputeSpecificCosts([string])"});
    // No OVNETCOSTS row is written by any of these failing runs.
    QCOMPARE(env.count("OVNETCOSTS"), 0);
}

void TestCostModel::ovNetTotalOfTheCurrentSession()
{
    TestEnv env;
    loadInputs(env);
    loadDistribution(env);
    QVERIFY(env.exec("UPDATE COSTEVALDATA SET CED_RD = 1200001 WHERE CED_SESID = 2")); // shares with a fraction
    // Network costs alone succeed but do not mark the in-memory total as complete for the session.
    QVERIFY(qorModule::ComputeOVNetCosts("2"));
    // Only the network costs: the total is not complete yet.
    QVERIFY(!qorModule::gOVNetTotal.computedForCurrentSession());
    QVERIFY(qorModule::ComputeCapitalCosts("2"));
    QVERIFY(qorModule::gOVNetTotal.computedForCurrentSession());
    const double computed = qorModule::gOVNetTotal;
    const double stored =
        env.scalar("SELECT SUM(ONC_COSTAMOUNT) FROM OVNETCOSTS WHERE ONC_SESID = 2 AND ONC_CELID < 8").toDouble();
    QVERIFY(computed != stored); // unrounded, 0.9 * 1 share apart
    QVERIFY(std::fabs(computed - stored) < 3);

    // Capital cost alone again: replaces its part, never adds it twice.
    QVERIFY(qorModule::ComputeCapitalCosts("2"));
    QCOMPARE(static_cast<double>(qorModule::gOVNetTotal), computed);

    // Another session, or a new run of the program: the stored rows 1 to 7.
    QVERIFY(env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME) VALUES (3, 'Other')"));
    QVERIFY(env.exec(
        "INSERT INTO OVNETCOSTS (ONC_SESID,ONC_CELID,ONC_COSTAMOUNT) VALUES (3,1,10),(3,7,5),(3,8,100),(3,14,1000)"));
    qorSession::gSessionID = 3;
    // Session 3 reads its stored rows 1 to 7 only: 10 + 5 = 15, leaving out elements 8 and 14.
    QCOMPARE(static_cast<double>(qorModule::gOVNetTotal), 15.0);
    qorSession::gSessionID = 4;
    // A session with no rows gives 0.
    QCOMPARE(static_cast<double>(qorModule::gOVNetTotal), 0.0);
    qorSession::gSessionID = kSession;
    QCOMPARE(static_cast<double>(qorModule::gOVNetTotal), computed);
    qorModule::gOVNetTotal.reset();
    // After reset, the current session's total is the sum of its stored rows rather than the
    // unrounded figure.
    QCOMPARE(static_cast<double>(qorModule::gOVNetTotal), stored);
}

// --- Refused writes ------------------------------------------------------------------

void TestCostModel::refusedWrite_data()
{
    QTest::addColumn<QString>("procedure");
    // Each trigger aborts one statement partway through its procedure's run.
    QTest::addColumn<QString>("trigger");  // refuses one statement of the procedure
    QTest::addColumn<QString>("snapshot"); // what must be as it was
    QTest::newRow("distribution") << "ComputeDistribution"
                                  << "BEFORE INSERT ON NETWDISTRIB WHEN NEW.ND_ELEMENTID = 4"
                                  << "SELECT ND_ELEMENTID, ND_PERC FROM NETWDISTRIB ORDER BY 1";
    QTest::newRow("total row") << "ComputeTotalCost"
                               << "BEFORE INSERT ON ACCELEMENTS WHEN NEW.AE_CELID = 16"
                               << "SELECT AE_CELID, AE_AMORT FROM ACCELEMENTS WHERE AE_CELID = 16";
    QTest::newRow("equivalent traffic") << "ComputeEquivalentTraffic"
                                        << "BEFORE UPDATE ON TRAFFICVOLUME WHEN NEW.TV_SERVID = 9"
                                        << "SELECT TV_SERVID, TV_AMOUNT_EQ FROM TRAFFICVOLUME ORDER BY 1";
    QTest::newRow("adjust") << "Adjust"
                            << "BEFORE UPDATE ON ACCELEMENTS WHEN NEW.AE_CELID = 6"
                            << "SELECT AE_CELID, AE_AMORTADJ, AE_NFAADJ FROM ACCELEMENTS ORDER BY 1";
    QTest::newRow("current cost") << "AdjustCurrentCost"
                                  << "BEFORE UPDATE ON ACCELEMENTS WHEN NEW.AE_CELID = 5"
                                  << "SELECT AE_CELID, AE_AMOCURCADJ FROM ACCELEMENTS ORDER BY 1";
    QTest::newRow("network costs") << "ComputeOVNetCosts"
                                   << "BEFORE INSERT ON OVNETCOSTS WHEN NEW.ONC_CELID = 6"
                                   << "SELECT ONC_CELID, ONC_COSTAMOUNT FROM OVNETCOSTS ORDER BY 1";
    QTest::newRow("capital cost") << "ComputeCapitalCosts"
                                  << "BEFORE INSERT ON OVNETCOSTS WHEN NEW.ONC_CELID = 7"
                                  << "SELECT ONC_CELID, ONC_COSTAMOUNT FROM OVNETCOSTS ORDER BY 1";
    QTest::newRow("specific costs") << "ComputeSpecificCosts"
                                    << "BEFORE INSERT ON OVNETCOSTS WHEN NEW.ONC_CELID = 10"
                                    << "SELECT ONC_CELID, ONC_COSTAMOUNT FROM OVNETCOSTS UNION ALL "
                                       "SELECT AE_CELID, AE_MARUCST FROM ACCELEMENTS ORDER BY 1";
}

void TestCostModel::refusedWrite()
{
    QFETCH(QString, procedure);
    QFETCH(QString, trigger);
    QFETCH(QString, snapshot);
    TestEnv env;
    loadInputs(env);
    loadDistribution(env);
    // Earlier results that a failed run must leave as they are.
    for (int e = 1; e <= 13; ++e)
        QVERIFY(env.exec("INSERT INTO OVNETCOSTS (ONC_SESID,ONC_CELID,ONC_COSTAMOUNT) VALUES (2,?,?)", {e, 1000 + e}));
    QVERIFY(env.exec("UPDATE ACCELEMENTS SET AE_AMORTADJ = 1, AE_NFAADJ = 2, AE_AMOCURCADJ = 3, AE_MARUCST = 4"));
    QVERIFY(env.exec("INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_AMORT) VALUES (2,2,16,99)"));
    QVERIFY(env.exec("UPDATE TRAFFICVOLUME SET TV_AMOUNT_EQ = 5"));
    const auto before = env.rows(snapshot);
    QVERIFY(!before.isEmpty());
    QVERIFY(env.exec("CREATE TRIGGER refuse " + trigger + " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));

    // A procedure name not handled below leaves ok true and fails the check that follows.
    bool ok = true;
    if (procedure == "ComputeDistribution")
        ok = qorModule::ComputeDistribution("2");
    else if (procedure == "ComputeTotalCost")
        ok = qorModule::ComputeTotalCost("2");
    else if (procedure == "ComputeEquivalentTraffic")
        ok = qorModule::ComputeEquivalentTraffic(-1, -1);
    else if (procedure == "Adjust")
        ok = qorModule::Adjust("2");
    else if (procedure == "AdjustCurrentCost")
        ok = qorModule::AdjustCurrentCost("2", 0);
    else if (procedure == "ComputeOVNetCosts")
        ok = qorModule::ComputeOVNetCosts("2");
    else if (procedure == "ComputeCapitalCosts")
        ok = qorModule::ComputeCapitalCosts("2");
    else if (procedure == "ComputeSpecificCosts")
        ok = qorModule::ComputeSpecificCosts("2");
    QVERIFY(!ok);
    // The procedure fails, the snapshot is unchanged, and it logs exactly one entry. That entry
    // names the procedure and carries the trigger's text, and the in-memory total is left
    // unmarked.
    QCOMPARE(env.rows(snapshot), before);
    const auto log = env.errLogEntries();
    QCOMPARE(log.size(), 1);
    QVERIFY2(log[0][2].startsWith("qorModule." + procedure + "("), qPrintable(log[0][2]));
    QVERIFY(log[0][1].contains("refused by the test"));
    QVERIFY(!qorModule::gOVNetTotal.computedForCurrentSession());
}

QTEST_GUILESS_MAIN(TestCostModel)
#include "tst_costmodel.moc"
