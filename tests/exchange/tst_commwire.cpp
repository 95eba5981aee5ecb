// The bytes between the client and the central server: scrambling, the
// packages of a message and the pump, and the frame decoder fed the way TCP
// delivers bytes.

#include "ChosenKeys.h"
#include "CutShort.h"
#include "TestEnv.h"

#include "cp1252.h"
#include "qorCommFraming.h"
#include "qorCommReceive.h"
#include "qorCommSearch.h"
#include "qorCommWaiting.h"
#include "qorSecurity.h"
#include "qorSettings.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace qorComm;

namespace {

class ScriptedRandom final : public qorSecurity::RandomSource {
public:
    QList<double> values;
    int used = 0;
    double next() override { return used < values.size() ? values.at(used++) : 0.5; }
};

class SeededRandom final : public qorSecurity::RandomSource {
public:
    QRandomGenerator gen{42};
    double next() override { return gen.generateDouble(); }
};

class FakeSocket final : public SocketPort {
public:
    int st = 7;
    QList<QByteArray> written;
    int state() const override { return st; }
    void write(const QByteArray& bytes) override { written << bytes; }
};

QList<int> bytesOf(const QByteArray& b)
{
    QList<int> out;
    for (const char c : b)
        out << quint8(c);
    return out;
}

QByteArray someBytes(qsizetype n)
{
    QByteArray b(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char(33 + i % 200);
    return b;
}

// A reply as a server frames it: header, slices with trailing zeros.
QByteArray framed(const QString& xml)
{
    QByteArray out;
    for (const QByteArray& p : SplitPackage(qorSecurity::Encipher(xml)))
        out += p;
    return out;
}

} // namespace

class TestCommWire : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { qorSecurity::SetRandomSource(nullptr); }
    void goldenVector();
    void roundTrip();
    void redrawnKeysKeepBytesAboveZero();
    void decipherOfGarbage_data();
    void decipherOfGarbage();
    void scrambleText_data();
    void scrambleText();
    void plainMode();
    void splitPackage_data();
    void splitPackage();
    void pump();
    void decoderEveryTwoChunkSplit();
    void decoderByteByByteAndCoalesced();
    void decoderHostile_data();
    void decoderHostile();
    void decoderStale();
    void decoderMessageWhoseLastByteCanBeCutOff_data();
    void decoderMessageWhoseLastByteCanBeCutOff();
    void decoderRepliesEndingInBlanks_data();
    void decoderRepliesEndingInBlanks();
    void decoderRefusedHeaderBetweenReplies_data();
    void decoderRefusedHeaderBetweenReplies();
    void decoderReplyAfterARefusalInPieces();
    void decoderOneHugeArrival_data();
    void decoderOneHugeArrival();
    void decoderStreams_data();
    void decoderStreams();
    void decoderPeerThatCountsTheLength_data();
    void decoderPeerThatCountsTheLength();
    void decoderPeerThatCountsTheLengthBeforeAReplyThatCompletesIt();
    void decoderPayloadWhoseLastByteComesLater();
    void decoderDepth_data();
    void decoderDepth();
    void decoderJunkIsRefusedOnce_data();
    void decoderJunkIsRefusedOnce();
    void decoderGivesTheBytesItRefused_data();
    void decoderGivesTheBytesItRefused();
    void searchAgreesWithTheFullReading();
    void decoderReadingRefutedInFull_data();
    void decoderReadingRefutedInFull();
    void decoderBytesThatReadInManyWays_data();
    void decoderBytesThatReadInManyWays();
    void decoderFramedReplyBehindAHeaderEndingInBlanks_data();
    void decoderFramedReplyBehindAHeaderEndingInBlanks();
    void waitingBytesDateEachPiece();
    void replyReader_data();
    void replyReader();
};

void TestCommWire::goldenVector()
{
    TestEnv env(TestEnv::NoDatabase);
    ScriptedRandom r;
    r.values = {0.1,   0.5,   0.9,   0.2,   0.6,  0.137, 0.274, 0.411, 0.548, 0.685,
                0.822, 0.959, 0.096, 0.233, 0.37, 0.507, 0.644, 0.781, 0.918, 0.055};
    qorSecurity::SetRandomSource(&r);
    const QByteArray c = qorSecurity::Encipher(QStringLiteral("<login/>"));
    QCOMPARE(bytesOf(c), (QList<int>{185, 215, 246, 54,  85,  115, 146, 176, 206, 237, 45, 63, 63, 118,
                                     129, 94,  3,   113, 123, 124, 113, 10,  65,  155, 18, 72, 52, 153}));
    QCOMPARE(r.used, 20);
    QCOMPARE(qorSecurity::Decipher(c), std::optional<QString>(QStringLiteral("<login/>")));
    QCOMPARE(qorSecurity::RoundKey(10.5), 10);
    QCOMPARE(qorSecurity::RoundKey(11.5), 12);
}

void TestCommWire::roundTrip()
{
    TestEnv env(TestEnv::NoDatabase);
    SeededRandom r;
    qorSecurity::SetRandomSource(&r);
    QRandomGenerator gen(7);
    for (int n = 0; n < 300; ++n) {
        const int length = 7 + int(gen.bounded(200));
        QString text;
        for (int i = 0; i < length; ++i) {
            // ASCII, and the upper half of the code page in every third text.
            const int code = n % 3 == 0 ? 32 + int(gen.bounded(224)) : 32 + int(gen.bounded(95));
            text += QChar(code >= 128 && code < 160 ? 0x20AC : code);
        }
        const QByteArray c = qorSecurity::Encipher(text);
        QVERIFY(!c.isEmpty());
        QVERIFY(!c.contains('\0'));
        QCOMPARE(qorSecurity::Decipher(c), std::optional<QString>(text));
    }
    QVERIFY(qorSecurity::Encipher(QStringLiteral("short")).isEmpty());
    QVERIFY(qorSecurity::Encipher(QString::fromUtf8("Ωmega text")).isEmpty());
}

void TestCommWire::redrawnKeysKeepBytesAboveZero()
{
    TestEnv env(TestEnv::NoDatabase);
    // ÿ (255) at position 0 with k1 = 1 would give 0: k1 is drawn again.
    ScriptedRandom r;
    r.values = {0.0, 0.5, 0.5, 0.3, 0.5, 0.5, 0.1, 0.1};
    qorSecurity::SetRandomSource(&r);
    const QString text = QString::fromUtf8("ÿabcdefgh");
    const QByteArray c = qorSecurity::Encipher(text);
    QVERIFY(!c.contains('\0'));
    QCOMPARE(qorSecurity::Decipher(c), std::optional<QString>(text));
}

void TestCommWire::decipherOfGarbage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte") << QByteArray("\x05");
    QTest::newRow("shorter than its fillers") << QByteArray("abc\xff");
    QTest::newRow("too few bytes for the keys") << QByteArray("abcdefghijkl\x01");
    QTest::newRow("zeros") << QByteArray(40, '\0');
}

void TestCommWire::decipherOfGarbage()
{
    TestEnv env(TestEnv::NoDatabase);
    QFETCH(QByteArray, bytes);
    QVERIFY(!qorSecurity::Decipher(bytes).has_value());
}

void TestCommWire::scrambleText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("codes"); // empty: refused
    QTest::newRow("Op") << "Op" << QList<int>{138, 172};
    QTest::newRow("ABC") << "ABC" << QList<int>{124, 126, 128};
    QTest::newRow("above 123") << "~|" << QList<int>{116, 114};
    QTest::newRow("empty") << "" << QList<int>{};
    QTest::newRow("z at 76 passes 255") << QString(75, QLatin1Char('a')) + "z" << QList<int>{};
    QTest::newRow("outside the code page") << QString::fromUtf8("Ω") << QList<int>{};
}

void TestCommWire::scrambleText()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, codes);
    const std::optional<QString> s = qorSecurity::ScrambleText(text);
    if (codes.isEmpty() && !text.isEmpty()) {
        QVERIFY(!s.has_value());
        return;
    }
    QVERIFY(s.has_value());
    QByteArray bytes;
    QVERIFY(cp1252::Encode(*s, bytes));
    QCOMPARE(bytesOf(bytes), codes);
    // "z" at 75 still fits (122 + 75 + 58 = 255).
    QVERIFY(qorSecurity::ScrambleText(QString(74, QLatin1Char('a')) + "z").has_value());
}

void TestCommWire::plainMode()
{
    TestEnv env(TestEnv::NoDatabase);
    qorSettings::SaveSetting(QLatin1String(qorSettings::kSecure), QStringLiteral("n"));
    const QString text = QStringLiteral("<feedback type=\"login\">ok</feedback>");
    QCOMPARE(qorSecurity::Encipher(text), text.toLatin1());
    QCOMPARE(qorSecurity::Decipher(text.toLatin1()), std::optional<QString>(text));
    QCOMPARE(env.ui.events.last().kind, QStringLiteral("SetSecurityText"));
    QCOMPARE(env.ui.events.last().text, QStringLiteral("UNSECURE"));
    qorSettings::SaveSetting(QLatin1String(qorSettings::kSecure), QStringLiteral("y"));
    qorSecurity::Encipher(text);
    QCOMPARE(env.ui.events.last().text, QString());
}

void TestCommWire::splitPackage_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("0") << 0 << QList<int>{1};
    QTest::newRow("4095") << 4095 << QList<int>{4096};
    QTest::newRow("4096") << 4096 << QList<int>{4096, 2};
    QTest::newRow("8190") << 8190 << QList<int>{4096, 4096};
    QTest::newRow("8191") << 8191 << QList<int>{4096, 4096, 2};
    QTest::newRow("12285") << 12285 << QList<int>{4096, 4096, 4096};
    QTest::newRow("12286") << 12286 << QList<int>{4096, 4096, 4096, 2};
}

void TestCommWire::splitPackage()
{
    TestEnv env(TestEnv::NoDatabase);
    qorSettings::SaveSetting(QLatin1String(qorSettings::kSecure), QStringLiteral("n"));
    QFETCH(int, n);
    QFETCH(QList<int>, sizes);
    const QByteArray message = someBytes(n + 1);
    const QList<QByteArray> p = SplitPackage(message);
    QCOMPARE(p.first(), QStringLiteral("<feedback type='ordinal' qty='%1'/>").arg(n).toLatin1());
    QList<int> got;
    QByteArray joined;
    for (int i = 1; i < p.size(); ++i) {
        got << int(p.at(i).size());
        // Every slice after the first ends in one 0x00, and only there.
        if (i > 1) {
            QCOMPARE(p.at(i).back(), '\0');
            joined += p.at(i).chopped(1);
        } else {
            joined += p.at(i);
        }
        QVERIFY(!p.at(i).chopped(i > 1 ? 1 : 0).contains('\0'));
    }
    QCOMPARE(got, sizes);
    QCOMPARE(joined, message);
    QVERIFY(SplitPackage(QByteArray()).isEmpty());
}

