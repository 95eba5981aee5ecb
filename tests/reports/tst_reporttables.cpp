// The report tables: each preparation rebuilds its table from the current
// session with the names of the current language, tells what the session
// lacks, logs any other failure, and lands whole; the launchers run the
// right preparation.

#include "ReportStudy.h"

#include "qorClientDE.h"
#include "qorReport.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "reportsMessages.h"

#include <QtTest>

#include <functional>

using namespace golden;
using reportstudy::erlangRow;

namespace {

// Checks the qorReport table preparations against a golden study that a TestEnv database holds.
// Most slots load the study through study(), change input rows with SQL, call one Prepare*Data
// function or Launch, and read the RPTS_ table back through the client command named for it.
// Messages shown to the user come from env.ui and are compared with the texts of reportsMsg ids.
// Logged failures are matched by the source column of the error log. Session, traffic method,
// language and the name arrays are globals in qorSession, qorModule and qorReport, so a slot sets
// the ones it needs before preparing.
QString msg(long id)
{
    // The id is narrowed to int because messageTexts takes a list of ints; value(0) gives an empty
    // QString instead of failing when no text comes back.
    return TestEnv::messageTexts({int(id)}).value(0);
}

// The golden study, current, with the names of language 1.
void study(TestEnv& env)
{
    loadInputs(env);
    qorSession::gUserName = QStringLiteral("analyst");
    // The user name is set first, then FillPrivArrays loads the service, element and method names
    // of qorModule::gLangID into the qorReport arrays that both the preparations and the checks
    // below read.
    qorReport::FillPrivArrays();
}

// A ticket of the study.
void ticket(TestEnv& env, int session, int dataset, const QString& location, double days, const QString& caller,
            const QString& receiver, int seconds, int service)
{
    // TT_TIME holds a fraction of a day, so seconds are divided by 86400; 3659 s becomes about
    // 0.04235 and comes back in the report as 01:00:59. The days argument goes into TT_DURATION
    // unchanged.
    QVERIFY(env.exec("INSERT INTO TRAFFICTICKETS (TT_SESID,TT_DATASETID,TT_CURLOC,TT_DURATION,TT_CALLERLOC,"
                     "TT_RECEIVLOC,TT_TIME,TT_SERVID) VALUES (?,?,?,?,?,?,?,?)",
                     {session, dataset, location, days, caller, receiver, seconds / 86400.0, service}));
}

// Two datasets of the study and one of another session.
void tickets(TestEnv& env)
{
    // TT_SERVID 1 maps to gServiceNames[0] (Urban), 2 to Interurban and 3 to International
    // outgoing; the 0 of this Roma ticket has no name and is listed as a single blank.
    ticket(env, kSession, 9, "L'Aquila", 3, "Roma", "L'Aquila", 61, 0);
    ticket(env, kSession, 7, "Paris", 7, "Paris", "Lyon", 195, 2);
    ticket(env, kSession, 7, "Paris", 7, "Lille", "Paris", 3600 + 59, 1);
    ticket(env, kSession, 9, "L'Aquila", 3, "L'Aquila", "Milano", 5, 3);
    ticket(env, kSession, 7, "Paris", 7, "Paris", "Lyon", 20, 2);
    // A ticket of session 3 that must never reach the report of the current session, neither as a
    // row nor as a progress step.
    ticket(env, 3, 8, "Bern", 1, "Bern", "Basel", 30, 1);
}

// Reads the rows through the SQL text that qorClientDE::CommandText returns for the command name,
// not through a query of the test's own.
QList<QVariantList> table(TestEnv& env, const QString& command)
{
    return env.rows(qorClientDE::CommandText(command));
}

// Column 2 of each error-log entry names the function that logged, e.g.
// qorReport.PrepareTicketData(); the tests compare this list to tell a logged failure from a told
// one.
QStringList sources(const TestEnv& env)
{
    QStringList out;
    for (const QStringList& e : env.errLogEntries())
        out << e.value(2);
    return out;
}

} // namespace

// Every slot builds its own TestEnv and fills it before calling the code under test; each _data
// slot supplies the rows that QTest runs through the slot of the same name.
class TestReportTables : public QObject {
    Q_OBJECT
private slots:
    void trafficOfTheStudy();
    void trafficOfTheSessionsMethod();
    void trafficRounding_data();
    void trafficRounding();

    void ticketsInDatasetOrder();
    void noTickets();
    void cancelledTicketsLeaveNothing();

    void erlangRowCopiedWhole();
    void noErlangRow();

    void unitCostsOfTheStudy();
    void unitCostsWithBenchmarks();
    void unitCostsMissingAService();

    void costDistributionOfTheStudy();
    void costDistributionTotalOfUnroundedAmounts();
    void costDistributionMissingAService();

    void accountancyOfTheStudy();
    void accountancyMissingAnElement();

    void tariffsOfTheStudy();
    void tariffProfitOrLoss();
    void noTariffs();

