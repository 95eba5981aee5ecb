#include "qorCommReceive.h"

#include "qorCommSearch.h"
#include "qorSecurity.h"

#include <algorithm>
#include <cstring>

namespace qorComm {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isHeader(const Reply& reply)
{
    return reply.kind == Reply::Feedback && reply.type == QLatin1String("ordinal");
}

// The highest index a length header announces; nothing for one that
// announces no length the client takes.
std::optional<qint64> announced(const Reply& reply)
{
    const auto n = ReadWholeNumber(reply.qty, FrameDecoder::kMaxFramed);
    if (!n || *n < 1)
        return std::nullopt;
    return n;
}

} // namespace

// A reply read on the way to a place, and the one read before it.
struct FrameDecoder::Step {
    Step(Result r, qint64 i, StepPtr b) : result(std::move(r)), index(i), before(std::move(b)) {}
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

    Result result;
    qint64 index = 0; // its place among the replies read since the last reset
    StepPtr before;   // none once that one is given

    // A chain of many replies (one arrival may bring hundreds of thousands)
    // is released a step at a time: nested destructors would take a frame
    // of the stack for every reply.
    ~Step()
    {
        StepPtr next = std::move(before);
        while (next && next.use_count() == 1)
            next = std::move(next->before);
    }
};

// A place where a reading begins: a message, or a framed payload.
struct FrameDecoder::Place {
    int serial = 0;
    qint64 at = 0;      // the stream offset of its first byte
    qint64 need = -1;   // a payload's announced highest index; -1: a message
    StepPtr way;        // the last reply read on the way here, while not given
    qint64 replies = 0; // replies read on the way here
    bool secure = true; // its bytes are scrambled
    bool gone = false;  // read to its end, failed, or dropped
    bool guess = false; // begun at an arrival while bytes that made no reply were dropped
    // A message: its search and, once its shortest reading is known, the
    // reply it reads as, or the payload it announces.
    std::unique_ptr<MessageSearch> search;
    bool read = false;
    StepPtr reading;
    qint64 announced = -1;
    qint64 lastEnd = -1; // the stream offset just past its longest reading yet
    // A payload: the stream offset up to which its bytes were counted, the
    // bytes among them that are no slice's 0x00 trailer, and the offset just
    // past the one the header's number names (a peer that counts the length).
    qint64 scanned = 0;
    qint64 count = 0;
    qint64 shortEnd = -1;

    // Its replies: those on the way here, and its own reading's.
    qint64 known() const { return replies + (reading ? 1 : 0); }
    const Step* last() const { return reading ? reading.get() : way.get(); }
};

// A reading that met bytes that make no reply.
struct FrameDecoder::Failure {
    StepPtr way;
    qint64 replies = 0;
    qint64 at = 0;
    Result error;
    qint64 until = -1; // its bytes, taken when told: from `at` to here; -1: a document read and refused

    // How far it got: a document read and refused (a length header, a
    // payload) counts as one more reading on the way.
    qint64 progress() const { return replies + (until < 0 ? 1 : 0); }
};

FrameDecoder::FrameDecoder(Mode mode) : m_mode(mode), m_secure(mode != Mode::Plain)
{
}

FrameDecoder::~FrameDecoder() = default;

bool FrameDecoder::IsOneDocument(const QString& text)
{
    Reply r;
    return ReplyReader::ReadWhole(text, r) == ReplyReader::Status::Done;
}

void FrameDecoder::Reset()
{
    m_buffer.clear();
    m_base = 0;
    m_places.clear();
    m_given = 0;
    m_recent.clear();
    m_failure.reset();
    m_skipping = false;
    m_dropped = 0;
    m_changed = true;
}

void FrameDecoder::SetGraceMs(qint64 ms)
{
    m_graceMs = ms;
}

QByteArrayView FrameDecoder::from(qint64 at) const
{
    return QByteArrayView(m_buffer).sliced(qsizetype(at - m_base));
}

