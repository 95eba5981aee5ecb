// libFuzzer entry: bytes from the central server as the client receives
// them. The first input byte steers the run (how the rest is cut into the
// pieces a socket would deliver, and how long the pauses between them are);
// the rest is fed to the frame decoder in those pieces, once as scrambled
// replies and once as plain ones, and every document the decoder gives is
// read as a reply. Whatever the bytes: no crash, no document that is not one,
// no state kept after an error, no announced length past the decoder's
// bound, every reply the reader accepts holds only checked values, and the
// decoder's quick look at a prefix never rules out one that reads as markup.

#include "qorCommReceive.h"
#include "qorSecurity.h"

#include <QByteArray>
#include <QSet>
#include <QString>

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
        if (decoder.Stale(now))
            decoder.Reset(); // as the form does when a reply stays unfinished
        const QList<qorComm::FrameDecoder::Result> results = decoder.Feed(input.mid(pos, piece), now);
        pos += piece;
        for (qsizetype i = 0; i < results.size(); ++i) {
            // An error ends the feed and leaves nothing half read.
            if (results.at(i).error)
                check(i == results.size() - 1 && !decoder.HasPartial());
            else
                readDocument(results.at(i).xml);
        }
        check(decoder.PendingLength() <= qorComm::FrameDecoder::kMaxFramed);
    }
}

// The decoder's quick look never rules out a length that reads as markup.
void checkQuickLook(const QByteArray& input)
{
    const qsizetype lengths = qMin<qsizetype>(input.size(), 400);
    for (qsizetype len = 1; len <= lengths; ++len) {
        for (const bool scrambled : {true, false}) {
            const QByteArray prefix = input.first(len);
            const std::optional<QString> text =
                scrambled ? qorSecurity::Unscramble(prefix) : qorSecurity::PlainText(prefix);
            if (!text)
                continue;
            const QString t = text->trimmed();
            if (t.startsWith(QLatin1Char('<')) && t.endsWith(QLatin1Char('>')))
                check(qorSecurity::MayBeMarkup(input, len, scrambled));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const quint8 control = data[0];
    const QByteArray input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    run(input, control, true);
    run(input, control, false);
    checkQuickLook(input);
    return 0;
}
