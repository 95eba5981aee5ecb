// The loaders: the stored figures of the golden study in every field with
// the decimals the tabs show, a second session that shows none of the
// first's (also when a loader fails part-way), the status rises, the unit-cost
// rows, the colours of the tariffs and the message on negative traffic.

#include "ShellFixture.h"
#include "qorFieldBoxes.h"

#include "GoldenStudy.h"
#include "jexTxtDbl.h"
#include "modUtility.h"
#include "qorModule_loaders.h"

#include <QTableWidget>

namespace {

// The four benchmark prices stored for each benchmarked service, in the order of the COSTSRECEIVED
// columns they fill: mean price, mean of the ten best, minimum of the ten best and maximum of the
// ten best. The grid shows them in columns 2 to 5 of the service's row.
const double kBenchmark[4] = {0.1234, 0.0456, 0.0321, 0.0789};

// The golden study with everything the tabs show stored: traffic, costs,
// unit costs, tariffs (those of the cost-oriented computation), benchmark
// prices of two lines and the simulation parameters.
void loadGoldenResults(ShellFixture& f)
{
    golden::loadInputs(f.env);
    golden::loadTrafficEq(f.env);
    golden::loadCosts(f.env);
    golden::loadUnitCosts(f.env);
    // The tariffs are written by UPDATE with session id 2, so they land on rows already stored for
    // services 1 to 16 of that session.
    for (int s = 1; s <= 16; ++s)
        QVERIFY(f.env.exec("UPDATE TARIFF SET TA_AMOUNT = ? WHERE TA_SESID = 2 AND TA_SERVID = ?",
                           {golden::kTariffT2[s - 1], s}));
    // This figure comes back in the access deficit box with two decimals, rounded: 1234567.891
    // shows as "1,234,567.89".
    QVERIFY(f.env.exec("UPDATE SIMULPARAMETERS SET SP_INEFFICIENCY = 1234567.891 WHERE SP_SESID = 2"));
    // Benchmark rows go only to services 1 and 17. UnitCostRow puts these on grid rows 1 and 20,
    // which is where goldenStudyInEveryField looks for them.
    for (int k : {1, 17})
        QVERIFY(f.env.exec("INSERT INTO COSTSRECEIVED (UCR_SESID, UCR_SERVID, UCR_MEANPRICE, UCR_MEAN10BEST, "
                           "UCR_MIN10BEST, UCR_MAX10BEST) VALUES (2, ?, ?, ?, ?, ?)",
                           {k, kBenchmark[0], kBenchmark[1], kBenchmark[2], kBenchmark[3]}));
}

QString param(ShellFixture& f, const char* name)
{
    // findChild searches the main window's descendants by object name, so the names passed in must
    // match the objects' names exactly.
    return f.main->findChild<jexTxtDbl*>(name)->text();
}

// Every field the loaders fill, as text, in a fixed order.
QStringList allFields(ShellFixture& f)
{
    QStringList out;
    // TariffBox and ProfitLossBox can return null for a service that has no box (service 9 has
    // none). Skipping those keeps the list length the same for every session, so two snapshots
    // compare index by index.
    for (int s = 1; s <= 16; ++s) {
        out << f.main->TrafficBox(s)->text();
        if (QLineEdit* t = f.main->TariffBox(s))
            out << t->text();
        if (QLineEdit* pl = f.main->ProfitLossBox(s))
            out << pl->text();
    }
    for (int e = 1; e <= 14; ++e)
        out << f.main->CostBox(e)->text();
    QTableWidget* g = f.main->UnitCostGrid();
    // Every cell from row 1 to 24 and column 1 to 5 must hold an item, including the separator
    // rows 7, 12 and 19, which show empty text.
    for (int r = 1; r <= 24; ++r)
        for (int c = 1; c <= 5; ++c)
            out << g->item(r, c)->text();
    for (const char* name : {"jexTSContr", "jexTSRec", "jexTSConTax", "jexTSFare", "jexTSPriUrb", "jexTSPriInt"})
        out << param(f, name);
    out << f.main->AccessDeficitBox()->text();
    return out;
}

} // namespace

