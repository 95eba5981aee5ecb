// The communication form end to end against a peer of our own on loopback.

#include "ChosenKeys.h"
#include "GoldenStudy.h"
#include "TermCheck.h"
#include "CutShort.h"
#include "TestEnv.h"
#include "TestPeer.h"
#include "ShellFixture.h"
#include "qorSecurity.h"

#include "cServerSocket.h"
#include "frmCat.h"
#include "qorSettings.h"
#include "qorSession.h"
#include "qorTrans.h"

#include <QDomDocument>
#include <QEvent>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

constexpr int kWait = 30000;
// Longer than any exchange of these tests takes on a slow machine: only a
// hang waits it out.
constexpr int kHang = 300000;

// A stand-in for the general accountancy form: only its flag.
class FakeGA : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool RepartitionReceived MEMBER received)
public:
    bool received = false;
};

// The golden study with its unit costs, a rate of 2 for its country and year.
void loadStudy(const TestEnv& env, double rate = 2.0)
{
    golden::loadInputs(env);
    golden::loadUnitCosts(env);
    golden::loadDistribution(env);
    QVERIFY(env.exec("UPDATE T_SESSION SET SE_OPNAME = 'Op' WHERE SE_ID = 2"));
    QVERIFY(env.exec("INSERT INTO FXRATE VALUES (?, 2004, ?)", {golden::kCountry, rate}));
    qorSession::gRepartition = 0;
}

// Tells when a widget is hidden: the form closing.
class HideWatch : public QObject {
    Q_OBJECT
public:
    explicit HideWatch(QWidget* w) { w->installEventFilter(this); }
signals:
    void hidden();

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Hide)
            emit hidden();
        return false;
    }
};

// The client's keys and fillers all drawn from 0.5.
class HalfRandom final : public qorSecurity::RandomSource {
public:
    double next() override { return 0.5; }
};

// Waits for a signal, unless it has come already.
bool waitFor(QSignalSpy& spy)
{
    return !spy.isEmpty() || spy.wait(kWait);
}

// Waits, tick by tick of the form's watchdog timer, until `done` holds: as
// long as the machine needs, short of a hang.
bool waitTicks(frmCat& form, const std::function<bool()>& done)
{
    QSignalSpy ticks(form.findChild<QTimer*>(QStringLiteral("timConn")), &QTimer::timeout);
    const QDeadlineTimer hang(kHang);
    while (!done() && !hang.hasExpired())
        if (!ticks.wait(kWait))
            return done();
    return done();
}

// Lets `count` ticks of the form's watchdog pass.
bool passTicks(frmCat& form, int count)
{
    QSignalSpy ticks(form.findChild<QTimer*>(QStringLiteral("timConn")), &QTimer::timeout);
    for (int i = 0; i < count; ++i)
        if (!ticks.wait(kWait))
            return false;
    return true;
}

void connectAs(frmCat& form, const QString& user)
{
    form.findChild<QLineEdit*>("txtCATUser")->setText(user);
    form.findChild<QLineEdit*>("txtCATPasswd")->setText(QStringLiteral("secret"));
    QTest::mouseClick(form.findChild<QPushButton*>("cmdCATConn"), Qt::LeftButton);
}

QString attributesOf(const QString& xml)
{
    QDomDocument d;
    d.setContent(xml);
    const QDomNamedNodeMap a = d.documentElement().attributes();
    QStringList names;
    // The order as written in the text.
    const QStringList known{"user", "password", "country", "operator", "NetType", "year", "category"};
    QList<QPair<int, QString>> found;
    for (const QString& k : known)
        if (xml.indexOf(QLatin1Char(' ') + k + QLatin1Char('=')) >= 0)
            found << qMakePair(int(xml.indexOf(QLatin1Char(' ') + k + QLatin1Char('='))), k);
    std::sort(found.begin(), found.end());
    for (const auto& f : found)
        names << f.second;
    return names.join(',');
}

// `text` scrambled by the client's own code, with the first keys (drawn from
// seeds 1, 2, ...) whose message `wanted` holds of; empty when none of the
// first hundred thousand does.
QByteArray scrambledSo(const QString& text, const std::function<bool(const QByteArray&)>& wanted)
{
    for (quint32 seed = 1; seed < 100000; ++seed) {
        struct Seeded final : qorSecurity::RandomSource {
            QRandomGenerator gen;
            double next() override { return gen.generateDouble(); }
        } keys;
        keys.gen.seed(seed);
        RandomScope scope(&keys);
        const QByteArray bytes = qorSecurity::Encipher(text);
        if (wanted(bytes))
            return bytes;
    }
    return QByteArray();
}

// `text` and `tail` scrambled so that the message also reads as `text` one to
// three bytes short: where it ends, only what follows it tells.
QByteArray readingCutShort(const QString& text, const QString& tail)
{
    return scrambledSo(text + tail, [&](const QByteArray& bytes) { return ReadsCutShort(bytes, text); });
}

// A payload as the protocol slices it: its first 4096 bytes, then every
// next 4095 followed by one 0x00.
QByteArray sliced(const QByteArray& payload)
{
    QByteArray out = payload.left(4096);
    for (qsizetype pos = 4096; pos < payload.size(); pos += 4095)
        out += payload.mid(pos, 4095) + QByteArray(1, '\0');
    return out;
}

// A framed reply whose length header and payload both end in `tail` and read
// cut short: the header by up to three bytes, the payload by one (its length
// counted either way). The header and the sliced payload; empty ones when no
// keys are found.
QList<QByteArray> framedCutShort(const QString& xml, const QString& tail)
{
    const QByteArray body = scrambledSo(xml + tail, [&](const QByteArray& bytes) {
        return qorSecurity::Unscramble(bytes.chopped(1)).value_or(QString()).trimmed() == xml;
    });
    if (body.isEmpty())
        return {QByteArray(), QByteArray()};
    return {readingCutShort(QStringLiteral("<feedback type='ordinal' qty='%1'/>").arg(body.size() - 1), tail),
            sliced(body)};
}

// Prices for service 2: a mean of `mean` and a maximum of 1, in the server's
// currency.
QString pricesOf(const QString& mean)
{
    return QStringLiteral("<costs><av sr=\"2\">%1</av><mx sr=\"2\">1</mx></costs>").arg(mean);
}

// The prices stored for service 2: its mean and maximum in the session's
// currency (twice the server's), or nothing.
QList<QVariantList> storedPrices(const TestEnv& env)
{
    return env.rows("SELECT UCR_MEANPRICE, UCR_MAX10BEST FROM COSTSRECEIVED WHERE UCR_SESID = 2 AND UCR_SERVID = 2");
}

// The form open for the prices, connected as "bench", and a spy on its
// closing.
struct DatasetExchange {
    frmCat form;
    HideWatch watch{&form};
    QSignalSpy closed{&watch, &HideWatch::hidden};
    DatasetExchange()
    {
        form.setMode(QStringLiteral("DATASET"));
        form.show();
        connectAs(form, QStringLiteral("bench"));
    }
};

// Opens the form for the prices and waits for the exchange to end: it ends
// with no box (else the box and what the log says of it show) and the form
// closed. The caller returns when this failed.
void exchangeEndsWithoutABox(TestEnv& env, int timeoutMs)
{
    DatasetExchange exchange;
    const frmCat& form = exchange.form;
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible() || !env.ui.messages().isEmpty(), timeoutMs);
    QVERIFY2(env.ui.messages().isEmpty(), qPrintable(env.ui.messages().join(QLatin1Char('\n')) + QLatin1Char('\n') +
                                                     env.errLogEntries().value(0).join(QLatin1Char('|'))));
    QVERIFY(!form.isVisible());
}

} // namespace

class TestFrmCat : public QObject {
    Q_OBJECT
private slots:
    void init() { frmCat::SetTimerIntervals(20, 50); }
    void cleanup() { frmCat::ResetSeams(); }
    void datasetWithBenchmarkPrices();
    void requestWithAssets();
    void refusedLogin();
    void silentServer();
    void baseSessionNeverConnects();
    void noExchangeRate();
    void closeInTheMiddleOfAReply();
    void redirectToASecondServer();
    void injectionInACountryCode();
    void plainMode();
    void connectTwiceMakesOneConnection();
    void securityPanelOfTheMainWindow();
    void feedbackEndsTheExchange_data();
    void feedbackEndsTheExchange();
    void countryListThenPricesOnOneConnection_data();
    void countryListThenPricesOnOneConnection();
    void loginAnswerEndingInALineEnd_data();
    void loginAnswerEndingInALineEnd();
    void refusedHeaderEndingInALineEnd_data();
    void refusedHeaderEndingInALineEnd();
    void peerCountingThePayloadsLength_data();
    void peerCountingThePayloadsLength();
    void repliesEndingInALineEndInPieces_data();
    void repliesEndingInALineEndInPieces();
    void burstOfRepliesEndingInALineEnd();
    void redirectToASilentServer();
    void refusedConnection_data();
    void refusedConnection();
    void malformedReplies_data();
    void malformedReplies();
    void replyArrivingWhileAMessageIsOpen();
    void replyArrivingUnderTheGracePeriodBox();
    void traceInTheLog_data();
    void traceInTheLog();
    void repliesTracedInADebugRun_data();
    void repliesTracedInADebugRun();
    void cannotCarryBoxHoldsTheReply_data();
    void cannotCarryBoxHoldsTheReply();
    void refusedHeaderBetweenRepliesThenAPause_data();
    void refusedHeaderBetweenRepliesThenAPause();
    void replyInTwoWritesAfterARefusedHeader_data();
    void replyInTwoWritesAfterARefusedHeader();
    void terms();
};

