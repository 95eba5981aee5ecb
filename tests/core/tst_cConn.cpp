// The connection class: open and close, failures and the quiet flag, bound
// values, transactions, and the three instances over one connection.

#include "TestEnv.h"
#include "cConn.h"
#include "qorDatabase.h"
#include "qorSettings.h"

#include <QtTest>

// Exercises the shared database connection through the global instances gConn, gSessionConn and
// gTransConn, each with its own quiet flag, with the UI calls recorded by the TestEnv made at the
// start of every test. Each test checks what Execute, GetDataset and GetValue return and what the
// recorded UI shows. Execute returns 1 on success and 0 on failure, whatever the row count.
// cTransaction objects wrap statements from any instance, and the shared connection stays open
// until the last instance calls EndConn.
class TestConn : public QObject {
    Q_OBJECT
private slots:
    void secondStartKeepsConnectedAndClearsQuiet();
    void endConnOnClosedInstance();
    void failedExecuteReturnsZeroAndShowsTheDatabaseText();
    void quietFlagSilencesExecuteButNotGetDataset();
    void quietScopeRestoresTheFlag();
    void debugModeTracesTheStatementBeforeTheMessage();
    void boundValuesRowsAffectedAndInsertedId();
    void getValueOfAnEmptyQuery();
    void transactionRolledBackLeavesNothing();
    void transactionCommitsWholeAcrossInstances();
    void innerTransactionRollsBackAlone();
    void instancesShareOneConnection();
};

void TestConn::secondStartKeepsConnectedAndClearsQuiet()
{
    TestEnv env;
    QVERIFY(gConn.Connected());
    // Setting quiet first shows that a StartConn on an instance that is already connected still
    // succeeds and turns the flag off again.
    gConn.PropErr(true);
    QVERIFY(gConn.StartConn());
    QVERIFY(gConn.Connected());
    QVERIFY(!gConn.Quiet());
    QCOMPARE(env.ui.count("MsgBox"), 0);
}

void TestConn::endConnOnClosedInstance()
{
    TestEnv env;
    // gTransConn starts closed here, so this checks that EndConn on a closed instance does nothing
    // and leaves the open instances working.
    QVERIFY(!gTransConn.Connected());
    gTransConn.EndConn();
    QVERIFY(!gTransConn.Connected());
    QVERIFY(gConn.Connected()); // the others are untouched
    QCOMPARE(gConn.Execute("UPDATE T_SESSION SET SE_STATUS = 0 WHERE SE_ID = 1"), 1);
    QCOMPARE(env.ui.count("MsgBox"), 0);
}

void TestConn::failedExecuteReturnsZeroAndShowsTheDatabaseText()
{
    TestEnv env;
    // A failed statement reports through one message box, with the caller's name and the driver's
    // text, and a negative error number.
    QCOMPARE(gConn.Execute("INSERT INTO NO_SUCH_TABLE VALUES (1)"), 0);
    QVERIFY(gConn.LastFailed());
    QCOMPARE(env.ui.messages().size(), 1);
    QVERIFY(env.ui.messages().first().startsWith("Execute: "));
    QVERIFY(env.ui.messages().first().contains("NO_SUCH_TABLE"));
    QCOMPARE(env.ui.events.first().title, QStringLiteral("TALVEN"));
    QVERIFY(gConn.LastError().number < 0);

    // A constraint failure is a failure too, not a silent success.
    QCOMPARE(gConn.Execute("INSERT INTO T_SESSION (SE_ID, SE_NAME) VALUES (1, 'dup')"), 0);
    // A later success clears LastFailed, so the flag describes only the latest call.
    QCOMPARE(gConn.Execute("UPDATE T_SESSION SET SE_STATUS = 1 WHERE SE_ID = 1"), 1);
    QVERIFY(!gConn.LastFailed());
}

void TestConn::quietFlagSilencesExecuteButNotGetDataset()
{
    TestEnv env;
    gConn.PropErr(true);
    // With quiet on, Execute fails without any message box, while GetDataset below still reports.
    QCOMPARE(gConn.Execute("DELETE FROM NO_SUCH_TABLE"), 0);
    QCOMPARE(env.ui.count("MsgBox"), 0);

    QSqlQuery rs;
    QVERIFY(!gConn.GetDataset(rs, "SELECT * FROM NO_SUCH_TABLE"));
    QCOMPARE(env.ui.messages().size(), 1);
    QVERIFY(env.ui.messages().first().startsWith("GetDataset: "));
    QVERIFY(!rs.isActive()); // the caller's recordset is left as it was

    // Each instance has a flag of its own.
    QVERIFY(!gSessionConn.Quiet());
    // Turns the quiet flag back off so gConn is not left silent.
    gConn.PropErr(false);
}

