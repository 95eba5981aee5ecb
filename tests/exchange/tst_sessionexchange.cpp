// A whole session to a file and back: the file written byte for byte, a
// file of an older installation read, the golden study carried across, and
// every broken file refused with the database left as it was.

#include "ExchangeFixture.h"
#include "GoldenStudy.h"
#include "ScriptedTariffTab.h"
#include "TestEnv.h"

#include "cConn.h"
#include "qorDatabase.h"
#include "qorExport.h"
#include "qorExportFormat.h"
#include "qorModule.h"
#include "qorSession.h"
#include "qorSimulation.h"
#include "qorSettings.h"
#include "qorTrans.h"
#include "qorUI.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QThread>
#include <QtTest>

#include <cstdio>

using namespace exfix;

namespace {

// Every import failure adds one error-log entry whose third field is this source string;
// brokenFilesChangeNothing checks that field against it, and exportFailures checks kExportSource
// the same way.
const QString kImportSource = QStringLiteral("qorExport.ImportFile([string],[string])");
const QString kExportSource = QStringLiteral("qorExport.ExportSession([string],[long])");

// Message 1100 is the template for an import failure, and its reason goes into %1. Tests either
// take the text before %1 as the prefix every failure message must start with, or replace %1 with
// the reason they expect.
QString importFailed()
{
    return qorTrans::GetMessage(1100);
}

// The lines of the fixture's export, without line ends.
QStringList fixtureLines(const TestEnv& env)
{
    // The fixture session is exported each time, so the lines always follow the current writer. If
    // the export fails, an empty list comes back, and the callers' check for 26 lines then fails.
    const QString path = env.dir() + QStringLiteral("/fixture.qor");
    if (!qorExport::ExportSession(path, kSession))
        return {};
    // The file is decoded as cp1252 and split on CRLF. SkipEmptyParts drops the empty piece after
    // the final line end, so only the 26 real lines remain.
    return cp1252::Decode(readFile(path)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// The carried values of a session's rows of one tag, each number at the
// file's precision, rows sorted; ticket datasets left out.
QStringList carriedRows(const TestEnv& env, int tag, int session)
{
    // The table description for the tag supplies the table name, its session column and the
    // columns the file carries, in file order. Because the SELECT names exactly those columns,
    // index i in a row matches columns[i].
    const qorExport::FileTable& t = qorExport::FileTables()[size_t(tag)];
    QStringList cols;
    for (const qorExport::FileColumn& c : t.columns)
        cols << QLatin1String(c.name);
    // Rows are picked by the session column alone, so the same call works for a source session and
    // for an imported copy of it.
    const auto rows = env.rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                   .arg(cols.join(','), QLatin1String(t.table), QLatin1String(t.sessionColumn)),
                               {session});
    QStringList out;
    for (const QVariantList& r : rows) {
        QStringList cells;
        for (int i = 0; i < r.size(); ++i) {
            // Ticket dataset ids are left out because import renumbers them (40 becomes 41 and so
            // on). The session name, column 0 of the session tag, is left out because import
            // stores the name it is given, not the one in the file.
            if (tag == qorExport::kTicketTag && i == qorExport::kTicketDatasetValue)
                continue;
            if (tag == qorExport::kSessionTag && i == 0) // the name
                continue;
            // Text values are wrapped in angle brackets so that a text "12" never equals a number
            // 12. A NULL text yields <>, the same as an empty text, which matches what the file
            // brings back.
            const QVariant& v = r.at(i);
            // A NULL text is written '' and comes back empty.
            if (t.columns[size_t(i)].kind == qorExport::ColumnKind::Text)
                cells << QLatin1Char('<') + v.toString() + QLatin1Char('>');
            else if (v.isNull())
                cells << QStringLiteral("NULL");
            else
                cells << QString::fromLatin1(qorExport::NumberText(v.toDouble()));
        }
        // Numbers go through the writer's own NumberText. A value that loses digits in the file
        // therefore still equals its imported copy, while a real change in the value shows up.
        out << cells.join(QLatin1Char('|'));
    }
    // The SELECT has no ORDER BY, and imported rows may come in a different rowid order, so the
    // lists are sorted before any comparison.
    out.sort();
    return out;
}

// Gives the distinct dataset ids of a session's tickets in ascending order, so tests can check how
// datasets were renumbered and grouped.
QList<qint64> datasetsOf(const TestEnv& env, int session)
{
    QList<qint64> out;
    for (const QVariantList& r :
         env.rows("SELECT DISTINCT TT_DATASETID FROM TRAFFICTICKETS WHERE TT_SESID = ? ORDER BY 1", {session}))
        out << r.first().toLongLong();
    return out;
}

// Answers the import's progress from a child process, so that the parent can
// kill it in the middle of an import.
class ChildUI final : public qorUI::UserInteraction {
public:
    // Every message box prints a line starting with "message", so the parent can tell from the
    // output alone whether the child reported anything before it was killed.
    void MsgBox(const QString& text, const QString&, qorUI::Icon) override
    {
        std::printf("message %s\n", qPrintable(text));
        std::fflush(stdout);
    }
    // Each question gets its default answer, so the child never waits on input.
    bool AskYesNo(const QString&, const QString&, bool d) override { return d; }
    QString GetOpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString GetSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    int ShowForm(const QString&, const QString&, bool, const QVariantMap&) override { return -1; }
    void EndProgram(int) override {}
    // Each progress step prints "step N" and flushes, so the line crosses the pipe at once. The 20
    // ms sleep slows the import, so the parent's kill lands while rows are still being stored.
    // Returning true means the child never cancels on its own.
    bool StepProgress(qint64 value) override
    {
        std::printf("step %lld\n", static_cast<long long>(value));
        std::fflush(stdout);
        QThread::msleep(20);
        return true;
    }
};

// The child: imports a file into the database of a folder, slowly.
int childImport(const QString& request)
{
    // The request has the form "folder|file", set by killedMidImport through the
    // TALVEN_IMPORT_CHILD variable. The folder is used as the settings path, the error log folder
    // and the database folder, so the child opens the same database as the parent.
    const QStringList parts = request.split(QLatin1Char('|'));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, parts.at(0) + QStringLiteral("/settings"));
    qorErrors::OpenErrLog(parts.at(0));
    qorModule::gDBPath = parts.at(0);
    qorModule::gLangID = 1;
    qorModule::gDebug = QStringLiteral("0");
    ChildUI ui;
    // The UI must be installed before StartConn and ImportFile, so that any message or progress
    // step goes to ChildUI and not to a real dialog.
    qorUI::SetUserInteraction(&ui);
    // Exit code 2 means the connection could not be opened. The import's result is ignored,
    // because the parent kills the child before it finishes.
    if (!gConn.StartConn())
        return 2;
    qorExport::ImportFile(parts.at(1), QStringLiteral("Killed"));
    return 0;
}

} // namespace

