// The communication form against replies of any length, from a peer of our
// own on loopback: what a server sends is shown short in a message box and
// kept to its first 64 KiB, with its size, in the error log and the trace;
// megabytes that wait in the socket are read a piece at a time.

#include "ChosenKeys.h"
#include "GoldenStudy.h"
#include "TestEnv.h"
#include "TestPeer.h"

#include "cServerSocket.h"
#include "frmCat.h"
#include "qorModule.h"
#include "qorSecurity.h"
#include "qorSettings.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

namespace {

constexpr int kWait = 30000;
// Longer than reading megabytes takes on a slow machine: only a hang waits it
// out.
constexpr int kHang = 300000;

// The golden study's session, current, with an operator to log in with.
void loadSession(const TestEnv& env)
{
    golden::loadInputs(env);
    QVERIFY(env.exec("UPDATE T_SESSION SET SE_OPNAME = 'Op' WHERE SE_ID = 2"));
}

void logIn(frmCat& form)
{
    form.findChild<QLineEdit*>("txtCATUser")->setText(QStringLiteral("bench"));
    form.findChild<QLineEdit*>("txtCATPasswd")->setText(QStringLiteral("secret"));
    QTest::mouseClick(form.findChild<QPushButton*>("cmdCATConn"), Qt::LeftButton);
}

// Lets the form's watchdog tick `n` times: what a reply would still set off
// has happened by then.
void letTick(frmCat& form, int n)
{
    QSignalSpy ticks(form.findChild<QTimer*>(QStringLiteral("timConn")), &QTimer::timeout);
    for (int i = 0; i < n; ++i)
        QVERIFY(ticks.wait(kWait));
}

// Lets the event loop turn until the form's socket holds `size` bytes.
bool waitForBytes(const frmCat& form, qint64 size)
{
    QTimer poll;
    poll.start(10);
    QSignalSpy ticks(&poll, &QTimer::timeout);
    while (form.socket()->BytesAvailable() < size)
        if (!ticks.wait(kWait))
            return false;
    return true;
}

// A text as the log keeps one, then `close`: its first 64 KiB and, when
// longer, its size.
QString keptInTheLog(const QString& text, const QString& close = QString())
{
    QString out = text.left(65536) + close;
    if (text.size() > 65536)
        out += QStringLiteral(" (the first 65536 of %1 characters)").arg(text.size());
    return out;
}

} // namespace

class TestFrmCatLongReplies : public QObject {
    Q_OBJECT
private slots:
    void init() { frmCat::SetTimerIntervals(20, 50); }
    void cleanup()
    {
        frmCat::ResetSeams();
        qorModule::gDebug = QStringLiteral("0");
    }
    void redirectToAHostNoNameCanBe_data();
    void redirectToAHostNoNameCanBe();
    void unknownHostQuotedShort();
    void refusedBytesInTheLog_data();
    void refusedBytesInTheLog();
    void longReplyTracedCut_data();
    void longReplyTracedCut();
    void pileOfRepliesUnderTheBox_data();
    void pileOfRepliesUnderTheBox();
    void pileReadInBoundedPieces();
};

void TestFrmCatLongReplies::redirectToAHostNoNameCanBe_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("254 characters") << 254;
    QTest::newRow("300,000 characters") << 300000;
    QTest::newRow("1,000,000 characters") << 1000000;
}

// A host name is at most 253 characters: a redirect to a longer one is a
// reply that cannot be read, refused at once without a connection tried; the
// log keeps the name's start.
void TestFrmCatLongReplies::redirectToAHostNoNameCanBe()
{
    QFETCH(int, length);
    TestEnv env;
    loadSession(env);
    TestPeer peer;
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    const QString host(length, QLatin1Char('h'));
    peer.onDocument = [&](TestPeer& p, const QString&) {
        p.sendFramed(QStringLiteral("<feedback type=\"redirect\" host=\"%1\" port=\"2002\"/>").arg(host));
    };
    frmCat form;
    QSignalSpy failed(form.socket(), &cServerSocket::ConnectFailed);
    form.setMode(QStringLiteral("REQUEST"));
    form.show();
    logIn(form);
    QTRY_VERIFY_WITH_TIMEOUT(!env.ui.messages().isEmpty(), kWait);
    letTick(form, 10);
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1036}));
    QVERIFY(failed.isEmpty());
    QCOMPARE(peer.connections, 1);
    QVERIFY(form.isVisible());
    const QStringList entry = env.errLogEntries().last();
    const QString logged =
        QStringLiteral("a redirect to a host name longer than a host name can be: \"") + keptInTheLog(host, "\"");
    QVERIFY2(entry.at(1) == logged, qPrintable(entry.at(1).left(100) + "..." + entry.at(1).right(60)));
    QVERIFY(entry.at(1).size() <= 65536 + 200);
    QCOMPARE(entry.at(2), QStringLiteral("qorComm.ServerResponse([string])"));
    form.CloseForm();
}

