#include "qorSecurity.h"

#include "cp1252.h"
#include "qorMainWindowPort.h"
#include "qorSettings.h"

#include <QRandomGenerator>

#include <array>
#include <cmath>

namespace qorSecurity {

namespace {

class ProgramRandom final : public RandomSource {
public:
    double next() override { return m_generator.generateDouble(); }

private:
    QRandomGenerator m_generator = QRandomGenerator::securelySeeded();
};

RandomSource* g_source = nullptr;

// The step between fillers, by the fourth key.
int stepOf(int k4)
{
    return k4 <= 85 ? 4 : (k4 <= 170 ? 5 : 7);
}

int filler()
{
    return RoundKey(Random().next() * 222 + 33);
}

constexpr int kReserved[] = {3, 7, 9};

bool reserved(qsizetype i)
{
    return i == 3 || i == 7 || i == 9;
}

// The text of a message's kept bytes (its fillers and last two bytes left
// out), at least ten: the keys are the fourth, eighth and tenth of them.
std::optional<QString> textOf(const QByteArray& kept)
{
    const int k[3] = {quint8(kept[3]), quint8(kept[7]), quint8(kept[9])};
    QByteArray out;
    out.reserve(kept.size());
    for (qsizetype c = 0; c < kept.size(); ++c)
        if (!reserved(c))
            out += char((quint8(kept[c]) - k[c % 3] + 256) % 256);
    return cp1252::Decode(out);
}

} // namespace

void SetRandomSource(RandomSource* source)
{
    g_source = source;
}

RandomSource& Random()
{
    static ProgramRandom program;
    return g_source ? *g_source : program;
}

int RoundKey(double value)
{
    return int(std::nearbyint(value));
}

bool IsSecure()
{
    const bool secure = qorSettings::GetSetting(QLatin1String(qorSettings::kSecure),
                                                QLatin1String(qorSettings::kDefaultSecure)) != QLatin1String("n");
    qorUI::MainWindow().SetSecurityText(secure ? QString() : QStringLiteral("UNSECURE"));
    return secure;
}

QByteArray Encipher(const QString& text)
{
    QByteArray t;
    if (!cp1252::Encode(text, t))
        return QByteArray();
    if (!IsSecure())
        return t;
    const qsizetype L = t.size();
    if (L < 7)
        return QByteArray();

    // A: the text's bytes with three key places.
    QByteArray a(L + 3, '\0');
    for (qsizetype i = 0, j = 0; i < a.size(); ++i)
        if (!reserved(i))
            a[i] = t[j++];
    // A byte that its key would turn into 0 would read as removed: such a
    // key is drawn again. A text whose bytes forbid all 20 keys of one
    // position class cannot be carried.
    std::array<std::array<bool, 21>, 3> forbidden{};
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (reserved(i))
            continue;
        const int need = (256 - quint8(a[i])) % 256;
        if (need >= 1 && need <= 20)
            forbidden[size_t(i % 3)][size_t(need)] = true;
    }
    for (const auto& cls : forbidden) {
        bool any = false;
        for (int k = 1; k <= 20; ++k)
            any = any || !cls[size_t(k)];
        if (!any)
            return QByteArray();
    }
    int k[3];
    for (;;) {
        bool good = true;
        for (int c = 0; c < 3; ++c) {
            k[c] = RoundKey(Random().next() * 19 + 1);
            good = good && !forbidden[size_t(c)][size_t(k[c])];
        }
        if (good)
            break;
    }
    const int k4 = RoundKey(Random().next() * 254 + 1);
    const int k5 = RoundKey(Random().next() * 254 + 1);
    for (qsizetype i = 0; i < a.size(); ++i)
        a[i] = char((quint8(a[i]) + k[i % 3]) % 256);
    for (int c = 0; c < 3; ++c)
        a[kReserved[c]] = char(k[c]);

    const int s = stepOf(k4);
    QByteArray b;
    b.reserve(2 * (L + 2) + 1);
    for (qsizetype pos = 0, next = 0;; ++pos) {
        if (pos % s == 0) {
            b += char(filler());
        } else if (next < a.size()) {
            b += a[next++];
        } else {
            b += char(k4);
            break;
        }
    }
    const int p = k5 % 13 + 1;
    QByteArray out;
    out.reserve(p + b.size() + 1);
    for (int i = 0; i < p; ++i)
        out += char(filler());
    out += b;
    out += char(k5);
    return out;
}

std::optional<QString> Decipher(const QByteArray& bytes)
{
    return IsSecure() ? Unscramble(bytes) : PlainText(bytes);
}

std::optional<QString> PlainText(const QByteArray& bytes)
{
    return cp1252::Decode(bytes);
}

