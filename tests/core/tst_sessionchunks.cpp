// Save As and Delete of a session whose tickets are all in one data set: the
// progress opens before the tickets are counted, and the count and the work
// go in chunks, with a progress step after each, so that the window repaints
// and Cancel answers within the data set too; a cancel at any chunk says so
// before it rolls the whole command back; the copy is the source's, chunk or
// not; the command has the page cache it needs and gives it and its memory
// back.

#include "TestEnv.h"
#include "cConn.h"
#include "qorDatabase.h"
#include "qorSession.h"
#include "qorSession_p.h"
#include "qorTrans.h"

#include <QSqlDriver>
#include <QtTest>

#include <sqlite3.h>

using namespace qorSession;

namespace {

constexpr int kSource = 5;
constexpr int kOther = 6;
constexpr qint64 kTickets = 100;
// The step of every table before the tickets' own (TRAFFICTICKETS is the
// 18th of the 20 per-session tables), and the steps of all tables.
constexpr int kTablesBeforeTickets = 17;
constexpr int kTables = 20;

const QString kTicketColumns = QStringLiteral("TT_CURLOC, TT_DURATION, TT_CALLERLOC, TT_RECEIVLOC, TT_TIME, "
                                              "TT_SERVID, TT_CAP_CALLER, TT_CAP_CALLED");

// `n` tickets of `session` in data set `dataset`, their locations
// interleaved: "Capital" and "CAPITAL" (one location to the index), none,
// and "Port".
void addTickets(const TestEnv& env, int session, int dataset, qint64 n)
{
    QVERIFY(env.exec(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
        "INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID, TT_CURLOC, TT_DURATION, TT_CALLERLOC, TT_RECEIVLOC, "
        "TT_TIME, TT_SERVID, TT_CAP_CALLER, TT_CAP_CALLED) "
        "SELECT ?, ?, CASE i % 4 WHEN 0 THEN 'Capital' WHEN 1 THEN 'CAPITAL' WHEN 2 THEN NULL ELSE 'Port' END, 7, "
        "'L' || (i * 7919 % 97), 'R' || i, (i % 3600 + 1) / 86400.0, i % 16, i % 2, (i / 2) % 2 FROM n",
        {n, session, dataset}));
}

// Session 5 with kTickets tickets in the one data set 41, and session 6
// beside it with tickets of its own.
void addSessions(const TestEnv& env, qint64 tickets = kTickets)
{
    QVERIFY(env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_TRAFFIC, SE_ACCOUNTANCY) VALUES "
                     "(?, 'Source', 1, 2), (?, 'Other', 1, 2)",
                     {kSource, kOther}));
    QVERIFY(env.exec("INSERT INTO TRAFFICVOLUME (TV_SESID, TV_METHOD, TV_SERVID, TV_AMOUNT) VALUES (?, 1, 1, 12.5)",
                     {kSource}));
    addTickets(env, kSource, 41, tickets);
    addTickets(env, kOther, 50, 9);
}

int ticketsOf(const TestEnv& env, int session)
{
    return env.count("TRAFFICTICKETS", "TT_SESID = " + QString::number(session));
}

// The tickets of a session without their session and data set, sorted.
QList<QVariantList> ticketContent(const TestEnv& env, int session)
{
    return env.rows("SELECT " + kTicketColumns + " FROM TRAFFICTICKETS WHERE TT_SESID = ? ORDER BY TT_RECEIVLOC",
                    {session});
}

// Every row of the tables the commands touch here, one by one.
QList<QVariantList> everything(const TestEnv& env)
{
    return env.rows("SELECT rowid, * FROM TRAFFICTICKETS ORDER BY rowid") +
           env.rows("SELECT * FROM T_SESSION ORDER BY SE_ID") +
           env.rows("SELECT * FROM TRAFFICVOLUME ORDER BY TV_SESID, TV_METHOD, TV_SERVID");
}

qint64 cacheSize(const TestEnv& env)
{
    return env.scalar("PRAGMA cache_size").toLongLong();
}

// The bytes of memory that the shared connection's page cache holds.
qint64 cacheMemory()
{
    const QVariant handle = qorDatabase::Shared().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return -1;
    int now = 0;
    int highest = 0;
    sqlite3_db_status(*static_cast<sqlite3* const*>(handle.data()), SQLITE_DBSTATUS_CACHE_USED, &now, &highest, 0);
    return now;
}

