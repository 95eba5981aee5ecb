#include "qorModule_help.h"

#include "qorErrors.h"
#include "qorInstallation.h"
#include "qorSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

namespace qorModule {

namespace {

// The dynamic property that marks a browser whose links follow the lookup.
constexpr const char* kFollowsLinks = "talvenHelpLinks";

// The help folder of the settings, with "\" read as "/".
QString helpFolder()
{
    QString folder = gHelpPath;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return folder;
}

// A location on disk: a relative one is taken from TALVEN's folder.
// The file's URL when it exists, else an empty URL.
QUrl onDisk(const QString& location)
{
    if (location.isEmpty())
        return QUrl();
    const QString file = qorInstallation::FolderOfSetting(location, qorInstallation::TalvenFolder());
    const QFileInfo info(file);
    return info.isFile() ? QUrl::fromLocalFile(info.absoluteFilePath()) : QUrl();
}

// A page built into the program.
QUrl builtIn(int langId, const QString& page)
{
    const QString resource = QStringLiteral(":/data/help/%1/%2").arg(langId).arg(page);
    if (!QFileInfo(resource).isFile())
        return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("qrc"));
    url.setPath(resource.mid(1));
    return url;
}

// The contents page of a language stands for the contents page of another.
QString pageForLanguage(const QString& page, int fromLang, int toLang)
{
    if (page.compare(QStringLiteral("PriceWright%1.html").arg(fromLang), Qt::CaseInsensitive) == 0)
        return QStringLiteral("PriceWright%1.html").arg(toLang);
    return page;
}

QUrl lookup(const QString& page, int langId)
{
    if (page.isEmpty())
        return QUrl();
    if (QUrl url = onDisk(helpFolder() + QString::number(langId) + QLatin1Char('/') + page); !url.isEmpty())
        return url;
    if (QUrl url = builtIn(langId, page); !url.isEmpty())
        return url;
    if (langId != 1)
        return lookup(pageForLanguage(page, langId, 1), 1);
    return QUrl();
}

void followLink(QTextBrowser* browser, const QUrl& link)
{
    const QString scheme = link.scheme();
    if (!scheme.isEmpty() && scheme != QLatin1String("file") && scheme != QLatin1String("qrc"))
        return; // the pages carry no outside link; one that slipped in goes nowhere
    const QUrl here = browser->source().adjusted(QUrl::RemoveFragment);
    if (link.hasFragment() && (link.path().isEmpty() || link.adjusted(QUrl::RemoveFragment) == here)) {
        browser->scrollToAnchor(link.fragment());
        return;
    }
    QUrl target = FindHelpFile(QFileInfo(link.path()).fileName());
    if (target.isEmpty())
        return;
    if (link.hasFragment())
        target.setFragment(link.fragment());
    browser->setSource(target);
}

} // namespace

QString HelpLocation(const QString& controlName, const QString& suffix)
{
    return helpFolder() + QString::number(gLangID) + QLatin1Char('/') + controlName + suffix + QStringLiteral(".html");
}

QUrl FindHelpFile(const QString& fileName, int langId)
{
    if (fileName.isEmpty())
        return QUrl();
    QString path = fileName;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString page = QFileInfo(path).fileName();
    if (page != path) {
        // A location of its own (the help file of a language) comes first.
        if (QUrl url = onDisk(path); !url.isEmpty())
            return url;
    }
    return lookup(page, langId);
}

QUrl FindHelpFile(const QString& fileName)
{
    return FindHelpFile(fileName, gLangID);
}

void FollowHelpLinks(QTextBrowser* browser)
{
    if (!browser || browser->property(kFollowsLinks).toBool())
        return;
    browser->setProperty(kFollowsLinks, true);
    browser->setOpenLinks(false);
    QObject::connect(browser, &QTextBrowser::anchorClicked, browser,
                     [browser](const QUrl& link) { followLink(browser, link); });
}

void SetHelp(QTextBrowser* browser, const QString& suffix)
{
    if (!browser) {
        qorErrors::LogError(91, QStringLiteral("Object variable not set: no browser control"),
                            QStringLiteral("qorModule.SetHelp([webBrowser],[string])"));
        return;
    }
    FollowHelpLinks(browser);
    const QString page = browser->objectName() + suffix + QStringLiteral(".html");
    // The page asked for, whether or not it exists.
    browser->setProperty("helpPage", HelpLocation(browser->objectName(), suffix));
    if (const QUrl url = lookup(page, gLangID); !url.isEmpty()) {
        browser->setSource(url);
        return;
    }
    browser->setSource(QUrl());
    browser->clear();
}

} // namespace qorModule
