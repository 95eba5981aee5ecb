// TALVENUpdate's run (the marker, the question, the start of TALVEN) and
// the steps of an update: check, stage beside the installed items, swap,
// record the marker. Putting back is in basUpdate_recovery.cpp.

#include "basUpdate_p.h"

#include "qorDatabase.h"

#include <QDirIterator>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

// Why the update goes the way it does:
// - Nothing of the installation is touched before every check passed and the
//   new items sit complete and verified beside the old ones (".new").
// - The swap is a series of renames recorded first in a journal. The old help
//   folder and program are set aside (".old"); the new database goes where
//   TALVEN opens it (the folder of DBPath, or TALVEN's per-user data folder),
//   and the database it replaces is kept for good beside it under a dated
//   name. The program and the database are each replaced by a single rename
//   over them, so that they exist at every moment.
// - The marker FirstLaunch is the point of no return: until it reads level 2
//   every failure, and the next run after a kill, puts the old items back;
//   once it does, only the clean-up is left, and the next run finishes it.
// - Putting back is driven by what is on disk, so it can itself be
//   interrupted and run again.
// - TALVEN may have been started between a kill and the next run: putting
//   back overwrites TALVEN's database only while it is still the one the
//   update installed (its digest is in the journal) or the one it replaced;
//   any other is copied beside first, and the run says where.
// No step catches exceptions: an exception leaves the disk as a kill would.

