// The general accountancy form, driven through its widgets: the golden
// study typed in and confirmed, the dispatch of assets and amortisation, the
// balancing of the percentages, the asset checks against the traffic, saves
// that write whole or nothing, and the handover to the cost evaluation.

#include "GAFixture.h"
#include "GoldenEntry.h"
#include "TermCheck.h"
#include "TestEnv.h"

#include "costForms.h"
#include "frmGA.h"
#include "jexTxtDbl.h"
#include "modUtilityWidgets.h"
#include "cConn.h"
#include "qorDB.h"
#include "qorFieldBoxes.h"
#include "qorModule_forms.h"
#include "qorSession.h"
#include "qorTrans.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QAbstractButton>
#include <QLabel>
#include <QtTest>

#include <numeric>

class TestFrmGA : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void goldenStudyTypedIn();
    void newSessionStartsEmpty();
    void switchWithoutAssetsLocksInternationalTransmission();
    void dispatchOfAssets();
    void repartitionFlag_data();
    void repartitionFlag();
    void balancingOfPercentages_data();
    void balancingOfPercentages();
    void redistributionByAssetShareOverPeriod_data();
    void redistributionByAssetShareOverPeriod();
    void dispatchOfAmortisation();
    void depreciationDispatchesTheAmortisation();
    void allCostsOfOtherServicesChangeNothing();
    void assetChecks_data();
    void assetChecks();
    void assetChecksOnOk();
    void newSessionChecksOnceTheMousePassed();
    void okEndsTheFormsLife();
    void okTakesTheBoxBeingTyped();
    void nonNumberOnOk();
    void refusedSaveWritesNothing();
    void notANumberSavesNothing();
    void handEditsOfAssets();
    void leavingAPeriodRedistributes();
    void getRepartition();
    void cancelOnlyHides();
    void sumOfCosts();
    void walkingThroughTheForm();
    void terms();
    void enterInABoxPressesOK();
    void negativeAmountsRefusedOnLeaving_data();
    void negativeAmountsRefusedOnLeaving();
    void openingChangesNothingStored();
    void assetDispatchRedispatchesTheAmortisation();
    void emptiedBoxGetsItsValueBack_data();
    void emptiedBoxGetsItsValueBack();
    void totalIsShownOnly();
    void okStepsAsideBeforeTheCostEvaluation();
};

void TestFrmGA::initTestCase()
{
    OfferCostForms();
    RegisterOffered();
}

// The study's accountancy typed in: both repartitions known, costs and the
// share of other services first, then assets, periods, amortisations.
void TestFrmGA::goldenStudyTypedIn()
{
    GA t;
    golden::loadInputs(t.env);
    QVERIFY(t.env.exec("DELETE FROM ACCELEMENTS"));
    QVERIFY(t.env.exec("DELETE FROM COGEN"));
    t.env.ui.knownForms << QStringLiteral("frmDISC");
    QVERIFY(t.open());
    QPointer<frmGA> form = t.form;

    golden::typeAccountancy(t.form);
    QVERIFY(t.env.ui.messages().isEmpty());

    t.cmd("cmdGAOK")->click();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QVERIFY(t.env.ui.messages().isEmpty());
    QVERIFY(t.env.errLogEntries().isEmpty());
    for (int e = 1; e <= 6; ++e) {
        QCOMPARE(t.stored("AE_AMORT", e), golden::kElements[e - 1][0]);
        QCOMPARE(t.stored("AE_NFA", e), golden::kElements[e - 1][1]);
    }
    for (int e = 1; e <= 5; ++e) {
        QCOMPARE(t.stored("AE_AMORTTIME", e), golden::kElements[e - 1][2]);
        QCOMPARE(t.stored("AE_AMORTTIMEREQ", e), golden::kElements[e - 1][2]);
    }
    for (const golden::TypedCost& c : golden::accountancyCosts())
        QCOMPARE(t.env.scalar(QStringLiteral("SELECT %1 FROM COGEN WHERE CG_SESID = 2").arg(c.column)).toDouble(),
                 c.value);
    QCOMPARE(t.env.scalar("SELECT CG_PERCSOT FROM COGEN WHERE CG_SESID = 2").toDouble(), golden::kPercentOtherServices);
    QCOMPARE(t.env.scalar("SELECT CG_NFA FROM COGEN WHERE CG_SESID = 2").toDouble(), 200000000.0);
    QCOMPARE(t.distribution(), (QList<double>{6, 7.5, 24, 15, 40, 7.5}));
    // The total row.
    QCOMPARE(t.stored("AE_NFA", 16), 200000000.0);
    QCOMPARE(t.stored("AE_AMORT", 16), 30500000.0);
    // On to the cost evaluation, once; then the form is gone.
    QCOMPARE(t.env.ui.forms(), (QStringList{"frmGA", "frmDISC"}));
    const UIEvent disc = t.env.ui.events.last();
    QCOMPARE(disc.title, QStringLiteral("2"));
    QCOMPARE(disc.properties.value("Reload").toBool(), true);
    QVERIFY(!form);
    QVERIFY(!qorForms::Existing("frmGA"));
}

void TestFrmGA::newSessionStartsEmpty()
{
    GA t;
    newSession(t.env);
    QVERIFY(t.open());
    for (const char* name :
         {"txtGAPur", "txtGATra", "txtGAExtSer", "txtGAPay", "txtGATax", "txtGAEmp", "txtGAOthCos", "txtGAFinCos",
          "txtGADamDot", "txtGAProDot", "txtGAAmort", "txtGANFANFA", "txtGADAll", "txtGATotal"})
        QCOMPARE(t.box(name)->text(), QStringLiteral("0"));
    QCOMPARE(t.texts("txtGANFA"), QStringList(6, "0"));
    QCOMPARE(t.texts("txtGAD"), QStringList(6, "0"));
    QCOMPARE(t.texts("txtGADT", 5), QStringList(5, "0"));
    QVERIFY(!t.chk("chkGANFARep")->isChecked());
    QVERIFY(!t.chk("chkGADRep")->isChecked());
    for (const char* name : {"cmdGANFADis", "cmdGANFADisp2", "cmdGADamDis"})
        QVERIFY2(!t.cmd(name)->isEnabled(), name);
    QCOMPARE(t.box("txtGADTAll")->text(), QStringLiteral("10"));
    // The global figures show; the element boxes wait for "Repartition Known".
    QVERIFY(t.box("txtGANFANFA")->isVisible());
    QVERIFY(!t.box("txtGANFA", 1)->isVisible());
    QVERIFY(t.box("txtGADAll")->isVisible());
    QVERIFY(!t.box("txtGAD", 1)->isVisible());
    // Without the server's form there is no repartition to get.
    QVERIFY(!t.cmd("cmdGANFAGetRep")->isVisible());
    QCOMPARE(t.env.count("ACCELEMENTS", "AE_SESID = 3"), 0);
    QVERIFY(t.env.ui.messages().isEmpty());
}

