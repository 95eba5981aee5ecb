// A relative DBPath is read from TALVEN's folder (the folder of its program),
// whatever the working folder TALVEN was started from, and a refusal names
// the folder it looked in, absolute.

#include "TestEnv.h"
#include "cConn.h"
#include "qorDatabase.h"
#include "qorInstallation.h"
#include "qorSettings.h"
#include "qorUI.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs `body` with `folder` as the working folder.
template <typename F>
void inWorkingFolder(const QString& folder, F body)
{
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder));
    const auto restore = qScopeGuard([&] { QDir::setCurrent(before); });
    body();
}

} // namespace

class TestDbPath : public QObject {
    Q_OBJECT
private slots:
    void relativeFolderIsReadFromTalvensFolder_data();
    void relativeFolderIsReadFromTalvensFolder();
    void refusalNamesTheFolderItLookedIn();
    void absoluteAndEmptySettings();
};

void TestDbPath::relativeFolderIsReadFromTalvensFolder_data()
{
    QTest::addColumn<QString>("form"); // how the setting writes the folder's name <n>
    QTest::newRow("plain") << "<n>";
    QTest::newRow("with a slash") << "<n>/";
    QTest::newRow("from dot") << "./<n>";
    QTest::newRow("through a folder and back") << "<n>/../<n>";
}

void TestDbPath::relativeFolderIsReadFromTalvensFolder()
{
    QFETCH(QString, form);
    TestEnv env(TestEnv::NoDatabase);
    // A folder beside this program, and one of the same name in the working
    // folder holding a database of its own.
    const QString talvens = QCoreApplication::applicationDirPath();
    QTemporaryDir beside(talvens + QStringLiteral("/dbpath-XXXXXX"));
    QVERIFY(beside.isValid());
    const QString name = QFileInfo(beside.path()).fileName();
    const QString decoy = env.dir() + QLatin1Char('/') + name + QStringLiteral("/talven.db");
    QVERIFY(QDir().mkpath(QFileInfo(decoy).absolutePath()));
    {
        QString error;
        QVERIFY2(qorDatabase::CreateDatabase(decoy, qorDatabase::FillDefault, &error), qPrintable(error));
    }
    QFile decoyFile(decoy);
    QVERIFY(decoyFile.open(QIODevice::ReadOnly));
    const QByteArray decoyBytes = decoyFile.readAll();
    decoyFile.close();

    qorModule::gDBPath = QString(form).replace(QStringLiteral("<n>"), name);
    inWorkingFolder(env.dir(), [&] {
        QCOMPARE(qorDatabase::DatabaseFolder(qorModule::gDBPath), QDir::cleanPath(beside.path()));
        QVERIFY(gConn.StartConn());
        QCOMPARE(qorDatabase::OpenFilePath(), QDir::cleanPath(beside.path()) + QStringLiteral("/talven.db"));
        gConn.EndConn();
    });
    QVERIFY(decoyFile.open(QIODevice::ReadOnly));
    QCOMPARE(decoyFile.readAll(), decoyBytes);
    QCOMPARE(env.ui.messages(), QStringList());
}

void TestDbPath::refusalNamesTheFolderItLookedIn()
{
    TestEnv env(TestEnv::NoDatabase);
    const QString looked = QCoreApplication::applicationDirPath() + QStringLiteral("/no-such-database-folder");
    QVERIFY(!QFileInfo::exists(looked));
    // The working folder has one of that name: it is not the one looked in.
    QVERIFY(QDir().mkpath(env.dir() + QStringLiteral("/no-such-database-folder")));
    qorModule::gDBPath = QStringLiteral("no-such-database-folder");
    inWorkingFolder(env.dir(), [&] {
        QVERIFY(!gConn.StartConn());
        QCOMPARE(env.ui.messages(),
                 QStringList{QStringLiteral("Cannot establish connection with database!\n\nThe database folder %1 "
                                            "does not exist.")
                                 .arg(QDir::toNativeSeparators(looked))});
    });
    QVERIFY(!QFile::exists(env.dir() + QStringLiteral("/no-such-database-folder/talven.db")));
}

void TestDbPath::absoluteAndEmptySettings()
{
    // The one rule, as the updater uses it with TALVEN's folder and data
    // folder given.
    const QString talvens = QStringLiteral("/opt/talven");
    const QString data = QStringLiteral("/home/u/.local/share/Price Wright/Price Wright");
    QCOMPARE(qorDatabase::DatabaseFolder(QString(), talvens, data), data);
    QCOMPARE(qorDatabase::DatabaseFolder(QStringLiteral("   "), talvens, data), data);
    QCOMPARE(qorDatabase::DatabaseFolder(QStringLiteral("/srv/studies/"), talvens, data),
             QStringLiteral("/srv/studies"));
    QCOMPARE(qorDatabase::DatabaseFolder(QStringLiteral("db"), talvens, data), QStringLiteral("/opt/talven/db"));
    QCOMPARE(qorDatabase::DatabaseFolder(QStringLiteral("../studies/"), talvens, data),
             QStringLiteral("/opt/studies"));
    // TALVEN's own folder is its program's.
    QCOMPARE(qorInstallation::TalvenFolder(), QCoreApplication::applicationDirPath());
}

QTEST_MAIN(TestDbPath)
#include "tst_dbpath.moc"
