// The search for where a message ends.
//
// A scrambled message tells how to read it by its last two bytes: the last
// gives the count of leading fillers (1 to 13), the one before it the step
// between the fillers that follow (4, 5 or 7). For each of these 39 layouts
// the bytes from the message's first read as one stream of characters,
// whatever the end: a reading that ends at a given length is that stream
// cut where the length's own layout says. So each layout's stream is read
// once, as bytes come, and a length is a reading when its layout's stream,
// cut there, is one whole document. A layout whose stream can no longer
// begin a document is dropped; when all are, no message begins here. The
// first ten bytes of a stream are its keys and first characters, so a
// place where no message begins is known within a few dozen bytes.

#include "qorCommSearch.h"

#include "qorCommReceive.h"

#include "cp1252.h"
#include "qorSecurity.h"

#include <algorithm>
#include <array>
#include <vector>

namespace qorComm {

void MessageSearch::found(qsizetype length, QString text, Reply reply)
{
    m_state = State::Found;
    m_length = length;
    m_text = std::move(text);
    m_reply = std::move(reply);
}

namespace {

bool isXmlSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// The characters of the code page, by byte.
const std::array<QChar, 256>& characters()
{
    static const std::array<QChar, 256> table = [] {
        std::array<QChar, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            t[size_t(b)] = cp1252::Decode(&c, 1).at(0);
        }
        return t;
    }();
    return table;
}

int stepOf(int k4)
{
    return k4 <= 85 ? 4 : (k4 <= 170 ? 5 : 7);
}

// The layout a message ending in these two bytes is read by: 0 to 38.
int layoutOf(quint8 k4, quint8 k5)
{
    const int step = stepOf(k4);
    return (k5 % 13) * 3 + (step == 4 ? 0 : (step == 5 ? 1 : 2));
}

// What may follow a document's root and leave it whole: blanks, comments
// and processing instructions. The reader has the last word on them; this
// only tells where no whole document can end any more.
class AfterRoot {
public:
    void Step(QChar c)
    {
        const QChar before = m_last[1];
        const bool ended =
            c == QLatin1Char('>') && (m_state == Comment ? m_last[0] == QLatin1Char('-') && before == QLatin1Char('-')
                                                         : m_state == Instruction && before == QLatin1Char('?'));
        m_last = {before, c};
        switch (m_state) {
        case Between:
            m_state = isXmlSpace(c) ? Between : (c == QLatin1Char('<') ? Open : Bad);
            break;
        case Open:
            m_state = c == QLatin1Char('!') ? Bang : (c == QLatin1Char('?') ? Instruction : Bad);
            m_last = {};
            break;
        case Bang:
            m_state = c == QLatin1Char('-') ? Dash : Bad;
            break;
        case Dash:
            m_state = c == QLatin1Char('-') ? Comment : Bad;
            m_last = {};
            break;
        case Comment:
        case Instruction:
            if (ended)
                m_state = Between;
            break;
        case Bad:
            break;
        }
    }
    bool Whole() const { return m_state == Between; }
    bool Broken() const { return m_state == Bad; }

private:
    enum State { Between, Open, Bang, Dash, Comment, Instruction, Bad };
    State m_state = Between;
    std::array<QChar, 2> m_last{};
};

class ScrambledSearch final : public MessageSearch {
public:
    ScrambledSearch()
    {
        for (int q = 1; q <= 13; ++q)
            for (const int step : {4, 5, 7}) {
                Layout& l = m_layouts[size_t(layoutIndex(q, step))];
                l.leading = q;
                l.step = step;
                l.pos = q;
                m_alive.push_back(&l);
            }
    }

    void Advance(QByteArrayView bytes) override
    {
        if (state() == State::Found) {
            // A document that ends in blanks also reads longer, into the
            // bytes that follow it: only those bytes tell where the message
            // really ends.
            if (m_longer.Open())
                m_longer.Scan(bytes, Length(), FrameDecoder::kMaxUnframed);
            return;
        }
        if (state() == State::Failed)
            return;
        const qsizetype avail = qMin(bytes.size(), FrameDecoder::kMaxUnframed);
        for (;;) {
            // Each layout reads up to the first length at which it reads
            // whole; the shortest of these is read in full.
            Layout* first = nullptr;
            for (Layout* l : m_alive) {
                if (l->candidate < 0)
                    advance(*l, bytes, avail);
                if (l->candidate >= 0 && (!first || l->candidate < first->candidate))
                    first = l;
            }
            std::erase_if(m_alive, [](const Layout* l) { return l->stage == Stage::Dead; });
            if (!first)
                break;
            if (confirm(bytes, first->candidate))
                return;
            if (state() == State::Failed)
                return;
            first->candidate = -1;
        }
        if (m_alive.empty() || bytes.size() > FrameDecoder::kMaxUnframed)
            failed();
    }

    bool Open() const override { return state() == State::Searching || (state() == State::Found && m_longer.Open()); }