void TestCommWire::pump()
{
    TestEnv env(TestEnv::NoDatabase);
    qorSettings::SaveSetting(QLatin1String(qorSettings::kSecure), QStringLiteral("n"));
    FakeSocket socket;
    ResetSendBuffers(2);
    QVERIFY(SendToServer(QString(5000, QLatin1Char('x')), &socket));
    QVERIFY(SendToServer(QStringLiteral("<second message/>"), &socket));
    QVERIFY(!SendToServer(QString(), &socket));
    // Not connected: nothing leaves, nothing is lost.
    socket.st = 0;
    for (int i = 0; i < 3; ++i)
        FlushData();
    QVERIFY(socket.written.isEmpty());
    socket.st = 7;
    for (int tick = 1; tick <= 8; ++tick) {
        FlushData();
        QVERIFY(socket.written.size() <= tick);
    }
    // One package per tick, the first message whole before the second.
    QCOMPARE(socket.written.size(), 5);
    QCOMPARE(socket.written.at(0), QByteArray("<feedback type='ordinal' qty='4999'/>"));
    QCOMPARE(socket.written.at(1).size(), 4096);
    QCOMPARE(socket.written.at(2).size(), 905);
    QCOMPARE(socket.written.at(3), QByteArray("<feedback type='ordinal' qty='16'/>"));
    QCOMPARE(socket.written.at(4), QByteArray("<second message/>"));
    for (const QByteArray& w : socket.written)
        QVERIFY(!w.isEmpty());
    // The queue empties itself once everything has gone.
    for (int i = 0; i < 15; ++i)
        SendToServer(QStringLiteral("<m/>"), &socket), FlushData(), FlushData(), FlushData();
    for (int i = 0; i < 5; ++i)
        FlushData();
    QVERIFY(gSendBuffers.size() <= 12);
}

void TestCommWire::decoderEveryTwoChunkSplit()
{
    TestEnv env(TestEnv::NoDatabase);
    SeededRandom r;
    qorSecurity::SetRandomSource(&r);
    QString xml = QStringLiteral("<costs>");
    for (int s = 1; s <= 16; ++s)
        xml += QStringLiteral("<av sr=\"%1\">0.%1234</av><bs sr=\"%1\">0.%1</bs>").arg(s);
    xml += QStringLiteral("</costs>");
    const QByteArray stream = framed(xml);
    QVERIFY(stream.size() > 600);
    for (qsizetype cut = 1; cut < stream.size(); ++cut) {
        FrameDecoder d;
        QList<FrameDecoder::Result> out = d.Feed(stream.first(cut));
        out += d.Feed(stream.sliced(cut));
        QCOMPARE(out.size(), 1);
        QVERIFY(!out.first().error);
        QCOMPARE(out.first().xml, xml);
        QVERIFY(!d.HasPartial());
    }
}

void TestCommWire::decoderByteByByteAndCoalesced()
{
    TestEnv env(TestEnv::NoDatabase);
    SeededRandom r;
    qorSecurity::SetRandomSource(&r);
    QString big = QStringLiteral("<costs>");
    for (int s = 0; s < 400; ++s)
        big += QStringLiteral("<av sr=\"1\">%1.5</av>").arg(s);
    big += QStringLiteral("</costs>");
    const QString small = QStringLiteral("<feedback type=\"login\">ok</feedback>");
    // A framed reply of several slices, an unframed one, then the start of
    // another framed one.
    const QByteArray second = framed(big);
    const QByteArray stream = framed(big) + qorSecurity::Encipher(small) + second.first(second.size() / 2);
    FrameDecoder d;
    QList<FrameDecoder::Result> out;
    for (const char c : stream)
        out += d.Feed(QByteArray(1, c));
    QCOMPARE(out.size(), 2);
    QCOMPARE(out.at(0).xml, big);
    QCOMPARE(out.at(1).xml, small);
    QVERIFY(d.HasPartial());
    out = d.Feed(second.sliced(second.size() / 2));
    QCOMPARE(out.size(), 1);
    QCOMPARE(out.first().xml, big);

    // All at once.
    FrameDecoder whole;
    out = whole.Feed(framed(big) + qorSecurity::Encipher(small) + framed(small));
    QCOMPARE(out.size(), 3);
    QCOMPARE(out.at(2).xml, small);
}

void TestCommWire::decoderHostile_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("errors");
    QTest::newRow("random bytes") << "random" << 1;
    QTest::newRow("qty missing") << "<feedback type='ordinal'/>" << 1;
    QTest::newRow("qty abc") << "<feedback type='ordinal' qty='abc'/>" << 1;
    QTest::newRow("qty 0") << "<feedback type='ordinal' qty='0'/>" << 1;
    QTest::newRow("qty -5") << "<feedback type='ordinal' qty='-5'/>" << 1;
    QTest::newRow("qty huge") << "<feedback type='ordinal' qty='2147483647'/>" << 1;
    QTest::newRow("payload not a document") << "badpayload" << 1;
}

void TestCommWire::decoderHostile()
{
    TestEnv env(TestEnv::NoDatabase);
    QFETCH(QString, what);
    QFETCH(int, errors);
    SeededRandom r;
    qorSecurity::SetRandomSource(&r);
    FrameDecoder d;
    QList<FrameDecoder::Result> out;
    if (what == QLatin1String("random")) {
        QRandomGenerator gen(3);
        QByteArray junk;
        for (int i = 0; i < 17000; ++i)
            junk += char(1 + gen.bounded(255));
        out = d.Feed(junk);
    } else if (what == QLatin1String("badpayload")) {
        QByteArray payload = qorSecurity::Encipher(QStringLiteral("this is no xml at all"));
        out = d.Feed(
            qorSecurity::Encipher(QStringLiteral("<feedback type='ordinal' qty='%1'/>").arg(payload.size() - 1)) +
            payload);
    } else {
        out = d.Feed(qorSecurity::Encipher(what));
    }
    int errorCount = 0;
    for (const auto& o : out)
        errorCount += o.error ? 1 : 0;
    QCOMPARE(errorCount, errors);
    QVERIFY(!d.HasPartial());
    // A good reply after it is read.
    out = d.Feed(qorSecurity::Encipher(QStringLiteral("<feedback type=\"login\">ok</feedback>")));
    QCOMPARE(out.size(), 1);
    QVERIFY(!out.first().error);
}

void TestCommWire::decoderStale()
{
    TestEnv env(TestEnv::NoDatabase);
    FrameDecoder d;
    d.SetGraceMs(500);
    const QByteArray bytes = qorSecurity::Encipher(QStringLiteral("<feedback type=\"login\">ok</feedback>"));
    QVERIFY(d.Feed(bytes.first(10), 1000).isEmpty());
    QVERIFY(!d.Stale(1400));
    QVERIFY(d.Stale(1600));
}

void TestCommWire::decoderMessageWhoseLastByteCanBeCutOff_data()
{
    QTest::addColumn<bool>("inFrame"); // the first reply framed: its header is the message cut off
    QTest::addColumn<bool>("split");   // the first read ends before the byte cut off
    QTest::newRow("unframed, then another, in one read") << false << false;
    QTest::newRow("unframed, the read ending before its last byte") << false << true;
    QTest::newRow("framed, then another, in one read") << true << false;
    QTest::newRow("framed, the read ending before its header's last byte") << true << true;
}

// Drawing 0.5 every time gives keys 10, 128 and 128 and fillers 144: the
// fourth key follows a filler when the text has 4n + 1 characters, and the
// message without its last byte unscrambles to the same text. The decoder
// takes the message whole, and the reply that follows is read too.
void TestCommWire::decoderMessageWhoseLastByteCanBeCutOff()
{
    QFETCH(bool, inFrame);
    QFETCH(bool, split);
    TestEnv env(TestEnv::NoDatabase);
    ScriptedRandom r; // 0.5 every time
    qorSecurity::SetRandomSource(&r);
    QString xml = QStringLiteral("<assets><as sr=\"17\">100</as></assets>"); // 37 characters
    if (inFrame) {
        // Long enough for a length of four digits: a header of 37 characters.
        xml = QStringLiteral("<costs>");
        for (int s = 0; s < 60; ++s)
            xml += QStringLiteral("<av sr=\"1\">%1.5</av>").arg(s);
        xml += QStringLiteral("</costs>");
    }
    const QByteArray scrambled = qorSecurity::Encipher(xml);
    const QByteArray first = inFrame ? framed(xml) : scrambled;
    const QByteArray message = inFrame ? SplitPackage(scrambled).first() : scrambled;
    const QString cutOff =
        inFrame ? QStringLiteral("<feedback type='ordinal' qty='%1'/>").arg(scrambled.size() - 1) : xml;
    QCOMPARE(qorSecurity::Unscramble(message.chopped(1)), std::optional<QString>(cutOff));
    const QString next = QStringLiteral("<feedback type=\"login\">1049</feedback>");
    const QByteArray stream = first + qorSecurity::Encipher(next);

    FrameDecoder d;
    const qsizetype at = split ? message.size() - 1 : stream.size();
    QList<FrameDecoder::Result> out = d.Feed(stream.first(at));
    out += d.Feed(stream.sliced(at));
    QCOMPARE(out.size(), 2);
    QVERIFY(!out.at(0).error);
    QCOMPARE(out.at(0).xml, xml);
    QVERIFY(!out.at(1).error);
    QCOMPARE(out.at(1).xml, next);
    QVERIFY(!d.HasPartial());
}

namespace {

// Replies of several kinds and lengths, the i-th of them.
QString sampleReply(int i)
{
    switch (i % 4) {
    case 0:
        return QStringLiteral("<feedback type=\"login\">ok</feedback>");
    case 1:
        return QStringLiteral("<feedback type=\"dataset\">%1</feedback>").arg(1040 + i % 50);
    case 2: {
        QString xml = QStringLiteral("<costs>");
        for (int s = 1; s <= 1 + i % 5; ++s)
            xml += QStringLiteral("<av sr=\"%1\">0.%2</av>").arg(s).arg(i);
        return xml + QStringLiteral("</costs>");
    }
    default:
        return QStringLiteral("<syncSet><country cn_iso_code=\"C%1\" cn_iso_ccy=\"EUR\"/></syncSet>").arg(i % 100);
    }
}

} // namespace