void TestFrmGA::switchWithoutAssetsLocksInternationalTransmission()
{
    for (const double switchAssets : {0.0, 500.0}) {
        GA t;
        newSession(t.env);
        storeElements(t.env, kSes,
                      {{10, 700, 10}, {20, switchAssets, 10}, {30, 900, 10}, {0, 0, 10}, {0, 0, 10}, {0, 0, 10}});
        QVERIFY(t.open());
        QLineEdit* intTra = t.box("txtGANFA", 1);
        const bool locked = switchAssets == 0;
        // Loading ticks "Repartition Known", which frees the element boxes:
        // all but the locked one.
        QVERIFY(t.chk("chkGANFARep")->isChecked());
        QCOMPARE(intTra->isEnabled(), !locked);
        QCOMPARE(qorFields::IsLockColour(intTra), locked);
        QCOMPARE(intTra->palette().color(QPalette::Disabled, QPalette::Base),
                 locked ? QColor(Qt::yellow) : QColor(Qt::white));
        QVERIFY(t.box("txtGANFA", 2)->isEnabled());
        // Unticking and ticking again by hand keeps the lock.
        t.chk("chkGANFARep")->setChecked(false);
        t.chk("chkGANFARep")->setChecked(true);
        QCOMPARE(intTra->isEnabled(), !locked);
    }
}

void TestFrmGA::dispatchOfAssets()
{
    GA t;
    newSession(t.env);
    QVERIFY(t.open());
    bool ok = true;
    // No stored percentages: nothing to dispatch by.
    t.box("txtGANFANFA")->setText("1001");
    t.form->DispatchNFA(ok);
    QVERIFY(!ok);
    QCOMPARE(t.texts("txtGANFA"), QStringList(6, "0"));

    storeDistribution(t.env, kSes, {10, 20, 30, 10, 20, 10});
    t.form->PopulateDistrib();
    typeInto(t.box("txtGANFANFA"), "1001");
    QVERIFY(t.cmd("cmdGANFADis")->isEnabled());
    t.cmd("cmdGANFADis")->click();
    // Whole parts adding up to the global figure; the rounding goes to the
    // largest share.
    QCOMPARE(t.texts("txtGANFA"), (QStringList{"100", "200", "301", "100", "200", "100"}));
    QVERIFY(t.chk("chkGANFARep")->isChecked());
    QVERIFY(t.box("txtGANFA", 3)->isVisible());
    // Dispatched values are shown, not typed over.
    for (int e = 1; e <= 6; ++e)
        QVERIFY(!t.box("txtGANFA", e)->isEnabled());
    QCOMPARE(t.distribution(), (QList<double>{10, 20, 30, 10, 20, 10}));
    // Nothing is saved by the dispatch itself.
    QCOMPARE(t.env.count("ACCELEMENTS", "AE_SESID = 3"), 0);
    QVERIFY(t.env.ui.messages().isEmpty());
}

// SE_REPART after dispatching: percentages from the server mark the session,
// typed ones do not, nor do those of an earlier opening.
void TestFrmGA::repartitionFlag_data()
{
    QTest::addColumn<bool>("received");
    QTest::addColumn<bool>("reopened");
    QTest::addColumn<int>("expected");
    QTest::newRow("received") << true << false << 1;
    QTest::newRow("typed") << false << false << 0;
    QTest::newRow("received, then reopened") << true << true << 0;
}

void TestFrmGA::repartitionFlag()
{
    QFETCH(bool, received);
    QFETCH(bool, reopened);
    QFETCH(int, expected);
    GA t;
    newSession(t.env);
    storeDistribution(t.env, kSes, {10, 20, 30, 10, 20, 10});
    QVERIFY(t.open());
    t.form->setRepartitionReceived(received);
    if (reopened) {
        t.cmd("cmdGACancel")->click();
        QVERIFY(!t.form->isVisible());
        QVERIFY(t.open());
    }
    typeInto(t.box("txtGANFANFA"), "1000");
    t.cmd("cmdGANFADis")->click();
    QCOMPARE(t.box("txtGANFA", 3)->text(), QStringLiteral("300"));
    QCOMPARE(t.env.scalar("SELECT SE_REPART FROM T_SESSION WHERE SE_ID = 3").toInt(), expected);
    QCOMPARE(qorSession::gRepartition, expected);
}

void TestFrmGA::balancingOfPercentages_data()
{
    QTest::addColumn<QList<double>>("storedPerc");
    QTest::addColumn<int>("edited");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<double>>("expected");
    QTest::newRow("95: element 6 gains 5")
        << QList<double>{10, 20, 30, 10, 20, 10} << 2 << "15" << QList<double>{10, 15, 30, 10, 20, 15};
    QTest::newRow("110 with element 6 at 4")
        << QList<double>{10, 20, 30, 10, 26, 4} << 2 << "30" << QList<double>{10, 24, 30, 10, 26, 0};
    QTest::newRow("element 6 edited keeps its value")
        << QList<double>{10, 20, 30, 10, 20, 10} << 6 << "30" << QList<double>{10, 20, 30, 10, 20, 30};
    // On loading: the others exceed 100 by themselves; nothing goes below 0.
    QTest::newRow("never negative") << QList<double>{1, 60, 60, 0, 0, 0} << 0 << QString()
                                    << QList<double>{0, 60, 60, 0, 0, 0};
}

