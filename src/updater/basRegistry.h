#pragma once
// basRegistry: the updater's access to TALVEN's settings store. The file is
// the one TALVEN itself resolves (qorSettings::SettingsFilePath), so both
// programs share one definition of the store; `key` is a section of it
// ("Config"). Every call keeps its status for LastStatus(); a read that fails
// gives empty text, a write that fails writes nothing.

#include <QSettings>
#include <QString>

namespace basRegistry {

// The section that holds TALVEN's settings.
inline constexpr const char* kConfigKey = "Config";

// Whether the section holds at least one key.
bool KeyExists(const QString& key);
// The value as text; "" when the key, the value or the file cannot be read.
QString GetValue(const QString& key, const QString& name);
// Writes the value and flushes the file: a text that reads as a 32-bit whole
// number is stored as that number, any other text trimmed. True when the
// file was written without error.
bool SetValue(const QString& key, const QString& name, const QString& value);
// Whether the store can be read without error and written.
bool StoreUsable();

// The status of the last call above.
QSettings::Status LastStatus();

// The settings file in use.
QString SettingsFile();

} // namespace basRegistry
