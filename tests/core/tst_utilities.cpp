// General utilities: keys, text splitting, call lengths, distributions of a
// total, the term editor's list keys, the main window's status bar and the
// debug trace.

#include "TestEnv.h"
#include "cConn.h"
#include "modUtility.h"
#include "qorDB.h"
#include "qorSettings.h"

#include <QtTest>

using namespace modUtility;

using DoubleList = QList<double>;

// Each private slot is one test. A slot ending in _data supplies the rows for the slot of the same
// name without the suffix.
class TestUtilities : public QObject {
    Q_OBJECT
private slots:
    void nextId();
    void nextIdRefusesOtherNames();
    void sliceString_data();
    void sliceString();
    void minutesToTime_data();
    void minutesToTime();
    void callLengths_data();
    void callLengths();
    void callLengthFeedsTicketVolume();
    void distributeValue_data();
    void distributeValue();
    void distributeValueRefusesNegative();
    void arrayDoubleToPercentage_data();
    void arrayDoubleToPercentage();
    void arrayDoubleToPercentageRefusesNegative();
    void keyId_data();
    void keyId();
    void keyIdEndsATermUpdate();
    void queryList();
    void mainWindowCalls();
    void debugMessage();
};

// NextID returns the column's largest value plus one, as text. An empty table gives 1. With the
// keys 41 and 7, the result is 42.
void TestUtilities::nextId()
{
    TestEnv env;
    QCOMPARE(NextID(gConn, "TRAFFICTICKETS", "TT_DATASETID"), QStringLiteral("1"));
    QVERIFY(env.exec("INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID) VALUES (2, 41), (2, 7)"));
    QCOMPARE(NextID(gConn, "TRAFFICTICKETS", "TT_DATASETID"), QStringLiteral("42"));
    // A large key stays in plain digits.
    QVERIFY(env.exec("INSERT INTO USERS (U_ID, U_NAME) VALUES (99999999999, 'big')"));
    QCOMPARE(NextID(gConn, "USERS", "U_ID"), QStringLiteral("100000000000"));
    // A Null maximum (only Null keys) also starts at 1.
    QVERIFY(env.exec("DELETE FROM TRAFFICTICKETS"));
    QVERIFY(env.exec("INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID) VALUES (2, NULL)"));
    QCOMPARE(NextID(gConn, "TRAFFICTICKETS", "TT_DATASETID"), QStringLiteral("1"));
    QVERIFY(env.ui.messages().isEmpty());
}

// A table or column name containing anything beyond a plain name is refused. The result is an
// empty string and one log entry each, and USERS keeps its single row.
void TestUtilities::nextIdRefusesOtherNames()
{
    TestEnv env;
    QCOMPARE(NextID(gConn, "USERS; DROP TABLE USERS", "U_ID"), QString());
    QCOMPARE(NextID(gConn, "USERS", "U_ID) FROM LANG --"), QString());
    QCOMPARE(env.count("USERS"), 1);
    QCOMPARE(env.errLogEntries().size(), 2);
    // A table that does not exist: the database's failure, logged.
    env.ui.clear();
    // A plain name for a missing table passes the name check. The query then fails in the
    // database, which shows a message box and adds a third log entry.
    QCOMPARE(NextID(gConn, "NOSUCHTABLE", "X"), QString());
    QCOMPARE(env.ui.count("MsgBox"), 1);
    QCOMPARE(env.errLogEntries().size(), 3);
    // The third field of a log entry holds the function with its argument types.
    QCOMPARE(env.errLogEntries().last().at(2), QStringLiteral("modUtility.NextID([cConn],[string],[string])"));
}

// Pieces are cut at the separator. Blanks around a piece are trimmed and a run of blanks inside
// one is reduced to a single blank, but tabs are kept. Empty text still gives one empty piece, and
// a separator at the end gives a trailing empty piece.
void TestUtilities::sliceString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("blanks around") << "a,  b ,c"
                                   << "," << QStringList{"a", "b", "c"};
    QTest::newRow("two separators") << "a,,b"
                                    << "," << QStringList{"a", "", "b"};
    QTest::newRow("blanks inside reduced") << "x   y:z"
                                           << ":" << QStringList{"x y", "z"};
    QTest::newRow("empty text") << ""
                                << "," << QStringList{""};
    QTest::newRow("single blank") << " "
                                  << "," << QStringList{""};
    QTest::newRow("no separator") << " abc "
                                  << "," << QStringList{"abc"};
    QTest::newRow("separator at the end") << "a;"
                                          << ";" << QStringList{"a", ""};
    QTest::newRow("tabs are not trimmed") << "\ta\t,b"
                                          << "," << QStringList{"\ta\t", "b"};
}