void TestFrmGA::balancingOfPercentages()
{
    QFETCH(QList<double>, storedPerc);
    QFETCH(int, edited);
    QFETCH(QString, typed);
    QFETCH(QList<double>, expected);
    GA t;
    newSession(t.env);
    storeDistribution(t.env, kSes, storedPerc);
    storeElements(t.env, kSes, {{0, 1, 10}, {0, 1, 10}, {0, 1, 10}, {0, 1, 10}, {0, 1, 10}, {0, 1, 10}});
    QVERIFY(t.open());
    if (edited > 0)
        typeInto(t.jex("jexGANFAPer", edited), typed);
    QList<double> shown;
    double sum = 0;
    for (int e = 1; e <= 6; ++e) {
        shown << t.jex("jexGANFAPer", e)->RawValue();
        sum += shown.last();
    }
    QCOMPARE(shown, expected);
    QCOMPARE(t.jex("jexGANFAPerSum")->RawValue(), sum);
    // A sum away from 100 is shown as it is and stops no save.
    QVERIFY(modUtility::CheckFormControls(t.form));
}

// The global amortisation by asset share over period (the stored
// percentages 10, 20, 30, 10, 20, 10; depreciation 1000 and element 6's
// assets 500 give element 6 a period of 5 years).
void TestFrmGA::redistributionByAssetShareOverPeriod_data()
{
    QTest::addColumn<QStringList>("periods");
    QTest::addColumn<double>("otherAssets");
    QTest::addColumn<QString>("depreciation");
    QTest::addColumn<QString>("global");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QList<double>>("amortisation");
    QTest::addColumn<QStringList>("periodsAfter");
    const QStringList periods{"10", "20", "10", "5", "25"};
    QTest::newRow("fixture") << periods << 500.0 << "1000"
                             << "1000" << true << QList<double>{102, 102, 306, 204, 82, 284} << periods;
    QTest::newRow("no depreciation: element 6 over 8 years")
        << periods << 500.0 << "0"
        << "1000" << true << QList<double>{110, 110, 333, 221, 88, 218} << periods;
    QTest::newRow("no assets of element 6: 8 years")
        << periods << 0.0 << "1000"
        << "1000" << true << QList<double>{110, 110, 333, 221, 88, 218} << periods;
    QTest::newRow("period 0 counts as 10")
        << QStringList{"10", "0", "10", "5", "25"} << 500.0 << "1000"
        << "1000" << true << QList<double>{93, 185, 278, 185, 74, 265} << QStringList{"10", "10", "10", "5", "25"};
    QTest::newRow("no global amortisation: nothing saved")
        << QStringList{"10", "-3", "10", "5", "25"} << 500.0 << "1000"
        << "0" << false << QList<double>{1, 1, 1, 1, 1, 1} << QStringList{"10", "10", "10", "5", "25"};
}

void TestFrmGA::redistributionByAssetShareOverPeriod()
{
    QFETCH(QStringList, periods);
    QFETCH(double, otherAssets);
    QFETCH(QString, depreciation);
    QFETCH(QString, global);
    QFETCH(bool, ok);
    QFETCH(QList<double>, amortisation);
    QFETCH(QStringList, periodsAfter);
    GA t;
    newSession(t.env);
    storeDistribution(t.env, kSes, {10, 20, 30, 10, 20, 10});
    storeElements(t.env, kSes,
                  {{1, 100, 10}, {1, 200, 10}, {1, 300, 10}, {1, 100, 10}, {1, 200, 10}, {1, otherAssets, 10}});
    QVERIFY(t.open());
    QCOMPARE(t.storedColumn("AE_AMORT"), QList<double>(6, 1.0));
    for (int e = 1; e <= 5; ++e)
        t.box("txtGADT", e)->setText(periods.at(e - 1));
    t.box("txtGADamDot")->setText(depreciation);
    t.box("txtGADAll")->setText(global);
    t.box("txtGAAmort")->setText("100.4");
    t.jex("jexGACPerOther")->setRawValue(20);
    bool done = !ok;
    t.form->RedistributeAmo(done);
    QCOMPARE(done, ok);
    QCOMPARE(t.storedColumn("AE_AMORT"), amortisation);
    QCOMPARE(t.texts("txtGADT", 5), periodsAfter);
    QVERIFY(t.env.ui.messages().isEmpty());
    QVERIFY(t.env.errLogEntries().isEmpty());
}

void TestFrmGA::dispatchOfAmortisation()
{
    GA t;
    newSession(t.env);
    storeDistribution(t.env, kSes, {10, 20, 30, 10, 20, 10});
    storeElements(t.env, kSes, {{0, 100, 1}, {0, 200, 10}, {0, 300, 10}, {0, 100, 10}, {0, 200, 10}, {0, 100, 10}});
    QVERIFY(t.open());
    t.chk("chkGADRep")->setChecked(false);
    t.box("txtGADAll")->setText("1000");
    t.box("txtGADTAll")->setText("12");
    t.box("txtGAAmort")->setText("50");
    t.jex("jexGACPerOther")->setRawValue(20);
    t.box("txtGADamDot")->setText("0");
    t.cmd("cmdGADamDis")->click();
    QVERIFY(t.chk("chkGADRep")->isChecked());
    QVERIFY(t.box("txtGAD", 1)->isVisible());
    // A period of exactly 1 year takes the global period, and is stored.
    QCOMPARE(t.box("txtGADT", 1)->text(), QStringLiteral("12"));
    QCOMPARE(t.stored("AE_AMORTTIME", 1), 12.0);
    // After the dispatch by the asset shares (element 6 with its intangible
    // part: 100 + 50 x 0.8) the redistribution by asset share over period
    // stands: weights 10/12, 2, 3, 1, 2 and, without depreciation, 10/8.
    QCOMPARE(t.storedColumn("AE_AMORT"), (QList<double>{83, 198, 298, 99, 198, 164}));
    QVERIFY(t.env.ui.messages().isEmpty());
}

