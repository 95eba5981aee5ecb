// basRegistry: the updater's access to TALVEN's settings store. It must
// resolve the very file TALVEN uses, whatever the program's own name.

#include "TestEnv.h"
#include "basRegistry.h"
#include "qorSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QtTest>

using namespace basRegistry;

// Each slot builds its own TestEnv with NoDatabase, so every test starts from a fresh settings
// file that TestEnv seeds, and no state carries over between slots.
class TestBasRegistry : public QObject {
    Q_OBJECT
private slots:
    void sameStoreAsTalven();
    void keyExists();
    void getValue();
    void setValue_data();
    void setValue();
    void unreadableStore();
};

// The path is checked first under the test's own names, then after renaming the application and
// clearing the organisation, so a path derived from those names would fail; then each API writes
// what the other must read.
void TestBasRegistry::sameStoreAsTalven()
{
    TestEnv env(TestEnv::NoDatabase);
    const QString talvenFile = qorSettings::SettingsFilePath();
    QCOMPARE(SettingsFile(), talvenFile);

    // The updater runs under a name of its own; the store stays TALVEN's.
    const QString savedApp = QCoreApplication::applicationName();
    const QString savedOrg = QCoreApplication::organizationName();
    QCoreApplication::setApplicationName(QStringLiteral("TALVENUpdate"));
    QCoreApplication::setOrganizationName(QString());
    QCOMPARE(SettingsFile(), talvenFile);
    QCOMPARE(qorSettings::SettingsFilePath(), talvenFile);
    QCoreApplication::setApplicationName(savedApp);
    QCoreApplication::setOrganizationName(savedOrg);

    // What one program writes, the other reads.
    qorSettings::SaveSetting(QStringLiteral("HelpPath"), QStringLiteral("/opt/talven/help/"));
    // SaveSetting's plain key HelpPath is found under the group kConfigKey, so that is the group
    // qorSettings writes to.
    QCOMPARE(GetValue(QLatin1String(kConfigKey), QStringLiteral("HelpPath")), QStringLiteral("/opt/talven/help/"));
    QVERIFY(SetValue(QLatin1String(kConfigKey), QStringLiteral("FirstLaunch"), QStringLiteral("TALVEN_SP2")));
    QCOMPARE(qorSettings::GetSetting(QStringLiteral("FirstLaunch")), QStringLiteral("TALVEN_SP2"));
}

void TestBasRegistry::keyExists()
{
    TestEnv env(TestEnv::NoDatabase);
    QVERIFY(KeyExists(QLatin1String(kConfigKey))); // TestEnv wrote DBPath

    // A missing file must read as "no key" with NoError: an absent store is a normal state, unlike
    // the unreadable one in unreadableStore.
    QFile::remove(SettingsFile());
    QVERIFY(!KeyExists(QLatin1String(kConfigKey)));
    QCOMPARE(LastStatus(), QSettings::NoError);

    {
        // The scope ends before the checks so that this QSettings is destroyed and has flushed its
        // group Elsewhere to the file; KeyExists then sees that group but not kConfigKey, so a key
        // in another group does not count.
        QSettings other(SettingsFile(), QSettings::IniFormat);
        other.setValue(QStringLiteral("Elsewhere/FirstLaunch"), QStringLiteral("TALVEN_SP1"));
    }
    QVERIFY(!KeyExists(QLatin1String(kConfigKey)));
    QVERIFY(KeyExists(QStringLiteral("Elsewhere")));
}

void TestBasRegistry::getValue()
{
    TestEnv env(TestEnv::NoDatabase);
    // An absent key reads as an empty QString, as does any key in a group that does not exist.
    QCOMPARE(GetValue(QLatin1String(kConfigKey), QStringLiteral("FirstLaunch")), QString());
    qorSettings::SaveSetting(QStringLiteral("FirstLaunch"), QStringLiteral("TALVEN_SP1"));
    QCOMPARE(GetValue(QLatin1String(kConfigKey), QStringLiteral("FirstLaunch")), QStringLiteral("TALVEN_SP1"));
    QCOMPARE(LastStatus(), QSettings::NoError);
    QCOMPARE(GetValue(QStringLiteral("Other"), QStringLiteral("FirstLaunch")), QString());
}