void TestUtilities::sliceString()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QStringList, pieces);
    QCOMPARE(SliceString(text, separator), pieces);
}

// Turns minutes:seconds into hours:minutes:seconds. For example, "90:15" becomes "1:30:15", since
// 90 minutes are 1 hour and 30 minutes. Below an hour the hours are "00" and the minutes stay as
// typed, as in "5:30" giving "00:5:30". The "60:01" row shows that a whole hour leaves "0"
// minutes, without padding. Anything but two whole, non-negative parts gives "-1".
void TestUtilities::minutesToTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("time");
    QTest::newRow("below an hour") << "5:30"
                                   << "00:5:30";
    QTest::newRow("as typed") << "05:07"
                              << "00:05:07";
    QTest::newRow("hour and a half") << "90:15"
                                     << "1:30:15";
    QTest::newRow("whole hours") << "150:00"
                                 << "2:30:00";
    QTest::newRow("sixty") << "60:01"
                           << "1:0:01";
    QTest::newRow("blanks") << " 5 : 30 "
                            << "00:5:30";
    QTest::newRow("letters") << "abc"
                             << "-1";
    QTest::newRow("seconds missing") << "5"
                                     << "-1";
    QTest::newRow("seconds not a number") << "5:xx"
                                          << "-1";
    QTest::newRow("negative") << "-5:30"
                              << "-1";
    QTest::newRow("three parts") << "1:02:03"
                                 << "-1";
    QTest::newRow("empty") << ""
                           << "-1";
}

// Runs without a database, since only the error log is involved.
void TestUtilities::minutesToTime()
{
    QFETCH(QString, text);
    QFETCH(QString, time);
    TestEnv env(TestEnv::NoDatabase);
    QCOMPARE(MinutesToTime(text), time);
    // A bad line leaves one entry in the error log.
    const QList<QStringList> log = env.errLogEntries();
    // Only a refused line writes to the error log, and it writes once.
    QCOMPARE(log.size(), time == "-1" ? 1 : 0);
    if (!log.isEmpty())
        QCOMPARE(log[0].at(2), QStringLiteral("modUtility.MinutesToTime([string])"));
}

// TimeToDayFraction reads h:mm:ss as seconds over 86400. For example, "1:30:15" is 3600+1800+15 =
// 5415 seconds. Hours may pass 24. Minutes or seconds of 60 or more, two parts, the "-1" marker
// and fractions of a second all give -1. DayFractionToTime writes the value back with two digits
// per part.
void TestUtilities::callLengths_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<double>("seconds"); // -1: not a time
    QTest::addColumn<QString>("back");
    QTest::newRow("minutes") << "00:5:30" << 330.0 << "00:05:30";
    QTest::newRow("hours") << "1:30:15" << 5415.0 << "01:30:15";
    QTest::newRow("zero") << "0:0:0" << 0.0 << "00:00:00";
    QTest::newRow("over a day") << "25:00:01" << 90001.0 << "25:00:01";
    QTest::newRow("seconds out of range") << "00:5:75" << -1.0 << "";
    QTest::newRow("minutes out of range") << "1:60:00" << -1.0 << "";
    QTest::newRow("two parts") << "5:30" << -1.0 << "";
    QTest::newRow("failed minutes") << "-1" << -1.0 << "";
    QTest::newRow("fraction of a second") << "0:0:1.5" << -1.0 << "";
}

void TestUtilities::callLengths()
{
    QFETCH(QString, time);
    QFETCH(double, seconds);
    QFETCH(QString, back);
    const double fraction = TimeToDayFraction(time);
    if (seconds < 0) {
        QCOMPARE(fraction, -1.0);
        return;
    }
    QCOMPARE(fraction, seconds / 86400.0);
    QCOMPARE(DayFractionToTime(fraction), back);
}

