#pragma once
// A reply of the central server as the client acts on it, and its reading: a
// reader that reads one document once, as it streams, into a typed, checked
// reply. Every document of the server is a root and its elements: a deeper
// one, one with a document type, or text that is no document is unreadable,
// found so in one pass, in a time that grows with its length whatever its
// shape.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

#include <array>
#include <memory>
#include <optional>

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
    // A reader with the stream reader of one given back (Recycle) where
    // there is one: making a stream reader costs more than reading a short
    // reply, and a search makes readers by the dozen.
    static std::unique_ptr<ReplyReader> Reuse();
    // Takes back a reader done with; its stream reader serves the next Reuse.
    static void Recycle(std::unique_ptr<ReplyReader> reader);
    // Text in pieces: Read() stops at the end of the root element, End()
    // characters from the start.
    void Add(const QString& text);
    Status Read();
    qint64 End() const { return m_end; }
    const Reply& reply() const { return m_reply; }
    QString Why() const { return m_why; }

private:
    explicit ReplyReader(std::unique_ptr<QXmlStreamReader> stream);
    Status read(bool whole);
    Status broken(const QString& why);
    void startRoot();
    void startChild();
    void endChild();

    std::unique_ptr<QXmlStreamReader> m_xml;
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

} // namespace qorComm