    QList<qsizetype> Ends() const override
    {
        if (!m_longer.Active())
            return {Length()};
        QList<qsizetype> ends;
        for (const qsizetype e : m_longer.Ends())
            ends << Length() + e;
        return ends;
    }

private:
    enum class Stage : quint8 {
        Keys,   // its first ten bytes: the keys among them
        Blanks, // blanks so far
        Open,   // "<" just read
        Markup, // in the document: its reader decides
        Tail,   // past the root
        Dead,   // no document begins so
    };
    struct Layout {
        int leading = 1;
        int step = 4;
        Stage stage = Stage::Keys;
        qsizetype pos = 0;        // the next byte to read
        qsizetype checked = -1;   // lengths up to this one + 2 looked at
        qsizetype candidate = -1; // a length at which it reads whole, not yet read in full
        int kept = 0;             // bytes kept: neither fillers nor 0
        std::array<quint8, 10> head{};
        std::array<int, 3> keys{};
        QString text;    // characters its reader has not had
        qint64 read = 0; // characters it has had
        std::unique_ptr<ReplyReader> reader;
        AfterRoot after;
    };

    static int layoutIndex(int leading, int step) { return (leading - 1) * 3 + (step == 4 ? 0 : (step == 5 ? 1 : 2)); }

    void advance(Layout& l, QByteArrayView bytes, qsizetype avail)
    {
        const auto* b = reinterpret_cast<const quint8*>(bytes.constData());
        const int index = layoutIndex(l.leading, l.step);
        // A message that ends two bytes past `p` has its two keys at p and
        // p + 1: its text is what this layout has read before p.
        for (; l.pos + 1 < avail && l.stage != Stage::Dead; ++l.pos) {
            const qsizetype p = l.pos;
            const bool filler = (p - l.leading) % l.step == 0;
            if (p > l.checked && !filler && l.kept >= 10 && layoutOf(b[p], b[p + 1]) == index) {
                l.checked = p;
                if (whole(l)) {
                    l.candidate = p + 2;
                    return;
                }
                if (l.stage == Stage::Dead)
                    return;
            }
            if (!filler && b[p] != 0)
                keep(l, b[p]);
        }
    }

    void keep(Layout& l, quint8 byte)
    {
        if (l.kept < 10) {
            l.head[size_t(l.kept++)] = byte;
            // The first character is known with the first key, the fourth
            // byte: a document begins with "<" or a blank.
            if (l.kept == 4) {
                const QChar first = characters()[quint8(l.head[0] - l.head[3])];
                if (first != QLatin1Char('<') && !isXmlSpace(first))
                    l.stage = Stage::Dead;
            }
            if (l.kept < 10)
                return;
            l.keys = {l.head[3], l.head[7], l.head[9]};
            l.stage = Stage::Blanks;
            for (const int c : {0, 1, 2, 4, 5, 6, 8})
                put(l, l.head[size_t(c)] - l.keys[size_t(c % 3)]);
            return;
        }
        const int c = l.kept++;
        put(l, byte - l.keys[size_t(c % 3)]);
    }

    void put(Layout& l, int code)
    {
        const quint8 byte = quint8((code + 256) % 256);
        const QChar c = characters()[byte];
        switch (l.stage) {
        case Stage::Blanks:
            if (c == QLatin1Char('<'))
                l.stage = Stage::Open;
            else if (!isXmlSpace(c))
                l.stage = Stage::Dead;
            if (l.stage != Stage::Dead)
                l.text += c;
            break;
        case Stage::Open: {
            // A name, a declaration or a comment follows "<".
            const bool ascii = byte < 0x80;
            if (ascii && !c.isLetter() && c != QLatin1Char('_') && c != QLatin1Char(':') && c != QLatin1Char('?') &&
                c != QLatin1Char('!')) {
                l.stage = Stage::Dead;
                break;
            }
            l.text += c;
            l.reader = ReplyReader::Reuse();
            l.stage = Stage::Markup;
            break;
        }
        case Stage::Markup:
            l.text += c;
            // Text that no document continues ends the layout early.
            if (l.text.size() >= kReadEvery)
                read(l);
            break;
        case Stage::Tail:
            l.after.Step(c);
            if (l.after.Broken())
                l.stage = Stage::Dead;
            break;
        case Stage::Keys:
        case Stage::Dead:
            break;
        }
        if (l.stage == Stage::Dead)
            release(l);
    }

    // Gives the reader what it has not had yet.
    void read(Layout& l)
    {
        const qint64 before = l.read;
        l.reader->Add(l.text);
        l.read += l.text.size();
        switch (l.reader->Read()) {
        case ReplyReader::Status::NeedMore:
            l.text.clear();
            return;
        case ReplyReader::Status::Broken:
            l.stage = Stage::Dead;
            release(l);
            return;
        case ReplyReader::Status::Done:
            break;
        }
        // The root ended: what followed it in the text read decides.
        const qsizetype past = qsizetype(l.reader->End() - before);
        l.stage = Stage::Tail;
        for (qsizetype i = past; i < l.text.size() && l.stage == Stage::Tail; ++i) {
            l.after.Step(l.text.at(i));
            if (l.after.Broken())
                l.stage = Stage::Dead;
        }
        release(l);
    }

