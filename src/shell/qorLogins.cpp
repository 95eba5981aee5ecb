/*
 * Handles logins through the shared connection gConn: it checks the role afresh from USERS, looks
 * up a login's id and how many sessions it owns, and creates and deletes logins. Creation and
 * deletion share the DBINFO key below. DeleteLogin raises it to the deleted id, and CreateLogin
 * picks an id above it, above every USERS id and above every session owner. Failed reads are
 * logged under a "qorLogins." source and return false, nothing or -1.
 */
#include "qorLogins.h"

#include "cConn.h"
#include "qorErrors.h"
#include "qorLoginMessages.h"
#include "qorMessages.h"
#include "qorSession.h"
#include "qorTrans.h"

namespace qorLogins {

namespace {

// The highest id a deleted login had, kept among the database's own facts:
// once its sessions have gone to another login, nothing else remembers it.
const QString kDeletedLoginIdKey = QStringLiteral("LAST_DELETED_LOGIN_ID");

QString source(const char* procedure)
{
    return QStringLiteral("qorLogins.") + QLatin1String(procedure);
}

} // namespace

bool RequireAdministrator(const QString& title)
{
    // COALESCE turns a login with a null U_ADMIN into 0, so that login counts as not an
    // administrator. Only a missing row can leave `admin` null.
    QVariant admin;
    if (!gConn.GetValue(QStringLiteral("SELECT COALESCE(U_ADMIN, 0) FROM USERS WHERE U_ID = ?"), admin,
                        {qlonglong(qorSession::gUserID)})) {
        qorErrors::LogError(gConn.LastError(), source("RequireAdministrator([string])"));
        return false;
    }
    // The login of gUserID has no row any more: it was deleted while this user was logged in.
    if (admin.isNull()) {
        qorTrans::ShowMessageTitled(qorMsg::kOwnLoginGone, title, {qorSession::gUserName}, qorUI::Icon::Warning);
        return false;
    }
    if (admin.toLongLong() == 0) {
        qorTrans::ShowMessageTitled(loginMsg::kNotAdministrator, title, {qorSession::gUserName},
                                    qorUI::Icon::Warning);
        return false;
    }
    return true;
}

std::optional<long> LoginId(const QString& name)
{
    QVariant id;
    if (!gConn.GetValue(QStringLiteral("SELECT U_ID FROM USERS WHERE U_NAME = ?"), id, {name})) {
        qorErrors::LogError(gConn.LastError(), source("LoginId([string])"));
        return std::nullopt;
    }
    // A name with no row and a failed read give the same answer; only the failure is logged.
    if (id.isNull())
        return std::nullopt;
    return long(id.toLongLong());
}

int PrivateSessionCount(long loginId)
{
    QVariant count;
    if (!gConn.GetValue(QStringLiteral("SELECT COUNT(*) FROM T_SESSION WHERE SE_UID = ?"), count,
                        {qlonglong(loginId)})) {
        qorErrors::LogError(gConn.LastError(), source("PrivateSessionCount([long])"));
        return -1;
    }
    return count.toInt();
}

// Example: the highest USERS id is 7, the highest session owner is 9 and the DBINFO key holds 12,
// so the new login gets 13.
long CreateLogin(const QString& name, const QString& digest, bool admin, bool responsible)
{
    // The id and the row in one statement: no other login can take the id in
    // between. The owners of sessions count too: a session left by a login
    // an earlier build deleted keeps its owner's id.
    const QString sql = QStringLiteral(
        "INSERT INTO USERS (U_ID, U_NAME, U_PASSWD, U_ADMIN, U_RESPONSIBLE) "
        "SELECT MAX(COALESCE((SELECT MAX(U_ID) FROM USERS), 0), COALESCE((SELECT MAX(SE_UID) FROM T_SESSION), 0), "
        "COALESCE((SELECT CAST(DI_VALUE AS INTEGER) FROM DBINFO WHERE DI_KEY = ?), 0)) + 1, ?, ?, ?, ?");
    // Any answer but 1 is treated as a refusal and reported by returning 0.
    if (gConn.Execute(sql, {kDeletedLoginIdKey, name, digest, admin ? 1 : 0, responsible ? 1 : 0}) != 1)
        return 0;
    return long(gConn.LastInsertId().toLongLong());
}

bool DeleteLogin(long loginId, long heirId)
{
    cTransaction tx;
    // The && chain stops at the first step that fails, so Commit runs only after all three
    // statements succeeded.
    const bool done =
        tx.IsActive() &&
        gConn.Execute(QStringLiteral("UPDATE T_SESSION SET SE_UID = ? WHERE SE_UID = ?"),
                      {qlonglong(heirId), qlonglong(loginId)}) == 1 &&
        gConn.Execute(QStringLiteral("DELETE FROM USERS WHERE U_ID = ?"), {qlonglong(loginId)}) == 1 &&
        gConn.RowsAffected() == 1 &&
        gConn.Execute(QStringLiteral("INSERT OR REPLACE INTO DBINFO (DI_KEY, DI_VALUE) VALUES (?, MAX(?, "
                                     "COALESCE((SELECT CAST(DI_VALUE AS INTEGER) FROM DBINFO WHERE DI_KEY = ?), 0)))"),
                      {kDeletedLoginIdKey, qlonglong(loginId), kDeletedLoginIdKey}) == 1 &&
        tx.Commit();
    if (!done) {
        // The reason logged is the last database error if a statement failed, otherwise the
        // transaction's own error, otherwise that the login row was missing.
        const ErrInfo why = gConn.LastFailed()       ? gConn.LastError()
                            : !tx.LastError().isEmpty() ? ErrInfo{5, tx.LastError()}
                                                       : ErrInfo{5, QStringLiteral("Login %1 is not stored.").arg(loginId)};
        qorErrors::LogError(why, source("DeleteLogin([long],[long])"));
    }
    return done;
}

} // namespace qorLogins
