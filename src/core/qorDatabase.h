#pragma once
// Where TALVEN's database file lives, how a missing one is made, and the one
// SQLite connection that the three cConn instances share.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

namespace qorDatabase {

inline constexpr const char* kFileName = "talven.db";

// The folder of the database for a DBPath setting: the setting itself, or the
// per-user data folder when it is empty.
QString DatabaseFolder(const QString& dbPath);
// The database file for a DBPath setting.
QString DatabaseFile(const QString& dbPath);

// Fills a new, empty database: the schema and the reference rows.
using FillFunction = std::function<bool(QSqlDatabase& db, QString* error)>;

// The program's own fill: data/schema.sql, then the reference-data files,
// all compiled in as resources.
bool FillDefault(QSqlDatabase& db, QString* error);

// Runs an SQL script (statements separated by ";") on `db`.
bool RunScript(QSqlDatabase& db, const QString& script, QString* error);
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
// Fails when DBPath names a folder that does not exist. On success gives the
// file's path.
bool PrepareDatabase(const QString& dbPath, QString* filePath, QString* error,
                     const FillFunction& fill = FillDefault);

// The shared connection. Opening checks that the file is an SQLite database
// that the program can read and write.
bool OpenShared(const QString& filePath, QString* error);
void CloseShared();
bool IsOpen();
QSqlDatabase Shared();
QString OpenFilePath();

} // namespace qorDatabase
