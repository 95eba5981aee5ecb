// The client's frame decoder on bursts of unframed scrambled replies whose
// ends are in doubt, all in one arrival, against
// - as many replies whose document ends in ">" (no blank tail: an end in no
//   doubt), in one arrival, byte for byte, and
// - the same bytes in pieces of 1 KiB and of one byte.
// Bursts:
// - replies ending in CR LF, each one that also reads cut short (the message
//   without its last 1 to 3 bytes unscrambles to the same document);
// - ordinary replies ending in CR LF (most do not read cut short);
// - replies whose document ends in 200 blanks, scrambled with keys a server
//   may choose that make almost every blank a possible end.
// Then a framed costs reply (about 0.6 MB and 8.6 MB; 150 KB a byte at a
// time) scrambled with those keys, behind a length header that ends in 200
// blanks, against the same reply behind a header without a tail, byte for
// byte, each in one arrival, in pieces of 64 KiB and of 1 KiB, or a byte at
// a time.
// Every reading is checked: the replies' count, their texts in order, no
// error and nothing held at the end; a wrong reading fails the bench.
// Usage: bench_serverbursts [--scale=F]
// F (default 1, also from TALVEN_BURSTS_SCALE) multiplies every burst's
// count of replies and the framed replies' sizes: a decoder that takes
// minutes on the full bursts can be shown so on smaller ones.

#include "BenchSupport.h"
#include "ChosenKeys.h"
#include "OwnSettings.h"
#include "CutShort.h"
#include "qorCommFraming.h"
#include "qorCommReceive.h"
#include "qorSecurity.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr qsizetype kPiece = 1024;
// What the form hands the decoder at once.
constexpr qsizetype kFormPiece = 64 * 1024;
// A timing is the best of up to this many runs; a run longer than
// kLongRun tells enough on its own. A run reads the bytes again and again,
// each time with a decoder of its own, until it has taken kMinRun: timings
// of a few milliseconds swing with the load of the machine, ones of a few
// hundred do not. The readings a figure compares take their runs in turn,
// so that a change in the load falls on all of them alike.
constexpr int kRuns = 5;
constexpr double kLongRun = 2.0;
constexpr double kMinRun = 0.25;

using qorComm::FrameDecoder;

class SeededRandom final : public qorSecurity::RandomSource {
public:
    explicit SeededRandom(quint32 seed) : m_gen(seed) {}
    double next() override { return m_gen.generateDouble(); }

private:
    QRandomGenerator m_gen;
};

// A document of one of the kinds a server sends, drawn from `gen`.
QString sampleDocument(QRandomGenerator& gen)
{
    switch (gen.bounded(4)) {
    case 0:
        return QStringLiteral("<feedback type=\"login\">%1</feedback>")
            .arg(gen.bounded(2) ? QStringLiteral("ok") : QString::number(1040 + gen.bounded(60)));
    case 1:
        return QStringLiteral("<feedback type=\"dataset\">%1</feedback>").arg(1040 + gen.bounded(50));
    case 2: {
        QString xml = QStringLiteral("<costs>");
        for (int s = 1, n = 1 + gen.bounded(3); s <= n; ++s)
            xml += QStringLiteral("<av sr=\"%1\">0.%2</av>").arg(s).arg(gen.bounded(1000));
        return xml + QStringLiteral("</costs>");
    }
    default:
        return QStringLiteral("<syncSet><country cn_iso_code=\"C%1\" cn_iso_ccy=\"EUR\"/></syncSet>")
            .arg(gen.bounded(100));
    }
}

struct Burst {
    QStringList documents; // as the replies read
    QByteArray bytes;      // all of them, one after the other
};

enum class Keys { Seeded, Server };

// `count` replies of documents followed by `tail`; with `cutShort`, each
// message drawn again until it also reads cut short.
Burst makeBurst(int count, const QString& tail, Keys keys, bool cutShort, quint32 seed)
{
    SeededRandom seeded(seed);
    BlankKeys server;
    if (keys == Keys::Seeded)
        qorSecurity::SetRandomSource(&seeded);
    else
        qorSecurity::SetRandomSource(&server);
    QRandomGenerator gen(seed);
    Burst b;
    for (int i = 0; i < count; ++i) {
        const QString xml = sampleDocument(gen);
        QByteArray message;
        for (;;) {
            server.restart();
            message = qorSecurity::Encipher(xml + tail);
            if (!cutShort || ReadsCutShort(message, xml))
                break;
        }
        b.documents << xml;
        b.bytes += message;
    }
    qorSecurity::SetRandomSource(nullptr);
    return b;
}

