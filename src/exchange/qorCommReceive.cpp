#include "qorCommReceive.h"

#include "qorExportFormat.h"
#include "qorSecurity.h"

#include <QDomDocument>

#include <cmath>

namespace qorComm {

namespace {

QString baseName(const QDomElement& e)
{
    const QString name = e.tagName();
    const int colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

std::optional<qint64> wholeNumber(const QString& input, qint64 max)
{
    const QString text = input.trimmed();
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const qint64 v = text.toLongLong();
    if (v > max)
        return std::nullopt;
    return v;
}

bool isCode(const QString& text)
{
    if (text.isEmpty() || text.size() > 8)
        return false;
    for (const QChar c : text)
        if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
              (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            return false;
    return true;
}

// The ordinal header's announced highest index, when `xml` is one.
enum class Header { None, Valid, Bad };
Header ordinalHeader(const QString& xml, qint64& qty)
{
    QDomDocument doc;
    if (!doc.setContent(xml))
        return Header::None;
    const QDomElement root = doc.documentElement();
    if (baseName(root) != QLatin1String("feedback") ||
        root.attribute(QStringLiteral("type")) != QLatin1String("ordinal"))
        return Header::None;
    const auto n = wholeNumber(root.attribute(QStringLiteral("qty")), FrameDecoder::kMaxFramed);
    if (!n || *n < 1)
        return Header::Bad;
    qty = *n;
    return Header::Valid;
}

} // namespace

// --- Frame decoder -----------------------------------------------------------------

FrameDecoder::FrameDecoder(Mode mode) : m_mode(mode), m_secure(mode != Mode::Plain)
{
}

std::optional<QString> FrameDecoder::decipher(const QByteArray& bytes) const
{
    return m_secure ? qorSecurity::Unscramble(bytes) : qorSecurity::PlainText(bytes);
}

bool FrameDecoder::IsOneDocument(const QString& text)
{
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1Char('<')) || !t.endsWith(QLatin1Char('>')))
        return false;
    QDomDocument doc;
    return doc.setContent(t) && !doc.documentElement().isNull();
}

void FrameDecoder::Reset()
{
    m_buffer.clear();
    m_tried = 0;
    m_pending = -1;
    m_payload.clear();
}

bool FrameDecoder::Stale(qint64 nowMs) const
{
    return HasPartial() && nowMs - m_lastByteMs > m_graceMs;
}

QList<FrameDecoder::Result> FrameDecoder::Feed(const QByteArray& bytes, qint64 nowMs)
{
    QList<Result> out;
    if (!bytes.isEmpty())
        m_lastByteMs = nowMs;
    // The setting is read once for the bytes of one arrival, not once for
    // every prefix tried.
    if (m_mode == Mode::AsSetting)
        m_secure = qorSecurity::IsSecure();
    m_buffer += bytes;
    for (;;) {
        const bool progress = m_pending >= 0 ? takePending(out) : takeIdle(out);
        if (!progress)
            break;
    }
    return out;
}

bool FrameDecoder::takeIdle(QList<Result>& out)
{
    // Nothing the server sends begins with 0x00: such bytes are the trailer
    // of a reply's last slice.
    qsizetype zeros = 0;
    while (zeros < m_buffer.size() && m_buffer.at(zeros) == '\0')
        ++zeros;
    if (zeros > 0) {
        m_buffer.remove(0, zeros);
        m_tried = qMax<qsizetype>(0, m_tried - zeros);
    }
    if (m_buffer.isEmpty())
        return false;
    const qsizetype limit = qMin(m_buffer.size(), kMaxUnframed);
    for (qsizetype len = m_tried + 1; len <= limit; ++len) {
        // Most lengths are ruled out by a quick look, without reading them
        // whole: the search stays cheap on a long stream of bytes.
        if (!qorSecurity::MayBeMarkup(m_buffer, len, m_secure))
            continue;
        const std::optional<QString> text = decipher(m_buffer.first(len));
        if (!text || !IsOneDocument(*text))
            continue;
        const QByteArray taken = m_buffer.first(len);
        m_buffer.remove(0, len);
        m_tried = 0;
        qint64 qty = 0;
        switch (ordinalHeader(*text, qty)) {
        case Header::Valid:
            m_pending = qty;
            m_payload.clear();
            return true;
        case Header::Bad:
            Reset();
            out << Result{true, *text, taken};
            return false;
        case Header::None:
            out << Result{false, text->trimmed()};
            return true;
        }
    }
    m_tried = limit;
    if (m_buffer.size() > kMaxUnframed) {
        const QByteArray bytes = m_buffer;
        Reset();
        out << Result{true, {}, bytes};
    }
    return false;
}

bool FrameDecoder::takePending(QList<Result>& out)
{
    const qint64 need = m_pending + 1;
    qsizetype i = 0;
    // Neither mode's payload holds a 0x00 byte: every one is a slice's trailer.
    while (i < m_buffer.size() && m_payload.size() < need) {
        const char c = m_buffer.at(i++);
        if (c != '\0')
            m_payload += c;
    }
    m_buffer.remove(0, i);
    auto finish = [&](const std::optional<QString>& text) {
        const QByteArray payload = m_payload;
        m_pending = -1;
        m_payload.clear();
        m_tried = 0;
        if (text && IsOneDocument(*text)) {
            out << Result{false, text->trimmed()};
            return true;
        }
        Reset();
        out << Result{true, {}, payload};
        return false;
    };
    if (m_payload.size() == need)
        return finish(decipher(m_payload));
    // A peer that counts the length instead of the highest index: N bytes
    // that already make a whole document are taken.
    if (m_payload.size() == m_pending && m_buffer.isEmpty()) {
        const std::optional<QString> text = decipher(m_payload);
        if (text && IsOneDocument(*text))
            return finish(text);
    }
    return false;
}

// --- Reply reader ------------------------------------------------------------------

std::optional<double> ReadServerNumber(const QString& text)
{
    const QByteArray latin = text.trimmed().toLatin1();
    if (latin.size() != text.trimmed().size())
        return std::nullopt;
    double v = 0;
    if (!qorExport::ReadNumber(latin, v) || !std::isfinite(v))
        return std::nullopt;
    return v;
}

Reply ReadReply(const QString& xml, const QSet<int>& serviceIds)
{
    Reply r;
    QDomDocument doc;
    QString error;
    if (!doc.setContent(xml, false, &error)) {
        r.problem = QStringLiteral("not a document: %1").arg(error);
        return r;
    }
    const QDomElement root = doc.documentElement();
    r.root = baseName(root);
    auto invalid = [&](const QString& problem) {
        r.kind = Reply::Invalid;
        r.problem = problem;
        return r;
    };

    if (r.root == QLatin1String("feedback")) {
        r.kind = Reply::Feedback;
        r.hasType = root.hasAttribute(QStringLiteral("type"));
        r.type = root.attribute(QStringLiteral("type"));
        r.text = root.text().trimmed();
        if (r.type == QLatin1String("redirect")) {
            r.host = root.attribute(QStringLiteral("host")).trimmed();
            const auto port = wholeNumber(root.attribute(QStringLiteral("port")), 65535);
            if (r.host.isEmpty())
                return invalid(QStringLiteral("a redirect without a host"));
            if (!port || *port < 1)
                return invalid(QStringLiteral("a redirect without a valid port"));
            r.port = int(*port);
        }
        return r;
    }
    if (r.root == QLatin1String("assets")) {
        r.kind = Reply::Assets;
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (baseName(e) != QLatin1String("as"))
                continue;
            const auto sr = wholeNumber(e.attribute(QStringLiteral("sr")), 1000);
            if (!sr || *sr < 17 || *sr > 22)
                return invalid(QStringLiteral("an asset of element \"%1\"").arg(e.attribute(QStringLiteral("sr"))));
            const auto value = ReadServerNumber(e.text());
            if (!value)
                return invalid(QStringLiteral("an asset that is not a number: \"%1\"").arg(e.text()));
            r.assets[size_t(*sr - 17)] = *value;
            ++r.assetCount;
        }
        return r;
    }
    if (r.root == QLatin1String("costs")) {
        r.kind = Reply::Costs;
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const QString kind = baseName(e);
            if (kind != QLatin1String("av") && kind != QLatin1String("bs") && kind != QLatin1String("mi") &&
                kind != QLatin1String("mx"))
                continue;
            const auto sr = wholeNumber(e.attribute(QStringLiteral("sr")), 1000000);
            if (!sr || !serviceIds.contains(int(*sr)))
                return invalid(QStringLiteral("a price of service \"%1\"").arg(e.attribute(QStringLiteral("sr"))));
            const auto value = ReadServerNumber(e.text());
            if (!value)
                return invalid(QStringLiteral("a price that is not a number: \"%1\"").arg(e.text()));
            r.costs << Reply::Cost{kind, int(*sr), *value};
        }
        return r;
    }
    if (r.root == QLatin1String("syncSet")) {
        r.kind = Reply::SyncSet;
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (baseName(e) != QLatin1String("country"))
                continue;
            const QString code = e.attribute(QStringLiteral("cn_iso_code"));
            const QString currency = e.attribute(QStringLiteral("cn_iso_ccy"));
            if (!isCode(code) || !isCode(currency))
                return invalid(QStringLiteral("a country \"%1\" of currency \"%2\"").arg(code, currency));
            r.countries << Reply::Country{code, currency};
        }
        return r;
    }
    r.kind = Reply::Unknown;
    return r;
}

} // namespace qorComm
