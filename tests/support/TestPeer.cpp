/*
 * Plays the server side of the protocol in tests: it accepts the client on a loopback port, splits
 * the incoming bytes into documents, records them with any framing violations, and sends replies
 * in order. Text passes through encode and decode, one byte per character, and, unless plain,
 * through scramble and unscramble, which interleave keys with the text and wrap it in filler
 * bytes; framed prefixes a header document giving the body length. onData is a state machine:
 * unframed, it searches for the shortest prefix that reads as a document; after an ordinal
 * feedback header it collects the sliced payload.
 */
#include "TestPeer.h"

#include <QDomDocument>
#include <QTimer>

#include <cmath>

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the others are Latin-1.
const char16_t kHigh[32] = {0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021, 0x2C6,  0x2030, 0x160,
                            0x2039, 0x152,  0x8D,   0x17D,  0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                            0x2013, 0x2014, 0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};

// The fourth key picks the filler spacing: up to 85 gives 4, up to 170 gives 5, above that 7; the
// default 100 gives 5.
int stepFor(int k4)
{
    return k4 <= 85 ? 4 : (k4 <= 170 ? 5 : 7);
}

// Whether scrambled bytes can be a message whole: the fourth key, before the
// last byte, is never where a filler goes. Without its last byte a message
// can read as the same text, its fourth key taken for the fifth and the
// filler before it for the fourth: a filler's place.
bool endsAsAMessage(const QByteArray& bytes)
{
    const int n = int(bytes.size());
    if (n < 3)
        return false;
    // The last byte sets the count of leading fillers (40 gives 40 % 13 + 1 = 2); the second-last
    // byte is accepted only past them and off a filler slot of its own step.
    const int leading = quint8(bytes[n - 1]) % 13 + 1;
    const int fourthAt = n - 2;
    return fourthAt > leading && (fourthAt - leading) % stepFor(quint8(bytes[fourthAt])) != 0;
}

bool isDocument(const QString& text)
{
    // A trailing '>' is checked before the more costly XML parse.
    if (!text.trimmed().endsWith(QLatin1Char('>')))
        return false;
    QDomDocument d;
    return d.setContent(text);
}

} // namespace

TestPeer::TestPeer(bool plainMode, QObject* parent) : QObject(parent), plain(plainMode)
{
    // Port 0 lets the system choose a free port, read back by port().
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &TestPeer::onConnection);
}

QString TestPeer::decode(const QByteArray& bytes)
{
    QString out;
    for (const char c : bytes) {
        const auto b = quint8(c);
        // Bytes 0x80 to 0x9F go through kHigh; every other byte becomes the code point of the same
        // value.
        out += QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b));
    }
    return out;
}

QByteArray TestPeer::encode(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        int b = c.unicode();
        // A character found in kHigh goes back to its byte; any other keeps its own code, cut to 8
        // bits by char.
        if (b >= 0x80) {
            for (int i = 0; i < 32; ++i)
                if (kHigh[i] == c.unicode())
                    b = 0x80 + i;
        }
        out += char(b);
    }
    return out;
}

QString TestPeer::scrambleText(const QString& text)
{
    QByteArray in = encode(text);
    QByteArray out;
    for (int i = 0; i < in.size(); ++i) {
        const int c = quint8(in[i]);
        // Bytes above 123 drop by 10; the others rise by their position plus 59, so "A" (65) at
        // position 0 becomes 124.
        out += char(c > 123 ? c - 10 : c + i + 1 + 58);
    }
    return decode(out);
}