QList<FrameDecoder::Result> FrameDecoder::Feed(const QByteArray& bytes, qint64 nowMs)
{
    QList<Result> out;
    if (bytes.isEmpty())
        return out;
    if (nowMs - m_lastByteMs > m_graceMs) {
        // A pause ends what came before it: what it leaves unfinished is
        // given up, so that the reply after it is read from its first byte.
        settle(out);
        if (HasPartial())
            out << Result{true, QString(), Unfinished(), {}, true};
        Reset();
    }
    m_lastByteMs = nowMs;
    m_secureRead = false;
    // A reply may begin the arrival, even while the rest of bytes that made
    // no reply is being dropped: a reading begins at its first byte. Those
    // begun at earlier arrivals go on while they may read a reply, since a
    // reply may come in several arrivals; past kMaxGuesses, the last begun
    // makes room.
    if (m_places.empty() || m_skipping) {
        std::vector<Place*> guesses;
        for (const auto& o : m_places)
            if (!o->gone && o->guess)
                guesses.push_back(o.get());
        if (qsizetype(guesses.size()) >= kMaxGuesses)
            drop(**std::max_element(guesses.begin(), guesses.end(),
                                    [](const Place* x, const Place* y) { return x->at < y->at; }));
        forgetDropped();
        auto place = std::make_unique<Place>();
        place->at = streamEnd();
        place->replies = m_given;
        place->guess = m_skipping;
        add(std::move(place));
    }
    // Read in bounded pieces, each given before the next is read: what is
    // held while reading grows with a piece, not with what the arrival holds.
    for (qsizetype at = 0; at < bytes.size(); at += kFeedPiece) {
        m_buffer.append(QByteArrayView(bytes).sliced(at, qMin(kFeedPiece, bytes.size() - at)));
        advanceAll();
        if (m_places.empty())
            failAll(out);
        else
            give(out);
        trim();
        // The rest of the arrival is the rest of the bytes that made no reply.
        if (m_places.empty())
            break;
    }
    return out;
}

bool FrameDecoder::secureNow()
{
    // A message is read in the mode the setting gives when it begins; the
    // setting is read once for the bytes of one arrival, and only when a
    // message begins in them.
    if (m_mode != Mode::AsSetting)
        return m_mode == Mode::Scrambled;
    if (!m_secureRead) {
        m_secure = qorSecurity::IsSecure();
        m_secureRead = true;
    }
    return m_secure;
}

QList<FrameDecoder::Result> FrameDecoder::Settle(qint64 nowMs)
{
    QList<Result> out;
    m_secureRead = false;
    if (nowMs - m_lastByteMs > m_graceMs) {
        settle(out);
        trim();
    }
    return out;
}

bool FrameDecoder::Stale(qint64 nowMs) const
{
    return HasPartial() && nowMs - m_lastByteMs > m_graceMs;
}

bool FrameDecoder::HasPartial() const
{
    if (m_skipping || m_places.empty())
        return false;
    // Bytes the best way has not read, or replies two ways disagree on.
    const Place* b = best();
    return unread(*b) > 0 || (b->last() && b->last()->index >= m_given);
}

QByteArray FrameDecoder::Unfinished() const
{
    // Bytes being dropped as the rest of bytes that made no reply are none.
    if (m_skipping || m_places.empty())
        return QByteArray();
    const Place* b = best();
    if (b->need >= 0)
        return payloadOf(*b, streamEnd());
    return from(b->read ? b->lastEnd : b->at).toByteArray();
}

qint64 FrameDecoder::PendingLength() const
{
    const Place* b = m_places.empty() ? nullptr : best();
    if (!b)
        return -1;
    return b->need >= 0 ? b->need : (b->read ? b->announced : -1);
}

void FrameDecoder::add(std::unique_ptr<Place> place)
{
    m_changed = true;
    place->serial = ++m_serial;
    if (place->way && place->way->index < m_given)
        place->way = nullptr;
    if (twin(*place))
        return;
    m_places.push_back(std::move(place));
}

void FrameDecoder::drop(Place& n)
{
    if (n.gone)
        return;
    ++m_dropped;
    n.gone = true;
    m_changed = true;
}

void FrameDecoder::forgetDropped()
{
    std::erase_if(m_places, [](const auto& n) { return n->gone; });
    m_dropped = 0;
}

bool FrameDecoder::room(const Place& n)
{
    // Of the places being read before their first reading, the one that
    // leaves the most bytes unread goes first.
    int open = 0;
    Place* worst = nullptr;
    for (const auto& o : m_places) {
        if (o->gone || o->read || !(o->search || o->need >= 0))
            continue;
        ++open;
        if (!worst || o->at < worst->at || (o->at == worst->at && o->replies < worst->replies))
            worst = o.get();
    }
    if (open < kMaxOpen)
        return true;
    if (worst->at < n.at || (worst->at == n.at && worst->replies < n.replies)) {
        drop(*worst);
        return true;
    }
    return false;
}

