// The ticket report at scale, in a temporary database made as at first start.
//
// - tickets.prepare.<n>.ratio: PrepareTicketData on n generated tickets
//   against one INSERT ... SELECT copying the same rows, in the same order,
//   into a scratch table (target: at most 5 times).
// - tickets.pdf.100000.ratio: the ticket report of 10^5 rows saved as PDF
//   against a bare loop drawing the same texts at the same places into a
//   QPdfWriter (target: at most 1.5 times).
// - tickets.pdf.rss.growth.mb: the peak memory of a process saving the
//   report of 10^5 rows, less that of one saving 10^4 (target: 20 MB).
// - tickets.preview.100000: Qt's preview keeps every page it shows: its time
//   and peak memory, for information.
//
// Usage: bench_reports [tickets ...]   (default: 100000 1000000)
//        bench_reports --pdf <n> | --preview <n>   (one measure, in a child)

#include "ReportRenderer.h"
#include "ReportWindow.h"
#include "cConn.h"
#include "cStatement.h"
#include "qorClientDE.h"
#include "qorDB.h"
#include "qorDatabase.h"
#include "qorErrors.h"
#include "qorReport.h"
#include "qorSession.h"
#include "qorSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/resource.h>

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
    const QString sql =
        QStringLiteral(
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
    const bool ok =
        exec(
            QStringLiteral("INSERT INTO SCRATCH_TICKETS SELECT rowid, TT_DATASETID || ' - ' || TT_CURLOC, TT_DURATION, "
                           "TT_CALLERLOC, TT_RECEIVLOC, "
                           "TT_TIME, TT_SERVID FROM TRAFFICTICKETS WHERE TT_SESID = %1 "
                           "ORDER BY TT_DATASETID,TT_CALLERLOC,TT_RECEIVLOC")
                .arg(kSession)) &&
        tx.Commit();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    exec(QStringLiteral("DROP TABLE SCRATCH_TICKETS"));
    return ok ? ms : -1;
}

// The peak resident memory of this process, in MB.
double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The same texts as the ticket report's detail rows at the same places, with
// the same font, and the page footer, into a PDF: no layout, no
// measuring, no formatting beyond the text of each value.
double bareLoop(const qorReport::Report& report, const QString& path)
{
    QElapsedTimer t;
    t.start();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(report.pageLayout);
        QPainter p(&writer);
        QFont font = QGuiApplication::font();
        font.setPointSizeF(8);
        font.setStyleStrategy(QFont::PreferNoShaping);
        p.setFont(font);
        const double pxPerMm = writer.logicalDpiY() / 25.4;
        const double width = writer.width();
        const qorReport::Pagination pg =
            qorReport::Paginate(report, QSizeF(width / pxPerMm, writer.height() / pxPerMm));
        const double x[] = {0, 0.18, 0.27, 0.435, 0.60, 0.69};
        const int columns[] = {1, 2, 3, 4, 5, 6};
        const double ascent = QFontMetricsF(font, &writer).ascent();
        qorClientDE::Recordset rs(QStringLiteral("TicketRep"));
        double y = (report.layout.reportHeader.height + report.layout.pageHeader.height) * pxPerMm;
        qint64 onPage = 0;
        int page = 1;
        while (rs.Next()) {
            if (onPage == (page == 1 ? pg.firstPageRows : pg.otherPageRows)) {
                p.drawText(QPointF(width / 2, writer.height() - 3 * pxPerMm),
                           QStringLiteral("Page %1 of %2").arg(page).arg(pg.pages));
                writer.newPage();
                ++page;
                onPage = 0;
                y = report.layout.pageHeader.height * pxPerMm;
            }
            for (int c = 0; c < 6; ++c)
                p.drawText(QPointF(x[c] * width, y + ascent), rs.Text(columns[c]));
            y += report.layout.detail.height * pxPerMm;
            ++onPage;
        }
    }
    if (!file.commit())
        return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

bool report(const char* name, double value, double limit)
{
    const bool pass = value >= 0 && value <= limit;
    std::printf("%s %.2f (target <= %.2f) %s\n", name, value, limit, pass ? "PASS" : "FAIL");
    return pass;
}

