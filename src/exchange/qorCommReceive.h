#pragma once
// The receive side of the central-server client, free of sockets and
// widgets: a frame decoder fed bytes as they arrive, giving whole replies,
// and a reply reader that reads a document once, as it streams, into a
// typed, checked reply.
//
// A reply arrives either unframed (one scrambled document) or announced by a
// "<feedback type='ordinal' qty='N'/>" header and followed by N + 1 payload
// bytes in slices, every slice but the first ending in a 0x00 byte. Every
// document of the server is a root and its elements: a deeper one, one with
// a document type, or text that is no document is unreadable, found so in
// one pass, in a time that grows with its length whatever its shape.

#include "qorSecurity.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace qorComm {

// The deepest any reply of the server goes: a root and its elements.
inline constexpr int kMaxReplyDepth = 2;
// The longest host name there is (the name system's limit): a redirect to a
// longer one is no reply of a server.
inline constexpr qsizetype kMaxHostLength = 253;
// Attributes of one element, far more than any of the server's has: the
// reader compares each attribute with all before it, so that an element of
// very many would cost it the square of their number.
inline constexpr int kMaxAttributes = 16;

// A look at a document's text before the reader sees it, in one pass that
// may be fed in pieces: it finds what no reply of the server holds and what
// would cost the reader more than its length (an element of more than
// kMaxAttributes attributes; a document type or other declaration).
class MarkupGuard {
public:
    // The place in `text` (the next piece) of the first such thing; -1 when
    // there is none so far.
    qsizetype Scan(QStringView text);
    QString Why() const { return m_why; }

private:
    enum class State { Text, Open, Tag, Quote, Comment, CData, Instruction, Refused };
    State m_state = State::Text;
    QString m_open; // what follows "<" until the kind of markup is known
    QChar m_quote;
    int m_attributes = 0;
    QChar m_last[2];
    QString m_why;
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
    QString qty; // an ordinal header's highest index, as written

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

// One reading of a reply's text with a streaming reader: every field checked
// as it comes (sr a whole number, 17 to 22 for assets; numbers with "." and
// finite; a redirect's port 1 to 65535 and host not empty and at most
// kMaxHostLength characters; country and
// currency codes of 1 to 8 letters or digits). A root the client does not
// know is Unknown; a value that is wrong makes the reply Invalid with its
// problem, while the reading goes on to the document's end.
class ReplyReader {
public:
    enum class Status {
        NeedMore, // the text so far may begin a document
        Done,     // a whole document: Reply() and, fed in pieces, End()
        Broken,   // no text that begins so is a reply of the server: Why()
    };

    // The whole text as one reply: Done when it is exactly one document
    // (blanks, comments or a declaration around it allowed).
    static Status ReadWhole(const QString& text, Reply& reply, QString* why = nullptr);

    ReplyReader();
    // Text in pieces: Read() stops at the end of the root element, End()
    // characters from the start.
    void Add(const QString& text);
    Status Read();
    qint64 End() const { return m_end; }
    const Reply& reply() const { return m_reply; }
    QString Why() const { return m_why; }

private:
    Status read(bool whole);
    Status broken(const QString& why);
    void startRoot();
    void startChild();
    void endChild();

    QXmlStreamReader m_xml;
    MarkupGuard m_guard;
    qint64 m_added = 0;  // characters of text added
    qint64 m_badAt = -1; // where the guard found what no reply holds
    int m_depth = 0;
    Reply m_reply;
    bool m_rootText = false; // the root's text is wanted (feedback)
    enum class Child { None, Asset, Cost, Country } m_child = Child::None;
    qint64 m_childSr = 0;
    QString m_childKind;
    QString m_childText;
    qint64 m_end = -1;
    QString m_why;
};

// Reads a document whole: ReplyReader::ReadWhole, a text that is no
// document of the server Invalid with why, then CheckServices.
Reply ReadReply(const QString& xml, const QSet<int>& serviceIds);
// A costs reply names only services of `serviceIds`; otherwise Invalid.
void CheckServices(Reply& reply, const QSet<int>& serviceIds);

// A number of the server: "[sign]digits[.digits][E[sign]digits]", finite.
std::optional<double> ReadServerNumber(const QString& text);
// A whole number of the server: at most ten digits, blanks around them
// allowed, no more than `max`.
std::optional<qint64> ReadWholeNumber(QStringView text, qint64 max);

class FrameDecoder {
public:
    // How received bytes are read: as the setting "secure" says at each
    // arrival, or always scrambled, or always plain.
    enum class Mode { AsSetting, Scrambled, Plain };

    // An unframed reply longer than this is not one the server sends.
    static constexpr qsizetype kMaxUnframed = 16 * 1024;
    // The longest framed reply taken.
    static constexpr qint64 kMaxFramed = 16 * 1024 * 1024;
    // The reading of candidate lengths an unframed reply may cost, in
    // characters read, before its bytes count as no reply: far beyond what a
    // stream of a server costs, reached only by bytes made to look like
    // markup at length after length.
    static constexpr qint64 kSearchBudget = 64 * kMaxUnframed;

    explicit FrameDecoder(Mode mode = Mode::AsSetting);