void TestFrmCat::datasetWithBenchmarkPrices()
{
    TestEnv env;
    loadStudy(env);
    TestPeer peer;
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    QString costs = QStringLiteral("<costs>");
    for (int s = 1; s <= 21; ++s)
        costs += QStringLiteral(
                     "<av sr=\"%1\">0.%1</av><bs sr=\"%1\">0.0%1</bs><mi sr=\"%1\">1E-05</mi><mx sr=\"%1\">%1</mx>")
                     .arg(s);
    for (int i = 0; i < 120; ++i)
        costs += QStringLiteral("<note text=\"padding to make the reply span several slices\"/>");
    costs += QStringLiteral("</costs>");
    peer.onDocument = [&](TestPeer& p, const QString& doc) {
        if (doc.startsWith(QLatin1String("<login")))
            p.sendUnframed(QStringLiteral("<feedback type=\"login\">ok</feedback>"));
        else if (doc.startsWith(QLatin1String("<dataset"))) {
            const QByteArray reply = p.framed(costs);
            p.sendInPieces(reply, {10, 4000, 4200}, 30);
        }
    };
    frmCat form;
    form.setMode(QStringLiteral("DATASET"));
    form.show();
    connectAs(form, QStringLiteral("bench"));
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), kWait);
    QVERIFY2(peer.violations.isEmpty(), qPrintable(peer.violations.join('\n')));
    QCOMPARE(peer.documents.size(), 2);
    const QString login = peer.documents.at(0);
    QCOMPARE(attributesOf(login), QStringLiteral("user,password,country,operator,NetType"));
    QVERIFY(login.contains(QStringLiteral("user=\"%1\"").arg(TestPeer::scrambleText("bench"))));
    QVERIFY(login.contains(QStringLiteral("operator=\"%1\"").arg(TestPeer::scrambleText("Op"))));
    QVERIFY(login.contains(QStringLiteral("country=\"%1\"").arg(TestPeer::scrambleText("ZZZ"))));
    const QString dataset = peer.documents.at(1);
    QCOMPARE(attributesOf(dataset), QStringLiteral("year,country,category,operator,NetType"));
    QVERIFY(dataset.startsWith(
        QStringLiteral("<dataset year=\"2004\" country=\"%1\" category=\"T\" operator=\"%2\" NetType=\"0\">")
            .arg(TestPeer::scrambleText("ZZZ"), TestPeer::scrambleText("Op"))));
    QCOMPARE(dataset.count(QStringLiteral("<cs ")), 21);
    QVERIFY(dataset.contains(QStringLiteral("<cs sr=\"1\">0.04745967</cs>"))); // 0.09491934 / 2
    QVERIFY(dataset.contains(QStringLiteral("<as sr=\"17\">6000000</as>")));   // 12,000,000 / 2
    QVERIFY(dataset.contains(QStringLiteral("<tr sr=\"1\">420000000</tr>")));  // not divided
    QVERIFY(dataset.endsWith(QStringLiteral("</dataset>")));

    // Prices stored in the session's currency.
    const auto row = env.rows("SELECT UCR_MEANPRICE, UCR_MEAN10BEST, UCR_MIN10BEST, UCR_MAX10BEST FROM COSTSRECEIVED "
                              "WHERE UCR_SESID = 2 AND UCR_SERVID = 3");
    QCOMPARE(row.size(), 1);
    QCOMPARE(row[0][0].toDouble(), 0.6);
    QCOMPARE(row[0][1].toDouble(), 0.06);
    QCOMPARE(row[0][2].toDouble(), 0.00002);
    QCOMPARE(row[0][3].toDouble(), 6.0);
    QCOMPARE(env.count("COSTSRECEIVED"), 21);
    QCOMPARE(env.ui.mainWindowCalls().count("PopulateUnitCosts"), 1);
    QCOMPARE(env.ui.count("MsgBox"), 0);
    QCOMPARE(qorSettings::GetSetting(QLatin1String(qorSettings::kServerUser)), QStringLiteral("bench"));
    QCOMPARE(form.socket()->state(), 0);
}

void TestFrmCat::requestWithAssets()
{
    TestEnv env;
    loadStudy(env);
    auto* ga = new FakeGA;
    qorForms::Register(QStringLiteral("frmGA"), [ga] { return ga; });
    qorForms::Form(QStringLiteral("frmGA"));
    TestPeer peer;
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    peer.onDocument = [](TestPeer& p, const QString& doc) {
        if (doc.startsWith(QLatin1String("<login")))
            p.sendUnframed(QStringLiteral("<feedback type=\"login\">ok</feedback>"));
        else if (doc.startsWith(QLatin1String("<assets")))
            p.sendFramed(
                QStringLiteral("<assets><as sr=\"17\">10</as><as sr=\"19\">30</as><as sr=\"22\">60</as></assets>"));
    };
    frmCat form;
    form.setMode(QStringLiteral("REQUEST"));
    form.show();
    QTest::mouseClick(qorForms::ControlAs<QRadioButton>(&form, QStringLiteral("optCAT"), 2), Qt::LeftButton);
    connectAs(form, QStringLiteral("bench"));
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), kWait);
    QCOMPARE(peer.documents.at(1), QStringLiteral("<assets year=\"2004\" country=\"%1\" category=\"D\" NetType=\"0\"/>")
                                       .arg(TestPeer::scrambleText("ZZZ")));
    const auto rows = env.rows("SELECT ND_ELEMENTID, ND_PERC FROM NETWDISTRIB WHERE ND_SESID = 2 ORDER BY 1");
    QCOMPARE(rows.size(), 6);
    const double expected[6] = {10, 0, 30, 0, 0, 60};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(rows[i][1].toDouble(), expected[i]);
    QVERIFY(ga->received);
    qorForms::Unload(QStringLiteral("frmGA"));
}

void TestFrmCat::refusedLogin()
{
    TestEnv env;
    loadStudy(env);
    TestPeer peer;
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    peer.onDocument = [](TestPeer& p, const QString&) {
        p.sendUnframed(QStringLiteral("<feedback type=\"login\">1048</feedback>"));
    };
    frmCat form;
    form.setMode(QStringLiteral("DATASET"));
    form.show();
    connectAs(form, QStringLiteral("nobody"));
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), kWait);
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1048}).replaceInStrings("%1", "nobody"));
    QCOMPARE(peer.documents.size(), 1);
    QCOMPARE(env.count("COSTSRECEIVED"), 0);
}

void TestFrmCat::silentServer()
{
    TestEnv env;
    loadStudy(env);
    TestPeer peer;
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    // The silence is watched from the login on, however long that took.
    peer.onDocument = [](TestPeer&, const QString&) { frmCat::SetWatchdogLimit(200); };
    frmCat form;
    form.setMode(QStringLiteral("DATASET"));
    form.show();
    connectAs(form, QStringLiteral("bench"));
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), kWait);
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1071}));
    QCOMPARE(peer.documents.size(), 1); // the login only
}

void TestFrmCat::baseSessionNeverConnects()
{
    TestEnv env;
    TestPeer peer;
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    qorSession::gSessionID = 1;
    frmCat form;
    QCOMPARE(form.exec(), int(QDialog::Rejected));
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1076}));
    QVERIFY(!form.isVisible());
    QTest::qWait(50);
    QCOMPARE(peer.connections, 0);
}

void TestFrmCat::noExchangeRate()
{
    TestEnv env;
    loadStudy(env, 0.0);
    TestPeer peer;
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    peer.onDocument = [](TestPeer& p, const QString&) {
        p.sendUnframed(QStringLiteral("<feedback type=\"login\">ok</feedback>"));
    };
    frmCat form;
    form.setMode(QStringLiteral("DATASET"));
    form.show();
    connectAs(form, QStringLiteral("bench"));
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), kWait);
    QCOMPARE(env.ui.messages(),
             TestEnv::messageTexts({1165}).replaceInStrings("%1", "").replaceInStrings("%2", "2004"));
    QTest::qWait(100);
    QCOMPARE(peer.documents.size(), 1); // nothing after the login
}

