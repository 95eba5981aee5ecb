// The client's frame decoder on what the central server may send, against a
// bare reading of the same bytes:
// - 16 KiB of bytes that make no reply, in one arrival and in pieces of a
//   network packet, against the naive search that reads every length whole;
// - a framed reply of 1 MiB in pieces of 64 KiB, against one reading of its
//   payload and one parse of its text;
// - replies of 16 MiB on the wire, shape by shape (nested, one long text,
//   many attributes, tiny elements, garbage, ...), in pieces of 64 KiB to
//   the typed reply, against a flat reply of the same size (a costs reply of
//   one element after another): whatever its shape, a reply is read or
//   refused in about the time of the flat one.
// Usage: bench_serverframes

#include "BenchSupport.h"
#include "OwnSettings.h"
#include "qorCommFraming.h"
#include "qorCommReceive.h"
#include "qorSecurity.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr double kJunkTarget = 0.1;   // the decoder at most a tenth of the naive search
constexpr double kFramedTarget = 2.0; // at most twice one reading and parse
constexpr double kShapeTarget = 2.0;  // the worst shape at most twice the flat reply

// Bytes on the wire of the large replies: the longest framed reply the
// client takes. A text scrambles to at most 4/3 of its length, plus a few
// bytes.
constexpr qsizetype kWire = qorComm::FrameDecoder::kMaxFramed;
constexpr qsizetype kLarge = kWire * 3 / 4 - 1024;
constexpr qsizetype kPiece = 64 * 1024;

// Fixed keys: the bench needs no chance.
class FixedRandom final : public qorSecurity::RandomSource {
public:
    double next() override
    {
        m_i = (m_i + 1) % 7;
        return 0.1 + 0.12 * m_i;
    }

private:
    int m_i = 0;
};

FixedRandom g_random;

double seconds(const std::function<void()>& work, int repeat)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < repeat; ++i)
        work();
    return double(t.nsecsElapsed()) / 1e9 / repeat;
}

int feedAll(const QByteArray& bytes, qsizetype piece)
{
    qorComm::FrameDecoder d(qorComm::FrameDecoder::Mode::Scrambled);
    int results = 0;
    for (qsizetype pos = 0; pos < bytes.size(); pos += piece)
        results += int(d.Feed(bytes.mid(pos, piece)).size());
    return results;
}

// A text of about kLarge characters: `head`, `unit` repeated, `tail`.
QString shape(const QString& head, const std::function<QString(qsizetype)>& unit, const QString& tail)
{
    QString xml = head;
    xml.reserve(kLarge + 64);
    for (qsizetype i = 0; xml.size() + tail.size() < kLarge; ++i)
        xml += unit(i);
    return xml + tail;
}

QString repeated(const QString& head, const QString& unit, const QString& tail)
{
    return shape(
        head, [&](qsizetype) { return unit; }, tail);
}

// The same keys for every reply: equal texts scramble to equal lengths.
QByteArray scrambled(const QString& xml)
{
    g_random = FixedRandom();
    return qorSecurity::Encipher(xml);
}

QByteArray framedReply(const QString& xml)
{
    g_random = FixedRandom();
    QByteArray out;
    for (const QByteArray& p : qorComm::SplitPackage(qorSecurity::Encipher(xml)))
        out += p;
    return out;
}

QByteArray garbage(bool zeros)
{
    QList<quint32> words(kWire / 4);
    QRandomGenerator(5).fillRange(words.data(), words.size());
    QByteArray bytes(reinterpret_cast<const char*>(words.constData()), words.size() * 4);
    if (!zeros)
        bytes.replace('\0', '\x01');
    return bytes;
}

struct Outcome {
    int documents = 0;
    int errors = 0;
};

