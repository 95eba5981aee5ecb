#pragma once
// modPassword: how login passwords are stored. Only a salted, slow digest is
// kept (PBKDF2 with HMAC-SHA256); the clear text can never be read back. The
// stored text names the method and carries its iteration count and salt, so
// a later change of either still verifies what was stored before:
//
//     pbkdf2-sha256$<iterations>$<salt, base64>$<digest, base64>

#include <QByteArray>
#include <QString>

namespace modPassword {

inline constexpr const char* kScheme = "pbkdf2-sha256";
// About a third of a second on a current desktop: slow for someone trying
// passwords against a copied database, quick enough for a login.
inline constexpr int kDefaultIterations = 200000;
inline constexpr int kSaltBytes = 16;
inline constexpr int kDigestBytes = 32;
// Stored texts asking for more than this are refused rather than run.
inline constexpr int kMaxIterations = 10000000;

// The stored form of `plain`, with a fresh random salt: two calls with the
// same password give different texts.
QString HashPassword(const QString& plain, int iterations = kDefaultIterations);

// True when `stored` is a text made by HashPassword and `plain` is the
// password it was made from. A text in any other form verifies nothing.
bool VerifyPassword(const QString& plain, const QString& stored);

// Does the work of verifying `plain` against a stored text of the default
// count, for a login name that does not exist: its refusal then takes as long
// as a wrong password's, and the time tells nothing about which names exist.
// Always false.
bool VerifyAgainstNothing(const QString& plain);

// The PBKDF2 iterations this process has computed so far: how a test sees
// the work a verification did, without timing it.
quint64 IterationsRun();

// PBKDF2 with HMAC-SHA256 (RFC 8018): `length` bytes derived from the
// password and the salt.
QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length);

} // namespace modPassword