    void preparingTwiceGivesTheSameRows_data();
    void preparingTwiceGivesTheSameRows();
    void idOutOfRangeIsLogged_data();
    void idOutOfRangeIsLogged();

    void namesOfASecondLanguage();

    void launch_data();
    void launch();
    void unknownLauncher();
};

void TestReportTables::trafficOfTheStudy()
{
    TestEnv env;
    study(env);
    // With the default traffic method there is one row per service 1 to 16, each carrying the
    // session name, the method's name and the service name of that index; kTraffic holds the
    // amounts in service order.
    QVERIFY(qorReport::PrepareTrafficData());
    const auto rows = table(env, "TrafficReport");
    QCOMPARE(rows.size(), 16);
    for (int s = 1; s <= 16; ++s) {
        QCOMPARE(rows[s - 1][0].toString(), QStringLiteral("Golden"));
        QCOMPARE(rows[s - 1][1].toString(), QStringLiteral("Validated set or manual entry"));
        QCOMPARE(rows[s - 1][2].toString(), qorReport::gServiceNames.at(s - 1));
        QCOMPARE(rows[s - 1][3].toDouble(), kTraffic[s - 1]);
    }
    // A spot check that does not rest on the arrays: service 1 is Urban with 420000000.
    QCOMPARE(rows[0][2].toString(), QStringLiteral("Urban"));
    QCOMPARE(rows[0][3].toDouble(), 420000000.0);
    QCOMPARE(env.ui.messages(), QStringList());
}

void TestReportTables::trafficOfTheSessionsMethod()
{
    TestEnv env;
    study(env);
    // Three volumes of method 2 go in out of service order (5, 2, 9), each with ten times its
    // service id as amount. They come back sorted by service, so row 2 is service 9 with 90.
    for (int s : {5, 2, 9})
        QVERIFY(env.exec("INSERT INTO TRAFFICVOLUME (TV_SESID,TV_METHOD,TV_SERVID,TV_AMOUNT) VALUES (?,2,?,?)",
                         {kSession, s, 10.0 * s}));
    // With the method set to 2, only TV_METHOD 2 rows are read, so the study's other volumes stay
    // out of the table.
    qorSession::gTrafficMethod = 2;
    QVERIFY(qorReport::PrepareTrafficData());
    const auto rows = table(env, "TrafficReport");
    QCOMPARE(rows.size(), 3);
    const QStringList services{"Interurban", "Sub-regional outgoing", "Transit sub-regional/international"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(rows[i][1].toString(), QStringLiteral("Erlang matrix"));
        QCOMPARE(rows[i][2].toString(), services.at(i));
    }
    QCOMPARE(rows[2][3].toDouble(), 90.0);

    // A method without rows: the message, an empty table, False.
    qorSession::gTrafficMethod = 3;
    QVERIFY(!qorReport::PrepareTrafficData());
    QCOMPARE(env.ui.messages(), QStringList{msg(reportsMsg::kNoTraffic)});
    // The table filled by the run above is emptied by the failed run, so a report cannot show
    // volumes of the earlier method.
    QCOMPARE(env.count("RPTS_TRAFFICVOLUME"), 0);
}

void TestReportTables::trafficRounding_data()
{
    // Amounts are stored whole, with exact halves rounded to even: 1234.5 goes down to 1234 and
    // 1235.5 up to 1236, while 1234.6 rounds to 1235 as usual.
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("stored");
    QTest::newRow("half to even, down") << 1234.5 << 1234.0;
    QTest::newRow("above the half") << 1234.6 << 1235.0;
    QTest::newRow("half to even, up") << 1235.5 << 1236.0;
    // A seven-digit amount must keep all its digits; only the .4 is dropped.
    QTest::newRow("grouped million") << 1234567.4 << 1234567.0;
}

void TestReportTables::trafficRounding()
{
    QFETCH(double, amount);
    QFETCH(double, stored);
    TestEnv env;
    study(env);
    // Only service 4's volume changes, and it lands in row index 3 because the rows are ordered by
    // service id from 1.
    QVERIFY(
        env.exec("UPDATE TRAFFICVOLUME SET TV_AMOUNT = ? WHERE TV_SESID = ? AND TV_SERVID = 4", {amount, kSession}));
    QVERIFY(qorReport::PrepareTrafficData());
    QCOMPARE(table(env, "TrafficReport")[3][3].toDouble(), stored);
}