// "90:00" becomes "1:30:00", which is 5400/86400 = 0.0625 of a day. One ticket of that length, in
// a data set covering one day, must give the service 90 minutes a day, which is 90×365 = 32850
// minutes a year.
void TestUtilities::callLengthFeedsTicketVolume()
{
    // Ticket traffic in minutes a year: a 1:30:00 call in a data set covering
    // one day is 90 minutes a day.
    TestEnv env;
    const double fraction = TimeToDayFraction(MinutesToTime("90:00"));
    QVERIFY(fraction > 0);
    QVERIFY(env.exec("INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID, TT_DURATION, TT_TIME, TT_SERVID) "
                     "VALUES (2, 1, 1, ?, 4)",
                     {fraction}));
    QVariant v;
    QVERIFY(gConn.GetValue(qorDB::QueryParam(qorDB::sqlTicketVolumeByService, "4", "N", "2", "N"), v));
    QCOMPARE(v.toDouble(), 90.0 * 365);
    // The stored fraction reads back as 01:30:00, while a negative fraction gives an empty string.
    QCOMPARE(DayFractionToTime(env.scalar("SELECT TT_TIME FROM TRAFFICTICKETS").toDouble()),
             QStringLiteral("01:30:00"));
    QCOMPARE(DayFractionToTime(-0.1), QString());
}

// Each share is the total times the percentage, rounded half to even to the given decimals. The
// rounding remainder then goes to the first element with the largest rounded share. For example,
// 100 by {33.33, 33.33, 33.34} rounds to 33, 33, 33, and the first takes the leftover 1. Another
// example is 0.9 by {0, 40, 60}, which rounds to 0, 0, 1, and the third gives back 0.1.
void TestUtilities::distributeValue_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<DoubleList>("percentages");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<DoubleList>("shares");
    QTest::newRow("remainder to the first largest")
        << 100.0 << DoubleList{33.33, 33.33, 33.34} << 0 << DoubleList{34, 33, 33};
    QTest::newRow("exact") << 200.0 << DoubleList{25, 75} << 0 << DoubleList{50, 150};
    QTest::newRow("largest share takes it")
        << 10.0 << DoubleList{33.33, 33.33, 33.34} << 2 << DoubleList{3.34, 3.33, 3.33};
    QTest::newRow("over a 0 % element") << 1.0 << DoubleList{50, 0, 50} << 0 << DoubleList{1, 0, 0};
    QTest::newRow("small total, 0 % first") << 0.9 << DoubleList{0, 40, 60} << 0 << DoubleList{0, 0, 0.9};
    QTest::newRow("one element") << 0.7 << DoubleList{100} << 0 << DoubleList{0.7};
    QTest::newRow("negative total") << -100.0 << DoubleList{33.33, 33.33, 33.34} << 0 << DoubleList{-34, -33, -33};
    // 2.5 and 2.5 both round to 2 under half-to-even. The missing 1 then goes to the first share.
    QTest::newRow("halves to even") << 5.0 << DoubleList{50, 50} << 0 << DoubleList{3, 2};
    QTest::newRow("eight decimals") << 1.0 << DoubleList{100.0 / 3, 100.0 / 3, 100.0 / 3} << 8
                                    << DoubleList{0.33333334, 0.33333333, 0.33333333};
    QTest::newRow("nothing to spread over") << 5.0 << DoubleList{} << 0 << DoubleList{};
}

void TestUtilities::distributeValue()
{
    QFETCH(double, total);
    QFETCH(DoubleList, percentages);
    QFETCH(int, decimals);
    QFETCH(DoubleList, shares);
    TestEnv env(TestEnv::NoDatabase);
    // Runs without a database and must not show any message for valid input.
    const DoubleList out = DistributeValue(total, percentages, decimals);
    QCOMPARE(out.size(), shares.size());
    double sum = 0;
    for (int i = 0; i < out.size(); ++i) {
        QVERIFY2(
            qAbs(out[i] - shares[i]) < 1e-12,
            qPrintable(QStringLiteral("share %1: %2 instead of %3").arg(i).arg(out[i], 0, 'g', 17).arg(shares[i])));
        sum += out[i];
    }
    // An empty list has no shares that could sum to the total, so the sum is checked only when
    // there are shares.
    if (!out.isEmpty())
        QVERIFY(qAbs(sum - total) < 1e-9);
    QVERIFY(env.ui.messages().isEmpty());
}