void TestFrmCat::closeInTheMiddleOfAReply()
{
    TestEnv env;
    loadStudy(env);
    TestPeer peer;
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    int logins = 0;
    peer.onDocument = [&](TestPeer& p, const QString& doc) {
        if (!doc.startsWith(QLatin1String("<login")))
            return;
        if (++logins == 1) {
            const QByteArray reply = p.framed(QStringLiteral("<feedback type=\"login\">ok</feedback>"));
            p.sendRaw(reply.left(reply.size() - 5));
            QTimer::singleShot(50, &p, &TestPeer::abortClient);
        } else {
            p.sendFramed(QStringLiteral("<feedback type=\"login\">1049</feedback>"));
        }
    };
    frmCat form;
    form.setMode(QStringLiteral("DATASET"));
    form.show();
    connectAs(form, QStringLiteral("bench"));
    QTRY_COMPARE_WITH_TIMEOUT(env.ui.messages(), TestEnv::messageTexts({1036}), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(form.socket()->state(), 0, kWait);
    QVERIFY(form.isVisible());
    // Connect works again and the next reply is read whole.
    connectAs(form, QStringLiteral("bench"));
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), kWait);
    QCOMPARE(peer.connections, 2);
    QCOMPARE(env.ui.messages().last(), TestEnv::messageTexts({1049}).replaceInStrings("%1", "bench").first());
}

void TestFrmCat::redirectToASecondServer()
{
    TestEnv env;
    loadStudy(env);
    TestPeer a, b;
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), a.port());
    a.onDocument = [&](TestPeer& p, const QString&) {
        p.sendUnframed(QStringLiteral("<feedback type=\"redirect\" host=\"127.0.0.1\" port=\"%1\"/>").arg(b.port()));
    };
    b.onDocument = [](TestPeer& p, const QString& doc) {
        if (doc.startsWith(QLatin1String("<login")))
            p.sendUnframed(QStringLiteral("<feedback type=\"login\">ok</feedback>"));
        else
            p.sendFramed(QStringLiteral("<feedback type=\"asset\">1052</feedback>"));
    };
    frmCat form;
    form.setMode(QStringLiteral("REQUEST"));
    form.show();
    connectAs(form, QStringLiteral("bench"));
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), kWait);
    QCOMPARE(a.documents.size(), 1);
    QCOMPARE(b.documents.size(), 2);
    QVERIFY(b.documents.at(1).startsWith(QLatin1String("<assets ")));
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1052}));
}

// A host that no connection reaches, named by the server at any length: the
// log keeps of it what it keeps of any text of the server.
void TestFrmCat::injectionInACountryCode()
{
    TestEnv env;
    loadStudy(env);
    TestPeer peer;
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    peer.onDocument = [](TestPeer& p, const QString&) {
        p.sendFramed(QStringLiteral(
            "<syncSet><country cn_iso_code=\"X'); DROP TABLE COUNTRY;--\" cn_iso_ccy=\"EUR\"/></syncSet>"));
        p.sendUnframed(QStringLiteral("<syncSet><country cn_iso_code=\"QQ\" cn_iso_ccy=\"QQD\"/></syncSet>"));
    };
    const int countries = env.count("COUNTRY");
    frmCat form;
    form.setMode(QStringLiteral("DATASET"));
    form.show();
    connectAs(form, QStringLiteral("bench"));
    QTRY_COMPARE_WITH_TIMEOUT(env.count("COUNTRY"), countries + 1, kWait);
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1036}));
    QVERIFY(form.isVisible()); // a country list keeps the form open
    QCOMPARE(env.scalar("SELECT T.TE_TERM FROM COUNTRY C JOIN TERM T ON T.TE_ID = C.CO_NAMEID WHERE C.CO_ISOID = 'qq'")
                 .toString(),
             QStringLiteral("NEW COUNTRY QQ"));
    form.CloseForm();
}

void TestFrmCat::plainMode()
{
    TestEnv env;
    loadStudy(env);
    qorSettings::SaveSetting(QLatin1String(qorSettings::kSecure), QStringLiteral("n"));
    TestPeer peer(true);
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    peer.onDocument = [](TestPeer& p, const QString& doc) {
        if (doc.startsWith(QLatin1String("<login")))
            p.sendUnframed(QStringLiteral("<feedback type=\"login\">ok</feedback>"));
        else
            p.sendFramed(QStringLiteral("<assets><as sr=\"18\">5</as></assets>"));
    };
    frmCat form;
    form.setMode(QStringLiteral("REQUEST"));
    form.show();
    connectAs(form, QStringLiteral("bench"));
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), kWait);
    QVERIFY(peer.violations.isEmpty());
    QCOMPARE(env.scalar("SELECT ND_PERC FROM NETWDISTRIB WHERE ND_SESID = 2 AND ND_ELEMENTID = 2").toDouble(), 100.0);
    bool unsecure = false;
    for (const UIEvent& e : env.ui.events)
        unsecure = unsecure || (e.kind == QLatin1String("SetSecurityText") && e.text == QLatin1String("UNSECURE"));
    QVERIFY(unsecure);
}

void TestFrmCat::connectTwiceMakesOneConnection()
{
    TestEnv env;
    loadStudy(env);
    TestPeer peer;
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    frmCat form;
    form.setMode(QStringLiteral("DATASET"));
    form.show();
    connectAs(form, QStringLiteral("bench"));
    QTRY_COMPARE_WITH_TIMEOUT(peer.documents.size(), 1, kWait);
    connectAs(form, QStringLiteral("bench"));
    QTest::qWait(100);
    QCOMPARE(peer.connections, 1);
    QCOMPARE(peer.documents.size(), 1);
    form.CloseForm();
}

void TestFrmCat::securityPanelOfTheMainWindow()
{
    ShellFixture f(false);
    auto* panel = f.main->findChild<QLabel*>(QStringLiteral("pnlMStatus3"));
    QVERIFY(panel);
    qorSettings::SaveSetting(QLatin1String(qorSettings::kSecure), QStringLiteral("n"));
    QVERIFY(!qorSecurity::IsSecure());
    QCOMPARE(panel->text(), QStringLiteral("UNSECURE"));
    qorSettings::SaveSetting(QLatin1String(qorSettings::kSecure), QStringLiteral("y"));
    QVERIFY(qorSecurity::IsSecure());
    QCOMPARE(panel->text(), QString());
}

void TestFrmCat::feedbackEndsTheExchange_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("afterLogin");   // unframed answer to the login
    QTest::addColumn<QString>("afterRequest"); // framed answer to the request, "" for none
    QTest::addColumn<QStringList>("boxes");    // message ids, or literal texts
    QTest::addColumn<int>("documents");        // what the peer received
    const QString ok = QStringLiteral("<feedback type=\"login\">ok</feedback>");
    QTest::newRow("1055 to the login") << "DATASET"
                                       << "<feedback type=\"login\">1055</feedback>"
                                       << "" << QStringList{"invalid command"} << 1;
    QTest::newRow("1055 to the dataset, of another type")
        << "DATASET" << ok << "<feedback type=\"news\">1055</feedback>" << QStringList{"invalid command"} << 2;
    QTest::newRow("the dataset refused") << "DATASET" << ok << "<feedback type=\"dataset\">1053</feedback>"
                                         << QStringList{"1053"} << 2;
    QTest::newRow("the request refused") << "REQUEST" << ok << "<feedback type=\"asset\">1052</feedback>"
                                         << QStringList{"1052"} << 2;
    QTest::newRow("an unknown root to the login") << "DATASET"
                                                  << "<welcome/>"
                                                  << "" << QStringList{"1047"} << 1;
    QTest::newRow("an unknown root to the request")
        << "REQUEST" << ok << "<q:prices xmlns:q=\"x\"/>" << QStringList{"1047"} << 2;
}

void TestFrmCat::feedbackEndsTheExchange()
{
    QFETCH(QString, mode);
    QFETCH(QString, afterLogin);
    QFETCH(QString, afterRequest);
    QFETCH(QStringList, boxes);
    QFETCH(int, documents);
    TestEnv env;
    loadStudy(env);
    const auto distribution = env.rows("SELECT * FROM NETWDISTRIB ORDER BY 1, 2");
    TestPeer peer;
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    peer.onDocument = [&](TestPeer& p, const QString& doc) {
        if (doc.startsWith(QLatin1String("<login")))
            p.sendUnframed(afterLogin);
        else if (!afterRequest.isEmpty())
            p.sendFramed(afterRequest);
    };
    frmCat form;
    HideWatch watch(&form);
    QSignalSpy closed(&watch, &HideWatch::hidden);
    form.setMode(mode);
    form.show();
    connectAs(form, QStringLiteral("bench"));
    QVERIFY(waitFor(closed));
    QStringList texts;
    for (const QString& box : boxes) {
        bool isId = false;
        const int id = box.toInt(&isId);
        texts << (isId ? TestEnv::messageTexts({id}).first() : box);
    }
    QCOMPARE(env.ui.messages(), texts);
    QCOMPARE(peer.documents.size(), documents);
    QVERIFY2(peer.violations.isEmpty(), qPrintable(peer.violations.join('\n')));
    QCOMPARE(env.count("COSTSRECEIVED"), 0);
    QCOMPARE(env.rows("SELECT * FROM NETWDISTRIB ORDER BY 1, 2"), distribution);
    QCOMPARE(env.ui.mainWindowCalls().count("PopulateUnitCosts"), 0);
    QCOMPARE(form.socket()->state(), 0);
    QCOMPARE(form.Mode(), QString());
}

