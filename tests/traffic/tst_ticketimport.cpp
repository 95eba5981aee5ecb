// The call-ticket import through the ticket analysis form: the rows a file
// gives, the files it refuses (with the log, the message and the error-log
// entry), empty files, line ends and encodings, dataset numbers, progress,
// and that a refused, cancelled or killed import leaves the database exactly
// as it was.

#include "TestEnv.h"
#include "TermCheck.h"
#include "TicketFileGenerator.h"

#include "cConn.h"
#include "frmTA.h"
#include "modUtility.h"
#include "qorDatabase.h"
#include "qorErrors.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorTraffic.h"
#include "qorTrans.h"
#include "trafficMessages.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QStandardPaths>
#include <QtTest>

#include <cstdio>

namespace {

constexpr int kSession = 2;

// A session of traffic method 1, current, and another session's dataset 7.
void prepare(TestEnv& env)
{
    QVERIFY(env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_TRAFFIC) VALUES (2, 'Tickets', 1), (3, 'Other', 1)"));
    QVERIFY(env.exec("INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID, TT_CURLOC, TT_DURATION, TT_CALLERLOC, "
                     "TT_RECEIVLOC, TT_TIME) VALUES (3, 7, 'Elsewhere', 1, 'X', 'Y', 0.01), "
                     "(3, 7, 'Elsewhere', 1, 'Y', 'X', 0.02)"));
    qorSession::SetSession(kSession);
    env.ui.clear();
}

QString writeFile(const TestEnv& env, const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(env.dir()).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString message(long id, const QStringList& args = {})
{
    return modUtility::FillPlaceholders(qorTrans::GetMessage(id), args);
}

QString logText(frmTA& form)
{
    return form.findChild<QPlainTextEdit*>(QStringLiteral("txtTALog"))->toPlainText();
}

bool logShown(frmTA& form)
{
    return !form.findChild<QGroupBox*>(QStringLiteral("fraTA2"))->isHidden();
}

// What must not change when an import fails: the rows, the largest dataset
// number and the file's integrity.
struct Snapshot {
    int rows = 0;
    qint64 maxDataset = 0;
    QString integrity;
    static Snapshot of(const TestEnv& env)
    {
        return {env.count("TRAFFICTICKETS"), env.scalar("SELECT MAX(TT_DATASETID) FROM TRAFFICTICKETS").toLongLong(),
                env.scalar("PRAGMA integrity_check").toString()};
    }
    bool operator==(const Snapshot&) const = default;
};

// --- The child process of the killed import -----------------------------------

// Reports when the import is well under way (rows written, part of them
// beyond the page cache), then slows down so that it can be killed there.
class ChildUI final : public qorUI::UserInteraction {
public:
    void MsgBox(const QString& text, const QString&, qorUI::Icon) override
    {
        std::fprintf(stdout, "message %s\n", qPrintable(text));
        std::fflush(stdout);
    }
    bool AskYesNo(const QString&, const QString&, bool defaultYes) override { return defaultYes; }
    QString GetOpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString GetSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    int ShowForm(const QString&, const QString&, bool, const QVariantMap&) override { return -1; }
    void EndProgram(int) override {}
    bool StepProgress(qint64) override
    {
        if (++m_steps == 100) {
            std::fputs("midway\n", stdout);
            std::fflush(stdout);
        }
        if (m_steps >= 100)
            QThread::msleep(50);
        return true;
    }

private:
    int m_steps = 0;
};

int runImportChild(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString dir = args.value(1);
    QDir().mkpath(dir + QStringLiteral("/child"));
    qorErrors::OpenErrLog(dir + QStringLiteral("/child"));
    qorModule::gDBPath = dir;
    qorModule::gLangID = 1;
    if (!gConn.StartConn())
        return 2;
    ChildUI ui;
    qorUI::SetUserInteraction(&ui);
    const auto r = qorTraffic::ImportTickets(args.value(2), args.value(3).toInt());
    std::printf("finished %d\n", int(r.outcome));
    return 0;
}

} // namespace

class TestTicketImport : public QObject {
    Q_OBJECT
private slots:
    // The reading notes' file: four calls under the next number of the
    // whole table, names as written, times as fractions of a day.
    void acceptanceFile()
    {
        TestEnv env;
        prepare(env);
        const QString path =
            writeFile(env, "calls.txt", "Capital, 2\nA,B,30:00\nParis , London ,  3:15\nA,B,90:05\nL'Aquila,B,59:59\n");
        frmTA form;
        QVERIFY(form.LoadTickets(path));
        QCOMPARE(env.ui.messages(), QStringList());
        QVERIFY(!logShown(form));
        const auto rows = env.rows("SELECT TT_DATASETID, TT_CURLOC, TT_DURATION, TT_CALLERLOC, TT_RECEIVLOC, TT_TIME, "
                                   "TT_SERVID, TT_CAP_CALLER, TT_CAP_CALLED FROM TRAFFICTICKETS WHERE TT_SESID = 2 "
                                   "ORDER BY rowid");
        QCOMPARE(rows.size(), 4);
        const QStringList callers{"A", "Paris", "A", "L'Aquila"};
        const QStringList receivers{"B", "London", "B", "B"};
        const int seconds[] = {1800, 195, 5405, 3599};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(rows[i][0].toLongLong(), 8LL);
            QCOMPARE(rows[i][1].toString(), QStringLiteral("Capital"));
            QCOMPARE(rows[i][2].toDouble(), 2.0);
            QCOMPARE(rows[i][3].toString(), callers[i]);
            QCOMPARE(rows[i][4].toString(), receivers[i]);
            QCOMPARE(rows[i][5].toDouble(), seconds[i] / 86400.0);
            QCOMPARE(rows[i][6].toInt() + rows[i][7].toInt() + rows[i][8].toInt(), 0);
        }
        QCOMPARE(env.count("TRAFFICTICKETS", "TT_SESID = 3"), 2);
        TALVEN_VERIFY_FORM_TERMS(&form);
    }