void TestCommWire::decoderRepliesEndingInBlanks_data()
{
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("how");
    const QStringList hows{
        "alone",       "three in one piece", "last bytes with the next", "last bytes alone", "framed, then another",
        "cut anywhere"};
    const QList<QPair<const char*, QString>> tails{
        {"CR LF", "\r\n"}, {"LF", "\n"}, {"a blank", " "}, {"blanks and CR LF", "  \r\n"}, {"two CR LF", "\r\n\r\n"}};
    for (const auto& t : tails)
        for (const QString& how : hows)
            QTest::addRow("%s, %s", t.first, qPrintable(how)) << t.second << how;
}

// A server may end its document with a line end or blanks after the root.
// Such a message also reads as itself cut a few bytes short; the decoder
// takes it whole all the same, alone, several in one piece, or with its
// last bytes in a later piece, and the reply after it is read right.
void TestCommWire::decoderRepliesEndingInBlanks()
{
    QFETCH(QString, tail);
    QFETCH(QString, how);
    TestEnv env(TestEnv::NoDatabase);
    SeededRandom r;
    r.gen.seed(uint(qHash(tail) ^ qHash(how)));
    qorSecurity::SetRandomSource(&r);
    const QString next = QStringLiteral("<feedback type=\"login\">1049</feedback>");
    int cutShort = 0; // messages that read as themselves cut short
    for (int i = 0; i < 300; ++i) {
        const QString xml = sampleReply(i);
        const QByteArray m1 = qorSecurity::Encipher(xml + tail);
        cutShort += ReadsCutShort(m1, xml) ? 1 : 0;
        const QByteArray m2 = qorSecurity::Encipher(sampleReply(i + 1) + tail);
        const QByteArray m3 = qorSecurity::Encipher(next);
        FrameDecoder d;
        QList<FrameDecoder::Result> out;
        QStringList wanted{xml, sampleReply(i + 1), next};
        if (how == QLatin1String("alone")) {
            out = d.Feed(m1);
            QCOMPARE(out.size(), 1);
            QCOMPARE(out.first().bytes, m1); // its bytes all taken
            QVERIFY(!d.HasPartial());
            QVERIFY(d.Unfinished().isEmpty());
            out += d.Feed(m2);
            out += d.Feed(m3);
        } else if (how == QLatin1String("three in one piece")) {
            out = d.Feed(m1 + m2 + m3);
            QCOMPARE(out.size(), 3);
            QCOMPARE(out.at(0).bytes, m1);
            QCOMPARE(out.at(1).bytes, m2);
        } else if (how == QLatin1String("last bytes with the next")) {
            const int cut = 1 + i % 3;
            out = d.Feed(m1.chopped(cut));
            out += d.Feed(m1.right(cut) + m2 + m3);
        } else if (how == QLatin1String("last bytes alone")) {
            const int cut = 1 + i % 3;
            out = d.Feed(m1.chopped(cut));
            out += d.Feed(m1.right(cut));
            QVERIFY(!d.HasPartial());
            out += d.Feed(m2);
            out += d.Feed(m3);
        } else if (how == QLatin1String("cut anywhere")) {
            const QByteArray stream = m1 + m2 + m3;
            const qsizetype a = (qsizetype(i) * 7919) % stream.size(), b = (qsizetype(i) * 104729) % stream.size();
            out = d.Feed(stream.first(qMin(a, b)));
            out += d.Feed(stream.sliced(qMin(a, b), qMax(a, b) - qMin(a, b)));
            out += d.Feed(stream.sliced(qMax(a, b)));
        } else {
            // A length header that ends in blanks, its payload, and another
            // reply, in one piece.
            const QByteArray body = qorSecurity::Encipher(xml);
            const QString header = QStringLiteral("<feedback type='ordinal' qty='%1'/>").arg(body.size() - 1);
            QByteArray stream = qorSecurity::Encipher(header + tail);
            cutShort += ReadsCutShort(stream, header);
            const QList<QByteArray> packages = SplitPackage(body);
            for (qsizetype p = 1; p < packages.size(); ++p)
                stream += packages.at(p);
            out = d.Feed(stream + m2 + m3);
        }
        QCOMPARE(out.size(), 3);
        for (int k = 0; k < 3; ++k) {
            QVERIFY2(!out.at(k).error, qPrintable(QStringLiteral("reply %1 of message %2").arg(k).arg(i)));
            QCOMPARE(out.at(k).xml, wanted.at(k));
        }
        QVERIFY(!d.HasPartial());
        QVERIFY(d.Unfinished().isEmpty());
    }
    // The row met the case it is about.
    QVERIFY(cutShort > 0);
}

namespace {

// A stream of replies as a server writes it, and where each reply's last
// byte lies.
struct Stream {
    QByteArray bytes;
    QStringList documents;
    QList<qsizetype> ends; // just past each reply's last byte
};

struct StreamShape {
    int framedEvery = 0;   // every n-th reply framed; 0: none
    QStringList tails;     // after the documents, in turn
    QStringList headTails; // after the length headers, in turn
    bool blankKeys = false;
};

QByteArray scrambledWith(const QString& text, BlankKeys* keys)
{
    if (keys)
        keys->restart();
    return qorSecurity::Encipher(text);
}

// Replies of several kinds and lengths, some long enough for several slices.
QString streamReply(int i)
{
    if (i % 7 == 5) {
        QString xml = QStringLiteral("<costs>");
        for (int s = 0; s < 1 + (i * 37) % 400; ++s)
            xml += QStringLiteral("<av sr=\"%1\">0.%2</av>").arg(1 + s % 16).arg(i + s);
        return xml + QStringLiteral("</costs>");
    }
    return sampleReply(i);
}

Stream buildStream(int count, const StreamShape& shape, int first = 0)
{
    BlankKeys keys;
    if (shape.blankKeys)
        qorSecurity::SetRandomSource(&keys);
    BlankKeys* k = shape.blankKeys ? &keys : nullptr;
    Stream s;
    for (int i = first; i < first + count; ++i) {
        const QString xml = streamReply(i);
        const QString tail = shape.tails.at(i % shape.tails.size());
        const QByteArray message = scrambledWith(xml + tail, k);
        if (shape.framedEvery > 0 && i % shape.framedEvery == 0) {
            const QString headTail = shape.headTails.at(i % shape.headTails.size());
            s.bytes += scrambledWith(
                QStringLiteral("<feedback type='ordinal' qty='%1'/>").arg(message.size() - 1) + headTail, k);
            const QList<QByteArray> packages = SplitPackage(message);
            for (qsizetype p = 1; p < packages.size(); ++p)
                s.bytes += packages.at(p);
            s.ends << s.bytes.size() - (packages.size() > 2 ? 1 : 0); // the last slice's 0x00 follows
        } else {
            s.bytes += message;
            s.ends << s.bytes.size();
        }
        s.documents << xml;
    }
    return s;
}

} // namespace

namespace {

// Seeds of streams, found by a search of 60,000, where a reply ending in
// blanks also reads longer, into the header after it, and a reading begun
// there is still open at the pause (for the count 0, "abc" and past the
// bound, three each).
const QList<quint32> kOpenAtThePause{8889, 12667, 21432, 10792, 10880, 40820, 2610, 17111, 23489};

} // namespace

void TestCommWire::decoderRefusedHeaderBetweenReplies_data()
{
    QTest::addColumn<QString>("qty");
    QTest::addColumn<int>("piece"); // 0: each arrival whole
    for (const QString& qty :
         {QStringLiteral("0"), QStringLiteral("abc"), QString::number(FrameDecoder::kMaxFramed + 1)})
        for (const int piece : {0, 1, 2})
            QTest::addRow("qty %s, %s", qPrintable(qty),
                          piece == 0   ? "whole arrivals"
                          : piece == 1 ? "1-byte pieces"
                                       : "2-byte pieces")
                << qty << piece;
}

// A reply, a length header the client refuses and a reply behind it in one
// arrival, a pause, then one more reply and a pause, with keys a server may
// choose and every tail: the reply before the header is read, the header
// refused once, the reply behind it read or dropped with it (where a piece
// begins with it), the reply after the pause read, and nothing is held at
// either pause.
void TestCommWire::decoderRefusedHeaderBetweenReplies()
{
    QFETCH(QString, qty);
    QFETCH(int, piece);
    TestEnv env(TestEnv::NoDatabase);
    const QStringList tails{QString(),
                            QStringLiteral("\r\n"),
                            QStringLiteral(" "),
                            QStringLiteral("\n"),
                            QStringLiteral("  \r\n"),
                            QStringLiteral("\t"),
                            QString(30, QLatin1Char(' '))};
    QList<quint32> seeds = kOpenAtThePause;
    for (quint32 seed = 1; seed <= 300; ++seed)
        seeds << seed * 2 + 1;

    for (const quint32 seed : seeds) {
        AnyKeys keys(seed);
        qorSecurity::SetRandomSource(&keys);
        QRandomGenerator g(seed);
        const QString a = sampleReply(int(g.bounded(40)));
        const QString aTail = tails.at(int(g.bounded(tails.size())));
        g.bounded(3); // the count, given by the row
        const QString headTail = tails.at(int(g.bounded(tails.size())));
        const QString b = sampleReply(int(g.bounded(40)));
        const QString c = sampleReply(int(g.bounded(40)));
        const QByteArray first =
            qorSecurity::Encipher(a + aTail) +
            qorSecurity::Encipher(QStringLiteral("<feedback type='ordinal' qty='%1'/>").arg(qty) + headTail) +
            qorSecurity::Encipher(b + tails.at(int(g.bounded(tails.size()))));
        const QByteArray second = qorSecurity::Encipher(c + tails.at(int(g.bounded(tails.size()))));
        FrameDecoder d(FrameDecoder::Mode::Scrambled);
        d.SetGraceMs(500);
        qint64 now = 1000;
        QStringList got;
        auto take = [&got](const QList<FrameDecoder::Result>& results) {
            for (const FrameDecoder::Result& r : results)
                got << (r.error ? QStringLiteral("refused") : r.xml);
        };
        const QString where = QStringLiteral("keys of seed %1").arg(seed);
        for (const QByteArray& arrival : {first, second}) {
            const qsizetype step = piece > 0 ? piece : arrival.size();
            for (qsizetype pos = 0; pos < arrival.size(); pos += step)
                take(d.Feed(arrival.mid(pos, step), now += 10));
            take(d.Settle(now += 1000));
            QVERIFY2(!d.HasPartial() && d.Unfinished().isEmpty() && !d.Stale(now + 1000), qPrintable(where));
        }
        const QStringList read{a, QStringLiteral("refused"), c};
        const QStringList readBehind{a, QStringLiteral("refused"), b, c};
        QVERIFY2(got == read || (piece > 0 && got == readBehind),
                 qPrintable(where + QStringLiteral(": ") + got.join(QStringLiteral(" | "))));
    }
}

