// The commercial data form: the inputs it keeps, the revenues and the urban
// and interurban traffic it derives (the worked example), what a mean
// domestic price of 0 or an overflow leaves, and the international prices
// taken from the evaluation.

#include "FieldTyping.h"
#include "FormDriver.h"
#include "TestEnv.h"
#include "TermCheck.h"

#include "frmIPE.h"
#include "jexTxtDbl.h"
#include "qorFieldBoxes.h"
#include "qorMessages.h"
#include "qorModule_forms.h"
#include "qorSession.h"
#include "trafficForms.h"
#include "trafficMessages.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <cmath>

namespace {

// Session 2 of method 3 whose method-3 traffic holds 1000·s for every
// service s, and (unless `bare`) the two evaluation rows of the notes.
void prepare(TestEnv& env, bool bare = false)
{
    QVERIFY(env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_TRAFFIC, SE_VALIDUC, SE_GCC, SE_PERCURB, "
                     "SE_PERCPROVINCE) VALUES (2, 'Commercial', 3, 1, 1.5, 40, 20)"));
    for (int s = 1; s <= 16; ++s)
        QVERIFY(env.exec("INSERT INTO TRAFFICVOLUME (TV_SESID, TV_METHOD, TV_SERVID, TV_AMOUNT, TV_AMOUNT_EQ) "
                         "VALUES (2, 3, ?, ?, 0)",
                         {s, 1000.0 * s}));
    if (!bare)
        QVERIFY(env.exec("INSERT INTO PRICESEVAL (IPE_SESID, IPE_OPER, IPE_NORPRICE, IPE_REDPRICE, IPE_TRAFFICIN, "
                         "IPE_TRAFFICOUT, IPE_REPTAXIN, IPE_REPTAXOUT, IPE_SERVID) VALUES "
                         "(2, 'North', 4, 2, 100, 100, 0.5, 0.7, 3), (2, 'South', 6, 3, 50, 250, 0.4, 0.6, 5)"));
    qorSession::SetSession(2);
    env.ui.clear();
}

QWidget* form()
{
    return qorForms::Form(QStringLiteral("frmCD"));
}

QLineEdit* text(const char* name)
{
    return form()->findChild<QLineEdit*>(QLatin1String(name));
}

jexTxtDbl* number(const char* name)
{
    return form()->findChild<jexTxtDbl*>(QLatin1String(name));
}

// As the main window opens it.
void open()
{
    QVERIFY(QMetaObject::invokeMethod(form(), "PopulateData"));
    QCOMPARE(qorForms::Show(QStringLiteral("frmCD"), QString(), false, {}), 0);
}

// The notes' inputs: national out 1000, international out 2000, turnover
// 100000, shares 60, 70 and 40 %, prices urban 0.5/0.3, interurban 1/0.6,
// other operators 0.8/0.4.
void typeInputs(double urbanNormal = 0.5, double urbanReduced = 0.3, double interNormal = 1.0,
                double interReduced = 0.6)
{
    text("txtCDNatOut")->setText("1000");
    text("txtCDIntOut")->setText("2000");
    text("txtCDTurn")->setText("100000");
    number("jexCDPerInt")->setRawValue(60);
    number("jexCDPerDom")->setRawValue(70);
    number("jexCDPerUrb")->setRawValue(40);
    number("jexCDNorUrb")->setRawValue(urbanNormal);
    number("jexCDRedUrban")->setRawValue(urbanReduced);
    number("jexCDNorInterUrban")->setRawValue(interNormal);
    number("jexCDRedInterUrban")->setRawValue(interReduced);
    number("jexCDNorOther")->setRawValue(0.8);
    number("jexCDRedOther")->setRawValue(0.4);
}

void click(const char* button)
{
    QTest::mouseClick(form()->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
}

QVariantList row(const TestEnv& env, const QString& sql)
{
    const auto rows = env.rows(sql);
    return rows.isEmpty() ? QVariantList() : rows.first();
}

QList<double> method3(const TestEnv& env)
{
    QList<double> out;
    for (const auto& r : env.rows("SELECT TV_AMOUNT FROM TRAFFICVOLUME WHERE TV_SESID = 2 AND TV_METHOD = 3 "
                                  "ORDER BY TV_SERVID"))
        out << r[0].toDouble();
    return out;
}

} // namespace

