#pragma once
// qorLogins: the rules of login administration that hold whatever dialog
// acts. The administrator's actions read the logged-in user's role where they
// run (the login's reading may be stale: another administrator may have
// demoted or deleted that login since); a new login takes no id that a login
// or a private session ever held, so that it inherits nothing; a deleted
// login's private sessions go to the administrator who deletes it.

#include <QString>

#include <optional>

namespace qorLogins {

// True when the logged-in user's login exists and is an administrator now.
// Otherwise false, after a message titled `title` saying why (not, or no
// longer, an administrator; the login deleted), or after a read error the
// database's text has shown. Callers write nothing after false.
bool RequireAdministrator(const QString& title);

// The id of the login named `name` (compared without regard to case), or
// nothing when there is none or it cannot be read.
std::optional<long> LoginId(const QString& name);

// How many private sessions a login owns; -1 when that cannot be read.
int PrivateSessionCount(long loginId);

// Adds a login under an id no login and no private session holds or held;
// `digest` is the stored form of its password. The new id, or 0 when the
// database refused (its text has been shown).
long CreateLogin(const QString& name, const QString& digest, bool admin, bool responsible);

// Deletes a login, its private sessions becoming `heirId`'s, in one
// transaction: true when the login was deleted; false (nothing changed) when
// it no longer exists or the database refused.
bool DeleteLogin(long loginId, long heirId);

} // namespace qorLogins
