#pragma once
// The receive side of the central-server client, free of sockets and
// widgets: a frame decoder fed bytes as they arrive, giving whole documents,
// and a reply reader that turns a document into a typed, checked reply.
//
// A reply arrives either unframed (one scrambled document) or announced by a
// "<feedback type='ordinal' qty='N'/>" header and followed by N + 1 payload
// bytes in slices, every slice but the first ending in a 0x00 byte.

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <optional>

namespace qorComm {

class FrameDecoder {
public:
    // How received bytes are read: as the setting "secure" says at each
    // arrival, or always scrambled, or always plain.
    enum class Mode { AsSetting, Scrambled, Plain };

    // An unframed reply longer than this is not one the server sends.
    static constexpr qsizetype kMaxUnframed = 16 * 1024;
    // The longest framed reply taken.
    static constexpr qint64 kMaxFramed = 16 * 1024 * 1024;

    explicit FrameDecoder(Mode mode = Mode::AsSetting);

    struct Result {
        bool error = false; // the bytes make no reply: the state was reset
        QString xml;        // a whole document
        QByteArray bytes;   // with an error: the bytes that made no reply
    };
    // Feeds bytes received at `nowMs`; gives the documents completed and the
    // errors met, in order.
    QList<Result> Feed(const QByteArray& bytes, qint64 nowMs = 0);
    // Whether bytes of an unfinished reply have waited longer than the grace
    // period since the last byte came.
    bool Stale(qint64 nowMs) const;
    bool HasPartial() const { return !m_buffer.isEmpty() || m_pending >= 0; }
    // The length announced by the last header; -1 when none is pending.
    qint64 PendingLength() const { return m_pending; }
    void Reset();
    void SetGraceMs(qint64 ms) { m_graceMs = ms; }

    // Whether `text` is exactly one well-formed XML document.
    static bool IsOneDocument(const QString& text);

private:
    std::optional<QString> decipher(const QByteArray& bytes) const;
    bool takeIdle(QList<Result>& out);
    bool takePending(QList<Result>& out);

    Mode m_mode;
    bool m_secure = true;  // the mode of the bytes being read
    QByteArray m_buffer;   // bytes not yet part of a document
    qsizetype m_tried = 0; // prefixes of m_buffer up to this length failed
    qint64 m_pending = -1; // the announced highest index, -1 when idle
    QByteArray m_payload;  // payload bytes of the pending reply
    qint64 m_lastByteMs = 0;
    qint64 m_graceMs = 3000;
};

// A reply as the client acts on it.
struct Reply {
    enum Kind { Feedback, Assets, Costs, SyncSet, Unknown, Invalid };
    Kind kind = Invalid;
    QString root;    // the root's name without prefix
    QString problem; // why it is Invalid

    // feedback
    bool hasType = false;
    QString type;
    QString text;
    QString host;
    int port = 0;

    // assets: elements 17 to 22 at 0 to 5
    std::array<double, 6> assets{};
    int assetCount = 0;

    // costs
    struct Cost {
        QString kind; // av, bs, mi, mx
        int service = 0;
        double value = 0;
    };
    QList<Cost> costs;

    // syncSet
    struct Country {
        QString code;
        QString currency;
    };
    QList<Country> countries;
};

// Reads a document. Every field is checked: sr a whole number (17 to 22 for
// assets, one of `serviceIds` for costs), numbers with "." and finite, a
// redirect's port 1 to 65535 and host not empty, country and currency codes
// of 1 to 8 letters or digits. A root the client does not know is Unknown;
// anything else wrong is Invalid with its problem.
Reply ReadReply(const QString& xml, const QSet<int>& serviceIds);

// A number of the server: "[sign]digits[.digits][E[sign]digits]", finite.
std::optional<double> ReadServerNumber(const QString& text);

} // namespace qorComm
