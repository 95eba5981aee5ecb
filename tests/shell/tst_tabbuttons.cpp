// The buttons of the cost, unit-cost and tariff tabs: what each opens, the
// status gates of Compute, Cost Orientated Trfs and Simulate, and the tariffs
// they compute, simulate and rebalance on the golden study.

#include "ShellFixture.h"

#include "FieldTyping.h"
#include "FormDriver.h"
#include "GoldenStudy.h"
#include "jexTxtDbl.h"
#include "modUtility.h"
#include "frmCurTar.h"
#include "modelForms.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabBar>

using namespace qorSession;

namespace {

void registerStandIns()
{
    for (const char* name :
         {"frmMatrix", "frmAA", "frmGA", "frmCat", "frmCurTar", "CDReport", "UnitCostsReport", "TariffReport"})
        if (!qorForms::IsRegistered(QString::fromLatin1(name)))
            qorForms::Register(QString::fromLatin1(name), [] { return new TalvenForm; });
}

QPushButton* button(ShellFixture& f, const QString& name)
{
    auto* b = f.main->findChild<QPushButton*>(name);
    if (!b)
        qFatal("no button %s", qPrintable(name));
    return b;
}

jexTxtDbl* box(ShellFixture& f, const char* name)
{
    return f.main->ParameterBox(QString::fromLatin1(name));
}

// The golden study, current, with its unit costs computed (status 3) or at
// a lower status.
void loadGolden(ShellFixture& f, int status)
{
    golden::loadInputs(f.env);
    golden::loadDistribution(f.env);
    golden::loadTrafficEq(f.env);
    golden::loadCosts(f.env);
    golden::loadUnitCosts(f.env);
    QVERIFY(f.env.exec("UPDATE T_SESSION SET SE_STATUS = ? WHERE SE_ID = 2", {status}));
    SetSession(golden::kSession);
    // The loaders raise the status by the rows they find; the gates read
    // the session's cached status.
    gStatus = status;
}

QList<double> storedTariffs(ShellFixture& f)
{
    QList<double> out;
    for (const QVariantList& r : f.env.rows("SELECT TA_AMOUNT FROM TARIFF WHERE TA_SESID = 2 ORDER BY TA_SERVID"))
        out << r.first().toDouble();
    return out;
}

void compareTariffs(const QList<double>& stored, const double* expected)
{
    QCOMPARE(stored.size(), 16);
    for (int s = 0; s < 16; ++s)
        QCOMPARE(golden::at(stored[s], 8), golden::at(expected[s], 8));
}

const double* scenario(int n)
{
    switch (n) {
    case 1:
        return golden::kTariffT1;
    case 2:
        return golden::kTariffT2;
    case 3:
        return golden::kTariffT3;
    default:
        return golden::kTariffT4;
    }
}

} // namespace

class TestTabButtons : public QObject {
    Q_OBJECT
private slots:
    void buttonsOpenTheirForms_data();
    void buttonsOpenTheirForms();
    void computeFollowsStatusAndOption_data();
    void computeFollowsStatusAndOption();
    void tariffButtonsBelowStatusThree_data();
    void tariffButtonsBelowStatusThree();
    void tariffsOfTheGoldenStudy_data();
    void tariffsOfTheGoldenStudy();
    void costOrientedTariffsUseTheStoredParameters();
    void simulateUsesTheTypedParameters();
    void refusedBoxStopsSimulate();
    void negativePriceIsRefused();
    void costBasedTariffsReportTheirReason();
    void failedComputationShowsItsReasonOnce();
    void tariffTabFirstVisit_data();
    void tariffTabFirstVisit();
    void walkingThroughTheTabs();
    void theModelsFormsOpenFromTheirButtons();
    void interurbanPriceFollowsTheSession();
};

