/*
 * Finds TALVEN's folder, resolves folder settings against it, and reports whether an update
 * journal lies there and, from the FirstLaunch level, how far that update went.
 */
#include "qorInstallation.h"

#include "qorSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace qorInstallation {

QString TalvenFolder()
{
    // Without an application object there is no program file to locate, so the folder is empty.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

QString FolderOfSetting(const QString& setting, const QString& talvenFolder)
{
    // With no folder to resolve against, a relative setting stays relative and is only cleaned.
    if (QDir::isAbsolutePath(setting) || talvenFolder.isEmpty())
        return QDir::cleanPath(setting);
    return QDir::cleanPath(QDir(talvenFolder).absoluteFilePath(setting));
}

QString UpdateJournal(const QString& talvenFolder)
{
    return QDir(talvenFolder).filePath(QLatin1String(kUpdateJournal));
}

UpdateState UnfinishedUpdate(const QString& talvenFolder)
{
    const QFileInfo journal(UpdateJournal(talvenFolder));
    // A journal that is a dangling symbolic link still counts, because exists() follows the link
    // and isSymLink() does not.
    if (!journal.exists() && !journal.isSymLink())
        return UpdateState::None;
    // Only level 2 means the update was recorded; any other value, even an unset one, means it was
    // interrupted.
    return qorSettings::GetSetting(QLatin1String(qorSettings::kFirstLaunch)) == QLatin1String(kLevel2)
               ? UpdateState::CleanupLeft
               : UpdateState::Interrupted;
}

} // namespace qorInstallation
