// The client's reading of a server reply of 16 MiB, shape by shape, against a
// flat reply of the same size (a costs reply of one element after another):
// whatever its shape, a reply is read or refused in about the time of the
// flat one. Each reply comes as a socket gives it, in pieces of 64 KiB, and
// is taken through the frame decoder to the typed reply.
// Usage: bench_serverreplies

#include "qorCommFraming.h"
#include "qorCommReceive.h"
#include "qorSecurity.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Bytes on the wire: the longest framed reply the client takes. A text
// scrambles to at most 4/3 of its length, plus a few bytes.
constexpr qsizetype kWire = qorComm::FrameDecoder::kMaxFramed;
constexpr qsizetype kSize = kWire * 3 / 4 - 1024;
constexpr qsizetype kPiece = 64 * 1024;
constexpr double kTarget = 2.0; // the worst shape at most twice the flat reply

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

// A text of about kSize characters: `head`, `unit` repeated, `tail`.
QString shape(const QString& head, const std::function<QString(qsizetype)>& unit, const QString& tail)
{
    QString xml = head;
    xml.reserve(kSize + 64);
    for (qsizetype i = 0; xml.size() + tail.size() < kSize; ++i)
        xml += unit(i);
    return xml + tail;
}

QString repeated(const QString& head, const QString& unit, const QString& tail)
{
    return shape(head, [&](qsizetype) { return unit; }, tail);
}

FixedRandom g_random;

// The same keys for every reply: equal texts scramble to equal lengths.
QByteArray scrambled(const QString& xml)
{
    g_random = FixedRandom();
    return qorSecurity::Encipher(xml);
}

QByteArray framed(const QString& xml)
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
    // Settings of its own: the messages are scrambled, as by default.
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    qorSecurity::SetRandomSource(&g_random);
    using Mode = qorComm::FrameDecoder::Mode;

    const QString flat =
        shape(QStringLiteral("<costs>"),
              [](qsizetype i) { return QStringLiteral("<av sr=\"%1\">0.%2</av>").arg(1 + i % 21).arg(i % 100000); },
              QStringLiteral("</costs>"));
    Outcome flatOutcome;
    const QByteArray flatBytes = framed(flat);
    const double flatSeconds = secondsToRead(flatBytes, Mode::Scrambled, flatOutcome);
    if (flatOutcome.documents != 1 || flatOutcome.errors != 0) {
        std::fprintf(stderr, "bench_serverreplies: the flat reply is not read\n");
        return 1;
    }
    std::printf("replies_16m_flat_ms %.1f (%lld bytes)\n", flatSeconds * 1e3, static_cast<long long>(flatBytes.size()));

    struct Shape {
        const char* name;
        QByteArray bytes;
        Mode mode;
    };
    const QString deep = QString(QStringLiteral("<a>")).repeated(int(kSize / 7)) +
                         QString(QStringLiteral("</a>")).repeated(int(kSize / 7));
    QList<Shape> shapes;
    shapes << Shape{"nested", framed(deep), Mode::Scrambled};
    shapes << Shape{"nested_unframed", scrambled(deep), Mode::Scrambled};
    {
        QByteArray plain = deep.toLatin1();
        shapes << Shape{"nested_plain_unframed", plain, Mode::Plain};
    }
    shapes << Shape{"one_text",
                    framed(repeated(QStringLiteral("<feedback type=\"login\">"), QStringLiteral("x"),
                                    QStringLiteral("</feedback>"))),
                    Mode::Scrambled};
    shapes << Shape{"one_attribute",
                    framed(repeated(QStringLiteral("<feedback type=\""), QStringLiteral("x"), QStringLiteral("\"/>"))),
                    Mode::Scrambled};
    shapes << Shape{"many_attributes",
                    framed(shape(
                        QStringLiteral("<costs"), [](qsizetype i) { return QStringLiteral(" a%1=\"1\"").arg(i); },
                        QStringLiteral("/>"))),
                    Mode::Scrambled};
    shapes << Shape{"tiny_elements",
                    framed(repeated(QStringLiteral("<costs>"), QStringLiteral("<x/>"), QStringLiteral("</costs>"))),
                    Mode::Scrambled};
    shapes << Shape{"comments",
                    framed(repeated(QStringLiteral("<costs>"), QStringLiteral("<!--c-->"), QStringLiteral("</costs>"))),
                    Mode::Scrambled};
    shapes << Shape{"character_references",
                    framed(repeated(QStringLiteral("<feedback type=\"login\">"), QStringLiteral("&amp;&#65;"),
                                    QStringLiteral("</feedback>"))),
                    Mode::Scrambled};
    shapes << Shape{"long_name", framed(repeated(QStringLiteral("<c"), QStringLiteral("x"), QStringLiteral("/>"))),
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
    const bool pass = ratio <= kTarget;
    std::printf("replies_worst_shape %s\n", worstName);
    std::printf("replies_worst_shape_vs_flat_ratio %.2f (target <= %.1f) %s\n", ratio, kTarget, pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