// The maximum of the progress once the tickets were counted; -1 when it was
// never set.
qint64 countedMaximum(const TestEnv& env)
{
    const qsizetype at = env.ui.kinds().indexOf("ProgressMaximum");
    return at < 0 ? -1 : env.ui.events.at(at).properties.value("maximum").toLongLong();
}

// The progress calls of a command that ran to its end, in order.
const QStringList kProgressDone{"BeginProgress", "ProgressMaximum", "EndProgress"};

// The progress calls recorded, in order.
QStringList progressCalls(const TestEnv& env)
{
    QStringList out = env.ui.kinds();
    out.removeIf([](const QString& kind) { return !kind.contains(QLatin1String("Progress")); });
    return out;
}

void playSaveAs(TestEnv& env, const QString& name)
{
    env.ui.formHandlers["frmSaveAsSession"] = [name](const QString&, const QVariantMap&) {
        gNewSessionName = name;
        gNewSessionPrivate = false;
        return 1;
    };
}

// The steps 1..n in order.
QList<qint64> stepsUpTo(qint64 n)
{
    QList<qint64> out;
    for (qint64 i = 1; i <= n; ++i)
        out << i;
    return out;
}

qint64 chunksOf(qint64 tickets, qint64 chunk)
{
    return (tickets + chunk - 1) / chunk;
}

// The steps of the count: one per whole chunk, nothing done yet.
QList<qint64> countSteps(qint64 tickets, qint64 chunk)
{
    return QList<qint64>(tickets / chunk, 0);
}

} // namespace

class TestSessionChunks : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void saveAsStepsWithinTheDataSet_data();
    void saveAsStepsWithinTheDataSet();
    void deleteStepsWithinTheDataSet_data();
    void deleteStepsWithinTheDataSet();
    void cancelWithinTheDataSetUndoesAll_data();
    void cancelWithinTheDataSetUndoesAll();
    void failureWithinTheDataSetUndoesAll_data();
    void failureWithinTheDataSetUndoesAll();
    void copySessioninDBGoesByChunksToo();
    void theCommandsHaveTheCacheTheyNeed_data();
    void theCommandsHaveTheCacheTheyNeed();
    void aSmallSessionKeepsTheCacheAsItIs();
};

void TestSessionChunks::init()
{
    gSessionID = 1;
    gUserID = 1;
    gUserName = QStringLiteral("admin");
    gNewSessionName.clear();
    gNewSessionPrivate = false;
    detail::gTicketChunk = 7;
}

void TestSessionChunks::cleanup()
{
    detail::gTicketChunk = detail::kTicketChunk;
}

void TestSessionChunks::saveAsStepsWithinTheDataSet_data()
{
    QTest::addColumn<qint64>("chunk");
    QTest::newRow("one ticket a chunk") << qint64(1);
    QTest::newRow("chunks across locations") << qint64(7);
    QTest::newRow("chunks as big as a location") << qint64(25);
    QTest::newRow("all tickets in one chunk") << kTickets;
    QTest::newRow("a chunk beyond the tickets") << qint64(1000);
}

