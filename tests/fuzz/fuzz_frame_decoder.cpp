// libFuzzer entry: bytes from the central server as the client receives
// them, read by the frame decoder. Every input is used twice.
//
// As bytes: the first steers the run (how the rest is cut into the pieces a
// socket would deliver, and how long the pauses between them are); the rest
// is fed in those pieces, once as scrambled replies and once as plain ones,
// and every document the decoder gives is read as a reply. Whatever the
// bytes: no crash, no document that is not one, no state kept after an
// error, no announced length past the decoder's bound, and every reply the
// reader accepts holds only checked values.
//
// As a recipe: random bytes almost never make a valid scrambled reply, so
// the input also chooses a stream a server may write (documents, their
// tails, framing, a peer that counts a payload's length, refused length
// headers, the scrambling keys, pauses and the cuts between pieces), which
// is built, fed and read back: every reply once, in order, as soon as its
// last byte has come where its end is in no doubt then, each refused header
// refused once, and nothing left waiting.

#include "OwnSettings.h"
#include "qorCommFraming.h"
#include "qorCommReceive.h"
#include "qorSecurity.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

const QSet<int>& serviceIds()
{
    static const QSet<int> ids = [] {
        QSet<int> s;
        for (int i = 1; i <= 22; ++i)
            s.insert(i);
        return s;
    }();
    return ids;
}

bool isCode(const QString& text)
{
    if (text.isEmpty() || text.size() > 8)
        return false;
    for (const QChar c : text)
        if (!c.isLetterOrNumber() || c.unicode() > 0x7F)
            return false;
    return true;
}

void readDocument(const QString& xml)
{
    check(qorComm::FrameDecoder::IsOneDocument(xml));
    const qorComm::Reply r = qorComm::ReadReply(xml, serviceIds());
    switch (r.kind) {
    case qorComm::Reply::Invalid:
        check(!r.problem.isEmpty());
        break;
    case qorComm::Reply::Feedback:
        if (r.type == QLatin1String("redirect"))
            check(!r.host.isEmpty() && r.port >= 1 && r.port <= 65535);
        break;
    case qorComm::Reply::Assets:
        check(r.assetCount >= 0);
        for (const double v : r.assets)
            check(std::isfinite(v));
        break;
    case qorComm::Reply::Costs:
        for (const auto& c : r.costs)
            check(serviceIds().contains(c.service) && std::isfinite(c.value) &&
                  (c.kind == QLatin1String("av") || c.kind == QLatin1String("bs") || c.kind == QLatin1String("mi") ||
                   c.kind == QLatin1String("mx")));
        break;
    case qorComm::Reply::SyncSet:
        for (const auto& c : r.countries)
            check(isCode(c.code) && isCode(c.currency));
        break;
    case qorComm::Reply::Unknown:
        check(!r.root.isEmpty());
        break;
    }
}

void run(const QByteArray& input, quint8 control, bool secure)
{
    qorComm::FrameDecoder decoder(secure ? qorComm::FrameDecoder::Mode::Scrambled : qorComm::FrameDecoder::Mode::Plain);
    decoder.SetGraceMs(500);
    // Piece lengths from a small generator seeded by the control byte:
    // byte by byte, short pieces, or large ones.
    quint32 state = control * 2654435761u + 1;
    const int spread = control % 4 == 0 ? 1 : (control % 4 == 1 ? 16 : (control % 4 == 2 ? 600 : 5000));
    qint64 now = 0;
    qsizetype pos = 0;
    while (pos < input.size()) {
        state = state * 1103515245u + 12345u;
        const qsizetype piece = qMin<qsizetype>(input.size() - pos, 1 + qsizetype((state >> 8) % quint32(spread)));
        // Every eighth piece or so comes after a pause longer than the grace.
        now += (state >> 4) % 8 == 0 ? 700 : 10;
        // An error ends what a call gives and leaves nothing half read; a
        // reply a pause left unfinished is given up before what follows.
        const auto take = [&](const QList<qorComm::FrameDecoder::Result>& results) {
            for (qsizetype i = 0; i < results.size(); ++i) {
                if (results.at(i).unfinished)
                    check(i == 0 && results.at(i).error);
                else if (results.at(i).error)
                    check(i == results.size() - 1 && !decoder.HasPartial());
                else
                    readDocument(results.at(i).xml);
            }
        };
        // As the form does: a pause settles what it can, and a reply that
        // stays unfinished is given up.
        take(decoder.Settle(now));
        if (decoder.Stale(now))
            decoder.Reset();
        take(decoder.Feed(input.mid(pos, piece), now));
        pos += piece;
        check(decoder.PendingLength() <= qorComm::FrameDecoder::kMaxFramed);
    }
}