// After a refused length header, a reply that begins the next arrival is
// read however the rest of it is cut.
void TestCommWire::decoderReplyAfterARefusalInPieces()
{
    TestEnv env(TestEnv::NoDatabase);
    SeededRandom r;
    qorSecurity::SetRandomSource(&r);
    const QByteArray header = qorSecurity::Encipher(QStringLiteral("<feedback type='ordinal' qty='0'/>"));
    const QString xml = sampleReply(2);
    const QByteArray reply = qorSecurity::Encipher(xml);
    for (qsizetype cut = 1; cut < reply.size(); ++cut) {
        FrameDecoder d;
        QStringList got;
        for (const QByteArray& arrival : {header, reply.first(cut), reply.sliced(cut)})
            for (const FrameDecoder::Result& result : d.Feed(arrival, 1000 + got.size()))
                got << (result.error ? QStringLiteral("refused") : result.xml);
        QCOMPARE(got, (QStringList{QStringLiteral("refused"), xml}));
        QVERIFY(!d.HasPartial());
    }
}

void TestCommWire::decoderOneHugeArrival_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("afterJunk"); // bytes that make no reply in an arrival before
    QTest::newRow("a root the client does not know") << "<a></a>" << false;
    QTest::newRow("feedback of a type the client ignores, after bytes that made no reply")
        << "<feedback type=\"n\"/>" << true;
}

// Hundreds of thousands of short replies in one arrival, as a socket holds
// them after a box was open a while: every one is given, in order, and
// reading them takes a bounded stack.
void TestCommWire::decoderOneHugeArrival()
{
    QFETCH(QString, xml);
    QFETCH(bool, afterJunk);
    TestEnv env(TestEnv::NoDatabase);
    SeededRandom r;
    qorSecurity::SetRandomSource(&r);
    constexpr int kReplies = 400000;
    // A thousand messages with keys of their own, again and again.
    QByteArray some;
    for (int i = 0; i < 1000; ++i)
        some += qorSecurity::Encipher(xml);
    const QByteArray bytes = some.repeated(kReplies / 1000);
    FrameDecoder d;
    qint64 now = 1000;
    QList<FrameDecoder::Result> out;
    if (afterJunk) {
        out = d.Feed(QByteArray("this is no reply at all, not even scrambled"), now);
        QCOMPARE(out.size(), 1);
        QVERIFY(out.first().error);
    }
    out = d.Feed(bytes, now += 10);
    QCOMPARE(out.size(), kReplies);
    for (const FrameDecoder::Result& result : std::as_const(out))
        if (result.error || result.xml != xml)
            QFAIL("a reply read wrong");
    QVERIFY(!d.HasPartial());
}

void TestCommWire::decoderStreams_data()
{
    QTest::addColumn<int>("streams");
    QTest::addColumn<int>("replies");
    QTest::addColumn<int>("piece"); // bytes a piece; 0: random lengths
    QTest::addColumn<int>("framedEvery");
    QTest::addColumn<QStringList>("tails");
    QTest::addColumn<QStringList>("headTails");
    QTest::addColumn<bool>("blankKeys");
    const QStringList none{QString()};
    const QStringList blanks{QStringLiteral("\r\n"), QString(), QStringLiteral("  \r\n"), QStringLiteral(" "),
                             QStringLiteral("\n")};
    const QStringList spaces{QString(200, QLatin1Char(' '))};
    for (const int piece : {1, 2, 0}) {
        const QByteArray cut = piece == 0 ? QByteArray("random pieces") : QByteArray::number(piece) + "-byte pieces";
        QTest::addRow("unframed, no tails, %s", cut.constData()) << 200 << 4 << piece << 0 << none << none << false;
        QTest::addRow("unframed, blank tails, %s", cut.constData())
            << 200 << 4 << piece << 0 << blanks << none << false;
        QTest::addRow("a third framed, no tails, %s", cut.constData())
            << 200 << 4 << piece << 3 << none << none << false;
        QTest::addRow("a third framed, blank tails, %s", cut.constData())
            << 200 << 4 << piece << 3 << blanks << blanks << false;
        QTest::addRow("all framed, blank tails, %s", cut.constData())
            << 200 << 4 << piece << 1 << blanks << blanks << false;
        QTest::addRow("1,000 replies, blank tails, %s", cut.constData())
            << 1 << 1000 << piece << 4 << blanks << blanks << false;
        QTest::addRow("200 spaces every blank of which may end a reading, %s", cut.constData())
            << 10 << 4 << piece << 3 << spaces << spaces << true;
    }
    QTest::newRow("1,000 replies, blank tails, one piece") << 1 << 1000 << 1 << 4 << blanks << blanks << false;
}

// Streams of replies as a server may write them, cut into pieces as TCP may
// deliver them: every reply is given once, in order, as soon as its last
// byte has come, and nothing is left waiting.
void TestCommWire::decoderStreams()
{
    QFETCH(int, streams);
    QFETCH(int, replies);
    QFETCH(int, piece);
    QFETCH(int, framedEvery);
    QFETCH(QStringList, tails);
    QFETCH(QStringList, headTails);
    QFETCH(bool, blankKeys);
    TestEnv env(TestEnv::NoDatabase);
    SeededRandom r;
    r.gen.seed(uint(qHash(QString::fromLatin1(QTest::currentDataTag()))));
    QRandomGenerator cuts(11);
    const bool whole = QByteArray(QTest::currentDataTag()).endsWith("one piece");
    for (int n = 0; n < streams; ++n) {
        qorSecurity::SetRandomSource(&r);
        const Stream s = buildStream(replies, StreamShape{framedEvery, tails, headTails, blankKeys}, n * replies);
        qorSecurity::SetRandomSource(&r);
        FrameDecoder d;
        QStringList got;
        qint64 now = 1000;
        for (qsizetype pos = 0; pos < s.bytes.size();) {
            const qsizetype len = whole ? s.bytes.size() : piece > 0 ? piece : 1 + qsizetype(cuts.bounded(200));
            const QByteArray bytes = s.bytes.mid(pos, len);
            pos += bytes.size();
            for (const FrameDecoder::Result& result : d.Feed(bytes, now += 10)) {
                if (result.error || got.size() == s.documents.size())
                    QFAIL(qPrintable(
                        QStringLiteral("stream %1: reply %2 refused or more than were sent").arg(n).arg(got.size())));
                QCOMPARE(result.xml, s.documents.at(got.size()));
                got << result.xml;
            }
            const qsizetype complete = std::upper_bound(s.ends.cbegin(), s.ends.cend(), pos) - s.ends.cbegin();
            if (got.size() < complete)
                QFAIL(qPrintable(QStringLiteral("stream %1: %2 replies given of %3 whose last byte has come")
                                     .arg(n)
                                     .arg(got.size())
                                     .arg(complete)));
        }
        QCOMPARE(got, s.documents);
        QVERIFY(!d.HasPartial());
        QVERIFY(d.Unfinished().isEmpty());
        QVERIFY(!d.Stale(now + 100000));
        QCOMPARE(d.Settle(now + 100000).size(), 0);
    }
}

void TestCommWire::decoderPeerThatCountsTheLength_data()
{
    QTest::addColumn<QString>("then"); // what follows the payload
    QTest::newRow("a pause") << "pause";
    QTest::newRow("the next reply, at once") << "next";
    QTest::newRow("the end of the connection") << "end";
}

// A peer that announces the payload's length where the highest index is
// meant sends one byte fewer than announced: the reply is read once that
// byte is known not to come, from the byte that follows or from a pause.
void TestCommWire::decoderPeerThatCountsTheLength()
{
    QFETCH(QString, then);
    TestEnv env(TestEnv::NoDatabase);
    SeededRandom r;
    qorSecurity::SetRandomSource(&r);
    QString xml = QStringLiteral("<costs>");
    for (int s = 1; s <= 300; ++s)
        xml += QStringLiteral("<av sr=\"%1\">0.%1</av>").arg(s);
    xml += QStringLiteral("</costs>");
    const QByteArray payload = qorSecurity::Encipher(xml);
    QList<QByteArray> packages = SplitPackage(payload);
    packages[0] = qorSecurity::Encipher(QStringLiteral("<feedback type='ordinal' qty='%1'/>").arg(payload.size()));
    QByteArray bytes;
    for (const QByteArray& p : packages)
        bytes += p;
    const QString ok = QStringLiteral("<feedback type=\"login\">ok</feedback>");
    FrameDecoder d;
    d.SetGraceMs(500);
    QVERIFY(d.Feed(bytes, 1000).isEmpty());
    QVERIFY(d.HasPartial());
    QVERIFY(d.Settle(1400).isEmpty());
    QList<FrameDecoder::Result> out;
    if (then == QLatin1String("pause"))
        out = d.Settle(1600);
    else if (then == QLatin1String("end"))
        out = d.Settle(FrameDecoder::kEnded);
    else
        out = d.Feed(qorSecurity::Encipher(ok), 1100);
    QCOMPARE(out.size(), then == QLatin1String("next") ? 2 : 1);
    QVERIFY(!out.first().error);
    QCOMPARE(out.first().xml, xml);
    if (then == QLatin1String("next"))
        QCOMPARE(out.at(1).xml, ok);
    QVERIFY(!d.HasPartial());
    QVERIFY(!d.Stale(5000));
}

// A peer that counts the length, followed at once by a reply whose first
// byte, taken for the payload's last, reads as the same document too: both
// ends are followed, and the bytes after them tell the payload's.
void TestCommWire::decoderPeerThatCountsTheLengthBeforeAReplyThatCompletesIt()
{
    TestEnv env(TestEnv::NoDatabase);
    SeededRandom r;
    qorSecurity::SetRandomSource(&r);
    const QString ok = QStringLiteral("<feedback type=\"login\">ok</feedback>");
    const QString next = sampleReply(3);
    QByteArray bytes;
    for (int i = 0; i < 100000 && bytes.isEmpty(); ++i) {
        const QByteArray payload = qorSecurity::Encipher(ok + QStringLiteral("\r\n"));
        const QByteArray after = framed(next);
        if (qorSecurity::Unscramble(payload + after.first(1)).value_or(QString()).trimmed() == ok)
            bytes = qorSecurity::Encipher(QStringLiteral("<feedback type='ordinal' qty='%1'/>").arg(payload.size())) +
                    payload + after;
    }
    QVERIFY(!bytes.isEmpty());
    for (const qsizetype piece : {bytes.size(), qsizetype(1)}) {
        FrameDecoder d;
        QStringList got;
        for (qsizetype pos = 0; pos < bytes.size(); pos += piece)
            for (const FrameDecoder::Result& result : d.Feed(bytes.mid(pos, piece), 1000 + pos))
                got << (result.error ? QStringLiteral("error") : result.xml);
        QCOMPARE(got, (QStringList{ok, next}));
        QVERIFY(!d.HasPartial());
    }
}