// Each test builds its own ShellFixture, so no database state or session choice carries from one
// test to the next.
class TestLoaders : public QObject {
    Q_OBJECT
private slots:
    void goldenStudyInEveryField();
    void secondSessionShowsNoneOfTheFirst();
    void failingLoaderLeavesNoneOfThePreviousSession_data();
    void failingLoaderLeavesNoneOfThePreviousSession();
    void unitCostRows_data();
    void unitCostRows();
    void trafficStatus_data();
    void trafficStatus();
    void costStatus_data();
    void costStatus();
    void negativeTrafficIsShownAndToldOnce();
    void tariffColours();
    void noParametersShowZeros();
};

void TestLoaders::goldenStudyInEveryField()
{
    ShellFixture f;
    loadGoldenResults(f);
    // Switching to the session runs the loaders; every check below reads the boxes they filled.
    qorSession::SetSession(golden::kSession);
    using modUtility::FormatNumber;
    // Traffic and costs show no decimals and use thousands separators, as the spelled-out
    // "420,000,000" confirms.
    for (int s = 1; s <= 16; ++s)
        QCOMPARE(f.main->TrafficBox(s)->text(), FormatNumber(golden::kTraffic[s - 1], 0));
    QCOMPARE(f.main->TrafficBox(1)->text(), QStringLiteral("420,000,000"));
    for (int e = 1; e <= 14; ++e)
        QCOMPARE(f.main->CostBox(e)->text(), FormatNumber(golden::kCosts[e - 1], 0));
    QCOMPARE(f.main->CostBox(14)->text(), QStringLiteral("15,057,533"));
    QTableWidget* g = f.main->UnitCostGrid();
    // The 21 unit costs are placed through UnitCostRow, not by service number, and shown in column
    // 1 with four decimals.
    for (int k = 1; k <= 21; ++k)
        QCOMPARE(g->item(qorModule::UnitCostRow(k), 1)->text(), FormatNumber(golden::kUnitCost[k - 1], 4));
    QCOMPARE(g->item(1, 1)->text(), QStringLiteral("0.0949"));
    // Services 1 and 17 (rows 1 and 20) have benchmark rows. Service 2 has none, so its benchmark
    // cells are empty rather than zero.
    for (int j = 0; j < 4; ++j) {
        QCOMPARE(g->item(1, j + 2)->text(), FormatNumber(kBenchmark[j], 4));
        QCOMPARE(g->item(20, j + 2)->text(), FormatNumber(kBenchmark[j], 4));
        QCOMPARE(g->item(2, j + 2)->text(), QString());
    }
    for (int s = 1; s <= 16; ++s) {
        if (QLineEdit* t = f.main->TariffBox(s))
            QCOMPARE(t->text(), FormatNumber(golden::kTariffT2[s - 1], 4));
        // Profit or loss is the current tariff minus the computed tariff, with four decimals.
        if (QLineEdit* pl = f.main->ProfitLossBox(s))
            QCOMPARE(pl->text(), FormatNumber(golden::kCurrentTariffs[s - 1] - golden::kTariffT2[s - 1], 4));
    }
    QCOMPARE(f.main->TariffBox(1)->text(), QStringLiteral("0.0500"));
    // The parameters show two decimals, except the two prices, which show four.
    QCOMPARE(param(f, "jexTSContr"), QStringLiteral("2.00"));
    QCOMPARE(param(f, "jexTSRec"), QStringLiteral("1,000,000.00"));
    QCOMPARE(param(f, "jexTSConTax"), QStringLiteral("50.00"));
    QCOMPARE(param(f, "jexTSFare"), QStringLiteral("2.00"));
    QCOMPARE(param(f, "jexTSPriUrb"), QStringLiteral("0.0500"));
    QCOMPARE(param(f, "jexTSPriInt"), QStringLiteral("0.1200"));
    QCOMPARE(f.main->AccessDeficitBox()->text(), QStringLiteral("1,234,567.89"));
    // The status is 3 already: the loaders leave it.
    QCOMPARE(qorSession::gStatus, 3);
    QVERIFY(f.env.ui.messages().isEmpty());
}

void TestLoaders::secondSessionShowsNoneOfTheFirst()
{
    ShellFixture f;
    f.addSession(3, "Empty");
    qorSession::SetSession(3);
    // The empty session's fields are captured before anything of the golden study exists. They
    // serve as the reference for what a cleared screen looks like.
    const QStringList empty = allFields(f);
    loadGoldenResults(f);
    qorSession::SetSession(golden::kSession);
    QVERIFY(allFields(f) != empty);
    qorSession::SetSession(3);
    QCOMPARE(allFields(f), empty);
    // An empty session shows "0" for traffic and "0.0000" for a unit cost, but an empty string for
    // a benchmark cell.
    QCOMPARE(f.main->TrafficBox(1)->text(), QStringLiteral("0"));
    QCOMPARE(f.main->UnitCostGrid()->item(1, 1)->text(), QStringLiteral("0.0000"));
    QCOMPARE(f.main->UnitCostGrid()->item(1, 2)->text(), QString());
}