// A host that cannot be reached is named in the message, a long one by its
// start and its length.
void TestFrmCatLongReplies::unknownHostQuotedShort()
{
    TestEnv env;
    loadSession(env);
    // Not a host name at all: refused before any lookup.
    const QString host = QStringLiteral("no such host ") + QString(300, QLatin1Char('h'));
    frmCat::SetDefaultEndpoint(host, 1001);
    frmCat form;
    QSignalSpy failed(form.socket(), &cServerSocket::ConnectFailed);
    form.setMode(QStringLiteral("DATASET"));
    form.show();
    logIn(form);
    QVERIFY(!failed.isEmpty() || failed.wait(kWait));
    QTRY_COMPARE_WITH_TIMEOUT(env.ui.count("MsgBox"), 1, kWait);
    const QString pattern = TestEnv::messageTexts({1171}).first();
    const QString head = pattern.left(pattern.indexOf("%3"))
                             .replace("%1", host.left(256) + QStringLiteral(" (the first 256 of 313 characters)"))
                             .replace("%2", QStringLiteral("1001"));
    const QString shown = env.ui.messages().first();
    QVERIFY2(shown.startsWith(head), qPrintable(shown));
    QVERIFY(shown.size() < head.size() + 200);
    form.CloseForm();
}

void TestFrmCatLongReplies::refusedBytesInTheLog_data()
{
    QTest::addColumn<bool>("plain");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<int>("atLeast"); // the bytes that had come when they were refused
    // A reply without a frame is at most 16 KiB: the bytes past that bound
    // are refused once they exceed it.
    QTest::newRow("plain, a reply past the unframed bound")
        << true << QByteArray("<feedback type=\"login\">") + QByteArray(200000, 'x') << 16385;
    // Bytes the log can hold as they are (no control characters).
    QByteArray junk(200000, '\0');
    QRandomGenerator gen(5);
    for (char& c : junk)
        c = char(32 + gen.bounded(224));
    QTest::newRow("scrambled, bytes past the unframed bound") << false << junk << 16385;
    // Plain text that no document begins with is refused as soon as it comes.
    QTest::newRow("plain, text that is no document") << true << QByteArray(200000, 'y') << 1;
}

// Bytes that make no reply are written to the log as they came, their first
// 64 KiB with their size.
void TestFrmCatLongReplies::refusedBytesInTheLog()
{
    QFETCH(bool, plain);
    QFETCH(QByteArray, sent);
    QFETCH(int, atLeast);
    TestEnv env;
    loadSession(env);
    qorSettings::SaveSetting(QLatin1String(qorSettings::kSecure), plain ? QStringLiteral("n") : QStringLiteral("y"));
    TestPeer peer(plain);
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    peer.onDocument = [&](TestPeer& p, const QString&) { p.sendRaw(sent); };
    frmCat form;
    form.setMode(QStringLiteral("REQUEST"));
    form.show();
    logIn(form);
    QTRY_VERIFY_WITH_TIMEOUT(!env.ui.messages().isEmpty(), kWait);
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1036}));
    const QString desc = env.errLogEntries().last().at(1);
    const QString head = QStringLiteral("Bytes that make no reply.\ndecryptXML pdata:");
    QVERIFY2(desc.startsWith(head), qPrintable(desc.left(200)));
    // The bytes, then "|", then their size when they were more than 64 KiB.
    static const QRegularExpression tail(QStringLiteral("\\|(?: \\(the first 65536 of (\\d+) bytes\\))?$"));
    const QRegularExpressionMatch m = tail.match(desc);
    QVERIFY2(m.hasMatch(), qPrintable(desc.right(100)));
    const QString bytes = desc.mid(head.size(), m.capturedStart() - head.size());
    QVERIFY2(bytes.size() >= atLeast, qPrintable(QString::number(bytes.size())));
    QVERIFY(QString::fromLatin1(sent).startsWith(bytes));
    if (m.hasCaptured(1)) {
        QCOMPARE(bytes.size(), 65536);
        QVERIFY(m.captured(1).toLongLong() > 65536 && m.captured(1).toLongLong() <= sent.size());
    }
    QVERIFY(desc.size() <= 65536 + 200);
    form.CloseForm();
}

