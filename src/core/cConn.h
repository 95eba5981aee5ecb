#pragma once
// cConn: the one class through which every SQL statement of TALVEN runs.
//
// Three instances exist (gConn, gSessionConn, gTransConn). Each keeps its own
// open state and quiet flag, and all three share one SQLite connection, so a
// transaction covers whatever any of them writes and none waits on another's
// lock. A failing statement shows the database's own text in a message box
// (Execute stays silent while the quiet flag is set) and is remembered in
// LastError() so the caller can log it.

#include "qorErrors.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

class cConn {
public:
    explicit cConn(const char* name);
    cConn(const cConn&) = delete;
    cConn& operator=(const cConn&) = delete;

    // True after StartConn opened the connection, False after EndConn or a
    // refused open.
    bool Connected() const { return m_connected; }
    void setConnected(bool value) { m_connected = value; }

    // Opens the connection (the database in the folder of the DBPath setting,
    // created there on first start) and clears the quiet flag. A database that
    // cannot be found, opened, written or used by this program shows "Cannot
    // establish connection with database!" with the file and the cause (or the
    // upgrade's own message), logs them and ends the program with status 1.
    // Returns Connected().
    bool StartConn();
    // Closes the connection when open; Connected() is False afterwards.
    void EndConn();

    // Runs a query into `rs` (forward only). On failure shows "GetDataset: "
    // and the database's text, even when quiet, leaves `rs` unchanged and
    // returns false. `binds` fill the statement's "?" placeholders in order.
    bool GetDataset(QSqlQuery& rs, const QString& sql, const QVariantList& binds = {});

    // Runs a statement: 1 when it ran, 0 when it failed (with "Execute: " and
    // the database's text unless the quiet flag is set).
    int Execute(const QString& sql, const QVariantList& binds = {});

    // The first column of the first row of a query into `value` (a null
    // QVariant when there is no row). False when the query failed.
    bool GetValue(const QString& sql, QVariant& value, const QVariantList& binds = {});

    // Sets the quiet flag: a failing Execute then shows nothing.
    void PropErr(bool quiet) { m_quiet = quiet; }
    bool Quiet() const { return m_quiet; }

    // What the last statement of this instance did.
    int RowsAffected() const { return m_rowsAffected; }
    QVariant LastInsertId() const { return m_lastInsertId; }
    const ErrInfo& LastError() const { return m_lastError; }
    bool LastFailed() const { return m_lastFailed; }

    const QString& Name() const { return m_name; }

private:
    bool run(QSqlQuery& q, const QString& sql, const QVariantList& binds);
    void failed(const QSqlQuery& q, const QString& sql);

    QString m_name;
    bool m_connected = false;
    bool m_quiet = false;
    int m_rowsAffected = 0;
    QVariant m_lastInsertId;
    ErrInfo m_lastError;
    bool m_lastFailed = false;
};

// The shared connection of every subsystem, the session store's and the term
// store's.
extern cConn gConn;
extern cConn gSessionConn;
extern cConn gTransConn;

// Sets an instance's quiet flag for a scope and lowers it on every way out.
class cQuietScope {
public:
    explicit cQuietScope(cConn& conn) : m_conn(conn), m_was(conn.Quiet()) { m_conn.PropErr(true); }
    ~cQuietScope() { m_conn.PropErr(m_was); }
    cQuietScope(const cQuietScope&) = delete;
    cQuietScope& operator=(const cQuietScope&) = delete;

private:
    cConn& m_conn;
    bool m_was;
};

// The memory of a big command on the shared connection, for a scope. Raise()
// gives the connection a page cache of at least `kib` KiB: a command that
// writes one big index in random order (the tickets of one big data set)
// would read each page again and again through the default 2 MB. SQLite
// takes the memory only as pages are read. On every way out the scope puts
// back the size the cache had and gives the memory back (cStatement::
// ReleaseMemory), so that the program is near its size before the command.
class cCacheScope {
public:
    cCacheScope() = default;
    ~cCacheScope();
    cCacheScope(const cCacheScope&) = delete;
    cCacheScope& operator=(const cCacheScope&) = delete;

    // Once for a scope; never gives less than the connection has.
    void Raise(qint64 kib);

private:
    QString m_was; // the size as the pragma gave it; empty when unchanged
};

// A transaction on the shared connection: what the three instances write
// between its start and Commit() lands whole; without Commit() (an early
// return, an exception, an explicit Rollback()) it is undone whole.
// Transactions nest: an inner one commits into the outer one.
class cTransaction {
public:
    cTransaction();
    ~cTransaction();
    cTransaction(const cTransaction&) = delete;
    cTransaction& operator=(const cTransaction&) = delete;

    bool IsActive() const { return m_active; }
    bool Commit();
    void Rollback();
    // The database's reason when the start or the commit failed.
    const QString& LastError() const { return m_error; }

private:
    QString m_name;
    QString m_error;
    bool m_active = false;
};
