// Cancel in a tool leaves the form that opened it exactly as the analyst
// left it: each opener typed (nothing stored yet), the tool opened through
// its button as the program opens it (modally, the opener activated again
// once it closes) and cancelled with its button or Escape, then every box of
// the opener compared with what was typed.

#include "FieldTyping.h"
#include "FormDriver.h"
#include "GAFixture.h"
#include "GoldenEntry.h"
#include "GoldenStudy.h"
#include "ScriptedTariffTab.h"
#include "TestEnv.h"

#include "costForms.h"
#include "frmGetSesName.h"
#include "jexTxtDbl.h"
#include "modelForms.h"
#include "qorModule_forms.h"
#include "trafficForms.h"

#include <QApplication>
#include <QComboBox>
#include <QMap>
#include <QPushButton>
#include <QtTest>

namespace {

// The text of every line edit of a form, by name and index.
QMap<QString, QString> texts(const QWidget* form)
{
    QMap<QString, QString> out;
    for (const QLineEdit* box : form->findChildren<QLineEdit*>()) {
        if (qobject_cast<const QComboBox*>(box->parentWidget()))
            continue;
        const QVariant index = box->property("index");
        out.insert(box->objectName() + (index.isValid() ? QStringLiteral("(%1)").arg(index.toInt()) : QString()),
                   box->text());
    }
    return out;
}

// The tool, shown modally by the program, types into its first box and is
// cancelled by its button or by Escape.
void cancelTool(RecordingUI& ui, const QString& tool, const char* firstBox, const char* cancelButton, bool escape)
{
    DriveModalForm(ui, tool, [=](QWidget* form) {
        if (!form) {
            QTest::qFail("the tool is not shown modally", __FILE__, __LINE__);
            return;
        }
        typeInto(form->findChild<QLineEdit*>(QString::fromLatin1(firstBox)), QStringLiteral("77"));
        if (escape)
            QTest::keyClick(form, Qt::Key_Escape);
        else
            form->findChild<QPushButton*>(QString::fromLatin1(cancelButton))->click();
    });
}

void unloadAll()
{
    for (const char* name :
         {"frmERO", "frmDISC", "frmIPE", "frmCurTar", "frmGCC", "frmGetSesName", "frmAAT", "frmAA", "frmGA"})
        qorForms::Unload(QString::fromLatin1(name));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestToolCancel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() { unloadAll(); }

    void costEvaluationAfterErosionTool_data();
    void costEvaluationAfterErosionTool();
    void currentTariffsAfterInternationalPrices_data();
    void currentTariffsAfterInternationalPrices();
    void sessionSettingsAfterGeographicalCorrection_data();
    void sessionSettingsAfterGeographicalCorrection();
    void accountancyAfterAssetDetails_data();
    void accountancyAfterAssetDetails();
    void generalAccountancyAfterRepartitionRequest();
};

void TestToolCancel::initTestCase()
{
    OfferCostForms();
    OfferModelForms();
    OfferTrafficForms();
    qorModule::AddFormFactory(QStringLiteral("frmGetSesName"), [] { return new frmGetSesName; });
    RegisterOffered();
}

namespace {
void byButtonOrEscape()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Escape") << true;
}
} // namespace

void TestToolCancel::costEvaluationAfterErosionTool_data()
{
    byButtonOrEscape();
}