void TestReportTables::ticketsInDatasetOrder()
{
    TestEnv env;
    study(env);
    tickets(env);
    QVERIFY(qorReport::PrepareTicketData());
    // Rows are numbered from 1, datasets come in order (7 before 9), and within a dataset the rows
    // follow the caller location. Column 1 joins dataset id and location, column 2 is TT_DURATION,
    // and the Bern ticket of the other session is absent.
    const auto rows = table(env, "TicketRep");
    const QList<QStringList> expected{
        {"1", "7 - Paris", "7", "Lille", "Paris", "01:00:59", "Urban"},
        {"2", "7 - Paris", "7", "Paris", "Lyon", "", "Interurban"},
        {"3", "7 - Paris", "7", "Paris", "Lyon", "", "Interurban"},
        {"4", "9 - L'Aquila", "3", "L'Aquila", "Milano", "00:00:05", "International outgoing"},
        {"5", "9 - L'Aquila", "3", "Roma", "L'Aquila", "00:01:01", " "},
    };
    QCOMPARE(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i) {
        for (int c = 0; c < 7; ++c) {
            if (expected[i][c].isEmpty())
                continue; // two tickets of one pair: either order
            QCOMPARE(rows[i][c].toString(), expected[i][c]);
        }
    }
    // The two Paris to Lyon tickets share every other column, so their times are checked as a
    // pair: whichever comes first, together they must be 00:00:20 and 00:03:15, from 20 s and 195
    // s.
    QCOMPARE((QStringList{rows[1][5].toString(), rows[2][5].toString()}), rows[1][5].toString() < rows[2][5].toString()
                                                                              ? QStringList({"00:00:20", "00:03:15"})
                                                                              : QStringList({"00:03:15", "00:00:20"}));
    QCOMPARE(env.ui.messages(), QStringList());
    // The preparation reports its progress, up to the last ticket.
    QCOMPARE(env.ui.count("BeginProgress"), 1);
    QCOMPARE(env.ui.count("EndProgress"), 1);
    // The last step equals the five tickets of the current session; the Bern ticket adds no step.
    QCOMPARE(env.ui.progressSteps.last(), qint64(5));
}

void TestReportTables::noTickets()
{
    TestEnv env;
    study(env);
    tickets(env);
    // A first successful run fills RPTS_TICKETLIST, so the empty count below shows that the failed
    // run cleared it and did not merely find it empty.
    QVERIFY(qorReport::PrepareTicketData());
    QVERIFY(env.exec("DELETE FROM TRAFFICTICKETS WHERE TT_SESID = ?", {kSession}));
    QVERIFY(!qorReport::PrepareTicketData());
    QCOMPARE(env.ui.messages(), QStringList{msg(reportsMsg::kNoTickets)});
    QCOMPARE(env.count("RPTS_TICKETLIST"), 0);
}

void TestReportTables::cancelledTicketsLeaveNothing()
{
    TestEnv env;
    study(env);
    // The rows of an earlier preparation stay when the next is cancelled.
    QVERIFY(env.exec("INSERT INTO RPTS_TICKETLIST (RT_DATASETID, RT_CURLOC) VALUES (1, 'earlier')"));
    // The recursive CTE makes 10000 tickets: i / 5000 puts the first 5000 in dataset 1 and the
    // rest in dataset 2. Callers cycle through 97 names and times through one hour, all as service
    // 1.
    QVERIFY(env.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9999) "
                     "INSERT INTO TRAFFICTICKETS (TT_SESID,TT_DATASETID,TT_CURLOC,TT_DURATION,TT_CALLERLOC,"
                     "TT_RECEIVLOC,TT_TIME,TT_SERVID) SELECT ?, 1 + i / 5000, 'Paris', 7, 'C' || (i % 97), 'Lyon', "
                     "(i % 3600) / 86400.0, 1 FROM n",
                     {kSession}));
    env.ui.cancelAtStep = 2;
    // A cancel returns false, like a failure, but shows no message and logs nothing, which is how
    // a cancel is told apart.
    QVERIFY(!qorReport::PrepareTicketData());
    // Steps come at multiples of 4096 tickets; cancelling at the second step stops at ticket 8192,
    // before any row is written.
    QCOMPARE(env.ui.progressSteps, (QList<qint64>{4096, 8192}));
    QCOMPARE(env.rows("SELECT RT_CURLOC FROM RPTS_TICKETLIST"), (QList<QVariantList>{{"earlier"}}));
    QCOMPARE(env.ui.messages(), QStringList());
    QCOMPARE(env.errLogEntries().size(), 0);

    env.ui.cancelAtStep = -1;
    QVERIFY(qorReport::PrepareTicketData());
    QCOMPARE(env.count("RPTS_TICKETLIST"), 10000);
    // RT_DATASETID holds the row number rather than TT_DATASETID, so its maximum is the ticket
    // count 10000, though the tickets use only datasets 1 and 2.
    QCOMPARE(env.scalar("SELECT MAX(RT_DATASETID) FROM RPTS_TICKETLIST").toInt(), 10000);
}

void TestReportTables::erlangRowCopiedWhole()
{
    TestEnv env;
    study(env);
    erlangRow(env, kSession);
    // Session 3 gets a row too, and its TEL_INTIN is changed, so a copy taken from the wrong
    // session would differ from the expected row in that column.
    erlangRow(env, 3);
    QVERIFY(env.exec("UPDATE TRAFFICERLANGS SET TEL_INTIN = 7 WHERE TEL_SESID = 3"));
    QVERIFY(qorReport::PrepareErlangData());
    const auto copy = table(env, "ErlangRep");
    QCOMPARE(copy.size(), 1);
    // The copy must equal the current session's TRAFFICERLANGS row in every column, in the same
    // order.
    QCOMPARE(copy.first(), env.rows("SELECT * FROM TRAFFICERLANGS WHERE TEL_SESID = ?", {kSession}).first());
}

