// Big sessions: Save As and Delete of a session of a million call tickets in
// 40 data sets and in one data set, each against the sqlite3 tool doing the
// same by hand on a copy of the same database in the same run, and the
// data-set list of the ticket forms at 1M and 3M tickets.
//
//   saveas   SaveAsSession through the program's own code, against one
//            hand-written INSERT ... SELECT of the session's tickets (new
//            session, fresh data-set ids) after the header's copy, in one
//            transaction; best of 2 rounds, each on fresh copies of the file.
//   delete   DeleteSessioninDB of that copy, against its DELETE by hand
//            (tickets, then the header, in one transaction).
//   longest  For the session of one data set: the longest stretch in which
//            the command reported no progress step (from its start to the
//            first step, between two steps, from the last step to its end),
//            the time the window can neither repaint nor answer Cancel.
//   rss      For the session of one data set: the resident memory of a
//            process of its own (as the program is after its start) after
//            Save As, or Delete, of the session less before it, the database
//            open in both. The command's page cache grows with the tickets;
//            once the command is over, the program is back near its size.
//   list     qorTraffic::DatasetList at 1M and at 3M tickets against the same
//            list of a session of the same 40 data sets holding 1,000
//            tickets, best of 200 each. A list that reads the data sets and
//            not the tickets stays flat: the walk's few look-ups per data set
//            each descend one or two more levels of the index between 1,000
//            and 3M tickets, so the big session's list stays within 2x of the
//            small one's, where a scan of every ticket would take a thousand
//            times as long (the scan's time is printed beside it). The 3M
//            list must also open at once as a user sees it: within 100 ms.
//
// Usage: bench_sessions [tickets]        (default 1000000; the big list 3x)
//        bench_sessions --memory saveas|delete <folder>   (run by the bench)

#include "BenchSupport.h"

#include "cConn.h"
#include "qorDatabase.h"
#include "qorErrors.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorTraffic.h"
#include "qorUI.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace bench;

namespace {

constexpr int kSession = 2;
constexpr int kDatasets = 40;
constexpr int kRounds = 2;
constexpr int kListRuns = 200;

// The Save As dialog answered with a name; nothing else is shown and the
// progress is never cancelled (a bench has no user). The progress steps are
// timed.
class BenchUI final : public qorUI::UserInteraction {
public:
    // Starts timing a command: the longest stretch without a step since.
    void Start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
    }
    // Ends it: the longest stretch in seconds.
    double Stop()
    {
        lap();
        return double(m_longest) / 1e9;
    }
    bool StepProgress(qint64) override
    {
        lap();
        return true;
    }