QByteArray TestPeer::scramble(const QString& text) const
{
    const QByteArray t = encode(text);
    if (plain)
        return t;
    // Fixed keys: this side needs no chance.
    const int k[3] = {5, 9, 13};
    const int k4 = fourthKey, k5 = 40, fill = 77;
    QByteArray a;
    // Positions 3, 7 and 9 of a hold the three keys; every other position holds the next text byte
    // plus k[i % 3], mod 256. The loop stops when the text runs out, so a text under 7 bytes gives
    // fewer than 10 bytes, which unscramble answers with an empty string.
    for (int i = 0, j = 0; j < t.size(); ++i)
        a += (i == 3 || i == 7 || i == 9) ? char(k[i == 3 ? 0 : (i == 7 ? 1 : 2)])
                                          : char((quint8(t[j++]) + k[i % 3]) % 256);
    const int s = stepFor(k4);
    // After k5 % 13 + 1 leading fillers, every slot whose index is a multiple of s is a filler, so
    // the body also opens with one; the first free slot after a is used up takes k4, and k5 closes
    // the message.
    QByteArray out(k5 % 13 + 1, char(fill));
    for (int pos = 0, n = 0;; ++pos) {
        if (pos % s == 0)
            out += char(fill);
        else if (n < a.size())
            out += a[n++];
        else {
            out += char(k4);
            break;
        }
    }
    out += char(k5);
    return out;
}

QString TestPeer::unscramble(const QByteArray& bytes) const
{
    if (plain)
        return decode(bytes);
    if (bytes.size() < 2)
        return QString();
    QByteArray d = bytes;
    // Mirrors scramble: the leading count comes from the last byte and the step from the
    // second-last; filler slots are skipped and zero bytes are dropped too.
    const int q = quint8(d.back()) % 13 + 1;
    if (d.size() < q + 2)
        return QString();
    const int s = stepFor(quint8(d[d.size() - 2]));
    QByteArray kept;
    for (int x = q; x < d.size() - 2; ++x)
        if ((x - q) % s != 0 && d[x] != 0)
            kept += d[x];
    if (kept.size() < 10)
        return QString();
    // Keys are read back from positions 3, 7 and 9 of kept; each other byte loses the key for its
    // position in kept, the same index scramble used.
    const int k[3] = {quint8(kept[3]), quint8(kept[7]), quint8(kept[9])};
    QByteArray out;
    for (int c = 0; c < kept.size(); ++c)
        if (c != 3 && c != 7 && c != 9)
            out += char((quint8(kept[c]) - k[c % 3] + 256) % 256);
    return decode(out);
}

QByteArray TestPeer::framed(const QString& xml) const
{
    const QByteArray body = scramble(xml);
    // qty is the body size minus one, and onData adds the one back. The first slice carries up to
    // 4096 bytes bare, each later one up to 4095 followed by 0x00: a body of 5000 bytes goes as
    // 4096, then 904 and a zero.
    QByteArray out = scramble(QStringLiteral("<feedback type='ordinal' qty='%1'/>").arg(body.size() - 1));
    out += body.left(4096);
    for (int pos = 4096; pos < body.size(); pos += 4095)
        out += body.mid(pos, 4095) + QByteArray(1, '\0');
    return out;
}

void TestPeer::sendRaw(const QByteArray& bytes)
{
    // A server writes its replies in order: what is sent while pieces of an
    // earlier one wait goes after them.
    if (!m_pieces.isEmpty()) {
        // Queued with no pause of its own, so it follows the waiting pieces at once.
        m_pieces.append({bytes, 0});
        return;
    }
    if (m_client)
        m_client->write(bytes);
}

void TestPeer::sendInPieces(const QByteArray& bytes, const QList<int>& cuts, int pauseMs)
{
    const bool idle = m_pieces.isEmpty();
    int from = 0;
    // cuts are offsets into bytes, in order, with the end added: cuts {3, 10} on 20 bytes give
    // 0–3, 3–10 and 10–20, the first with no pause.
    for (int cut : cuts + QList<int>{int(bytes.size())}) {
        m_pieces.append({bytes.mid(from, cut - from), from == 0 ? 0 : pauseMs});
        from = cut;
    }
    // Only an idle queue starts a timer chain; otherwise the chain already running picks the new
    // pieces up.
    if (idle)
        QTimer::singleShot(0, this, &TestPeer::sendNextPiece);
}