void TestLoaders::failingLoaderLeavesNoneOfThePreviousSession_data()
{
    // Each row stores into session 3 one record with a NULL amount. The source column holds the
    // loader name that the error log is expected to name.
    QTest::addColumn<QString>("breakIt");
    QTest::addColumn<QString>("source");
    QTest::newRow("traffic") << "INSERT INTO TRAFFICVOLUME VALUES (3, 0, 4, NULL, 0)"
                             << "qorModule.PopulateTraffic([string])";
    QTest::newRow("costs") << "INSERT INTO OVNETCOSTS (ONC_SESID, ONC_CELID, ONC_COSTAMOUNT) VALUES (3, 2, NULL)"
                           << "qorModule.PopulateCosts()";
    QTest::newRow("unit costs") << "INSERT INTO UNITCOST (UC_SESID, UC_SERVID, UC_AMOUNT) VALUES (3, 3, NULL)"
                                << "qorModule.PopulateUnitCosts()";
    QTest::newRow("tariffs")
        << "INSERT INTO TARIFF (TA_SESID, TA_SERVID, TA_AMOUNT, TA_CUR_AMOUNT) VALUES (3, 5, NULL, 1)"
        << "qorModule.PopulateTariffs()";
    QTest::newRow("parameters") << "INSERT INTO SIMULPARAMETERS (SP_SESID, SP_UNIVSERVPERC, SP_UNIVSERVFUND) "
                                   "VALUES (3, 1, NULL)"
                                << "qorModule.PopulateSimulParams()";
}

void TestLoaders::failingLoaderLeavesNoneOfThePreviousSession()
{
    QFETCH(QString, breakIt);
    QFETCH(QString, source);
    ShellFixture f;
    loadGoldenResults(f);
    f.addSession(3, "Broken");
    qorSession::SetSession(golden::kSession);
    const QStringList goldenFields = allFields(f);
    // The broken record is stored while the golden session is shown, so its figures are on screen
    // when the switch to session 3 happens.
    QVERIFY(f.env.exec(breakIt));
    qorSession::SetSession(3);
    // The loader stopped and said so in the log.
    bool logged = false;
    // Column 2 of each log entry holds the source, so a match in any entry counts.
    for (const QStringList& e : f.env.errLogEntries())
        logged = logged || e.at(2) == source;
    QVERIFY2(logged, qPrintable(source));
    // Not one field shows the golden study's figure any more, except where
    // the empty session's own figure happens to be the same.
    const QStringList now = allFields(f);
    QCOMPARE(now.size(), goldenFields.size());
    // A field may still equal its golden value only when it is empty or a zero in one of the three
    // formats the loaders use.
    for (int i = 0; i < now.size(); ++i)
        if (now[i] == goldenFields[i])
            QVERIFY2(now[i].isEmpty() || QStringList({"0", "0.00", "0.0000"}).contains(now[i]),
                     qPrintable(QStringLiteral("field %1 still shows %2").arg(i).arg(now[i])));
}

void TestLoaders::unitCostRows_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("row");
    // Ids 1 to 6 map straight to rows 1 to 6. Ids 7 to 10 move down one to skip separator row 7,
    // ids 11 to 16 move down two to skip row 12, and ids 17 to 21 move down three to skip row 19,
    // so id 21 lands on row 24. Ids 0 and 22 are out of range and give 0.
    for (const auto& [id, row] : std::initializer_list<std::pair<int, int>>{
             {1, 1}, {6, 6}, {7, 8}, {10, 11}, {11, 13}, {16, 18}, {17, 20}, {21, 24}, {0, 0}, {22, 0}})
        QTest::addRow("id %d", id) << id << row;
}