void TestReportTables::noErlangRow()
{
    TestEnv env;
    study(env);
    // Only another session has an Erlang row, so the current session has none and the preparation
    // must refuse.
    erlangRow(env, 3);
    QVERIFY(!qorReport::PrepareErlangData());
    QCOMPARE(env.ui.messages(), QStringList{msg(reportsMsg::kNoErlang)});
    QCOMPARE(env.count("RPTS_ERLANG"), 0);
}

void TestReportTables::unitCostsOfTheStudy()
{
    TestEnv env;
    study(env);
    loadUnitCosts(env);
    QVERIFY(qorReport::PrepareUnitCostsData());
    const auto rows = table(env, "UnitReport");
    // There are 21 rows, one per service id 1 to 21. Without COSTSRECEIVED rows, the four
    // benchmark columns 3 to 6 stay at 0.
    QCOMPARE(rows.size(), 21);
    for (int s = 1; s <= 21; ++s) {
        QCOMPARE(rows[s - 1][0].toInt(), s);
        QCOMPARE(rows[s - 1][1].toString(), qorReport::gServiceNames.at(s - 1));
        QCOMPARE(at(rows[s - 1][2], 8), at(kUnitCost[s - 1], 4) + QStringLiteral("0000"));
        for (int c = 3; c <= 6; ++c)
            QCOMPARE(rows[s - 1][c].toDouble(), 0.0);
    }
    // Service 1's cost is checked as a plain number too: 0.0949.
    QCOMPARE(rows[0][2].toDouble(), 0.0949);
    QCOMPARE(env.ui.messages(), QStringList());
}

void TestReportTables::unitCostsWithBenchmarks()
{
    TestEnv env;
    study(env);
    loadUnitCosts(env);
    // Benchmarks come back rounded to four places: 0.123456 to 0.1235, 0.0812345 to 0.0812 and
    // 0.112399 to 0.1124.
    QVERIFY(env.exec("INSERT INTO COSTSRECEIVED VALUES (?, 1, 0.123456, 0.0812345, 0.05, 0.112399)", {kSession}));
    // For service 18, 1.99999 and 2.00004 both round to 2, and the NULL mean of the ten best
    // becomes 0.
    QVERIFY(env.exec("INSERT INTO COSTSRECEIVED VALUES (?, 18, 1.99999, 0, NULL, 2.00004)", {kSession}));
    QVERIFY(qorReport::PrepareUnitCostsData());
    const auto rows = table(env, "UnitReport");
    // Columns: amount, mean price, mean of the 10 best, minimum, maximum.
    QCOMPARE((QVariantList{rows[0][3], rows[0][4], rows[0][5], rows[0][6]}),
             (QVariantList{0.1235, 0.0812, 0.05, 0.1124}));
    // Row index 17 is service 18, since rows start at service 1.
    QCOMPARE((QVariantList{rows[17][3], rows[17][4], rows[17][5], rows[17][6]}), (QVariantList{2.0, 0.0, 0.0, 2.0}));
}

void TestReportTables::unitCostsMissingAService()
{
    TestEnv env;
    study(env);
    loadUnitCosts(env);
    // Services 17 to 21 lose their unit cost, so the first gap is service 17.
    QVERIFY(env.exec("DELETE FROM UNITCOST WHERE UC_SERVID > 16"));
    QVERIFY(!qorReport::PrepareUnitCostsData());
    QCOMPARE(env.ui.messages(), QStringList{msg(reportsMsg::kNoUnitCosts)});
    // Rows 1 to 16 whole; row 17 has its benchmark part only.
    const auto rows = table(env, "UnitReport");
    // 17 rows remain, not 21: the services after the first gap get no row at all.
    QCOMPARE(rows.size(), 17);
    QCOMPARE(rows[15][2].toDouble(), 0.1935);
    QCOMPARE(rows[16][2].toDouble(), 0.0);
    QCOMPARE(rows[16][1].toString(), QStringLiteral("International transmission"));
}