void TestFrmCatLongReplies::longReplyTracedCut_data()
{
    QTest::addColumn<bool>("plain");
    QTest::addColumn<int>("length"); // of an attribute of the assets reply
    QTest::newRow("short") << false << 10;
    QTest::newRow("just past 64 KiB, plain") << true << 65536;
    QTest::newRow("300,000 characters") << false << 300000;
    QTest::newRow("3,000,000 characters, plain") << true << 3000000;
}

// A debug run traces each reply it reads as "server response:" and the
// document, its first 64 KiB and its size.
void TestFrmCatLongReplies::longReplyTracedCut()
{
    QFETCH(bool, plain);
    QFETCH(int, length);
    TestEnv env;
    loadSession(env);
    qorSettings::SaveSetting(QLatin1String(qorSettings::kSecure), plain ? QStringLiteral("n") : QStringLiteral("y"));
    qorModule::gDebug = QStringLiteral("1");
    TestPeer peer(plain);
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    const QString login = QStringLiteral("<feedback type=\"login\">ok</feedback>");
    const QString assets =
        QStringLiteral("<assets note=\"%1\"><as sr=\"17\">10</as></assets>").arg(QString(length, QLatin1Char('n')));
    peer.onDocument = [&](TestPeer& p, const QString& doc) {
        if (doc.startsWith(QLatin1String("<login")))
            p.sendUnframed(login);
        else
            p.sendFramed(assets);
    };
    frmCat form;
    form.setMode(QStringLiteral("REQUEST"));
    form.show();
    logIn(form);
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), kWait);
    QCOMPARE(env.count("NETWDISTRIB", "ND_SESID = 2 AND ND_PERC = 100"), 1);

    QStringList traced;
    for (const UIEvent& e : std::as_const(env.ui.events))
        if (e.kind == QLatin1String("AppendTrace") && e.text.startsWith(QLatin1String("server response:")))
            traced << e.text;
    const QString prefix = QStringLiteral("server response:");
    QCOMPARE(traced.size(), 2);
    QCOMPARE(traced.at(0), prefix + login);
    QVERIFY2(traced.at(1) == prefix + keptInTheLog(assets),
             qPrintable(traced.at(1).left(100) + "..." + traced.at(1).right(60)));
    QVERIFY(traced.at(1).size() <= 65536 + 100);
}

void TestFrmCatLongReplies::pileOfRepliesUnderTheBox_data()
{
    QTest::addColumn<bool>("realBox");
    QTest::newRow("the recording seam") << false;
    QTest::newRow("a real modal box") << true;
}