// The bytes through a decoder, in pieces; the best of three runs.
double secondsToRead(const QByteArray& bytes, qorComm::FrameDecoder::Mode mode, Outcome& outcome)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        outcome = Outcome();
        QElapsedTimer t;
        t.start();
        qorComm::FrameDecoder d(mode);
        for (qsizetype pos = 0; pos < bytes.size(); pos += kPiece)
            for (const auto& r : d.Feed(bytes.mid(pos, kPiece), 0)) {
                outcome.documents += r.error ? 0 : 1;
                outcome.errors += r.error ? 1 : 0;
            }
        best = std::min(best, double(t.nsecsElapsed()) / 1e9);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const OwnSettings settings;
    qorSecurity::SetRandomSource(&g_random);
    bool pass = true;

    // Junk: every length up to the decoder's bound is a candidate.
    QRandomGenerator gen(1);
    QByteArray junk;
    for (qsizetype i = 0; i < qorComm::FrameDecoder::kMaxUnframed; ++i)
        junk += char(gen.bounded(256));
    volatile qsizetype sink = 0;
    const double naive = seconds(
        [&] {
            for (qsizetype len = 1; len <= junk.size(); ++len)
                if (const auto text = qorSecurity::Unscramble(junk.first(len)))
                    sink = sink + text->size();
        },
        1);
    const double whole = seconds([&] { sink = sink + feedAll(junk, junk.size()); }, 5);
    const double pieces = seconds([&] { sink = sink + feedAll(junk, 1460); }, 5);
    const double junkRatio = std::max(whole, pieces) / naive;
    const bool junkPass = junkRatio <= kJunkTarget;
    pass = pass && junkPass;
    std::printf("frames_junk_16k_one_arrival_ms %.2f\n", whole * 1e3);
    std::printf("frames_junk_16k_in_packets_ms %.2f\n", pieces * 1e3);
    std::printf("frames_junk_naive_search_ms %.2f\n", naive * 1e3);
    std::printf("frames_junk_vs_naive_ratio %.4f (target <= %.1f) %s\n", junkRatio, kJunkTarget,
                junkPass ? "PASS" : "FAIL");

    // A framed reply of 1 MiB.
    QString xml = QStringLiteral("<costs>");
    while (xml.size() < 1024 * 1024)
        xml += QStringLiteral("<av sr=\"%1\">0.%2</av>").arg(1 + xml.size() % 21).arg(xml.size());
    xml += QStringLiteral("</costs>");
    QByteArray framed;
    for (const QByteArray& p : qorComm::SplitPackage(qorSecurity::Encipher(xml)))
        framed += p;
    const QByteArray payload = qorSecurity::Encipher(xml);
    if (framed.isEmpty() || feedAll(framed, 65536) != 1) {
        std::fprintf(stderr, "bench_serverframes: the framed reply is not read\n");
        return 1;
    }
    const double reading = seconds(
        [&] {
            QDomDocument doc;
            sink = sink + (doc.setContent(*qorSecurity::Unscramble(payload)) ? 1 : 0);
        },
        5);
    const double decoding = seconds([&] { sink = sink + feedAll(framed, 65536); }, 5);
    const double framedRatio = decoding / reading;
    const bool framedPass = framedRatio <= kFramedTarget;
    pass = pass && framedPass;
    std::printf("frames_1m_framed_ms %.2f\n", decoding * 1e3);
    std::printf("frames_1m_one_reading_and_parse_ms %.2f\n", reading * 1e3);
    std::printf("frames_framed_vs_one_reading_ratio %.2f (target <= %.1f) %s\n", framedRatio, kFramedTarget,
                framedPass ? "PASS" : "FAIL");

    // Replies of 16 MiB, shape by shape.
    using Mode = qorComm::FrameDecoder::Mode;

    const QString flat = shape(
        QStringLiteral("<costs>"),
        [](qsizetype i) { return QStringLiteral("<av sr=\"%1\">0.%2</av>").arg(1 + i % 21).arg(i % 100000); },
        QStringLiteral("</costs>"));
    Outcome flatOutcome;
    const QByteArray flatBytes = framedReply(flat);
    const double flatSeconds = secondsToRead(flatBytes, Mode::Scrambled, flatOutcome);
    if (flatOutcome.documents != 1 || flatOutcome.errors != 0) {
        std::fprintf(stderr, "bench_serverframes: the flat reply is not read\n");
        return 1;
    }
    std::printf("replies_16m_flat_ms %.1f (%lld bytes)\n", flatSeconds * 1e3, static_cast<long long>(flatBytes.size()));

    struct Shape {
        const char* name;
        QByteArray bytes;
        Mode mode;
    };
    const QString deep = QString(QStringLiteral("<a>")).repeated(int(kLarge / 7)) +
                         QString(QStringLiteral("</a>")).repeated(int(kLarge / 7));
    QList<Shape> shapes;
    shapes << Shape{"nested", framedReply(deep), Mode::Scrambled};
    shapes << Shape{"nested_unframed", scrambled(deep), Mode::Scrambled};
    {
        QByteArray plain = deep.toLatin1();
        shapes << Shape{"nested_plain_unframed", plain, Mode::Plain};
    }
    shapes << Shape{"one_text",
                    framedReply(repeated(QStringLiteral("<feedback type=\"login\">"), QStringLiteral("x"),
                                         QStringLiteral("</feedback>"))),
                    Mode::Scrambled};
    shapes << Shape{
        "one_attribute",
        framedReply(repeated(QStringLiteral("<feedback type=\""), QStringLiteral("x"), QStringLiteral("\"/>"))),
        Mode::Scrambled};
    shapes << Shape{"many_attributes",
                    framedReply(shape(
                        QStringLiteral("<costs"), [](qsizetype i) { return QStringLiteral(" a%1=\"1\"").arg(i); },
                        QStringLiteral("/>"))),
                    Mode::Scrambled};
    shapes << Shape{
        "tiny_elements",
        framedReply(repeated(QStringLiteral("<costs>"), QStringLiteral("<x/>"), QStringLiteral("</costs>"))),
        Mode::Scrambled};
    shapes << Shape{
        "comments",
        framedReply(repeated(QStringLiteral("<costs>"), QStringLiteral("<!--c-->"), QStringLiteral("</costs>"))),
        Mode::Scrambled};
    shapes << Shape{"character_references",
                    framedReply(repeated(QStringLiteral("<feedback type=\"login\">"), QStringLiteral("&amp;&#65;"),
                                         QStringLiteral("</feedback>"))),
                    Mode::Scrambled};
    shapes << Shape{"long_name", framedReply(repeated(QStringLiteral("<c"), QStringLiteral("x"), QStringLiteral("/>"))),
                    Mode::Scrambled};
    shapes << Shape{"garbage", garbage(true), Mode::Scrambled};
    shapes << Shape{"garbage_plain", garbage(true), Mode::Plain};
    {
        const QByteArray bytes = garbage(false);
        shapes << Shape{"garbage_framed",
                        scrambled(QStringLiteral("<feedback type='ordinal' qty='%1'/>").arg(bytes.size() - 1)) + bytes,
                        Mode::Scrambled};
    }

    double worst = 0;
    const char* worstName = "";
    for (const Shape& s : shapes) {
        Outcome outcome;
        const double seconds = secondsToRead(s.bytes, s.mode, outcome);
        std::printf("replies_16m_%s_ms %.1f (%lld bytes, %d read, %d refused)\n", s.name, seconds * 1e3,
                    static_cast<long long>(s.bytes.size()), outcome.documents, outcome.errors);
        if (seconds > worst) {
            worst = seconds;
            worstName = s.name;
        }
    }
    const double ratio = worst / flatSeconds;
    const bool shapePass = ratio <= kShapeTarget;
    pass = pass && shapePass;
    std::printf("replies_worst_shape %s\n", worstName);
    std::printf("replies_worst_shape_vs_flat_ratio %.2f (target <= %.1f) %s\n", ratio, kShapeTarget,
                shapePass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