void TestTabButtons::buttonsOpenTheirForms_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QVariantMap>("properties");
    const QVariantMap none;
    const QVariantMap reload{{"Reload", true}};
    QTest::newRow("Cost Distribution") << "cmdCEValidate"
                                       << "frmMatrix"
                                       << "COSTMAT" << none;
    QTest::newRow("Cost Distribution Matrix") << "cmdCECDM"
                                              << "frmMatrix"
                                              << "REPMAT" << none;
    QTest::newRow("Report (costs)") << "cmdCEReport"
                                    << "CDReport"
                                    << "" << none;
    QTest::newRow("Print Report") << "cmdUCPR"
                                  << "UnitCostsReport"
                                  << "" << none;
    QTest::newRow("Benchmarking") << "cmdUCBench"
                                  << "frmCat"
                                  << "DATASET" << none;
    QTest::newRow("Current Prices") << "cmdTSCurPrice"
                                    << "frmCurTar"
                                    << "" << reload;
    QTest::newRow("Report (tariffs)") << "cmdTSReport"
                                      << "TariffReport"
                                      << "" << none;
}

void TestTabButtons::buttonsOpenTheirForms()
{
    QFETCH(QString, name);
    QFETCH(QString, form);
    QFETCH(QString, mode);
    QFETCH(QVariantMap, properties);
    ShellFixture f;
    registerStandIns();
    f.addSession(3, "Study", QVariant(), 3);
    SetSession(3);
    QPushButton* b = button(f, name);
    QVERIFY(!b->isHidden());
    b->click();
    QCOMPARE(f.env.ui.forms(), QStringList{form});
    const UIEvent& shown = f.env.ui.events.last();
    QCOMPARE(shown.title, mode);
    QVERIFY(shown.modal);
    QCOMPARE(shown.properties, properties);
    QVERIFY(f.env.ui.messages().isEmpty());
}

void TestTabButtons::computeFollowsStatusAndOption_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("accountancy");
    QTest::addColumn<QString>("form"); // empty: message 1067
    QTest::newRow("status 0") << 0 << 2 << "";
    QTest::newRow("status 1, analytical") << 1 << 1 << "frmAA";
    QTest::newRow("status 2, general") << 2 << 2 << "frmGA";
    QTest::newRow("status 3, analytical") << 3 << 1 << "frmAA";
    QTest::newRow("status 3, general") << 3 << 2 << "frmGA";
}

void TestTabButtons::computeFollowsStatusAndOption()
{
    QFETCH(int, status);
    QFETCH(int, accountancy);
    QFETCH(QString, form);
    ShellFixture f;
    registerStandIns();
    f.addSession(3, "Study", QVariant(), status);
    SetSession(3); // general accountancy
    // The option on screen decides, whatever the session's type.
    f.main->AccChange(accountancy);
    button(f, "cmdCECom")->click();
    if (form.isEmpty()) {
        QCOMPARE(f.env.ui.messages(), QStringList{qorTrans::GetMessage(1067)});
        QVERIFY(f.env.ui.messageIcons() == QList<qorUI::Icon>{qorUI::Icon::None});
        QVERIFY(f.env.ui.forms().isEmpty());
        return;
    }
    QVERIFY(f.env.ui.messages().isEmpty());
    QCOMPARE(f.env.ui.forms(), QStringList{form});
    QVERIFY(f.env.ui.events.last().modal);
    QCOMPARE(f.env.ui.events.last().properties, (QVariantMap{{"Reload", true}}));
}

void TestTabButtons::tariffButtonsBelowStatusThree_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("status");
    for (const char* name : {"cmdTSCompTar", "cmdTSSim"})
        for (int status = 0; status <= 2; ++status)
            QTest::addRow("%s at status %d", name, status) << QString::fromLatin1(name) << status;
}

void TestTabButtons::tariffButtonsBelowStatusThree()
{
    QFETCH(QString, name);
    QFETCH(int, status);
    ShellFixture f;
    loadGolden(f, status);
    const QList<double> before = storedTariffs(f);
    qorSimulation::gUSOAnswerYes = false; // a rebalancing would run too
    qorSimulation::gSimError = "a reason left from before";
    button(f, name)->click();
    // One message, from the button's own gate, in a plain OK box; nothing
    // computed.
    QCOMPARE(f.env.ui.messages(), QStringList{qorTrans::GetMessage(1064)});
    QVERIFY(f.env.ui.messageIcons() == QList<qorUI::Icon>{qorUI::Icon::None});
    QCOMPARE(storedTariffs(f), before);
    QCOMPARE(f.env.scalar("SELECT SP_INEFFICIENCY FROM SIMULPARAMETERS WHERE SP_SESID = 2").toDouble(), 0.0);
}