// A payload whose bytes, short of the last, already read as the same
// document: the reply waits for its last byte, which is not left over.
void TestCommWire::decoderPayloadWhoseLastByteComesLater()
{
    TestEnv env(TestEnv::NoDatabase);
    SeededRandom r;
    qorSecurity::SetRandomSource(&r);
    const QString ok = QStringLiteral("<feedback type=\"login\">ok</feedback>");
    int cases = 0;
    for (int i = 0; cases < 20 && i < 20000; ++i) {
        const QString xml = sampleReply(i);
        const QByteArray payload = qorSecurity::Encipher(xml + QStringLiteral("\r\n"));
        if (!ReadsCutShort(payload.first(payload.size()), xml) ||
            qorSecurity::Unscramble(payload.chopped(1)).value_or(QString()).trimmed() != xml)
            continue;
        ++cases;
        QByteArray bytes;
        for (const QByteArray& p : SplitPackage(payload))
            bytes += p;
        FrameDecoder d;
        QList<FrameDecoder::Result> out = d.Feed(bytes.chopped(1));
        QVERIFY(out.isEmpty());
        out = d.Feed(bytes.right(1) + qorSecurity::Encipher(ok));
        QCOMPARE(out.size(), 2);
        QCOMPARE(out.at(0).xml, xml);
        QCOMPARE(out.at(0).bytes, payload);
        QCOMPARE(out.at(1).xml, ok);
        QVERIFY(!d.HasPartial());
    }
    QCOMPARE(cases, 20);
}

QString nested(int depth)
{
    QString xml;
    xml.reserve(depth * 7);
    for (int i = 0; i < depth; ++i)
        xml += QStringLiteral("<a>");
    for (int i = 0; i < depth; ++i)
        xml += QStringLiteral("</a>");
    return xml;
}

void TestCommWire::decoderDepth_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("framed");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<bool>("read"); // read as a document; else refused
    const QString two = QStringLiteral("<assets><as sr=\"17\">1</as></assets>");
    const QString three = QStringLiteral("<assets><as sr=\"17\"><v>1</v></as></assets>");
    QTest::newRow("two levels, framed") << two << true << false << true;
    QTest::newRow("two levels, plain") << two << false << true << true;
    QTest::newRow("three levels, framed") << three << true << false << false;
    QTest::newRow("three levels, framed plain") << three << true << true << false;
    QTest::newRow("three levels, plain") << three << false << true << false;
    QTest::newRow("500,000 levels, framed") << nested(500000) << true << false << false;
    QTest::newRow("500,000 levels, plain") << nested(500000) << false << true << false;
}

// Every document of the server is a root and its elements: a deeper one is
// refused as soon as it is complete, or, unframed and plain, as soon as the
// level too many has come.
void TestCommWire::decoderDepth()
{
    QFETCH(QString, xml);
    QFETCH(bool, framed);
    QFETCH(bool, plain);
    QFETCH(bool, read);
    TestEnv env(TestEnv::NoDatabase);
    SeededRandom r;
    qorSecurity::SetRandomSource(&r);
    if (plain)
        qorSettings::SaveSetting(QLatin1String(qorSettings::kSecure), QStringLiteral("n"));
    const QByteArray bytes = framed ? ::framed(xml) : qorSecurity::Encipher(xml);
    QVERIFY(!bytes.isEmpty());
    FrameDecoder d;
    QList<FrameDecoder::Result> out = d.Feed(bytes);
    QCOMPARE(out.size(), 1);
    QCOMPARE(!out.first().error, read);
    if (read)
        QCOMPARE(out.first().xml, xml);
    QVERIFY(!d.HasPartial());
    // The next reply is read.
    out = d.Feed(qorSecurity::Encipher(QStringLiteral("<feedback type=\"login\">ok</feedback>")));
    QCOMPARE(out.size(), 1);
    QVERIFY(!out.first().error);
}

void TestCommWire::decoderJunkIsRefusedOnce_data()
{
    QTest::addColumn<bool>("plain");
    QTest::addColumn<int>("piece");
    QTest::newRow("scrambled, in packets") << false << 1460;
    QTest::newRow("scrambled, in large pieces") << false << 65536;
    QTest::newRow("plain, in packets") << true << 1460;
}

// A long run of bytes that make no reply is refused once; what follows it
// without a pause is the rest of it, until a second reply read since shows
// the bytes read as the server sent them. A reply that comes on its own, or
// after a pause, is read.
void TestCommWire::decoderJunkIsRefusedOnce()
{
    QFETCH(bool, plain);
    QFETCH(int, piece);
    TestEnv env(TestEnv::NoDatabase);
    SeededRandom r;
    qorSecurity::SetRandomSource(&r);
    if (plain)
        qorSettings::SaveSetting(QLatin1String(qorSettings::kSecure), QStringLiteral("n"));
    QRandomGenerator gen(9);
    QByteArray junk(4 * 1024 * 1024, '\0');
    for (char& c : junk)
        c = char(1 + gen.bounded(255));
    FrameDecoder d;
    d.SetGraceMs(500);
    qint64 now = 1000;
    int errors = 0;
    for (qsizetype pos = 0; pos < junk.size(); pos += piece) {
        for (const auto& o : d.Feed(junk.mid(pos, piece), now += 1)) {
            QVERIFY(o.error);
            ++errors;
        }
        QVERIFY(!d.Stale(now));
    }
    QCOMPARE(errors, 1);
    QVERIFY(!d.HasPartial());
    // A reply in an arrival of its own.
    const QString ok = QStringLiteral("<feedback type=\"login\">ok</feedback>");
    QList<FrameDecoder::Result> out = d.Feed(qorSecurity::Encipher(ok), now += 1);
    QCOMPARE(out.size(), 1);
    QVERIFY(!out.first().error);
    QCOMPARE(out.first().xml, ok);
    // Junk again without a pause: a reply read where an arrival began may
    // have begun among the bytes before it, so this is still their rest.
    QVERIFY(d.Feed(junk.first(20000), now += 1).isEmpty());
    // After a pause, junk is refused anew; after a second reply read since
    // the refusal, too.
    const QByteArray reply = qorSecurity::Encipher(ok);
    out = d.Feed(junk.first(20000), now += 1000);
    out += d.Feed(reply, now += 1);
    out += d.Feed(reply, now += 1);
    out += d.Feed(junk.first(20000), now += 1);
    // Then, after a pause, a reply that comes in pieces.
    out += d.Feed(reply.first(8), now += 1000);
    out += d.Feed(reply.sliced(8), now += 1);
    QStringList got;
    for (const FrameDecoder::Result& o : out)
        got << (o.error ? QStringLiteral("error") : o.xml);
    QCOMPARE(got, (QStringList{QStringLiteral("error"), ok, ok, QStringLiteral("error"), ok}));
}

void TestCommWire::decoderGivesTheBytesItRefused_data()
{
    QTest::addColumn<bool>("plain");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("plain, past the unframed bound")
        << true << QByteArray("<feedback type='login'>") + QByteArray(20000, 'x');
    QTest::newRow("plain, no document") << true << QByteArray("this is no reply");
    QRandomGenerator gen(7);
    QByteArray junk(17000, '\0');
    for (char& c : junk)
        c = char(1 + gen.bounded(255));
    QTest::newRow("scrambled, past the unframed bound") << false << junk;
}

// Bytes that make no reply come back with the refusal, all that had come, so
// that the log can show them.
void TestCommWire::decoderGivesTheBytesItRefused()
{
    QFETCH(bool, plain);
    QFETCH(QByteArray, bytes);
    TestEnv env(TestEnv::NoDatabase);
    qorSettings::SaveSetting(QLatin1String(qorSettings::kSecure), plain ? QStringLiteral("n") : QStringLiteral("y"));
    FrameDecoder d;
    const QList<FrameDecoder::Result> out = d.Feed(bytes);
    QCOMPARE(out.size(), 1);
    QVERIFY(out.first().error);
    QCOMPARE(out.first().bytes, bytes);
    QVERIFY(!d.HasPartial());
}

namespace {

// The shortest length at which the bytes unscramble to one whole document,
// every length read in full; -1 for none.
qsizetype shortestReading(QByteArrayView bytes)
{
    for (qsizetype n = 1; n <= bytes.size(); ++n) {
        if (!qorSecurity::CanEndAt(bytes, n))
            continue;
        const std::optional<QString> text = qorSecurity::Unscramble(bytes.first(n).toByteArray());
        if (text && FrameDecoder::IsOneDocument(*text))
            return n;
    }
    return -1;
}

// The readings a search finds in `bytes` fed in pieces of `piece` bytes (0:
// whole): the shortest first, then those where the message may end; and
// its state.
QList<qsizetype> searchReadings(QByteArrayView bytes, qsizetype piece, MessageSearch::State& state)
{
    const auto search = MessageSearch::Make(true);
    for (qsizetype fed = piece > 0 ? qMin(piece, bytes.size()) : bytes.size();; fed = qMin(fed + piece, bytes.size())) {
        search->Advance(bytes.first(fed));
        if (fed == bytes.size())
            break;
    }
    state = search->state();
    if (state != MessageSearch::State::Found)
        return {};
    return QList<qsizetype>{search->Length()} + search->Ends();
}

} // namespace

