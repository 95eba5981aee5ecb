#include "qorDatabase.h"

#include "modUtility.h"
#include "qorDatabaseMessages.h"
#include "qorErrors.h"
#include "qorInstallation.h"
#include "qorReferenceData.h"
#include "qorSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTextStream>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>

namespace qorDatabase {

namespace {

const QString kSharedName = QStringLiteral("talven-shared");
const QString kReferenceRoot = QStringLiteral(":/data/reference");
QString g_openPath;
const UpgradePlan* g_plan = nullptr;

bool exec(QSqlDatabase& db, const QString& sql, QString* error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

// The text of a message for a box shown while the database is being opened:
// from the file in the current language (or language 1 when that has no
// translation), else as the program ships it, since an older file does not
// hold the newer messages yet and a newer file may not be readable.
QString messageText(QSqlDatabase& db, long id, const QStringList& args)
{
    QString text;
    QSqlQuery q(db);
    if (q.prepare(QStringLiteral("SELECT TE_TERM FROM TERM WHERE TE_ID = ? AND TE_LANGID = ?"))) {
        for (const qlonglong lang : {qlonglong(qorModule::gLangID), 1LL}) {
            q.addBindValue(qlonglong(id));
            q.addBindValue(lang);
            if (q.exec() && q.next() && !q.value(0).toString().trimmed().isEmpty()) {
                text = q.value(0).toString();
                // A file made by an earlier build may hold the text this
                // build corrects: the correction reaches it only after the
                // upgrade.
                if (lang == 1 &&
                    qorReferenceData::IsSupersededText(QStringLiteral("MSG%1").arg(id), 0, text, kReferenceRoot))
                    text.clear();
                break;
            }
        }
    }
    q.finish();
    if (text.isEmpty())
        text = qorReferenceData::ShippedMessage(id, kReferenceRoot);
    return modUtility::FillPlaceholders(text, args);
}

// The database's own words for a failure, without the driver's.
QString reasonOf(const QSqlError& e)
{
    const QString text = e.databaseText().trimmed();
    return text.isEmpty() ? e.text().trimmed() : text;
}

// Why a database cannot be used, as SQLite's result code says it (the
// extended code where it tells more), naming the file, or its folder when the
// folder is at fault, and ending with the database's own words. The words
// alone can mislead: a journal that cannot be opened reads "unable to open
// database file", a lock "database is locked" whoever holds it.
QString refusal(const QSqlError& e, const QString& filePath)
{
    const QString file = QDir::toNativeSeparators(filePath);
    const QString folder = QDir::toNativeSeparators(QFileInfo(filePath).absolutePath());
    const QString reason = reasonOf(e);
    const QString folderAtFault =
        QStringLiteral("The folder %1 of the database %2 cannot be written (the database keeps its journal there): %3")
            .arg(folder, file, reason);
    bool known = false;
    const int code = e.nativeErrorCode().toInt(&known);
    switch (known ? code & 0xFF : -1) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("The database %1 is locked by another program: %2").arg(file, reason);
    case SQLITE_FULL:
        return QStringLiteral("The database %1 cannot be written, the disk is full: %2").arg(file, reason);
    case SQLITE_CANTOPEN:
        // The file itself is open by now: what cannot be opened is the
        // journal (or write-ahead log) beside it.
        return QStringLiteral("The journal of the database %1 cannot be opened or created in the folder %2: %3")
            .arg(file, folder, reason);
    case SQLITE_IOERR:
        if (code == SQLITE_IOERR_DELETE)
            return QStringLiteral("The database %1 has an unfinished change to roll back, and its journal cannot be "
                                  "removed from the folder %2: %3")
                .arg(file, folder, reason);
        return QStringLiteral("The database %1 cannot be read or written (an input or output error): %2")
            .arg(file, reason);
    case SQLITE_READONLY: {
        if (code == SQLITE_READONLY_ROLLBACK)
            return QStringLiteral("The database %1 has an unfinished change to roll back and cannot be written: %2")
                .arg(file, reason);
        if (code == SQLITE_READONLY_DIRECTORY || code == SQLITE_READONLY_CANTINIT || code == SQLITE_READONLY_CANTLOCK ||
            code == SQLITE_READONLY_RECOVERY)
            return folderAtFault;
        // Where the driver gives the plain code only, a read-only folder reads
        // the same: a file that can be written leaves its folder.
        QFile probe(filePath);
        if (code == SQLITE_READONLY && probe.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
            return folderAtFault;
        return QStringLiteral("The database %1 cannot be written: %2").arg(file, reason);
    }
    case SQLITE_NOTADB:
        return QStringLiteral("The file %1 is not a database: %2").arg(file, reason);
    case SQLITE_CORRUPT:
        return QStringLiteral("The database %1 is damaged: %2").arg(file, reason);
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("Access to the database %1 is refused: %2").arg(file, reason);
    default:
        break;
    }
    return QStringLiteral("The database %1 cannot be used: %2").arg(file, reason);
}

// A file that opens but cannot be written would fail at the first save, with
// whatever the user typed lost: a start checks it with a write that is rolled
// back. SQLite opens a read-only file read-only without a word, and in a
// read-only folder it cannot make the journal it writes beside the file; both
// show at the first change of a page, as do a lock held by another program
// and a full disk.
bool checkWritable(QSqlDatabase& db, const QString& filePath, QString* why)
{
    QSqlQuery q(db);
    bool ok = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    QSqlError err = q.lastError();
    if (ok) {
        int version = 0;
        ok = q.exec(QStringLiteral("PRAGMA user_version")) && q.next();
        version = q.value(0).toInt();
        q.finish();
        ok = ok && q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
        err = q.lastError();
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    }
    if (ok)
        return true;
    *why = refusal(err, filePath);
    return false;
}

// The tables of a database and their columns, names in upper case.
QHash<QString, QStringList> tableColumns(QSqlDatabase& db, QString* error)
{
    QHash<QString, QStringList> out;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT m.name, p.name FROM sqlite_master AS m, pragma_table_info(m.name) AS p "
                               "WHERE m.type = 'table' ORDER BY m.name, p.cid"))) {
        if (error)
            *error = reasonOf(q.lastError());
        return {};
    }
    while (q.next())
        out[q.value(0).toString().toUpper()] << q.value(1).toString().toUpper();
    return out;
}

