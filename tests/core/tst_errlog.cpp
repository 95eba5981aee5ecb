// The error log: emptied at start, one entry per error in the order caught,
// saved at once, and never the reason to fail.

#include "TestEnv.h"
#include "qorErrors.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QtTest>

class TestErrLog : public QObject {
    Q_OBJECT
private slots:
    void startWithoutFileCreatesAnEmptyLog();
    void entriesAreSavedInOrderWithTheirAttributes();
    void startEmptiesTheLogOfAnEarlierRun();
    void unreadableLogIsCreatedAnew_data();
    void unreadableLogIsCreatedAnew();
    void databaseErrorsHaveNegativeNumbers();
    void errorAfterCloseKeepsTheRunsEntries();
};

void TestErrLog::startWithoutFileCreatesAnEmptyLog()
{
    TestEnv env(TestEnv::NoDatabase);
    QFile::remove(env.errLogFile());
    qorErrors::OpenErrLog(env.dir());
    QVERIFY(QFile::exists(env.errLogFile()));
    QVERIFY(env.errLogEntries().isEmpty());
    QFile f(env.errLogFile());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains("<errLog"));
}

void TestErrLog::entriesAreSavedInOrderWithTheirAttributes()
{
    TestEnv env(TestEnv::NoDatabase);
    const QString tricky = "quote \" apostrophe ' <angle> & amp";
    qorErrors::LogError(13, "Type mismatch", "modUtility.NextID([cConn],[string],[string])");
    qorErrors::LogError(ErrInfo{-1, tricky}, "qorDB.QueryParam(7x[string])");
    // Each entry is on disk as soon as it is logged.
    const auto entries = env.errLogEntries();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0], (QStringList{"13", "Type mismatch", "modUtility.NextID([cConn],[string],[string])"}));
    QCOMPARE(entries[1], (QStringList{"-1", tricky, "qorDB.QueryParam(7x[string])"}));

    // Attributes in the order date, number, desc, source; date as
    // "yyyy-mm-dd hh:mm:ss".
    QFile f(env.errLogFile());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    const QRegularExpression re(
        "<error date=\"(\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2})\" number=\"13\" desc=\"[^\"]*\" source=\"[^\"]*\"/>");
    const auto m = re.match(text);
    QVERIFY2(m.hasMatch(), qPrintable(text));
    QVERIFY(QDateTime::fromString(m.captured(1), "yyyy-MM-dd HH:mm:ss").isValid());
}

void TestErrLog::startEmptiesTheLogOfAnEarlierRun()
{
    TestEnv env(TestEnv::NoDatabase);
    qorErrors::LogError(1, "old", "x.y()");
    qorErrors::CloseErrLog();
    QCOMPARE(env.errLogEntries().size(), 1); // closing saved it
    qorErrors::OpenErrLog(env.dir());
    QVERIFY(env.errLogEntries().isEmpty());
    qorErrors::LogError(2, "new", "x.z()");
    QCOMPARE(env.errLogEntries().size(), 1);
    QCOMPARE(env.errLogEntries().first().at(1), QStringLiteral("new"));
}

void TestErrLog::unreadableLogIsCreatedAnew_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not xml") << QByteArray("<<< not xml at all");
    QTest::newRow("other root") << QByteArray("<something/>");
    QTest::newRow("truncated") << QByteArray("<errLog><error date=\"2020");
    QTest::newRow("empty") << QByteArray();
}

void TestErrLog::unreadableLogIsCreatedAnew()
{
    QFETCH(QByteArray, content);
    TestEnv env(TestEnv::NoDatabase);
    QFile f(env.errLogFile());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    qorErrors::OpenErrLog(env.dir());
    qorErrors::LogError(5, "after", "a.b()");
    QCOMPARE(env.errLogEntries().size(), 1);
}

void TestErrLog::databaseErrorsHaveNegativeNumbers()
{
    TestEnv env(TestEnv::NoDatabase);
    QSqlError err("driver", "no such table: X", QSqlError::StatementError, "1");
    qorErrors::LogError(err, "qorModule.Adjust([string])");
    QCOMPARE(env.errLogEntries().first().at(0), QStringLiteral("-1"));
    QVERIFY(env.errLogEntries().first().at(1).contains("no such table: X"));
}


void TestErrLog::errorAfterCloseKeepsTheRunsEntries()
{
    TestEnv env(TestEnv::NoDatabase);
    qorErrors::OpenErrLog(env.dir());
    qorErrors::LogError(5, "first", "qorModule.Initialize()");
    qorErrors::CloseErrLog();
    // Something that ends after the log was closed still has its say, and
    // what the run logged before stays.
    qorErrors::LogError(91, "late", "qorModule.EndApplication()");
    const auto entries = env.errLogEntries();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0].at(1), QStringLiteral("first"));
    QCOMPARE(entries[1].at(1), QStringLiteral("late"));
}

QTEST_GUILESS_MAIN(TestErrLog)
#include "tst_errlog.moc"