// The search for where a message ends finds the shortest length that reads
// as one whole document, as a reading of every length in full does, however
// its bytes are cut; and the message's own end is always among its readings.
// From the first byte of messages (blanks, comments and declarations around
// their documents), from a few bytes into them, and from random bytes.
void TestCommWire::searchAgreesWithTheFullReading()
{
    TestEnv env(TestEnv::NoDatabase);
    SeededRandom r;
    qorSecurity::SetRandomSource(&r);
    QRandomGenerator gen(5);
    const QStringList before{QString(), QStringLiteral(" "), QStringLiteral("<?xml version='1.0'?>"),
                             QStringLiteral("<!-- a -->\n")};
    const QStringList after{QString(),
                            QStringLiteral("\r\n"),
                            QStringLiteral(" <!-- c -->"),
                            QStringLiteral("<?pi x?>\n"),
                            QStringLiteral("\n\n\n"),
                            QStringLiteral("  ")};
    int readings = 0, found = 0;
    for (int i = 0; i < 240; ++i) {
        const QString text = before.at(i % before.size()) + sampleReply(i) + after.at((i / 4) % after.size());
        const QByteArray message = qorSecurity::Encipher(text);
        QByteArray bytes = message;
        if (i % 3 == 0)
            bytes += qorSecurity::Encipher(sampleReply(i + 1));
        else
            for (int k = 0; k < 40; ++k)
                bytes += char(i % 3 == 1 ? gen.bounded(256) : 32 + gen.bounded(30));
        for (const qsizetype start : {qsizetype(0), qsizetype(1), qsizetype(2), qsizetype(1 + i % 13)}) {
            const QByteArrayView from = QByteArrayView(bytes).sliced(start);
            const qsizetype wanted = shortestReading(from);
            readings += wanted >= 0 ? 1 : 0;
            for (const qsizetype piece : {qsizetype(0), qsizetype(1), qsizetype(7)}) {
                MessageSearch::State state;
                const QList<qsizetype> ends = searchReadings(from, piece, state);
                const QString where = QStringLiteral("message %1 from %2 in pieces of %3").arg(i).arg(start).arg(piece);
                QCOMPARE_EQ(ends.isEmpty() ? -1 : ends.first(), wanted);
                if (wanted < 0) {
                    QVERIFY2(state != MessageSearch::State::Found, qPrintable(where));
                    continue;
                }
                ++found;
                QVERIFY2(std::is_sorted(ends.cbegin(), ends.cend()), qPrintable(where));
                // After a root and blanks only: its end is one of them.
                if (start == 0 && after.at((i / 4) % after.size()).trimmed().isEmpty())
                    QVERIFY2(ends.contains(message.size()), qPrintable(where));
            }
        }
    }
    QVERIFY(readings >= 240);
    QVERIFY(found > 0);
    // Random bytes: no message begins in them, and that is known early.
    for (int i = 0; i < 200; ++i) {
        QByteArray junk(600, '\0');
        for (char& c : junk)
            c = char(1 + gen.bounded(255));
        MessageSearch::State state;
        QVERIFY(searchReadings(junk, 0, state).isEmpty() || shortestReading(junk) >= 0);
        if (shortestReading(junk) < 0)
            QCOMPARE(state, MessageSearch::State::Failed);
    }
}

void TestCommWire::decoderReadingRefutedInFull_data()
{
    QTest::addColumn<QString>("after");         // what follows the root
    QTest::addColumn<bool>("refusedBeforeEnd"); // fed a byte at a time
    const QString declaration = QStringLiteral("<?xml version='1.0'?>");
    QTest::newRow("a declaration after the root") << declaration << false;
    QTest::newRow("a comment holding two dashes after the root") << QStringLiteral("<!-- a -- b -->") << false;
    QTest::newRow("a declaration after the root, then 10,000 blanks")
        << declaration + QString(10000, QLatin1Char(' ')) << true;
}

// Markup after the root that only the reader refuses (a declaration, a
// comment holding two dashes) reads whole by the search's own look at it, at
// the message's end and, with keys that scramble a blank as the fillers are,
// at nearly every byte of the blanks that follow: each such length is read
// in full and refuted. The message is refused once and the reply after it
// read; one whose blanks go on is refused once reading its lengths in full
// has cost more than kSearchBudget, before its last byte came.
void TestCommWire::decoderReadingRefutedInFull()
{
    QFETCH(QString, after);
    QFETCH(bool, refusedBeforeEnd);
    TestEnv env(TestEnv::NoDatabase);
    const QString ok = QStringLiteral("<feedback type=\"login\">ok</feedback>");
    BlankKeys keys;
    qorSecurity::SetRandomSource(&keys);
    const QByteArray message = qorSecurity::Encipher(ok + after);
    keys.restart();
    const QByteArray next = qorSecurity::Encipher(ok);
    QCOMPARE(qorSecurity::Unscramble(message), std::optional<QString>(ok + after));
    QVERIFY(!FrameDecoder::IsOneDocument(ok + after));
    QVERIFY(message.size() < FrameDecoder::kMaxUnframed); // not refused for its length
    for (const qsizetype piece : {message.size(), qsizetype(1)}) {
        FrameDecoder d(FrameDecoder::Mode::Scrambled);
        d.SetGraceMs(500);
        qint64 now = 1000;
        QList<FrameDecoder::Result> out;
        qsizetype fedWhenRefused = -1;
        for (qsizetype pos = 0; pos < message.size(); pos += piece) {
            out += d.Feed(message.mid(pos, piece), now += 1);
            if (fedWhenRefused < 0 && !out.isEmpty())
                fedWhenRefused = qMin(pos + piece, message.size());
        }
        out += d.Feed(next, now += 1000);
        out += d.Settle(now += 1000);
        QCOMPARE(out.size(), 2);
        QVERIFY(out.at(0).error);
        QVERIFY(!out.at(1).error);
        QCOMPARE(out.at(1).xml, ok);
        QVERIFY(!d.HasPartial());
        // The refusal gives the bytes that had come when it was made.
        QCOMPARE(out.at(0).bytes, message.first(fedWhenRefused));
        if (piece == 1)
            QCOMPARE(fedWhenRefused < message.size(), refusedBeforeEnd);
    }
}

namespace {

// A message scrambled with keys of one's choice: the three text keys alike,
// the fourth (which tells the step between fillers) and the fifth (which
// tells the leading fillers); every filler 144.
QByteArray scrambledWithKeys(const QString& text, int key, int k4, int k5)
{
    ScriptedRandom r;
    r.values = {(key - 1) / 19.0, (key - 1) / 19.0, (key - 1) / 19.0, (k4 - 1) / 254.0, (k5 - 1) / 254.0};
    qorSecurity::SetRandomSource(&r);
    const QByteArray bytes = qorSecurity::Encipher(text);
    qorSecurity::SetRandomSource(nullptr);
    return bytes;
}

// A document whose comment holds the bytes of another message as they are:
// read from its first byte it is one document, and from the inner message's
// first byte that message. Its keys (20) turn the inner message's bytes, all
// above 51 but its keys (below 20), into characters a comment may hold.
struct Around {
    QByteArray bytes;
    qsizetype inner = 0; // where the inner message begins
    QString xml;         // the outer document
};

Around around(const QByteArray& inner)
{
    Around a;
    a.bytes = scrambledWithKeys(QStringLiteral("<feedback/><!--") + QString(inner.size() + 30, QLatin1Char('x')) +
                                    QStringLiteral("-->"),
                                20, 60, 90);
    a.inner = a.bytes.size() - 12 - inner.size(); // inside the comment, before its end
    a.bytes.replace(a.inner, inner.size(), inner);
    a.xml = qorSecurity::Unscramble(a.bytes).value_or(QString()).trimmed();
    return a;
}

} // namespace

