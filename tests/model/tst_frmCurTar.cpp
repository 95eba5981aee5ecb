// The current tariffs form: what OK stores (the tariffs of the 16 services
// and the parameter row, whole or not at all) and computes, the services
// without assets, the mean international prices of the international prices
// evaluation, the deficit check box, the universal-service answer, Cancel,
// and the form opened by the tariff computation itself.

#include "FieldTyping.h"
#include "FormDriver.h"
#include "GoldenStudy.h"
#include "ScriptedTariffTab.h"
#include "TermCheck.h"

#include "frmCurTar.h"
#include "jexTxtDbl.h"
#include "modelForms.h"
#include "qorSimulation.h"
#include "qorTrans.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace golden;

namespace {

// A stand-in for the international prices evaluation: its mean prices go
// into the current tariffs form's four international boxes, by name.
class StandInIPE : public TalvenForm {
    Q_OBJECT
public:
    // The number of ComputeMeanPrices calls. Like the other static members it outlives each test,
    // so init resets it.
    static inline int calls = 0;
    // The mode the evaluation was given when ComputeMeanPrices last ran.
    static inline QString mode;
    // Closes itself as soon as it is shown modally.
    static inline bool closeAtOnce = true;

    // Invokable by name through the meta-object system. It counts the call, records the mode and
    // writes fixed mean prices into the four international boxes of the loaded frmCurTar.
    Q_INVOKABLE void ComputeMeanPrices()
    {
        ++calls;
        mode = Mode();
        QWidget* ct = qorForms::Form(QStringLiteral("frmCurTar"));
        const std::pair<const char*, double> means[] = {
            {"jexCTIntIn", 0.31}, {"jexCTIntOut", 0.62}, {"jexCTSregIn", 0.23}, {"jexCTSregOut", 0.44}};
        for (const auto& [name, value] : means)
            qorForms::ControlAs<jexTxtDbl>(ct, QString::fromLatin1(name))->setRawValue(value);
    }

protected:
    // The zero-delay accept runs once the modal event loop has started, so a modal show returns at
    // once.
    void showEvent(QShowEvent* event) override
    {
        TalvenForm::showEvent(event);
        if (closeAtOnce)
            QTimer::singleShot(0, this, &QDialog::accept);
    }
};

struct Study {
    TestEnv env;
    ScriptedTariffTab tab;

    // Status 3 also loads unit costs, which the cost-based tariff computation needs. The default
    // status 2 leaves them out, so OK can only store.
    explicit Study(int status = 2)
    {
        loadInputs(env);
        if (status == 3)
            loadUnitCosts(env);
        // The tab shows the stored parameters, as after PopulateSimulParams.
        tab.fields = {2, 1000000, 50, 2, 0.05, 0.12};
    }

    // With Reload true the form re-reads what is stored. With false it keeps what it showed
    // before, which answerIsTheModels relies on.
    frmCurTar* open(bool reload = true) const
    {
        qorForms::Show("frmCurTar", QString(), false, {{"Reload", reload}});
        return qobject_cast<frmCurTar*>(qorForms::Form("frmCurTar"));
    }

    // Marks the results so that a run that resets them can be told apart.
    void markResults() const
    {
        // Both planted values differ from anything a reset would leave, so a run that resets the
        // results can be told apart.
        QVERIFY(env.exec("UPDATE TARIFF SET TA_AMOUNT = 0.5"));
        QVERIFY(env.exec("UPDATE SIMULPARAMETERS SET SP_INEFFICIENCY = 0.25"));
    }