void TestFrmCat::countryListThenPricesOnOneConnection_data()
{
    QTest::addColumn<bool>("cuttable");
    QTest::newRow("keys drawn by chance") << false;
    // On both sides, keys that let a message whose text has the right length
    // read as itself without its last byte: the client's dataset header, the
    // server's login answer and its country list's header.
    QTest::newRow("messages that read the same without their last byte") << true;
}

void TestFrmCat::countryListThenPricesOnOneConnection()
{
    QFETCH(bool, cuttable);
    TestEnv env;
    loadStudy(env);
    TestPeer peer;
    HalfRandom half; // keys 10, 128 and 128, fillers 144
    RandomScope keys(cuttable ? &half : nullptr);
    if (cuttable) {
        peer.fourthKey = 40;
        const QString header = QStringLiteral("<feedback type='ordinal' qty='1234'/>");
        QCOMPARE(qorSecurity::Unscramble(qorSecurity::Encipher(header).chopped(1)), std::optional<QString>(header));
        const QString ok = QStringLiteral("<feedback type=\"login\">ok</feedback>");
        QCOMPARE(peer.unscramble(peer.scramble(ok).chopped(1)), ok);
    }
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    peer.onDocument = [](TestPeer& p, const QString& doc) {
        if (doc.startsWith(QLatin1String("<login")))
            p.sendUnframed(QStringLiteral("<feedback type=\"login\">ok</feedback>"));
        else
            p.sendFramed(QStringLiteral("<syncSet><country cn_iso_code=\"QQ\" cn_iso_ccy=\"QQD\"/>"
                                        "<country cn_iso_code=\"zz\" cn_iso_ccy=\"EUR\"/></syncSet>"));
    };
    const int countries = env.count("COUNTRY");
    DatasetExchange exchange;
    frmCat& form = exchange.form;
    QSignalSpy& closed = exchange.closed;
    // The country list is stored and the form waits for more.
    QVERIFY(waitTicks(form, [&] { return env.count("COUNTRY") == countries + 1; }));
    QVERIFY(form.isVisible());
    QCOMPARE(closed.size(), 0);
    QCOMPARE(env.scalar("SELECT CO_CCYISO FROM COUNTRY WHERE CO_ID = ?", {golden::kCountry}).toString(),
             QStringLiteral("EUR")); // a known code, in any case: only its currency changes
    QCOMPARE(env.count("COSTSRECEIVED"), 0);

    // The prices on the same connection.
    peer.sendFramed(QStringLiteral("<costs><av sr=\"2\">0.25</av><mx sr=\"2\">1</mx></costs>"));
    QVERIFY(waitFor(closed));
    QCOMPARE(peer.connections, 1);
    QCOMPARE(env.ui.messages(), QStringList());
    const auto row = env.rows("SELECT UCR_SERVID, UCR_MEANPRICE, UCR_MAX10BEST FROM COSTSRECEIVED WHERE UCR_SESID = 2");
    QCOMPARE(row.size(), 1);
    QCOMPARE(row[0][0].toInt(), 2);
    QCOMPARE(row[0][1].toDouble(), 0.5);
    QCOMPARE(row[0][2].toDouble(), 2.0);
    QCOMPARE(env.ui.mainWindowCalls().count("PopulateUnitCosts"), 1);
}

void TestFrmCat::loginAnswerEndingInALineEnd_data()
{
    QTest::addColumn<QString>("tail");
    QTest::newRow("CR LF") << QStringLiteral("\r\n");
    QTest::newRow("LF") << QStringLiteral("\n");
    QTest::newRow("a blank") << QStringLiteral(" ");
}

// A server that ends its login answer with a line end, scrambled with keys
// that let the message read as itself a few bytes short: the answer is read
// whole, and the prices that follow it on the connection are stored.
void TestFrmCat::loginAnswerEndingInALineEnd()
{
    QFETCH(QString, tail);
    TestEnv env;
    loadStudy(env);
    const QByteArray answer = readingCutShort(QStringLiteral("<feedback type=\"login\">ok</feedback>"), tail);
    QVERIFY(!answer.isEmpty());
    TestPeer peer;
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    peer.onDocument = [&answer](TestPeer& p, const QString& doc) {
        if (doc.startsWith(QLatin1String("<login")))
            p.sendRaw(answer);
        else if (doc.startsWith(QLatin1String("<dataset")))
            p.sendFramed(QStringLiteral("<costs><av sr=\"2\">0.25</av><mx sr=\"2\">1</mx></costs>"));
    };
    DatasetExchange exchange;
    QVERIFY(waitFor(exchange.closed));
    QCOMPARE(env.ui.messages(), QStringList());
    QCOMPARE(peer.documents.size(), 2);
    const auto row = env.rows("SELECT UCR_SERVID, UCR_MEANPRICE FROM COSTSRECEIVED WHERE UCR_SESID = 2");
    QCOMPARE(row.size(), 1);
    QCOMPARE(row[0][0].toInt(), 2);
    QCOMPARE(row[0][1].toDouble(), 0.5);
}

void TestFrmCat::refusedHeaderEndingInALineEnd_data()
{
    QTest::addColumn<QString>("qty");
    QTest::newRow("a length of 0") << "0";
    QTest::newRow("a length that is no number") << "abc";
    QTest::newRow("a length past the bound") << QString::number(qorComm::FrameDecoder::kMaxFramed + 1);
}

// A length header the client refuses, ending in a line end, scrambled so that
// it also reads cut short, and a good reply behind it in the same write: the
// reply is unreadable, what came with it is dropped, and the server's next
// reply, after a pause, is read.
void TestFrmCat::refusedHeaderEndingInALineEnd()
{
    QFETCH(QString, qty);
    TestEnv env;
    loadStudy(env);
    frmCat::SetReplyGrace(200);
    const QByteArray header =
        readingCutShort(QStringLiteral("<feedback type='ordinal' qty='%1'/>").arg(qty), QStringLiteral("\r\n"));
    QVERIFY(!header.isEmpty());
    TestPeer peer;
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    peer.onDocument = [&](TestPeer& p, const QString& doc) {
        if (doc.startsWith(QLatin1String("<login")))
            p.sendUnframed(QStringLiteral("<feedback type=\"login\">ok</feedback>"));
        else if (doc.startsWith(QLatin1String("<dataset")))
            p.sendRaw(header + p.framed(pricesOf(QStringLiteral("0.25"))));
    };
    DatasetExchange exchange;
    frmCat& form = exchange.form;
    QSignalSpy& closed = exchange.closed;
    QTRY_VERIFY_WITH_TIMEOUT(!env.ui.messages().isEmpty() || !form.isVisible(), kWait);
    QVERIFY(waitTicks(form, [&] { return peer.allWritten() && form.socket()->BytesAvailable() == 0; }));
    // Well past the grace period: the prices that came with the header were
    // dropped, not kept for later.
    QVERIFY(passTicks(form, 10));
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1036}));
    QVERIFY(form.isVisible());
    QCOMPARE(storedPrices(env), QList<QVariantList>());

    // The exchange goes on: the server's next reply is read.
    peer.sendFramed(pricesOf(QStringLiteral("0.75")));
    QVERIFY(waitFor(closed));
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1036}));
    QCOMPARE(storedPrices(env), (QList<QVariantList>{{1.5, 2.0}}));
    QCOMPARE(peer.connections, 1);
    QCOMPARE(peer.documents.size(), 2);
    QVERIFY2(peer.violations.isEmpty(), qPrintable(peer.violations.join('\n')));
}

void TestFrmCat::peerCountingThePayloadsLength_data()
{
    QTest::addColumn<int>("notes");  // padding elements in the prices
    QTest::addColumn<bool>("close"); // the server closes the connection after it
    QTest::newRow("one slice, then a pause") << 0 << false;
    QTest::newRow("several slices, then a pause") << 100 << false;
    QTest::newRow("one slice, then the end of the connection") << 0 << true;
    // Read in several pieces, the last of them after the connection ended.
    QTest::newRow("past 64 KiB, then the end of the connection") << 5000 << true;
}

