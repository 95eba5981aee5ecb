#include "basRegistry.h"

#include "qorSettings.h"

#include <QFileInfo>

namespace basRegistry {

namespace {

QSettings::Status g_lastStatus = QSettings::NoError;

// A fresh object per call, on the file TALVEN uses: QSettings shares its
// cache between objects on one file, and a fresh object follows a changed
// settings path (tests).
struct Store {
    QSettings s{qorSettings::SettingsFilePath(), QSettings::IniFormat};
};

} // namespace

bool KeyExists(const QString& key)
{
    Store st;
    st.s.beginGroup(key);
    const bool exists = !st.s.allKeys().isEmpty();
    st.s.endGroup();
    g_lastStatus = st.s.status();
    return exists && g_lastStatus == QSettings::NoError;
}

QString GetValue(const QString& key, const QString& name)
{
    Store st;
    const QVariant v = st.s.value(key + QLatin1Char('/') + name);
    g_lastStatus = st.s.status();
    if (g_lastStatus != QSettings::NoError || !v.isValid())
        return QString();
    // A list or another type that has no text form reads as empty.
    return v.canConvert<QString>() ? v.toString() : QString();
}

bool SetValue(const QString& key, const QString& name, const QString& value)
{
    Store st;
    // Reading first: a store that cannot be read is not overwritten.
    st.s.allKeys();
    if (st.s.status() != QSettings::NoError || !st.s.isWritable()) {
        g_lastStatus = st.s.status() != QSettings::NoError ? st.s.status() : QSettings::AccessError;
        return false;
    }
    bool isNumber = false;
    const int number = value.trimmed().toInt(&isNumber);
    if (isNumber)
        st.s.setValue(key + QLatin1Char('/') + name, number);
    else
        st.s.setValue(key + QLatin1Char('/') + name, value.trimmed());
    st.s.sync();
    g_lastStatus = st.s.status();
    return g_lastStatus == QSettings::NoError;
}

bool StoreUsable()
{
    Store st;
    st.s.allKeys();
    g_lastStatus = st.s.status();
    if (g_lastStatus != QSettings::NoError)
        return false;
    if (!st.s.isWritable()) {
        g_lastStatus = QSettings::AccessError;
        return false;
    }
    const QFileInfo file(st.s.fileName());
    return !file.exists() || (file.isFile() && file.isReadable());
}

QSettings::Status LastStatus()
{
    return g_lastStatus;
}

QString SettingsFile()
{
    return Store().s.fileName();
}

} // namespace basRegistry