// A negative percentage makes the whole result empty and shows this exact message.
void TestUtilities::distributeValueRefusesNegative()
{
    TestEnv env(TestEnv::NoDatabase);
    QVERIFY(DistributeValue(100, {50, -10, 60}, 0).isEmpty());
    QCOMPARE(env.ui.messages(), QStringList{"DistributeValue: value of input array negative."});
}

// Values become percentages rounded to the given decimals that add up to 100. For example, {1, 5,
// 5} gives 9.09, 45.45 and 45.45, which round to 9, 45, 45. The missing 1 goes to the first of the
// largest, giving 46. Six equal values round to 17 each, 102 in all, and the row expects the last
// to drop the extra 2, leaving 15.
void TestUtilities::arrayDoubleToPercentage_data()
{
    QTest::addColumn<DoubleList>("values");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<DoubleList>("percentages");
    QTest::newRow("thirds") << DoubleList{1, 1, 1} << 0 << DoubleList{34, 33, 33};
    QTest::newRow("all zero") << DoubleList{0, 0} << 0 << DoubleList{0, 0};
    QTest::newRow("halves") << DoubleList{5, 5} << 0 << DoubleList{50, 50};
    QTest::newRow("shortfall to the largest") << DoubleList{1, 5, 5} << 0 << DoubleList{9, 46, 45};
    QTest::newRow("cut at 100") << DoubleList{1, 1, 1, 1, 1, 1} << 0 << DoubleList{17, 17, 17, 17, 17, 15};
    QTest::newRow("eight decimals") << DoubleList{1, 2} << 8 << DoubleList{33.33333333, 66.66666667};
    QTest::newRow("zero among others") << DoubleList{0, 3, 1} << 2 << DoubleList{0, 75, 25};
    QTest::newRow("one value") << DoubleList{12.5} << 8 << DoubleList{100};
}

void TestUtilities::arrayDoubleToPercentage()
{
    QFETCH(DoubleList, values);
    QFETCH(int, decimals);
    QFETCH(DoubleList, percentages);
    TestEnv env(TestEnv::NoDatabase);
    const DoubleList out = ArrayDoubleToPercentage(values, decimals);
    QCOMPARE(out.size(), percentages.size());
    double sum = 0;
    for (int i = 0; i < out.size(); ++i) {
        QVERIFY2(
            qAbs(out[i] - percentages[i]) < 1e-12,
            qPrintable(
                QStringLiteral("element %1: %2 instead of %3").arg(i).arg(out[i], 0, 'g', 17).arg(percentages[i])));
        sum += out[i];
    }
    double valueSum = 0;
    for (const double v : values)
        valueSum += v;
    // When all values are zero, every percentage is 0 and there is no 100 to reach, so the sum is
    // checked only for a positive total.
    if (valueSum > 0)
        QVERIFY(qAbs(sum - 100) < 1e-9);
    QVERIFY(env.ui.messages().isEmpty());
}

// A negative value makes the result empty and shows the message with the function's name.
void TestUtilities::arrayDoubleToPercentageRefusesNegative()
{
    TestEnv env(TestEnv::NoDatabase);
    QVERIFY(ArrayDoubleToPercentage({1, -1}, 0).isEmpty());
    QCOMPARE(env.ui.messages(), QStringList{"ArrayDoubleToPercentage: value of input array negative."});
}

// A key is a letter, a term id, a bar and a language id. The letter is ignored, so both K and x
// work. The result is the text that follows "te_id = " in a WHERE clause. A key without both
// numbers, or with anything but digits in them, gives an empty string.
void TestUtilities::keyId_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("fragment");
    QTest::newRow("term and language") << "K1045|2"
                                       << "1045 AND te_langid = 2";
    QTest::newRow("other letter") << "x7|12"
                                  << "7 AND te_langid = 12";
    QTest::newRow("no bar") << "K1045"
                            << "";
    QTest::newRow("no term id") << "K|2"
                                << "";
    QTest::newRow("text in the key") << "K1 OR 1=1|2"
                                     << "";
    QTest::newRow("no language") << "K12|"
                                 << "";
}