    QList<QVariantList> tariffs() const
    {
        // Column 1 is compared with computed tariffs and column 2 with the current ones, one row
        // per service in service order.
        return env.rows("SELECT TA_SERVID, TA_AMOUNT, TA_CUR_AMOUNT FROM TARIFF WHERE TA_SESID = ? ORDER BY TA_SERVID",
                        {kSession});
    }
    QList<QVariantList> parameters() const
    {
        return env.rows("SELECT * FROM SIMULPARAMETERS WHERE SP_SESID = ?", {kSession});
    }
};

jexTxtDbl* box(const QWidget* form, const char* name)
{
    return qorForms::ControlAs<jexTxtDbl>(form, QString::fromLatin1(name));
}

QWidget* control(const QWidget* form, const char* name)
{
    return qorForms::Control(form, QString::fromLatin1(name));
}

void click(const QWidget* form, const char* button)
{
    QTest::mouseClick(qorForms::ControlAs<QPushButton>(form, QString::fromLatin1(button)), Qt::LeftButton);
}

// The four boxes that receive the mean international prices; they are never editable.
const char* const kInternational[] = {"jexCTIntIn", "jexCTIntOut", "jexCTSregIn", "jexCTSregOut"};

} // namespace

class TestFrmCurTar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void okBelowStatusThreeStoresAndStops_data();
    void okBelowStatusThreeStoresAndStops();
    void okComputesTheCostBasedTariffs();
    void incompleteTariffsAreSavedAndTheFormStays();
    void refusedWriteStoresNothing_data();
    void refusedWriteStoresNothing();
    void failedComputationSaysWhy();
    void servicesWithoutAssets_data();
    void servicesWithoutAssets();
    void meanPricesOfTheEvaluation();
    void withoutTheEvaluationTheLoadedPricesStay();
    void deficitBoxOnLoadAndClick();
    void answerIsTheModels();
    void cancelStoresNothing_data();
    void cancelStoresNothing();
    void averagePricesKeepWhatWasTyped();
    void secondShowingStartsAtTheUrbanTariff();
    void openedByTheTariffComputation();
    void terms();
};

void TestFrmCurTar::initTestCase()
{
    OfferModelForms();
    RegisterOffered();
}

void TestFrmCurTar::init()
{
    // No international prices evaluation in this build unless a test says.
    qorForms::Register("frmIPE", {});
    StandInIPE::calls = 0;
    StandInIPE::mode.clear();
    StandInIPE::closeAtOnce = true;
}

void TestFrmCurTar::cleanup()
{
    qorForms::Unload("frmCurTar");
    qorForms::Unload("frmIPE");
}

void TestFrmCurTar::okBelowStatusThreeStoresAndStops_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::newRow("interurban not in the deficit") << false;
    QTest::newRow("interurban in the deficit") << true;
}

void TestFrmCurTar::okBelowStatusThreeStoresAndStops()
{
    QFETCH(bool, ticked);
    Study st(2);
    st.markResults();
    frmCurTar* form = st.open();
    // Ticking the box before OK makes the stored parameter row end with 1 instead of 0.
    if (ticked)
        qorForms::ControlAs<QCheckBox>(form, "IntUrbInDeficit")->click();
    // Clears the UI record so that only the messages and calls caused by OK are counted.
    st.env.ui.clear();
    click(form, "cmdCTOK");

    const QList<QVariantList> rows = st.tariffs();
    // OK stores one tariff row for each of the 16 services.
    QCOMPARE(rows.size(), 16);
    for (int s = 1; s <= 16; ++s) {
        QCOMPARE(rows[s - 1][0].toInt(), s);
        // The computed amounts are reset to 0 from the planted 0.5, since below status 3 nothing
        // is computed.
        QCOMPARE(rows[s - 1][1].toDouble(), 0.0);
        QCOMPARE(rows[s - 1][2].toDouble(), kCurrentTariffs[s - 1]);
    }
    const QList<QVariantList> params = st.parameters();
    QCOMPARE(params.size(), 1);
    // Listed in column order. The loop starts at 1 and so skips the session id; the last value is
    // the deficit tick.
    const QVariantList expected{kSession, 2.0, 1000000.0, 0.05, 0.12, 50.0, 2.0, 0.0, ticked ? 1 : 0};
    for (int i = 1; i < expected.size(); ++i)
        QCOMPARE(params[0][i].toDouble(), expected[i].toDouble());
    // The tariffs need unit costs: the computation says so, the form is done.
    QCOMPARE(st.env.ui.messages(), TestEnv::messageTexts({1064}));
    // Only the presence of this call is required, not the exact list of calls.
    QVERIFY(st.env.ui.mainWindowCalls().contains("PopulateSimulParams"));
    QVERIFY(!form->isVisible());
}