class TestCommercial : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        OfferTrafficForms();
        RegisterOffered();
    }

    void cleanup()
    {
        for (const char* name : {"frmCD", "frmIPE"})
            qorForms::Unload(QString::fromLatin1(name));
    }

    // The notes' example: revenues 8320, 680 and 91000, urban 51705 and
    // interurban 77557 minutes; the other fourteen services of method 3
    // stay; the settlement rates of the prices row survive the save.
    void workedExample()
    {
        TestEnv env;
        prepare(env);
        QVERIFY(env.exec("INSERT INTO PRICES (PR_SESID, PR_INTNP, PR_REPTAXIN, PR_REPTAXOUT) VALUES (2, 9, 0.9, 0.8)"));
        open();
        // The international prices are the evaluation's means.
        QCOMPARE(number("jexCDNorInt")->RawValue(), 5.2);
        QCOMPARE(number("jexCDRedInt")->RawValue(), 2.6);
        typeInputs();
        click("cmdCDOK");
        QCOMPARE(row(env, "SELECT TGR_NATOUTTRF, TGR_INTOUTTRF, TGR_PERCINTTRFNOR, TGR_PERCDOMTRFNOR, TGR_URBTRFDOM, "
                          "TGR_CATOT, TGR_CATRAFINTOUT, TGR_CATRAFNATOUT, TGR_CATRAFDOM, TGR_URBVOL, TGR_IURBVOL "
                          "FROM TRAFFICGR WHERE TGR_SESID = 2"),
                 (QVariantList{1000.0, 2000.0, 60.0, 70.0, 40.0, 100000.0, 8320.0, 680.0, 91000.0, 51705.0, 77557.0}));
        QCOMPARE(row(env, "SELECT PR_URBNP, PR_URBRP, PR_IURBNP, PR_IURBRP, PR_OLONP, PR_OLORP, PR_INTNP, PR_INTRP, "
                          "PR_REPTAXIN, PR_REPTAXOUT FROM PRICES WHERE PR_SESID = 2"),
                 (QVariantList{0.5, 0.3, 1.0, 0.6, 0.8, 0.4, 5.2, 2.6, 0.9, 0.8}));
        QList<double> expected;
        for (int s = 1; s <= 16; ++s)
            expected << (s == 1 ? 51705.0 : s == 2 ? 77557.0 : 1000.0 * s);
        QCOMPARE(method3(env), expected);
        // The equivalent traffic of method 3 is recomputed (service 7 is its
        // own, service 2 scaled by the coefficient 1.5, stored whole).
        QCOMPARE(env.scalar("SELECT TV_AMOUNT_EQ FROM TRAFFICVOLUME WHERE TV_SESID = 2 AND TV_METHOD = 3 AND "
                            "TV_SERVID = 7")
                     .toDouble(),
                 7000.0);
        QCOMPARE(env.scalar("SELECT TV_AMOUNT_EQ FROM TRAFFICVOLUME WHERE TV_SESID = 2 AND TV_METHOD = 3 AND "
                            "TV_SERVID = 2")
                     .toDouble(),
                 116336.0);
        QCOMPARE(env.ui.mainWindowCalls(), QStringList{"PopulateTraffic"});
        QCOMPARE(env.ui.events.last().text, QStringLiteral("3"));
        QVERIFY(!form()->isVisible());
        QCOMPARE(qorSession::gValidUC, 0);
        QCOMPARE(env.ui.messages(), QStringList());
        TALVEN_VERIFY_FORM_TERMS(form());
    }

    // Every price 0: message 1019; the inputs are stored, the derived
    // columns and the two volumes keep their values, and the main window
    // still shows method 3.
    void meanDomesticPriceZero()
    {
        TestEnv env;
        prepare(env, true);
        QVERIFY(
            env.exec("INSERT INTO TRAFFICGR (TGR_SESID, TGR_CATRAFDOM, TGR_URBVOL, TGR_IURBVOL) VALUES (2, 5, 6, 7)"));
        open();
        typeInputs(0, 0, 0, 0);
        click("cmdCDOK");
        QCOMPARE(env.ui.messages(), TestEnv::messageTexts({trafficMsg::kMeanDomesticPriceZero}));
        QCOMPARE(row(env, "SELECT TGR_NATOUTTRF, TGR_CATOT, TGR_CATRAFDOM, TGR_URBVOL, TGR_IURBVOL FROM TRAFFICGR"),
                 (QVariantList{1000.0, 100000.0, 5.0, 6.0, 7.0}));
        QCOMPARE(row(env, "SELECT PR_OLONP, PR_OLORP FROM PRICES WHERE PR_SESID = 2"), (QVariantList{0.8, 0.4}));
        QCOMPARE(method3(env).mid(0, 2), (QList<double>{1000.0, 2000.0}));
        QCOMPARE(env.ui.mainWindowCalls(), QStringList{"PopulateTraffic"});
        QVERIFY(!form()->isVisible());
    }

    // A turnover below the revenues gives negative traffic, stored as it is.
    void negativeDomesticRevenue()
    {
        TestEnv env;
        prepare(env);
        open();
        typeInputs();
        text("txtCDTurn")->setText("1000");
        click("cmdCDOK");
        QCOMPARE(row(env, "SELECT TGR_CATRAFDOM, TGR_URBVOL, TGR_IURBVOL FROM TRAFFICGR"),
                 (QVariantList{-8000.0, -4545.0, -6818.0}));
        QCOMPARE(method3(env).mid(0, 2), (QList<double>{-4545.0, -6818.0}));
    }

    // A derived value that overflows is logged and nothing derived is
    // written; the inputs are stored.
    void overflow()
    {
        TestEnv env;
        prepare(env);
        open();
        typeInputs();
        // A figure typed beyond 15 digits never gets that far: the box the
        // user typed it in refuses it as the click on OK takes the box, and
        // OK does nothing.
        enterBox(text("txtCDNatOut"));
        text("txtCDNatOut")->setText("1E300");
        click("cmdCDOK");
        QCOMPARE(env.ui.messages(), TestEnv::messageTexts({qorMsg::kOutOfRange}));
        QCOMPARE(env.count("TRAFFICGR"), 0);
        // The largest typed figure with a price the program computed.
        text("txtCDNatOut")->setText("999999999999999");
        number("jexCDNorOther")->setRawValue(1e300);
        click("cmdCDOK");
        QCOMPARE(method3(env).mid(0, 2), (QList<double>{1000.0, 2000.0}));
        QCOMPARE(row(env, "SELECT TGR_CATRAFDOM, TGR_URBVOL FROM TRAFFICGR"), (QVariantList{0.0, 0.0}));
        QCOMPARE(env.scalar("SELECT TGR_NATOUTTRF FROM TRAFFICGR").toDouble(), 999999999999999.0);
        bool logged = false;
        for (const QStringList& e : env.errLogEntries())
            logged |= e[2] == QStringLiteral("frmCD.ComputeRevenues()");
        QVERIFY(logged);
    }

    // Without rows: "0" in the three text boxes and 0 in the eleven numeric
    // ones; without evaluation rows the international prices are 0 whatever
    // the prices row holds.
    void emptySession()
    {
        TestEnv env;
        prepare(env, true);
        open();
        for (const char* name : {"txtCDNatOut", "txtCDIntOut", "txtCDTurn"})
            QCOMPARE(text(name)->text(), QStringLiteral("0"));
        for (jexTxtDbl* b : form()->findChildren<jexTxtDbl*>())
            QCOMPARE(b->RawValue(), 0.0);
        form()->hide();
        QVERIFY(env.exec("INSERT INTO PRICES (PR_SESID, PR_URBNP, PR_INTNP, PR_INTRP) VALUES (2, 0.5, 9, 8)"));
        open();
        QCOMPARE(number("jexCDNorUrb")->RawValue(), 0.5);
        QCOMPARE(number("jexCDNorInt")->RawValue(), 0.0);
        QCOMPARE(number("jexCDRedInt")->RawValue(), 0.0);
    }

    // Evaluation rows without traffic: 1018 at activation, the international
    // boxes keep what the prices row gave.
    void evaluationWithoutTraffic()
    {
        TestEnv env;
        prepare(env, true);
        QVERIFY(
            env.exec("INSERT INTO PRICESEVAL (IPE_SESID, IPE_OPER, IPE_NORPRICE, IPE_SERVID) VALUES (2, 'X', 4, 3)"));
        QVERIFY(env.exec("INSERT INTO PRICES (PR_SESID, PR_INTNP, PR_INTRP) VALUES (2, 9, 8)"));
        open();
        QCOMPARE(env.ui.messages(), TestEnv::messageTexts({trafficMsg::kEvaluationWithoutTraffic}));
        QCOMPARE(number("jexCDNorInt")->RawValue(), 9.0);
        QCOMPARE(number("jexCDRedInt")->RawValue(), 8.0);
    }

    // Cancel keeps nothing of what was typed; a box that is no number gives
    // 1040 and stores nothing.
    void cancelAndBadBox()
    {
        TestEnv env;
        prepare(env);
        open();
        typeInputs();
        click("cmdCDCancel");
        QVERIFY(!form()->isVisible());
        QCOMPARE(env.count("TRAFFICGR") + env.count("PRICES"), 0);
        open();
        QCOMPARE(text("txtCDTurn")->text(), QStringLiteral("0"));
        typeInputs();
        text("txtCDTurn")->setText("much");
        env.ui.clear();
        click("cmdCDOK");
        QCOMPARE(env.ui.messages(), TestEnv::messageTexts({qorMsg::kFieldsNotNumbers}));
        QCOMPARE(env.count("TRAFFICGR") + env.count("PRICES"), 0);
        QVERIFY(form()->isVisible());
    }

    // "Average Int Prices" opens the evaluation for this form.
    void averagePrices()
    {
        TestEnv env;
        prepare(env);
        open();
        env.ui.clear();
        env.ui.knownForms << QStringLiteral("frmIPE");
        click("cmdCDAvPri");
        QCOMPARE(env.ui.forms(), QStringList{"frmIPE"});
        QCOMPARE(env.ui.events.first().title, QStringLiteral("CD"));
        QCOMPARE(env.ui.messages(), QStringList());
    }

    // The international prices are shown, not typed: the two boxes are
    // locked, and what PRICES stores is what the revenues were computed
    // with, also when the evaluation changed while the form was open.
    void internationalPricesAreTheEvaluations_data()
    {
        QTest::addColumn<bool>("evaluation");
        QTest::addColumn<double>("normal");
        QTest::addColumn<double>("reduced");
        QTest::newRow("evaluation rows") << true << 5.2 << 2.6;
        QTest::newRow("no evaluation rows") << false << 0.0 << 0.0;
    }
    void internationalPricesAreTheEvaluations()
    {
        QFETCH(bool, evaluation);
        QFETCH(double, normal);
        QFETCH(double, reduced);
        TestEnv env;
        prepare(env, true);
        QVERIFY(env.exec("INSERT INTO PRICES (PR_SESID, PR_INTNP, PR_INTRP) VALUES (2, 9, 8)"));
        open();
        for (const char* name : {"jexCDNorInt", "jexCDRedInt"}) {
            jexTxtDbl* box = number(name);
            QVERIFY2(box->isReadOnly(), name);
            QCOMPARE(box->focusPolicy(), Qt::NoFocus);
            QVERIFY2(qorFields::IsLockColour(box), name);
            // Typing does not reach it.
            box->selectAll();
            QTest::keyClicks(box, "2.5");
        }
        typeInputs();
        if (evaluation)
            QVERIFY(env.exec("INSERT INTO PRICESEVAL (IPE_SESID, IPE_OPER, IPE_NORPRICE, IPE_REDPRICE, IPE_TRAFFICIN, "
                             "IPE_TRAFFICOUT, IPE_REPTAXIN, IPE_REPTAXOUT, IPE_SERVID) VALUES "
                             "(2, 'North', 4, 2, 100, 100, 0.5, 0.7, 3), (2, 'South', 6, 3, 50, 250, 0.4, 0.6, 5)"));
        click("cmdCDOK");
        QCOMPARE(env.ui.messages(), QStringList());
        const QVariantList stored = row(env, "SELECT PR_INTNP, PR_INTRP FROM PRICES WHERE PR_SESID = 2");
        QCOMPARE(stored, (QVariantList{normal, reduced}));
        // The international revenue: 60 % of 2000 minutes at the normal
        // price, the rest at the reduced one.
        const double used = 0.6 * normal * 2000 + 0.4 * reduced * 2000;
        QCOMPARE(env.scalar("SELECT TGR_CATRAFINTOUT FROM TRAFFICGR WHERE TGR_SESID = 2").toDouble(), std::round(used));
        const double urban = evaluation ? 51705.0 : 56432.0;
        QCOMPARE(method3(env).first(), urban);
    }

    // Without the international prices form in the build, the form says so
    // when it needs it and when it is asked for it.
    void pricesFormMissing()
    {
        TestEnv env;
        prepare(env);
        qorForms::Unload(QStringLiteral("frmIPE"));
        qorForms::Register(QStringLiteral("frmIPE"), [] { return nullptr; });
        const QStringList missing = TestEnv::messageTexts({trafficMsg::kPricesFormMissing});
        open();
        QCOMPARE(env.ui.messages(), missing);
        env.ui.clear();
        click("cmdCDAvPri");
        QCOMPARE(env.ui.messages(), missing);
        qorForms::Register(QStringLiteral("frmIPE"), [] { return new frmIPE; });
        bool logged = false;
        for (const QStringList& e : env.errLogEntries())
            logged |= e[2].startsWith(QStringLiteral("frmCD."));
        QVERIFY(logged);
    }
};

QTEST_MAIN(TestCommercial)
#include "tst_commercial.moc"
