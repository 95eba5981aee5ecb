// A session of 1,000,000 call tickets in five datasets, exported to a
// session exchange file and imported into a fresh database, against the
// sqlite3 tool's own ".dump" of the same database and ".read" of that dump
// into an empty file. Usage: bench_exchange [tickets]

#include "cConn.h"
#include "qorDatabase.h"
#include "qorErrors.h"
#include "qorExport.h"
#include "qorSettings.h"
#include "qorUI.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>

#include <cstdio>

namespace {

// Times the export of one session to an exchange file plus its import into a fresh database,
// against the sqlite3 tool dumping the whole source database as SQL and reading that dump into an
// empty file. The source is filled through the program's connection in one transaction and its
// ticket count checked. Then the export and the import are each timed, and the import is checked
// by ticket count and dataset count. Both program databases are closed before the two tool runs,
// whose copy is checked by its ticket count too. The exit code is 0 only when export plus import
// take at most kTarget times the tool's time.
constexpr double kTarget = 3.0; // the exchange at most three times the tool's time

// Answers nothing and shows nothing: a bench has no user.
class SilentUI final : public qorUI::UserInteraction {
public:
    // Keeps the last message so that a failed export or import can print why on stderr.
    void MsgBox(const QString& text, const QString&, qorUI::Icon) override { lastMessage = text; }
    // Gives back the offered default, so any question asked during export or import is answered
    // without blocking.
    bool AskYesNo(const QString&, const QString&, bool d) override { return d; }
    QString GetOpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString GetSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    int ShowForm(const QString&, const QString&, bool, const QVariantMap&) override { return -1; }
    // Does nothing, so a request to end the program does not stop the bench.
    void EndProgram(int) override {}
    QString lastMessage;
};

// Ends all three connections and the shared database first, so StartConn opens the database of the
// new folder rather than keeping the old one.
bool openDatabase(const QString& folder)
{
    gConn.EndConn();
    gSessionConn.EndConn();
    gTransConn.EndConn();
    qorDatabase::CloseShared();
    qorModule::gDBPath = folder;
    return gConn.StartConn();
}

qint64 count(const QString& sql)
{
    // GetValue's result is ignored; an unread value stays invalid and converts to 0, which fails
    // the count checks below.
    QVariant v;
    gConn.GetValue(sql, v);
    return v.toLongLong();
}

// Runs the sqlite3 tool; false when it failed.
bool tool(const QStringList& args, const QString& input, const QString& output)
{
    QProcess p;
    if (!input.isEmpty())
        p.setStandardInputFile(input);
    if (!output.isEmpty())
        p.setStandardOutputFile(output);
    p.start(QStringLiteral(TALVEN_SQLITE3_TOOL), args);
    // Waits without a time limit; a crash or a nonzero exit code counts as failure.
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
#ifndef TALVEN_SQLITE3_TOOL
    std::fprintf(stderr, "bench_exchange: the sqlite3 tool was not found at configure time\n");
    return 1;
#else
    // At least 5 tickets, so that `1 + i % 5` reaches all five datasets; a non-numeric argument
    // gives atoll 0, hence 5.
    const qint64 tickets = argc > 1 ? std::max(5LL, atoll(argv[1])) : 1000000;
    QTemporaryDir dir;
    const QString source = dir.path() + QStringLiteral("/source");
    const QString target = dir.path() + QStringLiteral("/target");
    const QString reference = dir.path() + QStringLiteral("/reference");
    for (const QString& d : {source, target, reference})
        QDir().mkpath(d);
    // INI settings in user scope go under the temporary folder, not the user's own.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path() + QStringLiteral("/settings"));
    qorErrors::OpenErrLog(dir.path());
    qorModule::gLangID = 1;
    qorModule::gDebug = QStringLiteral("0");
    SilentUI ui;
    // The silent UI stays installed until it is cleared near the end, before `ui` goes out of
    // scope.
    qorUI::SetUserInteraction(&ui);

    if (!openDatabase(source)) {
        std::fprintf(stderr, "bench_exchange: cannot create the database\n");
        return 1;
    }
    // The session: its header, a few rows of the other tables, and the
    // tickets in five datasets.
    const QString inserts[] = {
        QStringLiteral("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_YEAR, SE_OPNAME, SE_COUNTRYID, SE_TRAFFIC) "
                       "VALUES (2, 'Bench', 2004, 'Operator', 12, 1)"),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 21) "
                       "INSERT INTO UNITCOST SELECT 2, i, i * 0.013 FROM n"),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID, TT_CURLOC, TT_DURATION, TT_CALLERLOC, "
                       "TT_RECEIVLOC, TT_TIME, TT_SERVID) SELECT 2, 1 + i %% 5, 'Town ' || (i %% 5), 30, "
                       "'Caller ' || (i %% 97), 'Called ' || (i %% 89), (i %% 3600) / 86400.0, 1 + i %% 16 FROM n")
            .arg(tickets - 1)
            .replace(QStringLiteral("%%"), QStringLiteral("%")),
    };
    // One transaction around the three inserts; a failing insert returns with the transaction
    // still open.
    gConn.Execute(QStringLiteral("BEGIN"));
    for (const QString& sql : inserts)
        if (gConn.Execute(sql) == 0) {
            std::fprintf(stderr, "bench_exchange: cannot fill the session\n");
            return 1;
        }
    gConn.Execute(QStringLiteral("COMMIT"));
    // With 1,000,000 tickets the series n runs 0 to 999,999 once `%1` is filled and `%%` has
    // become SQLite's modulo, giving 200,000 tickets to each dataset 1 to 5.
    if (count(QStringLiteral("SELECT COUNT(*) FROM TRAFFICTICKETS")) != tickets) {
        std::fprintf(stderr, "bench_exchange: the session has not its tickets\n");
        return 1;
    }

    const QString file = dir.path() + QStringLiteral("/bench.qor");
    QElapsedTimer timer;
    timer.start();
    // Only the export is inside this timing; session 2 is the one inserted above.
    if (!qorExport::ExportSession(file, 2)) {
        std::fprintf(stderr, "bench_exchange: the export failed: %s\n", qPrintable(ui.lastMessage));
        return 1;
    }
    const double exportSeconds = double(timer.nsecsElapsed()) / 1e9;
    // Read before the connection moves to the target folder, so it names the source's file that
    // the tool dumps.
    const QString sourceDb = qorDatabase::OpenFilePath();
    if (!openDatabase(target)) {
        std::fprintf(stderr, "bench_exchange: cannot create the target database\n");
        return 1;
    }
    timer.restart();
    // The import returns the new session's id; 0 or less is taken as failure.
    const int id = qorExport::ImportFile(file, QStringLiteral("Imported"));
    const double importSeconds = double(timer.nsecsElapsed()) / 1e9;
    if (id <= 0 ||
        count(QStringLiteral("SELECT COUNT(*) FROM TRAFFICTICKETS WHERE TT_SESID = %1").arg(id)) != tickets ||
        count(QStringLiteral("SELECT COUNT(DISTINCT TT_DATASETID) FROM TRAFFICTICKETS")) != 5) {
        std::fprintf(stderr, "bench_exchange: the import failed: %s\n", qPrintable(ui.lastMessage));
        return 1;
    }
    // Closes the target too, so no program connection holds a database while the tool is timed.
    gConn.EndConn();
    qorDatabase::CloseShared();

    // The tool's way: the whole database dumped as SQL and read back.
    const QString dump = dir.path() + QStringLiteral("/dump.sql");
    const QString refDb = reference + QStringLiteral("/ref.db");
    timer.restart();
    // The dump goes to a file through the tool's standard output, then is read into refDb through
    // its standard input; the timer spans both runs.
    if (!tool({sourceDb, QStringLiteral(".dump")}, QString(), dump) || !tool({refDb}, dump, QString())) {
        std::fprintf(stderr, "bench_exchange: the sqlite3 tool failed\n");
        return 1;
    }
    const double toolSeconds = double(timer.nsecsElapsed()) / 1e9;
    QProcess check;
    check.start(QStringLiteral(TALVEN_SQLITE3_TOOL), {refDb, QStringLiteral("SELECT COUNT(*) FROM TRAFFICTICKETS")});
    check.waitForFinished(-1);
    // The tool prints the count as text; trimming drops the newline before the conversion.
    if (check.readAllStandardOutput().trimmed().toLongLong() != tickets) {
        std::fprintf(stderr, "bench_exchange: the tool's copy has not the tickets\n");
        return 1;
    }

    const double ours = exportSeconds + importSeconds;
    // For example export 4 s plus import 5 s against a tool time of 3.5 s gives 9 / 3.5 = 2.57,
    // which passes.
    const double ratio = ours / toolSeconds;
    const bool pass = ratio <= kTarget;
    std::printf("bench_exchange: %lld tickets, export %.2f s, import %.2f s, file %.1f MB\n", tickets, exportSeconds,
                importSeconds, double(QFile(file).size()) / 1e6);
    std::printf("exchange_export_import_seconds %.2f\n", ours);
    std::printf("sqlite3_dump_read_seconds %.2f\n", toolSeconds);
    std::printf("exchange_vs_sqlite3_ratio %.2f (target <= %.0f) %s\n", ratio, kTarget, pass ? "PASS" : "FAIL");
    // Cleared before `ui` is destroyed, so nothing is left pointing at it.
    qorUI::SetUserInteraction(nullptr);
    qorErrors::CloseErrLog();
    return pass ? 0 : 1;
#endif
}
