// The error log: emptied at start, one entry per error in the order caught,
// saved at once, and never the reason to fail.

#include "FileDb.h"
#include "TestEnv.h"
#include "qorErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QXmlStreamReader>
#include <QRegularExpression>
#include <QSqlError>
#include <QStandardPaths>
#include <QTemporaryDir>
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

// The child of linksInTheProgramFolderAreNotWrittenThrough, run from its own
// copy in a program folder of the test's: opens the log where the program
// opens it, logs one entry and says where the log is.
int defaultFolderChild(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qorErrors::OpenErrLog();
    qorErrors::LogError(7, QStringLiteral("child entry"), QStringLiteral("child.Main()"));
    std::fputs(qPrintable(qorErrors::ErrLogPath() + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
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
    void linksInTheProgramFolderAreNotWrittenThrough_data();
    void linksInTheProgramFolderAreNotWrittenThrough();
    void linkPlantedWhileTheLogIsInUse();
    void outsideTextsKeptToTheirStart_data();
    void outsideTextsKeptToTheirStart();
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

void TestErrLog::linksInTheProgramFolderAreNotWrittenThrough_data()
{
    QTest::addColumn<QString>("linkName");
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<bool>("logInProgramFolder"); // else in the per-user data folder
    QTest::newRow("the log's place links to a file") << "errLog.xml" << true << false;
    QTest::newRow("the log's place links to no file yet") << "errLog.xml" << false << false;
    QTest::newRow("the probe's place links to a file") << ".talven-write-probe" << true << true;
    QTest::newRow("the probe's place links to no file yet") << ".talven-write-probe" << false << true;
}

void TestErrLog::linksInTheProgramFolderAreNotWrittenThrough()
{
    QFETCH(QString, linkName);
    QFETCH(bool, targetExists);
    QFETCH(bool, logInProgramFolder);
    // A program folder that others can write to, holding a copy of this
    // program and a link planted by someone else.
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString programDir = tmp.path() + "/program";
    const QString dataHome = tmp.path() + "/data";
    QVERIFY(QDir().mkpath(programDir));
    const QString program = programDir + "/" + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString target = tmp.path() + "/someone-elses.txt";
    const QByteArray precious("what the link points to, not the program's\n");
    if (targetExists)
        QVERIFY(writeFile(target, precious));
    QVERIFY(QFile::link(target, programDir + "/" + linkName));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TALVEN_ERRLOG_DEFAULT_CHILD", "1");
    environment.insert("XDG_DATA_HOME", dataHome);
    child.setProcessEnvironment(environment);
    child.start(program, QStringList{});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    const QString logPath = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();

    // What the link points to is as it was, or still not there.
    if (targetExists)
        QCOMPARE(fileBytes(target), precious);
    else
        QVERIFY(!QFileInfo::exists(target));
    // The link is left alone, and the write check leaves nothing behind.
    QVERIFY(QFileInfo(programDir + "/" + linkName).isSymLink());
    QStringList expected{QFileInfo(program).fileName(), linkName};
    if (logInProgramFolder)
        expected << "errLog.xml";
    expected.sort();
    QStringList present =
        QDir(programDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    present.sort();
    QCOMPARE(present, expected);
    // The log went where it goes when the program folder cannot be written.
    QCOMPARE(QFileInfo(logPath).absolutePath().startsWith(dataHome + "/"), !logInProgramFolder);
    QCOMPARE(QFileInfo(logPath).fileName(), QStringLiteral("errLog.xml"));
    QVERIFY(!QFileInfo(logPath).isSymLink());
    bool wellFormed = false;
    const auto entries = parseLog(logPath, &wellFormed);
    QVERIFY(wellFormed);
    QCOMPARE(entries, (QList<QStringList>{{"7", "child entry", "child.Main()"}}));
}

void TestErrLog::linkPlantedWhileTheLogIsInUse()
{
    TestEnv env(TestEnv::NoDatabase);
    const QString target = env.dir() + "/someone-elses.txt";
    const QByteArray precious("not the log\n");
    QVERIFY(writeFile(target, precious));
    qorErrors::LogError(1, "before", "a.b()");
    // The log's file is replaced by a link while the program runs: emptying
    // the log, and taking it up again after it was closed, write nothing
    // through the link.
    QVERIFY(QFile::remove(env.errLogFile()));
    QVERIFY(QFile::link(target, env.errLogFile()));
    qorErrors::ClearErrLog(true);
    qorErrors::LogError(2, "after clearing", "a.b()");
    qorErrors::CloseErrLog();
    qorErrors::LogError(3, "after closing", "a.b()");
    QCOMPARE(fileBytes(target), precious);
    QVERIFY(QFileInfo(env.errLogFile()).isSymLink());
    // The log goes on where it goes when its folder cannot have it.
    const QString elsewhere = qorErrors::ErrLogPath();
    QCOMPARE(QFileInfo(elsewhere).absolutePath(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    bool wellFormed = false;
    const auto entries = parseLog(elsewhere, &wellFormed);
    QFile::remove(elsewhere);
    QVERIFY(wellFormed);
    QCOMPARE(entries, (QList<QStringList>{{"2", "after clearing", "a.b()"}, {"3", "after closing", "a.b()"}}));
}

void TestErrLog::outsideTextsKeptToTheirStart_data()
{
    QTest::addColumn<bool>("message"); // quoted in a message box; else in the log
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    const QString full(65536, QLatin1Char('x'));
    QTest::newRow("short") << false << "abc"
                           << "<abc>";
    QTest::newRow("empty") << false << ""
                           << "<>";
    QTest::newRow("exactly 64 KiB") << false << full << "<" + full + ">";
    QTest::newRow("one more") << false << full + "y"
                              << "<" + full + "> (the first 65536 of 65537 characters)";
    // A character of two halves across the limit is left out whole.
    const QString clef = QString::fromUtf8("\U0001D11E");
    QTest::newRow("a pair across the limit") << false << full.left(65535) + clef + "z"
                                             << "<" + full.left(65535) + "> (the first 65535 of 65538 characters)";
    // A message box quotes a few hundred characters, and says how long the
    // text was.
    const QString line(256, QLatin1Char('9'));
    QTest::newRow("message: short") << true << "abc"
                                    << "<abc>";
    QTest::newRow("message: exactly 256") << true << line << "<" + line + ">";
    QTest::newRow("message: one more") << true << line + "8"
                                       << "<" + line + "> (the first 256 of 257 characters)";
    QTest::newRow("message: a pair across the limit")
        << true << line.left(255) + clef + clef << "<" + line.left(255) + "> (the first 255 of 259 characters)";
    QTest::newRow("message: a pair just within") << true << line.left(254) + clef + "z"
                                                 << "<" + line.left(254) + clef + "> (the first 256 of 257 characters)";
    QTest::newRow("message: 900,000 digits")
        << true << QString(900000, QLatin1Char('9')) << "<" + line + "> (the first 256 of 900000 characters)";
}

// Texts from outside are kept to their start, the same way as bytes; a
// message box keeps less of them than the log.
void TestErrLog::outsideTextsKeptToTheirStart()
{
    QFETCH(bool, message);
    QFETCH(QString, text);
    QFETCH(QString, kept);
    const qorErrors::Quoting quoting = message ? qorErrors::Quoting::Message : qorErrors::Quoting::Log;
    QCOMPARE(qorErrors::QuoteText(text, quoting, u"<", u">"), kept);
    QCOMPARE(message ? qorErrors::MessageText(text, u"<", u">") : qorErrors::LogText(text, u"<", u">"), kept);
    // A reason holds each place's form.
    const qorErrors::Reason reason =
        qorErrors::Reason::Told([&](qorErrors::Quoting q) { return qorErrors::QuoteText(text, q, u"<", u">"); });
    QCOMPARE(message ? reason.message : reason.log, kept);
    // Bytes, one character each, counted as bytes.
    if (!message && QTest::currentDataTag() != QLatin1String("a pair across the limit"))
        QCOMPARE(qorErrors::LogText(QByteArrayView(text.toLatin1()), u"<", u">"),
                 QString(kept).replace("characters)", "bytes)"));
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("TALVEN_ERRLOG_DEFAULT_CHILD"))
        return defaultFolderChild(argc, argv);
    if (qEnvironmentVariableIsSet("TALVEN_ERRLOG_CHILD"))
        return loggingChild(qEnvironmentVariable("TALVEN_ERRLOG_CHILD"));
    QCoreApplication app(argc, argv);
    TestErrLog test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_errlog.moc"