    void MsgBox(const QString& text, const QString&, qorUI::Icon) override
    {
        std::fprintf(stderr, "bench_sessions: message: %s\n", qPrintable(text));
    }
    bool AskYesNo(const QString&, const QString&, bool d) override { return d; }
    QString GetOpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString GetSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    int ShowForm(const QString& name, const QString&, bool, const QVariantMap&) override
    {
        if (name != QLatin1String("frmSaveAsSession"))
            return -1;
        qorSession::gNewSessionName = QStringLiteral("Copy");
        qorSession::gNewSessionPrivate = false;
        return 1;
    }
    void EndProgram(int) override {}

private:
    void lap()
    {
        if (!m_clock.isValid())
            return;
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

BenchUI* gUI = nullptr;

// A database made as at first start in `dir` with session 2 holding
// `tickets` tickets in `datasets` data sets (in the order an import writes
// them), and session 3 a tenth as many in 5 data sets of its own.
bool makeStudy(const QString& dir, qint64 tickets, int datasets = kDatasets)
{
    if (!makeDatabase(dir))
        return false;
    const QString file = QDir(dir).filePath(QLatin1String(qorDatabase::kFileName));
    const QString fill = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
        "INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID, TT_CURLOC, TT_DURATION, TT_CALLERLOC, TT_RECEIVLOC, "
        "TT_TIME, TT_SERVID, TT_CAP_CALLER, TT_CAP_CALLED) "
        "SELECT %2, %3 + i * %4 / %1, 'Location ' || (i * %4 / %1), 7, 'L' || (i * 7919 % 397), "
        "'R' || (i * 104729 % 389), (i % 3600 + 1) / 86400.0, 1 + i % 16, i % 2, (i / 2) % 2 FROM n");
    return runOnFile(file, QStringLiteral("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_TRAFFIC, SE_ACCOUNTANCY) "
                                          "VALUES (2, 'Bench', 1, 2), (3, 'Other', 1, 2)")) &&
           runOnFile(file, fill.arg(tickets).arg(kSession).arg(1).arg(datasets)) &&
           runOnFile(file, fill.arg(std::max<qint64>(1, tickets / 10)).arg(3).arg(datasets + 1).arg(5));
}

bool copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

double secondsSince(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// The tickets of a session and how many of its data-set ids another session
// uses too.
struct Copied {
    qint64 tickets = -1;
    qint64 datasets = -1;
    qint64 shared = -1;
};

Copied copiedSession(const QString& file)
{
    const QString copy = QStringLiteral("(SELECT MAX(SE_ID) FROM T_SESSION)");
    Copied c;
    c.tickets = numberOnFile(file, QStringLiteral("SELECT COUNT(*) FROM TRAFFICTICKETS WHERE TT_SESID = ") + copy);
    c.datasets = numberOnFile(
        file, QStringLiteral("SELECT COUNT(DISTINCT TT_DATASETID) FROM TRAFFICTICKETS WHERE TT_SESID = ") + copy);
    c.shared = numberOnFile(file, QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT TT_DATASETID FROM "
                                                 "TRAFFICTICKETS WHERE TT_SESID = %1 INTERSECT SELECT DISTINCT "
                                                 "TT_DATASETID FROM TRAFFICTICKETS WHERE TT_SESID <> %1)")
                                      .arg(copy));
    return c;
}

struct Round {
    double saveAs = 0;
    double saveAsByHand = 0;
    double del = 0;
    double delByHand = 0;
    double saveAsLongest = 0; // the longest stretch without a progress step
    double delLongest = 0;
};

// One round on fresh copies of `study`: ours in `dirA`, by hand in `dirB`.
bool saveAsAndDelete(const QString& study, const QString& dirA, const QString& dirB, const QString& scratch,
                     qint64 tickets, int datasets, bool handFirst, Round& r)
{
    const QString dbA = QDir(dirA).filePath(QLatin1String(qorDatabase::kFileName));
    const QString dbB = QDir(dirB).filePath(QLatin1String(qorDatabase::kFileName));
    if (!copyFile(study, dbA) || !copyFile(study, dbB)) {
        std::fprintf(stderr, "bench_sessions: cannot copy the database\n");
        return false;
    }

    const QString saveAsScript = scratch + QStringLiteral("/saveas.sql");
    writeText(saveAsScript,
              QStringLiteral("BEGIN;\n"
                             "INSERT INTO T_SESSION (SE_TIMESTAMP, SE_NAME, SE_TRAFFIC, SE_ACCOUNTANCY) "
                             "SELECT '2024-01-01 00:00:00', 'Copy', SE_TRAFFIC, SE_ACCOUNTANCY FROM T_SESSION "
                             "WHERE SE_ID = %1;\n"
                             "INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID, TT_CURLOC, TT_DURATION, "
                             "TT_CALLERLOC, TT_RECEIVLOC, TT_TIME, TT_SERVID, TT_CAP_CALLER, TT_CAP_CALLED) "
                             "SELECT (SELECT MAX(SE_ID) FROM T_SESSION), TT_DATASETID + (SELECT MAX(TT_DATASETID) "
                             "FROM TRAFFICTICKETS), TT_CURLOC, TT_DURATION, TT_CALLERLOC, TT_RECEIVLOC, TT_TIME, "
                             "TT_SERVID, TT_CAP_CALLER, TT_CAP_CALLED FROM TRAFFICTICKETS WHERE TT_SESID = %1;\n"
                             "COMMIT;\n")
                  .arg(kSession));
    const QString deleteScript = scratch + QStringLiteral("/delete.sql");
    writeText(deleteScript, QStringLiteral("BEGIN;\n"
                                           "DELETE FROM TRAFFICTICKETS WHERE TT_SESID = (SELECT MAX(SE_ID) FROM "
                                           "T_SESSION);\n"
                                           "DELETE FROM T_SESSION WHERE SE_ID = (SELECT MAX(SE_ID) FROM T_SESSION);\n"
                                           "COMMIT;\n"));

    auto byHand = [&](const QString& script, double& seconds) {
        const Run run = spawn({sqlite3Tool(), QStringLiteral("-bail"), dbB}, script, QStringLiteral("/dev/null"));
        seconds = run.seconds;
        return run.ok;
    };
    int copyId = 0;
    auto ours = [&] {
        if (!openDatabase(dirA))
            return false;
        qorSession::gSessionID = kSession;
        QElapsedTimer t;
        t.start();
        gUI->Start();
        copyId = qorSession::SaveAsSession();
        r.saveAsLongest = gUI->Stop();
        r.saveAs = secondsSince(t);
        closeDatabase();
        return copyId > 3;
    };
    const bool saved =
        handFirst ? byHand(saveAsScript, r.saveAsByHand) && ours() : ours() && byHand(saveAsScript, r.saveAsByHand);
    if (!saved) {
        std::fprintf(stderr, "bench_sessions: a Save As failed\n");
        return false;
    }
    const Copied a = copiedSession(dbA);
    const Copied b = copiedSession(dbB);
    if (a.tickets != tickets || b.tickets != tickets || a.datasets != datasets || b.datasets != datasets ||
        a.shared != 0 || b.shared != 0) {
        std::fprintf(stderr,
                     "bench_sessions: the copies differ from the session (ours %lld tickets in %lld data sets, "
                     "%lld shared; by hand %lld in %lld, %lld shared)\n",
                     static_cast<long long>(a.tickets), static_cast<long long>(a.datasets),
                     static_cast<long long>(a.shared), static_cast<long long>(b.tickets),
                     static_cast<long long>(b.datasets), static_cast<long long>(b.shared));
        return false;
    }

    auto oursDelete = [&] {
        if (!openDatabase(dirA))
            return false;
        QElapsedTimer t;
        t.start();
        gUI->Start();
        const bool done = qorSession::DeleteSessioninDB(QString::number(copyId));
        r.delLongest = gUI->Stop();
        r.del = secondsSince(t);
        closeDatabase();
        return done;
    };
    const bool deleted = handFirst ? byHand(deleteScript, r.delByHand) && oursDelete()
                                   : oursDelete() && byHand(deleteScript, r.delByHand);
    const QString left = QStringLiteral("SELECT COUNT(*) FROM TRAFFICTICKETS");
    const qint64 expected = tickets + std::max<qint64>(1, tickets / 10);
    if (!deleted || numberOnFile(dbA, left) != expected || numberOnFile(dbB, left) != expected) {
        std::fprintf(stderr, "bench_sessions: a delete failed\n");
        return false;
    }
    QFile::remove(dbA);
    QFile::remove(dbB);
    return true;
}

// The process's resident memory in MB; -1 when it cannot be read.
double residentMb()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return -1;
    long long size = 0;
    long long resident = -1;
    const int read = std::fscanf(f, "%lld %lld", &size, &resident);
    std::fclose(f);
    if (read != 2 || resident < 0)
        return -1;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// `bench_sessions --memory <command> <folder>`: Save As ("saveas") or Delete
// ("delete") of session 2 of the database in the folder, in this process of
// its own; prints the resident MB before and after the command.
int memoryRun(const QString& command, const QString& dir)
{
    if (!openDatabase(dir))
        return 1;
    qorSession::gSessionID = kSession;
    const double before = residentMb();
    const bool done = command == QLatin1String("saveas") ? qorSession::SaveAsSession() > 3
                                                         : qorSession::DeleteSessioninDB(QString::number(kSession));
    const double after = residentMb();
    closeDatabase();
    if (!done || before < 0 || after < 0)
        return 1;
    std::printf("%.1f %.1f\n", before, after);
    return 0;
}

// What `command` leaves in the resident memory of a process of its own, run
// on a fresh copy of `file` in `dir`: MB after it less before it.
bool memoryGrowth(const QString& file, const QString& dir, const QString& scratch, const char* command, double& mb)
{
    const QString db = QDir(dir).filePath(QLatin1String(qorDatabase::kFileName));
    const QString out = scratch + QStringLiteral("/memory.txt");
    if (!copyFile(file, db))
        return false;
    const Run run = spawn({QCoreApplication::applicationFilePath(), QStringLiteral("--memory"),
                           QLatin1String(command), dir},
                          QString(), out);
    QFile::remove(db);
    QFile f(out);
    if (!run.ok || !f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_sessions: the %s in a process of its own failed\n", command);
        return false;
    }
    const QStringList values = QString::fromUtf8(f.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool before = false;
    bool after = false;
    const double rssBefore = values.value(0).toDouble(&before);
    const double rssAfter = values.value(1).trimmed().toDouble(&after);
    if (!before || !after)
        return false;
    std::fprintf(stderr, "%s in a process of its own: resident %.1f MB before, %.1f MB after (peak %.1f MB)\n",
                 command, rssBefore, rssAfter, double(run.maxRssKb) / 1024.0);
    mb = rssAfter - rssBefore;
    return true;
}

struct List {
    double best = 0;      // seconds, best of kListRuns
    double scan = 0;      // the scan of every ticket that the list once was
    qsizetype items = -1; // the list's entries
};

bool measureList(const QString& dir, List& l)
{
    if (!openDatabase(dir))
        return false;
    l.best = 1e9;
    for (int i = 0; i < kListRuns; ++i) {
        QElapsedTimer t;
        t.start();
        const QStringList items = qorTraffic::DatasetList(kSession);
        l.best = std::min(l.best, secondsSince(t));
        l.items = items.size();
    }
    QElapsedTimer t;
    t.start();
    QVariant n;
    gConn.GetValue(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT TT_DATASETID, TT_CURLOC FROM "
                                  "TRAFFICTICKETS WHERE TT_SESID = ?)"),
                   n, {kSession});
    l.scan = secondsSince(t);
    closeDatabase();
    return l.items == kDatasets && n.toLongLong() == kDatasets;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qorModule::gLangID = 1;
    qorModule::gDebug = QStringLiteral("0");
    qorSession::gUserID = 1;

    QTemporaryDir tmp;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, tmp.path() + QStringLiteral("/settings"));
    qorErrors::OpenErrLog(tmp.path());
    BenchUI ui;
    gUI = &ui;
    qorUI::SetUserInteraction(&ui);
    if (argc == 4 && qstrcmp(argv[1], "--memory") == 0)
        return memoryRun(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    const qint64 tickets = argc > 1 ? std::max(1000LL, std::atoll(argv[1])) : 1000000;
    auto folder = [&](const char* name) {
        const QString dir = tmp.path() + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(dir);
        return dir;
    };
    const QString study = folder("study");
    const QString small = folder("small");
    const QString big = folder("big");
    const QString dirA = folder("ours");
    const QString dirB = folder("byhand");
    QElapsedTimer made;
    made.start();
    if (!makeStudy(study, tickets) || !makeStudy(small, 1000)) {
        std::fprintf(stderr, "bench_sessions: cannot make the databases\n");
        return 1;
    }
    std::fprintf(stderr, "made: %lld tickets in %d data sets in %.1f s\n", static_cast<long long>(tickets), kDatasets,
                 secondsSince(made));
    const QString studyFile = QDir(study).filePath(QLatin1String(qorDatabase::kFileName));

    // --- Save As and Delete ----------------------------------------------------
    // The best times of the rounds, and the longest stretch of any round.
    auto rounds = [&](const QString& file, int datasets, Round& best) {
        best = Round{1e9, 1e9, 1e9, 1e9, 0, 0};
        for (int i = 0; i < kRounds; ++i) {
            Round r;
            if (!saveAsAndDelete(file, dirA, dirB, tmp.path(), tickets, datasets, i % 2 == 1, r))
                return false;
            std::fprintf(stderr,
                         "%d data set(s), round %d: Save As %.3f s (longest without a step %.0f ms), by hand %.3f s; "
                         "Delete %.3f s (longest %.0f ms), by hand %.3f s\n",
                         datasets, i + 1, r.saveAs, r.saveAsLongest * 1e3, r.saveAsByHand, r.del, r.delLongest * 1e3,
                         r.delByHand);
            best.saveAs = std::min(best.saveAs, r.saveAs);
            best.saveAsByHand = std::min(best.saveAsByHand, r.saveAsByHand);
            best.del = std::min(best.del, r.del);
            best.delByHand = std::min(best.delByHand, r.delByHand);
            best.saveAsLongest = std::max(best.saveAsLongest, r.saveAsLongest);
            best.delLongest = std::max(best.delLongest, r.delLongest);
        }
        return true;
    };
    Round best;
    if (!rounds(studyFile, kDatasets, best))
        return 1;
    // The common case: the tickets of one ticket file, one data set.
    const QString one = folder("one");
    made.restart();
    if (!makeStudy(one, tickets, 1)) {
        std::fprintf(stderr, "bench_sessions: cannot make the database of one data set\n");
        return 1;
    }
    std::fprintf(stderr, "made: %lld tickets in one data set in %.1f s\n", static_cast<long long>(tickets),
                 secondsSince(made));
    Round single;
    const QString oneFile = QDir(one).filePath(QLatin1String(qorDatabase::kFileName));
    if (!rounds(oneFile, 1, single))
        return 1;
    double saveAsRss = 0;
    double deleteRss = 0;
    if (!memoryGrowth(oneFile, dirA, tmp.path(), "saveas", saveAsRss) ||
        !memoryGrowth(oneFile, dirA, tmp.path(), "delete", deleteRss))
        return 1;
    QFile::remove(oneFile);

    // --- The data-set list -------------------------------------------------------
    List atSmall;
    List atStudy;
    List atBig;
    made.restart();
    if (!makeStudy(big, 3 * tickets)) {
        std::fprintf(stderr, "bench_sessions: cannot make the big database\n");
        return 1;
    }
    std::fprintf(stderr, "made: %lld tickets in %.1f s\n", static_cast<long long>(3 * tickets), secondsSince(made));
    if (!measureList(small, atSmall) || !measureList(study, atStudy) || !measureList(big, atBig)) {
        std::fprintf(stderr, "bench_sessions: a data-set list is wrong\n");
        return 1;
    }
    std::fprintf(stderr, "list: 1,000 tickets %.3f ms, %lld %.3f ms (scan %.1f ms), %lld %.3f ms (scan %.1f ms)\n",
                 atSmall.best * 1e3, static_cast<long long>(tickets), atStudy.best * 1e3, atStudy.scan * 1e3,
                 static_cast<long long>(3 * tickets), atBig.best * 1e3, atBig.scan * 1e3);

    bool pass = true;
    pass &= report("sessions.saveas.ratio", best.saveAs / best.saveAsByHand, 1.3);
    pass &= report("sessions.delete.ratio", best.del / best.delByHand, 1.3);
    pass &= report("sessions.saveas.one_dataset.ratio", single.saveAs / single.saveAsByHand, 1.3);
    pass &= report("sessions.delete.one_dataset.ratio", single.del / single.delByHand, 1.3);
    pass &= report("sessions.saveas.one_dataset.longest_ms", single.saveAsLongest * 1e3, 500, "%.0f");
    pass &= report("sessions.delete.one_dataset.longest_ms", single.delLongest * 1e3, 500, "%.0f");
    pass &= report("sessions.saveas.one_dataset.rss_growth_mb", saveAsRss, 40, "%.0f");
    pass &= report("sessions.delete.one_dataset.rss_growth_mb", deleteRss, 40, "%.0f");
    pass &= report("sessions.datasetlist.1m.ratio", atStudy.best / atSmall.best, 2.0);
    pass &= report("sessions.datasetlist.3m.ratio", atBig.best / atSmall.best, 2.0);
    pass &= report("sessions.datasetlist.3m_ms", atBig.best * 1e3, 100, "%.1f");
    qorUI::SetUserInteraction(nullptr);
    qorErrors::CloseErrLog();
    return pass ? 0 : 1;
}