// QtTest runs the private slots in the order they are declared. Each _data slot feeds the slot
// named like it without the suffix.
class TestSessionExchange : public QObject {
    Q_OBJECT
private slots:
    void exportIsTheGoldenFile();
    void importOfAnOlderInstallation();
    void roundTripOfTheGoldenStudy();
    void ticketsWithoutADataSet();
    void importedSessionGivesTheSameTariffs_data();
    void importedSessionGivesTheSameTariffs();
    void brokenFilesChangeNothing_data();
    void brokenFilesChangeNothing();
    void failureInTheDatabaseMidway();
    void databaseThatCannotWrite_data();
    void databaseThatCannotWrite();
    void fileCutAtALineEnd();
    void lineEndsAndBlankLines();
    void renameByPosition();
    void sessionWithoutRows();
    void exportFailures();
    void cancel();
    void killedMidImport();
};

// The exported fixture session must equal the stored golden file byte for byte, line ends
// included.
void TestSessionExchange::exportIsTheGoldenFile()
{
    TestEnv env;
    loadSession(env);
    const QString path = env.dir() + QStringLiteral("/study.qor");
    QVERIFY(qorExport::ExportSession(path, kSession));
    const QByteArray golden = readFile(QFINDTESTDATA("exchange/data/golden.qor"));
    QVERIFY(!golden.isEmpty());
    const QByteArray written = readFile(path);
    // On a mismatch, the lines are compared one by one first, so the failure shows the first line
    // that differs instead of two whole byte arrays. Splitting on '\n' keeps each '\r' on its
    // line, so a wrong line end also shows.
    if (written != golden) {
        const QList<QByteArray> a = written.split('\n');
        const QList<QByteArray> b = golden.split('\n');
        for (int i = 0; i < qMin(a.size(), b.size()); ++i)
            QCOMPARE(a.at(i), b.at(i));
    }
    QCOMPARE(written, golden);
    // A successful export shows no message box and writes nothing to the error log.
    QCOMPARE(env.ui.count("MsgBox"), 0);
    QCOMPARE(env.errLogEntries().size(), 0);
    // Progress reported through the seam.
    QCOMPARE(env.ui.count("BeginProgress"), 1);
}

