#include "qorCommReceive.h"

#include "cp1252.h"

#include <algorithm>
#include <cstring>

namespace qorComm {

namespace {

// The characters of a candidate's start read before the whole of it.
constexpr qsizetype kStartLook = 64;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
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
    Reply r;
    return ReplyReader::ReadWhole(text, r) == ReplyReader::Status::Done;
}

void FrameDecoder::restartSearch()
{
    m_tried = 0;
    m_spent = 0;
    m_index.Clear();
    m_plain.reset();
    m_plainFed = 0;
}

void FrameDecoder::Reset()
{
    m_buffer.clear();
    restartSearch();
    m_pending = -1;
    m_payload.clear();
    m_skipping = false;
    forgetEnds();
    m_paths.clear();
    m_given.clear();
    m_delegate.reset();
}

void FrameDecoder::SetGraceMs(qint64 ms)
{
    m_graceMs = ms;
    for (Path& p : m_paths)
        p.decoder->SetGraceMs(ms);
    if (m_delegate)
        m_delegate->SetGraceMs(ms);
}

qint64 FrameDecoder::PendingLength() const
{
    return reader() ? reader()->PendingLength() : m_pending;
}

const FrameDecoder* FrameDecoder::reader() const
{
    if (m_delegate)
        return m_delegate.get();
    return m_paths.empty() ? nullptr : m_paths.front().decoder.get();
}

void FrameDecoder::setDepth(int depth)
{
    m_depth = depth;
    for (Probe& p : m_probes)
        if (p.decoder)
            p.decoder->setDepth(depth + 1);
    for (Path& p : m_paths)
        p.decoder->setDepth(depth + 1);
    if (m_delegate)
        m_delegate->setDepth(depth);
}

void FrameDecoder::forgetEnds()
{
    m_ends.Clear();
    m_endsAt = 0;
    m_probes.clear();
}

bool FrameDecoder::HasPartial() const
{
    if (const FrameDecoder* r = reader())
        return r->HasPartial();
    if (m_skipping)
        return false;
    if (m_pending >= 0)
        return true;
    if (m_buffer.isEmpty())
        return false;
    return !(m_ends.Active() && m_ends.Ends().contains(m_buffer.size() - m_endsAt));
}

QByteArray FrameDecoder::Unfinished() const
{
    if (const FrameDecoder* r = reader())
        return r->Unfinished();
    if (m_ends.Active()) {
        // What can be the end of the reply just read belongs to it; a
        // payload announced by it is not taken before its end is known.
        qsizetype past = 0;
        for (const qsizetype e : m_ends.Ends())
            if (m_endsAt + e <= m_buffer.size())
                past = e;
        return m_buffer.sliced(m_endsAt + past);
    }
    return m_pending >= 0 ? m_payload : m_buffer;
}

QList<FrameDecoder::Result> FrameDecoder::Settle(qint64)
{
    return {};
}

bool FrameDecoder::Stale(qint64 nowMs) const
{
    if (const FrameDecoder* r = reader())
        return r->Stale(nowMs);
    return HasPartial() && nowMs - m_lastByteMs > m_graceMs;
}

QList<FrameDecoder::Result> FrameDecoder::Feed(const QByteArray& bytes, qint64 nowMs)
{
    // A decoder that reads for another through a path of its own passes
    // that on: one level of them, however many times paths were followed.
    while (m_delegate && m_delegate->m_delegate)
        m_delegate = std::move(m_delegate->m_delegate);
    if (m_delegate)
        return m_delegate->Feed(bytes, nowMs);
    if (!m_paths.empty())
        return feedPaths(bytes, nowMs);
    QList<Result> out;
    if (bytes.isEmpty())
        return out;
    if (m_skipping) {
        // What is left is the rest of bytes that made no reply; a reply
        // begins an arrival, or follows a pause.
        m_buffer.clear();
        restartSearch();
        if (nowMs - m_lastByteMs > m_graceMs)
            m_skipping = false;
    }
    m_lastByteMs = nowMs;
    // The setting is read once for the bytes of one arrival, not once for
    // every prefix tried.
    if (m_mode == Mode::AsSetting) {
        const bool secure = qorSecurity::IsSecure();
        if (secure != m_secure) {
            restartSearch();
            forgetEnds();
        }
        m_secure = secure;
    }
    m_buffer += bytes;
    for (;;) {
        if (m_ends.Active()) {
            // Nothing after the reply just read is taken before it is known
            // where that reply ends.
            m_ends.Scan(m_buffer, m_endsAt, kMaxUnframed);
            const std::optional<qsizetype> end = decideEnd(m_pending);
            if (!end)
                break;
            if (branches(*end)) {
                startPaths(*end, m_pending, out);
                break;
            }
            settleEnd(*end);
        }
        const bool progress = m_pending >= 0 ? takePending(out) : takeIdle(out);
        if (!progress || (shallow() && !out.isEmpty()))
            break;
    }
    return out;
}

bool FrameDecoder::refuse(QByteArray bytes, const QString& text, QList<Result>& out)
{
    const bool told = m_skipping;
    Reset();
    m_skipping = true;
    if (!told)
        out << Result{true, text, std::move(bytes), {}};
    return false;
}

namespace {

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

bool FrameDecoder::taken(qsizetype length, qsizetype shown, const QString& text, const Reply& reply, QList<Result>& out)
{
    const QByteArray bytes = m_buffer.first(shown);
    m_buffer.remove(0, length);
    restartSearch();
    m_skipping = false;
    if (isHeader(reply)) {
        const auto n = announced(reply);
        if (!n) {
            Reset();
            out << Result{true, text, bytes, {}};
            return false;
        }
        if (shallow()) {
            // A header that announces a length begins a reply: enough for
            // a look at where bytes begin.
            out << Result{false, text.trimmed(), bytes, reply};
            return false;
        }
        m_pending = *n;
        m_payload.clear();
        return true;
    }
    out << Result{false, text.trimmed(), bytes, reply};
    return true;
}

bool FrameDecoder::takenScrambled(qsizetype length, const QString& text, const Reply& reply, QList<Result>& out)
{
    // A document that ends in blanks also reads cut a few bytes short: the
    // shortest reading may leave blanks of it behind, which would spoil the
    // reply after it. Which bytes are its own, the reply that follows them
    // tells; the document is given at once all the same, since every
    // reading of it gives the same document.
    if (shallow() || !m_ends.Start(m_buffer, length))
        return taken(length, length, text, reply, out);
    m_probes.clear();
    m_endsAt = length;
    m_ends.Scan(m_buffer, m_endsAt, kMaxUnframed);
    const qint64 payload = isHeader(reply) ? announced(reply).value_or(-1) : -1;
    if (const std::optional<qsizetype> end = decideEnd(payload)) {
        if (branches(*end)) {
            taken(length + *end, length + *end, text, reply, out);
            startPaths(*end, payload, out);
            return false;
        }
        forgetEnds();
        return taken(length + *end, length + *end, text, reply, out);
    }
    qsizetype shown = length;
    for (const qsizetype e : m_ends.Ends())
        if (length + e <= m_buffer.size())
            shown = length + e;
    m_endsAt = 0; // counted from the buffer's front once the reply is taken
    return taken(length, shown, text, reply, out);
}

std::optional<qsizetype> FrameDecoder::decideEnd(qint64 payload)
{
    const QList<qsizetype>& ends = m_ends.Ends();
    if (ends.size() == 1 && !m_ends.Open())
        return ends.first();
    std::erase_if(m_probes, [&ends](const Probe& p) { return !ends.contains(p.end); });
    // The end after which the bytes read best: replies and nothing left
    // over, else the most replies; of ends alike, the longest. While no
    // reply begins after any end and bytes still to come may tell, nothing
    // is decided. Bytes after a wrong end may read, by chance, as the next
    // reply shifted by a byte or two, and the right end's reply may still
    // be coming: the other ends are followed too while they may prove
    // right (startPaths).
    bool unknown = m_ends.Open();
    std::optional<qsizetype> best;
    After bestAfter;
    for (auto it = ends.crbegin(); it != ends.crend(); ++it) {
        auto probe = std::find_if(m_probes.begin(), m_probes.end(), [e = *it](const Probe& p) { return p.end == e; });
        if (probe == m_probes.end()) {
            m_probes.push_back(Probe{*it, 0, After(), nullptr, {}});
            probe = std::prev(m_probes.end());
        }
        const After after = lookAfter(*probe, payload);
        unknown = unknown || after.kind == After::Unknown;
        if (after.kind < After::Reads)
            continue;
        if (!best || after > bestAfter) {
            best = *it;
            bestAfter = after;
        }
    }
    if (best)
        return best;
    if (unknown)
        return std::nullopt;
    // No reply begins after any of them: the longest, and what follows is
    // refused as bytes that make no reply.
    return ends.last();
}

FrameDecoder::After FrameDecoder::lookAfter(Probe& probe, qint64 payload)
{
    // Bytes that make no reply, or a reply begun for a look at the
    // deepest level, tell all there is to tell.
    if (probe.after.kind == After::Fails || (probe.fed > 0 && !probe.decoder))
        return probe.after;
    const qsizetype from = m_endsAt + probe.end + probe.fed;
    if (from >= m_buffer.size())
        return probe.after;
    if (!probe.decoder)
        probe.decoder = follower(payload);
    FrameDecoder& d = *probe.decoder;
    const QList<Result> out = d.Feed(m_buffer.sliced(from), m_lastByteMs);
    probe.fed += m_buffer.size() - from;
    probe.results += out;
    if (std::any_of(out.cbegin(), out.cend(), [](const Result& r) { return r.error; })) {
        probe.after.kind = After::Fails;
        probe.decoder.reset();
        return probe.after;
    }
    probe.after.replies = int(probe.results.size());
    if (d.shallow())
        probe.after.kind = probe.after.replies > 0 ? After::Reads : After::Unknown;
    else
        probe.after.kind = d.HasPartial() ? (probe.after.replies > 0 ? After::Reads : After::Unknown) : After::Covers;
    if (d.shallow() && probe.after.replies > 0)
        probe.decoder.reset(); // what it tells is known
    return probe.after;
}

std::unique_ptr<FrameDecoder> FrameDecoder::follower(qint64 payload) const
{
    auto d = std::make_unique<FrameDecoder>(m_secure ? Mode::Scrambled : Mode::Plain);
    d->m_depth = m_depth + 1;
    d->m_pending = payload;
    d->m_graceMs = m_graceMs;
    return d;
}

bool FrameDecoder::branches(qsizetype end) const
{
    return m_depth == 0 && std::any_of(m_probes.cbegin(), m_probes.cend(),
                                       [end](const Probe& p) { return p.end != end && p.after.kind != After::Fails; });
}

void FrameDecoder::startPaths(qsizetype end, qint64 payload, QList<Result>& out)
{
    std::vector<Path> paths;
    auto follow = [&](Probe& p) {
        Path path{std::move(p.decoder), std::move(p.results)};
        if (!path.decoder) // nothing came after it yet
            path.decoder = follower(payload);
        paths.push_back(std::move(path));
    };
    for (Probe& p : m_probes)
        if (p.end == end)
            follow(p);
    for (Probe& p : m_probes)
        if (p.end != end && p.after.kind != After::Fails)
            follow(p);
    // What this decoder held, the paths read from now on.
    m_buffer.clear();
    restartSearch();
    m_pending = -1;
    m_payload.clear();
    forgetEnds();
    m_paths = std::move(paths);
    m_given.clear();
    givePaths(out);
}

QList<FrameDecoder::Result> FrameDecoder::feedPaths(const QByteArray& bytes, qint64 nowMs)
{
    m_lastByteMs = nowMs;
    for (Path& p : m_paths)
        p.results += p.decoder->Feed(bytes, nowMs);
    QList<Result> out;
    givePaths(out);
    return out;
}

void FrameDecoder::givePaths(QList<Result>& out)
{
    // A path that met bytes that make no reply, or read other replies than
    // those given, is dropped while another stays.
    auto fits = [this](const Path& p) {
        for (qsizetype i = 0; i < p.results.size(); ++i)
            if (p.results.at(i).error || (i < m_given.size() && p.results.at(i).xml != m_given.at(i)))
                return false;
        return true;
    };
    std::vector<Path> staying;
    for (Path& p : m_paths)
        if (fits(p))
            staying.push_back(std::move(p));
    if (staying.empty()) {
        // Every path broke: the first one's replies up to its refusal are
        // given, and what follows is dropped as the rest of it.
        const QList<Result> results = std::move(m_paths.front().results);
        for (qsizetype i = m_given.size(); i < results.size(); ++i) {
            out << results.at(i);
            if (results.at(i).error)
                break;
        }
        Reset();
        m_skipping = true;
        return;
    }
    m_paths = std::move(staying);
    // The path that read most leads; of paths alike, the one that led.
    const auto lead = std::max_element(m_paths.begin(), m_paths.end(), [](const Path& a, const Path& b) {
        return a.results.size() < b.results.size();
    });
    std::rotate(m_paths.begin(), lead, std::next(lead));
    const Path& first = m_paths.front();
    for (qsizetype i = m_given.size(); i < first.results.size(); ++i) {
        out << first.results.at(i);
        m_given << first.results.at(i).xml;
    }
    if (m_paths.size() == 1) {
        m_delegate = std::move(m_paths.front().decoder);
        m_delegate->setDepth(m_depth);
        m_delegate->m_mode = m_mode;
        m_paths.clear();
        m_given.clear();
    }
}

void FrameDecoder::settleEnd(qsizetype end)
{
    const qsizetype drop = qMin(m_endsAt + end, m_buffer.size());
    forgetEnds();
    if (drop > 0) {
        m_buffer.remove(0, drop);
        restartSearch();
    }
}

bool FrameDecoder::takeIdle(QList<Result>& out)
{
    // Nothing the server sends begins with 0x00: such bytes are the trailer
    // of a reply's last slice; nor, in plain text, with a line end.
    if (m_tried == 0 && !m_plain) {
        qsizetype skip = 0;
        while (skip < m_buffer.size() && (m_buffer.at(skip) == '\0' || (!m_secure && isBlank(m_buffer.at(skip)))))
            ++skip;
        if (skip > 0) {
            m_buffer.remove(0, skip);
            m_index.Clear();
        }
    }
    if (m_buffer.isEmpty())
        return false;
    return m_secure ? takeScrambled(out) : takePlain(out);
}

bool FrameDecoder::takeScrambled(QList<Result>& out)
{
    // The shortest prefix that can be a whole message and unscrambles to one
    // document: most lengths are ruled out by a quick look at a few bytes,
    // the others read once. A message cut before its last byte may read as
    // the same document; taken so, its last byte would be left to spoil what
    // follows.
    const qsizetype limit = qMin(m_buffer.size(), kMaxUnframed);
    m_index.Extend(m_buffer, limit);
    for (qsizetype len = m_tried + 1; len <= limit; ++len) {
        if (!qorSecurity::CanEndAt(m_buffer, len) || !qorSecurity::MayBeMarkup(m_buffer, len, true, m_index))
            continue;
        // Its start first: most lengths that pass the quick look are no
        // document from their first characters on.
        if (const auto start = qorSecurity::UnscrambleStart(m_buffer, len, kStartLook, m_index)) {
            ReplyReader look;
            look.Add(*start);
            if (look.Read() == ReplyReader::Status::Broken)
                continue;
        }
        m_spent += len;
        if (m_spent > kSearchBudget)
            return refuse(m_buffer, QString(), out);
        const std::optional<QString> text = decipher(m_buffer.first(len));
        if (!text)
            continue;
        Reply reply;
        if (ReplyReader::ReadWhole(*text, reply) != ReplyReader::Status::Done)
            continue;
        return takenScrambled(len, *text, reply, out);
    }
    m_tried = limit;
    if (m_buffer.size() > kMaxUnframed)
        return refuse(m_buffer, QString(), out);
    return false;
}

bool FrameDecoder::takePlain(QList<Result>& out)
{
    // Plain text is read as it comes, once: the document ends where its
    // root does, and text that no document begins with is refused at once.
    if (!m_plain)
        m_plain.emplace();
    const qsizetype upTo = qMin(m_buffer.size(), kMaxUnframed);
    if (upTo > m_plainFed) {
        m_plain->Add(cp1252::Decode(m_buffer.sliced(m_plainFed, upTo - m_plainFed)));
        m_plainFed = upTo;
    }
    switch (m_plain->Read()) {
    case ReplyReader::Status::Done: {
        const qsizetype length = qsizetype(m_plain->End());
        const Reply reply = m_plain->reply();
        return taken(length, length, cp1252::Decode(m_buffer.first(length)), reply, out);
    }
    case ReplyReader::Status::Broken:
        return refuse(m_buffer, QString(), out);
    case ReplyReader::Status::NeedMore:
        break;
    }
    if (m_buffer.size() > kMaxUnframed)
        return refuse(m_buffer, QString(), out);
    return false;
}

bool FrameDecoder::takePending(QList<Result>& out)
{
    // Neither mode's payload holds a 0x00 byte: every one is a slice's
    // trailer. The bytes between them are taken in runs.
    const qint64 need = m_pending + 1;
    const char* data = m_buffer.constData();
    qsizetype i = 0;
    while (i < m_buffer.size() && m_payload.size() < need) {
        const qsizetype room = qsizetype(need - m_payload.size());
        const void* zero = std::memchr(data + i, 0, size_t(m_buffer.size() - i));
        const qsizetype runEnd = zero ? static_cast<const char*>(zero) - data : m_buffer.size();
        const qsizetype run = qMin(runEnd - i, room);
        m_payload.append(data + i, run);
        i += run;
        if (i == runEnd && i < m_buffer.size() && m_payload.size() < need)
            ++i; // the trailer
    }
    m_buffer.remove(0, i);
    auto finish = [&](const std::optional<QString>& text, bool partial) {
        Reply reply;
        if (!text || ReplyReader::ReadWhole(*text, reply) != ReplyReader::Status::Done) {
            if (partial)
                return false; // more may come
            const QByteArray payload = m_payload;
            Reset();
            out << Result{true, {}, payload, {}};
            return false;
        }
        out << Result{false, text->trimmed(), m_payload, reply};
        m_pending = -1;
        m_payload.clear();
        restartSearch();
        return true;
    };
    if (m_payload.size() == need)
        return finish(decipher(m_payload), false);
    // A peer that counts the length instead of the highest index: N bytes
    // that already make a whole document are taken.
    if (m_payload.size() == m_pending && m_buffer.isEmpty())
        return finish(decipher(m_payload), true);
    return false;
}

} // namespace qorComm