// A server whose header announces the payload's length, not its highest
// index, and then sends nothing more: once it has paused longer than the
// grace period, or closed the connection, the payload it sent is the reply,
// and the prices are stored.
void TestFrmCat::peerCountingThePayloadsLength()
{
    QFETCH(int, notes);
    QFETCH(bool, close);
    TestEnv env;
    loadStudy(env);
    // A connection that ends tells at once: its grace is never reached.
    frmCat::SetReplyGrace(close ? kHang : 200);
    TestPeer peer;
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    QString prices = pricesOf(QStringLiteral("0.25"));
    for (int i = 0; i < notes; ++i)
        prices.insert(prices.size() - 8, QStringLiteral("<note text=\"padding to make the reply longer\"/>"));
    const QByteArray body = peer.scramble(prices);
    QCOMPARE(body.size() > 4096, notes > 0);
    const QByteArray reply =
        peer.scramble(QStringLiteral("<feedback type='ordinal' qty='%1'/>").arg(body.size())) + sliced(body);
    peer.onDocument = [&](TestPeer& p, const QString& doc) {
        if (doc.startsWith(QLatin1String("<login"))) {
            p.sendUnframed(QStringLiteral("<feedback type=\"login\">ok</feedback>"));
        } else if (doc.startsWith(QLatin1String("<dataset"))) {
            p.sendRaw(reply);
            if (close)
                p.closeClient();
        }
    };
    exchangeEndsWithoutABox(env, kWait);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(storedPrices(env), (QList<QVariantList>{{0.5, 2.0}}));
    QCOMPARE(peer.documents.size(), 2);
}

void TestFrmCat::repliesEndingInALineEndInPieces_data()
{
    QTest::addColumn<QString>("tail");
    QTest::addColumn<int>("piece"); // bytes sent at a time; 0: cut where a message may end
    QTest::newRow("CR LF, one byte at a time") << "\r\n" << 1;
    QTest::newRow("CR LF, two bytes at a time") << "\r\n" << 2;
    QTest::newRow("LF, one byte at a time") << "\n" << 1;
    QTest::newRow("CR LF, cut where a message may end") << "\r\n" << 0;
    QTest::newRow("LF, cut where a message may end") << "\n" << 0;
}

// The login answer, two country lists (one unframed, one framed) and the
// prices, every message of them ending in a line end with keys that let it
// read cut short, come a byte or two at a time, or cut at each place where
// one of them may end: each is read whole, and the prices are stored.
void TestFrmCat::repliesEndingInALineEndInPieces()
{
    QFETCH(QString, tail);
    QFETCH(int, piece);
    TestEnv env;
    loadStudy(env);
    // Nothing here waits on a pause of the server's: a grace that only a hang
    // outlasts, so that a loaded machine's stalls between the pieces, however
    // long, settle nothing.
    frmCat::SetReplyGrace(kWait);
    const QByteArray answer = readingCutShort(QStringLiteral("<feedback type=\"login\">ok</feedback>"), tail);
    const QList<QByteArray> messages =
        QList<QByteArray>{readingCutShort(
            QStringLiteral("<syncSet><country cn_iso_code=\"QQ\" cn_iso_ccy=\"QQD\"/></syncSet>"), tail)} +
        framedCutShort(QStringLiteral("<syncSet><country cn_iso_code=\"QR\" cn_iso_ccy=\"QRD\"/></syncSet>"), tail) +
        framedCutShort(pricesOf(QStringLiteral("0.25")), tail);
    QVERIFY(!answer.isEmpty() && !messages.contains(QByteArray()));
    auto inPieces = [&](TestPeer& p, const QList<QByteArray>& sent) {
        QList<int> cuts;
        int end = 0;
        for (const QByteArray& m : sent) {
            for (int at = end + 1; piece > 0 && at < end + m.size(); ++at)
                if ((at - end) % piece == 0)
                    cuts << at;
            end += int(m.size());
            if (piece == 0)
                cuts << end - 3 << end - 2 << end - 1 << end;
        }
        if (!cuts.isEmpty() && cuts.last() == end)
            cuts.removeLast();
        // Pauses long enough for each cut piece to come on its own.
        p.sendInPieces(sent.join(), cuts, piece > 0 ? 2 : 20);
    };
    TestPeer peer;
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    peer.onDocument = [&](TestPeer& p, const QString& doc) {
        if (doc.startsWith(QLatin1String("<login")))
            inPieces(p, {answer});
        else if (doc.startsWith(QLatin1String("<dataset")))
            inPieces(p, messages);
    };
    const int known = env.count("COUNTRY");
    exchangeEndsWithoutABox(env, kWait);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(env.count("COUNTRY"), known + 2);
    QCOMPARE(storedPrices(env), (QList<QVariantList>{{0.5, 2.0}}));
    QCOMPARE(peer.documents.size(), 2);
}

// Many replies whose ends are in doubt, in one write, then the prices: every
// one of them is read and stored.
void TestFrmCat::burstOfRepliesEndingInALineEnd()
{
    TestEnv env;
    loadStudy(env);
    TestPeer peer;
    constexpr int kReplies = 300;
    QByteArray burst;
    for (int i = 0; i < kReplies; ++i) {
        const QByteArray reply =
            readingCutShort(QStringLiteral("<syncSet><country cn_iso_code=\"X%1\" cn_iso_ccy=\"EUR\"/></syncSet>")
                                .arg(i, 3, 10, QLatin1Char('0')),
                            QStringLiteral("\r\n"));
        QVERIFY(!reply.isEmpty());
        burst += reply;
    }
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    peer.onDocument = [&](TestPeer& p, const QString& doc) {
        if (doc.startsWith(QLatin1String("<login")))
            p.sendUnframed(QStringLiteral("<feedback type=\"login\">ok</feedback>"));
        else if (doc.startsWith(QLatin1String("<dataset"))) {
            p.sendRaw(burst);
            p.sendFramed(pricesOf(QStringLiteral("0.25")));
        }
    };
    const int known = env.count("COUNTRY");
    exchangeEndsWithoutABox(env, kHang);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(env.count("COUNTRY"), known + kReplies);
    QCOMPARE(storedPrices(env), (QList<QVariantList>{{0.5, 2.0}}));
}

void TestFrmCat::redirectToASilentServer()
{
    TestEnv env;
    loadStudy(env);
    TestPeer a, silent;
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), a.port());
    // Its silence is watched from the login it receives on.
    silent.onDocument = [](TestPeer&, const QString&) { frmCat::SetWatchdogLimit(300); };
    a.onDocument = [&](TestPeer& p, const QString&) {
        p.sendUnframed(
            QStringLiteral("<feedback type=\"redirect\" host=\"127.0.0.1\" port=\"%1\"/>").arg(silent.port()));
    };
    DatasetExchange exchange;
    frmCat& form = exchange.form;
    QSignalSpy& closed = exchange.closed;
    // The second server's silence is watched as the first one's was.
    QVERIFY(waitFor(closed));
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1071}));
    QCOMPARE(a.documents.size(), 1);
    QCOMPARE(silent.connections, 1);
    QCOMPARE(silent.documents.size(), 1);
    QVERIFY(silent.documents.first().startsWith(QLatin1String("<login ")));
    QCOMPARE(form.socket()->state(), 0);
}

void TestFrmCat::refusedConnection_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("listened"); // a port that had a listener a moment ago
    QTest::newRow("nothing listens") << "127.0.0.1" << true;
    // A name that is not a host name at all: refused before any lookup.
    QTest::newRow("unknown host") << "no such host.invalid" << false;
}

// Nothing to talk to: the form says so at once, naming the host, the port and
// the reason, stays usable, and its watchdog does not speak up later.
void TestFrmCat::refusedConnection()
{
    QFETCH(QString, host);
    QFETCH(bool, listened);
    TestEnv env;
    loadStudy(env);
    quint16 port = 1001;
    if (listened) {
        QTcpServer s;
        QVERIFY(s.listen(QHostAddress::LocalHost, 0));
        port = s.serverPort();
    }
    frmCat::SetDefaultEndpoint(host, port);
    frmCat form;
    HideWatch watch(&form);
    QSignalSpy closed(&watch, &HideWatch::hidden);
    QSignalSpy failed(form.socket(), &cServerSocket::ConnectFailed);
    form.setMode(QStringLiteral("DATASET"));
    form.show();
    connectAs(form, QStringLiteral("bench"));
    QVERIFY(waitFor(failed));
    frmCat::SetWatchdogLimit(200);
    QTRY_COMPARE_WITH_TIMEOUT(env.ui.count("MsgBox"), 1, 1000);
    const QString shown = env.ui.messages().first();
    const QString pattern = TestEnv::messageTexts({1171}).first();
    const QString head =
        QString(pattern.left(pattern.indexOf("%3"))).replace("%1", host).replace("%2", QString::number(port));
    const QString tail = pattern.mid(pattern.indexOf("%3") + 2);
    QVERIFY2(shown.startsWith(head) && shown.endsWith(tail), qPrintable(shown));
    // The reason stands between them.
    QVERIFY2(!shown.mid(head.size(), shown.size() - head.size() - tail.size()).trimmed().isEmpty(), qPrintable(shown));
    // The form is usable: open, no wait cursor, socket closed, timers off.
    QVERIFY(form.isVisible());
    QVERIFY(form.cursor().shape() != Qt::WaitCursor);
    QCOMPARE(form.socket()->state(), 0);
    QVERIFY(!form.findChild<QTimer*>(QStringLiteral("timConn"))->isActive());
    QVERIFY(!form.findChild<QPushButton*>("cmdCATSend")->isEnabled());
    // Well past the watchdog's limit nothing more is said.
    QTest::qWait(600);
    QCOMPARE(env.ui.count("MsgBox"), 1);
    QVERIFY(closed.isEmpty());

    // The next Connect, to a server that listens, works.
    TestPeer peer;
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    QSignalSpy login(&peer, &TestPeer::documentReceived);
    connectAs(form, QStringLiteral("bench"));
    QVERIFY(waitFor(login));
    QCOMPARE(peer.connections, 1);
    form.CloseForm();
}

