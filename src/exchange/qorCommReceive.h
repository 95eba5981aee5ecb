#pragma once
// The receive side of the central-server client, free of sockets and
// widgets: a frame decoder fed bytes as they arrive, giving whole replies.
//
// A reply arrives either unframed (one scrambled document) or announced by a
// "<feedback type='ordinal' qty='N'/>" header and followed by N + 1 payload
// bytes in slices, every slice but the first ending in a 0x00 byte.

#include "qorCommReply.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <limits>
#include <memory>
#include <vector>

namespace qorComm {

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
//   what is unfinished;
// - a pause ends every reading: the way that read every byte is taken;
//   else the bytes that made no reply are refused, unless a reply is left
//   unfinished further on, which is held for the caller to give up.
// Each place is read once, each of its bytes a bounded number of times, and
// at most kMaxOpen places are read at once; while a run of blanks after a
// document goes on, the message stands for the places it may end at. An
// arrival is read in pieces of kFeedPiece bytes, each given before the next,
// and a chain of replies read is released a step at a time. So the time to
// read a piece grows linearly with its bytes, and the memory held with the
// bytes of the longest reply open and one piece.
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
    // Readings begun at arrivals after bytes that made no reply and still
    // open, at most: one begun among such bytes is mostly found no reply
    // within a few dozen bytes, so that arrivals of a byte or two leave room
    // for the one where a reply begins.
    static constexpr int kMaxGuesses = 32;
    // Bytes read at once: an arrival is read in pieces of this many, each
    // given before the next is read.
    static constexpr qsizetype kFeedPiece = 64 * 1024;
    // The time given to Settle() for a connection that ended.
    static constexpr qint64 kEnded = std::numeric_limits<qint64>::max();

    explicit FrameDecoder(Mode mode = Mode::AsSetting);
    ~FrameDecoder();
    FrameDecoder(const FrameDecoder&) = delete;
    FrameDecoder& operator=(const FrameDecoder&) = delete;

    struct Result {
        bool error = false;      // the bytes make no reply: the state was reset
        QString xml;             // a whole document
        QByteArray bytes;        // the bytes it came in (of a framed one, its payload);
                                 // with an error, the bytes that made no reply
        Reply reply;             // the document read (services not yet checked)
        bool unfinished = false; // with an error: a reply a pause left unfinished
    };
    // Feeds bytes received at `nowMs`; gives the documents completed and the
    // errors met, in order. After a pause longer than the grace period, a
    // reply the pause left unfinished is given up first (an error marked
    // unfinished). After bytes that made no reply, what follows them without
    // such a pause is taken for the rest of them and dropped without another
    // error; a reply that begins an arrival is still read, in one piece or
    // several, if the client knows its root, and a second reply read after
    // it ends that rest.
    QList<Result> Feed(const QByteArray& bytes, qint64 nowMs = 0);
    // What a pause longer than the grace period settles, at `nowMs`: where
    // the end of a reply is still in doubt, the reading that leaves no byte
    // unread is taken (a peer that counts a payload's length, not its
    // highest index, is read so); bytes no reading takes are refused once.
    // Gives the replies this completes and the refusal; afterwards nothing
    // is held but a reply left unfinished (HasPartial, Stale). A connection
    // that ended settles as a pause does: pass kEnded.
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
    struct Place;
    struct Failure;
    using StepPtr = std::shared_ptr<Step>;

    qint64 streamEnd() const { return m_base + m_buffer.size(); }
    QByteArrayView from(qint64 at) const;
    void add(std::unique_ptr<Place> node);
    void advanceAll();
    void advanceMessage(Place& n);
    void advancePayload(Place& n);
    void readMessage(Place& n);
    void readFrom(const Place& n, qsizetype length);
    bool readPayload(Place& n, qint64 end);
    QByteArray payloadOf(const Place& n, qint64 end) const;
    void fail(Place& n, Result error, qint64 until = -1);
    void drop(Place& n);
    void forgetDropped();
    bool givenOtherwise(qint64 index, const QString& xml) const;
    bool secureNow();
    bool twin(const Place& n) const;
    bool room(const Place& n);
    const Place* best() const;
    qint64 unread(const Place& n) const;
    void give(QList<Result>& out);
    void settle(QList<Result>& out);
    void takeWay(const Step* last, QList<Result>& out);
    void endSkipping(qint64 given);
    void remember(const QString& xml);
    void failAll(QList<Result>& out);
    void trim();

    Mode m_mode;
    bool m_secure = true;                         // the mode of messages that begin now
    bool m_secureRead = false;                    // the setting was read for this arrival
    QByteArray m_buffer;                          // bytes from m_base on that a reading may still need
    qint64 m_base = 0;                            // the stream offset of m_buffer's first byte
    std::vector<std::unique_ptr<Place>> m_places; // the places being read
    qint64 m_given = 0;                           // replies given since the last reset
    QStringList m_recent;                         // the last of them, at most kMaxLag
    std::unique_ptr<Failure> m_failure;           // the best reading that ended in bytes that make no reply
    bool m_skipping = false;                      // dropping the rest of bytes that made no reply
    qint64 m_lastByteMs = 0;
    qint64 m_graceMs = 3000;
    int m_serial = 0;
    size_t m_dropped = 0;   // places dropped but still held in m_places
    bool m_changed = false; // a reply read, a place begun or dropped since the last give
};

} // namespace qorComm