void TestCommWire::decoderBytesThatReadInManyWays_data()
{
    QTest::addColumn<bool>("plain");
    QTest::addColumn<QList<QByteArray>>("arrivals"); // then a pause and `after`
    QTest::addColumn<QByteArray>("after");
    // Read with each arrival whole, "|" where each of `arrivals` ends; and
    // read with every byte an arrival of its own, where that differs.
    QTest::addColumn<QStringList>("whole");
    QTest::addColumn<QStringList>("bytewise");
    const QString cut = QStringLiteral("|");
    TestEnv env(TestEnv::NoDatabase);
    const QString refused = QStringLiteral("refused");
    const QString ok = QStringLiteral("<feedback type=\"login\">ok</feedback>");
    const QString assets = QStringLiteral("<assets><as sr=\"17\">100</as></assets>");
    const QString sync = QStringLiteral("<syncSet><country cn_iso_code=\"ZZ\" cn_iso_ccy=\"ZZD\"/></syncSet>");
    const QByteArray okBytes = scrambledWithKeys(ok, 4, 20, 100);
    const QByteArray after = scrambledWithKeys(sync, 9, 55, 66);
    // A length header the client refuses: what follows it without a pause is
    // taken for its rest, but for readings begun where an arrival begins.
    const QByteArray refusedHeader = scrambledWithKeys(QStringLiteral("<feedback type='ordinal' qty='0'/>"), 5, 50, 60);
    const QByteArray junk("this is no reply at all");

    {
        // In plain text a payload that ends in a line end is also whole
        // without its last byte, for a peer that counts its length: both
        // ends are followed, and the reading after the shorter one skips the
        // line end to the byte where the other begins: the two are one.
        qorSettings::SaveSetting(QLatin1String(qorSettings::kSecure), QStringLiteral("n"));
        QByteArray bytes;
        for (const QString& xml : {ok + QStringLiteral("\n"), assets + QStringLiteral("\r\n")})
            for (const QByteArray& p : SplitPackage(xml.toLatin1()))
                bytes += p;
        bytes += ok.toLatin1();
        qorSettings::SaveSetting(QLatin1String(qorSettings::kSecure), QStringLiteral("y"));
        QTest::newRow("plain, payloads ending in a line end: two readings at one byte are one")
            << true << QList<QByteArray>{bytes} << sync.toLatin1() << QStringList{ok, assets, ok, cut, sync}
            << QStringList();
    }
    {
        // A length header's thirteen leading fillers are free bytes, so that
        // read from its j-th byte with 13 - j of them it is the same header.
        // Which count a reading has is told by its last byte: the header's
        // blanks come in runs (carriage returns, spaces, tabs, line ends, with
        // keys 2) that end the readings begun 10, 4, 1 and 0 bytes in, each
        // run longer than the 32 bytes in which a reading's ends are kept,
        // and each filler in them repeats the byte before it. Begun at
        // arrivals there, the readings leave more payloads waiting at once
        // than kMaxOpen: the reading begun 10 bytes in finds no room behind
        // them, and each reading begun later makes room by dropping the
        // payload that began first. The one that began where the header ends
        // is read.
        QString costs = QStringLiteral("<costs>");
        for (int s = 1; s <= 20; ++s)
            costs += QStringLiteral("<av sr=\"%1\">0.5</av>").arg(s);
        costs += QStringLiteral("</costs>");
        const QByteArray payload = scrambledWithKeys(costs, 7, 60, 77);
        QString blanks;
        for (const QChar blank : {u'\r', u' ', u'\t', u'\n'})
            blanks += QString(26, blank);
        const QString header = QStringLiteral("<feedback type='ordinal' qty='%1'/>").arg(payload.size() - 1);
        QByteArray bytes = scrambledWithKeys(header + blanks, 2, 40, 38); // 13 leading fillers, a step of 4
        for (qsizetype x = 14; x < bytes.size() - 2; ++x)
            if ((x - 13) % 4 == 0)
                bytes[x] = bytes[x - 1];
        QCOMPARE(qorSecurity::Unscramble(bytes), std::optional<QString>(header + blanks));
        QTest::newRow("a length header read from four of its bytes: more payloads wait than are read at once")
            << false
            << QList<QByteArray>{refusedHeader,
                                 bytes.first(1),
                                 bytes.sliced(1, 3),
                                 bytes.sliced(4, 6),
                                 bytes.sliced(10) + payload.first(5),
                                 payload.sliced(5, 5),
                                 payload.sliced(10) + okBytes}
            << after << QStringList{refused, cut, cut, cut, cut, cut, cut, costs, ok, cut, sync} << QStringList();
    }
    {
        // A length header of a long payload begun at one arrival, ten
        // replies at the next: the payload lags too far behind the replies
        // read and is dropped.
        const QByteArray header =
            scrambledWithKeys(QStringLiteral("<feedback type='ordinal' qty='100000'/>"), 3, 40, 70);
        QByteArray replies;
        QStringList read{refused, cut, cut};
        for (int i = 0; i < 10; ++i) {
            const QString xml = QStringLiteral("<feedback type=\"dataset\">%1</feedback>").arg(1040 + i);
            replies += scrambledWithKeys(xml, 1 + i, 30 + i, 90 + i);
            read << xml;
        }
        read << cut << sync;
        QTest::newRow("a payload begun at an arrival, ten replies at the next: the payload lags and is dropped")
            << false << QList<QByteArray>{refusedHeader, header, replies} << after << read << QStringList();
    }
    const QString inner = QStringLiteral("<feedback>1049</feedback>");
    const QByteArray innerBytes = scrambledWithKeys(inner, 19, 70, 80);
    const Around outer = around(innerBytes);
    QVERIFY(outer.xml.startsWith(QStringLiteral("<feedback/><!--")) && FrameDecoder::IsOneDocument(outer.xml));
    // A byte at a time, a reading begins at every byte after the refusal: one
    // begun among the outer message's leading fillers reads its start, with
    // other keys, as a document of its own, and the rest of those bytes is
    // the rest of what that reading read.
    const QString outerStart = QStringLiteral("<feedback/>");
    {
        // Both read in one arrival, the outer document and the inner one
        // disagree on the reply in their place: it waits, until the way of
        // the outer one, having read the reply after it too, meets bytes
        // that make no reply and is taken.
        QTest::newRow("a message inside another's comment, both read in one arrival")
            << false
            << QList<QByteArray>{refusedHeader, outer.bytes.first(outer.inner),
                                 outer.bytes.sliced(outer.inner) + okBytes, junk}
            << after << QStringList{refused, cut, cut, cut, outer.xml, ok, refused, cut, sync}
            << QStringList{refused, outerStart, inner, refused, sync};
    }
    {
        // The inner message read first, in an arrival of its own, is given;
        // the outer document, read after it in the place of the reply given,
        // is dropped with its way: the reply that follows it in the same
        // arrival, read on that way only, is not given.
        const qsizetype end = outer.inner + innerBytes.size();
        QTest::newRow("a message inside another's comment, the inner one read first")
            << false
            << QList<QByteArray>{refusedHeader, outer.bytes.first(outer.inner), innerBytes,
                                 outer.bytes.sliced(end) + okBytes}
            << after << QStringList{refused, cut, cut, inner, cut, cut, sync}
            << QStringList{refused, outerStart, inner, refused, sync};
        // The same, the outer document the payload of a length header.
        const QByteArray header = scrambledWithKeys(
            QStringLiteral("<feedback type='ordinal' qty='%1'/>").arg(outer.bytes.size() - 1), 3, 30, 50);
        QTest::newRow("a payload holding a message in its comment, the message read first")
            << false
            << QList<QByteArray>{refusedHeader, header + outer.bytes.first(outer.inner), innerBytes,
                                 outer.bytes.sliced(end) + okBytes}
            << after << QStringList{refused, cut, cut, inner, cut, cut, sync}
            << QStringList{refused, outerStart, ok, sync};
    }
    {
        // After a refusal, a run of bytes each of which begins a reading that
        // stays open (with keys 1 and fillers 33, each reads as blanks): past
        // kMaxGuesses, the last begun makes room, and a reply that begins an
        // arrival after the run is read.
        QTest::newRow("a long run of blanks after a refusal, each byte an arrival")
            << false << QList<QByteArray>{refusedHeader, QByteArray(100, '!'), okBytes} << after
            << QStringList{refused, cut, cut, ok, cut, sync} << QStringList();
    }
    {
        // After a refusal, a document whose root the client does not know,
        // read where an arrival began, is taken for the rest of the refused
        // bytes: bytes read from any place now and then make some document.
        const QByteArray unknown = scrambledWithKeys(QStringLiteral("<a>no reply of a server</a>"), 7, 25, 150);
        QTest::newRow("a document of a root the client does not know, begun at an arrival after a refusal")
            << false << QList<QByteArray>{refusedHeader, unknown, okBytes} << after
            << QStringList{refused, cut, cut, ok, cut, sync} << QStringList();
    }
    {
        // After a refusal, a reply read where an arrival began and the start
        // of another: a reply that begins the next arrival is read, counted
        // after the one given.
        const QByteArray next = scrambledWithKeys(assets, 6, 33, 120);
        QTest::newRow("a reply begun at an arrival after a reply given since a refusal")
            << false << QList<QByteArray>{refusedHeader, okBytes + after.first(20), next} << after
            << QStringList{refused, cut, ok, cut, assets, cut, sync} << QStringList();
    }
    {
        // An arrival is read in pieces of kFeedPiece bytes: bytes that make
        // no reply in its first piece make the rest of it, later pieces and
        // a reply in them too, the rest of those bytes. A byte at a time, the
        // reply begins an arrival and is read.
        QByteArray noise(70000, '\0');
        QRandomGenerator gen(3);
        for (char& c : noise)
            c = char(1 + gen.bounded(255));
        QVERIFY(okBytes.size() + noise.size() > FrameDecoder::kFeedPiece);
        const QByteArray last = scrambledWithKeys(assets, 8, 44, 140);
        QTest::newRow("bytes that make no reply in the first piece of a long arrival")
            << false << QList<QByteArray>{okBytes + noise + last} << after << QStringList{ok, refused, cut, sync}
            << QStringList{ok, refused, assets, sync};
    }
}

// Bytes made to read in more ways than a server's do: the reading stays
// within its bounds and gives each reply once, in order, as soon as the ways
// through the bytes agree on it; a pause then reads on from the next reply,
// and nothing is held.
void TestCommWire::decoderBytesThatReadInManyWays()
{
    QFETCH(bool, plain);
    QFETCH(QList<QByteArray>, arrivals);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, whole);
    QFETCH(QStringList, bytewise);
    TestEnv env(TestEnv::NoDatabase);
    for (const bool oneByte : {false, true}) {
        FrameDecoder d(plain ? FrameDecoder::Mode::Plain : FrameDecoder::Mode::Scrambled);
        d.SetGraceMs(500);
        qint64 now = 1000;
        QStringList got;
        auto take = [&got](const QList<FrameDecoder::Result>& results) {
            for (const FrameDecoder::Result& r : results)
                got << (r.error ? QStringLiteral("refused") : r.xml);
        };
        for (const QByteArray& arrival : std::as_const(arrivals)) {
            const qsizetype step = oneByte ? 1 : arrival.size();
            for (qsizetype pos = 0; pos < arrival.size(); pos += step)
                take(d.Feed(arrival.mid(pos, step), now += 1));
            if (!oneByte)
                got << QStringLiteral("|");
        }
        take(d.Feed(after, now += 1000));
        take(d.Settle(now += 1000));
        QStringList wanted = oneByte && !bytewise.isEmpty() ? bytewise : whole;
        if (oneByte)
            wanted.removeAll(QStringLiteral("|"));
        if (got != wanted)
            qDebug() << oneByte << got;
        QCOMPARE(got, wanted);
        QVERIFY(!d.HasPartial());
        QVERIFY(d.Unfinished().isEmpty());
    }
}

void TestCommWire::decoderFramedReplyBehindAHeaderEndingInBlanks_data()
{
    QTest::addColumn<int>("piece");     // bytes a piece; 0: all in one
    QTest::addColumn<bool>("document"); // the payload's text is a document
    for (const int piece : {1, 2, 64 * 1024, 0}) {
        const QByteArray cut = piece == 0 ? QByteArray("one piece") : QByteArray::number(piece) + "-byte pieces";
        QTest::addRow("a costs reply, %s", cut.constData()) << piece << true;
        QTest::addRow("a payload that is no document, %s", cut.constData()) << piece << false;
    }
}

// A framed reply of many slices behind a length header whose text ends in
// 200 blanks, with keys a server may choose: nearly every blank may end the
// header, and a payload place opens at each of them. Behind a header with
// the tail or without it, however the bytes are cut: the reply is read once
// and exactly, and so is a short reply after it, while the wrong places
// fail on the way; a payload that is no document is refused once, with its
// own bytes, as soon as its last byte has come.
void TestCommWire::decoderFramedReplyBehindAHeaderEndingInBlanks()
{
    QFETCH(int, piece);
    QFETCH(bool, document);
    TestEnv env(TestEnv::NoDatabase);
    BlankKeys keys;
    qorSecurity::SetRandomSource(&keys);
    QString text = document ? QStringLiteral("<costs>") : QString();
    for (int s = 0; text.size() < 200000; ++s)
        text += document ? QStringLiteral("<av sr=\"%1\">0.%2</av>").arg(1 + s % 16).arg(s)
                         : QStringLiteral("no document, line %1\n").arg(s);
    if (document)
        text += QStringLiteral("</costs>");
    const QByteArray payload = scrambledWith(text, &keys);
    const QString next = sampleReply(3);
    for (const QString& headTail : {QString(200, QLatin1Char(' ')), QString()}) {
        QByteArray stream = scrambledWith(
            QStringLiteral("<feedback type='ordinal' qty='%1'/>").arg(payload.size() - 1) + headTail, &keys);
        const QList<QByteArray> packages = SplitPackage(payload);
        for (qsizetype p = 1; p < packages.size(); ++p)
            stream += packages.at(p);
        const qsizetype last = stream.size() - 1; // the last slice's 0x00 follows its last byte
        if (document)
            stream += scrambledWith(next, &keys);
        const QString where = headTail.isEmpty() ? QStringLiteral("behind a header without a tail")
                                                 : QStringLiteral("behind a header ending in 200 blanks");
        FrameDecoder d(FrameDecoder::Mode::Scrambled);
        QList<FrameDecoder::Result> out;
        qint64 now = 1000;
        const qsizetype step = piece > 0 ? piece : stream.size();
        for (qsizetype pos = 0; pos < stream.size(); pos += step) {
            out += d.Feed(stream.mid(pos, step), now += 1);
            // Given as soon as its last byte has come.
            if (pos + step >= last)
                QVERIFY2(!out.isEmpty(), qPrintable(where));
        }
        if (document) {
            QVERIFY2(!d.HasPartial(), qPrintable(where));
            QCOMPARE(d.Settle(now + 100000).size(), 0);
            QCOMPARE(out.size(), 2);
            QVERIFY2(!out.at(0).error && !out.at(1).error, qPrintable(where));
            QVERIFY2(out.at(0).xml == text, qPrintable(where));
            QCOMPARE(out.at(0).bytes, payload);
            QCOMPARE(out.at(1).xml, next);
        } else {
            QCOMPARE(out.size(), 1);
            QVERIFY2(out.first().error && !out.first().unfinished, qPrintable(where));
            QVERIFY2(out.first().bytes == payload, qPrintable(where));
            QCOMPARE(d.Settle(now + 100000).size(), 0);
        }
        QVERIFY2(!d.HasPartial() && d.Unfinished().isEmpty(), qPrintable(where));
    }
}

