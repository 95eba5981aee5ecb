#pragma once
// Where an unframed message of the server that begins at a given byte ends:
// the lengths at which the bytes from there read as one whole document,
// found as bytes arrive. Every byte is looked at a bounded number of times,
// so a search costs time linear in the bytes it reads, and a place where no
// message can begin is known as such within a few bytes. And whether a
// framed payload may read as a document, told from its first bytes.

#include "qorCommReply.h"

#include <QByteArrayView>

#include <memory>

namespace qorComm {

class MessageSearch {
public:
    enum class State {
        Searching, // no reading yet
        Found,     // the shortest reading is known; longer ones may follow
        Failed,    // no message begins here
    };

    // A search of scrambled messages, or of plain text.
    static std::unique_ptr<MessageSearch> Make(bool scrambled);
    virtual ~MessageSearch() = default;

    // Reads on: `bytes` are the bytes from the message's first, the same at
    // every call and as long or longer.
    virtual void Advance(QByteArrayView bytes) = 0;

    State state() const { return m_state; }
    // Whether bytes still to come may give a reading: a first one, or a
    // longer one (the same document followed by more blanks).
    virtual bool Open() const = 0;
    // The shortest reading (Found): its length, its text and the reply it
    // reads as. Every reading is the same document.
    qsizetype Length() const { return m_length; }
    const QString& Text() const { return m_text; }
    const Reply& reply() const { return m_reply; }
    // The lengths of the readings where the message may end, ascending: the
    // last ones found, those the bytes that follow them can tell apart.
    virtual QList<qsizetype> Ends() const = 0;

protected:
    void found(qsizetype length, QString text, Reply reply);
    void failed() { m_state = State::Failed; }

private:
    State m_state = State::Searching;
    qsizetype m_length = 0;
    QString m_text;
    Reply m_reply;
};

// A framed payload's head: its bytes looked at before the whole of it is
// copied and read. With a filler every four bytes or fewer and at most 13
// leading ones, some eighty characters.
inline constexpr qsizetype kPayloadHead = 128;
// Whether a payload may read as a document, told from its head and its last
// two bytes, the layout of a scrambled one: `wire` its bytes as they came,
// its slices' 0x00 trailers among them, `length` of them its own. A place
// where no payload begins (one of the many ends a header may have) costs
// this look, not a copy and a reading of the whole.
bool PayloadMayBeDocument(QByteArrayView wire, qsizetype length, bool secure);
// Whether a payload of at least `length` bytes whose head (`wire`) has come
// may read as a document whatever its last two bytes: under some layout,
// its head begins one.
bool PayloadMayBeginDocument(QByteArrayView wire, qsizetype length, bool secure);

} // namespace qorComm