// The fuzz input read as a recipe, a byte at a time; 0 once it is used up.
class Recipe {
public:
    explicit Recipe(QByteArrayView bytes) : m_bytes(bytes) {}
    int next() { return m_at < m_bytes.size() ? quint8(m_bytes[m_at++]) : 0; }
    int below(int n) { return next() % n; }
    bool done() const { return m_at >= m_bytes.size(); }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
};

// The scrambler's keys and fillers, drawn from the recipe; once it is used
// up, values spread over [0, 1) so that keys the text allows are found.
class RecipeKeys final : public qorSecurity::RandomSource {
public:
    explicit RecipeKeys(Recipe& recipe) : m_recipe(recipe) {}
    double next() override
    {
        if (!m_recipe.done())
            return m_recipe.next() / 256.0;
        m_spin += 0.6180339887;
        return m_spin - std::floor(m_spin);
    }

private:
    Recipe& m_recipe;
    double m_spin = 0;
};

QString document(Recipe& r)
{
    QString xml;
    switch (r.below(5)) {
    case 0:
        xml = QStringLiteral("<feedback type=\"login\">ok</feedback>");
        break;
    case 1:
        xml = QStringLiteral("<feedback type='dataset'>%1</feedback>").arg(1000 + r.next());
        break;
    case 2: {
        // Long enough, at times, for a framed payload of several slices.
        const int count = 1 + r.next() * (1 + r.below(8));
        xml = QStringLiteral("<costs>");
        for (int s = 0; s < count; ++s)
            xml += QStringLiteral("<av sr=\"%1\">0.%2</av>").arg(1 + s % 22).arg(s);
        xml += QStringLiteral("</costs>");
        break;
    }
    case 3:
        xml = QStringLiteral("<syncSet><country cn_iso_code=\"C%1\" cn_iso_ccy=\"EUR\"/></syncSet>").arg(r.next());
        break;
    default:
        xml = QStringLiteral("<feedback type=\"redirect\" host=\"h%1.example\" port=\"1001\"/>").arg(r.next());
        break;
    }
    return r.below(8) == 0 ? QStringLiteral("<?xml version=\"1.0\"?>") + xml : xml;
}

// What may follow a document or a header: blanks, often none.
QString tail(Recipe& r)
{
    static const QStringList tails{QString(),
                                   QString(),
                                   QStringLiteral("\r\n"),
                                   QStringLiteral(" "),
                                   QStringLiteral("\n"),
                                   QStringLiteral("  \r\n"),
                                   QStringLiteral("\t")};
    const int pick = r.below(tails.size() + 1);
    return pick < tails.size() ? tails.at(pick) : QString(r.next(), QLatin1Char(' '));
}

// A stream as a server may write it, cut into arrivals (bytes that come
// without a pause longer than the grace period between them), and what
// reading it must give: documents, and "" for each refused header.
struct Built {
    QList<QByteArray> arrivals;
    QStringList expected;
    QList<bool> behindRefusal; // by expected: a reply behind a refused header
    // By expected: its arrival, and where in it its last byte lies (just
    // past it) when its end is in no doubt once that byte has come; -1 for
    // a refused header, a reply behind one, or a payload whose peer counts
    // its length (read once the byte after it comes).
    QList<qsizetype> arrival;
    QList<qsizetype> end;
    void expect(const QString& xml, bool dropped = false, qsizetype last = -1)
    {
        expected << xml;
        behindRefusal << dropped;
        arrival << arrivals.size() - 1;
        end << last;
    }
};

