#pragma once
// basUpdate: what TALVENUpdate does, without a widget. Run() reads the level
// marker from TALVEN's settings, offers to start TALVEN so that the sessions
// can be exported first, and otherwise brings the installation to Service
// Pack 2: check, stage beside the installed items, swap them under a journal,
// record the marker, clean up. A failure puts back what was swapped; a run
// that was killed is recovered by the next one from its journal, the marker
// deciding between putting back (level 1) and finishing (level 2).
// Settings, folders, file operations and the start of TALVEN are injected;
// messages and the question go through the qorUI seam.

#include "qorDatabase.h"
#include "qorInstallation.h"
#include "qorSettings.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileDevice>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace basUpdate {

// Names inside the installation folder and the payload.
inline constexpr const char* kPayloadFolder = "Components";
inline constexpr const char* kPayloadHelp = "help";
inline constexpr const char* kPayloadDatabase = "mabase";
inline constexpr const char* kPayloadProgram = "nevlat.upd";
inline constexpr const char* kDatabaseFile = qorDatabase::kFileName;
inline constexpr const char* kHelpFolder = "help";
inline constexpr const char* kProgram = qorInstallation::kProgram;
inline constexpr const char* kJournal = qorInstallation::kUpdateJournal;
// The database TALVEN used is kept beside the new one as this prefix and the
// time of the update ("yyyyMMdd-hhmmss").
inline constexpr const char* kDatabaseBackupPrefix = "talven.db.sp1-";
// A database TALVEN changed while an update was interrupted is kept beside it
// as this prefix and the time of that update, when the old one is put back.
inline constexpr const char* kDatabaseUsedPrefix = "talven.db.used-during-update-";
// The setting that names TALVEN's database folder.
inline constexpr const char* kDBPathKey = qorSettings::kDBPath;

// The level marker in section "Config".
inline constexpr const char* kMarkerKey = qorSettings::kFirstLaunch;
inline constexpr const char* kLevel1 = qorInstallation::kLevel1;
inline constexpr const char* kLevel2 = qorInstallation::kLevel2;

// TALVEN's settings as the updater uses them.
class Settings {
public:
    virtual ~Settings() = default;
    // Whether TALVEN's section holds any key (TALVEN was installed and run).
    virtual bool KeyExists() = 0;
    // A value of the section; "" when missing or unreadable.
    virtual QString GetValue(const QString& name) = 0;
    // Writes and flushes a value; false when the store was not written.
    virtual bool SetValue(const QString& name, const QString& value) = 0;
    // Whether the store can be read and written.
    virtual bool Usable() = 0;
};

// The file operations that change the disk. Each returns false and sets
// `error` when it did not happen; none replaces an existing item except
// Replace.
class FileOps {
public:
    virtual ~FileOps() = default;
    virtual bool MakeDir(const QString& path, QString* error) = 0;
    // Copies a file to a new name; a failed copy leaves no file behind.
    virtual bool CopyFile(const QString& from, const QString& to, QString* error) = 0;
    // Renames a file or folder to a name that does not exist.
    virtual bool Rename(const QString& from, const QString& to, QString* error) = 0;
    // Renames a file over an existing one in one step: the name `to` never
    // goes missing.
    virtual bool Replace(const QString& from, const QString& to, QString* error) = 0;
    virtual bool RemoveFile(const QString& path, QString* error) = 0;
    // Removes a folder and everything in it; a symbolic link is removed as a
    // link, never followed.
    virtual bool RemoveTree(const QString& path, QString* error) = 0;
    virtual bool SetPermissions(const QString& path, QFileDevice::Permissions permissions, QString* error) = 0;
    // Writes a whole file durably: the old content or the new, never a part.
    virtual bool WriteFile(const QString& path, const QByteArray& content, QString* error) = 0;
    // The SHA-256 digest of a file's content.
    virtual std::optional<QByteArray> Sha256(const QString& path, QString* error) = 0;
};

// Starts a program detached from the updater.
class Launcher {
public:
    virtual ~Launcher() = default;
    virtual bool Start(const QString& program, const QString& workingDir, QString* error) = 0;
};

struct Environment {
    // The updater's own folder: the payload "Components" is beside it, and a
    // relative help folder setting is read from it.
    QString updaterDir;
    Settings* settings = nullptr;
    FileOps* files = nullptr;
    Launcher* launcher = nullptr;
    // TALVEN's per-user data folder: where it keeps its database when the
    // setting DBPath is empty.
    QString talvenDataDir;
    // The time that names the kept database; the clock when empty.
    std::function<QDateTime()> now;
};

enum class Outcome {
    Refused,     // a message said why; nothing changed
    AlreadyDone, // the installation is at level 2 already
    Started,     // the user chose to export first: TALVEN was started
    Closed,      // the user closed the question: nothing was done
    StartFailed, // ... but it could not be started
    Updated,     // the installation is at level 2 now
    Failed,      // a step failed; the installation is as before
};

struct Result {
    Result() = default;
    Result(Outcome o, int code, QString newDatabase = QString(), QString kept = QString())
        : outcome(o), exitCode(code), database(std::move(newDatabase)), keptDatabase(std::move(kept))
    {
    }

    Outcome outcome = Outcome::Refused;
    // The program's exit status: 0 unless refused or failed.
    int exitCode = 1;
    // After an update: the database TALVEN opens now, and the one it
    // replaced, kept beside it (empty when there was none).
    QString database;
    QString keptDatabase;
};

// The whole run of TALVENUpdate up to the form.
Result Run(const Environment& env);

// The installation folder (canonical) of a help folder setting: the parent
// of the help folder, which is absolute or relative to `updaterDir` and whose
// last part is "help" in any case. On refusal `why` says the reason.
std::optional<QString> InstallationFolder(const QString& helpPath, const QString& updaterDir, QString* why);

// TALVEN's per-user data folder, as TALVEN itself resolves it.
QString TalvenDataFolder();

// Whether `header` (the first bytes of a file) starts an executable program
// of this platform.
bool IsPlatformExecutable(const QByteArray& header);

// The production pieces: TALVEN's settings through basRegistry, the real
// file system, QProcess.
Settings& RegistrySettings();
FileOps& DiskFileOps();
Launcher& ProcessLauncher();
// An environment of production pieces for an updater in `updaterDir`.
Environment DefaultEnvironment(const QString& updaterDir);

} // namespace basUpdate
