// The communication form end to end against a peer of our own on loopback.

#include "GoldenStudy.h"
#include "TermCheck.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

constexpr int kWait = 10000;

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
        costs += QStringLiteral("<av sr=\"%1\">0.%1</av><bs sr=\"%1\">0.0%1</bs><mi sr=\"%1\">1E-05</mi><mx sr=\"%1\">%1</mx>").arg(s);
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
    QVERIFY(dataset.startsWith(QStringLiteral("<dataset year=\"2004\" country=\"%1\" category=\"T\" operator=\"%2\" NetType=\"0\">")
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
            p.sendFramed(QStringLiteral("<assets><as sr=\"17\">10</as><as sr=\"19\">30</as><as sr=\"22\">60</as></assets>"));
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
    frmCat::SetWatchdogLimit(200);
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
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1165}).replaceInStrings("%1", "").replaceInStrings("%2", "2004"));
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

void TestFrmCat::injectionInACountryCode()
{
    TestEnv env;
    loadStudy(env);
    TestPeer peer;
    frmCat::SetDefaultEndpoint(QStringLiteral("127.0.0.1"), peer.port());
    peer.onDocument = [](TestPeer& p, const QString&) {
        p.sendFramed(QStringLiteral("<syncSet><country cn_iso_code=\"X'); DROP TABLE COUNTRY;--\" cn_iso_ccy=\"EUR\"/></syncSet>"));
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
    QCOMPARE(env.scalar("SELECT T.TE_TERM FROM COUNTRY C JOIN TERM T ON T.TE_ID = C.CO_NAMEID WHERE C.CO_ISOID = 'qq'").toString(),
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

void TestFrmCat::terms()
{
    TestEnv env;
    frmCat form;
    TALVEN_VERIFY_FORM_TERMS(&form);
}

QTEST_MAIN(TestFrmCat)
#include "tst_frmCat.moc"