void TestReportTables::costDistributionOfTheStudy()
{
    TestEnv env;
    study(env);
    loadCostMat(env);
    QVERIFY(qorReport::PrepareCDData());
    const auto rows = table(env, "CDRep");
    // There are 15 rows, one per cost element in gElementNames order. Columns 2 to 17 hold
    // services 1 to 16, so service s is column s + 1, and column 18 holds the element's total.
    QCOMPARE(rows.size(), 15);
    for (int k = 1; k <= 15; ++k) {
        QCOMPARE(rows[k - 1][0].toInt(), k);
        QCOMPARE(rows[k - 1][1].toString(), qorReport::gElementNames.at(k - 1));
    }
    QCOMPARE(rows[5][1].toString(), QStringLiteral("Other"));
    QCOMPARE(at(rows[5][18], 2), QStringLiteral("1350000.01"));
    QCOMPARE(at(rows[5][2], 2), QStringLiteral("729072.91")); // CM_INVCAPCST of service 1
    QCOMPARE(rows[6][1].toString(), QStringLiteral("Cost of capital"));
    QCOMPARE(at(rows[6][18], 2), QStringLiteral("14519999.98"));
    QCOMPARE(at(rows[6][2], 2), QStringLiteral("7769074.79"));
    QCOMPARE(rows[14][1].toString(), QStringLiteral("Inefficiency component"));
    QCOMPARE(at(rows[14][18], 2), QStringLiteral("15057533.01"));
    QCOMPARE(at(rows[4][3], 2), QStringLiteral("6487797.73"));  // network access, service 2
    QCOMPARE(at(rows[12][12], 2), QStringLiteral("540000.00")); // local operators, service 11
}

void TestReportTables::costDistributionTotalOfUnroundedAmounts()
{
    TestEnv env;
    study(env);
    // Services 1 and 2 each get 0.004 and all others 0. Each rounds to 0.00 alone, but their sum
    // 0.008 rounds to 0.01, so the total must be summed before rounding.
    for (int s = 1; s <= 16; ++s)
        QVERIFY(env.exec("INSERT INTO COSTMAT (CM_SESID, CM_SERVID, CM_INTTRANS) VALUES (?,?,?)",
                         {kSession, s, s <= 2 ? 0.004 : 0.0}));
    QVERIFY(qorReport::PrepareCDData());
    const auto row = table(env, "CDRep").first();
    QCOMPARE(at(row[2], 2), QStringLiteral("0.00"));
    QCOMPARE(at(row[3], 2), QStringLiteral("0.00"));
    QCOMPARE(at(row[18], 2), QStringLiteral("0.01"));
}

void TestReportTables::costDistributionMissingAService()
{
    TestEnv env;
    study(env);
    loadCostMat(env);
    // With service 9 gone, the preparation stops at that column for every element; it still writes
    // all 15 rows.
    QVERIFY(env.exec("DELETE FROM COSTMAT WHERE CM_SERVID = 9"));
    QVERIFY(!qorReport::PrepareCDData());
    QCOMPARE(env.ui.messages(), QStringList{msg(reportsMsg::kNoCostDistribution)});
    // The rows before the gap stay: services 1 to 8, no total.
    const auto rows = table(env, "CDRep");
    QCOMPARE(rows.size(), 15);
    // Column 9 is service 8, the last one filled; column 10 is service 9 and stays 0, like the
    // total in column 18.
    QCOMPARE(at(rows[0][9], 2), QStringLiteral("20897.00"));
    QCOMPARE(rows[0][10].toDouble(), 0.0);
    QCOMPARE(rows[0][18].toDouble(), 0.0);
}

void TestReportTables::accountancyOfTheStudy()
{
    TestEnv env;
    study(env);
    loadAdjusted(env);
    // Rows of the other accountancy type are not read.
    for (int e = 1; e <= 6; ++e)
        QVERIFY(env.exec("INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_AMORTADJ) VALUES (?,1,?,99)",
                         {kSession, e}));
    // Five element rows plus a sixth, the total. Columns 1 to 3 take kAdjusted entries 0, 2 and 3,
    // and column 4 is their sum.
    QVERIFY(qorReport::PrepareAccountancyData());
    const auto rows = table(env, "AccRep");
    QCOMPARE(rows.size(), 6);
    for (int e = 1; e <= 5; ++e) {
        const auto& r = rows[e - 1];
        QCOMPARE(r[0].toString(), qorReport::gElementNames.at(e - 1));
        QCOMPARE(r[1].toDouble(), kAdjusted[e - 1][0]);
        QCOMPARE(r[2].toDouble(), kAdjusted[e - 1][2]);
        QCOMPARE(r[3].toDouble(), kAdjusted[e - 1][3]);
        QCOMPARE(r[4].toDouble(), kAdjusted[e - 1][0] + kAdjusted[e - 1][2] + kAdjusted[e - 1][3]);
        // Growth rate, real and required amortisation time.
        QCOMPARE(r[5].toDouble(), kElements[e - 1][4]);
        QCOMPARE(r[6].toDouble(), kElements[e - 1][2]);
        QCOMPARE(r[7].toDouble(), kElements[e - 1][3]);
    }
    // The total row sums columns 1 to 4 over the five elements; its own sum is 20533333 + 16887865
    // + 25020000 = 62441198.
    QCOMPARE(rows[5].mid(0, 5), (QVariantList{"Total", 20533333.0, 16887865.0, 25020000.0, 62441198.0}));
    // The total row leaves growth rate and both amortisation times as SQL NULL, not 0, which
    // typeof shows directly.
    QCOMPARE(env.scalar("SELECT typeof(AE_AAGR) || typeof(AE_AMORTTIME) || typeof(AE_AMORTTIMEREQ) "
                        "FROM RPTS_ACCOUNTANCY WHERE AE_ID = 6")
                 .toString(),
             QStringLiteral("nullnullnull"));
    QCOMPARE(env.ui.messages(), QStringList());
}