bool FrameDecoder::twin(const Place& n) const
{
    // Another place that reads from the same byte reads the same: the first
    // one stays.
    return std::any_of(m_places.cbegin(), m_places.cend(),
                       [&n](const auto& o) { return o.get() != &n && !o->gone && o->at == n.at && o->need == n.need; });
}

void FrameDecoder::advanceAll()
{
    // Places found on the way are read in the same pass, in the order found,
    // so that those a few bytes off the way through end before the way goes
    // far; the places dropped are cleared once they are half of those held.
    for (size_t i = 0; i < m_places.size();) {
        Place& n = *m_places[i++];
        if (n.gone)
            continue;
        if (n.need >= 0)
            advancePayload(n);
        else
            advanceMessage(n);
        if (m_dropped * 2 > m_places.size()) {
            i = size_t(std::count_if(m_places.cbegin(), m_places.cbegin() + qsizetype(i),
                                     [](const auto& o) { return !o->gone; }));
            forgetDropped();
        }
    }
    forgetDropped();
}

void FrameDecoder::advanceMessage(Place& n)
{
    if (!n.search) {
        // Nothing the server sends begins with 0x00, a slice's trailer, nor
        // in plain text with a blank, the end of a line.
        const qint64 end = streamEnd();
        while (n.at < end) {
            const char c = m_buffer.at(qsizetype(n.at - m_base));
            if (c != '\0' && (!isBlank(c) || secureNow()))
                break;
            ++n.at;
        }
        if (n.at == end)
            return;
        if (twin(n) || !room(n)) {
            drop(n);
            return;
        }
        n.secure = secureNow();
        n.search = MessageSearch::Make(n.secure);
    }
    n.search->Advance(from(n.at));
    switch (n.search->state()) {
    case MessageSearch::State::Searching:
        return;
    case MessageSearch::State::Failed:
        fail(n, Result{true, QString(), QByteArray(), {}}, streamEnd());
        return;
    case MessageSearch::State::Found:
        break;
    }
    if (!n.read) {
        readMessage(n);
        if (n.gone)
            return;
    }
    const QList<qsizetype> ends = n.search->Ends();
    n.lastEnd = n.at + ends.last();
    // While a run of blanks after the document goes on, every byte of it
    // may end the message, and this place stands for all of them: where the
    // next reading begins is read once the run ends.
    if (n.search->Open())
        return;
    for (const qsizetype length : ends)
        readFrom(n, length);
    drop(n);
}

void FrameDecoder::readMessage(Place& n)
{
    n.read = true;
    const QByteArray bytes = from(n.at).first(n.search->Length()).toByteArray();
    const Reply& reply = n.search->reply();
    if (isHeader(reply)) {
        const std::optional<qint64> payload = announced(reply);
        if (!payload) {
            // Every reading of a message is the same document: the header
            // is refused wherever it ends.
            fail(n, Result{true, n.search->Text(), bytes, {}});
            return;
        }
        n.announced = *payload;
        return;
    }
    const QString xml = n.search->Text().trimmed();
    // Bytes read from any place now and then make some document: among the
    // rest of bytes that made no reply, a reading begun where an arrival
    // began is a reply only if the client knows its root.
    if (givenOtherwise(n.replies, xml) || (n.guess && reply.kind == Reply::Unknown)) {
        fail(n, Result{true, QString(), QByteArray(), {}}, streamEnd());
        return;
    }
    n.reading = std::make_shared<Step>(Result{false, xml, bytes, reply}, n.replies, n.way);
    m_changed = true;
}

void FrameDecoder::readFrom(const Place& n, qsizetype length)
{
    // The place after one reading of a message: its reply read, or the
    // payload it announced to come.
    auto next = std::make_unique<Place>();
    next->at = n.at + length;
    if (n.announced >= 0) {
        next->need = n.announced;
        next->secure = n.secure;
        next->scanned = next->at;
        next->way = n.way;
        next->replies = n.replies;
    } else {
        StepPtr step = n.reading;
        if (step->result.bytes.size() != length) // a longer reading: the same reply, more bytes
            step = std::make_shared<Step>(
                Result{false, step->result.xml, from(n.at).first(length).toByteArray(), step->result.reply},
                step->index, step->before);
        next->replies = step->index + 1;
        next->way = std::move(step);
    }
    add(std::move(next));
}