namespace basUpdate {

namespace detail {

// --- The update -------------------------------------------------------------------

Result Updater::Update()
{
    Tree helpTree;
    if (const auto cause = Check(&helpTree))
        return Fail(T::kStepCheck, *cause, tr(T::kNothingChanged));

    Journal j;
    j.helpName = m_helpName;
    j.databaseFolder = m_databaseFolder;
    const QDateTime now = m_env.now ? m_env.now() : QDateTime::currentDateTime();
    j.backupName = QLatin1String(kDatabaseBackupPrefix) + now.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    j.hadHelp = exists(help());
    j.hadDatabase = exists(database());
    j.hadProgram = exists(program());
    // A kept database is never overwritten.
    if (exists(inDatabaseFolder(j.backupName)))
        return Fail(T::kStepCheck, tr(T::kInTheWay).arg(QDir::toNativeSeparators(inDatabaseFolder(j.backupName))),
                    tr(T::kNothingChanged));

    QString error;
    if (!Stage(helpTree, j, &error)) {
        QString undo;
        QString outcome = tr(T::kNothingChanged);
        if (!RemoveStaged(&undo))
            outcome += QLatin1Char(' ') + tr(T::kStagedLeft).arg(undo);
        return Fail(T::kStepStage, error, outcome);
    }

    if (!m_env.files->WriteFile(journal(), j.Serialize(), &error)) {
        QString undo;
        QString outcome = tr(T::kNothingChanged);
        if (!RemoveStaged(&undo))
            outcome += QLatin1Char(' ') + tr(T::kStagedLeft).arg(undo);
        return Fail(T::kStepSwap, error, outcome);
    }

    if (!Swap(j, &error)) {
        QString undo;
        if (!PutBack(j, &undo))
            return Fail(T::kStepSwap, error, PutBackOutcome(tr(T::kRollbackFailed).arg(undo), j));
        return Fail(T::kStepSwap, error, PutBackOutcome(tr(T::kRolledBack), j));
    }

    // The point of no return: the marker as the store reads it back.
    Settings& settings = *m_env.settings;
    settings.SetValue(QLatin1String(kMarkerKey), QLatin1String(kLevel2));
    if (settings.GetValue(QLatin1String(kMarkerKey)) != QLatin1String(kLevel2)) {
        const QString cause = tr(T::kMarkerNotKept).arg(QLatin1String(kLevel2));
        QString undo;
        if (!PutBack(j, &undo))
            return Fail(T::kStepMarker, cause, PutBackOutcome(tr(T::kRollbackFailed).arg(undo), j));
        return Fail(T::kStepMarker, cause, PutBackOutcome(tr(T::kRolledBack), j));
    }

    const QStringList left = Finish();
    if (!left.isEmpty())
        warning(tr(T::kCleanupWarning).arg(left.join(QLatin1Char('\n'))));
    return Result{Outcome::Updated, 0, database(), j.hadDatabase ? inDatabaseFolder(j.backupName) : QString()};
}

std::optional<QString> Updater::Check(Tree* helpTree)
{
    const auto failure = [](const QString& cause) { return std::optional<QString>(cause); };
    const auto native = [](const QString& path) { return QDir::toNativeSeparators(path); };

    if (auto f = CheckPayloadTree(helpTree))
        return f;

    const QString newProgram = payload(kPayloadProgram);
    QFile programFile(newProgram);
    if (programFile.size() <= 0)
        return failure(tr(T::kProgramEmpty).arg(native(newProgram)));
    if (!programFile.open(QIODevice::ReadOnly))
        return failure(tr(T::kPayloadUnreadable).arg(native(newProgram)));
    if (!IsPlatformExecutable(programFile.read(64)))
        return failure(tr(T::kProgramForeign).arg(native(newProgram)));
    programFile.close();

    const QString newDatabase = payload(kPayloadDatabase) + QLatin1Char('/') + QLatin1String(kDatabaseFile);
    if (const auto why = CheckDatabase(newDatabase))
        return failure(tr(T::kDatabaseBad).arg(native(newDatabase), *why));

    if (!QFileInfo(m_inst).isWritable())
        return failure(tr(T::kFolderNotWritable).arg(native(m_inst)));
    if (!m_env.settings->Usable())
        return failure(tr(T::kSettingsUnusable));

    // The database folder: one that DBPath names must exist, as TALVEN
    // needs it; TALVEN's own data folder is made when missing, as TALVEN
    // would make it.
    if (m_databaseFolder.isEmpty())
        return failure(tr(T::kDatabaseFolderMissing).arg(QString()));
    const QFileInfo databaseFolder(m_databaseFolder);
    const bool dbPathSet = !m_env.settings->GetValue(QLatin1String(kDBPathKey)).trimmed().isEmpty();
    if (!databaseFolder.isDir() && (dbPathSet || databaseFolder.exists()))
        return failure(tr(T::kDatabaseFolderMissing).arg(native(m_databaseFolder)));
    if (databaseFolder.isDir() && !databaseFolder.isWritable())
        return failure(tr(T::kDatabaseFolderNotWritable).arg(native(m_databaseFolder)));
    // A database SQLite has not finished with cannot be set aside whole.
    if (const auto busy = DatabaseBusy())
        return failure(tr(T::kDatabaseBusy).arg(native(*busy)));
    if (QFileInfo(database()).isDir())
        return failure(tr(T::kInTheWay).arg(native(database())));

    // The names the swap creates must be free.
    for (const QString& path : {helpNew(), databaseNew(), databaseOldPart(), programNew(), programOldPart(), helpOld(),
                                programOld(), journal()}) {
        if (exists(path))
            return failure(tr(T::kInTheWay).arg(native(path)));
    }
    return std::nullopt;
}

std::optional<QString> Updater::CheckPayloadTree(Tree* helpTree)
{
    const auto failure = [](const QString& cause) { return std::optional<QString>(cause); };
    const auto native = [](const QString& path) { return QDir::toNativeSeparators(path); };

    const QFileInfo root(m_payload);
    if (root.isSymLink())
        return failure(tr(T::kPayloadLink).arg(native(m_payload)));
    if (!root.isDir())
        return failure(tr(T::kPayloadMissing).arg(native(m_payload)));
    if (!root.isReadable() || !root.isExecutable())
        return failure(tr(T::kPayloadUnreadable).arg(native(m_payload)));

    // The payload must not lie inside an item it replaces: setting that
    // item aside would take the payload with it.
    const QString payloadCanonical = root.canonicalFilePath();
    for (const QString& item : {help(), program()}) {
        const QString canonical = QFileInfo(item).canonicalFilePath();
        if (!canonical.isEmpty() &&
            (payloadCanonical == canonical || payloadCanonical.startsWith(canonical + QLatin1Char('/'))))
            return failure(tr(T::kPayloadInside).arg(native(m_payload), native(item)));
    }

    const QString helpRoot = payload(kPayloadHelp);
    const QString databaseRoot = payload(kPayloadDatabase);
    const QString databaseFile = databaseRoot + QLatin1Char('/') + QLatin1String(kDatabaseFile);
    const QString programFile = payload(kPayloadProgram);
    // Links first: a link named like a required item is a link, not the item.
    for (const QString& path : {helpRoot, databaseRoot, databaseFile, programFile}) {
        if (QFileInfo(path).isSymLink())
            return failure(tr(T::kPayloadLink).arg(native(path)));
    }
    if (!QFileInfo(helpRoot).isDir())
        return failure(tr(T::kPayloadItemMissing).arg(native(helpRoot)));
    if (!QFileInfo(databaseRoot).isDir())
        return failure(tr(T::kPayloadItemMissing).arg(native(databaseRoot)));
    if (!QFileInfo(databaseFile).isFile())
        return failure(tr(T::kPayloadItemMissing).arg(native(databaseFile)));
    if (!QFileInfo(programFile).isFile())
        return failure(tr(T::kPayloadItemMissing).arg(native(programFile)));

    // Every entry of the payload: no link, nothing but files and folders,
    // all readable.
    QStringList entries;
    QDirIterator it(m_payload, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    entries.sort();
    const QString prefix = m_inst.endsWith(QLatin1Char('/')) ? m_inst : m_inst + QLatin1Char('/');
    for (const QString& path : entries) {
        const QFileInfo fi(path);
        if (fi.isSymLink())
            return failure(tr(T::kPayloadLink).arg(native(path)));
        if (!fi.isDir() && !fi.isFile())
            return failure(tr(T::kPayloadOdd).arg(native(path)));
        if (!fi.isReadable() || (fi.isDir() && !fi.isExecutable()))
            return failure(tr(T::kPayloadUnreadable).arg(native(path)));

        // Of the database folder only its database is installed.
        if (!path.startsWith(helpRoot + QLatin1Char('/')))
            continue;
        const QString rel = path.mid(helpRoot.size() + 1);
        const QString target = helpNew() + QLatin1Char('/') + rel;
        if (!QDir::cleanPath(target).startsWith(prefix))
            return failure(tr(T::kPayloadOutside).arg(native(path), native(m_inst)));
        (fi.isDir() ? helpTree->dirs : helpTree->files) << rel;
    }
    return std::nullopt;
}

// The file SQLite keeps beside TALVEN's database while it has not finished
// with it (a rollback journal or a write-ahead log), or nothing.
std::optional<QString> Updater::DatabaseBusy() const
{
    for (const char* suffix : {"-journal", "-wal"}) {
        const QString path = database() + QLatin1String(suffix);
        if (exists(path))
            return path;
    }
    return std::nullopt;
}

// Why `file` is not a sound SQLite database, or nothing.
std::optional<QString> Updater::CheckDatabase(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return f.errorString();
    if (f.read(16) != QByteArray("SQLite format 3\0", 16))
        return QStringLiteral("no SQLite header");
    f.close();

    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("basUpdate-check-%1").arg(++serial);
    std::optional<QString> why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            why = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next())
                why = q.lastError().text();
            else if (q.value(0).toString() != QLatin1String("ok"))
                why = q.value(0).toString();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return why;
}

bool Updater::Stage(const Tree& helpTree, Journal& j, QString* error)
{
    FileOps& f = *m_env.files;
    // TALVEN's data folder when it is not there yet (made from the top; an
    // empty folder left by a failure is what TALVEN would make anyway).
    QStringList missing;
    for (QString dir = m_databaseFolder; !exists(dir) && !QDir(dir).isRoot(); dir = QFileInfo(dir).absolutePath())
        missing.prepend(dir);
    for (const QString& dir : missing)
        if (!f.MakeDir(dir, error))
            return false;
    const QString newDatabase = payload(kPayloadDatabase) + QLatin1Char('/') + QLatin1String(kDatabaseFile);
    QByteArray installed;
    if (!CopyTree(payload(kPayloadHelp), helpNew(), helpTree, error) ||
        !CopyVerified(newDatabase, databaseNew(), error, &installed) ||
        !CopyVerified(payload(kPayloadProgram), programNew(), error))
        return false;
    j.installed = installed.toHex();
    // TALVEN writes its database: the copy of a read-only file (an update
    // on read-only media) must not stay read-only.
    if (!f.SetPermissions(databaseNew(),
                          QFile::permissions(databaseNew()) | QFileDevice::ReadOwner | QFileDevice::WriteOwner, error))
        return false;
    // The database in use, kept as it is now: set aside under its dated
    // name by the swap.
    if (j.hadDatabase && !CopyVerified(database(), databaseOldPart(), error))
        return false;
    const QFileDevice::Permissions executable =
        QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    if (!f.SetPermissions(programNew(), QFile::permissions(programNew()) | executable, error))
        return false;
    // The installed program's copy that a rollback puts back; made now, set
    // aside under the journal.
    return !j.hadProgram || CopyVerified(program(), programOldPart(), error);
}

bool Updater::CopyTree(const QString& from, const QString& to, const Tree& tree, QString* error)
{
    if (!m_env.files->MakeDir(to, error))
        return false;
    for (const QString& dir : tree.dirs) {
        if (!m_env.files->MakeDir(to + QLatin1Char('/') + dir, error))
            return false;
    }
    for (const QString& file : tree.files) {
        if (!CopyVerified(from + QLatin1Char('/') + file, to + QLatin1Char('/') + file, error))
            return false;
    }
    return true;
}

bool Updater::CopyVerified(const QString& from, const QString& to, QString* error, QByteArray* digest)
{
    FileOps& f = *m_env.files;
    if (!f.CopyFile(from, to, error))
        return false;
    const auto source = f.Sha256(from, error);
    if (!source)
        return false;
    const auto copy = f.Sha256(to, error);
    if (!copy)
        return false;
    if (QFileInfo(from).size() != QFileInfo(to).size() || *source != *copy) {
        if (error)
            *error = tr(T::kCopyDiffers).arg(QDir::toNativeSeparators(to), QDir::toNativeSeparators(from));
        return false;
    }
    if (digest)
        *digest = *copy;
    return true;
}

bool Updater::Swap(const Journal& j, QString* error)
{
    FileOps& f = *m_env.files;
    if (j.hadHelp && !f.Rename(help(), helpOld(), error))
        return false;
    if (!f.Rename(helpNew(), help(), error))
        return false;
    if (j.hadDatabase && !f.Rename(databaseOldPart(), inDatabaseFolder(j.backupName), error))
        return false;
    if (!f.Replace(databaseNew(), database(), error))
        return false;
    if (j.hadProgram) {
        return f.Rename(programOldPart(), programOld(), error) && f.Replace(programNew(), program(), error);
    }
    return f.Rename(programNew(), program(), error);
}

} // namespace detail

using namespace detail;

// --- The run ------------------------------------------------------------------------

std::optional<QString> InstallationFolder(const QString& helpPath, const QString& updaterDir, QString* why)
{
    const auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return std::optional<QString>();
    };
    if (helpPath.trimmed().isEmpty())
        return refuse(tr(T::kHelpPathEmpty));
    const QString path = QDir::fromNativeSeparators(helpPath);
    const QString absolute =
        QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir(updaterDir).absoluteFilePath(path));
    const QFileInfo fi(absolute);
    if (fi.fileName().compare(QLatin1String(kHelpFolder), Qt::CaseInsensitive) != 0)
        return refuse(tr(T::kHelpPathNotHelp));
    const QFileInfo parent(fi.absolutePath());
    if (!parent.isDir())
        return refuse(tr(T::kHelpPathNoParent).arg(QDir::toNativeSeparators(fi.absolutePath())));
    return parent.canonicalFilePath();
}