void TestSessionExchange::importOfAnOlderInstallation()
{
    TestEnv env;
    // This ticket of session 1 makes 40 the largest dataset id in the table, so the imported
    // datasets must be numbered from 41.
    QVERIFY(env.exec("INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID) VALUES (1, 40)"));
    const QString path = env.dir() + QStringLiteral("/old.qor");
    // Written by hand as an installation of an earlier version writes it:
    // no wireless flag, no intangible amortisation, no GSM columns nor beta.
    QStringList lines{exfix::kHeader.trimmed()};
    lines << "XXQOR00XXDATENOW,'Old, Study',1,1999,'Tel, Inc',12,1,1,0,1,50,40,0,30,20,1E+05,2.5E-03)";
    // This COGEN line has 14 values where the current line has 15. The missing intangible
    // amortisation comes in as 0, and the last value, 14, lands in CG_AMOTIME.
    lines << "XXQOR03,1,2,3,4,5,6,7,8,9,10,11,12,13,14)";
    QStringList ced;
    // This COSTEVALDATA line has 30 values where the current table takes 38. The first, 1.5E+07,
    // is CED_NFDEBT and the thirtieth, 30, is CED_USEDCAP. The missing GSM columns come in as 0
    // and beta as 1.
    for (int i = 1; i <= 30; ++i)
        ced << (i == 1 ? QStringLiteral("1.5E+07") : QString::number(i));
    lines << "XXQOR04," + ced.join(',') + ")";
    lines << "XXQOR07,3,1.5E-07)";
    // The ticket's location has a non-ASCII letter, which must survive the cp1252 file. Its time,
    // 00:03:25, is 205 seconds, stored as the day fraction 205/86400.
    lines << QString::fromUtf8("XXQOR15,3,'Genève',30,'A','B','00:03:25',1,0,0)");
    // A time in 12-hour form is accepted as well: 12:10:00 PM is 12*3600+600 = 43800 seconds.
    lines << "XXQOR15,3,'x',30,'A','C','12:10:00 PM',1,0,0)";
    // An empty time comes in as NULL. The new dataset id 9 must get its own fresh id, 42.
    lines << "XXQOR15,9,'y',30,'A','C','',2,0,0)";
    QVERIFY(writeFile(path, lines.join('\n') + '\n'));

    // ImportFile returns the new session's id. Every failure test expects 0 instead.
    const int id = qorExport::ImportFile(path, QStringLiteral("Imported"));
    QVERIFY(id > 1);
    // A successful import shows message 1099 exactly once, and no other message.
    QCOMPARE(env.ui.messages(), QStringList{qorTrans::GetMessage(1099)});
    const auto s =
        env.rows("SELECT SE_NAME, SE_OPNAME, SE_YEAR, SE_NORMINT, SE_NORMNAT, SE_IsGSM, SE_UID, SE_TIMESTAMP "
                 "FROM T_SESSION WHERE SE_ID = ?",
                 {id});
    QCOMPARE(s.size(), 1);
    QCOMPARE(s[0][0].toString(), QStringLiteral("Imported"));
    QCOMPARE(s[0][1].toString(), QStringLiteral("Tel, Inc"));
    QCOMPARE(s[0][2].toInt(), 1999);
    QCOMPARE(s[0][3].toDouble(), 100000.0);
    QCOMPARE(s[0][4].toDouble(), 0.0025);
    QCOMPARE(s[0][5].toInt(), 0);
    // The file carries no SE_UID, so the imported session has none.
    QVERIFY(s[0][6].isNull());
    // The timestamp is the time of the import, not a date from the file. It must parse in this
    // format and lie within 120 seconds of now.
    const QDateTime stamp = QDateTime::fromString(s[0][7].toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QVERIFY(stamp.isValid());
    QVERIFY(qAbs(stamp.secsTo(QDateTime::currentDateTime())) < 120);

    QCOMPARE(env.scalar("SELECT CG_AMORT_INTANGIBLE FROM COGEN WHERE CG_SESID = ?", {id}).toDouble(), 0.0);
    QCOMPARE(env.scalar("SELECT CG_AMOTIME FROM COGEN WHERE CG_SESID = ?", {id}).toDouble(), 14.0);
    const auto c = env.rows("SELECT CED_NFDEBT, CED_USEDCAP, CED_GSMBTS, CED_GSMTMH, CED_BETA FROM COSTEVALDATA "
                            "WHERE CED_SESID = ?",
                            {id});
    QCOMPARE(c[0][0].toDouble(), 15000000.0);
    QCOMPARE(c[0][1].toDouble(), 30.0);
    QCOMPARE(c[0][2].toDouble(), 0.0);
    QCOMPARE(c[0][3].toDouble(), 0.0);
    QCOMPARE(c[0][4].toDouble(), 1.0);
    QCOMPARE(env.scalar("SELECT ND_PERC FROM NETWDISTRIB WHERE ND_SESID = ?", {id}).toDouble(), 1.5e-7);

    // Calls as day fractions, stored as numbers; datasets renumbered after
    // the largest in the table, in the order the file names them.
    const auto t = env.rows("SELECT TT_DATASETID, TT_CURLOC, TT_TIME, typeof(TT_TIME) FROM TRAFFICTICKETS "
                            "WHERE TT_SESID = ? ORDER BY rowid",
                            {id});
    QCOMPARE(t.size(), 3);
    // Datasets are renumbered in the order the file first names them: both rows of dataset 3 get
    // 41, and dataset 9 gets 42.
    QCOMPARE(t[0][0].toInt(), 41);
    QCOMPARE(t[1][0].toInt(), 41);
    QCOMPARE(t[2][0].toInt(), 42);
    QCOMPARE(t[0][1].toString(), QStringLiteral("Genève"));
    QCOMPARE(t[0][2].toDouble(), 205.0 / 86400.0);
    // SQLite's typeof shows that the time was stored as a number, not as the text from the file.
    QCOMPARE(t[0][3].toString(), QStringLiteral("real"));
    QCOMPARE(t[1][2].toDouble(), (12 * 3600 + 600) / 86400.0);
    QVERIFY(t[2][2].isNull());
}

void TestSessionExchange::roundTripOfTheGoldenStudy()
{
    TestEnv env;
    golden::loadInputs(env);
    // The study after the model chain.
    QVERIFY(qorModule::ComputeDistribution("2"));
    QVERIFY(qorModule::ComputeEquivalentTraffic(-1, -1));
    QVERIFY(qorModule::Adjust("2"));
    QVERIFY(qorModule::AdjustCurrentCost("2", 0));
    QVERIFY(qorModule::ComputeSpecificCosts("2"));
    QVERIFY(qorModule::ComputeTotalCost("2"));
    QVERIFY(qorModule::ComputeOVNetCosts("2"));
    QVERIFY(qorModule::ComputeCapitalCosts("2"));
    QVERIFY(env.exec("INSERT OR REPLACE INTO OVNETCOSTS VALUES (2, 14, 15057533)"));
    QVERIFY(qorModule::computeCostDistrib());
    QVERIFY(qorModule::ComputeUnitCost());
    // Rows in the tables the chain leaves empty.
    QVERIFY(env.exec("UPDATE T_SESSION SET SE_OPNAME = 'Op''s, (main)' WHERE SE_ID = 2"));
    QVERIFY(env.exec(
        "INSERT INTO AADETAILED (AD_SESID, AD_CELID, AD_TYPE, AD_TEQ, AD_OIPER) VALUES (2, 3, 1, 1234.5, 1e-9)"));
    QVERIFY(env.exec("INSERT INTO COSTSRECEIVED VALUES (2, 1, 0.1, 0.2, 0.05, 0.3)"));
    QVERIFY(env.exec("INSERT INTO PRICES (PR_SESID, PR_INTNP, PR_REPTAXOUT) VALUES (2, 0.8, 0.33)"));
    QVERIFY(env.exec(
        "INSERT INTO PRICESEVAL (IPE_SESID, IPE_OPER, IPE_NORPRICE, IPE_SERVID) VALUES (2, 'Tel ''A'', Inc', 0.7, 3)"));
    // A NULL operator text is written as '' and comes back empty, which carriedRows treats as
    // equal.
    QVERIFY(env.exec("INSERT INTO PRICESEVAL (IPE_SESID, IPE_OPER, IPE_SERVID) VALUES (2, NULL, 5)"));
    QVERIFY(env.exec("INSERT INTO TRAFFICERLANGS (TEL_SESID, TEL_INTIN, TEL_PCAPINPROV) VALUES (2, 12.5, 33.3)"));
    QVERIFY(env.exec("INSERT INTO TRAFFICGR (TGR_SESID, TGR_CATOT, TGR_IURBVOL) VALUES (2, 5e10, 7)"));
    // Six tickets are added: the first four in dataset 11 and the last two in dataset 12. Their
    // texts hold quotes, commas and parentheses, and the sixth ticket has a NULL time.
    for (int i = 0; i < 6; ++i)
        QVERIFY(env.exec("INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID, TT_CURLOC, TT_DURATION, TT_CALLERLOC, "
                         "TT_RECEIVLOC, TT_TIME, TT_SERVID) VALUES (2, ?, ?, 31, ?, 'B, (b)', ?, ?)",
                         {i < 4 ? 11 : 12, i < 4 ? QStringLiteral("Town 'one'") : QStringLiteral("Town, two"),
                          QStringLiteral("Caller %1").arg(i), i == 5 ? QVariant() : QVariant((60.0 * i + 7) / 86400.0),
                          i + 1}));
    const QString path = env.dir() + QStringLiteral("/golden.qor");
    QVERIFY(qorExport::ExportSession(path, golden::kSession));

    // The same file is imported twice, to check that the two copies get different session ids and
    // datasets that never collide.
    const int first = qorExport::ImportFile(path, QStringLiteral("Golden copy"));
    const int second = qorExport::ImportFile(path, QStringLiteral("Golden copy 2"));
    QVERIFY(first > golden::kSession);
    QVERIFY(second > first);
    QCOMPARE(env.ui.messages(), (QStringList{qorTrans::GetMessage(1099), qorTrans::GetMessage(1099)}));
    // Tag 0 is the session row without its name. Every carried table must come back the same in
    // both copies.
    for (int tag = 0; tag < qorExport::kTagCount; ++tag) {
        const QStringList source = carriedRows(env, tag, golden::kSession);
        QVERIFY2(!source.isEmpty(), qorExport::FileTables()[size_t(tag)].table);
        QCOMPARE(carriedRows(env, tag, first), source);
        QCOMPARE(carriedRows(env, tag, second), source);
    }
    QVERIFY(env.scalar("SELECT SE_UID FROM T_SESSION WHERE SE_ID = ?", {first}).isNull());

    // Fresh datasets, grouped as in the source, and none shared.
    const QList<qint64> a = datasetsOf(env, first);
    const QList<qint64> b = datasetsOf(env, second);
    // The first copy numbers its two datasets after the largest id already in the table, 12,
    // giving 13 and 14. The second copy then starts after 14, giving 15 and 16.
    QCOMPARE(a, (QList<qint64>{13, 14}));
    QCOMPARE(b, (QList<qint64>{15, 16}));
    // The four tickets of source dataset 11 all went to 13, so the grouping is kept.
    QCOMPARE(env.count("TRAFFICTICKETS", QStringLiteral("TT_DATASETID = 13")), 4);
    // Work on one copy's dataset never reaches the other's tickets.
    QVERIFY(env.exec("DELETE FROM TRAFFICTICKETS WHERE TT_DATASETID = 13"));
    QCOMPARE(env.count("TRAFFICTICKETS", QStringLiteral("TT_SESID = %1").arg(second)), 6);
    QCOMPARE(env.count("TRAFFICTICKETS", QStringLiteral("TT_SESID = 2")), 6);
}

// Tickets that belong to no data set (Save As keeps them so) come in without
// one; the others get fresh data sets, grouped as the file groups them.
void TestSessionExchange::ticketsWithoutADataSet()
{
    TestEnv env;
    // This existing ticket with dataset 40 makes the fresh ids start at 41.
    QVERIFY(env.exec("INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID) VALUES (1, 40)"));
    const QString path = env.dir() + QStringLiteral("/tickets.qor");
    QStringList lines{exfix::kHeader.trimmed()};
    lines << "XXQOR00XXDATENOW,'Study A',2,2003,'Op''s',12,1.2345,1,0,2,50,40,0,30,20,1,1,0)";
    lines << "XXQOR15,NULL,'a',30,'A','B','00:01:00',1,0,0)";
    lines << "XXQOR15,3,'b',30,'A','B','00:02:00',1,0,0)";
    lines << "XXQOR15,NULL,'c',30,'A','C','00:03:00',2,0,0)";
    lines << "XXQOR15,9,'d',30,'A','C','00:04:00',2,0,0)";
    lines << "XXQOR15,3,'e',30,'B','C','00:05:00',3,0,0)";
    QVERIFY(writeFile(path, lines.join('\n') + '\n'));

    // Lists each ticket as location=dataset, sorted by location, with "none" for a NULL dataset.
    auto datasetsByLocation = [&env](int session) {
        QStringList out;
        for (const QVariantList& r : env.rows(
                 "SELECT TT_CURLOC, TT_DATASETID FROM TRAFFICTICKETS WHERE TT_SESID = ? ORDER BY TT_CURLOC", {session}))
            out << r.at(0).toString() + QLatin1Char('=') +
                       (r.at(1).isNull() ? QStringLiteral("none") : r.at(1).toString());
        return out;
    };
    const int first = qorExport::ImportFile(path, QStringLiteral("Tickets"));
    QVERIFY(first > 1);
    QCOMPARE(env.ui.messages(), QStringList{qorTrans::GetMessage(1099)});
    // NULL datasets stay NULL. Dataset 3 becomes 41 wherever it appears (b and e), and dataset 9
    // becomes 42.
    QCOMPARE(datasetsByLocation(first), (QStringList{"a=none", "b=41", "c=none", "d=42", "e=41"}));

    // Out and in again: the file says NULL, and the tickets stay without one.
    const QString again = env.dir() + QStringLiteral("/again.qor");
    QVERIFY(qorExport::ExportSession(again, first));
    const QString written = cp1252::Decode(readFile(again));
    // On export, a NULL dataset is written as the bare word NULL, and the line is ended with CRLF.
    QVERIFY2(written.contains(QStringLiteral("\r\nXXQOR15,NULL,'a',30,'A','B','00:01:00',1,0,0)\r\n")),
             qPrintable(written));
    const int second = qorExport::ImportFile(again, QStringLiteral("Tickets again"));
    QVERIFY(second > first);
    // The second import continues after 42, giving 43 and 44. The first copy's tickets keep 41 and
    // 42.
    QCOMPARE(datasetsByLocation(second), (QStringList{"a=none", "b=43", "c=none", "d=44", "e=43"}));
    QCOMPARE(datasetsByLocation(first), (QStringList{"a=none", "b=41", "c=none", "d=42", "e=41"}));
}

// mode is passed to ComputeTariffs, and universalService sets the global gUSOAnswerYes before the
// tariffs are computed.
void TestSessionExchange::importedSessionGivesTheSameTariffs_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("universalService");
    QTest::newRow("cost-based") << "C" << false;
    QTest::newRow("cost-based with the access deficit") << "C" << true;
    QTest::newRow("simulation") << "S" << true;
}