void TestReportTables::accountancyMissingAnElement()
{
    TestEnv env;
    study(env);
    loadAdjusted(env);
    // Without element 5, the four elements before it stay in RPTS_ACCOUNTANCY, and neither element
    // 5 nor the total is written.
    QVERIFY(env.exec("DELETE FROM ACCELEMENTS WHERE AE_CELID = 5"));
    QVERIFY(!qorReport::PrepareAccountancyData());
    QCOMPARE(env.ui.messages(), QStringList{msg(reportsMsg::kNoAccountancy)});
    QCOMPARE(env.count("RPTS_ACCOUNTANCY"), 4);
}

void TestReportTables::tariffsOfTheStudy()
{
    TestEnv env;
    study(env);
    loadTariffsT1(env);
    QVERIFY(qorReport::PrepareTariffData());
    const auto rows = table(env, "TariffRep");
    // There is one row per service 1 to 16. Column 1 is the T1 tariff and column 2 the current
    // tariff minus it, so service 1 shows 0.0790 and -0.0290.
    QCOMPARE(rows.size(), 16);
    for (int s = 1; s <= 16; ++s) {
        QCOMPARE(rows[s - 1][0].toString(), qorReport::gServiceNames.at(s - 1));
        QCOMPARE(at(rows[s - 1][1], 8), at(kTariffT1[s - 1], 4) + QStringLiteral("0000"));
        QCOMPARE(at(rows[s - 1][2], 8), at(kCurrentTariffs[s - 1] - kTariffT1[s - 1], 4) + QStringLiteral("0000"));
    }
    QCOMPARE(at(rows[0][1], 4), QStringLiteral("0.0790"));
    QCOMPARE(at(rows[0][2], 4), QStringLiteral("-0.0290"));
}

void TestReportTables::tariffProfitOrLoss()
{
    TestEnv env;
    study(env);
    // TA_PL is the current amount minus the tariff, 0.12 - 0.10 = 0.02 for service 3, and each row
    // carries the current session id.
    QVERIFY(env.exec("UPDATE TARIFF SET TA_AMOUNT = 0.10, TA_CUR_AMOUNT = 0.12 WHERE TA_SERVID = 3"));
    QVERIFY(qorReport::PrepareTariffData());
    QCOMPARE(at(env.scalar("SELECT TA_PL FROM RPTS_TARIFF WHERE TA_SERVID = 3"), 4), QStringLiteral("0.0200"));
    QCOMPARE(env.scalar("SELECT TA_SESID FROM RPTS_TARIFF WHERE TA_SERVID = 3").toInt(), kSession);
}

void TestReportTables::noTariffs()
{
    TestEnv env;
    study(env);
    // TARIFF is emptied for every session, so the current session has no tariff.
    QVERIFY(env.exec("DELETE FROM TARIFF"));
    QVERIFY(!qorReport::PrepareTariffData());
    QCOMPARE(env.ui.messages(), QStringList{msg(reportsMsg::kNoTariffs)});
    QCOMPARE(env.count("RPTS_TARIFF"), 0);
}

using Preparation = std::function<bool()>;
// Registering std::function<bool()> lets a data row carry the preparation to call, whether a plain
// function or a lambda.
Q_DECLARE_METATYPE(Preparation)

void TestReportTables::preparingTwiceGivesTheSameRows_data()
{
    QTest::addColumn<Preparation>("prepare");
    QTest::addColumn<QString>("command");
    QTest::newRow("traffic") << Preparation(qorReport::PrepareTrafficData) << "TrafficReport";
    QTest::newRow("tickets") << Preparation(qorReport::PrepareTicketData) << "TicketRep";
    QTest::newRow("erlang") << Preparation(qorReport::PrepareErlangData) << "ErlangRep";
    QTest::newRow("unit costs") << Preparation(qorReport::PrepareUnitCostsData) << "UnitReport";
    QTest::newRow("cost distribution") << Preparation(qorReport::PrepareCDData) << "CDRep";
    QTest::newRow("accountancy") << Preparation(qorReport::PrepareAccountancyData) << "AccRep";
    QTest::newRow("tariffs") << Preparation(qorReport::PrepareTariffData) << "TariffRep";
}

void TestReportTables::preparingTwiceGivesTheSameRows()
{
    QFETCH(Preparation, prepare);
    QFETCH(QString, command);
    TestEnv env;
    study(env);
    // Every input that any of the seven preparations needs is loaded, so each data row starts from
    // a run that succeeds.
    loadUnitCosts(env);
    loadAdjusted(env);
    tickets(env);
    erlangRow(env, kSession);
    QVERIFY(prepare());
    const auto first = table(env, command);
    QVERIFY(!first.isEmpty());
    QVERIFY(prepare());
    // The same rows after the second run show that each preparation clears its table before
    // refilling it, not that it appends.
    QCOMPARE(table(env, command), first);
    QCOMPARE(env.ui.messages(), QStringList());
}