void TestFrmCurTar::okComputesTheCostBasedTariffs()
{
    Study st(3);
    st.markResults();
    frmCurTar* form = st.open();
    click(form, "cmdCTOK");
    const QList<QVariantList> rows = st.tariffs();
    for (int s = 1; s <= 16; ++s)
        QCOMPARE(at(rows[s - 1][1], 12), at(kTariffT2[s - 1], 12));
    // With unit costs loaded, the eighth value of the parameter row holds a computed result.
    QCOMPARE(at(st.parameters()[0][7], 2), QStringLiteral("3048404.25"));
    QVERIFY(st.env.ui.messages().isEmpty());
    // Exactly these two main-window refreshes, in this order, and nothing else.
    QCOMPARE(st.env.ui.mainWindowCalls(), (QStringList{"PopulateSimulParams", "PopulateTariffs"}));
    QVERIFY(!form->isVisible());
}

void TestFrmCurTar::incompleteTariffsAreSavedAndTheFormStays()
{
    Study st(3);
    st.markResults();
    frmCurTar* form = st.open();
    // A 0 interurban price makes the tariffs incomplete for the computation.
    typeInto(box(form, "jexCTInterurban"), "0");
    st.env.ui.clear();
    click(form, "cmdCTOK");
    QCOMPARE(st.env.ui.messages(), TestEnv::messageTexts({1092}));
    QVERIFY(form->isVisible());
    // Saved, not computed.
    const QList<QVariantList> rows = st.tariffs();
    // Service 2's current tariff is stored as 0, showing the entries were saved in spite of the
    // message.
    QCOMPARE(rows[1][2].toDouble(), 0.0);
    for (const QVariantList& r : rows)
        QCOMPARE(r[1].toDouble(), 0.0);
    QCOMPARE(st.parameters()[0][4].toDouble(), 0.0);
    QVERIFY(st.env.ui.mainWindowCalls().isEmpty());
    // Completed, the same OK goes through.
    typeInto(box(form, "jexCTInterurban"), "0.12");
    st.env.ui.clear();
    click(form, "cmdCTOK");
    QVERIFY(st.env.ui.messages().isEmpty());
    QCOMPARE(at(st.tariffs()[1][1], 12), at(kTariffT2[1], 12));
    QVERIFY(!form->isVisible());
}

void TestFrmCurTar::refusedWriteStoresNothing_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("source");
    // Only service 12's insert is refused, yet every tariff row must come out as before. OK's
    // writes therefore stand or fall together.
    QTest::newRow("a tariff") << "CREATE TRIGGER refuse BEFORE INSERT ON TARIFF WHEN NEW.TA_SERVID = 12 "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"
                              << "frmCurTar.SaveData()";
    // Refusing the parameter row must also leave the tariffs as they were.
    QTest::newRow("the parameters") << "CREATE TRIGGER refuse BEFORE INSERT ON SIMULPARAMETERS "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"
                                    << "frmCurTar.SaveParam()";
}