// The file does not carry the matrix's inefficiency component; the tariffs
// of the imported session, opened and computed, are those of the original.
void TestSessionExchange::importedSessionGivesTheSameTariffs()
{
    QFETCH(QString, mode);
    QFETCH(bool, universalService);
    TestEnv env;
    golden::loadInputs(env);
    golden::loadTrafficEq(env);
    golden::loadCosts(env);
    QVERIFY(qorModule::computeCostDistrib());
    QVERIFY(qorModule::ComputeUnitCost());
    ScriptedTariffTab tab;
    // These are the values the scripted tariff tab answers when the computation asks for them.
    tab.fields = {2, 1000000, 50, 2, 0.04, 0.10};
    qorSimulation::gUSOAnswerYes = universalService;
    // Gives each tariff at 15 significant digits, then the session's SP_INEFFICIENCY as a
    // "deficit" entry, so all results compare as one list.
    auto results = [&](int session) {
        QStringList out;
        for (const QVariantList& r :
             env.rows("SELECT TA_SERVID, TA_AMOUNT FROM TARIFF WHERE TA_SESID = ? ORDER BY TA_SERVID", {session}))
            out << r[0].toString() + '=' + QString::number(r[1].toDouble(), 'g', 15);
        out << "deficit=" + QString::number(
                                env.scalar("SELECT SP_INEFFICIENCY FROM SIMULPARAMETERS WHERE SP_SESID = ?", {session})
                                    .toDouble(),
                                'g', 15);
        return out;
    };
    QVERIFY(qorSimulation::ComputeTariffs(mode));
    const QStringList original = results(golden::kSession);
    // 17 entries are 16 tariff rows plus the deficit line.
    QVERIFY(original.size() == 17);

    const QString path = env.dir() + QStringLiteral("/study.qor");
    QVERIFY(qorExport::ExportSession(path, golden::kSession));
    const int copy = qorExport::ImportFile(path, QStringLiteral("Golden copy"));
    QVERIFY(copy > golden::kSession);
    // The column is there before anything reads it, as the computation wrote it.
    QCOMPARE(env.rows("SELECT CM_SERVID, CM_INEFCOMP FROM COSTMAT WHERE CM_SESID = ? ORDER BY CM_SERVID", {copy}),
             env.rows("SELECT CM_SERVID, CM_INEFCOMP FROM COSTMAT WHERE CM_SESID = ? ORDER BY CM_SERVID",
                      {golden::kSession}));
    // The copy's tariffs are set to zero, so an equal result proves they were computed again
    // rather than brought in from the file.
    QVERIFY(env.exec("UPDATE TARIFF SET TA_AMOUNT = 0 WHERE TA_SESID = ?", {copy}));
    // SetSession makes the copy the current session, and ComputeTariffs works on the current
    // session.
    qorSession::SetSession(copy);
    QCOMPARE(qorSession::gSessionID, copy);
    QVERIFY(qorSimulation::ComputeTariffs(mode));
    QStringList imported = results(copy);
    QCOMPARE(imported, original);
    // gUSOAnswerYes is global and outlives this row, so it is set back to true for the rows and
    // tests that follow.
    qorSimulation::gUSOAnswerYes = true;
}