void TestReportTables::idOutOfRangeIsLogged_data()
{
    QTest::addColumn<Preparation>("prepare");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("source");
    // Each row breaks one input that the preparation cannot take and expects exactly one log entry
    // from that preparation. The breaks are a service id beyond the named ones, an unknown method,
    // a negative or oversized ticket service, a tariff service of 40, and text in a cost column.
    QTest::newRow("traffic service") << Preparation(qorReport::PrepareTrafficData)
                                     << "UPDATE TRAFFICVOLUME SET TV_SERVID = 23 WHERE TV_SERVID = 16"
                                     << "qorReport.PrepareTrafficData()";
    // The lambda sets method 4 before preparing, so the rows that the fixture moves to method 4
    // are the ones read.
    QTest::newRow("traffic method") << Preparation([] {
        qorSession::gTrafficMethod = 4;
        return qorReport::PrepareTrafficData();
    }) << "UPDATE TRAFFICVOLUME SET TV_METHOD = 4 WHERE TV_SERVID = 1"
                                    << "qorReport.PrepareTrafficData()";
    QTest::newRow("ticket service") << Preparation(qorReport::PrepareTicketData)
                                    << "UPDATE TRAFFICTICKETS SET TT_SERVID = -1 WHERE TT_CALLERLOC = 'Roma'"
                                    << "qorReport.PrepareTicketData()";
    QTest::newRow("ticket service too big")
        << Preparation(qorReport::PrepareTicketData)
        << "UPDATE TRAFFICTICKETS SET TT_SERVID = 4294967297 WHERE TT_CALLERLOC = 'Roma'"
        << "qorReport.PrepareTicketData()";
    QTest::newRow("tariff service") << Preparation(qorReport::PrepareTariffData)
                                    << "UPDATE TARIFF SET TA_SERVID = 40 WHERE TA_SERVID = 16"
                                    << "qorReport.PrepareTariffData()";
    QTest::newRow("text for a figure") << Preparation(qorReport::PrepareCDData)
                                       << "UPDATE COSTMAT SET CM_NETACC = 'abc' WHERE CM_SERVID = 3"
                                       << "qorReport.PrepareCDData()";
}

void TestReportTables::idOutOfRangeIsLogged()
{
    QFETCH(Preparation, prepare);
    QFETCH(QString, fixture);
    QFETCH(QString, source);
    TestEnv env;
    study(env);
    // The cost matrix and tickets are loaded so that each preparation reaches the broken row
    // instead of stopping early for want of data.
    loadCostMat(env);
    tickets(env);
    QVERIFY(env.exec(fixture));
    QVERIFY(!prepare());
    QCOMPARE(sources(env), QStringList{source});
    // No message is shown: a logged failure is kept apart from the missing-data cases that tell
    // the user.
    QCOMPARE(env.ui.messages(), QStringList());
}

void TestReportTables::namesOfASecondLanguage()
{
    TestEnv env;
    study(env);
    // A second language made from language 1: every text one blank, then a
    // few translated.
    QVERIFY(env.exec("INSERT INTO LANG (LA_ID, LA_NAME) VALUES (2, 'Francais')"));
    QVERIFY(env.exec("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX, TE_COMMENT) "
                     "SELECT TE_ID, 2, TE_GUI, ' ', TE_INDEX, TE_COMMENT FROM TERM WHERE TE_LANGID = 1"));
    // TE_ID 101 lands in gServiceNames[0] and 206 in gElementNames[5]. The method name is found by
    // its GUI key and index instead of an id.
    QVERIFY(env.exec("UPDATE TERM SET TE_TERM = 'Trafic d''Urbain' WHERE TE_LANGID = 2 AND TE_ID = 101"));
    QVERIFY(env.exec("UPDATE TERM SET TE_TERM = 'Autres' WHERE TE_LANGID = 2 AND TE_ID = 206"));
    QVERIFY(env.exec("UPDATE TERM SET TE_TERM = 'Saisie manuelle' WHERE TE_LANGID = 2 AND TE_GUI = 'txtMethod' "
                     "AND TE_INDEX = 0"));
    // A name left empty, and one whose row is missing: language 1's too.
    QVERIFY(env.exec("UPDATE TERM SET TE_TERM = '' WHERE TE_LANGID = 2 AND TE_ID = 103"));
    QVERIFY(env.exec("DELETE FROM TERM WHERE TE_LANGID = 2 AND TE_ID = 104"));
    // Index 3 belongs to id 104, whose language 2 row is deleted, so the stale text must be
    // overwritten, not kept.
    qorReport::gServiceNames[3] = "left from before";
    qorModule::gLangID = 2;
    qorReport::FillPrivArrays();
    QCOMPARE(qorReport::gServiceNames.at(0), QStringLiteral("Trafic d'Urbain"));
    // Service 2 has only the one-blank text in language 2, which counts as untranslated and gives
    // way to language 1's name.
    QCOMPARE(qorReport::gServiceNames.at(1), QStringLiteral("Interurban"));
    for (int id : {103, 104})
        QCOMPARE(qorReport::gServiceNames.at(id - 101),
                 env.scalar("SELECT TE_TERM FROM TERM WHERE TE_LANGID = 1 AND TE_ID = ?", {id}).toString());
    QCOMPARE(qorReport::gElementNames.at(5), QStringLiteral("Autres"));
    QCOMPARE(qorReport::gElementNames.at(6), QStringLiteral("Cost of capital"));
    QCOMPARE(qorReport::gElementNames.at(14), QStringLiteral("Inefficiency component"));
    // Only the first method name is translated; the other three keep language 1's text.
    QCOMPARE(qorReport::gMethodNames,
             (QStringList{"Saisie manuelle", "Call tickets", "Erlang matrix", "Commercial data"}));
    QVERIFY(qorReport::PrepareTrafficData());
    const auto rows = table(env, "TrafficReport");
    // The prepared rows carry the names loaded above, both the translated method and service names
    // and the fallback Interurban.
    QCOMPARE(rows[0][1].toString(), QStringLiteral("Saisie manuelle"));
    QCOMPARE(rows[0][2].toString(), QStringLiteral("Trafic d'Urbain"));
    QCOMPARE(rows[1][2].toString(), QStringLiteral("Interurban"));
}