// A pile waiting in the socket read a piece at a time: each piece is dated
// when its bytes came, at the latest, not when it is read.
void TestCommWire::waitingBytesDateEachPiece()
{
    WaitingBytes w;
    constexpr qint64 kPiece = FrameDecoder::kFeedPiece;
    // 160 KiB seen at 100, read from 100 on; 50 bytes come at 250, while the
    // second piece is being read.
    w.Notice(160 * 1024, 100);
    QCOMPARE(w.Take(kPiece, 100), 100);
    w.Notice(160 * 1024 - kPiece, 180); // nothing new
    QCOMPARE(w.Take(kPiece, 180), 100);
    w.Notice(32 * 1024 + 50, 250);
    QCOMPARE(w.Take(16 * 1024, 260), 100);
    // The rest of the pile, and 10 of the bytes seen at 250.
    QCOMPARE(w.Take(16 * 1024 + 10, 270), 250);
    QCOMPARE(w.Take(40, 280), 250);
    // Bytes never seen waiting came when read.
    QCOMPARE(w.Take(5, 300), 300);
    // The socket closed and dropped what waited: forgotten.
    w.Notice(500, 400);
    w.Notice(0, 450);
    w.Notice(10, 900);
    QCOMPARE(w.Take(10, 950), 900);
    // More than was seen: they came now.
    w.Notice(20, 1000);
    QCOMPARE(w.Take(30, 1100), 1100);
    QCOMPARE(w.Take(0, 1200), 1200);
}

void TestCommWire::replyReader_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("detail");
    QTest::newRow("login ok") << "<feedback type='login'>ok</feedback>" << int(Reply::Feedback) << "login|ok";
    QTest::newRow("no type") << "<feedback>1049</feedback>" << int(Reply::Feedback) << "|1049";
    QTest::newRow("prefixed root") << "<q:feedback xmlns:q='x' type='dataset'>1050</q:feedback>" << int(Reply::Feedback)
                                   << "dataset|1050";
    QTest::newRow("redirect") << "<feedback type='redirect' host='b.example' port='2002'/>" << int(Reply::Feedback)
                              << "redirect|b.example:2002";
    QTest::newRow("redirect no host") << "<feedback type='redirect' port='2002'/>" << int(Reply::Invalid) << "";
    // A host name is at most 253 characters; a longer one is no host.
    const QString host(253, QLatin1Char('h'));
    QTest::newRow("redirect to a host of 253") << "<feedback type='redirect' host='" + host + "' port='2002'/>"
                                               << int(Reply::Feedback) << "redirect|" + host + ":2002";
    QTest::newRow("redirect to a host of 254")
        << "<feedback type='redirect' host='h" + host + "' port='2002'/>" << int(Reply::Invalid) << "";
    QTest::newRow("redirect to a host of 1,000,000")
        << "<feedback type='redirect' host='" + QString(1000000, QLatin1Char('h')) + "' port='2002'/>"
        << int(Reply::Invalid) << "";
    QTest::newRow("redirect port 0") << "<feedback type='redirect' host='h' port='0'/>" << int(Reply::Invalid) << "";
    QTest::newRow("redirect port 70000") << "<feedback type='redirect' host='h' port='70000'/>" << int(Reply::Invalid)
                                         << "";
    QTest::newRow("redirect port x") << "<feedback type='redirect' host='h' port='x'/>" << int(Reply::Invalid) << "";
    QTest::newRow("assets") << "<assets><as sr='17'>10</as><as sr='22'>30.5</as></assets>" << int(Reply::Assets)
                            << "10,0,0,0,0,30.5";
    QTest::newRow("assets sr 16") << "<assets><as sr='16'>10</as></assets>" << int(Reply::Invalid) << "";
    QTest::newRow("assets sr 23") << "<assets><as sr='23'>10</as></assets>" << int(Reply::Invalid) << "";
    QTest::newRow("assets sr x") << "<assets><as sr='x'>10</as></assets>" << int(Reply::Invalid) << "";
    QTest::newRow("assets abc") << "<assets><as sr='17'>abc</as></assets>" << int(Reply::Invalid) << "";
    QTest::newRow("assets 1,5") << "<assets><as sr='17'>1,5</as></assets>" << int(Reply::Invalid) << "";
    QTest::newRow("assets negative") << "<assets><as sr='17'>-1</as></assets>" << int(Reply::Assets) << "-1,0,0,0,0,0";
    QTest::newRow("costs") << "<costs><av sr='3'>0.5</av><mx sr='3'>1E-05</mx><zz sr='x'/></costs>" << int(Reply::Costs)
                           << "av3=0.5;mx3=1e-05";
    QTest::newRow("costs sr x") << "<costs><av sr='x'>0.5</av></costs>" << int(Reply::Invalid) << "";
    QTest::newRow("costs sr 99") << "<costs><av sr='99'>0.5</av></costs>" << int(Reply::Invalid) << "";
    QTest::newRow("costs NaN") << "<costs><av sr='3'>NaN</av></costs>" << int(Reply::Invalid) << "";
    QTest::newRow("costs 1E999") << "<costs><av sr='3'>1E999</av></costs>" << int(Reply::Invalid) << "";
    QTest::newRow("sync") << "<syncSet><country cn_iso_code='ZZ' cn_iso_ccy='ZZD'/></syncSet>" << int(Reply::SyncSet)
                          << "ZZ/ZZD";
    QTest::newRow("sync injection")
        << "<syncSet><country cn_iso_code=\"X'); DROP TABLE COUNTRY;--\" cn_iso_ccy='Z'/></syncSet>"
        << int(Reply::Invalid) << "";
    QTest::newRow("foreign root") << "<login/>" << int(Reply::Unknown) << "";
    QTest::newRow("two roots") << "<a/><b/>" << int(Reply::Invalid) << "";
    QTest::newRow("three levels") << "<assets><as sr='17'><v>10</v></as></assets>" << int(Reply::Invalid) << "";
    QTest::newRow("three levels, foreign root") << "<login><a><b/></a></login>" << int(Reply::Invalid) << "";
    QTest::newRow("document type") << "<!DOCTYPE feedback><feedback type='login'>ok</feedback>" << int(Reply::Invalid)
                                   << "";
    QTest::newRow("declaration and comments")
        << "<?xml version='1.0'?><!-- a --><feedback type='login'>ok</feedback><!-- b --> <?pi x?> "
        << int(Reply::Feedback) << "login|ok";
    QTest::newRow("cut after its root") << "<feedback type='login'>ok</feedback><!-- b" << int(Reply::Invalid) << "";
    // An element of very many attributes would cost the reader the square
    // of their number: more than any of the server's elements has is refused.
    auto attributes = [](int n) {
        QString xml = QStringLiteral("<feedback type='login'");
        for (int i = 1; i < n; ++i)
            xml += QStringLiteral(" a%1='x'").arg(i);
        return xml + QStringLiteral(">ok</feedback>");
    };
    QTest::newRow("16 attributes") << attributes(16) << int(Reply::Feedback) << "login|ok";
    QTest::newRow("17 attributes") << attributes(17) << int(Reply::Invalid) << "";
    QTest::newRow("\"=\" in values, comments and text")
        << "<!-- a=1 b=2 c=3 d=4 e=5 f=6 g=7 h=8 i=9 j=10 k=11 l=12 m=13 n=14 o=15 p=16 q=17 -->"
           "<feedback type='a=b=c=d=e=f=g=h=i=j=k=l=m=n=o=p=q=r' host=\"='>'=\"><![CDATA[=======]]>"
           "=================</feedback>"
        << int(Reply::Feedback) << "a=b=c=d=e=f=g=h=i=j=k=l=m=n=o=p=q=r|" + QString(24, QLatin1Char('='));
    QTest::newRow("text in pieces") << "<feedback type='login'>o<![CDATA[k]]></feedback>" << int(Reply::Feedback)
                                    << "login|ok";
}

void TestCommWire::replyReader()
{
    QFETCH(QString, xml);
    QFETCH(int, kind);
    QFETCH(QString, detail);
    const QSet<int> services{1, 2, 3};
    const Reply r = ReadReply(xml, services);
    QCOMPARE(int(r.kind), kind);
    QString got;
    switch (r.kind) {
    case Reply::Feedback:
        got = r.type + QLatin1Char('|') +
              (r.type == QLatin1String("redirect") ? r.host + ':' + QString::number(r.port) : r.text);
        break;
    case Reply::Assets: {
        QStringList v;
        for (double a : r.assets)
            v << QString::number(a);
        got = v.join(',');
        break;
    }
    case Reply::Costs: {
        QStringList v;
        for (const auto& c : r.costs)
            v << QStringLiteral("%1%2=%3").arg(c.kind).arg(c.service).arg(c.value);
        got = v.join(';');
        break;
    }
    case Reply::SyncSet:
        got = r.countries.first().code + '/' + r.countries.first().currency;
        break;
    default:
        break;
    }
    QCOMPARE(got, detail);
}

QTEST_GUILESS_MAIN(TestCommWire)
#include "tst_commwire.moc"
