#pragma once
// Where TALVEN's database file lives, how a missing one is made, and the one
// SQLite connection that the three cConn instances share.

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

namespace qorDatabase {

inline constexpr const char* kFileName = "talven.db";

// The schema version of this program, kept in the database's PRAGMA
// user_version. data/schema.sql is the whole schema at this version (a new
// database is made from it and never runs a step); data/upgrade/<NNN>.sql
// brings a database of version NNN - 1 to NNN. A database made before the
// version was kept reads 0: it is version 1. Changing the schema means
// changing schema.sql, adding the next step and raising this number.
inline constexpr int kSchemaVersion = 3;

// The folder of the database for a DBPath setting, as TALVEN and TALVENUpdate
// both find it: the per-user data folder `dataFolder` when the setting is
// empty, else the setting, a relative one read from TALVEN's folder
// `talvenFolder` (qorInstallation::FolderOfSetting).
QString DatabaseFolder(const QString& dbPath, const QString& talvenFolder, const QString& dataFolder);
// The same for the running TALVEN: its own folder and its per-user data
// folder.
QString DatabaseFolder(const QString& dbPath);
// The database file for a DBPath setting.
QString DatabaseFile(const QString& dbPath);

// Fills a new, empty database: the schema and the reference rows.
using FillFunction = std::function<bool(QSqlDatabase& db, QString* error)>;

// The program's own fill: data/schema.sql, then the reference-data files,
// all compiled in as resources; the database is then at kSchemaVersion and
// records the fingerprint of the reference data.
bool FillDefault(QSqlDatabase& db, QString* error);
// The reference rows alone (data/reference: the data files, then its .sql
// files in name order), into a database that holds a schema.
bool FillReference(QSqlDatabase& db, QString* error);

// Runs an SQL script (statements separated by ";") on `db`. A failure gives
// the database's reason, then kStatementMark and the statement that failed.
inline constexpr const char* kStatementMark = "\nThe statement: ";
bool RunScript(QSqlDatabase& db, const QString& script, QString* error);
// A failure of RunScript without the statement: the reason alone, for a
// message box (the error log keeps the whole).
QString WithoutStatement(const QString& error);
// Splits a script into its statements, keeping ";" inside quotes and
// comments where they are.
QStringList SplitSqlScript(const QString& script);
// A resource file's text, for instance ":/data/schema.sql".
QString ReadResourceText(const QString& path, QString* error = nullptr);

// Creates the database file at `filePath` with `fill`, whole or not at all:
// it is built under a temporary name and renamed only when complete, so a
// failure leaves no file behind. Fails when the file already exists.
bool CreateDatabase(const QString& filePath, const FillFunction& fill, QString* error);

// Makes sure the database for a DBPath setting exists: an existing file is
// taken as it is; a missing one is created, in the per-user data folder (made
// when needed) for an empty DBPath, or in the DBPath folder when that exists.
// Fails when DBPath names a folder that does not exist or a file, with the
// path and the cause in `error`. On success gives the file's path.
bool PrepareDatabase(const QString& dbPath, QString* filePath, QString* error, const FillFunction& fill = FillDefault);

// --- Bringing an existing database up to the program -----------------------

// One upgrade step: brings a database from `version` - 1 to `version`. It
// runs inside the transaction that also sets the new version.
struct UpgradeStep {
    int version = 0;
    std::function<bool(QSqlDatabase& db, QString* error)> run;
};

// The steps compiled into the program (data/upgrade/<NNN>.sql), in version
// order.
QList<UpgradeStep> ProgramUpgradeSteps();

// The version a start brings a database to and the steps that lead there.
struct UpgradePlan {
    int version = kSchemaVersion;
    QList<UpgradeStep> steps;
};
// The plan in force: the program's, unless a test set its own.
const UpgradePlan& CurrentUpgradePlan();
// Puts another plan in force (tests: a step that fails, a later version);
// nullptr restores the program's. The plan is not copied.
void SetUpgradePlan(const UpgradePlan* plan);

// The schema version of an open database (0, "not kept", reads as 1); -1
// when it cannot be read (with the reason in `error`).
int FileVersion(QSqlDatabase& db, QString* error = nullptr);

// Where a database of `version` is copied before its upgrade: beside it,
// "<file>.v<version>.bak", or "<file>.v<version>.<n>.bak" with the first n
// from 2 that is free, since an earlier copy is never overwritten.
QString BackupFileName(const QString& filePath, int version);

enum class UpgradeResult {
    UpToDate,     // nothing to do
    Upgraded,     // every step ran
    TooNew,       // the file is of a later version than the plan: untouched
    BackupFailed, // the copy could not be made: nothing was run
    StepFailed,   // a step failed: rolled back, the file at the version before it
};

struct UpgradeOutcome {
    UpgradeResult result = UpgradeResult::UpToDate;
    int fromVersion = 0; // the file's version before
    int version = 0;     // the file's version now
    int failedStep = 0;  // the version of the step that failed
    QString reason;      // why the copy or the step failed
    QString backupFile;  // the copy made before the first step
};

// Brings the open database `db` (the file `filePath`) to `plan.version`:
// copies the file to BackupFileName() before the first step, then runs the
// steps in version order, each in one transaction with the setting of its
// version. Nothing is half done: a failed step is rolled back and the
// upgrade stops there.
UpgradeOutcome Upgrade(QSqlDatabase& db, const QString& filePath, const UpgradePlan& plan);

// --- The shared connection --------------------------------------------------

// The shared connection. Opening checks that the file is an SQLite database
// that the program can read and write (a write that is rolled back: a
// read-only file or folder is refused before anything changes), brings it to
// the program's schema version (Upgrade), checks that it holds every table
// and column of data/schema.sql (more is allowed) and carries new reference
// rows into it (qorReferenceData::Refresh). A refusal leaves the connection
// closed and the file as it was; `error` names the file and the cause, and
// the error log holds it. When the file cannot be brought to the program's
// version (too new, the copy or a step failed), `userMessage` holds the
// message to show, in the current language when the file has it; otherwise
// it is left empty. A failure to carry reference rows is logged and the
// start goes on.
bool OpenShared(const QString& filePath, QString* error, QString* userMessage = nullptr);
void CloseShared();
bool IsOpen();
QSqlDatabase Shared();
QString OpenFilePath();

} // namespace qorDatabase
