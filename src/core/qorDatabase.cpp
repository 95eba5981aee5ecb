#include "qorDatabase.h"

#include "qorReferenceData.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTextStream>
#include <QUuid>

namespace qorDatabase {

namespace {

const QString kSharedName = QStringLiteral("talven-shared");
QString g_openPath;

} // namespace

QString DatabaseFolder(const QString& dbPath)
{
    if (dbPath.trimmed().isEmpty())
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir::cleanPath(dbPath);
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
                *error = QStringLiteral("%1 [%2]").arg(q.lastError().text(), stmt.left(200));
            return false;
        }
    }
    return true;
}

bool FillDefault(QSqlDatabase& db, QString* error)
{
    const QString schema = ReadResourceText(QStringLiteral(":/data/schema.sql"), error);
    if (schema.isEmpty() || !RunScript(db, schema, error))
        return false;
    // Reference rows: the data files, then every .sql file of data/reference
    // in name order (these may refer to rows the data files made).
    if (!qorReferenceData::Load(db, QStringLiteral(":/data/reference"), error))
        return false;
    QStringList files;
    QDirIterator it(QStringLiteral(":/data/reference"), {QStringLiteral("*.sql")}, QDir::Files);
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

bool CreateDatabase(const QString& filePath, const FillFunction& fill, QString* error)
{
    if (QFileInfo::exists(filePath)) {
        if (error)
            *error = QStringLiteral("%1 already exists.").arg(filePath);
        return false;
    }
    const QString tmpPath = filePath + QStringLiteral(".creating-") +
                            QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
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
                *error = QStringLiteral("Cannot create the folder %1.").arg(folder);
            return false;
        }
    } else if (!QFileInfo(folder).isDir()) {
        if (error)
            *error = QStringLiteral("The database folder %1 does not exist.").arg(folder);
        return false;
    }
    return CreateDatabase(file, fill, error);
}

bool OpenShared(const QString& filePath, QString* error)
{
    CloseShared();
    if (!QFileInfo(filePath).isFile()) {
        // The SQLite driver would quietly create an empty file here.
        if (error)
            *error = QStringLiteral("The database %1 does not exist.").arg(filePath);
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kSharedName);
    db.setDatabaseName(filePath);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    bool ok = db.open();
    if (ok) {
        // Reading the catalogue fails at once for a file that is no database.
        QSqlQuery q(db);
        ok = q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) && q.next() &&
             q.value(0).toInt() > 0;
        if (!ok && error)
            *error = q.lastError().isValid() ? q.lastError().text()
                                             : QStringLiteral("The database %1 holds no tables.").arg(filePath);
    } else if (error) {
        *error = db.lastError().text();
    }
    if (!ok) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(kSharedName);
        return false;
    }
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