void TestConn::quietScopeRestoresTheFlag()
{
    TestEnv env;
    {
        cQuietScope quiet(gConn);
        QCOMPARE(gConn.Execute("DELETE FROM NO_SUCH_TABLE"), 0);
    }
    // The flag is off again once the scope ends.
    QVERIFY(!gConn.Quiet());
    QCOMPARE(env.ui.count("MsgBox"), 0);
}

void TestConn::debugModeTracesTheStatementBeforeTheMessage()
{
    TestEnv env;
    // The debug flag is reset before the checks, so the second run below sees a normal mode.
    qorModule::gDebug = "1";
    QCOMPARE(gConn.Execute("DELETE FROM NO_SUCH_TABLE"), 0);
    qorModule::gDebug = "0";
    // The trace of the statement text comes first and the error box after it.
    QCOMPARE(env.ui.kinds(), (QStringList{"AppendTrace", "MsgBox"}));
    QCOMPARE(env.ui.events.first().text, QStringLiteral("DELETE FROM NO_SUCH_TABLE"));

    // In a normal run nothing is traced.
    env.ui.clear();
    QCOMPARE(gConn.Execute("DELETE FROM NO_SUCH_TABLE"), 0);
    QCOMPARE(env.ui.kinds(), QStringList{"MsgBox"});
}

void TestConn::boundValuesRowsAffectedAndInsertedId()
{
    TestEnv env;
    // A quote and a semicolon show that a bound value is stored as given and is never spliced into
    // the SQL.
    const QString name = "O'Brien; DROP";
    QCOMPARE(gConn.Execute("INSERT INTO T_SESSION (SE_NAME, SE_PERCURB) VALUES (?, ?)", {name, 12.5}), 1);
    const qint64 id = gConn.LastInsertId().toLongLong();
    QVERIFY(id > 1);
    QCOMPARE(env.scalar("SELECT SE_NAME FROM T_SESSION WHERE SE_ID = ?", {id}).toString(), name);

    QCOMPARE(gConn.Execute("UPDATE T_SESSION SET SE_STATUS = 2"), 1);
    // The table holds the base row SE_ID 1 plus the row just inserted, so the unfiltered update
    // touches 2 rows.
    QCOMPARE(gConn.RowsAffected(), 2);
    // A delete that matches nothing still succeeds and returns 1; only RowsAffected shows 0.
    QCOMPARE(gConn.Execute("DELETE FROM T_SESSION WHERE SE_ID = -5"), 1);
    QCOMPARE(gConn.RowsAffected(), 0);

    QSqlQuery rs;
    QVERIFY(gConn.GetDataset(rs, "SELECT SE_PERCURB FROM T_SESSION WHERE SE_NAME = ?", {name}));
    QVERIFY(rs.next());
    QCOMPARE(rs.value(0).toDouble(), 12.5);
    QVERIFY(!rs.next());
}

void TestConn::getValueOfAnEmptyQuery()
{
    TestEnv env;
    // v starts as 5, so finding it null proves an empty result overwrites it and still counts as
    // success.
    QVariant v = 5;
    QVERIFY(gConn.GetValue("SELECT SE_NAME FROM T_SESSION WHERE SE_ID = -1", v));
    QVERIFY(v.isNull());
    QVERIFY(gConn.GetValue("SELECT SE_NAME FROM T_SESSION WHERE SE_ID = 1", v));
    QCOMPARE(v.toString(), QStringLiteral("Base"));
    // Invalid SQL returns false.
    QVERIFY(!gConn.GetValue("SELECT nothing FROM nowhere", v));
}

void TestConn::transactionRolledBackLeavesNothing()
{
    TestEnv env;
    const int before = env.count("TRAFFICVOLUME");
    {
        // Ending the scope without Commit rolls back both inserts.
        cTransaction tx;
        QVERIFY(tx.IsActive());
        QCOMPARE(gConn.Execute("INSERT INTO TRAFFICVOLUME VALUES (1, 0, 1, 100, 100)"), 1);
        QCOMPARE(gConn.Execute("INSERT INTO TRAFFICVOLUME VALUES (1, 0, 2, 200, 200)"), 1);
        // no Commit: leaving the scope undoes both
    }
    QCOMPARE(env.count("TRAFFICVOLUME"), before);

    {
        cTransaction tx;
        QCOMPARE(gConn.Execute("INSERT INTO TRAFFICVOLUME VALUES (1, 0, 1, 100, 100)"), 1);
        tx.Rollback();
        QVERIFY(!tx.IsActive());
        // After Rollback the transaction is inactive, so Commit refuses.
        QVERIFY(!tx.Commit());
    }
    QCOMPARE(env.count("TRAFFICVOLUME"), before);
}