// A framed costs reply of about `wire` bytes on the wire (a document of many
// "<av sr=..>..</av>" elements), scrambled with the server's keys, behind a
// length header whose text ends in `headTail`.
Burst framedReply(qsizetype wire, const QString& headTail)
{
    BlankKeys server;
    qorSecurity::SetRandomSource(&server);
    // The server's keys put a filler before every three bytes of text.
    const qsizetype length = wire * 3 / 4;
    QString xml = QStringLiteral("<costs>");
    xml.reserve(length + 64);
    for (qsizetype i = 0; xml.size() < length; ++i)
        xml += QStringLiteral("<av sr=\"%1\">0.%2</av>").arg(1 + i % 21).arg(i % 100000);
    xml += QStringLiteral("</costs>");
    const QByteArray payload = qorSecurity::Encipher(xml);
    server.restart();
    Burst b;
    b.documents << xml;
    b.bytes =
        qorSecurity::Encipher(QStringLiteral("<feedback type='ordinal' qty='%1'/>").arg(payload.size() - 1) + headTail);
    const QList<QByteArray> packages = qorComm::SplitPackage(payload);
    for (qsizetype p = 1; p < packages.size(); ++p)
        b.bytes += packages.at(p);
    qorSecurity::SetRandomSource(nullptr);
    return b;
}

// What one reading gave, and how it went wrong, if it did.
struct Reading {
    double seconds = 0;
    QString wrong; // empty: every reply read exactly
};

Reading readOnce(const Burst& burst, qsizetype piece)
{
    QList<FrameDecoder::Result> out;
    FrameDecoder d(FrameDecoder::Mode::Scrambled);
    QElapsedTimer t;
    t.start();
    for (qsizetype pos = 0; pos < burst.bytes.size(); pos += piece)
        out += d.Feed(burst.bytes.sliced(pos, std::min(piece, burst.bytes.size() - pos)), 0);
    Reading r;
    r.seconds = double(t.nsecsElapsed()) / 1e9;

    const qsizetype n = burst.documents.size();
    for (qsizetype i = 0; i < std::min(n, out.size()) && r.wrong.isEmpty(); ++i) {
        const FrameDecoder::Result& got = out.at(i);
        if (got.error)
            r.wrong = QStringLiteral("reply %1 of %2 is an error (%3 bytes)").arg(i + 1).arg(n).arg(got.bytes.size());
        else if (got.xml != burst.documents.at(i))
            r.wrong = QStringLiteral("reply %1 of %2 reads \"%3\", not \"%4\"")
                          .arg(i + 1)
                          .arg(n)
                          .arg(got.xml.left(80), burst.documents.at(i).left(80));
    }
    if (r.wrong.isEmpty() && out.size() != n)
        r.wrong = QStringLiteral("%1 results, not %2").arg(out.size()).arg(n);
    if (r.wrong.isEmpty() && d.HasPartial())
        r.wrong = QStringLiteral("bytes held at the end (%1 unfinished)").arg(d.Unfinished().size());
    return r;
}

// The time of each reading (bytes cut into pieces of a size): of the best
// of a few runs, each of as many readings as fill kMinRun, the time per
// reading; the first wrong reading, if any.
QList<Reading> timeReadings(const QList<std::pair<const Burst*, qsizetype>>& readings)
{
    QList<Reading> best;
    QList<int> repeat;
    for (const auto& [burst, piece] : readings) {
        const Reading first = readOnce(*burst, piece);
        best << first;
        repeat << (!first.wrong.isEmpty() || first.seconds > kLongRun
                       ? 0
                       : std::max(1, int(std::ceil(kMinRun / std::max(first.seconds, 1e-6)))));
    }
    for (int run = 0; run < kRuns; ++run) {
        bool more = false;
        for (qsizetype k = 0; k < readings.size(); ++k) {
            if (repeat[k] == 0)
                continue;
            double total = 0;
            for (int i = 0; i < repeat[k] && best[k].wrong.isEmpty(); ++i) {
                const Reading r = readOnce(*readings[k].first, readings[k].second);
                best[k].wrong = r.wrong;
                total += r.seconds;
            }
            if (!best[k].wrong.isEmpty() || total > kLongRun)
                repeat[k] = 0;
            else
                best[k].seconds = std::min(best[k].seconds, total / repeat[k]);
            more = more || repeat[k] > 0;
        }
        if (!more)
            break;
    }
    return best;
}