void TestSessionChunks::saveAsStepsWithinTheDataSet()
{
    QFETCH(qint64, chunk);
    TestEnv env;
    addSessions(env);
    detail::gTicketChunk = chunk;
    const auto otherBefore =
        env.rows("SELECT rowid, * FROM TRAFFICTICKETS WHERE TT_SESID <> ? ORDER BY rowid", {kSource});
    const int largestSet = env.scalar("SELECT MAX(TT_DATASETID) FROM TRAFFICTICKETS").toInt();
    // How many tickets the copy holds at each step, read as the step comes,
    // and whether the tickets were counted by then.
    QList<qint64> copied;
    QList<bool> counted;
    env.ui.onStep = [&](qint64) {
        counted << env.ui.kinds().contains("ProgressMaximum");
        copied << env.scalar("SELECT COUNT(*) FROM TRAFFICTICKETS WHERE TT_SESID = (SELECT MAX(SE_ID) FROM "
                             "T_SESSION) AND TT_SESID NOT IN (?, ?)",
                             {kSource, kOther})
                      .toLongLong();
    };
    gSessionID = kSource;
    playSaveAs(env, "Copy");

    const int copy = SaveAsSession();
    QVERIFY(copy > kOther);
    QCOMPARE(env.ui.count("MsgBox"), 0);
    QVERIFY(env.errLogEntries().isEmpty());

    // The progress opens before the count, its size unknown, and steps once a
    // chunk while the tickets are counted; then a step per table and per
    // chunk of tickets, counted so once the tickets are.
    const qint64 chunks = chunksOf(kTickets, chunk);
    const QList<qint64> counting = countSteps(kTickets, chunk);
    QCOMPARE(progressCalls(env), kProgressDone);
    QCOMPARE(env.ui.events.at(env.ui.kinds().indexOf("BeginProgress")).properties.value("maximum").toLongLong(), 0);
    QCOMPARE(countedMaximum(env), kTables + chunks);
    QCOMPARE(env.ui.progressSteps, counting + stepsUpTo(kTables + chunks));
    QCOMPARE(counted, QList<bool>(counting.size(), false) + QList<bool>(kTables + chunks, true));
    // The chunk steps come while the data set is being copied, a chunk apart.
    QList<qint64> expected(counting.size() + kTablesBeforeTickets, 0);
    for (qint64 i = 1; i <= chunks; ++i)
        expected << std::min(i * chunk, kTickets);
    expected << QList<qint64>(kTables - kTablesBeforeTickets, kTickets);
    QCOMPARE(copied, expected);

    // The copy is the source's, in one data set of its own.
    QCOMPARE(ticketContent(env, copy), ticketContent(env, kSource));
    QCOMPARE(env.rows("SELECT DISTINCT TT_DATASETID FROM TRAFFICTICKETS WHERE TT_SESID = ?", {copy}),
             (QList<QVariantList>{{largestSet + 1}}));
    QCOMPARE(env.count("TRAFFICVOLUME", "TV_SESID = " + QString::number(copy)), 1);
    QCOMPARE(
        env.rows("SELECT rowid, * FROM TRAFFICTICKETS WHERE TT_SESID NOT IN (?, ?) ORDER BY rowid", {kSource, copy}),
        otherBefore);
    QCOMPARE(ticketsOf(env, kSource), int(kTickets));
}

void TestSessionChunks::deleteStepsWithinTheDataSet_data()
{
    saveAsStepsWithinTheDataSet_data();
}

void TestSessionChunks::deleteStepsWithinTheDataSet()
{
    QFETCH(qint64, chunk);
    TestEnv env;
    addSessions(env);
    detail::gTicketChunk = chunk;
    const auto otherBefore =
        env.rows("SELECT rowid, * FROM TRAFFICTICKETS WHERE TT_SESID <> ? ORDER BY rowid", {kSource});
    QList<qint64> left;
    env.ui.onStep = [&](qint64) { left << ticketsOf(env, kSource); };

    QVERIFY(DeleteSessioninDB(QString::number(kSource)));
    QCOMPARE(env.ui.count("MsgBox"), 0);
    const qint64 chunks = chunksOf(kTickets, chunk);
    const QList<qint64> counting = countSteps(kTickets, chunk);
    QCOMPARE(progressCalls(env), kProgressDone);
    QCOMPARE(countedMaximum(env), kTables + chunks);
    QCOMPARE(env.ui.progressSteps, counting + stepsUpTo(kTables + chunks));
    QList<qint64> expected(counting.size() + kTablesBeforeTickets, kTickets);
    for (qint64 i = 1; i <= chunks; ++i)
        expected << kTickets - std::min(i * chunk, kTickets);
    expected << QList<qint64>(kTables - kTablesBeforeTickets, 0);
    QCOMPARE(left, expected);

    QCOMPARE(ticketsOf(env, kSource), 0);
    QCOMPARE(env.count("T_SESSION", "SE_ID = " + QString::number(kSource)), 0);
    QCOMPARE(env.rows("SELECT rowid, * FROM TRAFFICTICKETS ORDER BY rowid"), otherBefore);
}

void TestSessionChunks::cancelWithinTheDataSetUndoesAll_data()
{
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<int>("cancelAt");
    const int counting = int(countSteps(kTickets, 7).size());
    const int first = counting + kTablesBeforeTickets + 1;
    const int last = counting + kTablesBeforeTickets + int(chunksOf(kTickets, 7));
    for (const bool saveAs : {true, false}) {
        const char* command = saveAs ? "Save As" : "Delete";
        QTest::addRow("%s, while the tickets are counted", command) << saveAs << counting / 2;
        QTest::addRow("%s, at the first chunk", command) << saveAs << first;
        QTest::addRow("%s, in the middle of the data set", command) << saveAs << (first + last) / 2;
        QTest::addRow("%s, at the last chunk", command) << saveAs << last;
    }
}