void TestBasRegistry::setValue_data()
{
    // Each row gives the input, the exact text after "FirstLaunch=" in the file, and what GetValue
    // returns; for example " 042 " is trimmed and parsed, so 42 is written, while "2147483648" is
    // past the int range and "1.50" is no integer, so both are kept as text.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored"); // as the INI file holds it
    QTest::addColumn<QString>("read");

    // The INI store has no types: a number is recognisable only in that it
    // is written and read back as the number, not as the text given.
    QTest::newRow("marker") << "TALVEN_SP2"
                            << "TALVEN_SP2"
                            << "TALVEN_SP2";
    QTest::newRow("text trimmed") << "  TALVEN_SP2 \t"
                                  << "TALVEN_SP2"
                                  << "TALVEN_SP2";
    QTest::newRow("number") << "42"
                            << "42"
                            << "42";
    QTest::newRow("number with blanks and zeros") << " 042 "
                                                  << "42"
                                                  << "42";
    QTest::newRow("negative number") << "-7"
                                     << "-7"
                                     << "-7";
    QTest::newRow("beyond 32 bits is text") << "2147483648"
                                            << "2147483648"
                                            << "2147483648";
    QTest::newRow("decimal is text") << "1.50"
                                     << "1.50"
                                     << "1.50";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestBasRegistry::setValue()
{
    QFETCH(QString, value);
    QFETCH(QString, stored);
    QFETCH(QString, read);
    TestEnv env(TestEnv::NoDatabase);
    // SetValue returns true on success, and LastStatus gives the QSettings status of that last
    // call.
    QVERIFY(SetValue(QLatin1String(kConfigKey), QStringLiteral("FirstLaunch"), value));
    QCOMPARE(LastStatus(), QSettings::NoError);
    QCOMPARE(GetValue(QLatin1String(kConfigKey), QStringLiteral("FirstLaunch")), read);

    // The raw file is read and matched by whole lines, so a stored "42" is told apart from "042"
    // even where GetValue would return either the same; on failure the lines are shown joined by
    // "|".
    QFile f(SettingsFile());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(QStringLiteral("FirstLaunch=") + stored), qPrintable(lines.join(QLatin1Char('|'))));
}

void TestBasRegistry::unreadableStore()
{
    TestEnv env(TestEnv::NoDatabase);
    // A folder where the settings file should be: the store can be neither
    // read nor written.
    QFile::remove(SettingsFile());
    // A directory at the settings path makes QSettings report AccessError, and that error is kept
    // by each later call; SetValue fails rather than replacing the folder.
    QVERIFY(QDir().mkpath(SettingsFile()));
    QVERIFY(!KeyExists(QLatin1String(kConfigKey)));
    QCOMPARE(LastStatus(), QSettings::AccessError);
    QCOMPARE(GetValue(QLatin1String(kConfigKey), QStringLiteral("DBPath")), QString());
    QCOMPARE(LastStatus(), QSettings::AccessError);
    QVERIFY(!SetValue(QLatin1String(kConfigKey), QStringLiteral("FirstLaunch"), QStringLiteral("TALVEN_SP2")));
    QVERIFY(LastStatus() != QSettings::NoError);
    QVERIFY(!StoreUsable());
    // The folder is still there after the failed SetValue; once it is removed, StoreUsable is true
    // again, since a missing file counts as usable.
    QVERIFY(QFileInfo(SettingsFile()).isDir());
    QDir(SettingsFile()).removeRecursively();
    QVERIFY(StoreUsable());
}

// QTEST_GUILESS_MAIN runs on a QCoreApplication, which suffices since only settings and files are
// used.
QTEST_GUILESS_MAIN(TestBasRegistry)
#include "tst_basRegistry.moc"
