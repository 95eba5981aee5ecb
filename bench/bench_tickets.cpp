// The call-ticket import and count on a generated file of a million lines,
// each against the sqlite3 tool doing the same work by hand in the same run.
//
//   import  ImportTickets into a database made as at first start, in a child
//           process (its peak memory is measured); the reference imports the
//           file with ".import --csv --skip 1" into a staging table of the
//           three call columns and copies it with one INSERT ... SELECT that
//           adds the constants, in one transaction, indexes in place.
//   count   CountTraffic with every pair assigned, against the bare GROUP BY
//           run by the sqlite3 tool; best of 3 each.
//
// Usage: bench_tickets [lines]        (default 1000000)

#include "BenchSupport.h"
#include "TicketFileGenerator.h"

#include "cConn.h"
#include "qorDatabase.h"
#include "qorErrors.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorTraffic.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

using namespace bench;

namespace {

// The session both sides work in; the reference import script and kGroupBy write session 1 into
// their SQL, so a change here must be made there as well.
constexpr int kSession = 1;
// Gives every ticket a service id from 1 to 16 taken from the lengths of its two location names.
// For example, lengths 10 and 9 give 1 + 19 % 16 = 4. Both databases get the same ids, so the two
// counts work on equal data.
const char* const kAssignPairs =
    "UPDATE TRAFFICTICKETS SET TT_SERVID = 1 + (LENGTH(TT_CALLERLOC) + LENGTH(TT_RECEIVLOC)) % 16";
// The reference count: the sum of TT_TIME / TT_DURATION for each service id of session 1, limited
// to ids 1 to 16, which is the whole range kAssignPairs gives.
const char* const kGroupBy = "SELECT TT_SERVID, SUM(TT_TIME / TT_DURATION) FROM TRAFFICTICKETS WHERE TT_SESID = 1 "
                             "AND TT_SERVID BETWEEN 1 AND 16 GROUP BY TT_SERVID;";

// The child: one import, timed around ImportTickets alone.
int importChild(const QString& dir, const QString& file)
{
    // The child is a process of its own, so it opens its own error log in the database's folder.
    qorErrors::OpenErrLog(dir);
    if (!openDatabase(dir))
        return 2;
    // The clock starts after the database is open, so only ImportTickets itself is timed.
    QElapsedTimer t;
    t.start();
    const qorTraffic::ImportResult r = qorTraffic::ImportTickets(file, kSession);
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    closeDatabase();
    // The exit codes tell the cases apart: 2 means the database could not be opened, and 3 means
    // the import did not end as Imported. Nothing is printed in either case.
    if (r.outcome != qorTraffic::ImportResult::Imported)
        return 3;
    // Prints one line, the seconds and then the rows, which the parent splits on the space.
    std::printf("%.6f %lld\n", seconds, static_cast<long long>(r.rows));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qorModule::gLangID = 1;
    qorModule::gDebug = QStringLiteral("0");
    // The child branch runs before the temporary folder is made, so the child works in the folders
    // the parent passes it.
    if (argc == 4 && std::strcmp(argv[1], "--import-child") == 0)
        return importChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    // A missing count gives a million lines. Anything under 1000, including text that atoll reads
    // as 0, is raised to 1000.
    const qint64 lines = argc > 1 ? std::max(1000LL, std::atoll(argv[1])) : 1000000;
    QTemporaryDir tmp;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, tmp.path() + QStringLiteral("/settings"));
    qorErrors::OpenErrLog(tmp.path());
    const QString dirA = tmp.path() + QStringLiteral("/import");
    const QString dirB = tmp.path() + QStringLiteral("/reference");
    QDir().mkpath(dirA);
    QDir().mkpath(dirB);
    const QString dbA = QDir(dirA).filePath(QLatin1String(qorDatabase::kFileName));
    const QString dbB = QDir(dirB).filePath(QLatin1String(qorDatabase::kFileName));
    // Both databases are made as at first start, so the two imports begin from the same tables and
    // indexes.
    if (!makeDatabase(dirA) || !makeDatabase(dirB)) {
        std::fprintf(stderr, "bench_tickets: cannot create the databases\n");
        return 1;
    }

    // A fixed seed writes the same ticket file on every run.
    TicketFiles::Options o;
    o.lines = lines;
    o.seed = 1;
    const QString file = tmp.path() + QStringLiteral("/tickets.txt");
    const TicketFiles::Summary sum = TicketFiles::WriteTicketFile(file, o);
    if (!sum.written) {
        std::fprintf(stderr, "bench_tickets: cannot write the ticket file\n");
        return 1;
    }

