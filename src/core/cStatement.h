#pragma once
// cStatement: one prepared statement on the shared connection, bound and run
// through SQLite's own API on the connection's handle, for bulk writes (ticket
// imports, session imports, report tables): binding a row through QSqlQuery
// costs about half as much again.
//
//   cStatement ins(gConn, "INSERT INTO T (A, B) VALUES (?, ?)");
//   for (...) { ins.Bind(1, a); ins.Bind(2, b); if (!ins.Run()) return ins.Fail(source); }
//
// It joins whatever transaction is open on the shared connection. Parameters
// are numbered from 1; a bound value stays bound until it is bound again, so
// constants are bound once. Run() executes and resets for the next row.

#include "cConn.h"

#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

class cStatement {
public:
    // Prepares `sql` on the connection `conn` runs on. IsValid() tells whether
    // it could be prepared; the reason is in LastError().
    cStatement(cConn& conn, const QString& sql);
    ~cStatement();
    cStatement(const cStatement&) = delete;
    cStatement& operator=(const cStatement&) = delete;

    bool IsValid() const { return m_stmt != nullptr; }

    void Bind(int index, double value);
    void Bind(int index, qint64 value);
    void Bind(int index, int value) { Bind(index, qint64(value)); }
    void Bind(int index, const QString& value);
    // UTF-8 bytes as text, without a copy through QString.
    void BindUtf8(int index, const char* data, int size);
    void BindNull(int index);
    // A QVariant by its type: null, integer, real, bytes (a blob) or text.
    void Bind(int index, const QVariant& value);

    // Runs the statement once and makes it ready for the next row (bindings
    // are kept). False on failure: LastError() holds the database's text.
    bool Run();

    // For a SELECT: steps to the next row; false at the end or on failure
    // (LastFailed() tells which). Reset() starts over.
    bool Next();
    void Reset();
    double ColumnDouble(int column) const;
    qint64 ColumnInt(int column) const;
    QString ColumnText(int column) const;
    bool ColumnIsNull(int column) const;
    // A column as it is stored: null, integer (qint64), real, text or bytes,
    // so that binding it again gives the very same value.
    QVariant ColumnValue(int column) const;

    // Writes the pages that the open transaction changed so far from the
    // connection's cache to the database file: they stay part of the
    // transaction (a rollback undoes them), and its commit has less to write
    // at once. False when SQLite could not (another process reading): the
    // pages are then left to the commit.
    static bool FlushCache();

    // Gives back what the shared connection's cache holds and does not use
    // now, and the heap's free pages to the system (where the C library can),
    // so that the program returns near its size once a big command is over.
    static void ReleaseMemory();

    // The id of the last row inserted on the connection.
    qint64 LastInsertId() const;

    const ErrInfo& LastError() const { return m_lastError; }
    bool LastFailed() const { return m_failed; }

    // Shows the database's text (unless `conn` is quiet), logs one entry for
    // `source` and returns false: the usual ending of a failed bulk write.
    bool Fail(const QString& source);

private:
    void noteBind(int rc);
    void noteError(int rc);

    cConn& m_conn;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    ErrInfo m_lastError;
    bool m_failed = false;
    bool m_bindFailed = false;
};