void TestFrmGA::depreciationDispatchesTheAmortisation()
{
    GA t;
    newSession(t.env);
    storeDistribution(t.env, kSes, {10, 20, 30, 10, 20, 10});
    storeElements(t.env, kSes, {{0, 100, 10}, {0, 200, 10}, {0, 300, 10}, {0, 100, 10}, {0, 200, 10}, {0, 100, 10}});
    QVERIFY(t.open());
    t.chk("chkGADRep")->setChecked(false);
    t.jex("jexGACPerOther")->setRawValue(20);
    typeInto(t.box("txtGADamDot"), "1250");
    // The telephone share of the depreciation is the global amortisation.
    QCOMPARE(t.box("txtGADAll")->text(), QStringLiteral("1,000"));
    QVERIFY(t.chk("chkGADRep")->isChecked());
    QVERIFY(t.box("txtGAD", 1)->isVisible());
    const QList<double> amortisation = t.storedColumn("AE_AMORT");
    QCOMPARE(std::accumulate(amortisation.begin(), amortisation.end(), 0.0), 1000.0);
    QCOMPARE(t.env.scalar("SELECT CG_AMODOT FROM COGEN WHERE CG_SESID = 3").toDouble(), 1250.0);
    // A depreciation that is no number: told, nothing dispatched.
    t.env.ui.clear();
    t.box("txtGADamDot")->setText("x");
    typeInto(t.jex("jexGACPerOther"), "25");
    QCOMPARE(t.env.ui.messages(), TestEnv::messageTexts({1109}));
}

// All costs belonging to other services leave no telephone share to gross up.
void TestFrmGA::allCostsOfOtherServicesChangeNothing()
{
    GA t;
    newSession(t.env);
    storeElements(t.env, kSes,
                  {{10, 100, 10}, {10, 200, 10}, {10, 300, 10}, {10, 100, 10}, {10, 200, 10}, {10, 100, 10}});
    QVERIFY(t.open());
    t.jex("jexGACPerOther")->setRawValue(100);
    t.box("txtGADamDot")->setText("777");
    t.box("txtGADAll")->setText("555");
    typeInto(t.box("txtGAD", 2), "40");
    QCOMPARE(t.box("txtGADamDot")->text(), QStringLiteral("777"));
    QCOMPARE(t.box("txtGADAll")->text(), QStringLiteral("555"));
    const auto log = t.env.errLogEntries();
    QVERIFY(!log.isEmpty());
    QCOMPARE(log.first().at(2), QStringLiteral("frmGA.SumAmo()"));
}

// funCheckAssets for elements 2 and 3: the stored assets, the box, the
// traffic that needs the element and the answer to the question.
void TestFrmGA::assetChecks_data()
{
    QTest::addColumn<int>("element");
    QTest::addColumn<bool>("storedRow");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<bool>("traffic");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("question");
    QTest::addColumn<QString>("boxAfter");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<int>("intTraLocked"); // -1 untouched, 0 free, 1 locked

    QTest::newRow("2: traffic, stored, Yes")
        << 2 << true << "0" << true << true << false << 1102 << "500" << true << -1;
    QTest::newRow("2: traffic, stored, No")
        << 2 << true << "0" << true << false << false << 1102 << "500" << false << -1;
    QTest::newRow("2: no traffic, stored") << 2 << true << "0" << false << false << true << 0 << "0" << false << 1;
    QTest::newRow("2: assets typed") << 2 << true << "700" << true << false << true << 0 << "700" << false << 0;
    QTest::newRow("2: traffic, no row, No")
        << 2 << false << "0" << true << false << false << 1102 << "0" << false << -1;
    QTest::newRow("2: no traffic, no row") << 2 << false << "0" << false << false << true << 0 << "0" << false << -1;
    QTest::newRow("3: traffic, stored, No")
        << 3 << true << "0" << true << false << false << 1103 << "800" << false << -1;
    QTest::newRow("3: traffic, stored, Yes")
        << 3 << true << "0" << true << true << false << 1103 << "800" << true << -1;
    QTest::newRow("3: no traffic") << 3 << true << "0" << false << false << true << 0 << "0" << false << -1;
    QTest::newRow("another element") << 4 << true << "0" << true << true << false << 0 << "0" << false << -1;
}

void TestFrmGA::assetChecks()
{
    QFETCH(int, element);
    QFETCH(bool, storedRow);
    QFETCH(QString, boxText);
    QFETCH(bool, traffic);
    QFETCH(bool, answerYes);
    QFETCH(bool, result);
    QFETCH(int, question);
    QFETCH(QString, boxAfter);
    QFETCH(bool, hidden);
    QFETCH(int, intTraLocked);
    GA t;
    newSession(t.env);
    if (storedRow)
        storeElements(t.env, kSes,
                      {{0, 300, 10}, {0, 500, 10}, {0, 800, 10}, {0, 100, 10}, {0, 100, 10}, {0, 100, 10}});
    // Traffic of another method never counts.
    for (int s : {2, 3})
        QVERIFY(
            t.env.exec("INSERT INTO TRAFFICVOLUME (TV_SESID,TV_METHOD,TV_SERVID,TV_AMOUNT) VALUES (3,1,?,5000)", {s}));
    if (traffic)
        QVERIFY(t.env.exec("INSERT INTO TRAFFICVOLUME (TV_SESID,TV_METHOD,TV_SERVID,TV_AMOUNT) VALUES (3,0,?,7000)",
                           {element == 2 ? 15 : 12}));
    QVERIFY(t.open());
    QCOMPARE(t.form->IsInternationalTraffic(), traffic && element == 2 ? 7000.0 : 0.0);
    QCOMPARE(t.form->IsLongDistanceTraffic(), traffic && element != 2 ? 7000.0 : 0.0);
    // Set up as right after creating a session: filling the boxes checks
    // nothing yet.
    qorSession::gSessionCreated = true;
    t.box("txtGANFA", 1)->setText("300");
    t.box("txtGANFA", element)->setText(boxText);
    QVERIFY(t.env.ui.questions().isEmpty());
    qorSession::gSessionCreated = false;
    t.env.ui.clear();
    t.env.ui.yesNoAnswers << answerYes;

    long el = element;
    QCOMPARE(t.form->funCheckAssets(el), result);
    QCOMPARE(t.env.ui.questions(), question ? TestEnv::messageTexts({question}) : QStringList());
    if (question)
        QCOMPARE(t.env.ui.events.first().title, qorUI::AppTitle());
    QCOMPARE(t.box("txtGANFA", element)->text(), boxAfter);
    QCOMPARE(t.form->isHidden(), hidden);
    QCOMPARE(t.env.ui.mainWindowCalls(), hidden ? QStringList{"Return_to_traffic"} : QStringList());
    QLineEdit* intTra = t.box("txtGANFA", 1);
    if (intTraLocked >= 0) {
        QCOMPARE(intTra->isEnabled(), intTraLocked == 0);
        QCOMPARE(qorFields::IsLockColour(intTra), intTraLocked == 1);
        QCOMPARE(intTra->text(), intTraLocked == 1 ? QStringLiteral("0") : QStringLiteral("300"));
    } else {
        QCOMPARE(intTra->text(), QStringLiteral("300"));
    }
    QVERIFY(t.env.errLogEntries().isEmpty());
}

