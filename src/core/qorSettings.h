#pragma once
// The program's per-user settings (organisation and application "Price Wright",
// section "Config", INI format) and the module state read from them at start.

#include <QString>

class QLocale;

namespace qorSettings {

// Keys of the section "Config".
inline constexpr const char* kDBPath = "DBPath";
inline constexpr const char* kLangID = "LangID";
inline constexpr const char* kDebug = "Debug";
inline constexpr const char* kHelpPath = "HelpPath";
inline constexpr const char* kLastUser = "LastUser";
inline constexpr const char* kServerUser = "ServerUser";
inline constexpr const char* kSecure = "secure";
inline constexpr const char* kFirstLaunch = "FirstLaunch";
// The folders where the file dialogs start: of session exchange files, of
// ticket files.
inline constexpr const char* kLastFolderSessions = "LastFolderSessions";
inline constexpr const char* kLastFolderTickets = "LastFolderTickets";

// Defaults of the keys that have one.
inline constexpr const char* kDefaultDBPath = "";
inline constexpr const char* kDefaultLangID = "1";
inline constexpr const char* kDefaultDebug = "0";
inline constexpr const char* kDefaultHelpPath = "help/";
inline constexpr const char* kDefaultLastSession = "1";
inline constexpr const char* kDefaultSecure = "y";

// Reads a key of "Config"; a missing key gives `defaultValue`. Never fails.
QString GetSetting(const QString& key, const QString& defaultValue = QString());
// Writes a key of "Config" and flushes it to disk.
void SaveSetting(const QString& key, const QString& value);
// Whether the key exists.
bool HasSetting(const QString& key);

// The key under which a user's last session is kept: "LastSession - " and the
// user name. Characters that the settings store would read as a group
// separator or an escape are encoded, so any name maps to one key of its own.
QString LastSessionKey(const QString& userName);

// The settings file in use (for diagnostics and tests).
QString SettingsFilePath();

} // namespace qorSettings

// Module state read at start and shared by the whole program.
namespace qorModule {

extern QString gDBPath;      // folder of the database file
extern int gLangID;          // current user-interface language
extern QString gDebug;       // "0" is a normal run, anything else debug mode
extern QString gHelpPath;    // folder of the help pages
extern QString gDecimalSep;  // the locale's decimal separator
extern QString gThousandSep; // the locale's thousands separator
extern int gMaxGridRows;     // upper bound of rows read into a grid
extern int gTermEditorOpen;  // the term editor is open
extern int gUntranslated;    // a text without translation was met

// Reads DBPath, LangID, Debug and HelpPath, in this order, with their defaults.
void ReadGlobalSettings();

// Puts every value above back to its start value (tests start from them).
void ResetGlobalState();

// Reads the locale's separators into gDecimalSep and gThousandSep. A locale
// that gives none falls back to "." and ","; a no-break space as thousands
// separator becomes a plain space.
void ReadInternationalSettings();
void ReadInternationalSettings(const QLocale& locale);

// True in debug mode (gDebug other than "0").
bool IsDebug();

} // namespace qorModule
