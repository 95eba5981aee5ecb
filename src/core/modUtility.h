#pragma once
// modUtility: small shared procedures of the core.

#include <QString>
#include <QVariant>

namespace modUtility {

// --- System access ---------------------------------------------------------
// The program's own settings are in qorSettings; these read what lies outside
// it. There is no registry here: the only values the program asks of it are
// the locale's separators, which come from the locale.

// Root keys, kept so that callers read like the rest of the program.
inline constexpr long HKEY_CURRENT_USER = 0x80000001L;
inline constexpr long HKEY_LOCAL_MACHINE = 0x80000002L;

// A system value: "sDecimal" and "sThousand" of "Control Panel\International"
// give the locale's separators; any other value cannot be read and gives an
// invalid QVariant.
QVariant QueryValue(long rootKey, const QString& keyPath, const QString& valueName);

// A value of an INI file (section, key), at most 254 characters, or
// "NotFound" when the file, the section or the key is missing.
QString GetPrivIni(const QString& fileName, const QString& section, const QString& key);

// The system folder in which GetPrivIni looks for a bare file name, ending
// with "/"; empty when the platform has none.
QString GetWindowsDir();

// --- Debug trace -----------------------------------------------------------

// In debug mode appends the text, on a line of its own, to the main window's
// trace box; does nothing otherwise.
void DebugMessage(const QString& text);

} // namespace modUtility