// A new session's cost evaluation typed (the beta, whose leaving saves, is
// not), the erosion rate tool cancelled: the 24 boxes and the periods as
// typed, nothing stored.
void TestToolCancel::costEvaluationAfterErosionTool()
{
    QFETCH(bool, escape);
    TestEnv env;
    golden::loadInputs(env);
    QVERIFY(env.exec("DELETE FROM COSTEVALDATA"));
    QWidget* disc =
        OpenForm(env.ui, QStringLiteral("frmDISC"), QStringLiteral("2"), {{QStringLiteral("Reload"), true}});
    QVERIFY(disc);
    QList<golden::TypedValue> values = golden::costEvaluation();
    values.removeLast();
    QCOMPARE(QString::fromLatin1(golden::costEvaluation().last().box), QStringLiteral("mskBeta"));
    golden::typeCostEvaluation(disc, values);
    const auto typed = texts(disc);
    QCOMPARE(typed.value("txtDIEquity"), QStringLiteral("100,000,000"));
    QCOMPARE(env.count("COSTEVALDATA"), 0);

    cancelTool(env.ui, QStringLiteral("frmERO"), "txtEROYear1", "cmdEROCancel", escape);
    disc->findChild<QPushButton*>(QStringLiteral("cmdDIAvErRa"))->click();
    QCOMPARE(env.ui.forms(), (QStringList{"frmDISC", "frmERO"}));
    QVERIFY(!qorForms::Existing("frmERO")->isVisible());
    QCOMPARE(texts(disc), typed);
    QCOMPARE(env.count("COSTEVALDATA"), 0);
    QVERIFY(env.ui.messages().isEmpty());
}

void TestToolCancel::currentTariffsAfterInternationalPrices_data()
{
    byButtonOrEscape();
}

// The current tariffs typed; the evaluation of the international prices
// (which has rows of its own, whose means fill the international boxes)
// cancelled: the prices as typed.
void TestToolCancel::currentTariffsAfterInternationalPrices()
{
    QFETCH(bool, escape);
    TestEnv env;
    ScriptedTariffTab tab;
    golden::loadInputs(env);
    tab.fields = {2, 1000000, 50, 2, 0.05, 0.12};
    QVERIFY(env.exec("INSERT INTO PRICESEVAL (IPE_SESID, IPE_OPER, IPE_NORPRICE, IPE_REDPRICE, IPE_TRAFFICIN, "
                     "IPE_TRAFFICOUT, IPE_REPTAXIN, IPE_REPTAXOUT, IPE_SERVID) VALUES (?, 'A', 4, 2, 100, 100, "
                     "0.5, 0.7, 3)",
                     {golden::kSession}));
    QWidget* ct = OpenForm(env.ui, QStringLiteral("frmCurTar"), QString(), {{QStringLiteral("Reload"), true}});
    QVERIFY(ct);
    for (const char* name : {"jexCTUrban", "jexCTNatInS", "jexCTInterurban"})
        typeInto(qorForms::ControlAs<jexTxtDbl>(ct, QString::fromLatin1(name)), QStringLiteral("0.0975"));
    const auto typed = texts(ct);
    env.ui.clear();

    cancelTool(env.ui, QStringLiteral("frmIPE"), "txtIPEOper", "cmdIPECancel", escape);
    ct->findChild<QPushButton*>(QStringLiteral("cmdCTAvPri"))->click();
    QCOMPARE(env.ui.forms(), QStringList{"frmIPE"});
    QVERIFY(!qorForms::Existing("frmIPE")->isVisible());
    QCOMPARE(texts(ct), typed);
    QCOMPARE(qorForms::ControlAs<jexTxtDbl>(ct, QStringLiteral("jexCTUrban"))->RawValue(), 0.0975);
    QVERIFY(ct->isVisible());
}

void TestToolCancel::sessionSettingsAfterGeographicalCorrection_data()
{
    byButtonOrEscape();
}