std::optional<QString> Unscramble(const QByteArray& bytes)
{
    const qsizetype n = bytes.size();
    if (n < 2)
        return std::nullopt;
    QByteArray d = bytes;
    const int k5 = quint8(d[n - 1]);
    const int q = k5 % 13 + 1;
    if (n < q + 2)
        return std::nullopt;
    for (int i = 0; i < q; ++i)
        d[i] = 0;
    d[n - 1] = 0;
    const int s = stepOf(quint8(d[n - 2]));
    d[n - 2] = 0;
    for (qsizetype x = q; x < n; x += s)
        d[x] = 0;
    QByteArray kept;
    kept.reserve(n);
    for (const char c : std::as_const(d))
        if (c != 0)
            kept += c;
    if (kept.size() < 10)
        return std::nullopt;
    return textOf(kept);
}

std::optional<QString> UnscrambleHead(QByteArrayView head, qsizetype length, char k4, char k5)
{
    // The layout Unscramble reads: q leading fillers, a filler every s bytes
    // after them, and the two keys at the end; every other byte is kept.
    const qsizetype n = length;
    if (n < 2)
        return std::nullopt;
    const qsizetype q = quint8(k5) % 13 + 1;
    if (n < q + 2)
        return std::nullopt;
    const qsizetype s = stepOf(quint8(k4));
    const qsizetype span = n - 2 - q;
    if (span - (span + s - 1) / s < 10)
        return std::nullopt;
    QByteArray kept;
    kept.reserve(head.size());
    for (qsizetype x = q, end = qMin(head.size(), n - 2); x < end; ++x)
        if ((x - q) % s != 0)
            kept += head[x];
    if (kept.size() < 10)
        return QString();
    return textOf(kept);
}

const QList<std::array<char, 2>>& LayoutKeys()
{
    // k5 % 13 + 1 leading fillers, and the step the range of k4 tells.
    static const QList<std::array<char, 2>> keys = [] {
        QList<std::array<char, 2>> all;
        for (const int k4 : {1, 86, 171})
            for (int k5 = 0; k5 < 13; ++k5)
                all.append({char(k4), char(k5)});
        return all;
    }();
    return keys;
}

bool CanEndAt(QByteArrayView bytes, qsizetype length)
{
    const qsizetype n = qMin(length, bytes.size());
    if (n < 2)
        return false;
    const auto* b = reinterpret_cast<const quint8*>(bytes.constData());
    const qsizetype q = b[n - 1] % 13 + 1;
    if (n < q + 2)
        return false;
    return (n - 2 - q) % stepOf(b[n - 2]) != 0;
}

bool LongerReadings::Start(QByteArrayView bytes, qsizetype length)
{
    Clear();
    const qsizetype n = qMin(length, bytes.size());
    if (!CanEndAt(bytes, n))
        return false;
    const auto* b = reinterpret_cast<const quint8*>(bytes.constData());
    const qsizetype q = b[n - 1] % 13 + 1;
    const int s = stepOf(b[n - 2]);
    std::array<int, 10> head{};
    qsizetype kept = 0;
    for (qsizetype x = q; x < n - 2; ++x) {
        if ((x - q) % s == 0 || b[x] == 0)
            continue;
        if (kept < 10)
            head[size_t(kept)] = b[x];
        ++kept;
    }
    if (kept < 10)
        return false;
    m_active = true;
    m_leading = int(q);
    m_step = s;
    m_phase = n - q;
    m_keys = {head[3], head[7], head[9]};
    m_last = {char(b[n - 2]), char(b[n - 1])};
    m_kept = kept;
    m_ends = {0};
    return true;
}

void LongerReadings::Clear()
{
    *this = LongerReadings();
}

void LongerReadings::Scan(QByteArrayView bytes, qsizetype from, qsizetype limit)
{
    const qsizetype avail = qMin(bytes.size() - from, limit);
    while (m_active && !m_broken) {
        // The reading e bytes longer ends with two keys: the byte before its
        // last (not at a filler's place) and its last, which must tell the
        // same fillers as the message's own.
        const qsizetype e = m_next + 2;
        if (e > m_checked) {
            if (e > limit) {
                m_broken = true;
                break;
            }
            if (e > avail)
                break;
            if (byteAt(bytes, from, e - 1) % 13 + 1 == m_leading && stepOf(byteAt(bytes, from, e - 2)) == m_step &&
                !fillerAt(e - 2)) {
                m_ends << e;
                while (m_ends.first() < e - kEndWindow)
                    m_ends.removeFirst();
            }
            m_checked = e;
        }
        // The byte at m_next is text in every longer reading: only a blank
        // keeps the text the same document.
        const int b = byteAt(bytes, from, m_next);
        if (!fillerAt(m_next) && b != 0) {
            const int c = (b - m_keys[size_t(m_kept % 3)] + 256) % 256;
            ++m_kept;
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                m_broken = true;
        }
        ++m_next;
    }
}

std::optional<QString> ScrambleText(const QString& text)
{
    QByteArray t;
    if (!cp1252::Encode(text, t))
        return std::nullopt;
    QByteArray out(t.size(), '\0');
    for (qsizetype i = 0; i < t.size(); ++i) {
        const int c = quint8(t[i]);
        const qsizetype code = c > 123 ? c - 10 : c + (i + 1) + 58;
        if (code > 255)
            return std::nullopt;
        out[i] = char(code);
    }
    return cp1252::Decode(out);
}

} // namespace qorSecurity