void TestTabButtons::tariffsOfTheGoldenStudy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<int>("scenario");
    // YES: the prices are imposed, no rebalancing; NO: the tariffs are
    // rebalanced after the computation.
    QTest::newRow("Cost Orientated Trfs, YES") << "cmdTSCompTar" << true << 2;
    QTest::newRow("Cost Orientated Trfs, NO") << "cmdTSCompTar" << false << 1;
    QTest::newRow("Simulate, YES") << "cmdTSSim" << true << 3;
    QTest::newRow("Simulate, NO") << "cmdTSSim" << false << 1;
}

void TestTabButtons::tariffsOfTheGoldenStudy()
{
    QFETCH(QString, name);
    QFETCH(bool, answerYes);
    QFETCH(int, scenario);
    ShellFixture f;
    loadGolden(f, 3);
    qorSimulation::gUSOAnswerYes = answerYes;
    // The simulated prices, as typed.
    box(f, "jexTSPriUrb")->setRawValue(0.04);
    box(f, "jexTSPriInt")->setRawValue(0.10);
    button(f, name)->click();
    QVERIFY2(f.env.ui.messages().isEmpty(), qPrintable(f.env.ui.messages().join('|')));
    compareTariffs(storedTariffs(f), ::scenario(scenario));
    // The tab shows what was stored.
    QCOMPARE(f.main->TariffBox(2)->text(), modUtility::FormatNumber(::scenario(scenario)[1], 4));
}

void TestTabButtons::costOrientedTariffsUseTheStoredParameters()
{
    ShellFixture f;
    loadGolden(f, 3);
    // A rental fee typed but not saved: the stored one (2) is used and shown.
    box(f, "jexTSFare")->setRawValue(12);
    button(f, "cmdTSCompTar")->click();
    QCOMPARE(box(f, "jexTSFare")->RawValue(), 2.0);
    QCOMPARE(qorSimulation::gSimValues.Fare, 2.0);
    compareTariffs(storedTariffs(f), golden::kTariffT2);
    QCOMPARE(f.env.scalar("SELECT SP_MONTHFARE FROM SIMULPARAMETERS WHERE SP_SESID = 2").toDouble(), 2.0);
}

void TestTabButtons::simulateUsesTheTypedParameters()
{
    ShellFixture f;
    loadGolden(f, 3);
    box(f, "jexTSPriUrb")->setRawValue(0.04);
    box(f, "jexTSPriInt")->setRawValue(0.10);
    typeInto(box(f, "jexTSFare"), "12");
    QVERIFY(f.env.ui.messages().isEmpty());
    button(f, "cmdTSSim")->click();
    QCOMPARE(qorSimulation::gSimValues.Fare, 12.0);
    QCOMPARE(box(f, "jexTSFare")->RawValue(), 12.0);
    // Another rental fee, other tariffs than with the stored one.
    const QList<double> typed = storedTariffs(f);
    QVERIFY(golden::at(typed[1], 8) != golden::at(golden::kTariffT3[1], 8));
    box(f, "jexTSFare")->setRawValue(2);
    button(f, "cmdTSSim")->click();
    compareTariffs(storedTariffs(f), golden::kTariffT3);
}

// A simulated price or charge below 0 is refused as its box is left.
void TestTabButtons::negativePriceIsRefused()
{
    ShellFixture f;
    loadGolden(f, 3);
    for (const char* name : {"jexTSFare", "jexTSPriUrb", "jexTSPriInt"}) {
        f.env.ui.clear();
        typeInto(box(f, name), "-1");
        QCOMPARE(f.env.ui.messages(), TestEnv::messageTexts({1198}));
        QVERIFY(box(f, name)->Model().ErrorPending());
    }
}