void TestFrmCurTar::refusedWriteStoresNothing()
{
    QFETCH(QString, trigger);
    QFETCH(QString, source);
    Study st(3);
    st.markResults();
    // Snapshots taken after markResults, so the comparison also covers the planted values.
    const QList<QVariantList> tariffs = st.tariffs();
    const QList<QVariantList> params = st.parameters();
    frmCurTar* form = st.open();
    typeInto(box(form, "jexCTUrban"), "0.07");
    QVERIFY(st.env.exec(trigger));
    st.env.ui.clear();
    click(form, "cmdCTOK");
    QCOMPARE(st.tariffs(), tariffs);
    QCOMPARE(st.parameters(), params);
    QVERIFY(form->isVisible());
    QVERIFY(st.env.ui.mainWindowCalls().isEmpty());
    // The third field of the last error-log entry names the method that failed.
    QVERIFY(!st.env.errLogEntries().isEmpty());
    QCOMPARE(st.env.errLogEntries().last().at(2), source);
}

void TestFrmCurTar::failedComputationSaysWhy()
{
    Study st(3);
    // With zero traffic the computation fails. Unlike the case of incomplete tariffs, the form
    // closes anyway.
    QVERIFY(st.env.exec("UPDATE TRAFFICVOLUME SET TV_AMOUNT = 0"));
    frmCurTar* form = st.open();
    click(form, "cmdCTOK");
    // The tariffs were reset; the user learns why none were computed.
    QCOMPARE(st.env.ui.messages(), TestEnv::messageTexts({1058}));
    QVERIFY(!form->isVisible());
}

void TestFrmCurTar::servicesWithoutAssets_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("international"); // element 2 has no assets
    QTest::addColumn<bool>("national");      // element 3 has no assets
    QTest::addColumn<bool>("element2Known"); // element 2 has a row
    QTest::newRow("both with assets") << "" << false << false << true;
    QTest::newRow("international switch 0")
        << "UPDATE ACCELEMENTS SET AE_NFA = 0 WHERE AE_CELID = 2" << true << false << true;
    QTest::newRow("national transmission 0")
        << "UPDATE ACCELEMENTS SET AE_NFA = 0 WHERE AE_CELID = 3" << false << true << true;
    // Element 3's row is inserted before element 2's, so the form must pair rows by AE_CELID
    // rather than by their order.
    QTest::newRow("reverse order")
        << "DELETE FROM ACCELEMENTS WHERE AE_CELID IN (2,3);"
           "INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_NFA) VALUES (2,2,3,48000000);"
           "INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_NFA) VALUES (2,2,2,0)"
        << true << false << true;
    // With element 2 unknown, the enabled state of its controls is not checked.
    QTest::newRow("element 2 missing")
        << "DELETE FROM ACCELEMENTS WHERE AE_CELID = 2; UPDATE ACCELEMENTS SET AE_NFA = 0 WHERE AE_CELID = 3" << false
        << true << false;
}

void TestFrmCurTar::servicesWithoutAssets()
{
    QFETCH(QString, setup);
    QFETCH(bool, international);
    QFETCH(bool, national);
    QFETCH(bool, element2Known);
    Study st(3);
    if (!setup.isEmpty())
        QVERIFY(st.env.script(setup));
    frmCurTar* form = st.open();
    // Each box is paired with its service number. When element 2 has no assets, all six show 0;
    // otherwise each shows its service's current tariff.
    const std::pair<const char*, int> internationalBoxes[] = {{"jexCTIntOut", 3},   {"jexCTIntIn", 4},
                                                              {"jexCTSregOut", 5},  {"jexCTSregIn", 6},
                                                              {"jexCTInt2Nat", 15}, {"jexCTNat2Int", 16}};
    for (const auto& [name, service] : internationalBoxes)
        QCOMPARE(box(form, name)->RawValue(), international ? 0.0 : kCurrentTariffs[service - 1]);
    for (const char* name : {"cmdCTAvPri", "jexCTNat2Int", "jexCTInt2Nat"})
        QVERIFY2(control(form, name)->isEnabled() == !international || !element2Known, name);
    // Services 2 and 12 depend on element 3: without its assets they show 0 and are disabled.
    QCOMPARE(box(form, "jexCTInterurban")->RawValue(), national ? 0.0 : kCurrentTariffs[1]);
    QCOMPARE(box(form, "jexCTNatInD")->RawValue(), national ? 0.0 : kCurrentTariffs[11]);
    QCOMPARE(box(form, "jexCTInterurban")->isEnabled(), !national);
    QCOMPARE(box(form, "jexCTNatInD")->isEnabled(), !national);
    // The international prices are never typed here.
    for (const char* name : kInternational)
        QVERIFY(!box(form, name)->isEnabled());
    QVERIFY(st.env.errLogEntries().isEmpty());
}

