/*
 * Stores the per-user settings in an INI file under the group "Config" and holds the module
 * globals filled from it. Every setting call opens its own QSettings on that file.
 * ResetGlobalState returns the globals to their start values. ReadGlobalSettings then reads four
 * keys, using their defaults when absent, and ReadInternationalSettings takes the two separators
 * from a locale.
 */
#include "qorSettings.h"

#include "qorErrors.h"

#include <QLocale>
#include <QSettings>

namespace {

// A settings object per use: QSettings shares its cache between objects on
// one file, and a fresh object follows a changed settings path (tests).
struct Store {
    QSettings s{QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Price Wright"),
                QStringLiteral("Price Wright")};
};

QString configKey(const QString& key)
{
    // Each key lives under the group "Config", so "DBPath" is stored as "Config/DBPath".
    return QStringLiteral("Config/") + key;
}

} // namespace

namespace qorSettings {

QString GetSetting(const QString& key, const QString& defaultValue)
{
    const QVariant v = Store().s.value(configKey(key));
    // Only an absent key gives an invalid QVariant, so an empty stored value is returned rather
    // than the default.
    return v.isValid() ? v.toString() : defaultValue;
}

void SaveSetting(const QString& key, const QString& value)
{
    Store st;
    st.s.setValue(configKey(key), value);
    // Flushes to disk now rather than when the object is destroyed.
    st.s.sync();
}

bool HasSetting(const QString& key)
{
    return Store().s.contains(configKey(key));
}

QString LastSessionKey(const QString& userName)
{
    // "/" and "\" separate groups in QSettings keys; "%" is our escape.
    QString name;
    name.reserve(userName.size());
    for (QChar c : userName) {
        // "%" is encoded too, so "a/b" becomes "a%2Fb" while a literal "a%2Fb" becomes "a%252Fb",
        // and the two names never share a key.
        if (c == QLatin1Char('%'))
            name += QStringLiteral("%25");
        else if (c == QLatin1Char('/'))
            name += QStringLiteral("%2F");
        else if (c == QLatin1Char('\\'))
            name += QStringLiteral("%5C");
        else
            name += c;
    }
    return QStringLiteral("LastSession - ") + name;
}

QString SettingsFilePath()
{
    return Store().s.fileName();
}

} // namespace qorSettings

namespace qorModule {

QString gDBPath;
int gLangID = 1;
QString gDebug = QStringLiteral("0");
QString gHelpPath = QStringLiteral("help/");
QString gDecimalSep = QStringLiteral(".");
QString gThousandSep = QStringLiteral(",");
int gMaxGridRows = 10000;
int gTermEditorOpen = 0;
int gUntranslated = 0;

void ResetGlobalState()
{
    gDBPath = QLatin1String(qorSettings::kDefaultDBPath);
    gLangID = 1;
    gDebug = QLatin1String(qorSettings::kDefaultDebug);
    gHelpPath = QLatin1String(qorSettings::kDefaultHelpPath);
    gDecimalSep = QStringLiteral(".");
    gThousandSep = QStringLiteral(",");
    gMaxGridRows = 10000;
    gTermEditorOpen = 0;
    gUntranslated = 0;
}

void ReadGlobalSettings()
{
    using namespace qorSettings;
    gDBPath = GetSetting(QLatin1String(kDBPath), QLatin1String(kDefaultDBPath));
    bool ok = false;
    const int lang = GetSetting(QLatin1String(kLangID), QLatin1String(kDefaultLangID)).trimmed().toInt(&ok);
    // A non-number, zero or negative value, such as "x" or "-2", falls back to language 1.
    gLangID = (ok && lang > 0) ? lang : 1;
    gDebug = GetSetting(QLatin1String(kDebug), QLatin1String(kDefaultDebug));
    gHelpPath = GetSetting(QLatin1String(kHelpPath), QLatin1String(kDefaultHelpPath));
}

void ReadInternationalSettings()
{
    ReadInternationalSettings(QLocale::system());
}

void ReadInternationalSettings(const QLocale& loc)
{
    QString dec = loc.decimalPoint();
    QString thou = loc.groupSeparator();
    if (dec.isEmpty())
        dec = QStringLiteral(".");
    // Keeps the separators distinct: a locale with "," as decimal point and "," or no group
    // separator gets "." for thousands.
    if (thou.isEmpty() || thou == dec)
        thou = dec == QLatin1String(",") ? QStringLiteral(".") : QStringLiteral(",");
    // A no-break space (or its narrow variant) is typed as a plain space.
    if (thou.at(0).unicode() > 127 && thou.at(0).isSpace())
        thou = QStringLiteral(" ");
    gDecimalSep = dec;
    gThousandSep = thou;
}

bool IsDebug()
{
    // Any value but exactly "0", for example "1" or "yes", means debug mode.
    return gDebug != QLatin1String("0");
}

} // namespace qorModule
