// The error log: emptied at start, one entry per error in the order caught,
// saved at once, and never the reason to fail.

#include "TestEnv.h"
#include "qorErrors.h"

#include <QFile>
#include <QProcess>
#include <QXmlStreamReader>
#include <QRegularExpression>
#include <QSqlError>
#include <QtTest>

#include <cstdio>

namespace {

// The entries of a log file as (number, desc, source), read with a strict
// parser; `wellFormed` tells whether the whole file is one XML document with
// the root errLog.
QList<QStringList> parseLog(const QString& path, bool* wellFormed)
{
    QList<QStringList> out;
    QFile f(path);
    *wellFormed = false;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader r(&f);
    bool root = false;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (!root) {
            root = r.name() == QLatin1String("errLog");
            if (!root)
                return out;
        } else if (r.name() == QLatin1String("error")) {
            const auto a = r.attributes();
            out << QStringList{a.value("number").toString(), a.value("desc").toString(), a.value("source").toString()};
        }
    }
    *wellFormed = root && !r.hasError();
    return out;
}

// The child of killedWhileLoggingKeepsAParseableFile: logs into the folder
// in the environment, says when it has logged 200 entries, and goes on until
// it is killed (bounded, should nobody kill it).
int loggingChild(const QString& folder)
{
    qorErrors::OpenErrLog(folder);
    for (int i = 1; i <= 200000; ++i) {
        qorErrors::LogError(i, QStringLiteral("entry %1").arg(i), QStringLiteral("child.Loop()"));
        if (i == 200) {
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
        }
    }
    return 0;
}

} // namespace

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
    void wellFormedAfterEveryEntry();
    void tenThousandEntriesInOrder();
    void clearEmptiesTheLogAndLoggingGoesOn();
    void killedWhileLoggingKeepsAParseableFile();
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
    const QRegularExpression re("<error date=\"(\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2})\" number=\"13\" "
                                "desc=\"[^\"]*\" source=\"[^\"]*\"/>");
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

void TestErrLog::wellFormedAfterEveryEntry()
{
    TestEnv env(TestEnv::NoDatabase);
    // Texts that an error may carry: markup, line breaks and tabs, text from
    // outside (a control character, a character beyond the basic plane, half
    // of one), and a great deal of it.
    const QStringList texts{"plain",
                            "<a href=\"x\">&amp;</a> 'quoted'",
                            "line one\nline two\r\n\tindented",
                            QString("bell ") + QChar(7) + " and nul " + QChar(0) + " end",
                            QString("emoji ") + QString::fromUcs4(U"\U0001F4DE") + " phone",
                            QString("half ") + QChar(0xD83D) + " of a pair",
                            QString(5000, QChar('x')),
                            "]]> --> <!-- <?pi?>"};
    QStringList expected;
    for (int i = 0; i < texts.size(); ++i) {
        qorErrors::LogError(i, texts[i], QStringLiteral("src.%1()").arg(i));
        bool ok = false;
        const auto entries = parseLog(env.errLogFile(), &ok);
        QVERIFY2(ok, qPrintable(QString("not well-formed after entry %1").arg(i)));
        QCOMPARE(entries.size(), i + 1);
        expected << texts[i];
    }
    bool ok = false;
    const auto entries = parseLog(env.errLogFile(), &ok);
    // What XML can hold comes back as it was given.
    for (int i : {0, 1, 2, 4, 6, 7})
        QCOMPARE(entries[i].at(1), expected[i]);
    // What it cannot is replaced, and the rest of the text kept.
    QCOMPARE(entries[3].at(1), QString("bell \uFFFD and nul \uFFFD end"));
    QCOMPARE(entries[5].at(1), QString("half \uFFFD of a pair"));
}

void TestErrLog::tenThousandEntriesInOrder()
{
    TestEnv env(TestEnv::NoDatabase);
    const int n = 10000;
    for (int i = 1; i <= n; ++i)
        qorErrors::LogError(i, QStringLiteral("entry %1").arg(i), QStringLiteral("bench.Loop()"));
    bool ok = false;
    const auto entries = parseLog(env.errLogFile(), &ok);
    QVERIFY(ok);
    QCOMPARE(entries.size(), n);
    for (int i = 0; i < n; ++i)
        if (entries[i].at(0).toInt() != i + 1 || entries[i].at(1) != QStringLiteral("entry %1").arg(i + 1))
            QFAIL(qPrintable(QString("entry %1 reads %2").arg(i + 1).arg(entries[i].join(", "))));
    // Closing and logging again goes on at the end.
    qorErrors::CloseErrLog();
    qorErrors::LogError(n + 1, "after the close", "x.y()");
    QCOMPARE(parseLog(env.errLogFile(), &ok).size(), n + 1);
    QVERIFY(ok);
}

void TestErrLog::clearEmptiesTheLogAndLoggingGoesOn()
{
    TestEnv env(TestEnv::NoDatabase);
    qorErrors::LogError(1, "one", "a.b()");
    qorErrors::LogError(2, "two", "a.b()");
    qorErrors::ClearErrLog(false);
    QCOMPARE(env.errLogEntries().size(), 2);
    qorErrors::ClearErrLog(true);
    bool ok = false;
    QVERIFY(parseLog(env.errLogFile(), &ok).isEmpty());
    QVERIFY(ok);
    qorErrors::LogError(3, "three", "a.b()");
    QCOMPARE(env.errLogEntries(), (QList<QStringList>{{"3", "three", "a.b()"}}));
}

void TestErrLog::killedWhileLoggingKeepsAParseableFile()
{
    TestEnv env(TestEnv::NoDatabase);
    qorErrors::CloseErrLog();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TALVEN_ERRLOG_CHILD", env.dir());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList{});
    QVERIFY(child.waitForStarted(10000));
    QVERIFY(child.waitForReadyRead(30000));
    QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
    // Killed while it logs: no chance to close anything.
    child.kill();
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    bool ok = false;
    const auto entries = parseLog(env.errLogFile(), &ok);
    QVERIFY(ok);
    QVERIFY2(entries.size() >= 200, qPrintable(QString::number(entries.size())));
    QVERIFY2(entries.size() < 200000, "the child was not killed while it logged");
    for (int i = 0; i < entries.size(); ++i)
        QCOMPARE(entries[i].at(0).toInt(), i + 1);
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("TALVEN_ERRLOG_CHILD"))
        return loggingChild(qEnvironmentVariable("TALVEN_ERRLOG_CHILD"));
    QCoreApplication app(argc, argv);
    TestErrLog test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_errlog.moc"