void TestLoaders::unitCostRows()
{
    QFETCH(int, id);
    QFETCH(int, row);
    QCOMPARE(qorModule::UnitCostRow(id), row);
    // An out-of-range id has no row to check on screen, so only the mapping is tested.
    if (row == 0)
        return;
    ShellFixture f;
    f.addSession(3, "Costs");
    // 0.123456 rounds to four decimals as "0.1235". Every other data row shows "0.0000".
    QVERIFY(f.env.exec("INSERT INTO UNITCOST (UC_SESID, UC_SERVID, UC_AMOUNT) VALUES (3, ?, 0.123456)", {id}));
    qorSession::SetSession(3);
    QTableWidget* g = f.main->UnitCostGrid();
    for (int r = 1; r <= 24; ++r) {
        const QString text = g->item(r, 1)->text();
        if (r == 7 || r == 12 || r == 19)
            QCOMPARE(text, QString());
        else
            QCOMPARE(text, r == row ? QStringLiteral("0.1235") : QStringLiteral("0.0000"));
    }
}

void TestLoaders::trafficStatus_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("expected");
    // The status rises from 0 to 1 only with all 16 rows of the session's traffic method. Fifteen
    // rows leave it at 0, and a higher status of 2 is not lowered.
    QTest::newRow("16 rows at 0") << 16 << 0 << 1;
    QTest::newRow("15 rows at 0") << 15 << 0 << 0;
    QTest::newRow("16 rows at 2") << 16 << 2 << 2;
}

void TestLoaders::trafficStatus()
{
    QFETCH(int, rows);
    QFETCH(int, status);
    QFETCH(int, expected);
    ShellFixture f;
    f.addSession(3, "Erlang", QVariant(), status);
    // SE_TRAFFIC = 2 selects which method's rows count, and the inserts below use method 2.
    QVERIFY(f.env.exec("UPDATE T_SESSION SET SE_TRAFFIC = 2 WHERE SE_ID = 3"));
    for (int s = 1; s <= rows; ++s)
        QVERIFY(f.env.exec("INSERT INTO TRAFFICVOLUME VALUES (3, 2, ?, ?, 0)", {s, 10.0 * s}));
    // Rows of another method do not count.
    QVERIFY(f.env.exec("INSERT INTO TRAFFICVOLUME VALUES (3, 0, 16, 5, 0)"));
    qorSession::SetSession(3);
    QCOMPARE(qorSession::gStatus, expected);
    // The new status is stored in T_SESSION as well as held in gStatus.
    QCOMPARE(f.env.scalar("SELECT SE_STATUS FROM T_SESSION WHERE SE_ID = 3").toInt(), expected);
    QCOMPARE(f.main->TrafficBox(15)->text(), QStringLiteral("150"));
    QCOMPARE(f.main->TrafficBox(16)->text(), rows == 16 ? QStringLiteral("160") : QStringLiteral("0"));
}

void TestLoaders::costStatus_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("expected");
    // Fourteen cost rows raise a status of 0 or 1 to 2. Thirteen leave 1 unchanged, and 3 is not
    // lowered.
    QTest::newRow("14 rows at 1") << 14 << 1 << 2;
    QTest::newRow("14 rows at 0") << 14 << 0 << 2;
    QTest::newRow("13 rows at 1") << 13 << 1 << 1;
    QTest::newRow("14 rows at 3") << 14 << 3 << 3;
}

void TestLoaders::costStatus()
{
    QFETCH(int, rows);
    QFETCH(int, status);
    QFETCH(int, expected);
    ShellFixture f;
    f.addSession(3, "Costs", QVariant(), status);
    // Amounts of 1000.5 × e round to whole numbers when shown: 2001 gives "2,001" and 14007 gives
    // "14,007".
    for (int e = 1; e <= rows; ++e)
        QVERIFY(f.env.exec("INSERT INTO OVNETCOSTS (ONC_SESID, ONC_CELID, ONC_COSTAMOUNT) VALUES (3, ?, ?)",
                           {e, 1000.5 * e}));
    qorSession::SetSession(3);
    QCOMPARE(qorSession::gStatus, expected);
    QCOMPARE(f.main->CostBox(2)->text(), QStringLiteral("2,001"));
    QCOMPARE(f.main->CostBox(14)->text(), rows == 14 ? QStringLiteral("14,007") : QStringLiteral("0"));
}