// A database made as at first start in `dir`, with the benchmark's session.
bool openDatabase(const QTemporaryDir& dir)
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path() + QStringLiteral("/settings"));
    qorErrors::OpenErrLog(dir.path());
    qorModule::gDBPath = dir.path();
    qorModule::gLangID = 1;
    qorModule::gDebug = QStringLiteral("0");
    if (!gConn.StartConn()) {
        std::fprintf(stderr, "bench_reports: cannot create the database\n");
        return false;
    }
    qorDB::FillConst();
    exec(
        QStringLiteral("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_TRAFFIC, SE_ACCOUNTANCY) VALUES (2, 'Bench', 1, 2)"));
    qorSession::gSessionID = kSession;
    qorSession::gTrafficMethod = 1;
    qorSession::gAccountancy = 2;
    qorSession::gUserName = QStringLiteral("bench");
    return true;
}

void closeDatabase()
{
    gConn.EndConn();
    qorDatabase::CloseShared();
    qorErrors::CloseErrLog();
}

// One measure in this process (a child of the main run): prints
// "<report ms> <bare loop ms> <peak MB>" for --pdf, "<ms> <peak MB> <pages>"
// for --preview.
int child(const QString& mode, qint64 n)
{
    QTemporaryDir dir;
    if (!openDatabase(dir) || !generateTickets(n) || !qorReport::Launch(QStringLiteral("TicketReport")))
        return 1;
    if (mode == QLatin1String("--pdf")) {
        const qorReport::Report r = qorReport::BuildReport(qorReport::TicketRep());
        // Best of two each, taken in turns.
        double ms = -1;
        double bare = -1;
        double peak = 0;
        for (int run = 0; run < 2; ++run) {
            QElapsedTimer t;
            t.start();
            if (!qorReport::WritePdf(r, dir.filePath(QStringLiteral("report.pdf"))))
                return 1;
            const double m = double(t.nsecsElapsed()) / 1e6;
            ms = ms < 0 || m < ms ? m : ms;
            if (run == 0)
                peak = peakRssMb();
            const double b = bareLoop(r, dir.filePath(QStringLiteral("bare.pdf")));
            if (b < 0)
                return 1;
            bare = bare < 0 || b < bare ? b : bare;
        }
        std::printf("%.1f %.1f %.1f\n", ms, bare, peak);
    } else {
        QElapsedTimer t;
        t.start();
        auto* window = new ReportWindow(QStringLiteral("TicketReport"));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        QCoreApplication::processEvents();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        const int pages = window->findChild<QPrintPreviewWidget*>()->pageCount();
        std::printf("%.1f %.1f %d\n", ms, peakRssMb(), pages);
        delete window;
    }
    closeDatabase();
    return 0;
}

// Runs one measure in a child process; its numbers, empty on failure.
QList<double> measure(const QString& mode, qint64 n)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {mode, QString::number(n)});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "bench_reports: %s %lld failed: %s\n", qPrintable(mode), (long long)n,
                     p.readAllStandardError().constData());
        return {};
    }
    QList<double> out;
    for (const QByteArray& part : p.readAllStandardOutput().trimmed().split(' '))
        out << part.toDouble();
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (argc == 3 && (qstrcmp(argv[1], "--pdf") == 0 || qstrcmp(argv[1], "--preview") == 0))
        return child(QString::fromLatin1(argv[1]), std::atoll(argv[2]));
    QList<qint64> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << std::atoll(argv[i]);
    if (sizes.isEmpty())
        sizes = {100000, 1000000};

    QTemporaryDir dir;
    if (!openDatabase(dir))
        return 1;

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
    closeDatabase();

    // Saving the report as PDF, each size in a process of its own so that
    // its peak memory is its own.
    const QList<double> small = measure(QStringLiteral("--pdf"), 10000);
    const QList<double> large = measure(QStringLiteral("--pdf"), 100000);
    if (small.size() != 3 || large.size() != 3)
        return 1;
    std::printf("tickets.pdf.100000.ms %.0f (bare loop %.0f)\n", large[0], large[1]);
    allPass &= report("tickets.pdf.100000.ratio", large[0] / large[1], 1.5);
    std::printf("tickets.pdf.rss.mb 10000: %.1f, 100000: %.1f\n", small[2], large[2]);
    allPass &= report("tickets.pdf.rss.growth.mb", large[2] - small[2], 20.0);

    const QList<double> preview = measure(QStringLiteral("--preview"), 100000);
    if (preview.size() == 3)
        std::printf("tickets.preview.100000 %.0f ms, peak %.1f MB, %.0f pages (no target)\n", preview[0], preview[1],
                    preview[2]);
    return allPass ? 0 : 1;
}