// The tables and columns of data/schema.sql, read once.
const QHash<QString, QStringList>& programSchema()
{
    static const QHash<QString, QStringList> schema = [] {
        QHash<QString, QStringList> out;
        const QString conn = QStringLiteral("talven-schema-") + QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            db.setDatabaseName(QStringLiteral(":memory:"));
            QString error;
            if (db.open() && RunScript(db, ReadResourceText(QStringLiteral(":/data/schema.sql")), &error))
                out = tableColumns(db, &error);
            db.close();
        }
        QSqlDatabase::removeDatabase(conn);
        return out;
    }();
    return schema;
}

// How much of the program's schema a database must hold.
enum class SchemaExtent {
    // Any of its tables: a database of another program holds none, and is
    // refused before an upgrade could change it or copy it.
    Ours,
    // Every table and column (more is allowed): a missing one would fail
    // later, in the middle of the user's work.
    Whole,
};

// The tables and columns of the database at `filePath` into `has`; false
// with why when they cannot be read.
bool readSchema(QSqlDatabase& db, const QString& filePath, QHash<QString, QStringList>* has, QString* why)
{
    QString error;
    *has = tableColumns(db, &error);
    if (error.isEmpty())
        return true;
    *why = QStringLiteral("The tables of the database %1 cannot be read: %2")
               .arg(QDir::toNativeSeparators(filePath), error);
    return false;
}

// Whether the tables and columns a database has (readSchema) hold as much
// of the program's schema as `extent` asks.
bool checkSchema(const QHash<QString, QStringList>& has, const QString& filePath, SchemaExtent extent, QString* why)
{
    const QString native = QDir::toNativeSeparators(filePath);
    const QHash<QString, QStringList>& wanted = programSchema();
    QStringList tables = wanted.keys();
    tables.sort();
    if (std::none_of(tables.cbegin(), tables.cend(), [&](const QString& t) { return has.contains(t); })) {
        *why =
            QStringLiteral("The database %1 is not a TALVEN database: it holds none of TALVEN's tables.").arg(native);
        return false;
    }
    if (extent == SchemaExtent::Ours)
        return true;
    for (const QString& table : std::as_const(tables)) {
        const auto it = has.constFind(table);
        if (it == has.constEnd()) {
            *why = QStringLiteral("The database %1 has no table %2.").arg(native, table);
            return false;
        }
        for (const QString& column : wanted.value(table))
            if (!it->contains(column)) {
                *why = QStringLiteral("The table %1 of the database %2 has no column %3.").arg(table, native, column);
                return false;
            }
    }
    return true;
}

} // namespace

QString DatabaseFolder(const QString& dbPath, const QString& talvenFolder, const QString& dataFolder)
{
    if (dbPath.trimmed().isEmpty())
        return QDir::cleanPath(dataFolder);
    return qorInstallation::FolderOfSetting(dbPath, talvenFolder);
}

