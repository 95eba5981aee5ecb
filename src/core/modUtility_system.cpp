#include "modUtility.h"

#include "qorErrors.h"
#include "qorSettings.h"
#include "qorMainWindowPort.h"
#include "qorUI.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>

namespace modUtility {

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
    if (QFileInfo(path).isRelative() && !GetWindowsDir().isEmpty())
        path = GetWindowsDir() + fileName;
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
    return text.left(254);
}

QString GetWindowsDir()
{
    return QString();
}

void DebugMessage(const QString& text)
{
    if (!qorModule::IsDebug())
        return;
    qorUI::MainWindow().AppendTrace(text);
}

} // namespace modUtility
