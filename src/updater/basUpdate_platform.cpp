// The production pieces of the updater: TALVEN's settings through
// basRegistry, the file system, and the start of a program.

#include "basRegistry.h"
#include "basUpdate.h"
#include "qorDatabase.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace basUpdate {

namespace {

// Each call passes basRegistry::kConfigKey, so the updater sees only TALVEN's one section; Usable
// asks about the store as a whole, not about that section.
class RegistrySettingsImpl final : public Settings {
public:
    bool KeyExists() override { return basRegistry::KeyExists(QLatin1String(basRegistry::kConfigKey)); }
    QString GetValue(const QString& name) override
    {
        return basRegistry::GetValue(QLatin1String(basRegistry::kConfigKey), name);
    }
    bool SetValue(const QString& name, const QString& value) override
    {
        return basRegistry::SetValue(QLatin1String(basRegistry::kConfigKey), name, value);
    }
    bool Usable() override { return basRegistry::StoreUsable(); }
};

// QFile::encodeName gives the bytes the file system uses for the name, so std::filesystem acts on
// the same path Qt would open, even when the name is not ASCII.
std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Makes the entries of a folder (a rename, a new file) survive a power cut
// before the next step relies on them.
void syncFolder(const QString& folder)
{
#ifdef Q_OS_UNIX
    // O_DIRECTORY makes the open fail on anything but a folder. A failed open is skipped silently,
    // so the sync is best effort and no caller learns of it; other platforms do nothing.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

// This gives the absolute folder that holds the item: for "/a/b/c" it is "/a/b", the folder whose
// entry a rename or write changed.
QString parentOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// A check before Rename, CopyFile or MakeDir must also see a dangling link. Otherwise the
// operation could go onto a name that such a link holds.
bool exists(const QString& path)
{
    // A dangling symbolic link exists as far as names go.
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

// This returns false so callers can write `return fail(...)`. When `error` is null, the text is
// dropped.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

class DiskFileOpsImpl final : public FileOps {
public:
    // Any existing name is refused, an existing folder included, so a second run cannot silently
    // reuse a stale folder.
    bool MakeDir(const QString& path, QString* error) override
    {
        if (exists(path))
            return fail(error, QStringLiteral("%1 already exists").arg(path));
        if (!QDir().mkdir(path))
            return fail(error, QStringLiteral("cannot create the folder %1").arg(path));
        return true;
    }

    bool CopyFile(const QString& from, const QString& to, QString* error) override
    {
        // This separate check keeps the rule that no existing item is replaced. QFile::copy also
        // refuses an existing target.
        if (exists(to))
            return fail(error, QStringLiteral("%1 already exists").arg(to));
        QFile src(from);
        if (!src.copy(to)) {
            // QFile::copy writes through a temporary file: nothing is left
            // under the new name, but make sure.
            if (exists(to))
                QFile::remove(to);
            return fail(error, QStringLiteral("cannot copy %1 to %2: %3").arg(from, to, src.errorString()));
        }
        return true;
    }

    bool Rename(const QString& from, const QString& to, QString* error) override
    {
        if (!exists(from))
            return fail(error, QStringLiteral("%1 does not exist").arg(from));
        if (exists(to))
            return fail(error, QStringLiteral("%1 already exists").arg(to));
        // On POSIX, std::filesystem::rename alone replaces an existing file. The check of `to`
        // above is what stops that, though the check and the rename are not one step.
        std::error_code ec;
        std::filesystem::rename(fsPath(from), fsPath(to), ec);
        if (ec)
            return fail(
                error,
                QStringLiteral("cannot rename %1 to %2: %3").arg(from, to, QString::fromLocal8Bit(ec.message())));
        // Only the target's folder is synced, which makes the new name last before the next step
        // relies on it.
        syncFolder(parentOf(to));
        return true;
    }

    // Unlike Rename, nothing checks whether `from` exists or `to` is free. A link to a folder
    // counts as a file here, so the link itself is replaced.
    bool Replace(const QString& from, const QString& to, QString* error) override
    {
        const QFileInfo target(to);
        if (target.isDir() && !target.isSymLink())
            return fail(error, QStringLiteral("%1 is a folder").arg(to));
        std::error_code ec;
        // rename(2) replaces an existing file atomically.
        std::filesystem::rename(fsPath(from), fsPath(to), ec);
        if (ec)
            return fail(
                error,
                QStringLiteral("cannot rename %1 to %2: %3").arg(from, to, QString::fromLocal8Bit(ec.message())));
        syncFolder(parentOf(to));
        return true;
    }

    bool RemoveFile(const QString& path, QString* error) override
    {
        QFile f(path);
        if (!f.remove())
            return fail(error, QStringLiteral("cannot remove %1: %2").arg(path, f.errorString()));
        return true;
    }

    bool RemoveTree(const QString& path, QString* error) override
    {
        const QFileInfo fi(path);
        // A link to a folder is removed as a link by QFile::remove; its target is left alone.
        if (fi.isSymLink() || !fi.isDir()) {
            if (!QFile::remove(path))
                return fail(error, QStringLiteral("cannot remove %1").arg(path));
            return true;
        }
        // The whole tree goes: a folder copied from read-only media keeps
        // no entry of its own from going, so each gets its owner's write
        // permission first. Links are removed, never followed.
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // NoSymLinks keeps the walk from entering linked folders, so permissions change only
        // inside the tree. ExeOwner is needed to enter a folder and WriteOwner to remove its
        // entries.
        QDirIterator folders(path, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                             QDirIterator::Subdirectories);
        while (folders.hasNext()) {
            const QString folder = folders.next();
            QFile::setPermissions(folder,
                                  QFile::permissions(folder) | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        // The result of removeRecursively is ignored; success is judged by whether the path still
        // exists. A partial removal is therefore reported as failure, while what went stays gone.
        QDir(path).removeRecursively();
        if (exists(path))
            return fail(error, QStringLiteral("cannot remove the folder %1 and all it holds").arg(path));
        return true;
    }

    bool SetPermissions(const QString& path, QFileDevice::Permissions permissions, QString* error) override
    {
        QFile f(path);
        if (!f.setPermissions(permissions))
            return fail(error, QStringLiteral("cannot set the permissions of %1: %2").arg(path, f.errorString()));
        return true;
    }

    bool WriteFile(const QString& path, const QByteArray& content, QString* error) override
    {
        QSaveFile f(path);
        // QSaveFile writes to a temporary file that commit renames over `path`. After a short
        // write, commit is never reached, so `path` keeps its old content.
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size() || !f.commit())
            return fail(error, QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
        syncFolder(parentOf(path));
        return true;
    }

    std::optional<QByteArray> Sha256(const QString& path, QString* error) override
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            fail(error, QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
            return std::nullopt;
        }
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // addData reads the device to its end and returns false on a read error. The result is the
        // raw 32-byte digest, not hex.
        if (!hash.addData(&f)) {
            fail(error, QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
            return std::nullopt;
        }
        return hash.result();
    }
};

class ProcessLauncherImpl final : public Launcher {
public:
    bool Start(const QString& program, const QString& workingDir, QString* error) override
    {
        const QFileInfo fi(program);
        // These checks give a readable reason before any start is tried; startDetached's
        // errorString covers every other failure.
        if (!fi.isFile())
            return fail(error, QStringLiteral("the program does not exist"));
        if (!fi.isExecutable())
            return fail(error, QStringLiteral("the program is not executable"));
        QProcess p;
        p.setProgram(program);
        p.setWorkingDirectory(workingDir);
        // The detached program runs on after `p` is destroyed at the end of this method.
        if (!p.startDetached())
            return fail(error, p.errorString());
        return true;
    }
};

} // namespace

// A function-local static gives one instance, made at the first call and shared by every
// environment that points to it.
Settings& RegistrySettings()
{
    static RegistrySettingsImpl s;
    return s;
}

FileOps& DiskFileOps()
{
    static DiskFileOpsImpl f;
    return f;
}

Launcher& ProcessLauncher()
{
    static ProcessLauncherImpl l;
    return l;
}

QString TalvenDataFolder()
{
    // The per-user data folder follows the names of the running program:
    // asked under TALVEN's names, it is the folder TALVEN resolves.
    const QString organization = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    // Both names are set to TALVEN's, the folder is asked for, and then the updater's own names
    // are put back. Nothing between setting and restoring may rely on the updater's names.
    QCoreApplication::setOrganizationName(QStringLiteral("Price Wright"));
    QCoreApplication::setApplicationName(QStringLiteral("Price Wright"));
    const QString folder = qorDatabase::DatabaseFolder(QString());
    QCoreApplication::setOrganizationName(organization);
    QCoreApplication::setApplicationName(application);
    return folder;
}

Environment DefaultEnvironment(const QString& updaterDir)
{
    // `now` is left empty, so the name of the kept database uses the clock. The three pointers go
    // to the shared statics above.
    Environment env;
    env.updaterDir = updaterDir;
    env.talvenDataDir = TalvenDataFolder();
    env.settings = &RegistrySettings();
    env.files = &DiskFileOps();
    env.launcher = &ProcessLauncher();
    return env;
}

} // namespace basUpdate
