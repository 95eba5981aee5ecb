// The database on first start: where it is made, that it is made whole or not
// at all, and the connection failure when it cannot be had.

#include "FileDb.h"
#include "FilePermissions.h"
#include "FullDisk.h"
#include "TestEnv.h"
#include "cConn.h"
#include "qorDatabase.h"
#include "qorSettings.h"
#include "qorUI.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {
// The fatal text every refused start opens with; the checks below expect it followed by a blank
// line and then the cause, as kFatal + "\n\n" + cause.
const QString kFatal = QStringLiteral("Cannot establish connection with database!");

// Lists only the plain files directly in the folder, without subfolders, so a stray temporary or
// journal file left by a creation makes the comparisons fail.
QStringList leftovers(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

// Every file under a folder with its bytes: a start that refuses a database
// must leave this as it was.
QMap<QString, QByteArray> snapshot(const QString& dir)
{
    // Keys are the full paths from the iterator, so two snapshots of the same folder compare file
    // by file; a file that cannot be opened is still recorded, with a marker in place of its
    // bytes.
    QMap<QString, QByteArray> out;
    // Hidden files count too, so a dot file made by a refused start shows up as a difference.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        out.insert(it.filePath(), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)"));
    }
    return out;
}

// Leaves the database as a program that stopped in the middle of a change
// leaves it: pages of an unfinished transaction in the file, their earlier
// content in the journal beside it ("hot": SQLite must roll it back before
// anything reads the file).
bool leaveUnfinishedChange(const QString& file)
{
    QByteArray changed;
    QByteArray journal;
    {
        // The second connection lives only in this block, so it is closed before the captured
        // bytes are written back over the file.
        FileDb other(file);
        // A one-page cache: the change reaches the file before any commit.
        if (!other.script("PRAGMA cache_size = 1; BEGIN; UPDATE TERM SET TE_TERM = TE_TERM || ' (changed)'"))
            return false;
        // Both copies are taken while the transaction is still open: the file holding the
        // uncommitted pages, and the journal holding what those pages replaced.
        changed = fileBytes(file);
        journal = fileBytes(file + "-journal");
        // The rollback puts the file back as it was; the copies are then written back over it, so
        // the file and its journal look like a crash in the middle of a change.
        other.script("ROLLBACK");
    }
    // Succeeds only if a journal was written and the rollback really changed the file back;
    // otherwise the captured state would equal the clean one and the setup would test nothing.
    return !journal.isEmpty() && changed != fileBytes(file) && writeFile(file, changed) &&
           writeFile(file + "-journal", journal);
}
} // namespace

// Each slot sets the database folder through TestEnv or qorModule::gDBPath, calls gConn.StartConn,
// and then checks the file, the messages shown and what is left in the folder.
class TestFirstStart : public QObject {
    Q_OBJECT
private slots:
    void createdInTheGivenFolder();
    void createdInTheUserDataFolderWhenNoPathIsSet();
    void missingFolderIsTheConnectionFailure();
    void existingDatabaseIsTakenAsItIs();
    void fileThatIsNoDatabaseIsTheConnectionFailure();
    void failedCreationLeavesNoFile();
    void refusedStartNamesTheFileAndTheCause_data();
    void refusedStartNamesTheFileAndTheCause();
    void unfinishedChangeIsRolledBackAtStart();
    void scriptSplitting();
};

void TestFirstStart::createdInTheGivenFolder()
{
    TestEnv env(TestEnv::NoDatabase);
    QVERIFY(!QFile::exists(env.dbFile()));
    // With NoDatabase the folder starts without talven.db, so this start must create it; the
    // T_SESSION row shows the new file holds data, not only a schema.
    QVERIFY(gConn.StartConn());
    QVERIFY(QFile::exists(env.dbFile()));
    QCOMPARE(qorDatabase::OpenFilePath(), env.dbFile());
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM T_SESSION WHERE SE_ID = 1").toInt(), 1);
    QCOMPARE(env.ui.count("MsgBox"), 0);
    // Only the database and the log are left in the folder: no temporary file.
    QStringList files = leftovers(env.dir());
    // Sorting makes the comparison independent of the order in which the directory lists its
    // files.
    files.sort();
    QCOMPARE(files, (QStringList{"errLog.xml", "talven.db"}));
}