// OK checks a switch without assets before anything else; typing the 0
// asks at once.
void TestFrmGA::assetChecksOnOk()
{
    GA t;
    newSession(t.env);
    storeElements(t.env, kSes, {{0, 300, 10}, {0, 500, 10}, {0, 800, 10}, {0, 100, 10}, {0, 100, 10}, {0, 100, 10}});
    QVERIFY(t.env.exec("INSERT INTO TRAFFICVOLUME (TV_SESID,TV_METHOD,TV_SERVID,TV_AMOUNT) VALUES (3,0,4,100)"));
    t.env.ui.knownForms << QStringLiteral("frmDISC");
    QVERIFY(t.open());
    t.env.ui.yesNoAnswers << false;
    typeInto(t.box("txtGANFA", 2), "0");
    QCOMPARE(t.env.ui.questions(), TestEnv::messageTexts({1102}));
    // No: the stored assets are back in the box.
    QCOMPARE(t.box("txtGANFA", 2)->text(), QStringLiteral("500"));
    QCOMPARE(t.stored("AE_NFA", 2), 500.0);
    QVERIFY(t.form->isVisible());

    const auto before = t.snapshot();
    t.env.ui.clear();
    qorSession::gSessionCreated = true;
    t.box("txtGANFA", 2)->setText("0");
    qorSession::gSessionCreated = false;
    t.env.ui.yesNoAnswers << true;
    t.cmd("cmdGAOK")->click();
    // Yes: back to the traffic, nothing of OK done.
    QCOMPARE(t.env.ui.questions(), TestEnv::messageTexts({1102}));
    QCOMPARE(t.env.ui.mainWindowCalls(), QStringList{"Return_to_traffic"});
    QVERIFY(t.form->isHidden());
    QVERIFY(t.env.ui.forms().isEmpty());
    QCOMPARE(t.snapshot(), before);
}

// Right after a session is created, filling the asset boxes checks nothing
// until the mouse has passed over one of them.
void TestFrmGA::newSessionChecksOnceTheMousePassed()
{
    GA t;
    newSession(t.env);
    QVERIFY(t.env.exec("INSERT INTO TRAFFICVOLUME (TV_SESID,TV_METHOD,TV_SERVID,TV_AMOUNT) VALUES (3,0,5,100)"));
    QVERIFY(t.open());
    qorSession::gSessionCreated = true;
    QLineEdit* box = t.box("txtGANFA", 2);
    box->setText("5");
    box->setText("0");
    QVERIFY(t.env.ui.questions().isEmpty());
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), box->mapToGlobal(QPointF(3, 3)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(box, &move);
    QVERIFY(!qorSession::gSessionCreated);
    t.env.ui.yesNoAnswers << false;
    box->setText("5");
    box->setText("0");
    QCOMPARE(t.env.ui.questions(), TestEnv::messageTexts({1102}));
    // A text that is no number yet asks nothing.
    box->setText("");
    box->setText("-");
    QCOMPARE(t.env.ui.questions().size(), 1);
}

// Once OK handed over to the cost evaluation, the form only goes: the
// activation that follows the closed child changes nothing.
void TestFrmGA::okEndsTheFormsLife()
{
    GA t;
    newSession(t.env);
    storeElements(t.env, kSes,
                  {{10, 100, 10}, {20, 200, 10}, {30, 300, 10}, {40, 100, 10}, {50, 100, 10}, {60, 100, 10}});
    QVERIFY(t.env.exec("INSERT INTO COGEN (CG_SESID, CG_AMODOT, CG_AMO) VALUES (3, 1000, 1000)"));
    QVERIFY(t.open());
    const QList<double> amortisation = t.storedColumn("AE_AMORT");
    bool reactivated = false;
    DriveForm(t.env.ui, QStringLiteral("frmDISC"), [&](QWidget*) -> int {
        if (!t.env.exec("UPDATE ACCELEMENTS SET AE_AMORTTIME = 77, AE_AMORT = 5 WHERE AE_CELID = 6"))
            return 0;
        // What the opener does once a modal child closes.
        if (auto* ga = qobject_cast<frmGA*>(qorForms::Existing("frmGA"))) {
            ga->Form_Activate();
            reactivated = true;
        }
        return 1;
    });
    t.cmd("cmdGAOK")->click();
    QVERIFY(reactivated);
    QCOMPARE(t.stored("AE_AMORTTIME", 6), 77.0);
    QCOMPARE(t.stored("AE_AMORT", 6), 5.0);
    QCOMPARE(t.storedColumn("AE_AMORT").mid(0, 5), amortisation.mid(0, 5));
    // Gone once the click is over, not under its own handler.
    QVERIFY(qorForms::Existing("frmGA"));
    QVERIFY(t.form->isHidden());
    QCoreApplication::processEvents();
    QVERIFY(!qorForms::Existing("frmGA"));
}

// OK pressed while the user is still in a box (the Enter key, a shortcut)
// takes that box as leaving it would: the global assets follow the element
// typed.
void TestFrmGA::okTakesTheBoxBeingTyped()
{
    GA t;
    golden::loadInputs(t.env);
    golden::loadDistribution(t.env);
    t.env.ui.knownForms << QStringLiteral("frmDISC");
    QVERIFY(t.open());
    QLineEdit* box = t.box("txtGANFA", 1);
    enterBox(box);
    box->selectAll();
    box->del();
    QTest::keyClicks(box, "24000000");
    QTest::mouseClick(t.cmd("cmdGAOK"), Qt::LeftButton);
    QCOMPARE(t.stored("AE_NFA", 1), 24000000.0);
    QCOMPARE(t.env.scalar("SELECT CG_NFA FROM COGEN WHERE CG_SESID = 2").toDouble(), 212000000.0);
    QCOMPARE(t.env.ui.forms(), (QStringList{"frmGA", "frmDISC"}));
}