void TestTabButtons::refusedBoxStopsSimulate()
{
    ShellFixture f;
    loadGolden(f, 3);
    button(f, "cmdTSCompTar")->click();
    const QList<double> before = storedTariffs(f);
    compareTariffs(before, golden::kTariffT2);
    box(f, "jexTSPriUrb")->setRawValue(0.04);
    // A percentage out of its range is refused by the box, which says so.
    typeInto(box(f, "jexTSConTax"), "150");
    QCOMPARE(f.env.ui.messages(), QStringList{qorTrans::GetMessage(1079)});
    QVERIFY(box(f, "jexTSConTax")->Model().ErrorPending());
    f.env.ui.clear();
    button(f, "cmdTSSim")->click();
    QVERIFY(f.env.ui.messages().isEmpty());
    QCOMPARE(storedTariffs(f), before);
    QCOMPARE(qorSimulation::gMode, QStringLiteral("C"));
}

void TestTabButtons::costBasedTariffsReportTheirReason()
{
    {
        // Below status 3 the rebalancing's own gate speaks, once.
        ShellFixture f;
        loadGolden(f, 2);
        const QList<double> before = storedTariffs(f);
        button(f, "cmdTSRebalance")->click();
        QCOMPARE(f.env.ui.messages(), QStringList{qorTrans::GetMessage(1064)});
        QCOMPARE(storedTariffs(f), before);
    }
    {
        // A rental high enough to carry the deficit: the proposal is shown,
        // nothing stored.
        ShellFixture f;
        loadGolden(f, 3);
        const QList<double> before = storedTariffs(f);
        box(f, "jexTSFare")->setRawValue(12);
        button(f, "cmdTSRebalance")->click();
        QVERIFY(!qorSimulation::gSimError.isEmpty());
        QCOMPARE(f.env.ui.messages(), QStringList{qorSimulation::gSimError});
        QCOMPARE(storedTariffs(f), before);
    }
    {
        // Done: nothing to say.
        ShellFixture f;
        loadGolden(f, 3);
        button(f, "cmdTSRebalance")->click();
        QVERIFY(f.env.ui.messages().isEmpty());
        compareTariffs(storedTariffs(f), golden::kTariffT1);
    }
}

void TestTabButtons::failedComputationShowsItsReasonOnce()
{
    ShellFixture f;
    loadGolden(f, 3);
    // Without current tariffs the computation shows the current-tariffs
    // form and gives its reason, which the button shows once.
    QVERIFY(f.env.exec("UPDATE TARIFF SET TA_CUR_AMOUNT = 0 WHERE TA_SESID = 2"));
    const QList<double> before = storedTariffs(f);
    button(f, "cmdTSCompTar")->click();
    QCOMPARE(f.env.ui.messages(), QStringList{qorTrans::GetMessage(1112)});
    QCOMPARE(f.env.ui.forms(), QStringList{"frmCurTar"});
    QCOMPARE(storedTariffs(f), before);
}

void TestTabButtons::tariffTabFirstVisit_data()
{
    QTest::addColumn<bool>("completed"); // the current tariffs typed and OK, else Return to Traffics
    QTest::newRow("completed by OK") << true;
    QTest::newRow("cancelled") << false;
}