void TestFrmCat::malformedReplies_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("an unframed reply past its bound") << "oversized";
    QTest::newRow("a length past the bound") << "qty 20000000";
    QTest::newRow("a length that is no number") << "qty abc";
    QTest::newRow("a length of 0") << "qty 0";
    QTest::newRow("a framed payload that is no XML") << "framed text";
    QTest::newRow("a framed payload of two roots") << "framed two roots";
    QTest::newRow("an unframed reply of two roots") << "unframed two roots";
    QTest::newRow("a framed reply cut short") << "short";
    QTest::newRow("a redirect to port 70000") << "bad redirect";
    QTest::newRow("assets of element 23") << "bad assets";
    // However large or deep, none of these holds the program up, and each
    // is said once.
    QTest::newRow("framed, nested 500,000 deep") << "framed deep";
    QTest::newRow("unframed, nested 500,000 deep") << "unframed deep";
    QTest::newRow("plain, nested 500,000 deep") << "plain deep";
    QTest::newRow("16 MB of garbage") << "garbage";
    // Its message left open longer than the grace period while the rest
    // comes: no pause of the server's.
    QTest::newRow("16 MB of garbage, the message left open") << "garbage, held";
    QTest::newRow("16 MB of framed garbage") << "framed garbage";
    QTest::newRow("plain, 16 MB of garbage") << "plain garbage";
    QTest::newRow("an element of a million attributes") << "attributes";
}

void TestFrmCat::malformedReplies()
{
    QFETCH(QString, what);
    TestEnv env;
    loadStudy(env);
    const auto distribution = env.rows("SELECT * FROM NETWDISTRIB ORDER BY 1, 2");
    const bool plain = what.startsWith(QLatin1String("plain"));
    if (plain)
        qorSettings::SaveSetting(QLatin1String(qorSettings::kSecure), QStringLiteral("n"));
    // A pause of the server longer than the grace period leaves a reply
    // unfinished and ends the dropping of what follows bytes that made no
    // reply. Rows that wait on such a pause get a short one; in the others'
    // long streams a loaded machine, not the server, makes the pauses, so
    // their grace is one that only a hang outlasts.
    const bool waitsOnAPause =
        what == QLatin1String("short") || what == QLatin1String("unframed two roots") || what.endsWith("held");
    frmCat::SetReplyGrace(waitsOnAPause ? 200 : kWait);
    TestPeer peer(plain);
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    auto header = [&](const QString& qty) {
        return peer.scramble(QStringLiteral("<feedback type='ordinal' qty='%1'/>").arg(qty));
    };
    QString deep;
    if (what.endsWith(QLatin1String("deep"))) {
        deep.reserve(3500000);
        for (int i = 0; i < 500000; ++i)
            deep += QStringLiteral("<a>");
        for (int i = 0; i < 500000; ++i)
            deep += QStringLiteral("</a>");
    }
    auto garbage = [](qsizetype size) {
        QList<quint32> words(size / 4);
        QRandomGenerator(17).fillRange(words.data(), words.size());
        QByteArray bytes(reinterpret_cast<const char*>(words.constData()), words.size() * 4);
        // No 0x00: every byte counts as a byte of the payload.
        bytes.replace('\0', '\x01');
        return bytes;
    };
    peer.onDocument = [&](TestPeer& p, const QString&) {
        if (what == QLatin1String("attributes")) {
            QString xml = QStringLiteral("<assets");
            for (int i = 0; i < 1000000; ++i)
                xml += QStringLiteral(" a%1='1'").arg(i);
            p.sendFramed(xml + QStringLiteral("/>"));
        } else if (what == QLatin1String("framed deep")) {
            p.sendFramed(deep);
        } else if (what.endsWith(QLatin1String("deep"))) {
            p.sendUnframed(deep);
        } else if (what == QLatin1String("framed garbage")) {
            const QByteArray bytes = garbage(16 * 1024 * 1024);
            p.sendRaw(header(QString::number(bytes.size() - 1)) + bytes);
        } else if (what.contains(QLatin1String("garbage"))) {
            p.sendRaw(garbage(16 * 1024 * 1024));
        } else if (what == QLatin1String("oversized")) {
            QRandomGenerator gen(11);
            QByteArray junk;
            for (int i = 0; i < 17 * 1024; ++i)
                junk += char(1 + gen.bounded(255));
            p.sendRaw(junk);
        } else if (what.startsWith(QLatin1String("qty "))) {
            p.sendRaw(header(what.mid(4)));
        } else if (what == QLatin1String("framed text")) {
            p.sendFramed(QStringLiteral("this is not a reply at all"));
        } else if (what == QLatin1String("framed two roots")) {
            p.sendFramed(QStringLiteral("<assets/><assets/>"));
        } else if (what == QLatin1String("unframed two roots")) {
            p.sendUnframed(QStringLiteral("<feedback type=\"login\">ok</feedback><x/>"));
        } else if (what == QLatin1String("short")) {
            const QByteArray body = p.scramble(QStringLiteral("<assets><as sr=\"17\">1</as></assets>"));
            p.sendRaw(header(QString::number(body.size() + 20)) + body);
        } else if (what == QLatin1String("bad redirect")) {
            p.sendUnframed(QStringLiteral("<feedback type=\"redirect\" host=\"127.0.0.1\" port=\"70000\"/>"));
        } else {
            p.sendFramed(QStringLiteral("<assets><as sr=\"23\">1</as></assets>"));
        }
    };
    frmCat form;
    HideWatch watch(&form);
    QSignalSpy closed(&watch, &HideWatch::hidden);
    if (what.endsWith(QLatin1String("held"))) {
        // The first box stays open well past the grace period once the rest
        // has come and waits to be read.
        env.ui.onMessage = [&](const QString&) {
            if (env.ui.messages().size() != 1)
                return;
            QTimer poll;
            poll.start(10);
            QSignalSpy ticks(&poll, &QTimer::timeout);
            for (int n = 0, held = 0; held < 60 && n < 3000 && ticks.wait(kWait); ++n)
                held = form.socket()->BytesAvailable() > 0 && peer.allWritten() ? held + 1 : 0;
        };
    }
    form.setMode(QStringLiteral("REQUEST"));
    form.show();
    connectAs(form, QStringLiteral("bench"));
    QVERIFY(waitTicks(form, [&] { return !env.ui.messages().isEmpty(); }));
    // Everything sent has come, and a while more: the rest of a reply that
    // was refused is not refused again.
    QVERIFY(waitTicks(form, [&] { return peer.allWritten() && form.socket()->BytesAvailable() == 0; }));
    QVERIFY(passTicks(form, 10));
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1036}));
    QVERIFY(form.isVisible());
    QCOMPARE(peer.connections, 1);
    QCOMPARE(peer.documents.size(), 1); // nothing was sent on a broken reply
    QCOMPARE(env.rows("SELECT * FROM NETWDISTRIB ORDER BY 1, 2"), distribution);

    // The client reads the next good reply on the same connection.
    peer.sendUnframed(QStringLiteral("<feedback type=\"login\">1049</feedback>"));
    QVERIFY(waitFor(closed));
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1036, 1049}).replaceInStrings("%1", QStringLiteral("bench")));
    QVERIFY2(peer.violations.isEmpty(), qPrintable(peer.violations.join('\n')));
}

void TestFrmCat::replyArrivingWhileAMessageIsOpen()
{
    TestEnv env;
    loadStudy(env);
    TestPeer peer;
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    peer.onDocument = [](TestPeer& p, const QString&) {
        p.sendUnframed(QStringLiteral("<feedback type=\"redirect\" host=\"127.0.0.1\" port=\"0\"/>"));
    };
    frmCat form;
    HideWatch watch(&form);
    QSignalSpy closed(&watch, &HideWatch::hidden);
    // The first box stays open, as a real one would, until the server's next
    // reply has reached the client's socket.
    bool first = true;
    env.ui.onMessage = [&](const QString&) {
        if (!first)
            return;
        first = false;
        peer.sendUnframed(QStringLiteral("<feedback type=\"login\">1049</feedback>"));
        QTimer poll;
        poll.start(10);
        QSignalSpy ticks(&poll, &QTimer::timeout);
        while (form.socket()->BytesAvailable() == 0 && ticks.wait(kWait)) {
        }
    };
    form.setMode(QStringLiteral("DATASET"));
    form.show();
    connectAs(form, QStringLiteral("bench"));
    // The reply that came while the box was open is read once it closes.
    QVERIFY(waitFor(closed));
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1036, 1049}).replaceInStrings("%1", QStringLiteral("bench")));
}

