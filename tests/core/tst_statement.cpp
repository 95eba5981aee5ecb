// The reusable prepared statement: rows bound and run through SQLite's own
// API join the open transaction, keep constant bindings, report failures, and
// read rows back.

#include "TestEnv.h"
#include "cConn.h"
#include "cStatement.h"

#include <QtTest>

// Exercises cStatement, a prepared statement on the shared gConn connection. Parameters are
// numbered from 1 and stay bound across Run calls until rebound. Run executes once and returns
// success, Next steps through the rows of a SELECT, and Reset rewinds it so new bindings can be
// applied. A failure is kept on the statement (LastFailed, LastError) and reaches the user only
// through Fail, which shows a message and writes the error log, or only logs inside a cQuietScope.
// Every test opens a TestEnv with a database and creates its own table T.
class TestStatement : public QObject {
    Q_OBJECT
private slots:
    void rowsKeepConstantBindings();
    void rollbackTakesBackBulkRows();
    void failuresAreReportedAndLogged();
    void selectReadsRows();
    void valuesByVariantType();
};

void TestStatement::rowsKeepConstantBindings()
{
    TestEnv env;
    QVERIFY(env.exec("CREATE TABLE T (K INTEGER, A REAL, B TEXT)"));
    cStatement ins(gConn, "INSERT INTO T (K, A, B) VALUES (?, ?, ?)");
    QVERIFY(ins.IsValid());
    // The test relies on Run leaving earlier bindings in place, so K is 7 in all three rows.
    ins.Bind(1, 7); // bound once for every row
    for (int i = 0; i < 3; ++i) {
        ins.Bind(2, 0.5 * i);
        // The apostrophe and accents check that text travels as a bound value, not spliced into
        // SQL.
        ins.Bind(3, QStringLiteral("l'été %1").arg(i));
        QVERIFY(ins.Run());
    }
    // Ordered by A, the rows are 0.0, 0.5 and 1.0, which is 0.5 * i for i = 0..2.
    QCOMPARE(env.rows("SELECT K, A, B FROM T ORDER BY A"),
             (QList<QVariantList>{{7, 0.0, "l'été 0"}, {7, 0.5, "l'été 1"}, {7, 1.0, "l'été 2"}}));
    // A bound double is stored with SQLite type real, not as text.
    QCOMPARE(env.scalar("SELECT typeof(A) FROM T LIMIT 1").toString(), QStringLiteral("real"));
    // After three inserts into an empty table, the last rowid is 3.
    QCOMPARE(ins.LastInsertId(), 3);
}

void TestStatement::rollbackTakesBackBulkRows()
{
    TestEnv env;
    QVERIFY(env.exec("CREATE TABLE T (K INTEGER)"));
    {
        // The transaction is opened and never committed; statements run on gConn join it.
        cTransaction tx;
        cStatement ins(gConn, "INSERT INTO T (K) VALUES (?)");
        for (int i = 0; i < 100; ++i) {
            ins.Bind(1, i);
            QVERIFY(ins.Run());
        }
        // Inside the transaction the 100 rows are already visible.
        QCOMPARE(env.count("T"), 100);
    } // no commit
    // Leaving the scope without a commit rolls back all 100 rows.
    QCOMPARE(env.count("T"), 0);
}