    // Pieces after the second of the header are ignored: a decimal comma
    // cuts the number of days.
    void headerPiecesBeyondTheSecond()
    {
        TestEnv env;
        prepare(env);
        frmTA form;
        QVERIFY(form.LoadTickets(writeFile(env, "calls.txt", "Capital, 12,5\nA,B,1:00,ignored\n")));
        QCOMPARE(env.scalar("SELECT TT_DURATION FROM TRAFFICTICKETS WHERE TT_SESID = 2").toDouble(), 12.0);
        TALVEN_VERIFY_FORM_TERMS(&form);
    }

    void rejectedFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("statement");

        auto mid = [](const QByteArray& bad) { return "Capital, 2\nA,B,1:00\n" + bad + "\nC,D,2:00\n"; };
        QTest::newRow("too few pieces") << mid("A,B") << 3 << "A,B"
                                        << "";
        QTest::newRow("blank middle line") << mid("") << 3 << ""
                                           << "";
        QTest::newRow("blank last line") << QByteArray("Capital, 2\nA,B,1:00\n\n") << 3 << ""
                                         << "";
        QTest::newRow("no seconds") << mid("A,B,7") << 3 << "A,B,7"
                                    << "";
        QTest::newRow("minutes not a number") << mid("A,B,x:10") << 3 << "A,B,x:10"
                                              << "";
        QTest::newRow("seconds over 59") << mid("A,B,3:75") << 3 << "A,B,3:75"
                                         << "";
        QTest::newRow("a day or more") << mid("A,B,1440:00") << 3 << "A,B,1440:00"
                                       << "";
        QTest::newRow("CRLF, bad line") << QByteArray("Capital, 2\r\nA,B,1:00\r\nA,B\r\n") << 3 << "A,B"
                                        << "";
        QTest::newRow("header without days") << QByteArray("Capital\nA,B,1:00\n") << 1 << "Capital"
                                             << "";
        QTest::newRow("days not a number") << QByteArray("Capital, abc\nA,B,1:00\n") << 1 << "Capital, abc"
                                           << "";
        QTest::newRow("no days") << QByteArray("Capital, 0\nA,B,1:00\n") << 1 << "Capital, 0"
                                 << "";
        QTest::newRow("line too long") << mid(QByteArray(70000, 'x')) << 3 << QString(65536, QLatin1Char('x')) << "";
        // A control character would be stored as it stands and read back
        // otherwise (a NUL ends the text there): the log shows where it is.
        QTest::newRow("NUL inside a location") << mid(QByteArray("LA") + char(0) + "KE,B,1:00") << 3
                                               << QStringLiteral("LA\u2400KE,B,1:00") << "";
        QTest::newRow("NUL inside the header's location")
            << QByteArray("LA") + char(0) + "KE, 2\nA,B,1:00\n" << 1 << QStringLiteral("LA\u2400KE, 2") << "";
        QTest::newRow("tab inside a name") << mid("A\tB,C,1:00") << 3 << QStringLiteral("A\u2409B,C,1:00") << "";
        QTest::newRow("escape in a piece beyond the third")
            << mid("A,B,1:00,\x1B") << 3 << QStringLiteral("A,B,1:00,\u241B") << "";
        QTest::newRow("delete") << mid("A\x7F,B,1:00") << 3 << QStringLiteral("A\u2421,B,1:00") << "";
        QTest::newRow("lone carriage return") << mid("A\rB,C,1:00") << 3 << QStringLiteral("A\u240DB,C,1:00") << "";
        QTest::newRow("UTF-8 control of the upper range")
            << mid("A\xC2\x85" "B,C,1:00") << 3 << QStringLiteral("A\uFFFDB,C,1:00") << "";
        QTest::newRow("Windows-1252 byte without a letter")
            << mid("\xC9" "A\x81,B,1:00") << 3 << QStringLiteral("\u00C9A\uFFFD,B,1:00") << "";
    }

    // Each file holds one defect: nothing of it is stored, the log shows the
    // line and the statement built for it, message 1035 names the file and
    // the line, one error-log entry.
    void rejectedFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, line);
        QFETCH(QString, text);
        QFETCH(QString, statement);
        TestEnv env;
        prepare(env);
        const Snapshot before = Snapshot::of(env);
        const QString path = writeFile(env, "calls.txt", content);
        frmTA form;
        QVERIFY(!form.LoadTickets(path));
        QCOMPARE(Snapshot::of(env), before);
        QCOMPARE(env.count("TRAFFICTICKETS", "TT_DATASETID = 8"), 0);
        QCOMPARE(logText(form),
                 QString::number(line) + QLatin1Char(' ') + text + QLatin1Char('\n') + statement + QLatin1Char('\n'));
        QVERIFY(logShown(form));
        QCOMPARE(env.ui.messages(), QStringList{message(trafficMsg::kTicketLineBad, {path, QString::number(line)})});
        const auto entries = env.errLogEntries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0][2], QStringLiteral("frmTA.LoadTickets()"));
        // The entry names the file, the line and the reason.
        QVERIFY2(entries[0][1].startsWith(path + QStringLiteral(", line %1: ").arg(line)) &&
                     entries[0][1].size() > path.size() + 12,
                 qPrintable(entries[0][1]));
    }

    void refusedRow_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("reason");
        const QByteArray file = "Capital, 2\nA,B,1:00\nRefuse , O'Brien,3:15\nC,D,2:00\n";
        const QString refuseStatement =
            "INSERT INTO TRAFFICTICKETS (TT_DATASETID, TT_CURLOC,TT_DURATION,TT_SESID,TT_CALLERLOC,TT_RECEIVLOC,"
            "TT_TIME)  VALUES (8,'Capital',2,2,'Refuse','O''Brien','00:3:15')";
        QTest::newRow("a caller the database refuses")
            << "CREATE TRIGGER refuse BEFORE INSERT ON TRAFFICTICKETS WHEN NEW.TT_CALLERLOC = 'Refuse' "
               "BEGIN SELECT RAISE(ABORT, 'no calls from Refuse'); END"
            << file << 3 << "Refuse , O'Brien,3:15" << refuseStatement << "no calls from Refuse";
        // The header's location reaches the database with the first call.
        QTest::newRow("the header's location refused")
            << "CREATE TRIGGER refuse BEFORE INSERT ON TRAFFICTICKETS WHEN NEW.TT_CURLOC = 'Capital' "
               "BEGIN SELECT RAISE(FAIL, 'no samples of the capital'); END"
            << file << 2 << "A,B,1:00"
            << "INSERT INTO TRAFFICTICKETS (TT_DATASETID, TT_CURLOC,TT_DURATION,TT_SESID,TT_CALLERLOC,TT_RECEIVLOC,"
               "TT_TIME)  VALUES (8,'Capital',2,2,'A','B','00:1:00')"
            << "no samples of the capital";
        // Line 3 repeats the pair of line 2.
        QTest::newRow("a unique index")
            << "CREATE UNIQUE INDEX one_call_a_pair ON TRAFFICTICKETS (TT_SESID, TT_CALLERLOC, TT_RECEIVLOC)"
            << QByteArray("Capital, 2\nRefuse,O'Brien,1:00\nRefuse , O'Brien,3:15\n") << 3
            << "Refuse , O'Brien,3:15" << refuseStatement
            << "UNIQUE constraint failed: TRAFFICTICKETS.TT_SESID, TRAFFICTICKETS.TT_CALLERLOC, "
               "TRAFFICTICKETS.TT_RECEIVLOC";
    }

    // A row the database refuses by a rule of its own: the message gives the
    // database's reason and the line whose row it is, never a line that
    // cannot be read; the log shows the line and its statement; nothing is
    // stored.
    void refusedRow()
    {
        QFETCH(QString, rule);
        QFETCH(QByteArray, content);
        QFETCH(int, line);
        QFETCH(QString, text);
        QFETCH(QString, statement);
        QFETCH(QString, reason);
        TestEnv env;
        prepare(env);
        QVERIFY(env.exec(rule));
        const Snapshot before = Snapshot::of(env);
        const QString path = writeFile(env, "calls.txt", content);
        frmTA form;
        QVERIFY(!form.LoadTickets(path));
        QCOMPARE(Snapshot::of(env), before);
        QVERIFY(logShown(form));
        QCOMPARE(logText(form),
                 QString::number(line) + QLatin1Char(' ') + text + QLatin1Char('\n') + statement + QLatin1Char('\n'));
        QCOMPARE(env.ui.messages(),
                 QStringList{message(trafficMsg::kTicketRowRefused,
                                     {QDir::toNativeSeparators(path), QString::number(line), reason})});
        const auto entries = env.errLogEntries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0][2], QStringLiteral("frmTA.LoadTickets()"));
        QVERIFY2(entries[0][1].startsWith(path + QStringLiteral(", line %1: ").arg(line)) &&
                     entries[0][1].endsWith(reason),
                 qPrintable(entries[0][1]));
    }

    void databaseCannotWrite_data()
    {
        QTest::addColumn<QString>("pragma");
        QTest::addColumn<QString>("reason");
        // The file cannot grow past its pages, as on a full disk.
        QTest::newRow("disk full") << "max_page_count"
                                   << "database or disk is full";
        QTest::newRow("read-only") << "query_only = 1"
                                   << "attempt to write a readonly database";
    }

    // A database that cannot write refuses a valid line: the message and the
    // log give the database's reason, name no line, and nothing is stored.
    void databaseCannotWrite()
    {
        QFETCH(QString, pragma);
        QFETCH(QString, reason);
        TestEnv env;
        prepare(env);
        const Snapshot before = Snapshot::of(env);
        QByteArray content = "Capital, 2\n";
        for (int i = 0; i < 5000; ++i)
            content += "Caller " + QByteArray::number(i) + ", Receiver " + QByteArray::number(i % 7) + ", 3:15\n";
        const QString path = writeFile(env, "calls.txt", content);
        if (pragma == "max_page_count")
            pragma += " = " + env.scalar("PRAGMA page_count").toString();
        QVERIFY(env.exec("PRAGMA " + pragma));
        frmTA form;
        const bool imported = form.LoadTickets(path);
        QVERIFY(env.exec("PRAGMA query_only = 0"));
        QVERIFY(env.exec("PRAGMA max_page_count = 1073741823"));
        QVERIFY(!imported);
        QCOMPARE(Snapshot::of(env), before);
        QCOMPARE(env.ui.messages(),
                 QStringList{message(trafficMsg::kTicketsNotStored, {QDir::toNativeSeparators(path), reason})});
        QCOMPARE(logText(form), QString());
        QVERIFY(!logShown(form));
        const auto entries = env.errLogEntries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0][1], QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason);
        QCOMPARE(entries[0][2], QStringLiteral("frmTA.LoadTickets()"));
    }

    // An empty file: its message is the whole log, and no box.
    void emptyFile()
    {
        TestEnv env;
        prepare(env);
        const Snapshot before = Snapshot::of(env);
        frmTA form;
        QVERIFY(!form.LoadTickets(writeFile(env, "empty.txt", QByteArray())));
        QCOMPARE(logText(form), qorTrans::GetMessage(trafficMsg::kTicketFileEmpty));
        QVERIFY(logShown(form));
        QCOMPARE(env.ui.messages(), QStringList());
        QCOMPARE(Snapshot::of(env), before);
        // Close hides and empties the log.
        form.show();
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("cmdTAClose")), Qt::LeftButton);
        QVERIFY(!logShown(form));
        QCOMPARE(logText(form), QString());
    }

    // A file that cannot be read: the message names it and says why.
    void unreadableFile()
    {
        TestEnv env;
        prepare(env);
        const Snapshot before = Snapshot::of(env);
        frmTA form;
        QVERIFY(!form.LoadTickets(env.dir()));
        QCOMPARE(env.ui.messages().size(), 1);
        QVERIFY(env.ui.messages().first().startsWith(message(trafficMsg::kFileUnusable, {env.dir(), QString()})));
        QVERIFY(env.ui.messages().first().size() > message(trafficMsg::kFileUnusable, {env.dir(), QString()}).size());
        QCOMPARE(Snapshot::of(env), before);
        QVERIFY(!logShown(form));
    }

    // The same calls, whatever the line ends and the encoding: each variant
    // of one drawn file gives a dataset of the same rows.
    void lineEndsAndEncodings()
    {
        TestEnv env;
        prepare(env);
        struct Variant {
            bool crlf, windows1252, bom;
        };
        const Variant variants[] = {{false, false, false},
                                    {true, false, false},
                                    {false, false, true},
                                    {false, true, false},
                                    {true, true, false}};
        frmTA form;
        TicketFiles::Summary sum;
        for (const Variant& v : variants) {
            TicketFiles::Options o;
            o.lines = 3000;
            o.seed = 11;
            o.location = QStringLiteral("Saint-Étienne");
            o.days = QStringLiteral("3.5");
            o.crlf = v.crlf;
            o.bom = v.bom;
            o.encoding = v.windows1252 ? TicketFiles::Encoding::Windows1252 : TicketFiles::Encoding::Utf8;
            const QString path = QDir(env.dir()).filePath("calls.txt");
            sum = TicketFiles::WriteTicketFile(path, o);
            QVERIFY(sum.written);
            QVERIFY(form.LoadTickets(path));
        }
        const QString rowsOf = QStringLiteral("SELECT TT_CURLOC, TT_DURATION, TT_CALLERLOC, TT_RECEIVLOC, TT_TIME "
                                              "FROM TRAFFICTICKETS WHERE TT_DATASETID = ? ORDER BY rowid");
        const auto first = env.rows(rowsOf, {8});
        QCOMPARE(first.size(), int(sum.rows));
        for (int id = 9; id <= 12; ++id)
            QVERIFY2(env.rows(rowsOf, {id}) == first, qPrintable(QString::number(id)));
        QCOMPARE(
            env.scalar("SELECT ROUND(SUM(TT_TIME) * 86400) FROM TRAFFICTICKETS WHERE TT_DATASETID = 8").toLongLong(),
            sum.totalSeconds);
        QCOMPARE(first[0][0].toString(), QStringLiteral("Saint-Étienne"));
        QCOMPARE(first[0][1].toDouble(), 3.5);
        // Every name as stored: runs of blanks joined, accents intact.
        QStringList stored;
        for (const QString& n : TicketFiles::Locations())
            stored << TicketFiles::StoredName(n);
        for (const auto& row : first)
            QVERIFY2(stored.contains(row[2].toString()) && stored.contains(row[3].toString()),
                     qPrintable(row[2].toString() + "->" + row[3].toString()));
        QVERIFY(env.count("TRAFFICTICKETS", "TT_DATASETID = 11 AND TT_CALLERLOC = 'Zürich'") > 0);
        QVERIFY(env.count("TRAFFICTICKETS", "TT_DATASETID = 11 AND TT_CALLERLOC = 'New York'") > 0);
    }

    // Numbers follow each other over the whole table; a file holding only
    // its header stores nothing, and the next import takes its number.
    void datasetNumbers()
    {
        TestEnv env;
        prepare(env);
        const QString calls = writeFile(env, "calls.txt", "Capital, 2\nA,B,1:00\n");
        const QString header = writeFile(env, "header.txt", "Capital, 2\n");
        frmTA form;
        QVERIFY(form.LoadTickets(calls));
        QVERIFY(form.LoadTickets(calls));
        QCOMPARE(env.rows("SELECT DISTINCT TT_DATASETID FROM TRAFFICTICKETS WHERE TT_SESID = 2 ORDER BY 1"),
                 (QList<QVariantList>{{8}, {9}}));
        QVERIFY(form.LoadTickets(header));
        QCOMPARE(env.count("TRAFFICTICKETS", "TT_DATASETID = 10"), 0);
        QVERIFY(form.LoadTickets(calls));
        QCOMPARE(env.count("TRAFFICTICKETS", "TT_DATASETID = 10"), 1);
        QCOMPARE(env.ui.messages(), QStringList());
    }

    // Progress runs over the file's bytes, with the import's text.
    void progress()
    {
        TestEnv env;
        prepare(env);
        TicketFiles::Options o;
        o.lines = 5000;
        const QString path = QDir(env.dir()).filePath("calls.txt");
        QVERIFY(TicketFiles::WriteTicketFile(path, o).written);
        frmTA form;
        TALVEN_VERIFY_TERMS([&] { QVERIFY(form.LoadTickets(path)); });
        QCOMPARE(env.ui.kinds(), (QStringList{"BeginProgress", "EndProgress"}));
        const UIEvent& begin = env.ui.events.first();
        QCOMPARE(begin.text, qorTrans::GetTermValue(gConn, 1, "txtTAProgress", 0));
        QCOMPARE(begin.properties.value("maximum").toLongLong(), QFileInfo(path).size());
        QVERIFY(env.ui.progressSteps.size() >= 4);
        QCOMPARE(env.ui.progressSteps.last(), QFileInfo(path).size());
        for (int i = 1; i < env.ui.progressSteps.size(); ++i)
            QVERIFY(env.ui.progressSteps[i] >= env.ui.progressSteps[i - 1]);
    }

    void wholeOrNothing_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("bad last line of 200,000") << false;
        QTest::newRow("cancelled") << true;
    }

    // A large file refused at its end, or cancelled midway, leaves nothing;
    // a cancel shows nothing either.
    void wholeOrNothing()
    {
        QFETCH(bool, cancel);
        TestEnv env;
        prepare(env);
        TicketFiles::Options o;
        o.lines = 200000;
        o.seed = 3;
        if (!cancel)
            o.bad = TicketFiles::BadKind::TooFewPieces;
        const QString path = QDir(env.dir()).filePath("calls.txt");
        const TicketFiles::Summary sum = TicketFiles::WriteTicketFile(path, o);
        QVERIFY(sum.written);
        const Snapshot before = Snapshot::of(env);
        if (cancel)
            env.ui.cancelAtStep = 50;
        frmTA form;
        QVERIFY(!form.LoadTickets(path));
        QCOMPARE(Snapshot::of(env), before);
        if (cancel) {
            QCOMPARE(env.ui.progressSteps.size(), 50);
            QCOMPARE(env.ui.messages(), QStringList());
            QVERIFY(!logShown(form));
        } else {
            QCOMPARE(sum.badLineNumber, 200002);
            QCOMPARE(logText(form), QStringLiteral("200002 A,B\n\n"));
            QCOMPARE(env.ui.messages().size(), 1);
        }
    }

    // The program killed in the middle of an import (rows written, some of
    // them beyond the page cache): the next start finds the database as it
    // was before the import.
    void killedMidway()
    {
        TestEnv env;
        prepare(env);
        TicketFiles::Options o;
        o.lines = 300000;
        const QString path = QDir(env.dir()).filePath("calls.txt");
        QVERIFY(TicketFiles::WriteTicketFile(path, o).written);
        const Snapshot before = Snapshot::of(env);

        QProcess child;
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        pe.insert("TALVEN_IMPORT_CHILD", "1");
        child.setProcessEnvironment(pe);
        child.start(QCoreApplication::applicationFilePath(), {env.dir(), path, QString::number(kSession)});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        while (!out.contains("midway") && child.waitForReadyRead(60000))
            out += child.readAllStandardOutput();
        QVERIFY2(out.contains("midway"), out.constData());
        // The import's journal is there: it was writing when it was killed.
        QVERIFY(QFile::exists(env.dbFile() + "-journal"));
        child.kill();
        QVERIFY(child.waitForFinished());
        QCOMPARE(Snapshot::of(env), before);
        QCOMPARE(Snapshot::of(env).integrity, QStringLiteral("ok"));
    }

    // The log can be saved; a file that cannot be written says so.
    void saveLog()
    {
        TestEnv env;
        prepare(env);
        frmTA form;
        QVERIFY(!form.LoadTickets(writeFile(env, "bad.txt", "Capital, 2\nA,B\n")));
        form.show();
        const QString saved = QDir(env.dir()).filePath("Log.txt");
        env.ui.saveFileNames << saved;
        env.ui.clear();
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("cmdTASave")), Qt::LeftButton);
        QFile f(saved);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("2 A,B\n\n\n"));
        QCOMPARE(env.ui.events.first().title, QStringLiteral("Save Log"));

        const QString unwritable = QDir(env.dir()).filePath("missing/folder/Log.txt");
        env.ui.saveFileNames << unwritable;
        env.ui.clear();
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("cmdTASave")), Qt::LeftButton);
        QCOMPARE(env.ui.messages().size(), 1);
        QVERIFY(env.ui.messages().first().startsWith(message(trafficMsg::kFileUnusable, {unwritable, QString()})));
    }

    // The error frame speaks of the last import: a refused file shows it, a
    // good one after it hides it again with an empty log.
    void errorFrameFollowsLastImport_data()
    {
        QTest::addColumn<QByteArray>("refused");
        QTest::newRow("bad line") << QByteArray("Capital, 2\nA,B\n");
        QTest::newRow("empty file") << QByteArray();
    }
    void errorFrameFollowsLastImport()
    {
        QFETCH(QByteArray, refused);
        TestEnv env;
        prepare(env);
        frmTA form;
        form.show();
        QVERIFY(!form.LoadTickets(writeFile(env, "refused.txt", refused)));
        QVERIFY(logShown(form));
        QVERIFY(!logText(form).isEmpty());
        QVERIFY(form.LoadTickets(writeFile(env, "calls.txt", "Capital, 2\nA,B,1:00\n")));
        QVERIFY(!logShown(form));
        QCOMPARE(logText(form), QString());
        // A refusal after the good import shows it again.
        QVERIFY(!form.LoadTickets(writeFile(env, "refused2.txt", refused)));
        QVERIFY(logShown(form));
    }

    // The Save Log dialog starts in the folder of the ticket file the log
    // speaks of; before any import, in the user's documents.
    void saveLogFolder()
    {
        TestEnv env;
        prepare(env);
        frmTA form;
        form.show();
        auto* save = form.findChild<QPushButton*>(QStringLiteral("cmdTASave"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(env.ui.count("GetSaveFileName"), 1);
        QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (documents.isEmpty())
            documents = QDir::homePath();
        QCOMPARE(env.ui.events.last().properties.value("dir").toString(), QDir(documents).filePath("Log.txt"));

        QVERIFY(QDir(env.dir()).mkpath("tickets"));
        QVERIFY(!form.LoadTickets(writeFile(env, "tickets/bad.txt", "Capital, 2\nA,B\n")));
        env.ui.clear();
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(env.ui.count("GetSaveFileName"), 1);
        const QString expected = QDir(QDir(env.dir()).filePath("tickets")).filePath("Log.txt");
        QCOMPARE(QFileInfo(env.ui.events.last().properties.value("dir").toString()).absoluteFilePath(),
                 QFileInfo(expected).absoluteFilePath());
        QVERIFY(QDir::currentPath() != QDir(env.dir()).filePath("tickets"));
    }

    // The import button: nothing for a cancelled dialog or a missing file;
    // after an import the location information opens.
    void importButton()
    {
        TestEnv env;
        prepare(env);
        const QString path = writeFile(env, "calls.txt", "Capital, 2\nA,B,1:00\n");
        frmTA form;
        form.show();
        auto* import = form.findChild<QPushButton*>(QStringLiteral("cmdTAImport"));
        env.ui.openFileNames << QString() << QDir(env.dir()).filePath("none.txt") << path;
        QTest::mouseClick(import, Qt::LeftButton);
        QTest::mouseClick(import, Qt::LeftButton);
        QCOMPARE(env.ui.forms(), QStringList());
        QCOMPARE(env.count("TRAFFICTICKETS", "TT_SESID = 2"), 0);
        QTest::mouseClick(import, Qt::LeftButton);
        QCOMPARE(env.ui.forms(), QStringList{"frmNumInf"});
        QCOMPARE(env.count("TRAFFICTICKETS", "TT_SESID = 2"), 1);
        QCOMPARE(env.ui.events.first().title, QStringLiteral("Open"));
    }

    // The import dialog starts where a ticket file was last chosen, or in
    // the user's documents: never in the program's working folder.
    void importDialogFolder()
    {
        TestEnv env;
        prepare(env);
        QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (documents.isEmpty() || !QFileInfo(documents).isDir())
            documents = QDir::homePath();
        QVERIFY(QDir(env.dir()).mkpath("tickets"));
        const QString path = writeFile(env, "tickets/calls.txt", "Capital, 2\nA,B,1:00\n");
        frmTA form;
        form.show();
        auto* import = form.findChild<QPushButton*>(QStringLiteral("cmdTAImport"));
        auto startFolder = [&] {
            return QDir::cleanPath(
                QFileInfo(env.ui.events.last().properties.value("dir").toString()).absoluteFilePath());
        };
        QTest::mouseClick(import, Qt::LeftButton); // cancelled
        QCOMPARE(startFolder(), QDir::cleanPath(documents));
        env.ui.openFileNames << path;
        QTest::mouseClick(import, Qt::LeftButton);
        QCOMPARE(env.count("TRAFFICTICKETS", "TT_SESID = 2"), 1);
        QTest::mouseClick(import, Qt::LeftButton);
        QCOMPARE(startFolder(), QDir::cleanPath(QDir(env.dir()).filePath("tickets")));
    }
};

int main(int argc, char** argv)
{
    // The killed import runs in a child process of this program.
    if (qEnvironmentVariableIsSet("TALVEN_IMPORT_CHILD"))
        return runImportChild(argc, argv);
    QApplication app(argc, argv);
    TestTicketImport test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ticketimport.moc"