// A reply left unfinished past the grace period gives 1036 from the
// watchdog's tick; a reply that arrives while that box is open is read only
// once it has closed.
void TestFrmCat::replyArrivingUnderTheGracePeriodBox()
{
    TestEnv env;
    loadStudy(env);
    frmCat::SetReplyGrace(200);
    TestPeer peer;
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    peer.onDocument = [](TestPeer& p, const QString&) {
        const QByteArray body = p.scramble(QStringLiteral("<assets><as sr=\"18\">1</as></assets>"));
        p.sendRaw(p.scramble(QStringLiteral("<feedback type='ordinal' qty='%1'/>").arg(body.size() - 1)) +
                  body.left(5));
    };
    frmCat form;
    HideWatch watch(&form);
    QSignalSpy closed(&watch, &HideWatch::hidden);
    bool first = true;
    bool readUnderTheBox = false;
    bool arrived = false;
    env.ui.onMessage = [&](const QString&) {
        if (!first)
            return;
        first = false;
        peer.sendUnframed(QStringLiteral("<feedback type=\"login\">1048</feedback>"));
        QTimer poll;
        poll.start(10);
        QSignalSpy ticks(&poll, &QTimer::timeout);
        auto settled = [&] {
            return form.socket()->BytesAvailable() > 0 || env.ui.messages().size() > 1 || !form.isVisible();
        };
        while (!settled() && ticks.wait(kWait)) {
        }
        // A few more turns of the event loop: a reply read under the box
        // would show now.
        for (int i = 0; i < 5; ++i)
            ticks.wait(kWait);
        arrived = form.socket()->BytesAvailable() > 0 || env.ui.messages().size() > 1;
        readUnderTheBox = env.ui.messages().size() > 1 || !form.isVisible();
    };
    form.setMode(QStringLiteral("DATASET"));
    form.show();
    connectAs(form, QStringLiteral("bench"));
    QVERIFY(waitFor(closed));
    QVERIFY(arrived);
    QVERIFY(!readUnderTheBox);
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1036, 1048}).replaceInStrings("%1", QStringLiteral("bench")));
}

void TestFrmCat::traceInTheLog_data()
{
    QTest::addColumn<QString>("sent"); // plain bytes, a header and part of a payload, or a payload framed
    QTest::addColumn<bool>("close");   // the server closes after it
    QTest::addColumn<QString>("logged");
    QTest::newRow("bytes that make no reply")
        << "this is no reply" << false << "Bytes that make no reply.\ndecryptXML pdata:this is no reply|";
    QTest::newRow("a reply left unfinished") << "<feedback type='ordinal' qty='40'/><assets><as" << false
                                             << "A reply stayed unfinished.\ndecryptXML pdata:<assets><as|";
    QTest::newRow("a connection that ends in a reply")
        << "<feedback type='ordinal' qty='40'/><assets><as" << true
        << "The connection ended in the middle of a reply.\ndecryptXML pdata:<assets><as|";
    // Of a long run, its first 64 KiB and its size.
    const QString run(70000, QLatin1Char('x'));
    QTest::newRow("a long run of bytes that make no reply")
        << run << false
        << "Bytes that make no reply.\ndecryptXML pdata:" + run.left(65536) + "| (the first 65536 of 70000 bytes)";
}

// Bytes that make no reply, or the part of a reply that never ended, are
// written to the error log as received.
void TestFrmCat::traceInTheLog()
{
    QFETCH(QString, sent);
    QFETCH(bool, close);
    QFETCH(QString, logged);
    TestEnv env;
    loadStudy(env);
    qorSettings::SaveSetting(QLatin1String(qorSettings::kSecure), QStringLiteral("n"));
    // Short only where the reply is left unfinished while the connection
    // stays: the pieces of a long run are no pause of the server's.
    frmCat::SetReplyGrace(sent.startsWith(QLatin1Char('<')) && !close ? 200 : kWait);
    TestPeer peer(true);
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    peer.onDocument = [&](TestPeer& p, const QString&) {
        if (!sent.startsWith(QLatin1Char('<'))) {
            p.sendFramed(sent);
            return;
        }
        p.sendRaw(TestPeer::encode(sent));
        if (close)
            QTimer::singleShot(100, &p, &TestPeer::closeClient);
    };
    frmCat form;
    form.setMode(QStringLiteral("REQUEST"));
    form.show();
    connectAs(form, QStringLiteral("bench"));
    QVERIFY(waitTicks(form, [&] { return !env.ui.messages().isEmpty(); }));
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1036}));
    const QStringList entry = env.errLogEntries().last();
    QVERIFY2(entry.at(1) == logged, qPrintable(entry.at(1).left(100) + "..." + entry.at(1).right(60)));
    QCOMPARE(entry.at(2), QStringLiteral("qorComm.ServerResponse([string])"));
    form.CloseForm();
}

void TestFrmCat::repliesTracedInADebugRun_data()
{
    QTest::addColumn<bool>("debug");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<int>("padding"); // blanks in the assets reply
    QTest::newRow("scrambled") << true << false << 0;
    // A reply that long comes framed.
    QTest::newRow("plain, longer than 64 KiB") << true << true << 70000;
    QTest::newRow("not a debug run") << false << false << 0;
    QTest::newRow("not a debug run, long") << false << true << 70000;
}

// A debug run traces every reply it reads as the bytes it came in, once,
// before the document read from them; a normal run traces nothing.
void TestFrmCat::repliesTracedInADebugRun()
{
    QFETCH(bool, debug);
    QFETCH(bool, plain);
    QFETCH(int, padding);
    TestEnv env;
    loadStudy(env);
    qorSettings::SaveSetting(QLatin1String(qorSettings::kSecure), plain ? QStringLiteral("n") : QStringLiteral("y"));
    qorModule::gDebug = debug ? QStringLiteral("1") : QStringLiteral("0");
    TestPeer peer(plain);
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    const QString login = QStringLiteral("<feedback type=\"login\">ok</feedback>");
    const QString assets = QStringLiteral("<assets>") + QString(padding, QLatin1Char(' ')) +
                           QStringLiteral("<as sr=\"17\">10</as></assets>");
    QList<QByteArray> replies; // the bytes of each reply; of a framed one, its payload
    peer.onDocument = [&](TestPeer& p, const QString& doc) {
        const QByteArray bytes = p.scramble(doc.startsWith(QLatin1String("<login")) ? login : assets);
        replies << bytes;
        if (padding > 0 && !doc.startsWith(QLatin1String("<login")))
            p.sendFramed(assets); // the same payload: plain text is not scrambled
        else
            p.sendRaw(bytes);
    };
    frmCat form;
    form.setMode(QStringLiteral("REQUEST"));
    form.show();
    connectAs(form, QStringLiteral("bench"));
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), kWait);
    qorModule::gDebug = QStringLiteral("0");
    QCOMPARE(env.count("NETWDISTRIB", "ND_SESID = 2 AND ND_PERC = 100"), 1);
    QCOMPARE(replies.size(), 2);

    QStringList traces;
    for (const UIEvent& e : std::as_const(env.ui.events))
        if (e.kind == QLatin1String("AppendTrace"))
            traces << e.text;
    if (!debug) {
        QCOMPARE(traces, QStringList());
        return;
    }
    QStringList expected;
    for (const QByteArray& bytes : std::as_const(replies)) {
        QString pdata = QStringLiteral("decryptXML pdata:") +
                        QString::fromLatin1(bytes.first(qMin(bytes.size(), 65536))) + QLatin1Char('|');
        if (bytes.size() > 65536)
            pdata += QStringLiteral(" (the first 65536 of %1 bytes)").arg(bytes.size());
        expected << pdata;
    }
    QStringList pdata;
    for (int i = 0; i < traces.size(); ++i)
        if (traces.at(i).startsWith(QLatin1String("decryptXML pdata:"))) {
            pdata << traces.at(i);
            // Then the document read from them.
            QVERIFY(traces.value(i + 1).startsWith(QLatin1String("server response:")));
        }
    QCOMPARE(pdata.size(), expected.size());
    for (int i = 0; i < pdata.size(); ++i)
        QVERIFY2(pdata.at(i) == expected.at(i), qPrintable(pdata.at(i).left(100) + "..." + pdata.at(i).right(60)));
    QCOMPARE(traces.filter(QRegularExpression("^server response:")).size(), 2);
}

void TestFrmCat::cannotCarryBoxHoldsTheReply_data()
{
    QTest::addColumn<bool>("reply"); // the server answers while the box is open
    QTest::newRow("a reply arrives") << true;
    QTest::newRow("the server stays silent") << false;
}