QString DatabaseFolder(const QString& dbPath)
{
    return DatabaseFolder(dbPath, qorInstallation::TalvenFolder(),
                          QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString DatabaseFile(const QString& dbPath)
{
    return QDir(DatabaseFolder(dbPath)).filePath(QLatin1String(kFileName));
}

QString ReadResourceText(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2").arg(path, f.errorString());
        return {};
    }
    QTextStream ts(&f);
    ts.setEncoding(QStringConverter::Utf8);
    return ts.readAll();
}

QStringList SplitSqlScript(const QString& script)
{
    QStringList out;
    QString cur;
    const int n = script.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = script.at(i);
        const QChar next = i + 1 < n ? script.at(i + 1) : QChar();
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) { // line comment
            while (i < n && script.at(i) != QLatin1Char('\n'))
                ++i;
            cur += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) { // block comment
            i += 2;
            while (i + 1 < n && !(script.at(i) == QLatin1Char('*') && script.at(i + 1) == QLatin1Char('/')))
                ++i;
            ++i;
            cur += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) { // quoted, with doubled quotes inside
            cur += c;
            ++i;
            while (i < n) {
                cur += script.at(i);
                if (script.at(i) == c) {
                    if (i + 1 < n && script.at(i + 1) == c) {
                        cur += c;
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            continue;
        }
        if (c == QLatin1Char(';')) {
            if (!cur.trimmed().isEmpty())
                out << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}

bool RunScript(QSqlDatabase& db, const QString& script, QString* error)
{
    QSqlQuery q(db);
    for (const QString& stmt : SplitSqlScript(script)) {
        if (!q.exec(stmt)) {
            if (error)
                *error = reasonOf(q.lastError()) + QLatin1String(kStatementMark) + stmt.left(200);
            return false;
        }
    }
    return true;
}

QString WithoutStatement(const QString& error)
{
    const qsizetype at = error.indexOf(QLatin1String(kStatementMark));
    return at < 0 ? error : error.left(at);
}

bool FillDefault(QSqlDatabase& db, QString* error)
{
    const QString schema = ReadResourceText(QStringLiteral(":/data/schema.sql"), error);
    if (schema.isEmpty() || !RunScript(db, schema, error) || !FillReference(db, error))
        return false;
    // A new database is at the program's version and holds this build's
    // reference rows: its first start has nothing to do.
    return exec(db, QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion), error) &&
           qorReferenceData::WriteFingerprint(db, kReferenceRoot, error);
}

bool FillReference(QSqlDatabase& db, QString* error)
{
    // The data files, then every .sql file of data/reference in name order
    // (these may refer to rows the data files made).
    if (!qorReferenceData::Load(db, kReferenceRoot, error))
        return false;
    QStringList files;
    QDirIterator it(kReferenceRoot, {QStringLiteral("*.sql")}, QDir::Files);
    while (it.hasNext())
        files << it.next();
    files.sort();
    for (const QString& f : files) {
        const QString text = ReadResourceText(f, error);
        if (text.isNull() || !RunScript(db, text, error))
            return false;
    }
    return true;
}

QList<UpgradeStep> ProgramUpgradeSteps()
{
    QList<UpgradeStep> steps;
    static const QRegularExpression stepName(QStringLiteral("^(\\d{3})\\.sql$"));
    QDirIterator it(QStringLiteral(":/data/upgrade"), QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        const auto m = stepName.match(it.fileName());
        if (!m.hasMatch())
            continue;
        steps << UpgradeStep{m.captured(1).toInt(), [path](QSqlDatabase& db, QString* error) {
                                 const QString script = ReadResourceText(path, error);
                                 return !script.isNull() && RunScript(db, script, error);
                             }};
    }
    std::sort(steps.begin(), steps.end(),
              [](const UpgradeStep& a, const UpgradeStep& b) { return a.version < b.version; });
    return steps;
}

const UpgradePlan& CurrentUpgradePlan()
{
    if (g_plan)
        return *g_plan;
    static const UpgradePlan program{kSchemaVersion, ProgramUpgradeSteps()};
    return program;
}

void SetUpgradePlan(const UpgradePlan* plan)
{
    g_plan = plan;
}

int FileVersion(QSqlDatabase& db, QString* error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
        if (error)
            *error = q.lastError().text();
        return -1;
    }
    return std::max(1, q.value(0).toInt());
}

QString BackupFileName(const QString& filePath, int version)
{
    QString name = QStringLiteral("%1.v%2.bak").arg(filePath).arg(version);
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = QStringLiteral("%1.v%2.%3.bak").arg(filePath).arg(version).arg(n);
    return name;
}

UpgradeOutcome Upgrade(QSqlDatabase& db, const QString& filePath, const UpgradePlan& plan)
{
    UpgradeOutcome out;
    out.fromVersion = out.version = FileVersion(db, &out.reason);
    if (out.fromVersion < 0) {
        out.result = UpgradeResult::StepFailed;
        out.failedStep = plan.version;
        return out;
    }
    if (out.fromVersion > plan.version) {
        out.result = UpgradeResult::TooNew;
        return out;
    }
    for (int v = out.fromVersion + 1; v <= plan.version; ++v) {
        // Immediate: no other program writes from the copy to the commit.
        QString error;
        if (!exec(db, QStringLiteral("BEGIN IMMEDIATE"), &error)) {
            out.result = UpgradeResult::StepFailed;
            out.failedStep = v;
            out.reason = error;
            return out;
        }
        if (v == out.fromVersion + 1) {
            out.backupFile = BackupFileName(filePath, out.fromVersion);
            QFile source(filePath);
            if (!source.copy(out.backupFile)) {
                exec(db, QStringLiteral("ROLLBACK"), nullptr);
                QFile::remove(out.backupFile);
                out.result = UpgradeResult::BackupFailed;
                out.reason = source.errorString();
                return out;
            }
        }
        const auto step =
            std::find_if(plan.steps.cbegin(), plan.steps.cend(), [v](const UpgradeStep& s) { return s.version == v; });
        bool ok;
        if (step == plan.steps.cend()) {
            ok = false;
            error = QStringLiteral("This program has no step to version %1.").arg(v);
        } else {
            ok = step->run(db, &error) && exec(db, QStringLiteral("PRAGMA user_version = %1").arg(v), &error) &&
                 exec(db, QStringLiteral("COMMIT"), &error);
        }
        if (!ok) {
            exec(db, QStringLiteral("ROLLBACK"), nullptr);
            out.result = UpgradeResult::StepFailed;
            out.failedStep = v;
            out.reason = error.isEmpty() ? QStringLiteral("unknown error") : error;
            return out;
        }
        out.version = v;
        out.result = UpgradeResult::Upgraded;
    }
    return out;
}

bool CreateDatabase(const QString& filePath, const FillFunction& fill, QString* error)
{
    if (QFileInfo::exists(filePath)) {
        if (error)
            *error = QStringLiteral("%1 already exists.").arg(filePath);
        return false;
    }
    const QString tmpPath =
        filePath + QStringLiteral(".creating-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    const QString connName = QStringLiteral("talven-create-") + QUuid::createUuid().toString();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connName);
        db.setDatabaseName(tmpPath);
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
        } else {
            QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
            if (db.transaction()) {
                ok = fill(db, error);
                ok = ok ? db.commit() : (db.rollback(), false);
                if (!ok && error && error->isEmpty())
                    *error = db.lastError().text();
            } else if (error) {
                *error = db.lastError().text();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connName);
    if (ok && !QFile::rename(tmpPath, filePath)) {
        ok = false;
        if (error)
            *error = QStringLiteral("Cannot create %1.").arg(filePath);
    }
    if (!ok) {
        QFile::remove(tmpPath);
        QFile::remove(tmpPath + QStringLiteral("-journal"));
    }
    return ok;
}

bool PrepareDatabase(const QString& dbPath, QString* filePath, QString* error, const FillFunction& fill)
{
    const QString folder = DatabaseFolder(dbPath);
    const QString file = DatabaseFile(dbPath);
    if (filePath)
        *filePath = file;
    if (QFileInfo::exists(file))
        return true;
    if (dbPath.trimmed().isEmpty()) {
        if (!QDir().mkpath(folder)) {
            if (error)
                *error = QStringLiteral("Cannot create the folder %1.").arg(QDir::toNativeSeparators(folder));
            return false;
        }
    } else if (!QFileInfo(folder).isDir()) {
        if (error)
            *error =
                QFileInfo::exists(folder)
                    ? QStringLiteral("The database folder %1 is a file, not a folder.")
                          .arg(QDir::toNativeSeparators(folder))
                    : QStringLiteral("The database folder %1 does not exist.").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    QString why;
    if (CreateDatabase(file, fill, &why))
        return true;
    if (error)
        *error = QStringLiteral("Cannot create the database %1: %2").arg(QDir::toNativeSeparators(file), why);
    return false;
}

bool OpenShared(const QString& filePath, QString* error, QString* userMessage)
{
    if (userMessage)
        userMessage->clear();
    CloseShared();
    const QString native = QDir::toNativeSeparators(filePath);
    // Every refusal names the file and the cause, in the error log too.
    auto refuse = [&](const QString& why, const QString& told = QString()) {
        qorErrors::LogError(-1, why, QStringLiteral("qorDatabase.OpenShared([string])"));
        if (error)
            *error = why;
        if (userMessage)
            *userMessage = told;
        return false;
    };
    if (!QFileInfo(filePath).isFile())
        // The SQLite driver would quietly create an empty file here.
        return refuse(QFileInfo::exists(filePath) ? QStringLiteral("The database %1 is not a file.").arg(native)
                                                  : QStringLiteral("The database %1 does not exist.").arg(native));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kSharedName);
    db.setDatabaseName(filePath);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    QString why;
    QString told;
    QHash<QString, QStringList> schema; // the file's tables and columns
    if (!db.open()) {
        why = QStringLiteral("Cannot open the database %1: %2").arg(native, reasonOf(db.lastError()));
    } else {
        // Reading the catalogue fails at once for a file that is no database,
        // and for one that cannot be read now (locked, an unfinished change
        // that cannot be rolled back).
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) || !q.next())
            why = refusal(q.lastError(), filePath);
        else if (q.value(0).toInt() == 0)
            why = QStringLiteral("The database %1 holds no tables.").arg(native);
        else if (readSchema(db, filePath, &schema, &why))
            // Another program's database: nothing of it is TALVEN's to
            // upgrade, nor to copy before.
            checkSchema(schema, filePath, SchemaExtent::Ours, &why);
    }
    // Nothing may be changed in a file that cannot be written to the end.
    if (why.isEmpty())
        checkWritable(db, filePath, &why);
    if (why.isEmpty()) {
        // Before anything reads it, the file follows the program: first its
        // schema, then the reference rows of this build.
        const UpgradeOutcome up = Upgrade(db, filePath, CurrentUpgradePlan());
        switch (up.result) {
        case UpgradeResult::UpToDate:
        case UpgradeResult::Upgraded:
            break;
        case UpgradeResult::TooNew:
            told =
                messageText(db, kMsgDatabaseTooNew,
                            {QString::number(up.fromVersion), QString::number(CurrentUpgradePlan().version), native});
            why = QStringLiteral("The database %1 is of version %2, later than this program's %3.")
                      .arg(filePath)
                      .arg(up.fromVersion)
                      .arg(CurrentUpgradePlan().version);
            break;
        case UpgradeResult::BackupFailed:
            told = messageText(db, kMsgBackupFailed, {QDir::toNativeSeparators(up.backupFile), up.reason});
            why = QStringLiteral("Cannot copy %1 to %2: %3").arg(filePath, up.backupFile, up.reason);
            break;
        case UpgradeResult::StepFailed:
            // The statement that failed is for the log, not for the box.
            told = messageText(
                db, kMsgUpgradeStepFailed,
                {QString::number(up.failedStep), WithoutStatement(up.reason), QString::number(up.version), native});
            why = QStringLiteral("The upgrade of %1 to version %2 failed: %3")
                      .arg(filePath)
                      .arg(up.failedStep)
                      .arg(up.reason);
            break;
        }
        // Only an upgrade changes the tables read above.
        if (told.isEmpty() && why.isEmpty() &&
            (up.result != UpgradeResult::Upgraded || readSchema(db, filePath, &schema, &why)))
            checkSchema(schema, filePath, SchemaExtent::Whole, &why);
    }
    if (!why.isEmpty()) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(kSharedName);
        return refuse(why, told);
    }
    QString refError;
    if (!qorReferenceData::Refresh(db, kReferenceRoot, nullptr, &refError))
        // The program can run with the texts it has; the next start tries
        // again.
        qorErrors::LogError(-1, refError, QStringLiteral("qorDatabase.OpenShared([string])"));
    g_openPath = filePath;
    return true;
}

void CloseShared()
{
    if (!QSqlDatabase::contains(kSharedName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(kSharedName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(kSharedName);
    g_openPath.clear();
}

bool IsOpen()
{
    return QSqlDatabase::contains(kSharedName) && QSqlDatabase::database(kSharedName, false).isOpen();
}

QSqlDatabase Shared()
{
    return QSqlDatabase::database(kSharedName, false);
}

QString OpenFilePath()
{
    return g_openPath;
}

} // namespace qorDatabase