void TestFrmGA::nonNumberOnOk()
{
    GA t;
    newSession(t.env);
    t.env.ui.knownForms << QStringLiteral("frmDISC");
    QVERIFY(t.open());
    const auto before = t.snapshot();
    t.box("txtGATra")->setText("12abc");
    t.cmd("cmdGAOK")->click();
    QCOMPARE(t.env.ui.messages(), TestEnv::messageTexts({1040}));
    QCOMPARE(t.snapshot(), before);
    QCOMPARE(t.box("txtGATra")->text(), QStringLiteral("12abc"));
    QVERIFY(!t.env.ui.forms().contains("frmDISC"));
    QVERIFY(t.form->isVisible());
}

// A refused statement rolls the save back whole: the rows and the session
// flag as before, the boxes as typed, one log entry.
void TestFrmGA::refusedSaveWritesNothing()
{
    GA t;
    newSession(t.env, 1);
    storeElements(t.env, kSes,
                  {{10, 100, 10}, {20, 200, 10}, {30, 300, 10}, {40, 100, 10}, {50, 100, 10}, {60, 100, 10}});
    QVERIFY(t.env.exec("INSERT INTO COGEN (CG_SESID, CG_STOCK, CG_TRANS) VALUES (3, 111, 222)"));
    QVERIFY(t.open());
    QVERIFY(t.env.exec("CREATE TRIGGER refuseCogen BEFORE INSERT ON COGEN BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const auto before = t.snapshot();
    t.box("txtGAPur")->setText("5,000");
    t.box("txtGANFA", 3)->setText("333");
    typeInto(t.box("txtGAD", 2), "25");
    QCOMPARE(t.snapshot(), before);
    QCOMPARE(qorSession::gRepartition, 1);
    QCOMPARE(t.box("txtGAPur")->text(), QStringLiteral("5,000"));
    QCOMPARE(t.box("txtGANFA", 3)->text(), QStringLiteral("333"));
    QCOMPARE(t.box("txtGAD", 2)->text(), QStringLiteral("25"));
    const auto log = t.env.errLogEntries();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().at(2), QStringLiteral("frmGA.SaveData()"));
    QCOMPARE(t.env.ui.count("MsgBox"), 1);
    QVERIFY(t.env.ui.messages().first().startsWith("Execute: "));
}

void TestFrmGA::notANumberSavesNothing()
{
    GA t;
    newSession(t.env);
    storeElements(t.env, kSes,
                  {{10, 100, 10}, {20, 200, 10}, {30, 300, 10}, {40, 100, 10}, {50, 100, 10}, {60, 100, 10}});
    QVERIFY(t.open());
    const auto before = t.snapshot();
    t.box("txtGAFinCos")->setText("a lot");
    t.box("txtGAD", 1)->setText("77");
    QVERIFY(!t.form->SaveData());
    QCOMPARE(t.env.ui.messages(), TestEnv::messageTexts({1109}));
    QCOMPARE(t.snapshot(), before);
    QCOMPARE(t.box("txtGAFinCos")->text(), QStringLiteral("a lot"));
    QCOMPARE(t.box("txtGAD", 1)->text(), QStringLiteral("77"));
    // Leaving an amortisation box that holds no number saves nothing either.
    t.env.ui.clear();
    t.box("txtGAFinCos")->setText("0");
    typeInto(t.box("txtGAD", 1), "7x");
    QCOMPARE(t.env.ui.messages(), TestEnv::messageTexts({1109}));
    QCOMPARE(t.snapshot(), before);
}

// Assets changed by hand are no longer those of a received repartition;
// saving them unchanged keeps the mark.
void TestFrmGA::handEditsOfAssets()
{
    GA t;
    newSession(t.env, 1);
    storeElements(t.env, kSes,
                  {{10, 100, 10}, {20, 200, 10}, {30, 300, 10}, {40, 100, 10}, {50, 100, 10}, {60, 100, 10}});
    QVERIFY(t.open());
    typeInto(t.box("txtGAD", 1), "15");
    QCOMPARE(t.stored("AE_AMORT", 1), 15.0);
    QCOMPARE(t.env.scalar("SELECT SE_REPART FROM T_SESSION WHERE SE_ID = 3").toInt(), 1);
    typeInto(t.box("txtGANFA", 4), "199.6");
    QCOMPARE(t.stored("AE_NFA", 4), 200.0);
    QCOMPARE(t.env.scalar("SELECT SE_REPART FROM T_SESSION WHERE SE_ID = 3").toInt(), 0);
    QCOMPARE(qorSession::gRepartition, 0);
    // Leaving an asset box recomputes the distribution from the stored assets.
    QCOMPARE(t.distribution().at(3), 20.0);
    QCOMPARE(t.box("txtGANFANFA")->text(), QStringLiteral("1,000"));
}

void TestFrmGA::leavingAPeriodRedistributes()
{
    GA t;
    newSession(t.env);
    storeDistribution(t.env, kSes, {10, 20, 30, 10, 20, 10});
    storeElements(t.env, kSes, {{1, 100, 10}, {1, 200, 20}, {1, 300, 10}, {1, 100, 5}, {1, 200, 25}, {1, 500, 10}});
    QVERIFY(t.env.exec("INSERT INTO COGEN (CG_SESID, CG_AMODOT, CG_AMO, CG_PERCSOT, CG_AMORT_INTANGIBLE) "
                       "VALUES (3, 1000, 1000, 20, 100)"));
    QVERIFY(t.open());
    // Opening redistributes nothing: the amortisations are those stored.
    QCOMPARE(t.storedColumn("AE_AMORT"), (QList<double>{1, 1, 1, 1, 1, 1}));
    // Typing a period redistributes only once the box is left.
    QLineEdit* period = t.box("txtGADT", 2);
    enterBox(period);
    period->selectAll();
    period->del();
    QTest::keyClicks(period, "10");
    QCOMPARE(t.storedColumn("AE_AMORT"), (QList<double>{1, 1, 1, 1, 1, 1}));
    leaveBox(period);
    QCOMPARE(t.storedColumn("AE_AMORT"), (QList<double>{93, 185, 278, 185, 74, 265}));
    QCOMPARE(t.stored("AE_AMORTTIME", 2), 10.0);
}

void TestFrmGA::getRepartition()
{
    GA t;
    newSession(t.env);
    storeDistribution(t.env, kSes, {10, 20, 30, 10, 20, 10});
    QVERIFY(t.open());
    QVERIFY(t.form->Reload());
    // The server's form stores the received percentages and tells the form.
    t.env.ui.formHandlers["frmCat"] = [&t](const QString& mode, const QVariantMap&) {
        if (mode == QLatin1String("REQUEST")) {
            storeDistribution(t.env, kSes, {5, 5, 50, 10, 20, 10});
            t.form->setRepartitionReceived(true);
        }
        return 1;
    };
    t.cmd("cmdGANFAGetRep")->click();
    QCOMPARE(t.env.ui.forms(), (QStringList{"frmGA", "frmCat"}));
    QCOMPARE(t.env.ui.events.last().title, QStringLiteral("REQUEST"));
    QVERIFY(!t.form->Reload());
    QCOMPARE(t.jex("jexGANFAPer", 3)->RawValue(), 50.0);
    typeInto(t.box("txtGANFANFA"), "2000");
    t.cmd("cmdGANFADis")->click();
    QCOMPARE(t.box("txtGANFA", 3)->text(), QStringLiteral("1,000"));
    QCOMPARE(qorSession::gRepartition, 1);

    // With the server's form in the program the button shows in the global
    // mode.
    qorForms::Register(QStringLiteral("frmCat"), [] { return new QDialog; });
    t.chk("chkGANFARep")->setChecked(false);
    QVERIFY(t.cmd("cmdGANFAGetRep")->isVisible());
    t.chk("chkGANFARep")->setChecked(true);
    QVERIFY(!t.cmd("cmdGANFAGetRep")->isVisible());
}

// Cancel only hides: the costs typed (and left) are not saved.
void TestFrmGA::cancelOnlyHides()
{
    GA t;
    newSession(t.env);
    QVERIFY(t.open());
    typeInto(t.box("txtGAEmp"), "1234.5");
    QCOMPARE(t.box("txtGAEmp")->text(), QStringLiteral("1,234"));
    t.cmd("cmdGACancel")->click();
    QVERIFY(t.form->isHidden());
    QVERIFY(qorForms::Existing("frmGA"));
    QCOMPARE(t.env.count("COGEN"), 0);
    QVERIFY(t.env.ui.forms() == QStringList{"frmGA"});
}

void TestFrmGA::sumOfCosts()
{
    GA t;
    newSession(t.env);
    QVERIFY(t.open());
    typeInto(t.box("txtGAPur"), "100");
    typeInto(t.box("txtGADamDot"), "20");
    typeInto(t.box("txtGAAmort"), "3");
    QCOMPARE(t.box("txtGATotal")->text(), QStringLiteral("123"));
    // Terminal payments are part of the external services.
    typeInto(t.box("txtGAPay"), "5000");
    QCOMPARE(t.box("txtGATotal")->text(), QStringLiteral("123"));
    // A box that holds no number counts nothing.
    t.box("txtGATra")->setText("abc");
    QCOMPARE(t.box("txtGATotal")->text(), QStringLiteral("123"));
    t.box("txtGATra")->setText("7");
    QCOMPARE(t.box("txtGATotal")->text(), QStringLiteral("130"));
}

// A walk through the form as a user makes it: the focus reaches every box
// with Tab, nothing is said on the way, the captions are the term table's,
// and Escape leaves as Cancel does.
void TestFrmGA::walkingThroughTheForm()
{
    GA t;
    golden::loadInputs(t.env);
    golden::loadDistribution(t.env);
    QVERIFY(t.open());
    QVERIFY(QTest::qWaitForWindowActive(t.form));
    TALVEN_VERIFY_FORM_WALK(t.form, t.env.ui);
}

void TestFrmGA::terms()
{
    GA t;
    newSession(t.env);
    QVERIFY(t.open());
    TALVEN_VERIFY_FORM_TERMS(t.form);
}

// Enter in a box takes what was typed there (as leaving would), then runs
// OK.
void TestFrmGA::enterInABoxPressesOK()
{
    GA t;
    golden::loadInputs(t.env);
    golden::loadDistribution(t.env);
    t.env.ui.knownForms << QStringLiteral("frmDISC");
    QVERIFY(t.open());
    QLineEdit* box = t.box("txtGANFA", 1);
    enterBox(box);
    box->selectAll();
    box->del();
    QTest::keyClicks(box, "24000000");
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(t.stored("AE_NFA", 1), 24000000.0);
    QCOMPARE(t.env.ui.forms(), (QStringList{"frmGA", "frmDISC"}));
}

void TestFrmGA::negativeAmountsRefusedOnLeaving_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("message");
    QTest::newRow("amortisation of an element") << "txtGAD" << 2 << 1197;
    QTest::newRow("intangible amortisation") << "txtGAAmort" << -1 << 1197;
    QTest::newRow("assets of an element") << "txtGANFA" << 3 << 1196;
    QTest::newRow("a cost") << "txtGAEmp" << -1 << 1195;
}