bool IsPlatformExecutable(const QByteArray& header)
{
#if defined(Q_OS_WIN)
    return header.startsWith("MZ");
#elif defined(Q_OS_MACOS)
    static const QByteArray magics[] = {QByteArray("\xFE\xED\xFA\xCE", 4), QByteArray("\xFE\xED\xFA\xCF", 4),
                                        QByteArray("\xCE\xFA\xED\xFE", 4), QByteArray("\xCF\xFA\xED\xFE", 4),
                                        QByteArray("\xCA\xFE\xBA\xBE", 4)};
    for (const QByteArray& m : magics)
        if (header.startsWith(m))
            return true;
    return false;
#else
    return header.startsWith("\x7F"
                             "ELF");
#endif
}

Result Run(const Environment& env)
{
    Settings& settings = *env.settings;
    if (!settings.KeyExists()) {
        message(tr(T::kMainNotInstalled));
        return Result{Outcome::Refused, 1};
    }

    const QString helpPath = settings.GetValue(QStringLiteral("HelpPath"));
    QString why;
    const std::optional<QString> folder = InstallationFolder(helpPath, env.updaterDir, &why);
    const QString helpName = QFileInfo(QDir::cleanPath(QDir::fromNativeSeparators(helpPath))).fileName();
    // TALVEN's folder is the installation folder: the program talven is
    // installed there and started from there.
    const QString databaseFolder =
        folder ? qorDatabase::DatabaseFolder(settings.GetValue(QLatin1String(kDBPathKey)), *folder, env.talvenDataDir)
               : QString();

    // An interrupted run is put right before anything else.
    if (folder && !Updater(env, *folder, helpName, databaseFolder).Recover())
        return Result{Outcome::Failed, 1};

    const QString marker = settings.GetValue(QLatin1String(kMarkerKey));
    if (marker == QLatin1String(kLevel2)) {
        message(tr(T::kAlreadyUpgraded));
        return Result{Outcome::AlreadyDone, 0};
    }
    if (marker != QLatin1String(kLevel1)) {
        message(tr(T::kSp1NotInstalled), T::kSp1NotInstalledTitle, qorUI::Icon::Warning);
        return Result{Outcome::Refused, 1};
    }
    if (!folder) {
        warning(tr(T::kBadHelpPath).arg(helpPath, why));
        return Result{Outcome::Refused, 1};
    }

    // Closing the question is no answer: the update goes ahead only on No,
    // since the sessions not exported first would then be found only in the
    // kept old database.
    const qorUI::Answer answer = qorUI::AskYesNoOrClose(tr(T::kExportFirst), tr(T::kExportFirstTitle), true);
    if (answer == qorUI::Answer::Closed)
        return Result{Outcome::Closed, 1};
    if (answer == qorUI::Answer::Yes) {
        const QString program = *folder + QLatin1Char('/') + QLatin1String(kProgram);
        QString error;
        if (!env.launcher->Start(program, *folder, &error)) {
            warning(tr(T::kStartFailed).arg(QDir::toNativeSeparators(program), error));
            return Result{Outcome::StartFailed, 1};
        }
        return Result{Outcome::Started, 0};
    }

    return Updater(env, *folder, helpName, databaseFolder).Update();
}

} // namespace basUpdate