void FrameDecoder::advancePayload(Place& n)
{
    // Neither mode's payload holds a 0x00 byte: every one is a slice's
    // trailer. The bytes between them are counted in runs.
    const qint64 end = streamEnd();
    const qint64 need = n.need + 1;
    const qint64 before = n.count;
    const char* data = m_buffer.constData();
    while (n.scanned < end && n.count < need) {
        const void* zero = std::memchr(data + (n.scanned - m_base), 0, size_t(end - n.scanned));
        const qint64 runEnd = zero ? m_base + (static_cast<const char*>(zero) - data) : end;
        const qint64 run = qMin(runEnd - n.scanned, need - n.count);
        if (n.count < n.need && n.count + run >= n.need)
            n.shortEnd = n.scanned + (n.need - n.count);
        n.count += run;
        n.scanned += run;
        if (n.scanned == runEnd && runEnd < end && n.count < need)
            ++n.scanned; // the trailer
    }
    if (n.count < need) {
        // A header that ends in a run of blanks opens a place at each of its
        // possible ends, and each counts the whole payload. One whose head
        // begins no document under any layout goes as soon as its head has
        // come, while a place further on from the same header reads on: what
        // it would have met is met there.
        if (before < kPayloadHead && n.count >= kPayloadHead && n.need > kPayloadHead + 2 &&
            !PayloadMayBeginDocument(from(n.at).first(qsizetype(n.scanned - n.at)), qsizetype(n.need), n.secure) &&
            std::any_of(m_places.cbegin(), m_places.cend(), [&n](const auto& o) {
                return !o->gone && o->need == n.need && o->at > n.at && o->way == n.way && o->replies == n.replies;
            }))
            drop(n);
        return;
    }
    // A peer that counts the length, not the highest index, sends one byte
    // fewer: the last byte taken is the next reply's. Where both readings
    // make a document, both ends are followed, and the bytes after them tell
    // which one is the payload's.
    const bool strict = readPayload(n, n.scanned);
    const bool counted = n.shortEnd >= 0 && readPayload(n, n.shortEnd);
    if (!strict && !counted)
        fail(n, Result{true, QString(), payloadOf(n, n.scanned), {}});
}

bool FrameDecoder::readPayload(Place& n, qint64 end)
{
    // Its own bytes: the announced count, one fewer at the end one byte short.
    const qint64 length = end == n.shortEnd ? n.need : n.need + 1;
    if (!PayloadMayBeDocument(from(n.at).first(qsizetype(end - n.at)), qsizetype(length), n.secure))
        return false;
    const QByteArray payload = payloadOf(n, end);
    const std::optional<QString> text = n.secure ? qorSecurity::Unscramble(payload) : qorSecurity::PlainText(payload);
    Reply reply;
    if (!text || ReplyReader::ReadWhole(*text, reply) != ReplyReader::Status::Done)
        return false;
    if (givenOtherwise(n.replies, text->trimmed())) {
        fail(n, Result{true, QString(), QByteArray(), {}}, streamEnd());
        return true;
    }
    drop(n);
    auto next = std::make_unique<Place>();
    next->at = end;
    next->way = std::make_shared<Step>(Result{false, text->trimmed(), payload, std::move(reply)}, n.replies, n.way);
    next->replies = n.replies + 1;
    add(std::move(next));
    return true;
}

QByteArray FrameDecoder::payloadOf(const Place& n, qint64 end) const
{
    // The runs between the slices' trailers, copied a run at a time.
    const QByteArrayView bytes = from(n.at).first(qsizetype(end - n.at));
    if (bytes.isEmpty())
        return QByteArray();
    QByteArray payload(bytes.size(), Qt::Uninitialized);
    char* to = payload.data();
    for (const char *at = bytes.data(), *stop = at + bytes.size(); at < stop;) {
        const auto* zero = static_cast<const char*>(std::memchr(at, 0, size_t(stop - at)));
        const char* runEnd = zero ? zero : stop;
        std::memcpy(to, at, size_t(runEnd - at));
        to += runEnd - at;
        at = zero ? zero + 1 : stop;
    }
    payload.truncate(to - payload.constData());
    return payload;
}

void FrameDecoder::fail(Place& n, Result error, qint64 until)
{
    drop(n);
    m_changed = true;
    // The reading that went furthest tells what made no reply.
    auto failure = std::make_unique<Failure>(Failure{n.way, n.replies, n.at, std::move(error), until});
    if (m_failure && (m_failure->progress() > failure->progress() ||
                      (m_failure->progress() == failure->progress() && m_failure->at > failure->at)))
        return;
    m_failure = std::move(failure);
}