Built build(Recipe& r)
{
    RecipeKeys keys(r);
    qorSecurity::SetRandomSource(&keys);
    Built b;
    b.arrivals << QByteArray();
    const int replies = 1 + r.below(12);
    for (int i = 0; i < replies; ++i) {
        const int how = r.below(10);
        if (how == 9) {
            // A length header the client refuses, and at times a reply
            // behind it without a pause.
            static const QStringList counts{QStringLiteral("0"), QStringLiteral("abc"), QStringLiteral("99999999")};
            b.arrivals.last() += qorSecurity::Encipher(
                QStringLiteral("<feedback type='ordinal' qty='%1'/>").arg(counts.at(r.below(3))) + tail(r));
            b.expect(QString());
            if (r.below(2) == 0) {
                const QString xml = document(r);
                b.arrivals.last() += qorSecurity::Encipher(xml + tail(r));
                b.expect(xml, true);
            }
            b.arrivals << QByteArray();
            continue;
        }
        const QString xml = document(r);
        const QByteArray message = qorSecurity::Encipher(xml + tail(r));
        if (message.isEmpty())
            continue;
        // An unframed reply is never longer than the decoder takes.
        qsizetype last = -1;
        if (how < 6 && message.size() <= qorComm::FrameDecoder::kMaxUnframed) {
            b.arrivals.last() += message;
            last = b.arrivals.last().size();
        } else {
            // Framed; a peer that counts the payload's length, not its
            // highest index, announces one more.
            const bool counting = how == 8;
            b.arrivals.last() += qorSecurity::Encipher(
                QStringLiteral("<feedback type='ordinal' qty='%1'/>").arg(message.size() - (counting ? 0 : 1)) +
                tail(r));
            const QList<QByteArray> packages = qorComm::SplitPackage(message);
            for (qsizetype p = 1; p < packages.size(); ++p)
                b.arrivals.last() += packages.at(p);
            // The last slice but the first ends in a 0x00.
            if (!counting)
                last = b.arrivals.last().size() - (packages.size() > 2 ? 1 : 0);
        }
        b.expect(xml, false, last);
        if (r.below(4) == 0)
            b.arrivals << QByteArray();
    }
    qorSecurity::SetRandomSource(nullptr);
    return b;
}

// Reads a built stream back, cut as the recipe says, and checks it gives
// exactly what was built: every reply once, in order, each given by the
// piece that brought its last byte where its end is in no doubt then; each
// refused header refused once; nothing left waiting at a pause.
void readBack(Recipe& r)
{
    const Built b = build(r);
    qorComm::FrameDecoder decoder(qorComm::FrameDecoder::Mode::Scrambled);
    decoder.SetGraceMs(500);
    qsizetype next = 0;   // the first of b.expected not yet given
    bool refused = false; // a refused header was the last given
    const auto take = [&](const QList<qorComm::FrameDecoder::Result>& results) {
        for (const qorComm::FrameDecoder::Result& result : results) {
            // Every arrival is whole: no reply is left unfinished.
            check(!result.unfinished);
            const QString xml = result.error ? QString() : result.xml;
            check(next < b.expected.size());
            if (refused && b.behindRefusal.at(next)) {
                // What follows a refused header in its arrival is dropped
                // with it; where the bytes are cut, a piece may begin with
                // the reply behind it, which is then read, once. Nothing
                // else is refused.
                check(!result.error && xml == b.expected.at(next));
                refused = false;
                ++next;
                continue;
            }
            check(b.expected.at(next) == xml);
            refused = xml.isEmpty();
            ++next;
        }
    };
    const int cut = r.below(4);
    qint64 now = 1000;
    for (qsizetype a = 0; a < b.arrivals.size(); ++a) {
        const QByteArray& arrival = b.arrivals.at(a);
        for (qsizetype pos = 0; pos < arrival.size();) {
            const qsizetype piece = cut == 0   ? 1
                                    : cut == 1 ? 2
                                    : cut == 2 ? 1 + r.next() + 256 * r.below(4)
                                               : arrival.size();
            take(decoder.Feed(arrival.mid(pos, piece), now += 10));
            pos += piece;
            for (qsizetype k = next; k < b.expected.size() && b.arrival.at(k) == a; ++k)
                check(b.end.at(k) < 0 || b.end.at(k) > pos);
        }
        // A pause: what it settles is given, and nothing is left waiting.
        now += 1000;
        take(decoder.Settle(now));
        check(!decoder.Stale(now) && !decoder.HasPartial() && decoder.Unfinished().isEmpty());
        if (next < b.expected.size() && b.behindRefusal.at(next))
            ++next;
        refused = false;
    }
    take(decoder.Settle(qorComm::FrameDecoder::kEnded));
    check(next == b.expected.size());
    check(!decoder.HasPartial() && decoder.PendingLength() == -1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The scrambler reads the setting "secure".
    static const OwnSettings settings;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const quint8 control = data[0];
    const QByteArray input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    run(input, control, true);
    run(input, control, false);
    Recipe recipe(QByteArrayView(data, qsizetype(size)));
    readBack(recipe);
    return 0;
}