void TestSessionChunks::cancelWithinTheDataSetUndoesAll()
{
    QFETCH(bool, saveAs);
    QFETCH(int, cancelAt);
    TestEnv env;
    addSessions(env);
    const auto before = everything(env);
    const qint64 cacheBefore = cacheSize(env);
    int ticketsAtCancel = -1;
    env.ui.onStep = [&](qint64) {
        if (env.ui.progressSteps.size() == cancelAt)
            ticketsAtCancel = env.count("TRAFFICTICKETS");
    };
    // The window says that the command is being cancelled before it is
    // undone.
    int ticketsAtText = -1;
    env.ui.onProgressText = [&](const QString&) { ticketsAtText = env.count("TRAFFICTICKETS"); };
    env.ui.cancelAtStep = cancelAt;
    gSessionID = kSource;

    if (saveAs) {
        playSaveAs(env, "Never");
        QCOMPARE(SaveAsSession(), -1); // the main window keeps the session it had
    } else {
        QVERIFY(!DeleteSessioninDB(QString::number(kSource)));
    }
    // The cancel came while the tickets were counted, nothing done, or
    // within the data set, part of it done.
    const int total = int(kTickets) + 9;
    const bool whileCounting = cancelAt <= countSteps(kTickets, 7).size();
    if (whileCounting)
        QCOMPARE(ticketsAtCancel, total);
    else
        QVERIFY2(saveAs ? ticketsAtCancel > total : ticketsAtCancel < total,
                 qPrintable(QString::number(ticketsAtCancel)));
    QCOMPARE(env.ui.progressSteps.size(), cancelAt);
    QStringList progress{"BeginProgress", "ProgressText", "EndProgress"};
    if (!whileCounting)
        progress.insert(1, "ProgressMaximum");
    QCOMPARE(progressCalls(env), progress);
    QCOMPARE(env.ui.events.at(env.ui.kinds().indexOf("ProgressText")).text,
             QStringLiteral("Cancelling: undoing what was done..."));
    QCOMPARE(ticketsAtText, ticketsAtCancel);

    QCOMPARE(everything(env), before);
    QCOMPARE(env.ui.count("MsgBox"), 0);
    QVERIFY(env.errLogEntries().isEmpty());
    QCOMPARE(cacheSize(env), cacheBefore);
    QVERIFY(!gSessionConn.Quiet());
    QVERIFY(!gSessionConn.Connected());
}

void TestSessionChunks::failureWithinTheDataSetUndoesAll_data()
{
    QTest::addColumn<bool>("saveAs");
    QTest::newRow("Save As") << true;
    QTest::newRow("Delete") << false;
}