    // Whether the layout's text read so far is one whole document.
    bool whole(Layout& l)
    {
        if (l.stage == Stage::Markup)
            read(l);
        return l.stage == Stage::Tail && l.after.Whole();
    }

    static void release(Layout& l)
    {
        ReplyReader::Recycle(std::move(l.reader));
        l.text = QString();
    }

    // The message of the first `length` bytes read in full.
    bool confirm(QByteArrayView bytes, qsizetype length)
    {
        m_confirmed += length;
        if (m_confirmed > FrameDecoder::kSearchBudget) {
            failed();
            return false;
        }
        const std::optional<QString> text = qorSecurity::Unscramble(bytes.first(length).toByteArray());
        Reply reply;
        if (!text || ReplyReader::ReadWhole(*text, reply) != ReplyReader::Status::Done)
            return false;
        for (Layout& l : m_layouts)
            release(l);
        m_alive.clear();
        found(length, *text, std::move(reply));
        m_longer.Start(bytes, length);
        Advance(bytes);
        return true;
    }

    // Characters gathered before the reader reads them.
    static constexpr qsizetype kReadEvery = 256;

    std::array<Layout, 39> m_layouts;
    std::vector<Layout*> m_alive; // the layouts not dead
    qint64 m_confirmed = 0;       // characters read in full
    qorSecurity::LongerReadings m_longer;
};

// Plain text is read as it comes, once: the document ends where its root
// does.
class PlainSearch final : public MessageSearch {
public:
    void Advance(QByteArrayView bytes) override
    {
        if (state() != State::Searching)
            return;
        const qsizetype upTo = qMin(bytes.size(), FrameDecoder::kMaxUnframed);
        if (upTo > m_fed) {
            m_reader.Add(cp1252::Decode(bytes.constData() + m_fed, upTo - m_fed));
            m_fed = upTo;
        }
        switch (m_reader.Read()) {
        case ReplyReader::Status::Done: {
            const qsizetype length = qsizetype(m_reader.End());
            found(length, cp1252::Decode(bytes.constData(), length), m_reader.reply());
            return;
        }
        case ReplyReader::Status::Broken:
            failed();
            return;
        case ReplyReader::Status::NeedMore:
            if (bytes.size() > FrameDecoder::kMaxUnframed)
                failed();
            return;
        }
    }

    bool Open() const override { return state() == State::Searching; }
    QList<qsizetype> Ends() const override { return {Length()}; }

private:
    ReplyReader m_reader;
    qsizetype m_fed = 0;
};

// The first kPayloadHead of a payload's own bytes, at most: `wire` holds its
// bytes as they came, its slices' 0x00 trailers among them.
QByteArray headOf(QByteArrayView wire)
{
    QByteArray head;
    head.reserve(kPayloadHead);
    for (qsizetype i = 0; i < wire.size() && head.size() < kPayloadHead; ++i)
        if (wire[i] != '\0')
            head += wire[i];
    return head;
}

// Whether the first characters of a payload's text may begin a document:
// "<" or a blank first, and nothing the reader of a document already finds
// broken.
bool beginsDocument(const std::optional<QString>& text)
{
    if (!text)
        return false;
    if (text->isEmpty())
        return true;
    if (text->front() != QLatin1Char('<') && !isXmlSpace(text->front()))
        return false;
    std::unique_ptr<ReplyReader> reader = ReplyReader::Reuse();
    reader->Add(*text);
    const bool broken = reader->Read() == ReplyReader::Status::Broken;
    ReplyReader::Recycle(std::move(reader));
    return !broken;
}

} // namespace

std::unique_ptr<MessageSearch> MessageSearch::Make(bool scrambled)
{
    if (scrambled)
        return std::make_unique<ScrambledSearch>();
    return std::make_unique<PlainSearch>();
}

bool PayloadMayBeDocument(QByteArrayView wire, qsizetype length, bool secure)
{
    const QByteArray head = headOf(wire);
    if (!secure)
        return beginsDocument(qorSecurity::PlainText(head));
    char last[2] = {};
    int found = 0;
    for (qsizetype i = wire.size(); i-- > 0 && found < 2;)
        if (wire[i] != '\0')
            last[1 - found++] = wire[i];
    return found == 2 && beginsDocument(qorSecurity::UnscrambleHead(head, length, last[0], last[1]));
}

bool PayloadMayBeginDocument(QByteArrayView wire, qsizetype length, bool secure)
{
    const QByteArray head = headOf(wire);
    if (!secure)
        return beginsDocument(qorSecurity::PlainText(head));
    const auto& layouts = qorSecurity::LayoutKeys();
    return std::any_of(layouts.cbegin(), layouts.cend(), [&](const std::array<char, 2>& keys) {
        return beginsDocument(qorSecurity::UnscrambleHead(head, length, keys[0], keys[1]));
    });
}

} // namespace qorComm