// Bytes that make no reply, then, while the box that says so is open,
// megabytes of short replies the client ignores and a country list: once the
// user has clicked OK the pile is read to its end with no other box, and the
// form stays usable.
void TestFrmCatLongReplies::pileOfRepliesUnderTheBox()
{
    QFETCH(bool, realBox);
    TestEnv env;
    loadSession(env);
    // Far shorter than the time the pile, or a piece of it, takes to read:
    // that time is no pause of the server's.
    frmCat::SetReplyGrace(10);
    QByteArray pile;
    {
        AnyKeys keys(7);
        RandomScope scope(&keys);
        // A thousand messages with keys of their own, again and again: 15 MB,
        // enough for a reading that went down the chain of replies one call
        // deeper each to overflow the stack.
        QByteArray some;
        for (int i = 0; i < 1000; ++i)
            some += qorSecurity::Encipher(QStringLiteral("<feedback type=\"n\"/>"));
        const QString countries = QStringLiteral("<syncSet><country cn_iso_code=\"QQ\" cn_iso_ccy=\"QQD\"/></syncSet>");
        pile = some.repeated(400) + qorSecurity::Encipher(countries);
    }
    TestPeer peer;
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    peer.onDocument = [](TestPeer& p, const QString&) { p.sendRaw("this is no reply at all, not even scrambled"); };
    frmCat form;
    // The box stays open until the whole pile waits in the socket.
    bool held = false;
    auto underTheBox = [&] {
        if (env.ui.messages().size() != 1)
            return;
        peer.sendRaw(pile);
        held = waitForBytes(form, pile.size());
    };
    if (realBox) {
        env.ui.realModalBoxes = true;
        env.ui.whileBoxOpen = [&](QWidget* box) {
            underTheBox();
            QTest::mouseClick(qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok), Qt::LeftButton);
        };
    } else {
        env.ui.onMessage = [&](const QString&) { underTheBox(); };
    }
    const int known = env.count("COUNTRY");
    form.setMode(QStringLiteral("DATASET"));
    form.show();
    logIn(form);
    QTRY_VERIFY_WITH_TIMEOUT(env.count("COUNTRY") > known || env.ui.messages().size() > 1 || !form.isVisible(), kHang);
    QVERIFY(held);
    letTick(form, 5);
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1036}));
    QCOMPARE(env.count("COUNTRY"), known + 1);
    const QList<QStringList> log = env.errLogEntries();
    QCOMPARE(log.size(), 1);
    QVERIFY2(log.first().at(1).startsWith(QLatin1String("Bytes that make no reply.\n")), qPrintable(log.first().at(1)));
    QCOMPARE(form.socket()->BytesAvailable(), 0);
    // The form is usable: Close closes it.
    QVERIFY(form.isVisible());
    QTest::mouseClick(form.findChild<QPushButton*>("cmdCATClose"), Qt::LeftButton);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.socket()->state(), 0);
}

// A pile of megabytes that waited in the socket while a box was open is read
// a piece of at most 64 KiB at a time, the event loop turning between two
// pieces; the reply it holds is stored.
void TestFrmCatLongReplies::pileReadInBoundedPieces()
{
    TestEnv env;
    loadSession(env);
    frmCat::SetReplyGrace(kHang);
    TestPeer peer;
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    const QByteArray pile = peer.framed(QStringLiteral("<assets note=\"%1\"><as sr=\"18\">5</as></assets>")
                                            .arg(QString(4 * 1024 * 1024, QLatin1Char('n'))));
    // A redirect the client cannot follow: a box, and the form stays open.
    peer.onDocument = [](TestPeer& p, const QString&) {
        p.sendUnframed(QStringLiteral("<feedback type=\"redirect\" host=\"127.0.0.1\" port=\"0\"/>"));
    };
    frmCat form;
    // What the socket holds at each turn of the event loop, once the pile
    // waits in it.
    QList<qint64> waiting;
    QTimer turn;
    turn.setInterval(0);
    connect(&turn, &QTimer::timeout, [&] { waiting << form.socket()->BytesAvailable(); });
    env.ui.onMessage = [&](const QString&) {
        if (env.ui.messages().size() != 1)
            return;
        peer.sendRaw(pile);
        if (!waitForBytes(form, pile.size()))
            return;
        waiting << form.socket()->BytesAvailable();
        turn.start();
    };
    form.setMode(QStringLiteral("REQUEST"));
    form.show();
    logIn(form);
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), kWait);
    turn.stop();
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1036}));
    QCOMPARE(env.scalar("SELECT ND_PERC FROM NETWDISTRIB WHERE ND_SESID = 2 AND ND_ELEMENTID = 2").toDouble(), 100.0);
    QVERIFY(!waiting.isEmpty());
    QCOMPARE(waiting.first(), pile.size());
    QCOMPARE(waiting.last(), 0);
    // Between two turns, one piece at most was read.
    qsizetype pieces = 0;
    for (qsizetype i = 1; i < waiting.size(); ++i) {
        const qint64 read = waiting.at(i - 1) - waiting.at(i);
        QVERIFY2(read >= 0 && read <= qorComm::FrameDecoder::kFeedPiece,
                 qPrintable(QStringLiteral("%1 bytes read at once").arg(read)));
        pieces += read > 0 ? 1 : 0;
    }
    QCOMPARE(pieces, (pile.size() + qorComm::FrameDecoder::kFeedPiece - 1) / qorComm::FrameDecoder::kFeedPiece);
}

QTEST_MAIN(TestFrmCatLongReplies)
#include "tst_frmCatLongReplies.moc"