void TestSessionChunks::failureWithinTheDataSetUndoesAll()
{
    QFETCH(bool, saveAs);
    TestEnv env;
    addSessions(env);
    const auto before = everything(env);
    // A ticket late in the data set is refused: one of "Port", the last
    // location in the index.
    QVERIFY(env.exec(saveAs ? "CREATE TEMP TRIGGER refuse BEFORE INSERT ON TRAFFICTICKETS WHEN NEW.TT_RECEIVLOC = "
                              "'R51' BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"
                            : "CREATE TEMP TRIGGER refuse BEFORE DELETE ON TRAFFICTICKETS WHEN OLD.TT_RECEIVLOC = "
                              "'R51' AND OLD.TT_SESID = 5 BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
    gSessionID = kSource;
    if (saveAs) {
        playSaveAs(env, "Doomed");
        QCOMPARE(SaveAsSession(), kSource);
    } else {
        QVERIFY(!DeleteSessioninDB(QString::number(kSource)));
    }
    // It failed within the data set, chunks of it done.
    QVERIFY2(env.ui.progressSteps.size() > kTablesBeforeTickets + 5,
             qPrintable(QString::number(env.ui.progressSteps.size())));
    QCOMPARE(everything(env), before);
    QCOMPARE(env.ui.messages(), QStringList{qorTrans::GetMessage(saveAs ? 1041 : 1044)});
    const auto log = env.errLogEntries();
    QCOMPARE(log.size(), 1);
    QVERIFY2(log.first().at(1).contains("refused by the test"), qPrintable(log.first().at(1)));
    QCOMPARE(log.first().at(2), saveAs ? QStringLiteral("qorSession.SaveAsSession()")
                                       : QStringLiteral("qorSession.DeleteSessioninDB([string])"));
}

void TestSessionChunks::copySessioninDBGoesByChunksToo()
{
    TestEnv env;
    addSessions(env);
    QVERIFY(env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME) VALUES (7, 'Target')"));
    // Tickets without a data set stay without one, beside the data set.
    QVERIFY(env.exec("UPDATE TRAFFICTICKETS SET TT_DATASETID = NULL WHERE TT_SESID = ? AND rowid % 10 = 0", {kSource}));
    QVERIFY(CopySessioninDB(7, kSource));
    QCOMPARE(ticketContent(env, 7), ticketContent(env, kSource));
    QCOMPARE(env.count("TRAFFICTICKETS", "TT_SESID = 7 AND TT_DATASETID IS NULL"),
             env.count("TRAFFICTICKETS", "TT_SESID = 5 AND TT_DATASETID IS NULL"));
    QCOMPARE(env.scalar("SELECT COUNT(DISTINCT TT_DATASETID) FROM TRAFFICTICKETS WHERE TT_SESID = 7").toInt(), 1);
    QCOMPARE(env.ui.count("BeginProgress"), 0);
}

void TestSessionChunks::theCommandsHaveTheCacheTheyNeed_data()
{
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<int>("cancelAt");
    // The steps of kMany tickets in chunks of kManyChunk: 3 while counting,
    // then 17 tables before the tickets' 3 chunks; the cancel comes at the
    // second chunk.
    for (const bool saveAs : {true, false}) {
        const char* command = saveAs ? "Save As" : "Delete";
        QTest::addRow("%s", command) << saveAs << -1;
        QTest::addRow("%s, cancelled", command) << saveAs << 3 + kTablesBeforeTickets + 2;
    }
}

void TestSessionChunks::theCommandsHaveTheCacheTheyNeed()
{
    QFETCH(bool, saveAs);
    QFETCH(int, cancelAt);
    // Enough tickets that their indexes outgrow the default cache of 2 MB.
    constexpr qint64 kMany = 60000;
    // What a cache holds that was given back: a few pages at most.
    constexpr qint64 kFewPages = 256 * 1024;
    TestEnv env;
    addSessions(env, kMany);
    detail::gTicketChunk = 20000;
    const qint64 before = cacheSize(env);
    // The cache's size at each step of the work, and the most memory it held.
    QList<qint64> during;
    qint64 largest = 0;
    env.ui.onStep = [&](qint64 value) {
        if (value > 0)
            during << cacheSize(env);
        largest = std::max(largest, cacheMemory());
    };
    env.ui.cancelAtStep = cancelAt;
    gSessionID = kSource;
    playSaveAs(env, "Copy");
    const int copy = saveAs ? SaveAsSession() : DeleteSessioninDB(QString::number(kSource));
    // The memory the cache took is given back, not only its size (read
    // before anything else reads the tickets again).
    const qint64 after = cacheMemory();
    QVERIFY2(largest > 4 * kFewPages, qPrintable(QString::number(largest)));
    QVERIFY2(after < kFewPages, qPrintable(QString::number(after)));

    if (saveAs && cancelAt < 0)
        QCOMPARE(ticketsOf(env, copy), int(kMany));
    else
        QCOMPARE(copy, saveAs ? -1 : int(cancelAt < 0));
    QCOMPARE(ticketsOf(env, kSource), cancelAt < 0 && !saveAs ? 0 : int(kMany));
    QVERIFY(!during.isEmpty());
    // Negative sizes count KiB: more than before, for the command's length.
    for (qint64 size : std::as_const(during))
        QVERIFY2(size < 0 && -size > -before, qPrintable(QString::number(size)));
    QCOMPARE(cacheSize(env), before);
}

void TestSessionChunks::aSmallSessionKeepsTheCacheAsItIs()
{
    TestEnv env;
    addSessions(env);
    const qint64 before = cacheSize(env);
    QList<qint64> during;
    env.ui.onStep = [&](qint64) { during << cacheSize(env); };
    QVERIFY(DeleteSessioninDB(QString::number(kSource)));
    QVERIFY(!during.isEmpty());
    for (qint64 size : std::as_const(during))
        QCOMPARE(size, before);
}

QTEST_GUILESS_MAIN(TestSessionChunks)
#include "tst_sessionchunks.moc"