void TestLoaders::negativeTrafficIsShownAndToldOnce()
{
    ShellFixture f;
    f.addSession(3, "Negative");
    for (int s = 1; s <= 16; ++s)
        QVERIFY(f.env.exec("INSERT INTO TRAFFICVOLUME VALUES (3, 0, ?, ?, 0)", {s, s == 4 || s == 9 ? -5.0 : 100.0}));
    qorSession::SetSession(3);
    QCOMPARE(f.env.ui.messages(), QStringList{qorTrans::GetMessage(1078)});
    QCOMPARE(f.main->TrafficBox(4)->text(), QStringLiteral("-5"));
    QCOMPARE(f.main->TrafficBox(9)->text(), QStringLiteral("-5"));
    // No negative amount, no message.
    f.env.ui.clear();
    QVERIFY(f.env.exec("UPDATE TRAFFICVOLUME SET TV_AMOUNT = 0 WHERE TV_SESID = 3"));
    // The traffic loader is called directly rather than through SetSession, and all amounts are
    // zero: zero is not negative, so no message appears.
    qorModule::PopulateTraffic("0");
    QVERIFY(f.env.ui.messages().isEmpty());
}

void TestLoaders::tariffColours()
{
    ShellFixture f;
    f.addSession(3, "Tariffs");
    // The columns are session, service, tariff and current tariff, as in the tariff row of the
    // failing-loader data.
    QVERIFY(f.env.exec("INSERT INTO TARIFF VALUES (3, 1, -0.5, 1)"));
    QVERIFY(f.env.exec("INSERT INTO TARIFF VALUES (3, 2, 0, 0.2)"));
    QVERIFY(f.env.exec("INSERT INTO TARIFF VALUES (3, 7, -0.1, 0)"));
    QVERIFY(f.env.exec("INSERT INTO TARIFF VALUES (3, 9, -9, 0)"));
    QVERIFY(f.env.exec("INSERT INTO TARIFF VALUES (3, 11, 0.3, 0.1)"));
    qorSession::SetSession(3);
    // Light red behind a negative tariff; otherwise the tariff boxes, which
    // only show figures, look locked.
    const QColor lightRed(255, 192, 192);
    auto base = [](QLineEdit* box) { return box->palette().color(QPalette::Base); };
    QCOMPARE(f.main->TariffBox(1)->text(), QStringLiteral("-0.5000"));
    QCOMPARE(base(f.main->TariffBox(1)), lightRed);
    // Profit or loss is current minus tariff: 1 - (-0.5) = 1.5 here, and 0.1 - 0.3 = -0.2 for
    // service 11 below.
    QCOMPARE(f.main->ProfitLossBox(1)->text(), QStringLiteral("1.5000"));
    // A tariff of exactly 0 is not negative, so it keeps the lock colour.
    QVERIFY(qorFields::IsLockColour(f.main->TariffBox(2)));
    QCOMPARE(f.main->TariffBox(7)->text(), QStringLiteral("-0.1000"));
    QCOMPARE(base(f.main->TariffBox(7)), lightRed);
    // The colour follows the tariff, not the profit or loss.
    QCOMPARE(f.main->ProfitLossBox(11)->text(), QStringLiteral("-0.2000"));
    QVERIFY(qorFields::IsLockColour(f.main->TariffBox(11)));
    // Service 9 is shown nowhere; a service without a row shows 0.
    QVERIFY(!f.main->TariffBox(9));
    QCOMPARE(f.main->TariffBox(16)->text(), QStringLiteral("0.0000"));
    QCOMPARE(f.main->ProfitLossBox(16)->text(), QStringLiteral("0.0000"));
    // Another session: the light red goes with the figure.
    qorSession::SetSession(1);
    QVERIFY(qorFields::IsLockColour(f.main->TariffBox(1)));
}

void TestLoaders::noParametersShowZeros()
{
    ShellFixture f;
    loadGoldenResults(f);
    qorSession::SetSession(golden::kSession);
    // Every parameter row of every session is removed before the loader reruns on the shown
    // session.
    QVERIFY(f.env.exec("DELETE FROM SIMULPARAMETERS"));
    qorModule::PopulateSimulParams();
    for (const char* name : {"jexTSContr", "jexTSRec", "jexTSConTax", "jexTSFare"})
        QCOMPARE(param(f, name), QStringLiteral("0.00"));
    QCOMPARE(param(f, "jexTSPriUrb"), QStringLiteral("0.0000"));
    QCOMPARE(f.main->AccessDeficitBox()->text(), QStringLiteral("0.00"));
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestLoaders)
#include "tst_loaders.moc"