// A new session's header typed, the geographical correction cancelled: the
// header as typed.
void TestToolCancel::sessionSettingsAfterGeographicalCorrection()
{
    QFETCH(bool, escape);
    TestEnv env;
    QWidget* d = OpenForm(env.ui, QStringLiteral("frmGetSesName"), QStringLiteral("NEW"));
    QVERIFY(d);
    typeInto(d->findChild<QLineEdit*>(QStringLiteral("txtNSSesName")), QStringLiteral("Study B"));
    typeInto(d->findChild<QLineEdit*>(QStringLiteral("txtNSOperName")), QStringLiteral("Op"));
    typeInto(d->findChild<QLineEdit*>(QStringLiteral("txtNSYear")), QStringLiteral("2004"));
    // Typed as the dialog shows a coefficient (it shows every one with four
    // decimals).
    typeInto(d->findChild<QLineEdit*>(QStringLiteral("txtNSGCC")), QStringLiteral("1.5000"));
    const auto typed = texts(d);
    QCOMPARE(typed.value("txtNSSesName"), QStringLiteral("Study B"));

    cancelTool(env.ui, QStringLiteral("frmGCC"), "txtGCCapCost", "cmdGCCancel", escape);
    d->findChild<QPushButton*>(QStringLiteral("cmdNSGCC"))->click();
    QVERIFY(env.ui.forms().contains("frmGCC"));
    QCOMPARE(texts(d), typed);
}

void TestToolCancel::accountancyAfterAssetDetails_data()
{
    byButtonOrEscape();
}

// The analytical accountancy typed (not saved), the asset details of an
// element opened by a double-click and cancelled: the accountancy as typed.
void TestToolCancel::accountancyAfterAssetDetails()
{
    QFETCH(bool, escape);
    TestEnv env;
    golden::loadInputs(env, 1);
    QWidget* aa = OpenForm(env.ui, QStringLiteral("frmAA"), QString(), {{QStringLiteral("Reload"), true}});
    QVERIFY(aa);
    typeInto(qorForms::ControlAs<QLineEdit>(aa, QStringLiteral("txtAAMaint"), 4), QStringLiteral("4444"));
    QLineEdit* amortisation = qorForms::ControlAs<QLineEdit>(aa, QStringLiteral("txtAAAmm"), 5);
    typeInto(amortisation, QStringLiteral("5555"));
    const auto typed = texts(aa);
    QCOMPARE(typed.value("txtAAAmm(5)"), QStringLiteral("5,555"));

    cancelTool(env.ui, QStringLiteral("frmAAT"), "txtAATValue", "cmdAATCancel", escape);
    QTest::mouseDClick(amortisation, Qt::LeftButton);
    QCOMPARE(env.ui.forms(), (QStringList{"frmAA", "frmAAT"}));
    QCOMPARE(texts(aa), typed);
}

// The general accountancy's amortisations typed, the request of a
// repartition cancelled: nothing reloaded, nothing redistributed.
void TestToolCancel::generalAccountancyAfterRepartitionRequest()
{
    GA t;
    newSession(t.env);
    storeDistribution(t.env, kSes, {10, 20, 30, 10, 20, 10});
    storeElements(t.env, kSes, {{1, 100, 10}, {1, 200, 20}, {1, 300, 10}, {1, 100, 5}, {1, 200, 25}, {1, 500, 10}});
    QVERIFY(t.env.exec("INSERT INTO COGEN (CG_SESID, CG_AMODOT, CG_AMO, CG_PERCSOT, CG_AMORT_INTANGIBLE) "
                       "VALUES (3, 1000, 1000, 20, 100)"));
    qorForms::Register(QStringLiteral("frmCat"), [] { return new TalvenForm; });
    QVERIFY(t.open());
    for (int e = 1; e <= 6; ++e)
        typeInto(t.box("txtGAD", e), QString::number(1000 * e));
    typeInto(t.box("txtGAPur"), QStringLiteral("123"));
    const auto typed = texts(t.form);
    const QList<double> stored = t.storedColumn("AE_AMORT");
    QCOMPARE(stored, (QList<double>{1000, 2000, 3000, 4000, 5000, 6000}));

    DriveModalForm(t.env.ui, QStringLiteral("frmCat"), [](QWidget* form) { QTest::keyClick(form, Qt::Key_Escape); });
    t.cmd("cmdGANFAGetRep")->click();
    QVERIFY(t.env.ui.forms().contains("frmCat"));
    QCOMPARE(texts(t.form), typed);
    QCOMPARE(t.storedColumn("AE_AMORT"), stored);
}

QTEST_MAIN(TestToolCancel)
#include "tst_toolCancel.moc"