void TestSessionExchange::brokenFilesChangeNothing_data()
{
    // The fixture's file is 26 lines: 6 header lines, the session line on
    // line 7, then one line per row (tickets on lines 23 and 24).
    QTest::addColumn<QString>("action"); // keep N / cut N chars / replace N / insert N / append
    // For keep and cut, line is the number of lines kept. For replace and insert, it is the
    // 1-based line changed. For append, it is unused.
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason"); // in message 1100
    // Keeping 0 lines gives a file with no bytes at all, because brokenFilesChangeNothing then
    // adds no line end.
    QTest::newRow("empty") << "keep" << 0 << ""
                           << "The file is empty.";
    for (int n = 1; n <= 5; ++n)
        QTest::newRow(qPrintable(QStringLiteral("%1 header lines").arg(n)))
            << "keep" << n << "" << QStringLiteral("The file ends after %1 lines, within its header.").arg(n);
    QTest::newRow("header only") << "keep" << 6 << ""
                                 << "The file has no session line (XXQOR00)";
    QTest::newRow("session line cut") << "cut" << 7 << "28"
                                      << "Line 7, XXQOR00 (T_SESSION): the line ends without";
    QTest::newRow("cut in a text") << "cut" << 23 << "14"
                                   << "Line 23, XXQOR15 (TRAFFICTICKETS): value 2: a text without its closing quote";
    // A negative count chops characters from the end instead: -1 removes only the final ')' of the
    // last line.
    QTest::newRow("missing )") << "cut" << 26 << "-1"
                               << "Line 26, XXQOR17 (UNITCOST): the line ends without its closing";
    QTest::newRow("XXQOR18") << "replace" << 14 << "XXQOR18,3,25.5)"
                             << "Line 14: unknown tag \"XXQOR18\"";
    QTest::newRow("XXQOR7,,") << "replace" << 14 << "XXQOR7,,3,25.5)"
                              << "Line 14: unknown tag";
    // Tags are matched with case: a lower-case tag is not taken for a record tag at all.
    QTest::newRow("lower case") << "replace" << 14 << "xxqor07,3,25.5)"
                                << "Line 14: the line does not begin with a record tag";
    QTest::newRow("YYQOR07") << "replace" << 14 << "YYQOR07,3,25.5)"
                             << "Line 14: the line does not begin";
    QTest::newRow("no tag") << "replace" << 14 << "3,25.5)"
                            << "Line 14: the line does not begin";
    QTest::newRow("no values") << "replace" << 14 << "XXQOR07)"
                               << "Line 14, XXQOR07 (NETWDISTRIB): 0 values where NETWDISTRIB has 2";
    // A record placed where the session line belongs is refused, because the session line must
    // come first.
    QTest::newRow("record as line 7") << "replace" << 7 << "XXQOR07,3,25.5)"
                                      << "Line 7, XXQOR07 (NETWDISTRIB): the session line (XXQOR00) must come first";
    QTest::newRow("second session") << "append" << 0
                                    << "XXQOR00XXDATENOW,'B',2,2003,'Op',12,1,1,0,2,50,40,0,30,20,1,1,0)"
                                    << "Line 27, XXQOR00 (T_SESSION): a second session line";
    QTest::newRow("second COGEN") << "insert" << 11 << "XXQOR03,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0)"
                                  << "Line 11, XXQOR03 (COGEN): a second row of a table that holds one row per session";
    QTest::newRow("unknown tag last") << "append" << 0 << "XXQOR99,1)"
                                      << "Line 27: unknown tag \"XXQOR99\"";
    // Each value is an invalid number and is refused. Only the prefix naming the line and table is
    // checked, since the reasons differ.
    const char* numbers[] = {"abc", "1,5", "1.2.3", "--1", "0x10", "NaN", "INF", "1E999", "'12'"};
    for (const char* bad : numbers)
        QTest::newRow(qPrintable(QStringLiteral("number %1").arg(QLatin1String(bad))))
            << "replace" << 14 << QStringLiteral("XXQOR07,3,%1)").arg(QLatin1String(bad))
            << "Line 14, XXQOR07 (NETWDISTRIB): ";
    // Nothing between two commas is an empty value, not zero.
    QTest::newRow("empty number") << "replace" << 14 << "XXQOR07,,25.5)"
                                  << "Line 14, XXQOR07 (NETWDISTRIB): value 1: an empty value";
    QTest::newRow("bare word text") << "replace" << 17 << "XXQOR10,Ops,1,2,3,4,5,6,3)"
                                    << "value 1 (IPE_OPER) \"Ops\": a text must be quoted";
    QTest::newRow("COSTEVALDATA of 31") << "replace" << 11
                                        << "XXQOR04,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0)"
                                        << "Line 11, XXQOR04 (COSTEVALDATA): 31 values where COSTEVALDATA has 38";
    QTest::newRow("session of 15 values")
        << "replace" << 7 << "XXQOR00XXDATENOW,'A',2,2003,'Op',12,1,1,0,2,50,40,0,30,20)"
        << "Line 7, XXQOR00 (T_SESSION): 15 values where T_SESSION has 18";
    QTest::newRow("too many tickets values") << "replace" << 24 << "XXQOR15,7,'a',30,'A','B','',2,1,1,1)"
                                             << "Line 24, XXQOR15 (TRAFFICTICKETS): 10 values";
    // The line is named once, and it is the long line itself.
    QTest::newRow("over-long line") << "replace" << 9
                                    << QStringLiteral("XXQOR07,3,%1)").arg(QString((1 << 20) + 16, QLatin1Char('1')))
                                    << "Line 9: the line is longer than a line of this file can be.";
    QTest::newRow("over-long header line")
        << "replace" << 3 << QStringLiteral("CountryName:%1").arg(QString((1 << 20) + 16, QLatin1Char('A')))
        << "Line 3: the line is longer than a line of this file can be.";
    // The traffic is of the services 1 to 16: a row of another service would
    // be left out of the traffic matrix without a word.
    const char* traffic[] = {"17", "0", "-1", "2.5", "1E+15"};
    for (const char* service : traffic)
        QTest::newRow(qPrintable(QStringLiteral("traffic of service %1").arg(QLatin1String(service))))
            << "replace" << 25 << QStringLiteral("XXQOR16,1,%1,420000000,470400000)").arg(QLatin1String(service))
            << QStringLiteral("Line 25, XXQOR16 (TRAFFICVOLUME): value 2 (TV_SERVID) \"%1\": not a service of the "
                              "traffic (1 to 16)")
                   .arg(QLatin1String(service));
    // A ticket pair has a service of the traffic, or 0 while it has none.
    QTest::newRow("tickets of service 17")
        << "replace" << 24 << "XXQOR15,7,'Geneva',30,'A','B','',17,1,1)"
        << "Line 24, XXQOR15 (TRAFFICTICKETS): value 7 (TT_SERVID) \"17\": not a service of the traffic (1 to 16, "
           "or 0 for a pair not given one yet)";
    // The inserted row duplicates the key of a NETWDISTRIB row already in the file, so the refusal
    // comes from the database's UNIQUE constraint, not from the parser.
    QTest::newRow("duplicate key")
        << "insert" << 15 << "XXQOR07,3,1)"
        << "Line 15, XXQOR07 (NETWDISTRIB): the database refused the row: UNIQUE constraint failed";
}