void TestFirstStart::createdInTheUserDataFolderWhenNoPathIsSet()
{
    TestEnv env(TestEnv::NoDatabase);
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(dataDir.contains(".qttest")); // test mode: never the real user's folder
    // Removes any database an earlier run left there, so this start has to create one.
    QDir(dataDir).removeRecursively();

    // An empty path is the case in which the start falls back to the user data folder.
    qorModule::gDBPath.clear();
    QVERIFY(gConn.StartConn());
    QCOMPARE(qorDatabase::OpenFilePath(), QDir(dataDir).filePath("talven.db"));
    QVERIFY(QFile::exists(QDir(dataDir).filePath("talven.db")));
    // The connection is closed before the folder is removed, so no open file is left in it.
    gConn.EndConn();
    QDir(dataDir).removeRecursively();
}

void TestFirstStart::missingFolderIsTheConnectionFailure()
{
    TestEnv env(TestEnv::NoDatabase);
    qorModule::gDBPath = env.dir() + "/does/not/exist";
    // A folder that does not exist is not created: the start fails, and the last check confirms
    // not even its first level was made.
    QVERIFY(!gConn.StartConn());
    QVERIFY(!gConn.Connected());
    QCOMPARE(env.ui.messages(), QStringList{kFatal + "\n\nThe database folder " +
                                            QDir::toNativeSeparators(qorModule::gDBPath) + " does not exist."});
    // The message box comes first, then the request to end the program.
    QCOMPARE(env.ui.kinds(), (QStringList{"MsgBox", "EndProgram"}));
    QCOMPARE(env.ui.events.last().text, QStringLiteral("1"));
    QVERIFY(qorUI::EndRequested());
    QVERIFY(!QDir(env.dir() + "/does").exists());
}

void TestFirstStart::existingDatabaseIsTakenAsItIs()
{
    TestEnv env;
    // The marker is written through the open connection before it is closed and reopened; a start
    // that recreated or refilled the file would lose it.
    QVERIFY(env.exec("UPDATE T_SESSION SET SE_NAME = 'Kept' WHERE SE_ID = 1"));
    gConn.EndConn();
    QVERIFY(gConn.StartConn());
    QCOMPARE(env.scalar("SELECT SE_NAME FROM T_SESSION WHERE SE_ID = 1").toString(), QStringLiteral("Kept"));
}

