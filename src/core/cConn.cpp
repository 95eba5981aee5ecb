/*
 * Three global cConn instances share the one SQLite connection that qorDatabase owns: StartConn
 * prepares and opens the file only when it is not open yet, and EndConn closes it once no instance
 * is connected. Every statement goes through run(), which clears and then records this instance's
 * error state. GetDataset, Execute and GetValue build on run() and differ only in what they keep
 * and how they report a failure. cCacheScope enlarges the page cache for one scope and puts it
 * back, and cTransaction maps each transaction onto a uniquely named savepoint so that
 * transactions nest.
 */
#include "cConn.h"

#include "cStatement.h"
#include "modUtility.h"
#include "qorDatabase.h"
#include "qorSettings.h"
#include "qorUI.h"

#include <QSqlError>

cConn gConn("gConn");
cConn gSessionConn("gSessionConn");
cConn gTransConn("gTransConn");

namespace {

// EndConn clears its own flag before calling this, so a count of 0 means no instance still uses
// the shared connection.
int connectedCount()
{
    return int(gConn.Connected()) + int(gSessionConn.Connected()) + int(gTransConn.Connected());
}

} // namespace

cConn::cConn(const char* name) : m_name(QString::fromLatin1(name))
{
}

bool cConn::StartConn()
{
    // The connection is shared, so only the first instance to start opens the file; later ones
    // just mark themselves connected.
    if (!qorDatabase::IsOpen()) {
        QString file;
        QString error;
        // A file that cannot follow this program (too new, or its upgrade
        // failed) comes with a message of its own.
        QString told;
        // A preparation failure is logged here; an OpenShared refusal is not, since that call logs
        // its own.
        const bool prepared = qorDatabase::PrepareDatabase(qorModule::gDBPath, &file, &error);
        if (!prepared)
            qorErrors::LogError(-2147467259, error, QStringLiteral("cConn.StartConn"));
        // (OpenShared logs its own refusals.)
        if (!prepared || !qorDatabase::OpenShared(file, &error, &told)) {
            m_connected = false;
            m_lastError = ErrInfo{-2147467259, error};
            m_lastFailed = true;
            // Any other refusal: the fixed text, then which file and why.
            qorUI::MsgBox(told.isEmpty() ? QStringLiteral("Cannot establish connection with database!\n\n") + error
                                         : told,
                          QString(), qorUI::Icon::Critical);
            qorUI::EndProgram(1);
            return false;
        }
    }
    // Starting always clears the quiet flag, even when another instance had already opened the
    // file.
    m_connected = true;
    m_quiet = false;
    return true;
}

void cConn::EndConn()
{
    if (m_connected) {
        m_connected = false;
        // The SQLite connection closes with the last instance that used it.
        if (connectedCount() == 0)
            qorDatabase::CloseShared();
    }
    m_connected = false;
}

bool cConn::run(QSqlQuery& q, const QString& sql, const QVariantList& binds)
{
    // The state is cleared first so that LastFailed and LastError describe only this statement.
    m_lastFailed = false;
    m_lastError = ErrInfo{};
    if (!qorDatabase::IsOpen()) {
        m_lastFailed = true;
        m_lastError = ErrInfo{-2147467259, QStringLiteral("The database connection is not open.")};
        return false;
    }
    bool ok;
    // Without binds the text runs as it is; with binds it is prepared and each value fills the
    // next "?" in list order.
    if (binds.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            for (const QVariant& v : binds)
                q.addBindValue(v);
            ok = q.exec();
        }
    }
    if (!ok) {
        m_lastFailed = true;
        m_lastError = ErrInfo{qorErrors::DbErrorNumber(q.lastError()), q.lastError().text()};
    }
    return ok;
}

bool cConn::GetDataset(QSqlQuery& rs, const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(qorDatabase::Shared());
    // Forward only: rows are read once in order, which is all GetValue's single next() needs.
    q.setForwardOnly(true);
    if (!run(q, sql, binds)) {
        modUtility::DebugMessage(sql);
        qorUI::MsgBox(QStringLiteral("GetDataset: ") + m_lastError.description, QString(), qorUI::Icon::Critical);
        return false;
    }
    // The caller's query is replaced only on success, so a failure leaves `rs` as it was.
    rs = std::move(q);
    return true;
}