void TestSessionExchange::brokenFilesChangeNothing()
{
    QFETCH(QString, action);
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(QString, reason);
    TestEnv env;
    loadSession(env);
    QStringList lines = fixtureLines(env);
    // The fixture export is 26 lines long; the line numbers in the data rows assume this.
    QCOMPARE(lines.size(), 26);
    if (action == QLatin1String("keep"))
        lines = lines.mid(0, line);
    else if (action == QLatin1String("cut")) {
        const int n = text.toInt();
        // A negative n chops -n characters from the end, and a positive n keeps the first n.
        // Either way, later lines are dropped.
        lines[line - 1] = n < 0 ? lines[line - 1].chopped(-n) : lines[line - 1].left(n);
        lines = lines.mid(0, line);
    } else if (action == QLatin1String("replace"))
        lines[line - 1] = text;
    else if (action == QLatin1String("insert"))
        lines.insert(line - 1, text);
    else
        lines << text;
    const QString path = env.dir() + QStringLiteral("/broken.qor");
    // A cut file has no line end after its last piece.
    const bool cut = action == QLatin1String("cut");
    // Lines are joined with LF only, which import accepts as well as CRLF. An empty file gets no
    // line end, so it stays zero bytes long.
    QVERIFY(writeFile(path, lines.join('\n') + (lines.isEmpty() || cut ? QString() : QStringLiteral("\n"))));

    // The UI log is cleared, so messages().first() is the import's own message.
    env.ui.clear();
    const QString before = snapshot(env);
    const int logBefore = env.errLogEntries().size();
    // A refused file returns 0 and shows exactly one message box, which holds the reason.
    QCOMPARE(qorExport::ImportFile(path, QStringLiteral("New")), 0);
    QCOMPARE(env.ui.count("MsgBox"), 1);
    const QString shown = env.ui.messages().first();
    QVERIFY2(shown.contains(reason), qPrintable(shown));
    QVERIFY(shown.startsWith(importFailed().left(importFailed().indexOf("%1"))));
    const auto log = env.errLogEntries();
    // Exactly one error-log entry is added, and its source field names ImportFile.
    QCOMPARE(log.size(), logBefore + 1);
    QCOMPARE(log.last().at(2), kImportSource);
    // The database must be exactly as it was before the import, whatever line the failure came on.
    QCOMPARE(snapshot(env), before);
}