void TestPeer::sendNextPiece()
{
    if (m_pieces.isEmpty())
        return;
    const Piece piece = m_pieces.takeFirst();
    if (m_client)
        m_client->write(piece.bytes);
    if (!m_pieces.isEmpty())
        QTimer::singleShot(m_pieces.first().pauseMs, this, &TestPeer::sendNextPiece);
}

void TestPeer::closeClient()
{
    if (m_client)
        m_client->disconnectFromHost();
}

void TestPeer::abortClient()
{
    if (m_client)
        m_client->abort();
}

void TestPeer::onConnection()
{
    // Each new connection replaces m_client and resets the parse state; onData ignores data from
    // earlier sockets.
    while (QTcpSocket* s = m_server.nextPendingConnection()) {
        ++connections;
        m_client = s;
        m_in.clear();
        m_remaining = 0;
        m_payload.clear();
        connect(s, &QTcpSocket::readyRead, this, &TestPeer::onData);
    }
}

void TestPeer::take(const QString& document)
{
    documents << document;
    emit documentReceived(document);
    if (onDocument)
        onDocument(*this, document);
}

void TestPeer::onData()
{
    auto* s = qobject_cast<QTcpSocket*>(sender());
    if (!s || s != m_client)
        return;
    m_in += s->readAll();
    for (;;) {
        if (m_remaining > 0 || m_needZero) {
            // A framed message: the first slice bare, every later one
            // followed by exactly one 0x00.
            if (m_in.isEmpty())
                return;
            if (m_needZero) {
                if (m_in.at(0) != '\0')
                    violations << QStringLiteral("a slice is not followed by 0x00");
                m_in.remove(0, 1);
                m_needZero = false;
            } else {
                const qint64 n = qMin<qint64>(m_sliceLeft, m_in.size());
                if (m_in.left(n).contains('\0'))
                    violations << QStringLiteral("a 0x00 inside a slice");
                m_payload += m_in.left(n);
                m_in.remove(0, n);
                m_sliceLeft -= n;
                m_remaining -= n;
                if (m_sliceLeft == 0) {
                    // No zero follows the first slice; each later slice is at most 4095 bytes.
                    m_needZero = !m_firstSlice;
                    m_firstSlice = false;
                    m_sliceLeft = qMin<qint64>(4095, m_remaining);
                }
            }
            if (m_remaining == 0 && !m_needZero) {
                const QString doc = unscramble(m_payload);
                m_payload.clear();
                if (!isDocument(doc))
                    violations << QStringLiteral("a framed message that is no document");
                else
                    take(doc.trimmed());
            }
            continue;
        }
        // Unframed: the shortest prefix that is a whole message and one
        // document.
        int found = -1;
        QString doc;
        // Every prefix length from 1 is tried; in scrambled mode a prefix that cannot end a
        // message is skipped first, so a message whose shorter prefix also reads as a document is
        // not cut early.
        for (int len = 1; len <= m_in.size() && found < 0; ++len) {
            if (!plain && !endsAsAMessage(m_in.left(len)))
                continue;
            doc = unscramble(m_in.left(len));
            if (isDocument(doc))
                found = len;
        }
        // No whole document yet; the bytes stay in m_in until more arrive.
        if (found < 0)
            return;
        m_in.remove(0, found);
        QDomDocument d;
        d.setContent(doc);
        const QDomElement root = d.documentElement();
        if (root.tagName() == QLatin1String("feedback") && root.attribute("type") == QLatin1String("ordinal")) {
            if (connections > 0 && documents.isEmpty())
                violations << QStringLiteral("a header before the login");
            // The header announces qty + 1 payload bytes, collected from the next loop turn on.
            m_remaining = root.attribute("qty").toLongLong() + 1;
            m_sliceLeft = qMin<qint64>(4096, m_remaining);
            m_firstSlice = true;
            m_payload.clear();
        } else {
            // After the first document, only a login may still come unframed.
            if (!documents.isEmpty() && root.tagName() != QLatin1String("login"))
                violations << QStringLiteral("an unframed message after the login: ") + doc;
            take(doc.trimmed());
        }
    }
}