// The box that says a field cannot be carried holds what the exchange does
// meanwhile, as the form's other boxes do: a reply that arrives under it, or
// the watchdog's turn, waits until it has closed.
void TestFrmCat::cannotCarryBoxHoldsTheReply()
{
    QFETCH(bool, reply);
    TestEnv env;
    loadStudy(env);
    TestPeer peer;
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    QSignalSpy login(&peer, &TestPeer::documentReceived);
    DatasetExchange exchange;
    frmCat& form = exchange.form;
    QSignalSpy& closed = exchange.closed;
    QVERIFY(waitFor(login));
    frmCat::SetWatchdogLimit(200);

    bool arrived = false;
    bool shownUnderTheBox = false;
    env.ui.onMessage = [&](const QString&) {
        if (env.ui.messages().size() != 1)
            return;
        if (reply)
            peer.sendUnframed(QStringLiteral("<feedback type=\"login\">1048</feedback>"));
        QTimer poll;
        poll.start(10);
        QSignalSpy ticks(&poll, &QTimer::timeout);
        while (reply && form.socket()->BytesAvailable() == 0 && env.ui.messages().size() == 1 && form.isVisible() &&
               ticks.wait(kWait)) {
        }
        // Well past the watchdog's limit, the box still open.
        for (int i = 0; i < 40; ++i)
            ticks.wait(kWait);
        arrived = form.socket()->BytesAvailable() > 0 || env.ui.messages().size() > 1;
        shownUnderTheBox = env.ui.messages().size() > 1 || !form.isVisible();
    };
    // A user name the protocol cannot carry, typed after the login has gone.
    form.findChild<QLineEdit*>("txtCATUser")->setText(QString(80, QLatin1Char('z')));
    QTest::mouseClick(form.findChild<QPushButton*>("cmdCATConn"), Qt::LeftButton);
    QVERIFY(waitFor(closed));
    QVERIFY(!shownUnderTheBox);
    QCOMPARE(arrived, reply);
    // The refusal names the user who logged in, not what the box holds now.
    QCOMPARE(env.ui.messages(), reply ? TestEnv::messageTexts({1166, 1048}).replaceInStrings("%1", "bench")
                                      : TestEnv::messageTexts({1166, 1071}));
    QCOMPARE(peer.connections, 1);
}

void TestFrmCat::refusedHeaderBetweenRepliesThenAPause_data()
{
    QTest::addColumn<quint32>("seed");     // of the server's keys
    QTest::addColumn<QString>("qty");      // of the refused header
    QTest::addColumn<QStringList>("sent"); // a country list, the header's tail, a reply; after the pause, one more
    QTest::addColumn<long>("refusal");     // the message of the reply after the pause; 0: it is the login's "ok"
    const QString ok = QStringLiteral("<feedback type=\"login\">ok</feedback>");
    auto country = [](const QString& code) {
        return QStringLiteral("<syncSet><country cn_iso_code=\"%1\" cn_iso_ccy=\"EUR\"/></syncSet>").arg(code);
    };
    auto refused = [](int message) { return QStringLiteral("<feedback type=\"dataset\">%1</feedback>").arg(message); };
    // Keys and tails with which the country list, ending in blanks, also
    // reads longer, into the header after it, and a reading begun there is
    // still open at the pause.
    QTest::newRow("a length of 0") << quint32(12667) << "0"
                                   << QStringList{country("C23") + "\r\n", "\t", refused(1049) + "\r\n",
                                                  ok + QString(30, QLatin1Char(' '))}
                                   << 0L;
    QTest::newRow("a length that is no number")
        << quint32(40820) << "abc" << QStringList{country("C27") + "\n", "\r\n", refused(1057), refused(1065)} << 1065L;
    QTest::newRow("a length past the bound")
        << quint32(23489) << QString::number(qorComm::FrameDecoder::kMaxFramed + 1)
        << QStringList{country("C35") + "\n", "  \r\n", ok, refused(1041) + "\r\n"} << 1041L;
}

// A country list, a length header the client refuses and a reply behind it
// in one write, then, after a pause, one more reply, with keys a server may
// choose: the country list is stored, the header said unreadable once, and
// the reply after the pause read; the pause leaves nothing unfinished.
void TestFrmCat::refusedHeaderBetweenRepliesThenAPause()
{
    QFETCH(quint32, seed);
    QFETCH(QString, qty);
    QFETCH(QStringList, sent);
    QFETCH(long, refusal);
    TestEnv env;
    loadStudy(env);
    frmCat::SetReplyGrace(200);
    QByteArray first;
    QByteArray after;
    {
        // The keys are drawn in this order: the reply behind the header, the
        // header, the country list, the reply after the pause.
        AnyKeys keys(seed);
        RandomScope scope(&keys);
        const QByteArray behind = qorSecurity::Encipher(sent.at(2));
        const QByteArray header =
            qorSecurity::Encipher(QStringLiteral("<feedback type='ordinal' qty='%1'/>").arg(qty) + sent.at(1));
        first = qorSecurity::Encipher(sent.at(0)) + header + behind;
        after = qorSecurity::Encipher(sent.at(3));
    }
    TestPeer peer;
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    peer.onDocument = [&](TestPeer& p, const QString& doc) {
        if (doc.startsWith(QLatin1String("<login")))
            p.sendUnframed(QStringLiteral("<feedback type=\"login\">ok</feedback>"));
        else if (p.documents.size() == 2)
            p.sendRaw(first);
    };
    const int known = env.count("COUNTRY");
    DatasetExchange exchange;
    frmCat& form = exchange.form;
    QVERIFY(waitTicks(form, [&] { return !env.ui.messages().isEmpty() || !form.isVisible(); }));
    QVERIFY(waitTicks(form, [&] { return peer.allWritten() && form.socket()->BytesAvailable() == 0; }));
    // Well past the grace period.
    QVERIFY(passTicks(form, 10));
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1036}));
    QCOMPARE(env.count("COUNTRY"), known + 1);

    // A refusal closes the form; the login's "ok" sends the dataset again.
    peer.sendRaw(after);
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible() || peer.documents.size() == 3, kWait);
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts(refusal ? QList<long>{1036, refusal} : QList<long>{1036}));
    QCOMPARE(peer.documents.size(), refusal ? 2 : 3);
    const QList<QStringList> log = env.errLogEntries();
    QCOMPARE(log.size(), 1);
    QVERIFY2(log.first().at(1).startsWith(QLatin1String("Bytes that make no reply.\n")), qPrintable(log.first().at(1)));
    form.CloseForm();
}

void TestFrmCat::replyInTwoWritesAfterARefusedHeader_data()
{
    QTest::addColumn<QString>("qty"); // of the refused header
    QTest::addColumn<int>("cut");     // where the reply is cut; negative: from its end
    QTest::newRow("a length of 0, cut after its first byte") << "0" << 1;
    QTest::newRow("a length of 0, cut in its length header") << "0" << 20;
    QTest::newRow("a length that is no number, cut in its payload") << "abc" << -40;
    QTest::newRow("a length past the bound, cut before its last byte")
        << QString::number(qorComm::FrameDecoder::kMaxFramed + 1) << -1;
}

// A length header the client refuses, then, with no pause, a good reply in
// two writes: the reply is read and the prices it holds are stored.
void TestFrmCat::replyInTwoWritesAfterARefusedHeader()
{
    QFETCH(QString, qty);
    QFETCH(int, cut);
    TestEnv env;
    loadStudy(env);
    // No pause of the server's here, however slow the machine.
    frmCat::SetReplyGrace(kHang);
    TestPeer peer;
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    const QByteArray reply = peer.framed(pricesOf(QStringLiteral("0.25")));
    peer.onDocument = [&](TestPeer& p, const QString& doc) {
        if (doc.startsWith(QLatin1String("<login")))
            p.sendUnframed(QStringLiteral("<feedback type=\"login\">ok</feedback>"));
        else if (doc.startsWith(QLatin1String("<dataset")))
            p.sendUnframed(QStringLiteral("<feedback type='ordinal' qty='%1'/>").arg(qty));
    };
    DatasetExchange exchange;
    frmCat& form = exchange.form;
    QVERIFY(waitTicks(form, [&] { return !env.ui.messages().isEmpty() || !form.isVisible(); }));
    // The reply's two pieces come apart.
    peer.sendInPieces(reply, {int(cut > 0 ? cut : reply.size() + cut)}, 50);
    QVERIFY(waitFor(exchange.closed));
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1036}));
    QCOMPARE(storedPrices(env), (QList<QVariantList>{{0.5, 2.0}}));
    QCOMPARE(peer.connections, 1);
}

void TestFrmCat::terms()
{
    TestEnv env;
    frmCat form;
    TALVEN_VERIFY_FORM_TERMS(&form);
}

QTEST_MAIN(TestFrmCat)
#include "tst_frmCat.moc"