// A negative amount is refused as the box is left, with a message that names
// what the box holds, before anything is dispatched or saved.
void TestFrmGA::negativeAmountsRefusedOnLeaving()
{
    QFETCH(QString, box);
    QFETCH(int, index);
    QFETCH(int, message);
    GA t;
    newSession(t.env);
    storeElements(t.env, kSes,
                  {{10, 100, 10}, {20, 200, 10}, {30, 300, 10}, {40, 100, 10}, {50, 100, 10}, {60, 100, 10}});
    QVERIFY(t.open());
    const auto before = t.snapshot();
    typeInto(t.box(qPrintable(box), index), "-2000");
    QCOMPARE(t.env.ui.messages(), TestEnv::messageTexts({message}));
    QCOMPARE(t.snapshot(), before);
    QCOMPARE(t.box(qPrintable(box), index)->text(), QStringLiteral("-2000"));
}

namespace {

// Typed amortisations that no dispatch would give, over stored percentages,
// a global amortisation and depreciation, and an intangible amortisation.
void typedAmortisations(const TestEnv& env)
{
    storeDistribution(env, kSes, {10, 20, 30, 10, 20, 10});
    storeElements(env, kSes, {{2000, 100, 10}, {3000, 200, 20}, {1, 300, 10}, {1, 100, 5}, {1, 200, 25}, {5, 100, 10}});
    QVERIFY(env.exec("INSERT INTO COGEN (CG_SESID, CG_STOCK, CG_AMODOT, CG_AMO, CG_PERCSOT, CG_AMORT_INTANGIBLE, "
                     "CG_NFA) VALUES (3, 700, 6250, 5000, 20, 100, 1000)"));
}

} // namespace

