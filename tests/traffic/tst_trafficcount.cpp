// The count of the session's tickets into yearly minutes per service
// (traffic method 1), what the ticket analysis's OK does with it, and that a
// failed count keeps the old rows and opens no normalisation.

#include "TestEnv.h"
#include "TicketFileGenerator.h"

#include "frmTA.h"
#include "modUtility.h"
#include "qorSession.h"
#include "qorTraffic.h"
#include "qorTrans.h"
#include "trafficMessages.h"

#include <QDir>
#include <QPushButton>
#include <QtTest>

namespace {

using Amounts = QMap<int, double>;

// Adds session 2 with the given traffic method and session 3 with method 1, both with SE_VALIDUC
// 1, makes 2 current, then clears the recorded UI so setup leaves no messages or forms behind.
void prepare(TestEnv& env, int method = 1)
{
    QVERIFY(env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_TRAFFIC, SE_VALIDUC) VALUES (2, 'Tickets', ?, 1), "
                     "(3, 'Other', 1, 1)",
                     {method}));
    qorSession::SetSession(2);
    env.ui.clear();
}

// A ticket: session, dataset, days, caller, receiver, minutes, service.
bool ticket(const TestEnv& env, int session, int dataset, double days, const QString& caller, const QString& receiver,
            double minutes, int service)
{
    // TT_TIME holds a fraction of a day, so minutes are divided by 1440: 30 minutes is stored as
    // 0.0208333; days go straight into TT_DURATION.
    return env.exec("INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID, TT_CURLOC, TT_DURATION, TT_CALLERLOC, "
                    "TT_RECEIVLOC, TT_TIME, TT_SERVID) VALUES (?, ?, 'Capital', ?, ?, ?, ?, ?)",
                    {session, dataset, days, caller, receiver, minutes / 1440.0, service});
}

// Maps each service to its method-1 TV_AMOUNT for the session; a second row for the same service
// would overwrite the first. A nonzero equivalent amount only warns and does not fail the test.
QMap<int, double> method1(const TestEnv& env, int session = 2)
{
    QMap<int, double> out;
    for (const auto& row : env.rows("SELECT TV_SERVID, TV_AMOUNT, TV_AMOUNT_EQ FROM TRAFFICVOLUME WHERE TV_SESID = ? "
                                    "AND TV_METHOD = 1",
                                    {session})) {
        out.insert(row[0].toInt(), row[1].toDouble());
        if (row[2].toDouble() != 0)
            qWarning("equivalent traffic not 0 for service %d", row[0].toInt());
    }
    return out;
}

// Rows of method 1 the session had before a count.
void oldRows(const TestEnv& env)
{
    // Sixteen stale rows, services 1 to 16, with amounts 100*s and equivalents 10*s: a successful
    // count must replace all of them, and a failed one must leave them as they are.
    for (int s = 1; s <= 16; ++s)
        QVERIFY(env.exec("INSERT INTO TRAFFICVOLUME (TV_SESID, TV_METHOD, TV_SERVID, TV_AMOUNT, TV_AMOUNT_EQ) "
                         "VALUES (2, 1, ?, ?, ?)",
                         {s, 100.0 * s, 10.0 * s}));
}

} // namespace

class TestTrafficCount : public QObject {
    Q_OBJECT
private slots:
    void count_data()
    {
        QTest::addColumn<QString>("tickets");  // session|dataset|days|caller|receiver|minutes|service;...
        QTest::addColumn<Amounts>("expected"); // services not listed: 0

        QTest::newRow("no tickets") << "" << Amounts{};
        // 30 minutes over 2 days is 15 minutes a day; times 365 gives 5475.
        QTest::newRow("30 minutes over 2 days") << "2|8|2|A|B|30|1" << Amounts{{1, 5475}};
        // The second dataset adds 30/5*365 = 2190 to the same service.
        QTest::newRow("two datasets of one pair") << "2|8|2|A|B|30|1;2|9|5|A|B|30|1" << Amounts{{1, 5475 + 2190}};
        // Service 0 marks an unassigned pair, whose minutes go nowhere.
        QTest::newRow("unassigned not counted") << "2|8|2|A|B|30|1;2|8|2|A|C|30|0" << Amounts{{1, 5475}};
        // Only session 2 is counted, so session 3's ticket adds nothing to service 4.
        QTest::newRow("other session not counted") << "2|8|2|A|B|30|4;3|8|2|A|B|30|4" << Amounts{{4, 5475}};
        // Each service is counted on its own: 0.5 minutes over 1 day gives 182.5 for service 13.
        QTest::newRow("every service") << "2|8|1|A|B|1|1;2|8|1|A|C|2|2;2|8|1|A|D|3|16;2|8|1|B|A|0.5|13"
                                       << Amounts{{1, 365}, {2, 730}, {13, 182.5}, {16, 1095}};
        // One second over 3 days: 0.0166666666666667/3*365 = 2.02777..., rounded to 4 decimals as
        // 2.0278.
        QTest::newRow("a second and a fraction of days") << "2|8|3|A|B|0.0166666666666667|1" << Amounts{{1, 2.0278}};
    }

