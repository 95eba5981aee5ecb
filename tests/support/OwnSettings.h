#pragma once
// Settings of a program's own, in a folder that goes with it, for the
// benchmarks and fuzz entries: the user's are neither read nor written, and
// the messages are scrambled, as by default.

#include <QSettings>
#include <QTemporaryDir>

class OwnSettings {
public:
    OwnSettings()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    }

private:
    QTemporaryDir m_dir;
};