void TestSessionExchange::failureInTheDatabaseMidway()
{
    TestEnv env;
    loadSession(env);
    // 80 lines of tickets; the database refuses the 50th.
    QStringList lines = fixtureLines(env).mid(0, 7);
    // Ticket i gets dataset i%3 and the time 00:00:(i%60), so ticket 49 is the only one with 49
    // seconds.
    for (int i = 1; i <= 80; ++i)
        lines << QStringLiteral("XXQOR15,%1,'loc',30,'A','B','00:00:%2',1,0,0)")
                     .arg(i % 3)
                     .arg(i % 60, 2, 10, QChar('0'));
    const QString path = env.dir() + QStringLiteral("/midway.qor");
    QVERIFY(writeFile(path, lines.join('\n') + '\n'));
    QVERIFY(env.exec("CREATE TRIGGER refuse BEFORE INSERT ON TRAFFICTICKETS WHEN NEW.TT_TIME = 49.0 / 86400 "
                     "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
    const QString before = snapshot(env);
    QCOMPARE(qorExport::ImportFile(path, QStringLiteral("Midway")), 0);
    QVERIFY(env.ui.messages().first().contains(QStringLiteral("Line 56, XXQOR15 (TRAFFICTICKETS): the database refused "
                                                              "the row: refused by the test")));
    QCOMPARE(snapshot(env), before);
    // No session named Midway may exist, and no "Study A" other than session 5.
    QCOMPARE(env.count("T_SESSION", "SE_NAME IN ('Midway', 'Study A') AND SE_ID <> 5"), 0);
}

void TestSessionExchange::databaseThatCannotWrite_data()
{
    QTest::addColumn<QString>("pragma");
    QTest::addColumn<QString>("reason");
    // The file cannot grow past its pages, as on a full disk.
    QTest::newRow("disk full") << "max_page_count"
                               << "database or disk is full";
    QTest::newRow("read-only") << "query_only = 1"
                               << "attempt to write a readonly database";
}

// A write the database cannot make is told as the database's: its reason,
// no line of the file named, nothing stored.
void TestSessionExchange::databaseThatCannotWrite()
{
    QFETCH(QString, pragma);
    QFETCH(QString, reason);
    TestEnv env;
    loadSession(env);
    QStringList lines = fixtureLines(env).mid(0, 7);
    // 4000 tickets need more pages than the database has, so the disk-full row fails while storing
    // them.
    for (int i = 1; i <= 4000; ++i)
        lines << QStringLiteral("XXQOR15,%1,'location %2',30,'A caller','A receiver','00:00:%3',1,0,0)")
                     .arg(i % 3)
                     .arg(i)
                     .arg(i % 60, 2, 10, QChar('0'));
    const QString path = env.dir() + QStringLiteral("/full.qor");
    QVERIFY(writeFile(path, lines.join('\n') + '\n'));
    const QString before = snapshot(env);
    if (pragma == "max_page_count")
        pragma += " = " + env.scalar("PRAGMA page_count").toString();
    env.ui.clear();
    QVERIFY(env.exec("PRAGMA " + pragma));
    const int imported = qorExport::ImportFile(path, QStringLiteral("Full"));
    QVERIFY(env.exec("PRAGMA query_only = 0"));
    QVERIFY(env.exec("PRAGMA max_page_count = 1073741823"));
    QCOMPARE(imported, 0);
    const QString expected = QStringLiteral("The database could not store the session: %1.").arg(reason);
    // The message is 1100 with %1 replaced by the database's own reason, with no line of the file
    // named.
    QCOMPARE(env.ui.messages(), QStringList{importFailed().replace("%1", expected)});
    // The error log's second field holds the same sentence as the message.
    QCOMPARE(env.errLogEntries().last().at(1), expected);
    QCOMPARE(snapshot(env), before);
    QCOMPARE(env.count("T_SESSION", "SE_NAME = 'Full'"), 0);
}

void TestSessionExchange::fileCutAtALineEnd()
{
    // The format has no end marker: a file cut right after a line imports
    // as a shorter session.
    TestEnv env;
    loadSession(env);
    // The first 14 lines end right after a line end. With no end marker in the format, this
    // imports as a valid but shorter session.
    const QStringList lines = fixtureLines(env).mid(0, 14);
    const QString path = env.dir() + QStringLiteral("/short.qor");
    QVERIFY(writeFile(path, lines.join('\n') + '\n'));
    const int id = qorExport::ImportFile(path, QStringLiteral("Short"));
    QVERIFY(id > kSession);
    // The NETWDISTRIB row within the 14 lines comes in. The OVNETCOSTS row, further down the file,
    // does not.
    QCOMPARE(env.count("NETWDISTRIB", QStringLiteral("ND_SESID = %1").arg(id)), 1);
    QCOMPARE(env.count("OVNETCOSTS", QStringLiteral("ONC_SESID = %1").arg(id)), 0);
}

void TestSessionExchange::lineEndsAndBlankLines()
{
    TestEnv env;
    loadSession(env);
    QStringList lines = fixtureLines(env);
    lines.insert(12, QString());
    lines.insert(20, QStringLiteral("   \t"));
    const QString path = env.dir() + QStringLiteral("/lf.qor");
    // Three line ends at the end add trailing blank lines, which must be ignored too.
    QVERIFY(writeFile(path, lines.join('\n') + QStringLiteral("\n\n\n"), true));
    const int id = qorExport::ImportFile(path, QStringLiteral("LF"));
    QVERIFY(id > kSession);
    // Tag 0, the session row, is left out. Every other table must equal the source despite the
    // blank lines.
    for (int tag = 1; tag < qorExport::kTagCount; ++tag)
        QCOMPARE(carriedRows(env, tag, id), carriedRows(env, tag, kSession));
}

void TestSessionExchange::renameByPosition()
{
    TestEnv env;
    const QString path = env.dir() + QStringLiteral("/names.qor");
    // The operator name is the same text as the session name and holds a comma and two spaces.
    // Only the session name is replaced on import, because the value is taken by its position, not
    // matched by its text.
    QVERIFY(writeFile(path, exfix::kHeader +
                                "XXQOR00XXDATENOW,'Study,  A',2,2003,'Study,  A',12,1,1,0,2,50,40,0,30,20,1,1,0)\n"
                                "XXQOR10,'Study,  A',1,2,3,4,5,6,3)\n"));
    const int id = qorExport::ImportFile(path, QStringLiteral("Rob's"));
    QVERIFY(id > 1);
    QCOMPARE(env.scalar("SELECT SE_NAME FROM T_SESSION WHERE SE_ID = ?", {id}).toString(), QStringLiteral("Rob's"));
    QCOMPARE(env.scalar("SELECT SE_OPNAME FROM T_SESSION WHERE SE_ID = ?", {id}).toString(),
             QStringLiteral("Study,  A"));
    QCOMPARE(env.scalar("SELECT IPE_OPER FROM PRICESEVAL WHERE IPE_SESID = ?", {id}).toString(),
             QStringLiteral("Study,  A"));
    // A name already used is refused by the database as a whole.
    env.ui.clear();
    const QString before = snapshot(env);
    QCOMPARE(qorExport::ImportFile(path, QStringLiteral("rob's")), 0);
    QVERIFY(env.ui.messages().first().contains(
        QStringLiteral("Line 7, XXQOR00 (T_SESSION): the database refused the row")));
    QCOMPARE(snapshot(env), before);
}

void TestSessionExchange::sessionWithoutRows()
{
    TestEnv env;
    // A session with no rows in any other table, and a country id that has no country row.
    QVERIFY(env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_YEAR, SE_COUNTRYID) VALUES (3, 'Bare', 2004, 9999)"));
    const QString path = env.dir() + QStringLiteral("/bare.qor");
    QVERIFY(qorExport::ExportSession(path, 3));
    const QStringList lines = cp1252::Decode(readFile(path)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // An unknown country has no name; a missing rate is 1; a NULL operator is ''.
    QCOMPARE(lines, (QStringList{"SessionName:Bare", "CountryID:9999", "CountryName:", "Operator:", "Year:2004",
                                 "FXRate:1", "XXQOR00XXDATENOW,'Bare',0,2004,'',9999,1,0,0,0,0,0,0,0,0,0,0,0)"}));
    const int id = qorExport::ImportFile(path, QStringLiteral("Bare 2"));
    QVERIFY(id > 3);
    // No table other than the session may get rows from such a file.
    for (int tag = 1; tag < qorExport::kTagCount; ++tag)
        QVERIFY(carriedRows(env, tag, id).isEmpty());
}

void TestSessionExchange::exportFailures()
{
    TestEnv env;
    loadSession(env);
    const QString existing = env.dir() + QStringLiteral("/existing.qor");
    QVERIFY(writeFile(existing, QStringLiteral("keep me\n")));
    const QByteArray kept = readFile(existing);
    const QString failed = qorTrans::GetMessage(1160);
    // Message 1160 is the export-failure template; the text before %1 is the prefix every export
    // message must start with.
    const QString failedStart = failed.left(failed.indexOf(QStringLiteral("%1")));

    // A target that cannot be written.
    const QString blocked = existing + QStringLiteral("/inside.qor");
    QVERIFY(!qorExport::ExportSession(blocked, kSession));
    QVERIFY(!QFile::exists(blocked));
    QVERIFY(env.ui.messages().last().startsWith(failedStart));
    QVERIFY(env.ui.messages().last().contains(QStringLiteral("The file cannot be written")));

    // An unknown session: no file at all.
    const QString fresh = env.dir() + QStringLiteral("/fresh.qor");
    // Session 77 does not exist, and no file may be created for it.
    QVERIFY(!qorExport::ExportSession(fresh, 77));
    QVERIFY(!QFile::exists(fresh));
    QVERIFY(env.ui.messages().last().contains(QStringLiteral("There is no session 77.")));

    // A text the file cannot carry: the existing file stays as it was.
    QVERIFY(env.exec("UPDATE TRAFFICTICKETS SET TT_RECEIVLOC = 'two' || char(10) || 'lines' WHERE TT_SERVID = 2"));
    QVERIFY(!qorExport::ExportSession(existing, kSession));
    // The existing file keeps its bytes when the export fails.
    QCOMPARE(readFile(existing), kept);
    QVERIFY2(
        env.ui.messages().last().contains(QStringLiteral("A row of TRAFFICTICKETS cannot be written: value 5 "
                                                         "(TT_RECEIVLOC): the text \"two lines\" holds a line break")),
        qPrintable(env.ui.messages().last()));
    QVERIFY(env.exec("UPDATE TRAFFICTICKETS SET TT_RECEIVLOC = 'B' WHERE TT_SERVID = 2"));

    // A database error on the way.
    QVERIFY(env.exec("ALTER TABLE UNITCOST RENAME TO UNITCOST_GONE"));
    QVERIFY(!qorExport::ExportSession(existing, kSession));
    QCOMPARE(readFile(existing), kept);
    QVERIFY(env.ui.messages().last().contains(QStringLiteral("The database could not be read")));
    // The four failures above each showed one message box and wrote one log entry.
    QCOMPARE(env.ui.count("MsgBox"), 4);
    const auto log = env.errLogEntries();
    QCOMPARE(log.size(), 4);
    QCOMPARE(log.last().at(2), kExportSource);
    // No failed export leaves a .qor file behind; only the file written by the test remains.
    QCOMPARE(QDir(env.dir()).entryList({"*.qor"}, QDir::Files), QStringList{"existing.qor"});
}

void TestSessionExchange::cancel()
{
    TestEnv env;
    loadSession(env);
    // The recursive query adds 2500 tickets to session 5, so the export and the import each take
    // several progress steps.
    QVERIFY(env.exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
        "INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID, TT_CURLOC, TT_TIME) SELECT 5, 8, 'x', 0.001 FROM n"));
    const QString path = env.dir() + QStringLiteral("/big.qor");
    QVERIFY(qorExport::ExportSession(path, kSession));

    // Cancel while exporting: no file.
    const QString other = env.dir() + QStringLiteral("/cancelled.qor");
    // The test UI cancels at the second progress step, so exactly two steps are recorded.
    env.ui.cancelAtStep = 2;
    QVERIFY(!qorExport::ExportSession(other, kSession));
    QVERIFY(!QFile::exists(other));
    QCOMPARE(env.ui.progressSteps.size(), 2);

    // Cancel while importing: nothing stays, nothing is said.
    env.ui.clear();
    const QString before = snapshot(env);
    // A cancelled import returns 0, shows no message, and leaves the database unchanged.
    QCOMPARE(qorExport::ImportFile(path, QStringLiteral("Cancelled")), 0);
    QCOMPARE(env.ui.count("MsgBox"), 0);
    QCOMPARE(env.ui.progressSteps.size(), 2);
    QCOMPARE(snapshot(env), before);

    env.ui.cancelAtStep = -1;
    QVERIFY(qorExport::ImportFile(path, QStringLiteral("Whole")) > kSession);
    // The source holds 2502 tickets, the fixture's 2 plus the 2500 added, and the "Whole" copy
    // holds another 2502.
    QCOMPARE(env.count("TRAFFICTICKETS"), 2 * 2502);
}

void TestSessionExchange::killedMidImport()
{
    TestEnv env;
    loadSession(env);
    QStringList lines = fixtureLines(env);
    // 30000 tickets, with i/1000 giving 30 datasets of 1000 tickets each, make the import long
    // enough to kill partway through.
    for (int i = 0; i < 30000; ++i)
        lines << QStringLiteral("XXQOR15,%1,'Town',30,'A','B','00:01:00',1,0,0)").arg(i / 1000);
    const QString path = env.dir() + QStringLiteral("/long.qor");
    QVERIFY(writeFile(path, lines.join('\n') + '\n'));
    const QString before = snapshot(env);
    // The child gets the database to itself.
    gConn.EndConn();
    gSessionConn.EndConn();
    gTransConn.EndConn();
    qorDatabase::CloseShared();

    QProcess child;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    // main sees this variable and runs childImport instead of the tests.
    pe.insert(QStringLiteral("TALVEN_IMPORT_CHILD"), env.dir() + QLatin1Char('|') + path);
    child.setProcessEnvironment(pe);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    QByteArray out;
    // Output is read until five steps are seen, the child stops, or 10 seconds pass without
    // output.
    while (out.count("step ") < 5 && child.state() == QProcess::Running && child.waitForReadyRead(10000))
        out += child.readAllStandardOutput();
    QVERIFY2(out.count("step ") >= 5, out.constData());
    child.kill();
    QVERIFY(child.waitForFinished(10000));
    // The child must not have shown any message before it was killed.
    QVERIFY(!out.contains("message"));

    // The connection is reopened before the checks below. The database must pass SQLite's
    // integrity check and be exactly as it was, with no Killed session.
    QVERIFY(gConn.StartConn());
    QCOMPARE(env.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    QCOMPARE(snapshot(env), before);
    QCOMPARE(env.count("T_SESSION", "SE_NAME = 'Killed'"), 0);
}

int main(int argc, char** argv)
{
    // If the variable is set, this process is the child of killedMidImport and runs one import
    // instead of the tests.
    const QString request = qEnvironmentVariable("TALVEN_IMPORT_CHILD");
    QCoreApplication app(argc, argv);
    if (!request.isEmpty())
        return childImport(request);
    TestSessionExchange test;
    // Sets the source path that QFINDTESTDATA uses to find exchange/data/golden.qor.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sessionexchange.moc"