void TestConn::transactionCommitsWholeAcrossInstances()
{
    TestEnv env;
    QVERIFY(gSessionConn.StartConn());
    {
        cTransaction tx;
        QCOMPARE(gConn.Execute("INSERT INTO TRAFFICVOLUME VALUES (1, 0, 1, 100, 100)"), 1);
        QCOMPARE(gSessionConn.Execute("UPDATE T_SESSION SET SE_STATUS = 1 WHERE SE_ID = 1"), 1);
        // Inside the transaction each instance sees the other's writes.
        QVariant v;
        QVERIFY(gSessionConn.GetValue("SELECT COUNT(*) FROM TRAFFICVOLUME", v));
        // The insert through gConn is visible to gSessionConn before the commit, so both instances
        // write inside one transaction.
        QCOMPARE(v.toInt(), 1);
        QVERIFY(tx.Commit());
    }
    // The table started empty, so a count of 1 after the commit is the committed insert alone.
    gSessionConn.EndConn();
    QCOMPARE(env.count("TRAFFICVOLUME"), 1);
    QCOMPARE(env.scalar("SELECT SE_STATUS FROM T_SESSION WHERE SE_ID = 1").toInt(), 1);

    {
        cTransaction tx;
        QCOMPARE(gConn.Execute("DELETE FROM TRAFFICVOLUME"), 1);
        // The failed update leaves the transaction uncommitted, so ending the scope also undoes
        // the DELETE and the count stays 1.
        QCOMPARE(gConn.Execute("UPDATE T_SESSION SET SE_STATUS = 'x' WHERE no_such_column = 1"), 0);
        // The caller saw the failure and does not commit.
    }
    QCOMPARE(env.count("TRAFFICVOLUME"), 1);
}

void TestConn::innerTransactionRollsBackAlone()
{
    TestEnv env;
    {
        cTransaction outer;
        QCOMPARE(gConn.Execute("INSERT INTO TRAFFICVOLUME VALUES (1, 0, 1, 1, 1)"), 1);
        {
            // This inner scope ends without Commit, so only its own insert (TV_SERVID 2) is undone
            // and the outer row stays.
            cTransaction inner;
            QCOMPARE(gConn.Execute("INSERT INTO TRAFFICVOLUME VALUES (1, 0, 2, 2, 2)"), 1);
        }
        QCOMPARE(env.count("TRAFFICVOLUME"), 1);
        {
            cTransaction inner;
            QCOMPARE(gConn.Execute("INSERT INTO TRAFFICVOLUME VALUES (1, 0, 3, 3, 3)"), 1);
            QVERIFY(inner.Commit());
        }
        QVERIFY(outer.Commit());
    }
    // Rows 1 and 3 survive: the outer insert and the committed inner one, while row 2 was rolled
    // back.
    QCOMPARE(env.rows("SELECT TV_SERVID FROM TRAFFICVOLUME ORDER BY 1"), (QList<QVariantList>{{1}, {3}}));
}

void TestConn::instancesShareOneConnection()
{
    TestEnv env;
    // The session store opens and closes its instance around each read; that
    // must not close the shared connection under gConn.
    QVERIFY(gSessionConn.StartConn());
    QVariant v;
    QVERIFY(gSessionConn.GetValue("SELECT SE_NAME FROM T_SESSION WHERE SE_ID = 1", v));
    // Closing one instance must leave the connection open for gConn.
    gSessionConn.EndConn();
    QVERIFY(gConn.Connected());
    QVERIFY(qorDatabase::IsOpen());
    QCOMPARE(gConn.Execute("UPDATE T_SESSION SET SE_YEAR = 2020 WHERE SE_ID = 1"), 1);

    // A forward-only read left open on one instance does not block a write on
    // another.
    QVERIFY(gTransConn.StartConn());
    QSqlQuery rs;
    QVERIFY(gTransConn.GetDataset(rs, "SELECT SE_ID FROM T_SESSION"));
    QVERIFY(rs.next());
    QCOMPARE(gConn.Execute("UPDATE T_SESSION SET SE_YEAR = 2021 WHERE SE_ID = 1"), 1);
    // Releases the open read before its instance ends.
    rs = QSqlQuery();
    gTransConn.EndConn();

    // The connection closes with the last instance, and opens again.
    gConn.EndConn();
    QVERIFY(!qorDatabase::IsOpen());
    QVERIFY(gConn.StartConn());
    // Reopening still shows 2021, so the write made while the read was open was saved.
    QCOMPARE(env.scalar("SELECT SE_YEAR FROM T_SESSION WHERE SE_ID = 1").toInt(), 2021);
    QCOMPARE(env.ui.count("MsgBox"), 0);
}

QTEST_GUILESS_MAIN(TestConn)
#include "tst_cConn.moc"
