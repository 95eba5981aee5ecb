// Settings: keys and defaults of "Config", the per-user last-session key, the
// locale's separators, and the INI reader.

#include "TestEnv.h"
#include "modUtility.h"
#include "qorSettings.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QtTest>

using namespace qorSettings;

// Checks how the settings layer reads and writes its values. ReadGlobalSettings copies the stored
// "Config" values into the qorModule globals and puts defaults in place of missing or invalid
// ones. LastSessionKey builds a per-user key from the raw user name. ReadInternationalSettings
// takes the decimal and thousands separators from a given QLocale, and GetPrivIni and QueryValue
// read INI and registry values. Every test except the locale one first builds a TestEnv without a
// database, then writes or removes settings.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void defaultsOnEmptySettings();
    void storedValuesAreRead();
    void badLanguageIdIsOne();
    void lastSessionKeyForAnyUserName();
    void separatorsFromTheLocale_data();
    void separatorsFromTheLocale();
    void iniValues();
};

void TestSettings::defaultsOnEmptySettings()
{
    TestEnv env(TestEnv::NoDatabase);
    // Removing the settings file means every key below is read from nothing, so only defaults can
    // come back.
    QFile::remove(SettingsFilePath());
    // Values that are not defaults are planted first, so each comparison below proves that
    // ReadGlobalSettings overwrote the global rather than leaving it alone.
    qorModule::gDBPath = "x";
    qorModule::gLangID = 7;
    qorModule::gDebug = "1";
    qorModule::ReadGlobalSettings();
    QCOMPARE(qorModule::gDBPath, QString());
    // A missing language id becomes 1, replacing the 7 planted above.
    QCOMPARE(qorModule::gLangID, 1);
    // Debug is kept as the text "0", and IsDebug reads it as false.
    QCOMPARE(qorModule::gDebug, QStringLiteral("0"));
    QVERIFY(!qorModule::IsDebug());
    QCOMPARE(qorModule::gHelpPath, QStringLiteral("help/"));
    QCOMPARE(GetSetting(kLastUser, ""), QString());
    // With no stored value, the caller's default comes back; the test fixes kDefaultLastSession as
    // "1".
    QCOMPARE(GetSetting(LastSessionKey("anyone"), kDefaultLastSession), QStringLiteral("1"));
    QCOMPARE(GetSetting(kSecure, kDefaultSecure), QStringLiteral("y"));
    // The first-launch key stays absent; reading the other keys with defaults does not create it.
    QVERIFY(!HasSetting(kFirstLaunch));
}

void TestSettings::storedValuesAreRead()
{
    TestEnv env(TestEnv::NoDatabase);
    // Each value is stored as text; ReadGlobalSettings turns "3" into the integer 3 for gLangID.
    SaveSetting(kDBPath, "/data/talven");
    SaveSetting(kLangID, "3");
    SaveSetting(kDebug, "1");
    SaveSetting(kHelpPath, "/opt/help/");
    qorModule::ReadGlobalSettings();
    QCOMPARE(qorModule::gDBPath, QStringLiteral("/data/talven"));
    QCOMPARE(qorModule::gLangID, 3);
    QVERIFY(qorModule::IsDebug());
    QCOMPARE(qorModule::gHelpPath, QStringLiteral("/opt/help/"));
    // The file is an INI file under the organisation and application
    // "Price Wright", section "Config".
    QVERIFY(SettingsFilePath().endsWith("Price Wright/Price Wright.ini"));
    // Reads the raw file to check the on-disk layout, not only the round trip through the API.
    QFile f(SettingsFilePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY(text.contains("[Config]"));
    QVERIFY(text.contains("LangID=3"));
}

void TestSettings::badLanguageIdIsOne()
{
    TestEnv env(TestEnv::NoDatabase);
    // Empty, non-numeric, zero and negative texts all give 1. The file is read again after each
    // save, so each bad value is checked on its own.
    for (const char* bad : {"", "abc", "0", "-2"}) {
        SaveSetting(kLangID, bad);
        qorModule::ReadGlobalSettings();
        QCOMPARE(qorModule::gLangID, 1);
    }
}

void TestSettings::lastSessionKeyForAnyUserName()
{
    TestEnv env(TestEnv::NoDatabase);
    // These names hold slashes, backslashes, percent escapes, accented letters, '=', ';', brackets
    // and spaces, all of which have meaning in INI syntax or key paths.
    const QStringList names = {"admin", "", "a/b", "a\\b", "a%2Fb", "Émile Zoë", "x=y;z", "[Config]", "a b"};
    // Each name gets its own value, 100 + i. If two escaped keys collided, the second loop would
    // read the wrong number.
    for (int i = 0; i < names.size(); ++i)
        SaveSetting(LastSessionKey(names[i]), QString::number(100 + i));
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(GetSetting(LastSessionKey(names[i]), "1"), QString::number(100 + i));
    // The key is the fixed prefix followed by the name as given; an empty name leaves only the
    // prefix.
    QCOMPARE(LastSessionKey("admin"), QStringLiteral("LastSession - admin"));
    QCOMPARE(LastSessionKey(""), QStringLiteral("LastSession - "));
}

void TestSettings::separatorsFromTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("thousands");
    QTest::newRow("en") << "en_US"
                        << "."
                        << ",";
    QTest::newRow("de") << "de_DE"
                        << ","
                        << ".";
    // The comparison is exact, so the expected thousands text must be the locale's own group
    // character.
    QTest::newRow("fr (no-break space)") << "fr_FR"
                                         << ","
                                         << " ";
    QTest::newRow("C") << "C"
                       << "."
                       << ",";
}

void TestSettings::separatorsFromTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, decimal);
    QFETCH(QString, thousands);
    // The locale is passed in rather than taken from the system, so each row gives the same result
    // on any machine.
    qorModule::ReadInternationalSettings(QLocale(locale));
    QCOMPARE(qorModule::gDecimalSep, decimal);
    QCOMPARE(qorModule::gThousandSep, thousands);
}

void TestSettings::iniValues()
{
    TestEnv env(TestEnv::NoDatabase);
    const QString ini = QDir(env.dir()).filePath("win.ini");
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The sLong value is written as 300 'x' characters on a single line.
    f.write("[Intl]\nsDecimal=,\nsLong=");
    f.write(QByteArray(300, 'x'));
    f.write("\n");
    f.close();
    QCOMPARE(modUtility::GetPrivIni(ini, "Intl", "sDecimal"), QStringLiteral(","));
    // The 300-character value comes back cut to 254 characters.
    QCOMPARE(modUtility::GetPrivIni(ini, "Intl", "sLong").size(), 254);
    // A missing key, a missing section and a missing file all return the literal "NotFound", not
    // an empty string.
    QCOMPARE(modUtility::GetPrivIni(ini, "Intl", "sThousand"), QStringLiteral("NotFound"));
    QCOMPARE(modUtility::GetPrivIni(ini, "Other", "sDecimal"), QStringLiteral("NotFound"));
    QCOMPARE(modUtility::GetPrivIni(ini + ".missing", "Intl", "sDecimal"), QStringLiteral("NotFound"));
    // A missing registry path gives an invalid QVariant. The current user's international decimal
    // value is expected to be present and non-empty.
    QVERIFY(!modUtility::QueryValue(modUtility::HKEY_LOCAL_MACHINE, "SOFTWARE\\Nothing", "x").isValid());
    QVERIFY(!modUtility::QueryValue(modUtility::HKEY_CURRENT_USER, "Control Panel\\International", "sDecimal")
                 .toString()
                 .isEmpty());
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