void TestTabButtons::tariffTabFirstVisit()
{
    QFETCH(bool, completed);
    qorForms::Unload(QStringLiteral("frmCurTar"));
    OfferModelForms();
    RegisterOffered();
    ShellFixture f;
    loadGolden(f, 3);
    // A session whose current tariffs were never given.
    QVERIFY(f.env.exec("DELETE FROM TARIFF WHERE TA_SESID = 2"));
    bool shown = false;
    DriveForm(f.env.ui, "frmCurTar", [&](QWidget* w) {
        shown = true;
        auto* form = qobject_cast<frmCurTar*>(w);
        if (!completed) {
            form->findChild<QPushButton*>("cmdCTCancel")->click();
            return 0;
        }
        for (int s = 1; s <= 16; ++s) {
            if (s >= 7 && s <= 10)
                continue;
            // The international prices come from their evaluation, which
            // this build leaves out; the others are typed.
            jexTxtDbl* price = form->TariffBox(s);
            if (price->isEnabled())
                typeInto(price, QString::number(golden::kCurrentTariffs[s - 1]));
            else
                price->setRawValue(golden::kCurrentTariffs[s - 1]);
        }
        form->findChild<QPushButton*>("cmdCTOK")->click();
        return form->result();
    });
    f.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.main));
    f.main->findChild<QTabBar*>("tabMain")->setCurrentIndex(3);
    QVERIFY(shown);
    if (completed) {
        // Computed by the form's OK, and nothing more to say.
        QVERIFY2(f.env.ui.messages().isEmpty(), qPrintable(f.env.ui.messages().join('|')));
        compareTariffs(storedTariffs(f), golden::kTariffT2);
        QCOMPARE(f.main->TariffBox(2)->text(), modUtility::FormatNumber(golden::kTariffT2[1], 4));
        QCOMPARE(f.env.ui.forms(), QStringList{"frmCurTar"});
    } else {
        QCOMPARE(f.env.ui.messages(), QStringList{qorTrans::GetMessage(1112)});
        QCOMPARE(f.env.count("TARIFF", "TA_SESID = 2"), 0);
    }
    qorForms::Unload(QStringLiteral("frmCurTar"));
}

void TestTabButtons::walkingThroughTheTabs()
{
    // A user at status 3 goes through the tabs and presses every button.
    ShellFixture f;
    registerStandIns();
    loadGolden(f, 3);
    f.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.main));
    auto* bar = f.main->findChild<QTabBar*>("tabMain");
    const struct {
        int tab;
        QStringList buttons;
    } pages[] = {
        {1, {"cmdCEValidate", "cmdCECDM", "cmdCEReport", "cmdCECom"}},
        {2, {"cmdUCPR", "cmdUCBench"}},
        {3, {"cmdTSCompTar", "cmdTSSim", "cmdTSRebalance", "cmdTSCurPrice", "cmdTSReport"}},
    };
    for (const auto& page : pages) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page.tab).center());
        QCOMPARE(f.main->CurrentTab(), page.tab + 1);
        for (const QString& name : page.buttons) {
            QPushButton* b = button(f, name);
            QVERIFY2(b->isVisible(), qPrintable(name));
            QVERIFY2(b->isEnabled(), qPrintable(name));
            QTest::mouseClick(b, Qt::LeftButton);
        }
    }
    QCOMPARE(f.env.ui.forms(), (QStringList{"frmMatrix", "frmMatrix", "CDReport", "frmGA", "UnitCostsReport", "frmCat",
                                            "frmCurTar", "TariffReport"}));
    QVERIFY2(f.env.ui.messages().isEmpty(), qPrintable(f.env.ui.messages().join('|')));
    // The last tariff button that computes was Cost Based tariffs.
    compareTariffs(storedTariffs(f), golden::kTariffT1);
    // Every caption is the translated one.
    for (const char* name : {"cmdCECom", "cmdUCBench", "cmdTSRebalance"})
        QCOMPARE(button(f, name)->text(), qorTrans::GetTermValue(gConn, 1, name, 0));
}