bool FrameDecoder::givenOtherwise(qint64 index, const QString& xml) const
{
    // A reply read after another way gave its place: that way and this one
    // read the same bytes only when they read the same reply.
    if (index >= m_given)
        return false;
    const qint64 k = index - (m_given - m_recent.size());
    return k < 0 || m_recent.at(qsizetype(k)) != xml;
}

qint64 FrameDecoder::unread(const Place& n) const
{
    // A payload announced is a reply unfinished, even before its first byte.
    if (n.need >= 0)
        return n.count + 1;
    if (!n.read)
        return streamEnd() - n.at;
    return streamEnd() - n.lastEnd + (n.announced >= 0 ? 1 : 0);
}

const FrameDecoder::Place* FrameDecoder::best() const
{
    // The way that leaves the fewest bytes unread; of those alike, the one
    // that read the most replies, and a place not yet read before the
    // message whose reading led there.
    const Place* b = nullptr;
    auto before = [this](const Place& x, const Place& y) {
        if (unread(x) != unread(y))
            return unread(x) < unread(y);
        if (x.known() != y.known())
            return x.known() > y.known();
        if (x.read != y.read)
            return !x.read;
        return x.serial < y.serial;
    };
    for (const auto& o : m_places)
        if (!o->gone && (!b || before(*o, *b)))
            b = o.get();
    return b;
}

void FrameDecoder::give(QList<Result>& out)
{
    // Bytes that only went on with readings under way (a payload counted, a
    // message searched) give nothing new: a byte at a time, that is most.
    if (!m_changed)
        return;
    m_changed = false;
    // The ways through the bytes: every place being read, and the way that
    // last met bytes that make no reply. What each read and was not given,
    // by place, the best way first.
    const Place* b = best();
    if (!b)
        return;
    std::vector<Place*> places;
    for (const auto& o : m_places)
        if (!o->gone)
            places.push_back(o.get());
    std::stable_partition(places.begin(), places.end(), [b](const Place* n) { return n == b; });
    std::vector<std::vector<const Step*>> read;
    auto gather = [&](const Step* last) {
        std::vector<const Step*> steps;
        for (const Step* s = last; s && s->index >= m_given; s = s->before.get())
            steps.push_back(s);
        std::reverse(steps.begin(), steps.end());
        read.push_back(std::move(steps));
    };
    for (const Place* n : places)
        gather(n->last());
    if (m_failure)
        gather(m_failure->way.get());
    // A reply is given once some way read it and none read another in its
    // place.
    std::vector<const Step*> given;
    for (size_t k = 0;; ++k) {
        const Step* pick = k < read[0].size() ? read[0][k] : nullptr;
        bool other = false;
        for (const auto& steps : read)
            if (k < steps.size()) {
                if (!pick)
                    pick = steps[k];
                else if (steps[k]->result.xml != pick->result.xml)
                    other = true;
            }
        if (!pick || other)
            break;
        given.push_back(pick);
    }
    if (given.empty())
        return;
    for (const Step* s : given) {
        out << s->result;
        // A message whose end is still in doubt came in the bytes up to its
        // longest reading yet.
        if (b->read && s == b->reading.get() && b->lastEnd - b->at > s->result.bytes.size())
            out.last().bytes = from(b->at).first(qsizetype(b->lastEnd - b->at)).toByteArray();
        remember(s->result.xml);
    }
    const bool skipped = m_skipping;
    endSkipping(m_given + qint64(given.size()));
    // A way that lags too far behind is no way through the bytes the server
    // sent; one that reads another reply in the place of one given is
    // dropped when it reads it (givenOtherwise).
    auto lags = [&](qint64 known) { return known < m_given + qint64(given.size()) - kMaxLag; };
    for (Place* n : places)
        if (lags(n->known()))
            drop(*n);
    forgetDropped();
    // A reading begun at an arrival that met the rest of bytes that made no
    // reply is refuted by a reply read in its place.
    if (m_failure && (lags(m_failure->replies) || (skipped && m_failure->replies < m_given + qint64(given.size()))))
        m_failure.reset();
    m_given += qint64(given.size());
    // What was given is needed no more: the ways end before it.
    auto cut = [this](StepPtr& last, bool keepLast) {
        if (last && last->index < m_given && !keepLast) {
            last = nullptr;
            return;
        }
        for (Step* s = last.get(); s; s = s->before.get())
            if (s->before && s->before->index < m_given) {
                s->before = nullptr;
                return;
            }
    };
    for (const auto& o : m_places) {
        cut(o->way, false);
        cut(o->reading, true);
    }
    if (m_failure)
        cut(m_failure->way, false);
}

