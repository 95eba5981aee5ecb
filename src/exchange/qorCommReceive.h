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

#include <QByteArray>
#include <QByteArrayView>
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

// The reading of the bytes the server sends, as they arrive, into replies.
//
// Where an unframed message ends is not always known when its bytes are:
// a document that ends in blanks also reads a few bytes shorter, and the
// bytes after it may read as more of its blanks. So the bytes are read
// along every way they split into replies:
// - a place is where a reading begins: a message, read by one search that
//   finds every length at which it reads whole (qorCommSearch.h), or a
//   framed payload, its announced count of bytes with the 0x00 trailers
//   left out (and one byte fewer, for a peer that counts the length, once
//   the byte that follows has come, or after a pause);
// - each reading is a place where the next reading begins, and carries the
//   replies read on the way there; two places at the same byte are one;
// - a reply is given, in order, once some way read it and no way read
//   another in its place; a way that read another reply in the place of
//   one given, or lags too far behind, is dropped, and so is a way that
//   meets bytes that make no reply: when none is left, they are refused;
// - the best way is the one that leaves the fewest bytes unread: it tells
//   what is unfinished, and a pause settles on it.
// Each place is read once, each of its bytes a bounded number of times, and
// at most kMaxOpen places are read at once; while a run of blanks after a
// document goes on, the message stands for the places it may end at. So the
// time to read a piece grows linearly with its bytes, and the memory held
// with the bytes of the longest reply open.
class FrameDecoder {
public:
    // How received bytes are read: as the setting "secure" says when a
    // message begins, or always scrambled, or always plain.
    enum class Mode { AsSetting, Scrambled, Plain };

    // An unframed reply longer than this is not one the server sends.
    static constexpr qsizetype kMaxUnframed = 16 * 1024;
    // The longest framed reply taken.
    static constexpr qint64 kMaxFramed = 16 * 1024 * 1024;
    // What reading the candidate lengths of one unframed message in full may
    // cost, in characters, before its bytes count as no reply: far beyond
    // what a message of a server costs, reached only by bytes made to look
    // like the end of a document at length after length.
    static constexpr qint64 kSearchBudget = 64 * kMaxUnframed;
    // Places where a reading begins read at once, at most: far more than
    // bytes a server sends give, reached only by bytes made to read in many
    // ways; the ones that leave the most bytes unread are dropped first.
    static constexpr int kMaxOpen = 48;
    // Replies a way through the bytes may read after another way gave them,
    // at most: a reading that ends a few bytes off the true end can read the
    // next reply shifted by those bytes, before the true way reads it.
    static constexpr int kMaxLag = 8;
    // The time given to Settle() for a connection that ended.
    static constexpr qint64 kEnded = std::numeric_limits<qint64>::max();

    explicit FrameDecoder(Mode mode = Mode::AsSetting);
    ~FrameDecoder();
    FrameDecoder(const FrameDecoder&) = delete;
    FrameDecoder& operator=(const FrameDecoder&) = delete;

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
    // Whether bytes of an unfinished reply have waited longer than the grace
    // period since the last byte came.
    bool Stale(qint64 nowMs) const;
    // Bytes of an unfinished reply are held: bytes that can all be the end
    // of the reply just read (its blanks, come late) are none.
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
    struct Step;
    struct Node;
    struct Failure;
    using StepPtr = std::shared_ptr<Step>;

    qint64 streamEnd() const { return m_base + m_buffer.size(); }
    QByteArrayView from(qint64 at) const;
    void add(std::unique_ptr<Node> node);
    void advanceAll();
    void advanceMessage(Node& n);
    void advancePayload(Node& n);
    void readMessage(Node& n);
    void readFrom(const Node& n, qsizetype length);
    bool readPayload(Node& n, qint64 end);
    QByteArray payloadOf(const Node& n, qint64 end) const;
    void fail(Node& n, Result error, qint64 until = -1);
    void drop(Node& n);
    void forgetDropped();
    bool givenOtherwise(qint64 index, const QString& xml) const;
    bool secureNow();
    bool twin(const Node& n) const;
    bool room(const Node& n);
    const Node* best() const;
    qint64 unread(const Node& n) const;
    void give(QList<Result>& out, bool settling);
    void settle(QList<Result>& out);
    void failAll(QList<Result>& out);
    void trim();

    Mode m_mode;
    bool m_secure = true;                       // the mode of messages that begin now
    bool m_secureRead = false;                  // the setting was read for this arrival
    QByteArray m_buffer;                        // bytes from m_base on that a reading may still need
    qint64 m_base = 0;                          // the stream offset of m_buffer's first byte
    std::vector<std::unique_ptr<Node>> m_nodes; // the places being read
    qint64 m_given = 0;                         // replies given since the last reset
    QStringList m_recent;                       // the last of them, at most kMaxLag
    std::unique_ptr<Failure> m_failure;         // the best reading that ended in bytes that make no reply
    bool m_skipping = false;                    // dropping the rest of bytes that made no reply
    qint64 m_lastByteMs = 0;
    qint64 m_graceMs = 3000;
    int m_serial = 0;
    size_t m_dropped = 0; // places dropped but still held in m_nodes
};

} // namespace qorComm