void TestFrmCurTar::meanPricesOfTheEvaluation()
{
    Study st(3);
    // Registered for this test only; init empties the registration again.
    qorForms::Register("frmIPE", [] { return new StandInIPE; });
    frmCurTar* form = st.open();
    // Opening the form computes the mean prices once, in mode "CT".
    QCOMPARE(StandInIPE::calls, 1);
    QCOMPARE(StandInIPE::mode, QStringLiteral("CT"));
    QCOMPARE(box(form, "jexCTIntIn")->RawValue(), 0.31);
    QCOMPARE(box(form, "jexCTSregOut")->RawValue(), 0.44);
    // Computed or not, an international switch without assets has no price.
    form->hide();
    QVERIFY(st.env.exec("UPDATE ACCELEMENTS SET AE_NFA = 0 WHERE AE_CELID = 2"));
    // Reopening computes again, making two calls, but the missing assets of element 2 force all
    // four prices to 0.
    st.open();
    QCOMPARE(StandInIPE::calls, 2);
    for (const char* name : kInternational)
        QCOMPARE(box(form, name)->RawValue(), 0.0);
    QVERIFY(!control(form, "cmdCTAvPri")->isEnabled());
}

void TestFrmCurTar::withoutTheEvaluationTheLoadedPricesStay()
{
    Study st(3);
    frmCurTar* form = st.open();
    QCOMPARE(box(form, "jexCTIntIn")->RawValue(), kCurrentTariffs[3]);
    QCOMPARE(box(form, "jexCTSregOut")->RawValue(), kCurrentTariffs[4]);
    // The button opens nothing and changes nothing.
    click(form, "cmdCTAvPri");
    // The UI still records the attempt to show frmIPE.
    QCOMPARE(st.env.ui.forms(), QStringList{"frmIPE"});
    QVERIFY(form->isVisible());
    QCOMPARE(box(form, "jexCTIntIn")->RawValue(), kCurrentTariffs[3]);
    QVERIFY(st.env.errLogEntries().isEmpty());
}

void TestFrmCurTar::deficitBoxOnLoadAndClick()
{
    Study st(3);
    // The tick is stored before opening, so loading changes the check box.
    QVERIFY(st.env.exec("UPDATE SIMULPARAMETERS SET SP_IntUrbInDeficit = 1"));
    frmCurTar* form = st.open();
    auto* deficit = qorForms::ControlAs<QCheckBox>(form, "IntUrbInDeficit");
    // Loading a new value tells the user as a click does.
    QVERIFY(deficit->isChecked());
    // Loading the tick gives message 1110 and makes the tab show the interurban price.
    QCOMPARE(st.env.ui.messages(), TestEnv::messageTexts({1110}));
    QCOMPARE(st.tab.interurbanVisibility, QList<bool>{true});
    // Unticking gives message 1111 and hides the price.
    deficit->click();
    QCOMPARE(st.env.ui.messages(), TestEnv::messageTexts({1110, 1111}));
    QCOMPARE(st.tab.interurbanVisibility, (QList<bool>{true, false}));
    // Ticked with an interurban price of 0: the price box stays hidden.
    typeInto(box(form, "jexCTInterurban"), "0");
    deficit->click();
    QCOMPARE(st.env.ui.messages(), TestEnv::messageTexts({1110, 1111, 1111}));
    QCOMPARE(st.tab.interurbanVisibility, (QList<bool>{true, false, false}));
    // Reloading the value the box already has tells nothing.
    typeInto(box(form, "jexCTInterurban"), "0.12");
    form->hide();
    st.env.ui.clear();
    st.open();
    // The stored tick is unchanged, since no OK saved the clicks. Because the box already holds
    // it, the reload stays silent.
    QVERIFY(deficit->isChecked());
    QVERIFY(st.env.ui.messages().isEmpty());
}