void TestReportTables::launch_data()
{
    QTest::addColumn<QString>("launcher");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("message");
    QTest::newRow("traffic") << "TrafficReport"
                             << "TrafficReport" << 16 << int(reportsMsg::kNoTraffic);
    QTest::newRow("unit costs") << "UnitCostsReport"
                                << "UnitReport" << 21 << int(reportsMsg::kNoUnitCosts);
    QTest::newRow("tickets") << "TicketReport"
                             << "TicketRep" << 5 << int(reportsMsg::kNoTickets);
    QTest::newRow("cost distribution") << "CDReport"
                                       << "CDRep" << 15 << int(reportsMsg::kNoCostDistribution);
    QTest::newRow("erlang") << "ErlangReport"
                            << "ErlangRep" << 1 << int(reportsMsg::kNoErlang);
    QTest::newRow("accountancy") << "CostEvalReport"
                                 << "AccRep" << 6 << int(reportsMsg::kNoAccountancy);
    QTest::newRow("tariffs") << "TariffReport"
                             << "TariffRep" << 16 << int(reportsMsg::kNoTariffs);
}

void TestReportTables::launch()
{
    QFETCH(QString, launcher);
    QFETCH(QString, command);
    QFETCH(int, rowCount);
    QFETCH(int, message);
    TestEnv env;
    // study() is not used, so FillPrivArrays is never called here; only Launch can refresh the
    // name arrays before building rows.
    loadInputs(env);
    loadUnitCosts(env);
    loadAdjusted(env);
    loadTariffsT1(env);
    tickets(env);
    erlangRow(env, kSession);
    // Names of a stale language must not survive into the rows.
    qorReport::gServiceNames.fill(QStringLiteral("stale"));
    qorReport::gElementNames.fill(QStringLiteral("stale"));
    QVERIFY(qorReport::Launch(launcher));
    QCOMPARE(table(env, command).size(), rowCount);
    QCOMPARE(env.ui.messages(), QStringList());
    // Not one stale entry may be left in either array, so Launch must reload all the names, not
    // just the ones it uses.
    QVERIFY(!qorReport::gServiceNames.contains(QStringLiteral("stale")));
    QVERIFY(!qorReport::gElementNames.contains(QStringLiteral("stale")));

    // A session without any of it.
    QVERIFY(env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_TRAFFIC, SE_ACCOUNTANCY) VALUES (5, 'Empty', 0, 2)"));
    qorSession::gSessionID = 5;
    QVERIFY(!qorReport::Launch(launcher));
    QCOMPARE(env.ui.messages(), QStringList{msg(message)});
    QCOMPARE(env.errLogEntries().size(), 0);
}

void TestReportTables::unknownLauncher()
{
    TestEnv env;
    study(env);
    // An unknown launcher is logged under its own name as the source, and nothing is shown.
    QVERIFY(!qorReport::Launch("PriceReport"));
    QCOMPARE(sources(env), QStringList{"qorReport.PriceReport()"});
    QCOMPARE(env.ui.messages(), QStringList());
    // Launchers lists the seven names that the launch test above runs, in this order.
    QCOMPARE(qorReport::Launchers(), (QStringList{"TrafficReport", "UnitCostsReport", "TicketReport", "CDReport",
                                                  "ErlangReport", "CostEvalReport", "TariffReport"}));
}

// QTEST_MAIN builds the application and runs every private slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestReportTables)
#include "tst_reporttables.moc"