void TestFirstStart::fileThatIsNoDatabaseIsTheConnectionFailure()
{
    // Two contents, text and zero bytes, each with a fresh TestEnv, so every pass starts from an
    // empty folder.
    for (const QByteArray& content : {QByteArray("this is not a database, just some text\n"), QByteArray()}) {
        TestEnv env(TestEnv::NoDatabase);
        QFile f(env.dbFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        QVERIFY(!gConn.StartConn());
        QCOMPARE(env.ui.messages().size(), 1);
        QVERIFY2(env.ui.messages().first().startsWith(kFatal + "\n\n"), qPrintable(env.ui.messages().first()));
        QCOMPARE(env.ui.count("EndProgram"), 1);
        // A refused file must also leave no database handle open.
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
    // A count of 1 proves the valid insert ran before the failure, so the file's absence is not
    // just because nothing was ever written.
    QCOMPARE(statements, 1);
    QVERIFY(error.contains("NO_SUCH_TABLE"));
    QVERIFY(!QFile::exists(file));
    // Only the log remains: neither the database nor any temporary file from its creation.
    QCOMPARE(leftovers(env.dir()), QStringList{"errLog.xml"});

    // The same through the start: the failure is the connection failure, and
    // still no file.
    QString path;
    QVERIFY(!qorDatabase::PrepareDatabase(env.dir(), &path, &error, failing));
    // The path that was tried is reported even when the preparation fails.
    QCOMPARE(path, file);
    QVERIFY(!QFile::exists(file));

    // An existing file is never overwritten by a creation.
    QVERIFY(qorDatabase::CreateDatabase(file, qorDatabase::FillDefault, &error));
    QVERIFY(!qorDatabase::CreateDatabase(file, qorDatabase::FillDefault, &error));
    QVERIFY(QFile::exists(file));
}

void TestFirstStart::refusedStartNamesTheFileAndTheCause_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("named"); // "file" or "folder": what the message names
    QTest::addColumn<QString>("cause");
    // Each cause is matched as a substring of the message, so a trailing colon or space marks
    // where further text from SQLite or the system may follow.
    QTest::newRow("read-only file") << "read-only file"
                                    << "file"
                                    << " cannot be written: attempt to write a readonly database";
    QTest::newRow("read-only folder") << "read-only folder"
                                      << "folder"
                                      << " cannot be written (the database keeps its journal there): ";
    QTest::newRow("missing folder") << "missing folder"
                                    << "folder"
                                    << " does not exist.";
    QTest::newRow("DBPath names a file") << "DBPath names a file"
                                         << "folder"
                                         << " is a file, not a folder.";
    QTest::newRow("text file") << "text file"
                               << "file"
                               << " is not a database: file is not a database";
    QTest::newRow("empty file") << "empty file"
                                << "file"
                                << " holds no tables.";
    // For schema rows the setup is an SQL statement, run on a freshly created default database.
    QTest::newRow("no USERS table") << "DROP TABLE USERS"
                                    << "file"
                                    << " has no table USERS.";
    QTest::newRow("a column of TRAFFICTICKETS missing") << "ALTER TABLE TRAFFICTICKETS DROP COLUMN TT_CAP_CALLED"
                                                        << "file"
                                                        << " has no column TT_CAP_CALLED.";
    // What SQLite says is what the message says: a lock is no folder's fault,
    // a full disk no lock's.
    QTest::newRow("locked by another program") << "locked by another program"
                                               << "file"
                                               << " is locked by another program: database is locked";
    QTest::newRow("being written by another program") << "being written by another program"
                                                      << "file"
                                                      << " is locked by another program: database is locked";
    QTest::newRow("full disk") << "full disk"
                               << "file"
                               << " cannot be written, the disk is full: database or disk is full";
    // These rows combine leaveUnfinishedChange with a read-only folder, journal or file, chosen
    // below by the end of the setup text.
    QTest::newRow("unfinished change, read-only folder")
        << "unfinished change, read-only folder"
        << "file"
        << " has an unfinished change to roll back, and its journal cannot be removed from the folder ";
    QTest::newRow("unfinished change, read-only journal") << "unfinished change, read-only journal"
                                                          << "file"
                                                          << " cannot be opened or created in the folder ";
    QTest::newRow("unfinished change, read-only file")
        << "unfinished change, read-only file"
        << "file"
        << " has an unfinished change to roll back and cannot be written: attempt to write a readonly database";
    QTest::newRow("write-ahead log, read-only folder")
        << "write-ahead log, read-only folder"
        << "folder"
        << " cannot be written (the database keeps its journal there): attempt to write a readonly database";
    // The file is a valid SQLite database with one foreign table, so only the check for TALVEN's
    // tables can refuse it.
    QTest::newRow("another program's SQLite file") << "another program's SQLite file"
                                                   << "file"
                                                   << " is not a TALVEN database: it holds none of TALVEN's tables.";
}

void TestFirstStart::refusedStartNamesTheFileAndTheCause()
{
    QFETCH(QString, setup);
    QFETCH(QString, named);
    QFETCH(QString, cause);
    TestEnv env(TestEnv::NoDatabase);
    // The database sits in its own subfolder, so making it read-only leaves the environment's
    // folder and its log writable.
    const QString folder = env.dir() + "/db";
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + "/talven.db";
    qorModule::gDBPath = folder;
    // The path the message must name; the missing-folder and file-as-folder rows replace it below.
    QString namedPath = named == "file" ? file : folder;
    QString error;
    const bool schemaChange = setup.startsWith("DROP") || setup.startsWith("ALTER");
    const bool foreign = setup == "another program's SQLite file";
    const bool noDatabase =
        QStringList{"missing folder", "DBPath names a file", "text file", "empty file"}.contains(setup);
    // The foreign file or a full default database is made first; rows that need no database or a
    // broken one skip this.
    if (foreign) {
        // Another program's database, with a table and nothing of TALVEN.
        QVERIFY(FileDb(file).script("CREATE TABLE NOTES (N_TEXT TEXT); INSERT INTO NOTES VALUES ('mine')"));
    } else if (!noDatabase) {
        QVERIFY2(qorDatabase::CreateDatabase(file, qorDatabase::FillDefault, &error), qPrintable(error));
    }
    if (schemaChange)
        QVERIFY(FileDb(file).script(setup));
    if (setup.startsWith("unfinished change"))
        QVERIFY(leaveUnfinishedChange(file));
    // The journal mode is switched in a separate connection, and the change persists in the file;
    // the row then makes the folder read-only.
    if (setup.startsWith("write-ahead log"))
        QVERIFY(FileDb(file).script("PRAGMA journal_mode = WAL"));
    if (setup == "missing folder") {
        qorModule::gDBPath = namedPath = folder + "/missing";
    } else if (setup == "DBPath names a file") {
        qorModule::gDBPath = namedPath = folder + "/notes.txt";
        QFile f(namedPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a file, not a folder\n");
    } else if (setup == "text file" || setup == "empty file") {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // For the empty-file row, opening for writing and writing nothing leaves a zero-byte file.
        if (setup == "text file")
            f.write("this is not a database, just some text\n");
    }
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Cleared so that a start that fell back to the user data folder would be caught at the end.
    QDir(userData).removeRecursively();
    // Taken before the permissions and locks are applied, so it records the folder exactly as the
    // start will find it.
    QMap<QString, QByteArray> before = snapshot(folder);

    FilePermissionsApply permissions;
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    // Matching on the end of the setup lets the unfinished-change rows reuse the same three
    // branches.
    if (setup.endsWith("read-only file")) {
        QVERIFY(QFile::setPermissions(file, readOnly));
        QVERIFY(FilePermissionsApply::CannotWrite(file));
    } else if (setup.endsWith("read-only journal")) {
        QVERIFY(QFile::setPermissions(file + "-journal", readOnly));
        QVERIFY(FilePermissionsApply::CannotWrite(file + "-journal"));
    } else if (setup.endsWith("read-only folder")) {
        // The execute bits stay, so files in the folder can still be opened; the probe shows no
        // new file can be created, while the database file itself stays writable.
        QVERIFY(QFile::setPermissions(folder, readOnly | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
        QFile probe(folder + "/probe");
        QVERIFY(!probe.open(QIODevice::WriteOnly));
        QVERIFY(!FilePermissionsApply::CannotWrite(file));
    }
    // The other program holds its lock while TALVEN starts.
    std::unique_ptr<FileDb> other;
    // EXCLUSIVE keeps other connections from reading, IMMEDIATE only from writing; both rows
    // expect the same lock message.
    if (setup == "locked by another program") {
        other = std::make_unique<FileDb>(file);
        QVERIFY(other->script("BEGIN EXCLUSIVE"));
    } else if (setup == "being written by another program") {
        other = std::make_unique<FileDb>(file);
        QVERIFY(other->script("BEGIN IMMEDIATE"));
    }
    std::unique_ptr<FullDiskScope> full;
    if (setup == "full disk") {
        full = std::make_unique<FullDiskScope>(folder);
        QVERIFY(full->installed());
    }
    const bool started = gConn.StartConn();
    // The full disk, the lock and the permissions are undone before any check, so a failing check
    // leaves nothing behind; the permissions are reset even on paths this row did not change.
    full.reset();
    other.reset();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    QFile::setPermissions(file + "-journal", QFile::ReadOwner | QFile::WriteOwner);

    QVERIFY(!started);
    QVERIFY(!gConn.Connected());
    QVERIFY(!qorDatabase::IsOpen());
    // Gives an empty string if nothing was shown, so the checks below fail with a message instead
    // of reading past the list.
    const QString shown = env.ui.messages().value(0);
    QVERIFY2(shown.startsWith(kFatal + "\n\n"), qPrintable(shown));
    QVERIFY2(shown.contains(QDir::toNativeSeparators(namedPath)), qPrintable(shown));
    QVERIFY2(shown.contains(cause), qPrintable(shown));
    QCOMPARE(env.ui.kinds(), (QStringList{"MsgBox", "EndProgram"}));
    QCOMPARE(env.ui.events.last().text, QStringLiteral("1"));
    // The error log holds the same.
    bool logged = false;
    // The text is in the second field of each log entry; the row passes if any entry names both
    // the path and the cause.
    for (const QStringList& entry : env.errLogEntries())
        logged =
            logged || (entry.value(1).contains(QDir::toNativeSeparators(namedPath)) && entry.value(1).contains(cause));
    QVERIFY2(logged, qPrintable(shown));
    // Nothing changed, nothing made elsewhere. (An unfinished change is
    // SQLite's to roll back: it puts the pages back into the file even when it
    // cannot remove the journal after.)
    QMap<QString, QByteArray> after = snapshot(folder);
    // Here SQLite puts the pages back but cannot delete the journal, so the file's bytes may
    // differ from the snapshot; only the journal's presence and the other files are compared.
    if (setup == "unfinished change, read-only folder") {
        QVERIFY(after.contains(file + "-journal"));
        after.remove(file);
        before.remove(file);
    }
    QCOMPARE(after, before);
    QVERIFY(!QFile::exists(QDir(userData).filePath("talven.db")));
    // Confirms no start created the missing folder, whichever row ran.
    QVERIFY(!QDir(folder + "/missing").exists());
}

void TestFirstStart::unfinishedChangeIsRolledBackAtStart()
{
    // Where SQLite can roll an unfinished change back, the start goes on with
    // the database as it was before that change.
    TestEnv env(TestEnv::NoDatabase);
    QString error;
    QVERIFY2(qorDatabase::CreateDatabase(env.dbFile(), qorDatabase::FillDefault, &error), qPrintable(error));
    QVERIFY(leaveUnfinishedChange(env.dbFile()));
    QVERIFY(gConn.StartConn());
    QCOMPARE(env.ui.count("MsgBox"), 0);
    // No TERM text carries the marker the unfinished UPDATE appended, yet the table is not empty,
    // so the rows came back rather than being lost.
    QCOMPARE(env.count("TERM", "TE_TERM LIKE '%(changed)'"), 0);
    QVERIFY(env.count("TERM") > 0);
    // A completed rollback removes the journal.
    QVERIFY(!QFile::exists(env.dbFile() + "-journal"));
}

void TestFirstStart::scriptSplitting()
{
    // Semicolons sit inside a line comment, a string, a block comment and a string with a doubled
    // quote; only the three statement ends may split, and the empty statements from ";;" are
    // dropped.
    const QString script = "-- a comment; with a semicolon\n"
                           "CREATE TABLE a (x TEXT);\n"
                           "INSERT INTO a VALUES ('one; two');  /* block; comment */\n"
                           "INSERT INTO a VALUES ('it''s; fine')\n"
                           ";;\n";
    const QStringList parts = qorDatabase::SplitSqlScript(script);
    // Each part comes back without its semicolon, the surrounding whitespace or any comments.
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts[0], QStringLiteral("CREATE TABLE a (x TEXT)"));
    QCOMPARE(parts[1], QStringLiteral("INSERT INTO a VALUES ('one; two')"));
    QCOMPARE(parts[2], QStringLiteral("INSERT INTO a VALUES ('it''s; fine')"));
}

// These tests open no window, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestFirstStart)
#include "tst_firststart.moc"