// Opening the form, again and again, shows what is stored: the typed
// amortisations are not re-dispatched, nothing is written.
void TestFrmGA::openingChangesNothingStored()
{
    GA t;
    newSession(t.env);
    typedAmortisations(t.env);
    const auto before = t.snapshot();
    QVERIFY(t.open());
    QCOMPARE(t.texts("txtGAD"), (QStringList{"2,000", "3,000", "1", "1", "1", "5"}));
    t.cmd("cmdGACancel")->click();
    QVERIFY(t.open());
    t.cmd("cmdGACancel")->click();
    QCOMPARE(t.snapshot(), before);
    QVERIFY(t.env.ui.messages().isEmpty());
}

// Dispatching the assets by new percentages re-dispatches the amortisation
// over them (and stores both); the percentages and assets are what it is
// dispatched from.
void TestFrmGA::assetDispatchRedispatchesTheAmortisation()
{
    GA t;
    newSession(t.env);
    typedAmortisations(t.env);
    QVERIFY(t.open());
    const QList<double> typed = t.storedColumn("AE_AMORT");
    // Element 6 gives up its 10 to balance.
    typeInto(t.jex("jexGANFAPer", 2), "30");
    QCOMPARE(t.jex("jexGANFAPer", 6)->RawValue(), 0.0);
    t.cmd("cmdGANFADisp2")->click();
    QCOMPARE(t.distribution(), (QList<double>{10, 30, 30, 10, 20, 0}));
    const QList<double> redispatched = t.storedColumn("AE_AMORT");
    QVERIFY(redispatched != typed);
    // The global amortisation over the elements, element 6 carrying the
    // telephone share of the intangible amortisation (100 x 0.8).
    QCOMPARE(std::accumulate(redispatched.begin(), redispatched.end(), 0.0), 5080.0);
    // No assets left for element 6, which takes its intangible share only.
    QCOMPARE(redispatched.at(5), 80.0);
    QVERIFY(t.env.ui.messages().isEmpty());
}

void TestFrmGA::emptiedBoxGetsItsValueBack_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("shown");
    QTest::newRow("amortisation of an element") << "txtGAD" << 2 << "3,000";
    QTest::newRow("assets of an element") << "txtGANFA" << 3 << "300";
    QTest::newRow("period of an element") << "txtGADT" << 2 << "20";
    QTest::newRow("a cost") << "txtGAPur" << -1 << "700";
    QTest::newRow("depreciation") << "txtGADamDot" << -1 << "6,250";
    QTest::newRow("intangible amortisation") << "txtGAAmort" << -1 << "100";
}

// An emptied amount box is refused as any other wrong entry: told once, its
// last value back, nothing dispatched, summed or stored.
void TestFrmGA::emptiedBoxGetsItsValueBack()
{
    QFETCH(QString, box);
    QFETCH(int, index);
    QFETCH(QString, shown);
    GA t;
    newSession(t.env);
    typedAmortisations(t.env);
    QVERIFY(t.open());
    const auto before = t.snapshot();
    const QString total = t.box("txtGATotal")->text();
    QLineEdit* b = t.box(qPrintable(box), index);
    QCOMPARE(b->text(), shown);
    typeInto(b, QString());
    QCOMPARE(t.env.ui.messages(), TestEnv::messageTexts({1109}));
    QCOMPARE(b->text(), shown);
    QCOMPARE(t.box("txtGADamDot")->text(), QStringLiteral("6,250"));
    QCOMPARE(t.box("txtGATotal")->text(), total);
    QCOMPARE(t.snapshot(), before);
    // Left again, the box holds its number: nothing more to tell.
    enterBox(b);
    leaveBox(b);
    QCOMPARE(t.env.ui.messages().size(), 1);
    QCOMPARE(t.snapshot(), before);
}

// The total of the costs cannot be typed into and looks it; it adds up the
// figures the boxes keep, never an entry they refused.
void TestFrmGA::totalIsShownOnly()
{
    GA t;
    newSession(t.env);
    typedAmortisations(t.env);
    QVERIFY(t.open());
    QLineEdit* total = t.box("txtGATotal");
    QVERIFY(total->isReadOnly());
    QCOMPARE(total->focusPolicy(), Qt::NoFocus);
    QVERIFY(qorFields::IsLockColour(total));
    // 700 + 6,250 + 100.
    QCOMPARE(total->text(), QStringLiteral("7,050"));
    typeInto(t.box("txtGAPur"), "-100");
    QCOMPARE(total->text(), QStringLiteral("7,050"));
    typeInto(t.box("txtGAPur"), "1e300");
    QCOMPARE(total->text(), QStringLiteral("7,050"));
    QCOMPARE(t.env.ui.messages(), TestEnv::messageTexts({1195, 1199}));
    typeInto(t.box("txtGAPur"), "900");
    QCOMPARE(total->text(), QStringLiteral("7,250"));
}

// OK hands over to the cost evaluation: the form is no longer on screen
// while the next one is.
void TestFrmGA::okStepsAsideBeforeTheCostEvaluation()
{
    GA t;
    golden::loadInputs(t.env);
    golden::loadDistribution(t.env);
    QVERIFY(t.open());
    bool shownBehind = true;
    DriveForm(t.env.ui, QStringLiteral("frmDISC"), [&](QWidget*) {
        const QWidget* ga = qorForms::Existing(QStringLiteral("frmGA"));
        shownBehind = ga && ga->isVisible();
        return 1;
    });
    t.cmd("cmdGAOK")->click();
    QCOMPARE(t.env.ui.forms(), (QStringList{"frmGA", "frmDISC"}));
    QVERIFY(!shownBehind);
}

QTEST_MAIN(TestFrmGA)
#include "tst_frmGA.moc"