void TestStatement::failuresAreReportedAndLogged()
{
    TestEnv env;
    QVERIFY(env.exec("CREATE TABLE T (K INTEGER NOT NULL)"));
    // Preparing against an unknown table fails in the constructor. IsValid is false, LastError
    // names the table, and Run on it returns false.
    cStatement bad(gConn, "INSERT INTO NO_SUCH_TABLE VALUES (?)");
    QVERIFY(!bad.IsValid());
    QVERIFY(bad.LastError().description.contains("NO_SUCH_TABLE"));
    QVERIFY(!bad.Run());

    cStatement ins(gConn, "INSERT INTO T (K) VALUES (?)");
    // A NULL breaks the column's NOT NULL rule, so Run fails and leaves the error on the
    // statement.
    ins.BindNull(1);
    QVERIFY(!ins.Run());
    QVERIFY(ins.LastFailed());
    QVERIFY(ins.LastError().description.contains("NOT NULL"));
    // Fail returns false and reports once: one message starting "Execute: " and one log entry
    // whose third field is the caller text passed in.
    QVERIFY(!ins.Fail("test.Bulk()"));
    QCOMPARE(env.ui.messages().size(), 1);
    QVERIFY(env.ui.messages().first().startsWith("Execute: "));
    QCOMPARE(env.errLogEntries().size(), 1);
    QCOMPARE(env.errLogEntries().first().at(2), QStringLiteral("test.Bulk()"));
    // The statement stays usable for the next row.
    ins.Bind(1, 4);
    // The rebinding is enough; no Reset call comes between the failed run and this one.
    QVERIFY(ins.Run());
    QCOMPARE(env.count("T"), 1);
    // Quiet: logged, not shown.
    cQuietScope quiet(gConn);
    ins.BindNull(1);
    QVERIFY(!ins.Run());
    ins.Fail("test.Bulk()");
    // The message count stays at 1 while the log grows to 2.
    QCOMPARE(env.ui.messages().size(), 1);
    QCOMPARE(env.errLogEntries().size(), 2);
}

void TestStatement::selectReadsRows()
{
    TestEnv env;
    QVERIFY(env.script("CREATE TABLE T (K INTEGER, A REAL, B TEXT); INSERT INTO T VALUES (1, 2.5, 'x');"
                       "INSERT INTO T VALUES (2, NULL, NULL)"));
    cStatement sel(gConn, "SELECT K, A, B FROM T WHERE K >= ? ORDER BY K");
    // Bound before the first Next; K >= 1 keeps both rows.
    sel.Bind(1, 1);
    QVERIFY(sel.Next());
    QCOMPARE(sel.ColumnInt(0), 1);
    QCOMPARE(sel.ColumnDouble(1), 2.5);
    QCOMPARE(sel.ColumnText(2), QStringLiteral("x"));
    QVERIFY(sel.Next());
    // The second row's NULL in A is reported by ColumnIsNull.
    QVERIFY(sel.ColumnIsNull(1));
    QVERIFY(!sel.Next());
    // Running past the last row is not a failure.
    QVERIFY(!sel.LastFailed());
    // Reset rewinds the query; binding 2 then returns only the second row.
    sel.Reset();
    sel.Bind(1, 2);
    QVERIFY(sel.Next());
    QCOMPARE(sel.ColumnInt(0), 2);
}

void TestStatement::valuesByVariantType()
{
    TestEnv env;
    QVERIFY(env.exec("CREATE TABLE T (V)"));
    cStatement ins(gConn, "INSERT INTO T (V) VALUES (?)");
    // 1 << 40 is too large for 32 bits but is still stored as integer. The byte array with a
    // leading zero byte becomes a blob, and an invalid QVariant becomes NULL.
    const QVariantList values{QVariant(3),   QVariant(qlonglong(1) << 40),        QVariant(1.25),
                              QVariant("t"), QVariant(QByteArray("\x00\x01", 2)), QVariant()};
    for (const QVariant& v : values) {
        ins.Bind(1, v);
        QVERIFY(ins.Run());
    }
    QCOMPARE(env.rows("SELECT typeof(V) FROM T ORDER BY rowid"),
             (QList<QVariantList>{{"integer"}, {"integer"}, {"real"}, {"text"}, {"blob"}, {"null"}}));

    // Read back as stored, each value finds its own row again.
    cStatement sel(gConn, "SELECT V FROM T ORDER BY rowid");
    // "IS ?" also matches NULL, and the typeof test keeps the integer 3 from matching the text
    // "3". Each value read back must find exactly one row.
    cStatement same(gConn, "SELECT COUNT(*) FROM T WHERE V IS ? AND typeof(V) = typeof(?)");
    for (const QVariant& v : values) {
        QVERIFY(sel.Next());
        const QVariant read = sel.ColumnValue(0);
        QCOMPARE(read.isNull(), v.isNull());
        if (!v.isNull())
            QCOMPARE(read.toString(), v.toString());
        same.Bind(1, read);
        same.Bind(2, read);
        QVERIFY(same.Next());
        QCOMPARE(same.ColumnInt(0), 1);
        // Reset before the next pass, so the new bindings take effect.
        same.Reset();
    }
}

QTEST_GUILESS_MAIN(TestStatement)
#include "tst_statement.moc"