void TestFrmCurTar::answerIsTheModels()
{
    Study st(3);
    frmCurTar* form = st.open();
    auto* yes = qorForms::ControlAs<QRadioButton>(form, "optCTYES");
    auto* no = qorForms::ControlAs<QRadioButton>(form, "optCTNO");
    QVERIFY(yes->isChecked());
    QTest::mouseClick(no, Qt::LeftButton);
    // The global answer follows the click at once.
    QVERIFY(!qorSimulation::gUSOAnswerYes);
    form->hide();
    // Opened without Reload, the form keeps the answer it showed.
    st.open(false);
    QVERIFY(no->isChecked());
    // The model's start value shows at the next opening.
    form->hide();
    qorSimulation::gUSOAnswerYes = true;
    // With Reload the form takes the global answer again.
    st.open();
    QVERIFY(yes->isChecked());
    // The radio buttons carry their answer index as the property "index".
    QCOMPARE(yes->property("index").toInt(), 1);
    QCOMPARE(no->property("index").toInt(), 2);
}

void TestFrmCurTar::cancelStoresNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("button") << "button";
    QTest::newRow("escape") << "escape";
    QTest::newRow("close") << "close";
}

void TestFrmCurTar::cancelStoresNothing()
{
    QFETCH(QString, how);
    Study st(3);
    const QList<QVariantList> tariffs = st.tariffs();
    frmCurTar* form = st.open();
    typeInto(box(form, "jexCTUrban"), "0.09");
    st.env.ui.clear();
    // Each route is a way of cancelling: button, Escape or closing the window.
    if (how == "button")
        click(form, "cmdCTCancel");
    else if (how == "escape")
        QTest::keyClick(form, Qt::Key_Escape);
    else
        form->close();
    QVERIFY(!form->isVisible());
    QCOMPARE(st.tariffs(), tariffs);
    // Cancelling makes exactly one main-window call, and it is this one.
    QCOMPARE(st.env.ui.mainWindowCalls(), QStringList{"Return_to_traffic"});
    // The next opening by the main window shows what is stored.
    st.open();
    QCOMPARE(box(form, "jexCTUrban")->RawValue(), kCurrentTariffs[0]);
}

void TestFrmCurTar::averagePricesKeepWhatWasTyped()
{
    Study st(3);
    qorForms::Register("frmIPE", [] { return new StandInIPE; });
    // The evaluation opened by name through the registry, as in the program.
    st.env.ui.formHandlers.insert("frmIPE", [](const QString& mode, const QVariantMap& properties) {
        return qorForms::Show("frmIPE", mode, true, properties);
    });
    frmCurTar* form = st.open();
    typeInto(box(form, "jexCTUrban"), "0.09");
    click(form, "cmdCTAvPri");
    QCOMPARE(st.env.ui.forms(), QStringList{"frmIPE"});
    // The event title records the mode passed with the show: "CT".
    QCOMPARE(st.env.ui.events.first().title, QStringLiteral("CT"));
    // On its return the form is activated without Reload, so typed values are not overwritten.
    QVERIFY(!form->Reload());
    // Activated again on its return: the typed price stays, the mean prices
    // are computed again.
    QCOMPARE(StandInIPE::calls, 2);
    QCOMPARE(box(form, "jexCTUrban")->RawValue(), 0.09);
    QCOMPARE(box(form, "jexCTIntOut")->RawValue(), 0.62);
    QVERIFY(form->isVisible());
}