void FrameDecoder::settle(QList<Result>& out)
{
    if (m_places.empty()) {
        Reset();
        return;
    }
    // A payload one byte short of what its header announced, and nothing
    // after it: a peer that counts the length.
    for (size_t i = 0, count = m_places.size(); i < count; ++i) {
        Place& n = *m_places[i];
        if (!n.gone && n.need >= 0 && n.count == n.need && n.shortEnd >= 0)
            readPayload(n, n.shortEnd);
    }
    advanceAll();
    // Nothing follows: a run of blanks after a document ends here, and the
    // message ends at one of its readings.
    for (bool open = true; open;) {
        open = false;
        for (size_t i = 0, count = m_places.size(); i < count; ++i) {
            Place& n = *m_places[i];
            if (n.gone || !n.read || !n.search->Open())
                continue;
            for (const qsizetype length : n.search->Ends())
                readFrom(n, length);
            drop(n);
            open = true;
        }
        if (open)
            advanceAll();
    }
    // The way that read every byte is the server's: its replies are given.
    // Else the bytes that made no reply are refused, unless a reply is left
    // unfinished further on than they are: that one stays, for the caller
    // to give up, and the replies before it are given.
    const Place* whole = nullptr;
    for (const auto& o : m_places)
        if (!o->gone && o->need < 0 && !o->search && o->at == streamEnd())
            whole = o.get();
    if (whole) {
        takeWay(whole->way.get(), out);
        Reset();
        return;
    }
    // Nothing more comes of bytes that made no reply: their rest is dropped.
    if (m_skipping) {
        Reset();
        return;
    }
    Place* b = const_cast<Place*>(best());
    if (!b || (m_failure && (m_failure->progress() > b->known() ||
                             (m_failure->progress() == b->known() && m_failure->at >= b->at)))) {
        failAll(out);
        Reset();
        return;
    }
    takeWay(b->way.get(), out);
    b->way = nullptr;
    for (const auto& o : m_places)
        if (o.get() != b)
            drop(*o);
    forgetDropped();
    m_failure.reset();
}

void FrameDecoder::takeWay(const Step* last, QList<Result>& out)
{
    // The replies on a way not yet given, in order.
    std::vector<const Step*> chain;
    for (const Step* s = last; s && s->index >= m_given; s = s->before.get())
        chain.push_back(s);
    for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
        out << (*it)->result;
        remember((*it)->result.xml);
    }
    m_given += qint64(chain.size());
    endSkipping(m_given);
}

void FrameDecoder::remember(const QString& xml)
{
    // The last replies given, for the ways that lag behind to be told by.
    m_recent << xml;
    if (m_recent.size() > kMaxLag)
        m_recent.removeFirst();
}

void FrameDecoder::endSkipping(qint64 given)
{
    // A reply read where an arrival began may itself have begun before it,
    // among the bytes that made no reply, and been read from inside: what
    // follows it is still taken for the rest of those bytes. A second reply
    // shows the bytes read again as the server sent them.
    if (given < 2 || !m_skipping)
        return;
    m_skipping = false;
    // The readings begun at arrivals that have read nothing began inside
    // those bytes or inside the replies read since.
    for (const auto& o : m_places)
        if (o->guess)
            drop(*o);
}

void FrameDecoder::failAll(QList<Result>& out)
{
    if (!m_failure)
        m_failure = std::make_unique<Failure>(Failure{nullptr, m_given, m_base, Result{true, {}, {}, {}}, streamEnd()});
    // The replies read on the way are given, then the bytes that make none
    // are refused: once, for bytes that made no reply and what follows them.
    takeWay(m_failure->way.get(), out);
    if (!m_skipping) {
        if (m_failure->until >= 0)
            m_failure->error.bytes =
                from(m_failure->at).first(qsizetype(m_failure->until - m_failure->at)).toByteArray();
        out << m_failure->error;
    }
    Reset();
    m_skipping = true;
}

void FrameDecoder::trim()
{
    qint64 front = m_failure && m_failure->until >= 0 ? m_failure->at : streamEnd();
    for (const auto& n : m_places)
        front = qMin(front, n->at);
    // Bytes every place has passed go, half the buffer or more at a time.
    const qint64 passed = front - m_base;
    if (passed > 0 && passed * 2 >= m_buffer.size()) {
        m_buffer.remove(0, qsizetype(passed));
        m_base = front;
    }
}

} // namespace qorComm
