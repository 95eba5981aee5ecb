/*
 * Derives, stores and checks password digests by PBKDF2 over HMAC-SHA256, and counts the
 * derivation work done. HashPassword draws a random salt and packs scheme, count, salt and digest
 * into one "$"-separated text. VerifyPassword splits such a text, refuses any malformed or
 * over-large part before deriving, and compares a fresh digest with the stored one in full.
 * VerifyAgainstNothing runs the same derivation at the default count and discards it, and every
 * derivation adds its iterations to one process-wide counter.
 */
#include "modPassword.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

#include <atomic>

namespace modPassword {

namespace {

// Atomic, so derivations running on several threads each add their count without losing any.
std::atomic<quint64> g_iterationsRun{0};

} // namespace

quint64 IterationsRun()
{
    return g_iterationsRun.load();
}

QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    // A count or length below 1 gives an empty array rather than a derivation.
    if (iterations < 1 || length < 1)
        return {};
    // The password is the HMAC key, set once; each reset below clears the data fed in but keeps
    // that key.
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray out;
    // Each block yields 32 bytes (one SHA-256 result), numbered from 1; a length of 40 takes two
    // blocks, 64 bytes, cut to 40 at the end.
    for (quint32 block = 1; out.size() < length; ++block) {
        // The block number as four big-endian bytes, fed after the salt in the first round only.
        const char counter[4] = {char(block >> 24), char(block >> 16), char(block >> 8), char(block)};
        mac.reset();
        mac.addData(salt);
        mac.addData(counter, 4);
        QByteArray u = mac.result();
        QByteArray t = u;
        // Each further round MACs the previous round's output and XORs it into t; with one
        // iteration t is the first output.
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype k = 0; k < t.size(); ++k)
                t[k] = char(t[k] ^ u[k]);
        }
        out += t;
        // Counted per block: a 64-byte result at 1000 iterations adds 2000.
        g_iterationsRun += quint64(iterations);
    }
    out.truncate(length);
    return out;
}

QString HashPassword(const QString& plain, int iterations)
{
    // A count out of range falls back to the default instead of failing.
    if (iterations < 1 || iterations > kMaxIterations)
        iterations = kDefaultIterations;
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // Fills kSaltBytes / 4 words of 32 bits: 16 bytes are four words.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    const QByteArray digest = Pbkdf2Sha256(plain.toUtf8(), salt, iterations, kDigestBytes);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kScheme), QString::number(iterations), QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(digest.toBase64()));
}

bool VerifyAgainstNothing(const QString& plain)
{
    // The result is discarded, so a fixed salt serves; only the work done counts.
    static const QByteArray salt(kSaltBytes, '\x5a');
    Pbkdf2Sha256(plain.toUtf8(), salt, kDefaultIterations, kDigestBytes);
    return false;
}

bool VerifyPassword(const QString& plain, const QString& stored)
{
    // Base64 holds no "$", so a text made by HashPassword splits into exactly four parts.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String(kScheme))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // The upper bound keeps a stored text from demanding unbounded work.
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    const auto saltResult =
        QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto digestResult =
        QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!saltResult || !digestResult)
        return false;
    const QByteArray& salt = saltResult.decoded;
    const QByteArray& expected = digestResult.decoded;
    if (salt.isEmpty() || expected.size() < 16)
        return false;
    // Derives exactly as many bytes as the stored digest holds, so both arrays index alike below.
    const QByteArray actual = Pbkdf2Sha256(plain.toUtf8(), salt, iterations, int(expected.size()));
    // Compared in full whatever differs, so the time taken tells nothing.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < actual.size(); ++i)
        diff |= static_cast<unsigned char>(actual[i] ^ expected[i]);
    return actual.size() == expected.size() && diff == 0;
}

} // namespace modPassword