void TestUtilities::keyId()
{
    QFETCH(QString, key);
    QFETCH(QString, fragment);
    TestEnv env(TestEnv::NoDatabase);
    QCOMPARE(keyID(key), fragment);
    // Each refused key adds exactly one log entry, while an accepted key adds none.
    QCOMPARE(env.errLogEntries().size(), fragment.isEmpty() ? 1 : 0);
}

// Appending the fragment gives "te_id = 990100 AND te_langid = 2". Only the language-2 row of the
// term changes, and the language-1 text stays One.
void TestUtilities::keyIdEndsATermUpdate()
{
    TestEnv env;
    QVERIFY(env.script("INSERT INTO LANG (LA_ID, LA_NAME) VALUES (2, 'Second');"
                       "INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM) VALUES (990100, 1, 'lblX', 'One');"
                       "INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM) VALUES (990100, 2, 'lblX', 'Zwei');"));
    QCOMPARE(gConn.Execute("UPDATE TERM SET TE_TERM = ? WHERE te_id = " + keyID("K990100|2"), {"Neu"}), 1);
    QCOMPARE(gConn.RowsAffected(), 1);
    QCOMPARE(env.scalar("SELECT TE_TERM FROM TERM WHERE TE_ID = 990100 AND TE_LANGID = 2").toString(),
             QStringLiteral("Neu"));
    QCOMPARE(env.scalar("SELECT TE_TERM FROM TERM WHERE TE_ID = 990100 AND TE_LANGID = 1").toString(),
             QStringLiteral("One"));
}

// QueryList collects one field from every row of the query, with NULL as an empty string. An
// unknown field and a failing query each give an empty list, with ok false and one log entry each.
void TestUtilities::queryList()
{
    TestEnv env;
    QVERIFY(env.script("INSERT INTO LANG (LA_ID, LA_NAME) VALUES (3, 'Third');"
                       "INSERT INTO LANG (LA_ID, LA_NAME) VALUES (2, NULL);"));
    bool ok = false;
    QCOMPARE(QueryList(gConn, qorDB::sqlLangNames, "la_name", &ok), (QStringList{"English", "", "Third"}));
    QVERIFY(ok);
    QVERIFY(QueryList(gConn, qorDB::sqlLangNames, "nosuchfield", &ok).isEmpty());
    QVERIFY(!ok);
    QVERIFY(QueryList(gConn, "SELECT nothing FROM nowhere", "nothing", &ok).isEmpty());
    QVERIFY(!ok);
    const QList<QStringList> log = env.errLogEntries();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0].at(2), QStringLiteral("modUtility.QueryList([cConn],[string],[string])"));
}

// Each call is handed on to the main window and recorded in order. The true and false flags arrive
// as "1" and "0".
void TestUtilities::mainWindowCalls()
{
    TestEnv env(TestEnv::NoDatabase);
    setStatusBarLeftText("admin - Base");
    setStatusBarBold(true);
    setAdministrator(false);
    QCOMPARE(env.ui.mainWindowCalls(), (QStringList{"SetStatusBarLeftText", "SetStatusBarBold", "SetAdministrator"}));
    QCOMPARE(env.ui.events[0].text, QStringLiteral("admin - Base"));
    QCOMPARE(env.ui.events[1].text, QStringLiteral("1"));
    QCOMPARE(env.ui.events[2].text, QStringLiteral("0"));
}

// A trace line reaches the main window only while gDebug is "1". With "0", nothing is recorded at
// all.
void TestUtilities::debugMessage()
{
    TestEnv env(TestEnv::NoDatabase);
    qorModule::gDebug = "0";
    DebugMessage("SELECT 1");
    QVERIFY(env.ui.events.isEmpty());
    qorModule::gDebug = "1";
    DebugMessage("SELECT 2");
    QCOMPARE(env.ui.mainWindowCalls(), QStringList{"AppendTrace"});
    QCOMPARE(env.ui.events[0].text, QStringLiteral("SELECT 2"));
}

QTEST_GUILESS_MAIN(TestUtilities)
#include "tst_utilities.moc"