    // --- Import --------------------------------------------------------------
    const QString out = tmp.path() + QStringLiteral("/child.txt");
    // The import runs in a child process so that its peak resident memory belongs to the import
    // alone, not to the parent that generated the file.
    const Run child =
        spawn({QCoreApplication::applicationFilePath(), QStringLiteral("--import-child"), dirA, file}, QString(), out);
    double importSeconds = 0;
    {
        QFile f(out);
        if (child.ok && f.open(QIODevice::ReadOnly))
            importSeconds = f.readAll().split(' ').value(0).toDouble();
    }
    const QString script = tmp.path() + QStringLiteral("/import.sql");
    // The reference import stages the three text columns and then adds the constants in one
    // INSERT. A time "m:s" becomes days: "2:30" gives 2 * 60 + 30 = 150, and 150 / 86400.
    writeText(script,
              QStringLiteral("CREATE TABLE STAGING (C TEXT, R TEXT, T TEXT);\n"
                             ".import --csv --skip 1 '%1' STAGING\n"
                             "BEGIN;\n"
                             "INSERT INTO TRAFFICTICKETS (TT_DATASETID,TT_CURLOC,TT_DURATION,TT_SESID,TT_CALLERLOC,"
                             "TT_RECEIVLOC,TT_TIME) SELECT 1, 'Capital', 7, 1, TRIM(C), TRIM(R), "
                             "(CAST(SUBSTR(T, 1, INSTR(T, ':') - 1) AS INTEGER) * 60 + "
                             "CAST(SUBSTR(T, INSTR(T, ':') + 1) AS INTEGER)) / 86400.0 FROM STAGING;\n"
                             "COMMIT;\n")
                  .arg(file));
    const Run reference = spawn({sqlite3Tool(), QStringLiteral("-bail"), dbB}, script);
    const QString countRows = QStringLiteral("SELECT COUNT(*) FROM TRAFFICTICKETS");
    const qint64 rowsA = numberOnFile(dbA, countRows);
    const qint64 rowsB = numberOnFile(dbB, countRows);
    // Both sides must hold exactly as many rows as the generator reports it wrote; otherwise the
    // timings would compare different work.
    if (!child.ok || !reference.ok || rowsA != sum.rows || rowsB != sum.rows) {
        std::fprintf(stderr,
                     "bench_tickets: an import failed (ours %s, %lld rows; sqlite3 %s, %lld rows; %lld lines)\n",
                     child.ok ? "ran" : "failed", static_cast<long long>(rowsA), reference.ok ? "ran" : "failed",
                     static_cast<long long>(rowsB), static_cast<long long>(sum.rows));
        return 1;
    }
    std::fprintf(stderr, "import: %lld lines, ImportTickets %.3f s, sqlite3 %.3f s, child peak %.1f MB\n",
                 static_cast<long long>(sum.rows), importSeconds, reference.seconds, child.maxRssKb / 1024.0);

    // --- Count ---------------------------------------------------------------
    if (!runOnFile(dbA, QLatin1String(kAssignPairs)) || !runOnFile(dbB, QLatin1String(kAssignPairs))) {
        std::fprintf(stderr, "bench_tickets: cannot assign the pairs\n");
        return 1;
    }
    if (!openDatabase(dirA)) {
        std::fprintf(stderr, "bench_tickets: cannot open the database\n");
        return 1;
    }
    qorSession::gSessionID = kSession;
    double countBest = 1e9;
    // Three runs, keeping the best, so that a single slow run is not counted. Any run that does
    // not end as Counted stops the bench.
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        if (qorTraffic::CountTraffic(kSession).outcome != qorTraffic::CountResult::Counted) {
            std::fprintf(stderr, "bench_tickets: the count failed\n");
            return 1;
        }
        countBest = std::min(countBest, double(t.nsecsElapsed()) / 1e9);
    }
    closeDatabase();
    const QString query = tmp.path() + QStringLiteral("/count.sql");
    writeText(query, QString::fromLatin1(kGroupBy));
    double referenceBest = 1e9;
    for (int i = 0; i < 3; ++i) {
        // The sqlite3 output goes to /dev/null, and the time measured includes starting the tool's
        // process.
        const Run r = spawn({sqlite3Tool(), dbB}, query, QStringLiteral("/dev/null"));
        if (!r.ok) {
            std::fprintf(stderr, "bench_tickets: sqlite3 could not count\n");
            return 1;
        }
        referenceBest = std::min(referenceBest, r.seconds);
    }
    std::fprintf(stderr, "count: CountTraffic %.3f s, sqlite3 GROUP BY %.3f s (best of 3)\n", countBest, referenceBest);

    bool pass = true;
    // Because pass uses &=, every limit is reported even after one fails: the import may take 1.5
    // times the tool's time, its child may peak at 100 MB, and the count may take twice the GROUP
    // BY.
    pass &= report("tickets.import.ratio", importSeconds / reference.seconds, 1.5);
    pass &= report("tickets.import.rss_mb", child.maxRssKb / 1024.0, 100, "%.1f");
    pass &= report("tickets.count.ratio", countBest / referenceBest, 2.0);
    qorErrors::CloseErrLog();
    return pass ? 0 : 1;
}