void TestTabButtons::theModelsFormsOpenFromTheirButtons()
{
    // The model's own forms, as the program offers them: each takes the
    // mode and the properties its button gives.
    for (const char* name : {"frmMatrix", "frmCurTar"})
        qorForms::Unload(QString::fromLatin1(name));
    OfferModelForms();
    RegisterOffered();
    ShellFixture f;
    loadGolden(f, 3);
    QStringList seen;
    for (const char* name : {"frmMatrix", "frmCurTar"})
        DriveForm(f.env.ui, QString::fromLatin1(name), [&seen](QWidget* form) {
            seen << QString::fromLatin1(form->metaObject()->className()) + " " + form->property("Mode").toString();
            form->hide();
            return 1;
        });
    for (const char* name : {"cmdCEValidate", "cmdCECDM", "cmdTSCurPrice"})
        button(f, QString::fromLatin1(name))->click();
    f.main->findChild<QAction*>("mnuCost")->trigger();
    QCOMPARE(seen, (QStringList{"frmMatrix COSTMAT", "frmMatrix REPMAT", "frmCurTar ", "frmMatrix REPMAT"}));
    QVERIFY(qorForms::Existing("frmCurTar")->property("Reload").toBool());
    for (const char* name : {"frmMatrix", "frmCurTar"})
        qorForms::Unload(QString::fromLatin1(name));
}

// The interurban simulated price is offered by the session's own stored
// choice (interurban in the access deficit, with a current interurban
// price), whichever session the current-tariffs form last showed: a session
// opened while the tariff tab is shown, and the tab opened afterwards.
void TestTabButtons::interurbanPriceFollowsTheSession()
{
    qorForms::Unload(QStringLiteral("frmCurTar"));
    OfferModelForms();
    RegisterOffered();
    ShellFixture f;
    loadGolden(f, 3);
    // Session 3, a copy of the study that does not count interurban in the
    // deficit; session 2 does.
    QVERIFY(f.env.script("CREATE TEMP TABLE copied AS SELECT * FROM T_SESSION WHERE SE_ID = 2;"
                         "UPDATE copied SET SE_ID = 3, SE_NAME = 'Copy';"
                         "INSERT INTO T_SESSION SELECT * FROM copied; DROP TABLE copied"));
    QVERIFY(CopySessioninDB(3, 2));
    QVERIFY(f.env.exec("UPDATE SIMULPARAMETERS SET SP_IntUrbInDeficit = CASE SP_SESID WHEN 2 THEN 1 ELSE 0 END"));
    auto* price = box(f, "jexTSPriInt");
    auto* label = f.main->findChild<QLabel*>("lblTSPriInt");
    auto* bar = f.main->findChild<QTabBar*>("tabMain");
    auto shown = [&] { return !price->isHidden() && !label->isHidden(); };
    auto hidden = [&] { return price->isHidden() && label->isHidden(); };
    f.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.main));

    // Session 2, the current-tariffs form never opened in this run.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
    QCOMPARE(f.main->CurrentTab(), 4);
    QVERIFY(shown());
    // Its current tariffs looked at and left: the form keeps the tick.
    bool ticked = false;
    DriveForm(f.env.ui, "frmCurTar", [&](QWidget* form) {
        ticked = qorForms::ControlAs<QCheckBox>(form, "IntUrbInDeficit")->isChecked();
        form->findChild<QPushButton*>("cmdCTCancel")->click();
        return 0;
    });
    QTest::mouseClick(button(f, "cmdTSCurPrice"), Qt::LeftButton);
    QVERIFY(ticked);
    QCOMPARE(f.main->CurrentTab(), 1);

    // Session 3 opened, then its tariff tab.
    SetSession(3);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
    QCOMPARE(f.main->CurrentTab(), 4);
    QVERIFY(hidden());
    // Sessions opened while the tab is shown.
    SetSession(2);
    QVERIFY(shown());
    SetSession(3);
    QVERIFY(hidden());
    // Without a current interurban price there is nothing to offer.
    QVERIFY(f.env.exec("UPDATE SIMULPARAMETERS SET SP_IntUrbInDeficit = 1, SP_INTRURBRICECUR = 0 WHERE SP_SESID = 3"));
    SetSession(3);
    QVERIFY(hidden());
    // Nor without stored parameters.
    QVERIFY(f.env.exec("DELETE FROM SIMULPARAMETERS WHERE SP_SESID = 2"));
    SetSession(2);
    QVERIFY(hidden());
    qorForms::Unload(QStringLiteral("frmCurTar"));
}

QTEST_MAIN(TestTabButtons)
#include "tst_tabbuttons.moc"