double scaleFrom(const QStringList& args)
{
    QString value = qEnvironmentVariable("TALVEN_BURSTS_SCALE");
    for (const QString& a : args)
        if (a.startsWith(QLatin1String("--scale=")))
            value = a.mid(8);
    bool ok = false;
    const double scale = value.toDouble(&ok);
    return ok && scale > 0 ? scale : 1.0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const OwnSettings settings;
    const double scale = scaleFrom(app.arguments());
    auto scaled = [scale](int count) { return std::max(1, int(count * scale + 0.5)); };

    struct Case {
        const char* name;
        int count;
        QString tail;
        Keys keys;
        bool cutShort;
        // The burst in one arrival at most this many times the replies
        // ending in ">" in one arrival, byte for byte; itself in pieces at
        // most this many times itself in one arrival, and it at most this
        // many times itself in pieces of 1 KiB.
        double vsEndedTarget;
        double vsPiecesTarget;
        double bytesTarget = 5.0;
    };
    const QString crlf = QStringLiteral("\r\n");
    const QString blanks(200, QLatin1Char(' '));
    // A reading in one pass costs about the same per byte with a line end or
    // without (it measures 1 to 2 times) and with a tail of 200 blanks each
    // of which may end a reading (1.3 to 1.7 times); the same in one arrival
    // or in pieces of 1 KiB (about 1), and up to about three times as much
    // fed a byte at a time.
    const QList<Case> cases{
        {"crlf_cut_short", scaled(300), crlf, Keys::Seeded, true, 4.0, 3.0},
        {"crlf", scaled(1000), crlf, Keys::Seeded, false, 4.0, 3.0},
        {"crlf", scaled(4000), crlf, Keys::Seeded, false, 4.0, 3.0},
        {"blanks200_server_keys", scaled(60), blanks, Keys::Server, false, 4.0, 3.0},
        {"blanks200_server_keys", scaled(100), blanks, Keys::Server, false, 4.0, 3.0},
    };
    if (scale != 1.0)
        std::printf("bursts_scale %.3f\n", scale);

    bool pass = true;
    quint32 seed = 1;
    for (const Case& c : cases) {
        const Burst burst = makeBurst(c.count, c.tail, c.keys, c.cutShort, seed);
        // The same documents, ending in ">", with keys drawn alike.
        const Burst ended = makeBurst(c.count, QString(), c.keys, false, seed);
        ++seed;
        const QString name = QStringLiteral("bursts_%1_%2").arg(QLatin1String(c.name)).arg(c.count);
        const QByteArray n = name.toLatin1();

        const QList<Reading> timed =
            timeReadings({{&burst, burst.bytes.size()}, {&burst, kPiece}, {&burst, 1}, {&ended, ended.bytes.size()}});
        const Reading& whole = timed[0];
        const Reading& pieces = timed[1];
        const Reading& bytes = timed[2];
        const Reading& reference = timed[3];
        std::printf("%s_bytes %lld\n", n.constData(), static_cast<long long>(burst.bytes.size()));
        std::printf("%s_one_arrival_ms %.2f\n", n.constData(), whole.seconds * 1e3);
        std::printf("%s_in_1k_pieces_ms %.2f\n", n.constData(), pieces.seconds * 1e3);
        std::printf("%s_a_byte_at_a_time_ms %.2f\n", n.constData(), bytes.seconds * 1e3);
        std::printf("%s_ended_replies_one_arrival_ms %.2f (%lld bytes)\n", n.constData(), reference.seconds * 1e3,
                    static_cast<long long>(ended.bytes.size()));

        bool read = true;
        for (const auto& [how, r] : {std::pair{"one_arrival", &whole}, std::pair{"in_1k_pieces", &pieces},
                                     std::pair{"a_byte_at_a_time", &bytes}, std::pair{"ended_replies", &reference}}) {
            if (r->wrong.isEmpty())
                continue;
            read = false;
            std::printf("%s_%s_reading WRONG: %s\n", n.constData(), how, qPrintable(r->wrong));
        }
        if (!read) {
            pass = false;
            continue;
        }
        std::printf("%s_reading exact\n", n.constData());
        const double vsEnded =
            (whole.seconds / double(burst.bytes.size())) / (reference.seconds / double(ended.bytes.size()));
        const double vsPieces = whole.seconds / pieces.seconds;
        const double byteByByte = bytes.seconds / whole.seconds;
        const bool endedPass = vsEnded <= c.vsEndedTarget;
        const bool piecesPass = vsPieces <= c.vsPiecesTarget;
        const bool bytesPass = byteByByte <= c.bytesTarget;
        pass = pass && endedPass && piecesPass && bytesPass;
        std::printf("%s_vs_ended_replies_per_byte_ratio %.2f (target <= %.1f) %s\n", n.constData(), vsEnded,
                    c.vsEndedTarget, endedPass ? "PASS" : "FAIL");
        std::printf("%s_vs_1k_pieces_ratio %.2f (target <= %.1f) %s\n", n.constData(), vsPieces, c.vsPiecesTarget,
                    piecesPass ? "PASS" : "FAIL");
        std::printf("%s_a_byte_at_a_time_vs_one_arrival_ratio %.2f (target <= %.1f) %s\n", n.constData(), byteByByte,
                    c.bytesTarget, bytesPass ? "PASS" : "FAIL");
        std::fflush(stdout);
    }

    // A framed reply behind a length header that ends in 200 blanks, each of
    // which may end the header: a payload may begin after any of them. Per
    // byte, at most kFramedTarget times the same reply behind a header
    // without a tail, cut the same way: in one arrival, in the form's pieces
    // of 64 KiB, in pieces of 1 KiB, and (a smaller reply) a byte at a time.
    constexpr double kFramedTarget = 4.0;
    struct Framed {
        qsizetype wire;
        QList<qsizetype> pieces; // 0: one arrival
    };
    const QList<Framed> framedCases{
        {600 * 1000, {0, kFormPiece, kPiece}},
        {8600 * 1000, {0, kFormPiece, kPiece}},
        {150 * 1000, {1}},
    };
    for (const Framed& f : framedCases) {
        const qsizetype wire = std::max<qsizetype>(16 * 1024, qsizetype(double(f.wire) * scale));
        const Burst tailed = framedReply(wire, blanks);
        const Burst plain = framedReply(wire, QString());
        const QByteArray n = QStringLiteral("framed_blanks200_server_keys_%1k").arg(wire / 1000).toLatin1();
        std::printf("%s_bytes %lld (no tail: %lld)\n", n.constData(), static_cast<long long>(tailed.bytes.size()),
                    static_cast<long long>(plain.bytes.size()));
        for (const qsizetype piece : f.pieces) {
            const QByteArray how = piece == 0            ? QByteArray("one_arrival")
                                   : piece == 1          ? QByteArray("a_byte_at_a_time")
                                   : piece == kFormPiece ? QByteArray("in_64k_pieces")
                                                         : "in_" + QByteArray::number(piece / 1024) + "k_pieces";
            const QList<Reading> timed = timeReadings({{&tailed, piece == 0 ? tailed.bytes.size() : piece},
                                                       {&plain, piece == 0 ? plain.bytes.size() : piece}});
            const Reading& withTail = timed[0];
            const Reading& noTail = timed[1];
            std::printf("%s_%s_ms %.2f\n", n.constData(), how.constData(), withTail.seconds * 1e3);
            std::printf("%s_no_tail_%s_ms %.2f\n", n.constData(), how.constData(), noTail.seconds * 1e3);
            bool read = true;
            for (const auto& [which, r] : {std::pair{"", &withTail}, std::pair{"_no_tail", &noTail}}) {
                if (r->wrong.isEmpty())
                    continue;
                read = false;
                std::printf("%s%s_%s_reading WRONG: %s\n", n.constData(), which, how.constData(), qPrintable(r->wrong));
            }
            if (!read) {
                pass = false;
                continue;
            }
            std::printf("%s_%s_reading exact\n", n.constData(), how.constData());
            const double ratio =
                (withTail.seconds / double(tailed.bytes.size())) / (noTail.seconds / double(plain.bytes.size()));
            const QByteArray figure = n + "_" + how + "_vs_no_tail_per_byte_ratio";
            pass = bench::report(figure.constData(), ratio, kFramedTarget) && pass;
            std::fflush(stdout);
        }
    }
    return pass ? 0 : 1;
}
