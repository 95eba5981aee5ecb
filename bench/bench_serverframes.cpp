// The client's frame decoder on what the central server may send, against a
// bare reading of the same bytes:
// - 16 KiB of bytes that make no reply, in one arrival and in pieces of a
//   network packet, against the naive search that reads every length whole;
// - a framed reply of 1 MiB in pieces of 64 KiB, against one reading of its
//   payload and one parse of its text.
// Usage: bench_serverframes

#include "qorCommFraming.h"
#include "qorCommReceive.h"
#include "qorSecurity.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr double kJunkTarget = 0.1;   // the decoder at most a tenth of the naive search
constexpr double kFramedTarget = 2.0; // at most twice one reading and parse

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Settings of its own: the messages are scrambled, as by default.
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    FixedRandom random;
    qorSecurity::SetRandomSource(&random);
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
    return pass ? 0 : 1;
}
