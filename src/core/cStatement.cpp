/*
 * Drives prepared statements straight through SQLite's API on the raw handle behind the shared Qt
 * connection. sharedHandle() takes that handle from the driver, and the constructor prepares the
 * SQL on it. Each bind that fails sets an error plus a sticky flag; Run() checks that flag before
 * stepping once and then resets. Next() steps through the rows of a SELECT, and the Column readers
 * read the current row. Errors carry SQLite's code negated. The static FlushCache and
 * ReleaseMemory act on the same shared handle and serve cCacheScope.
 */
#include "cStatement.h"

#include "qorDatabase.h"
#include "qorUI.h"

#include <QSqlDatabase>
#include <QSqlDriver>

#include <sqlite3.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Returns null when the database is closed or the driver's handle is not a sqlite3 pointer, so the
// cast below only ever runs on a SQLite handle.
sqlite3* sharedHandle()
{
    if (!qorDatabase::IsOpen())
        return nullptr;
    const QVariant v = qorDatabase::Shared().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.data());
}

} // namespace

cStatement::cStatement(cConn& conn, const QString& sql) : m_conn(conn), m_db(sharedHandle())
{
    if (!m_db) {
        m_failed = true;
        m_lastError = ErrInfo{-2147467259, QStringLiteral("The database connection is not open.")};
        return;
    }
    const QByteArray utf8 = sql.toUtf8();
    // The byte length is passed so SQLite need not scan for a terminator; only the first statement
    // in `sql` is compiled.
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        noteError(rc);
        // The pointer is reset after finalizing, so IsValid() reports false and every later call
        // does nothing.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

cStatement::~cStatement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

void cStatement::noteError(int rc)
{
    m_failed = true;
    // The number is SQLite's code negated, as for the driver's errors, so
    // that a refused row is told from a database that cannot write.
    m_lastError = ErrInfo{rc != SQLITE_OK ? -qint64(rc) : -2147467259,
                          QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "no database")};
}

void cStatement::noteBind(int rc)
{
    if (rc != SQLITE_OK) {
        noteError(rc);
        // The flag stays set until the next Run, so a row with any bad binding is never written.
        m_bindFailed = true;
    }
}

void cStatement::Bind(int index, double value)
{
    if (m_stmt)
        noteBind(sqlite3_bind_double(m_stmt, index, value));
}

void cStatement::Bind(int index, qint64 value)
{
    if (m_stmt)
        noteBind(sqlite3_bind_int64(m_stmt, index, value));
}

void cStatement::Bind(int index, const QString& value)
{
    if (!m_stmt)
        return;
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes; the local `utf8` is gone once this call
    // returns.
    noteBind(sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
}

void cStatement::BindUtf8(int index, const char* data, int size)
{
    if (m_stmt)
        noteBind(sqlite3_bind_text(m_stmt, index, data, size, SQLITE_TRANSIENT));
}

void cStatement::BindNull(int index)
{
    if (m_stmt)
        noteBind(sqlite3_bind_null(m_stmt, index));
}

void cStatement::Bind(int index, const QVariant& value)
{
    // Null is tested before the type, so a null integer variant binds NULL, not 0.
    if (value.isNull()) {
        BindNull(index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        Bind(index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        Bind(index, value.toDouble());
        break;
    case QMetaType::QByteArray:
        if (m_stmt) {
            const QByteArray bytes = value.toByteArray();
            noteBind(sqlite3_bind_blob(m_stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT));
        }
        break;
    // Any other type, such as a date, is bound as its text from toString().
    default:
        Bind(index, value.toString());
    }
}

bool cStatement::Run()
{
    if (!m_stmt)
        return false;
    // The flag is cleared here so the next row can run, while LastError still holds the binding's
    // reason.
    if (m_bindFailed) {
        // A binding failed: the row would be wrong.
        m_bindFailed = false;
        return false;
    }
    const int rc = sqlite3_step(m_stmt);
    // The reset makes the statement ready for the next row; bound values stay, which is why
    // constants need binding only once.
    sqlite3_reset(m_stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        // sqlite3_reset returned the error too; errmsg holds its text.
        noteError(rc);
        return false;
    }
    // A successful row clears any earlier error.
    m_failed = false;
    m_lastError = ErrInfo{};
    return true;
}

bool cStatement::Next()
{
    if (!m_stmt)
        return false;
    // Next does not reset: after the last row, Reset() is needed before the rows can be read
    // again.
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        noteError(rc);
    return false;
}

void cStatement::Reset()
{
    if (m_stmt)
        sqlite3_reset(m_stmt);
    m_failed = false;
    m_lastError = ErrInfo{};
}

double cStatement::ColumnDouble(int column) const
{
    return m_stmt ? sqlite3_column_double(m_stmt, column) : 0.0;
}

qint64 cStatement::ColumnInt(int column) const
{
    return m_stmt ? sqlite3_column_int64(m_stmt, column) : 0;
}

QString cStatement::ColumnText(int column) const
{
    if (!m_stmt)
        return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    // The byte count is read after the text call, so it matches the UTF-8 returned. A NULL column
    // yields a null QString.
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)) : QString();
}

bool cStatement::ColumnIsNull(int column) const
{
    // An invalid statement reads every column as null.
    return !m_stmt || sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QVariant cStatement::ColumnValue(int column) const
{
    if (!m_stmt)
        return {};
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(ColumnInt(column));
    case SQLITE_FLOAT:
        return QVariant(ColumnDouble(column));
    case SQLITE_TEXT:
        return QVariant(ColumnText(column));
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    default:
        return {};
    }
}

qint64 cStatement::LastInsertId() const
{
    // This is the connection-wide rowid, so it reflects the latest insert by any of the three
    // instances.
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

bool cStatement::Fail(const QString& source)
{
    // The message box respects the connection's quiet flag, but the log entry is always written.
    if (!m_conn.Quiet())
        qorUI::MsgBox(QStringLiteral("Execute: ") + m_lastError.description, QString(), qorUI::Icon::Critical);
    qorErrors::LogError(m_lastError, source);
    return false;
}

bool cStatement::FlushCache()
{
    sqlite3* db = sharedHandle();
    return db && sqlite3_db_cacheflush(db) == SQLITE_OK;
}

void cStatement::ReleaseMemory()
{
    if (sqlite3* db = sharedHandle())
        sqlite3_db_release_memory(db);
#if defined(__GLIBC__)
    // glibc keeps freed memory in its heap; SQLite's pages are small
    // blocks, so a big cache freed would stay with the process until it ends.
    malloc_trim(0);
#endif
}