int cConn::Execute(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(qorDatabase::Shared());
    // Cleared before running, so a failed statement reports 0 rows and a null id rather than the
    // previous statement's.
    m_rowsAffected = 0;
    m_lastInsertId = QVariant();
    if (!run(q, sql, binds)) {
        modUtility::DebugMessage(sql);
        if (!m_quiet)
            qorUI::MsgBox(QStringLiteral("Execute: ") + m_lastError.description, QString(), qorUI::Icon::Critical);
        return 0;
    }
    m_rowsAffected = q.numRowsAffected();
    m_lastInsertId = q.lastInsertId();
    return 1;
}

bool cConn::GetValue(const QString& sql, QVariant& value, const QVariantList& binds)
{
    QSqlQuery rs;
    if (!GetDataset(rs, sql, binds))
        return false;
    // No row is still a success: value becomes a null QVariant and true is returned; only a failed
    // query gives false.
    value = rs.next() ? rs.value(0) : QVariant();
    return true;
}

// ---------------------------------------------------------------------------

namespace {
// The counter names savepoints talven_tx_1, talven_tx_2, and so on, and keeps growing so no name
// repeats; the depth counts savepoints still open.
int g_txDepth = 0;
int g_txCounter = 0;

bool execOnShared(const QString& sql, QString* error = nullptr)
{
    QSqlQuery q(qorDatabase::Shared());
    const bool ok = q.exec(sql);
    if (!ok && error) {
        // The database's own text is preferred; the driver's fuller text is used only when that is
        // empty.
        const QString text = q.lastError().databaseText().trimmed();
        *error = text.isEmpty() ? q.lastError().text() : text;
    }
    return ok;
}
} // namespace

void cCacheScope::Raise(qint64 kib)
{
    // A non-empty m_was marks a scope already raised, so a second call does nothing.
    if (!m_was.isEmpty() || !qorDatabase::IsOpen())
        return;
    QSqlQuery q(qorDatabase::Shared());
    if (!q.exec(QStringLiteral("PRAGMA cache_size")) || !q.next())
        return;
    const qint64 was = q.value(0).toLongLong();
    // A negative size counts KiB, a positive one pages.
    qint64 wasKib = -was;
    if (was > 0) {
        if (!q.exec(QStringLiteral("PRAGMA page_size")) || !q.next())
            return;
        wasKib = was * q.value(0).toLongLong() / 1024;
    }
    q.finish();
    // The cache is never shrunk: a cache already at or above `kib` is left alone and nothing is
    // recorded.
    if (wasKib >= kib)
        return;
    if (execOnShared(QStringLiteral("PRAGMA cache_size = %1").arg(-kib)))
        m_was = QString::number(was);
}

cCacheScope::~cCacheScope()
{
    if (!m_was.isEmpty() && qorDatabase::IsOpen())
        execOnShared(QStringLiteral("PRAGMA cache_size = ") + m_was);
    // Memory is handed back even when Raise changed nothing.
    cStatement::ReleaseMemory();
}

cTransaction::cTransaction()
{
    if (!qorDatabase::IsOpen()) {
        m_error = QStringLiteral("The database connection is not open.");
        return;
    }
    // The counter advances even if the savepoint then fails.
    m_name = QStringLiteral("talven_tx_%1").arg(++g_txCounter);
    // SAVEPOINT opens a transaction when none is open and nests inside one that is, so inner
    // commits fold into the outer one.
    if (execOnShared(QStringLiteral("SAVEPOINT ") + m_name, &m_error)) {
        m_active = true;
        ++g_txDepth;
    }
}

cTransaction::~cTransaction()
{
    if (m_active)
        Rollback();
}

bool cTransaction::Commit()
{
    if (!m_active)
        return false;
    // A failed release leaves the transaction active, so the destructor still rolls it back.
    if (!execOnShared(QStringLiteral("RELEASE SAVEPOINT ") + m_name, &m_error))
        return false;
    m_active = false;
    --g_txDepth;
    return true;
}

void cTransaction::Rollback()
{
    if (!m_active)
        return;
    // ROLLBACK TO undoes the changes but keeps the savepoint open; RELEASE then removes it. Errors
    // from either are ignored.
    execOnShared(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_name);
    execOnShared(QStringLiteral("RELEASE SAVEPOINT ") + m_name);
    m_active = false;
    --g_txDepth;
}