// Shown a second time after an OK clicked with the mouse, the form starts
// at the urban tariff again: "0.1 Tab 0.2" gives both tariffs as typed.
void TestFrmCurTar::secondShowingStartsAtTheUrbanTariff()
{
    Study st(2);
    // Registers a script for the next modal showing of the form and then shows it. The script
    // waits for activation, acts, and closes the form if it is still open so that the modal call
    // returns.
    auto showing = [&st](const ModalScript& script) {
        DriveModalForm(st.env.ui, "frmCurTar", [script](QWidget* f) {
            if (!QTest::qWaitForWindowActive(f))
                qWarning("the form did not become active");
            QCoreApplication::processEvents();
            script(f);
            // Whatever happened, the form must not stay open.
            if (f->isVisible())
                f->close();
        });
        qorUI::ShowForm("frmCurTar", QString(), true, {{"Reload", true}});
    };
    // The first showing ends with a mouse click on OK, which stores the tariffs.
    showing([](QWidget* f) { click(f, "cmdCTOK"); });
    QCOMPARE(st.tariffs().size(), 16);
    QString typedInto;
    showing([&typedInto](QWidget* f) {
        // Whatever has the focus when the second showing starts receives the typing.
        QWidget* w = QApplication::focusWidget();
        typedInto = w ? w->objectName() : QString();
        QTest::keyClicks(w, "0.1");
        // Tab must lead from the urban tariff to the interurban one, so the two typed values land
        // in services 1 and 2.
        QTest::keyClick(w, Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), "0.2");
        click(f, "cmdCTOK");
    });
    QCOMPARE(typedInto, QStringLiteral("jexCTUrban"));
    const QList<QVariantList> rows = st.tariffs();
    QCOMPARE(rows.at(0).at(2).toDouble(), 0.1);
    QCOMPARE(rows.at(1).at(2).toDouble(), 0.2);
    // Service 3 keeps its current tariff.
    QCOMPARE(rows.at(2).at(2).toDouble(), kCurrentTariffs[2]);
}

void TestFrmCurTar::openedByTheTariffComputation()
{
    Study st(3);
    // Service 11's current tariff set to 0 makes the stored tariffs incomplete.
    QVERIFY(st.env.exec("UPDATE TARIFF SET TA_CUR_AMOUNT = 0 WHERE TA_SERVID = 11"));
    bool reloaded = false;
    // Runs when the computation opens the form. Its return of 1 is reported as the form's result.
    DriveForm(st.env.ui, "frmCurTar", [&](QWidget* f) {
        auto* form = qobject_cast<frmCurTar*>(f);
        // True only if the form was opened with Reload and shows the stored 0.
        reloaded = form->Reload() && box(form, "jexCTNatInS")->RawValue() == 0.0;
        typeInto(box(form, "jexCTNatInS"), "0.03");
        click(form, "cmdCTOK");
        return 1;
    });
    // The first computation finds the tariffs incomplete; the form's OK
    // completes and computes them, and that computation is the result.
    QVERIFY(qorSimulation::ComputeTariffs("C"));
    QVERIFY(reloaded);
    QVERIFY(qorSimulation::gSimError.isEmpty());
    QVERIFY(st.env.ui.messages().isEmpty());
    const QList<QVariantList> rows = st.tariffs();
    // Row 10 is service 11, completed with the typed price.
    QCOMPARE(rows[10][2].toDouble(), 0.03);
    for (int s = 1; s <= 16; ++s)
        QCOMPARE(at(rows[s - 1][1], 12), at(kTariffT2[s - 1], 12));
}

void TestFrmCurTar::terms()
{
    Study st(3);
    frmCurTar* form = st.open();
    TALVEN_VERIFY_FORM_TERMS(form);
}

QTEST_MAIN(TestFrmCurTar)
#include "tst_frmCurTar.moc"
