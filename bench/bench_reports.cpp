// The ticket report at scale, in a temporary database made as at first start.
//
// - tickets.prepare.<n>.ratio: PrepareTicketData on n generated tickets
//   against one INSERT ... SELECT copying the same rows, in the same order,
//   into a scratch table (target: at most 5 times).
//
// Usage: bench_reports [tickets ...]   (default: 100000 1000000)

#include "cConn.h"
#include "cStatement.h"
#include "qorDB.h"
#include "qorDatabase.h"
#include "qorErrors.h"
#include "qorReport.h"
#include "qorSession.h"
#include "qorSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kSession = 2;

bool exec(const QString& sql)
{
    cStatement st(gConn, sql);
    return st.IsValid() && st.Run();
}

// n tickets of session 2 in datasets of 50,000, over 50 locations (some with
// a quote, accents or long names), durations of 1 to 7 days, calls of 1 s to
// 2 h, three pairs in four assigned to a service.
bool generateTickets(qint64 n)
{
    cTransaction tx;
    const QString sql = QStringLiteral(
        "WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i < %1), "
        "loc(j, name) AS (SELECT 0, 'Paris' UNION ALL SELECT j + 1, "
        "  CASE j % 5 WHEN 0 THEN 'L''Aquila ' || j WHEN 1 THEN 'Z' || char(252) || 'rich ' || j "
        "  WHEN 2 THEN 'San Sebastian de los Reyes ' || j ELSE 'Town ' || j END FROM loc WHERE j < 49) "
        "INSERT INTO TRAFFICTICKETS (TT_SESID,TT_DATASETID,TT_CURLOC,TT_DURATION,TT_CALLERLOC,TT_RECEIVLOC,TT_TIME,"
        "TT_SERVID) SELECT %2, 1 + i / 50000, 'Recorder ' || (i / 50000), 1 + (i / 50000) % 7, "
        "(SELECT name FROM loc WHERE j = (i * 7919) % 50), (SELECT name FROM loc WHERE j = (i * 104729) % 50), "
        "(1 + (i * 2654435761) % 7200) / 86400.0, CASE WHEN i % 4 = 0 THEN 0 ELSE 1 + i % 16 END FROM k")
                            .arg(n - 1)
                            .arg(kSession);
    return exec(sql) && tx.Commit();
}

// The reference: the same rows, in the same order, copied by the database
// alone.
double referenceCopy()
{
    exec(QStringLiteral("DROP TABLE IF EXISTS SCRATCH_TICKETS"));
    exec(QStringLiteral("CREATE TABLE SCRATCH_TICKETS (RT_DATASETID INTEGER DEFAULT 0, RT_CURLOC TEXT, "
                        "RT_DURATION REAL DEFAULT 0, RT_CALLERLOC TEXT, RT_RECEIVLOC TEXT, RT_TIME TEXT, "
                        "RT_SERVICE TEXT)"));
    QElapsedTimer t;
    t.start();
    cTransaction tx;
    const bool ok = exec(QStringLiteral(
                        "INSERT INTO SCRATCH_TICKETS SELECT rowid, TT_DATASETID || ' - ' || TT_CURLOC, TT_DURATION, "
                        "TT_CALLERLOC, TT_RECEIVLOC, "
                        "TT_TIME, TT_SERVID FROM TRAFFICTICKETS WHERE TT_SESID = %1 "
                        "ORDER BY TT_DATASETID,TT_CALLERLOC,TT_RECEIVLOC")
                            .arg(kSession)) &&
                    tx.Commit();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    exec(QStringLiteral("DROP TABLE SCRATCH_TICKETS"));
    return ok ? ms : -1;
}

bool report(const char* name, double value, double limit)
{
    const bool pass = value >= 0 && value <= limit;
    std::printf("%s %.2f (target <= %.2f) %s\n", name, value, limit, pass ? "PASS" : "FAIL");
    return pass;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QList<qint64> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << std::atoll(argv[i]);
    if (sizes.isEmpty())
        sizes = {100000, 1000000};

    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path() + QStringLiteral("/settings"));
    qorErrors::OpenErrLog(dir.path());
    qorModule::gDBPath = dir.path();
    qorModule::gLangID = 1;
    qorModule::gDebug = QStringLiteral("0");
    if (!gConn.StartConn()) {
        std::fprintf(stderr, "bench_reports: cannot create the database\n");
        return 1;
    }
    qorDB::FillConst();
    exec(QStringLiteral("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_TRAFFIC, SE_ACCOUNTANCY) VALUES (2, 'Bench', 1, 2)"));
    qorSession::gSessionID = kSession;
    qorSession::gTrafficMethod = 1;
    qorSession::gAccountancy = 2;
    qorSession::gUserName = QStringLiteral("bench");

    bool allPass = true;
    for (qint64 n : sizes) {
        exec(QStringLiteral("DELETE FROM TRAFFICTICKETS"));
        exec(QStringLiteral("DELETE FROM RPTS_TICKETLIST"));
        if (!generateTickets(n)) {
            std::fprintf(stderr, "bench_reports: cannot generate %lld tickets\n", (long long)n);
            return 1;
        }
        // Best of two each, so that neither pays for a cold cache.
        double reference = -1;
        double ms = -1;
        bool prepared = true;
        for (int run = 0; run < 2; ++run) {
            const double r = referenceCopy();
            reference = reference < 0 || r < reference ? r : reference;
            QElapsedTimer t;
            t.start();
            prepared &= qorReport::Launch(QStringLiteral("TicketReport"));
            const double p = double(t.nsecsElapsed()) / 1e6;
            ms = ms < 0 || p < ms ? p : ms;
        }
        QVariant rows;
        gConn.GetValue(QStringLiteral("SELECT COUNT(*) FROM RPTS_TICKETLIST"), rows);
        if (!prepared || rows.toLongLong() != n || reference < 0) {
            std::fprintf(stderr, "bench_reports: the preparation of %lld tickets failed\n", (long long)n);
            return 1;
        }
        std::printf("tickets.prepare.%lld.ms %.0f (reference %.0f)\n", (long long)n, ms, reference);
        allPass &= report(qPrintable(QStringLiteral("tickets.prepare.%1.ratio").arg(n)), ms / reference, 5.0);
    }

    gConn.EndConn();
    qorDatabase::CloseShared();
    qorErrors::CloseErrLog();
    return allPass ? 0 : 1;
}