    struct Result {
        bool error = false; // the bytes make no reply: the state was reset
        QString xml;        // a whole document
        QByteArray bytes;   // the bytes it came in (of a framed one, its payload);
                            // with an error, the bytes that made no reply
        Reply reply;        // the document read (services not yet checked)
    };
    // Feeds bytes received at `nowMs`; gives the documents completed and the
    // errors met, in order. After bytes that made no reply, what follows
    // them without a pause longer than the grace period is taken for the
    // rest of them and dropped without another error; a document that
    // begins an arrival is still read.
    QList<Result> Feed(const QByteArray& bytes, qint64 nowMs = 0);
    // What a pause longer than the grace period settles, at `nowMs`: where
    // the end of a reply is still in doubt, the reading that leaves no byte
    // unread is taken (a peer that counts a payload's length, not its
    // highest index, is read so). Gives the replies this completes. A
    // connection that ended settles as a pause does: pass kEnded.
    QList<Result> Settle(qint64 nowMs);
    static constexpr qint64 kEnded = std::numeric_limits<qint64>::max();
    // Whether bytes of an unfinished reply have waited longer than the grace
    // period since the last byte came.
    bool Stale(qint64 nowMs) const;
    // Bytes that can all be the end of the reply just read (its blanks, come
    // late) are none.
    bool HasPartial() const;
    // The bytes of the unfinished reply: the payload received of a framed
    // one (its slices' trailers left out), else what has come of it.
    QByteArray Unfinished() const;
    // The length announced by the last header; -1 when none is pending.
    qint64 PendingLength() const;
    void Reset();
    void SetGraceMs(qint64 ms);

    // Whether `text` is exactly one well-formed document no deeper than the
    // server's.
    static bool IsOneDocument(const QString& text);

private:
    // What the bytes after a possible end of the reply just read make, read
    // by a decoder of their own: replies (or, after a length header, its
    // payload and replies), bytes that make none, or not yet anything.
    struct After {
        enum Kind { Fails, Unknown, Reads, Covers }; // Covers: replies, and nothing left over
        Kind kind = Unknown;
        int replies = 0;
        bool operator>(const After& o) const { return kind != o.kind ? kind > o.kind : replies > o.replies; }
    };
    struct Probe {
        qsizetype end = 0; // the possible end, past the shortest reading
        qsizetype fed = 0; // bytes after it read so far
        After after;
        std::unique_ptr<FrameDecoder> decoder;
        QList<Result> results; // what it read
    };
    // A reading of what follows a reply whose end was decided while another
    // end could still prove right.
    struct Path {
        std::unique_ptr<FrameDecoder> decoder;
        QList<Result> results;
    };

    std::optional<QString> decipher(const QByteArray& bytes) const;
    bool takeIdle(QList<Result>& out);
    bool takeScrambled(QList<Result>& out);
    bool takePlain(QList<Result>& out);
    bool takePending(QList<Result>& out);
    // A document read at the buffer's front: `length` bytes taken, the
    // first `shown` of them given with it, read as `reply`.
    bool taken(qsizetype length, qsizetype shown, const QString& text, const Reply& reply, QList<Result>& out);
    // A scrambled document read from the first `length` bytes: the bytes
    // that follow may still be blanks of it.
    bool takenScrambled(qsizetype length, const QString& text, const Reply& reply, QList<Result>& out);
    // Where the reply just read ends, past its shortest reading, as far as
    // the bytes so far tell; nothing while they do not. `payload` is the
    // length a header of it announced, -1 for none.
    std::optional<qsizetype> decideEnd(qint64 payload);
    After lookAfter(Probe& probe, qint64 payload);
    // A decoder of one level deeper that reads what follows a possible end
    // (the payload of `payload` + 1 bytes first, where it is not -1).
    std::unique_ptr<FrameDecoder> follower(qint64 payload) const;
    // The reply just read ended `end` bytes past the buffer's front.
    void settleEnd(qsizetype end);
    void forgetEnds();
    // Whether an end other than `end` may still prove right: what follows
    // is then read along every such end (top level only).
    bool branches(qsizetype end) const;
    void startPaths(qsizetype end, qint64 payload, QList<Result>& out);
    QList<Result> feedPaths(const QByteArray& bytes, qint64 nowMs);
    void givePaths(QList<Result>& out);
    // The decoder that reads for this one: the path that stayed, or the
    // leading path while there are several; nullptr for none.
    const FrameDecoder* reader() const;
    void setDepth(int depth);
    // Bytes that make no reply: reported once, then dropped with what
    // follows them. Taken as a copy: they are often the buffer this empties.
    bool refuse(QByteArray bytes, const QString& text, QList<Result>& out);
    void restartSearch();

    Mode m_mode;
    bool m_secure = true;               // the mode of the bytes being read
    QByteArray m_buffer;                // bytes not yet part of a document
    qsizetype m_tried = 0;              // prefixes of m_buffer up to this length failed
    qint64 m_spent = 0;                 // characters read in the search of this reply
    qorSecurity::MarkupIndex m_index;   // of m_buffer's start (scrambled)
    std::optional<ReplyReader> m_plain; // reading m_buffer (plain)
    qsizetype m_plainFed = 0;           // bytes of m_buffer given to it
    qint64 m_pending = -1;              // the announced highest index, -1 when idle
    QByteArray m_payload;               // payload bytes of the pending reply
    bool m_skipping = false;            // dropping the rest of bytes that made no reply
    qint64 m_lastByteMs = 0;
    qint64 m_graceMs = 3000;
    // The possible ends of the reply just read, counted from m_endsAt, and
    // a reading of what follows each.
    qorSecurity::LongerReadings m_ends;
    qsizetype m_endsAt = 0;
    std::vector<Probe> m_probes;
    // A decoder that reads what follows a possible end for another one is
    // one level deeper. At the deepest it only tells whether bytes begin
    // with a reply: it stops at the first, and looks at no longer reading.
    static constexpr int kDeepest = 2;
    int m_depth = 0;
    bool shallow() const { return m_depth >= kDeepest; }
    // The readings along several ends, the leading one first, and the
    // replies given from them; once one is left, it reads for this decoder.
    std::vector<Path> m_paths;
    QStringList m_given;
    std::unique_ptr<FrameDecoder> m_delegate;
};

} // namespace qorComm
