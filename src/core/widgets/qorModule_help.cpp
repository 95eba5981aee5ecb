#include "qorModule_help.h"

#include "qorErrors.h"
#include "qorSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

namespace qorModule {

QString HelpLocation(const QString& controlName, const QString& suffix)
{
    return gHelpPath + QString::number(gLangID) + QLatin1Char('/') + controlName + suffix + QStringLiteral(".html");
}

namespace {

QUrl findLocation(const QString& location)
{
    QStringList candidates;
    if (QDir::isAbsolutePath(location)) {
        candidates << location;
    } else {
        candidates << QDir(QCoreApplication::applicationDirPath()).filePath(location);
        candidates << QStringLiteral(":/data/") + location;
    }
    for (const QString& file : candidates)
        if (QFileInfo::exists(file))
            return file.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + file) : QUrl::fromLocalFile(file);
    return QUrl();
}

} // namespace

QUrl FindHelpFile(const QString& fileName)
{
    if (fileName.isEmpty())
        return QUrl();
    return findLocation(gHelpPath + QString::number(gLangID) + QLatin1Char('/') + fileName);
}

void SetHelp(QTextBrowser* browser, const QString& suffix)
{
    if (!browser) {
        qorErrors::LogError(91, QStringLiteral("Object variable not set: no browser control"),
                            QStringLiteral("qorModule.SetHelp([webBrowser],[string])"));
        return;
    }
    const QString location = HelpLocation(browser->objectName(), suffix);
    // The page asked for, whether or not it exists.
    browser->setProperty("helpPage", location);
    if (const QUrl url = findLocation(location); !url.isEmpty()) {
        browser->setSource(url);
        return;
    }
    browser->setSource(QUrl());
    browser->clear();
}

} // namespace qorModule
