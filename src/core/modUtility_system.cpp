/*
 * Small helpers for system settings, INI files, writability checks and debug tracing, built on Qt.
 * QueryValue answers just the decimal and thousands separators from the system locale, and
 * GetPrivIni reads one key of an INI file, resolving a relative name against GetWindowsDir, which
 * here returns an empty string so the name is used as given. WhyNotWritable explains in words why
 * a path cannot be written, and DebugMessage sends text to the main window's trace only in debug
 * mode.
 */
#include "modUtility.h"

#include "qorErrors.h"
#include "qorSettings.h"
#include "qorMainWindowPort.h"
#include "qorUI.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QTemporaryFile>

namespace modUtility {

// Any other root key, key path or value name yields an invalid QVariant; the key path and value
// name are matched without regard to case.
QVariant QueryValue(long rootKey, const QString& keyPath, const QString& valueName)
{
    if (rootKey == HKEY_CURRENT_USER &&
        keyPath.compare(QLatin1String("Control Panel\\International"), Qt::CaseInsensitive) == 0) {
        const QLocale loc = QLocale::system();
        if (valueName.compare(QLatin1String("sDecimal"), Qt::CaseInsensitive) == 0)
            return loc.decimalPoint();
        if (valueName.compare(QLatin1String("sThousand"), Qt::CaseInsensitive) == 0)
            return loc.groupSeparator();
    }
    return {};
}

QString GetPrivIni(const QString& fileName, const QString& section, const QString& key)
{
    const QString notFound = QStringLiteral("NotFound");
    QString path = fileName;
    // While GetWindowsDir is empty, a relative name stays relative to the current directory.
    if (QFileInfo(path).isRelative() && !GetWindowsDir().isEmpty())
        path = GetWindowsDir() + fileName;
    // Every failure returns the text NotFound, whether the file, its parsing or the key is
    // missing.
    if (!QFileInfo(path).isFile())
        return notFound;
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return notFound;
    const QVariant v = ini.value(section + QLatin1Char('/') + key);
    if (!v.isValid())
        return notFound;
    // A list value (a comma in the text) comes back joined as it was written.
    const QString text = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(',')) : v.toString();
    // At most 254 characters are returned; a longer value is cut.
    return text.left(254);
}

QString GetWindowsDir()
{
    return QString();
}

QString WhyNotWritable(const QString& path)
{
    // The result is empty when the path can be written, else it names the reason, with paths in
    // native separators.
    if (path.trimmed().isEmpty())
        return QStringLiteral("no file is named");
    const auto native = [](const QString& p) { return QDir::toNativeSeparators(p); };
    const QFileInfo file(path);
    if (file.isDir())
        return QStringLiteral("%1 is a folder").arg(native(file.absoluteFilePath()));
    const QString folder = file.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        // The nearest of its folders that exists may be a file.
        QString existing = folder;
        // Walks up one folder at a time; at the root absolutePath gives back the same path, which
        // ends the loop.
        while (!QFileInfo::exists(existing)) {
            const QString up = QFileInfo(existing).absolutePath();
            if (up == existing)
                break;
            existing = up;
        }
        if (QFileInfo::exists(existing) && !QFileInfo(existing).isDir())
            return QStringLiteral("%1 is a file, not a folder").arg(native(existing));
        return QStringLiteral("the folder %1 does not exist").arg(native(folder));
    }
    if (file.exists()) {
        // Opened to append, an existing file keeps its contents.
        QFile probe(file.absoluteFilePath());
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
            return QStringLiteral("%1 cannot be written: %2").arg(native(file.absoluteFilePath()), probe.errorString());
        return QString();
    }
    // A file of its own made in the folder, and removed at once.
    QTemporaryFile probe(folder + QStringLiteral("/.probe-XXXXXX"));
    // QTemporaryFile removes its file when it goes out of scope, so the check leaves nothing
    // behind.
    if (!probe.open())
        return QStringLiteral("the folder %1 cannot be written: %2").arg(native(folder), probe.errorString());
    return QString();
}

void DebugMessage(const QString& text)
{
    if (!qorModule::IsDebug())
        return;
    qorUI::MainWindow().AppendTrace(text);
}

} // namespace modUtility
