// The database on first start: where it is made, that it is made whole or not
// at all, and the connection failure when it cannot be had.

#include "TestEnv.h"
#include "cConn.h"
#include "qorDatabase.h"
#include "qorSettings.h"
#include "qorUI.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>

namespace {
const QString kFatal = QStringLiteral("Cannot establish connection with database!");

QStringList leftovers(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot);
}
} // namespace

class TestFirstStart : public QObject {
    Q_OBJECT
private slots:
    void createdInTheGivenFolder();
    void createdInTheUserDataFolderWhenNoPathIsSet();
    void missingFolderIsTheConnectionFailure();
    void existingDatabaseIsTakenAsItIs();
    void fileThatIsNoDatabaseIsTheConnectionFailure();
    void failedCreationLeavesNoFile();
    void scriptSplitting();
};

void TestFirstStart::createdInTheGivenFolder()
{
    TestEnv env(TestEnv::NoDatabase);
    QVERIFY(!QFile::exists(env.dbFile()));
    QVERIFY(gConn.StartConn());
    QVERIFY(QFile::exists(env.dbFile()));
    QCOMPARE(qorDatabase::OpenFilePath(), env.dbFile());
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM T_SESSION WHERE SE_ID = 1").toInt(), 1);
    QCOMPARE(env.ui.count("MsgBox"), 0);
    // Only the database and the log are left in the folder: no temporary file.
    QStringList files = leftovers(env.dir());
    files.sort();
    QCOMPARE(files, (QStringList{"errLog.xml", "talven.db"}));
}

void TestFirstStart::createdInTheUserDataFolderWhenNoPathIsSet()
{
    TestEnv env(TestEnv::NoDatabase);
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(dataDir.contains(".qttest")); // test mode: never the real user's folder
    QDir(dataDir).removeRecursively();

    qorModule::gDBPath.clear();
    QVERIFY(gConn.StartConn());
    QCOMPARE(qorDatabase::OpenFilePath(), QDir(dataDir).filePath("talven.db"));
    QVERIFY(QFile::exists(QDir(dataDir).filePath("talven.db")));
    gConn.EndConn();
    QDir(dataDir).removeRecursively();
}

void TestFirstStart::missingFolderIsTheConnectionFailure()
{
    TestEnv env(TestEnv::NoDatabase);
    qorModule::gDBPath = env.dir() + "/does/not/exist";
    QVERIFY(!gConn.StartConn());
    QVERIFY(!gConn.Connected());
    QCOMPARE(env.ui.messages(), QStringList{kFatal});
    QCOMPARE(env.ui.kinds(), (QStringList{"MsgBox", "EndProgram"}));
    QCOMPARE(env.ui.events.last().text, QStringLiteral("1"));
    QVERIFY(qorUI::EndRequested());
    QVERIFY(!QDir(env.dir() + "/does").exists());
}

void TestFirstStart::existingDatabaseIsTakenAsItIs()
{
    TestEnv env;
    QVERIFY(env.exec("UPDATE T_SESSION SET SE_NAME = 'Kept' WHERE SE_ID = 1"));
    gConn.EndConn();
    QVERIFY(gConn.StartConn());
    QCOMPARE(env.scalar("SELECT SE_NAME FROM T_SESSION WHERE SE_ID = 1").toString(), QStringLiteral("Kept"));
}

void TestFirstStart::fileThatIsNoDatabaseIsTheConnectionFailure()
{
    for (const QByteArray& content : {QByteArray("this is not a database, just some text\n"), QByteArray()}) {
        TestEnv env(TestEnv::NoDatabase);
        QFile f(env.dbFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        QVERIFY(!gConn.StartConn());
        QCOMPARE(env.ui.messages(), QStringList{kFatal});
        QCOMPARE(env.ui.count("EndProgram"), 1);
        QVERIFY(!qorDatabase::IsOpen());
    }
}

void TestFirstStart::failedCreationLeavesNoFile()
{
    TestEnv env(TestEnv::NoDatabase);
    const QString file = env.dbFile();
    int statements = 0;
    // The schema goes in, then the fill fails part-way through.
    auto failing = [&](QSqlDatabase& db, QString* error) {
        if (!qorDatabase::FillDefault(db, error))
            return false;
        QSqlQuery q(db);
        statements += q.exec("INSERT INTO LANG (LA_NAME) VALUES ('Second')") ? 1 : 0;
        return qorDatabase::RunScript(db, "INSERT INTO NO_SUCH_TABLE VALUES (1);", error);
    };
    QString error;
    QVERIFY(!qorDatabase::CreateDatabase(file, failing, &error));
    QCOMPARE(statements, 1);
    QVERIFY(error.contains("NO_SUCH_TABLE"));
    QVERIFY(!QFile::exists(file));
    QCOMPARE(leftovers(env.dir()), QStringList{"errLog.xml"});

    // The same through the start: the failure is the connection failure, and
    // still no file.
    QString path;
    QVERIFY(!qorDatabase::PrepareDatabase(env.dir(), &path, &error, failing));
    QCOMPARE(path, file);
    QVERIFY(!QFile::exists(file));

    // An existing file is never overwritten by a creation.
    QVERIFY(qorDatabase::CreateDatabase(file, qorDatabase::FillDefault, &error));
    QVERIFY(!qorDatabase::CreateDatabase(file, qorDatabase::FillDefault, &error));
    QVERIFY(QFile::exists(file));
}

void TestFirstStart::scriptSplitting()
{
    const QString script = "-- a comment; with a semicolon\n"
                           "CREATE TABLE a (x TEXT);\n"
                           "INSERT INTO a VALUES ('one; two');  /* block; comment */\n"
                           "INSERT INTO a VALUES ('it''s; fine')\n"
                           ";;\n";
    const QStringList parts = qorDatabase::SplitSqlScript(script);
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts[0], QStringLiteral("CREATE TABLE a (x TEXT)"));
    QCOMPARE(parts[1], QStringLiteral("INSERT INTO a VALUES ('one; two')"));
    QCOMPARE(parts[2], QStringLiteral("INSERT INTO a VALUES ('it''s; fine')"));
}

QTEST_GUILESS_MAIN(TestFirstStart)
#include "tst_firststart.moc"