    // A row of method 1 for every service below 17, the counted minutes a
    // year (4 decimals), 0 for a service without tickets.
    void count()
    {
        QFETCH(QString, tickets);
        QFETCH(Amounts, expected);
        TestEnv env;
        prepare(env);
        oldRows(env);
        // SkipEmptyParts makes the empty string give no tickets, so "no tickets" still expects 16
        // rows, all of them 0.
        for (const QString& t : tickets.split(';', Qt::SkipEmptyParts)) {
            const QStringList f = t.split('|');
            QVERIFY(
                ticket(env, f[0].toInt(), f[1].toInt(), f[2].toDouble(), f[3], f[4], f[5].toDouble(), f[6].toInt()));
        }
        frmTA form;
        QVERIFY(form.CountTraffic());
        const QMap<int, double> rows = method1(env);
        QCOMPARE(rows.size(), 16);
        for (int s = 1; s <= 16; ++s)
            QCOMPARE(rows.value(s), expected.value(s));
        // A successful count shows no message.
        QCOMPARE(env.ui.messages(), QStringList());
    }

    void validUnitCosts_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("valid");
        // Both rows count with no tickets at all; only method 1 sets SE_VALIDUC to 0, in the table
        // and in gValidUC alike.
        QTest::newRow("method 1 clears the flag") << 1 << 0;
        QTest::newRow("method 2 keeps it") << 2 << 1;
    }

    void validUnitCosts()
    {
        QFETCH(int, method);
        QFETCH(int, valid);
        TestEnv env;
        prepare(env, method);
        QVERIFY(qorTraffic::CountTraffic(2).outcome == qorTraffic::CountResult::Counted);
        QCOMPARE(env.scalar("SELECT SE_VALIDUC FROM T_SESSION WHERE SE_ID = 2").toInt(), valid);
        QCOMPARE(qorSession::gValidUC, valid);
    }

    // A generated file, all its pairs assigned: the count adds up to its
    // call time.
    void generatedFile()
    {
        TestEnv env;
        prepare(env);
        TicketFiles::Options o;
        o.lines = 20000;
        o.seed = 5;
        o.days = QStringLiteral("4");
        const QString path = QDir(env.dir()).filePath("calls.txt");
        const TicketFiles::Summary sum = TicketFiles::WriteTicketFile(path, o);
        QVERIFY(qorTraffic::ImportTickets(path, 2).outcome == qorTraffic::ImportResult::Imported);
        // Gives every ticket a service from 1 to 16, none of them 0, so the whole call time must
        // reach the count.
        QVERIFY(
            env.exec("UPDATE TRAFFICTICKETS SET TT_SERVID = 1 + (LENGTH(TT_CALLERLOC) + LENGTH(TT_RECEIVLOC)) % 16"));
        QVERIFY(qorTraffic::CountTraffic(2).outcome == qorTraffic::CountResult::Counted);
        double total = 0;
        for (const double v : method1(env))
            total += v;
        // The file's seconds spread over its 4 days, as minutes a year: seconds / 60 / 4 * 365.
        const double expected = double(sum.totalSeconds) / 60.0 / 4.0 * 365.0;
        // Each of the 16 rows is rounded to 4 decimals and can be off by 0.00005; the relative
        // term absorbs floating sums over 20000 tickets.
        QVERIFY2(std::abs(total - expected) < 16 * 0.00005 + 1e-6 * expected,
                 qPrintable(QStringLiteral("%1 against %2").arg(total, 0, 'f', 4).arg(expected, 0, 'f', 4)));
    }

    void failedCount_data()
    {
        // A non-empty location makes a dataset of 0 days; an empty one makes the write of service
        // 9 fail instead.
        QTest::addColumn<QString>("location"); // of a dataset without days; none: a refused row
        QTest::newRow("a dataset without days") << "Rome";
        // A location as a file gave it, of any length.
        QTest::newRow("a dataset of a long location without days") << QString(900000, QLatin1Char('R'));
        QTest::newRow("a refused row") << QString();
    }

    // A count that fails keeps the old rows and opens no normalisation; a
    // dataset without days above 0 is named, by the start of a long name in
    // the message and its first 64 KiB in the log.
    void failedCount()
    {
        QFETCH(QString, location);
        const bool zeroDays = !location.isEmpty();
        TestEnv env;
        prepare(env);
        oldRows(env);
        QVERIFY(ticket(env, 2, 8, 2, "A", "B", 30, 1));
        if (zeroDays) {
            QVERIFY(
                env.exec("INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID, TT_CURLOC, TT_DURATION, TT_CALLERLOC, "
                         "TT_RECEIVLOC, TT_TIME, TT_SERVID) VALUES (2, 9, ?, 0, 'A', 'B', 0.01, 2)",
                         {location}));
        } else {
            // Aborts the insert of service 9 partway through the count's writes; the comparison
            // below checks that rows written before it are not left behind.
            QVERIFY(env.exec("CREATE TRIGGER refuse BEFORE INSERT ON TRAFFICVOLUME WHEN NEW.TV_SERVID = 9 "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        }
        const auto before = env.rows("SELECT * FROM TRAFFICVOLUME ORDER BY TV_SERVID");
        frmTA form;
        form.show();
        // Clearing after show leaves only what the click itself caused.
        env.ui.clear();
        QTest::mouseClick(form.findChild<QPushButton*>("cmdTAOK"), Qt::LeftButton);
        QCOMPARE(env.rows("SELECT * FROM TRAFFICVOLUME ORDER BY TV_SERVID"), before);
        QCOMPARE(env.ui.forms(), QStringList());
        QVERIFY(form.isVisible());
        // A failed count does not clear the valid unit costs flag, even under method 1.
        QCOMPARE(qorSession::gValidUC, 1);
        const QString dataset = "9 - " + location;
        // Returns the whole "id - location" name when it fits in `kept` characters, else its first
        // `kept` characters with both counts: "9 - Rome" (8 characters) comes back unchanged,
        // while the long name gives 256 characters in the message.
        auto quoted = [&](int kept) {
            return dataset.size() <= kept ? dataset
                                          : QStringLiteral("%1 (the first %2 of %3 characters)")
                                                .arg(dataset.left(kept))
                                                .arg(kept)
                                                .arg(dataset.size());
        };
        if (zeroDays) {
            QCOMPARE(env.ui.messages(), QStringList{modUtility::FillPlaceholders(
                                            qorTrans::GetMessage(trafficMsg::kDatasetWithoutDays), {quoted(256)})});
            QVERIFY(env.errLogEntries().first()[1].contains(quoted(65536)));
            // The log entry holds at most the 65536 kept characters plus 200 of surrounding text.
            QVERIFY(env.errLogEntries().first()[1].size() <= 65536 + 200);
        }
        // Both failures leave exactly one log entry, attributed to frmTA.CountTraffic().
        QCOMPARE(env.errLogEntries().size(), 1);
        QCOMPARE(env.errLogEntries().first()[2], QStringLiteral("frmTA.CountTraffic()"));
    }

    void okAndNormalisation_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("normalisation cancelled") << 0;
        QTest::newRow("normalised") << 1;
    }

    // OK counts and opens the normalisation of method "1"; the form closes,
    // and the main window shows method 1, only once it was normalised.
    void okAndNormalisation()
    {
        QFETCH(int, answer);
        TestEnv env;
        prepare(env);
        QVERIFY(ticket(env, 2, 8, 2, "A", "B", 30, 3));
        // The answer stands in for how frmTAN closes: 1 means it normalised, 0 that it was
        // cancelled.
        env.ui.formHandlers["frmTAN"] = [answer](const QString&, const QVariantMap&) { return answer; };
        frmTA form;
        form.show();
        env.ui.clear();
        QTest::mouseClick(form.findChild<QPushButton*>("cmdTAOK"), Qt::LeftButton);
        QCOMPARE(env.ui.forms(), QStringList{"frmTAN"});
        // The normalisation form is opened for method "1", carried as the title of the first
        // recorded event.
        QCOMPARE(env.ui.events.first().title, QStringLiteral("1"));
        // The count is written before the normalisation's answer, so both rows see 5475.
        QCOMPARE(method1(env).value(3), 5475.0);
        if (answer == 1) {
            QCOMPARE(env.ui.mainWindowCalls(), QStringList{"PopulateTraffic"});
            // The main window is refreshed with method 1 as its last event, and the form closes
            // only after normalising.
            QCOMPARE(env.ui.events.last().text, QStringLiteral("1"));
            QVERIFY(!form.isVisible());
        } else {
            QCOMPARE(env.ui.mainWindowCalls(), QStringList());
            QVERIFY(form.isVisible());
        }
    }

    // Cancel hides the form and counts nothing.
    void cancel()
    {
        TestEnv env;
        prepare(env);
        QVERIFY(ticket(env, 2, 8, 2, "A", "B", 30, 3));
        frmTA form;
        form.show();
        env.ui.clear();
        QTest::mouseClick(form.findChild<QPushButton*>("cmdTACancel"), Qt::LeftButton);
        QVERIFY(!form.isVisible());
        // No stale rows were added here, so 0 means Cancel wrote nothing.
        QCOMPARE(env.count("TRAFFICVOLUME"), 0);
        QCOMPARE(env.ui.forms(), QStringList());
    }

    // Generate Report opens the ticket report; Location Information the
    // pairs form.
    void otherButtons()
    {
        TestEnv env;
        prepare(env);
        frmTA form;
        form.show();
        QTest::mouseClick(form.findChild<QPushButton*>("cmdTAGenRep"), Qt::LeftButton);
        QTest::mouseClick(form.findChild<QPushButton*>("cmdTALoca"), Qt::LeftButton);
        // The forms are listed in click order.
        QCOMPARE(env.ui.forms(), (QStringList{"TicketReport", "frmNumInf"}));
    }
};

// The class is declared in this .cpp, so its moc output has to be included here for Q_OBJECT to
// link.
QTEST_MAIN(TestTrafficCount)
#include "tst_trafficcount.moc"
