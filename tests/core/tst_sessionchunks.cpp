// Save As and Delete of a session whose tickets are all in one data set: the
// tickets go in chunks, with a progress step after each, so that the window
// repaints and Cancel answers within the data set too; a cancel at any chunk
// rolls the whole command back; the copy is the source's, chunk or not; the
// command has the page cache it needs and gives it back.

#include "TestEnv.h"
#include "cConn.h"
#include "qorSession.h"
#include "qorSession_p.h"
#include "qorTrans.h"

#include <QtTest>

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
    void theCommandsHaveTheCacheTheyNeed();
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
    // How many tickets the copy holds at each step, read as the step comes.
    QList<qint64> copied;
    env.ui.onStep = [&](qint64) {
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

    // A step per table and per chunk of tickets, counted so from the start.
    const qint64 chunks = chunksOf(kTickets, chunk);
    QCOMPARE(env.ui.events.at(env.ui.kinds().indexOf("BeginProgress")).properties.value("maximum").toLongLong(),
             kTables + chunks);
    QCOMPARE(env.ui.progressSteps, stepsUpTo(kTables + chunks));
    // The chunk steps come while the data set is being copied, a chunk apart.
    QList<qint64> expected(kTablesBeforeTickets, 0);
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
    QCOMPARE(env.ui.progressSteps, stepsUpTo(kTables + chunks));
    QList<qint64> expected(kTablesBeforeTickets, kTickets);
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
    const int first = kTablesBeforeTickets + 1;
    const int last = kTablesBeforeTickets + int(chunksOf(kTickets, 7));
    for (const bool saveAs : {true, false}) {
        const char* command = saveAs ? "Save As" : "Delete";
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
    env.ui.cancelAtStep = cancelAt;
    gSessionID = kSource;

    if (saveAs) {
        playSaveAs(env, "Never");
        QCOMPARE(SaveAsSession(), -1); // the main window keeps the session it had
    } else {
        QVERIFY(!DeleteSessioninDB(QString::number(kSource)));
    }
    // The cancel came within the data set, part of it done.
    const int total = int(kTickets) + 9;
    QVERIFY2(saveAs ? ticketsAtCancel > total : ticketsAtCancel < total, qPrintable(QString::number(ticketsAtCancel)));
    QCOMPARE(env.ui.progressSteps.size(), cancelAt);

    QCOMPARE(everything(env), before);
    QCOMPARE(env.ui.count("MsgBox"), 0);
    QVERIFY(env.errLogEntries().isEmpty());
    QCOMPARE(env.ui.count("EndProgress"), 1);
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

void TestSessionChunks::theCommandsHaveTheCacheTheyNeed()
{
    // Enough tickets that their indexes outgrow the default cache of 2 MB.
    constexpr qint64 kMany = 60000;
    TestEnv env;
    addSessions(env, kMany);
    detail::gTicketChunk = 20000;
    const qint64 before = cacheSize(env);
    QList<qint64> during;
    env.ui.onStep = [&](qint64) { during << cacheSize(env); };
    gSessionID = kSource;
    playSaveAs(env, "Copy");
    const int copy = SaveAsSession();
    QVERIFY(copy > kOther);
    QCOMPARE(ticketsOf(env, copy), int(kMany));
    QVERIFY(!during.isEmpty());
    // Negative sizes count KiB: more than before, for the command's length.
    for (qint64 size : std::as_const(during))
        QVERIFY2(size < 0 && -size > -before, qPrintable(QString::number(size)));
    QCOMPARE(cacheSize(env), before);

    during.clear();
    QVERIFY(DeleteSessioninDB(QString::number(copy)));
    QVERIFY(!during.isEmpty());
    for (qint64 size : std::as_const(during))
        QVERIFY2(size < 0 && -size > -before, qPrintable(QString::number(size)));
    QCOMPARE(cacheSize(env), before);

    // A small session keeps the cache as it is.
    QVERIFY(env.exec("DELETE FROM TRAFFICTICKETS WHERE TT_SESID = ? AND rowid > 100", {kSource}));
    during.clear();
    QVERIFY(DeleteSessioninDB(QString::number(kSource)));
    QVERIFY(!during.isEmpty());
    for (qint64 size : std::as_const(during))
        QCOMPARE(size, before);
}

QTEST_GUILESS_MAIN(TestSessionChunks)
#include "tst_sessionchunks.moc"
