// Cost entry end to end on the real main window: the golden study's traffic
// and tariff inputs stored, its general accountancy, cost evaluation, growth
// rates and inefficiency typed into the forms, then the main window's cost,
// unit-cost and tariff tabs hold the study's figures.

#include "ShellFixture.h"

#include "GoldenEntry.h"

#include "costForms.h"
#include "modelForms.h"
#include "modUtility.h"
#include "qorModule.h"
#include "qorMainWindowPort.h"

#include <QPushButton>
#include <QTabBar>

using namespace golden;

class TestCostEntry : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        OfferModelForms();
        OfferCostForms();
    }
    void computeOpensTheGeneralAccountancy();
    void computeThenCancelKeepsTheTypedAmortisations();
    void goldenStudyFromComputeToTariffs();
};

// With the cost forms offered, the cost tab's Compute shows for a
// general-accountancy session and opens its form, to be reloaded.
void TestCostEntry::computeOpensTheGeneralAccountancy()
{
    ShellFixture f;
    QVERIFY(f.initialized);
    loadInputs(f.env);
    QVERIFY(f.env.exec("UPDATE T_SESSION SET SE_STATUS = 1 WHERE SE_ID = ?", {kSession}));
    qorSession::SetSession(kSession);
    f.main->show();
    auto* compute = f.main->findChild<QPushButton*>(QStringLiteral("cmdCECom"));
    QVERIFY(compute);
    // Hidden only by its tab page while another tab is shown.
    QVERIFY(!compute->isHidden());
    bool reload = false;
    DriveForm(f.env.ui, QStringLiteral("frmGA"), [&reload](QWidget* ga) {
        reload = ga->property("Reload").toBool();
        return 0;
    });
    compute->click();
    QCOMPARE(f.env.ui.forms(), QStringList{"frmGA"});
    QVERIFY(reload);
    QVERIFY(qorForms::Existing(QStringLiteral("frmGA"))->isVisible());
    qorForms::Unload(QStringLiteral("frmGA"));
}

// The study's amortisations typed by element, over a global amortisation
// and stored percentages: Compute opens the general accountancy and Cancel
// leaves every stored figure as typed; a changed period re-dispatches.
void TestCostEntry::computeThenCancelKeepsTheTypedAmortisations()
{
    ShellFixture f;
    QVERIFY(f.initialized);
    loadInputs(f.env);
    loadDistribution(f.env);
    QVERIFY(f.env.exec("UPDATE COGEN SET CG_AMODOT = 33888889, CG_AMO = 30500000 WHERE CG_SESID = ?", {kSession}));
    QVERIFY(f.env.exec("UPDATE T_SESSION SET SE_STATUS = 1 WHERE SE_ID = ?", {kSession}));
    qorSession::SetSession(kSession);
    f.main->show();
    const auto stored = [&f] {
        auto rows = f.env.rows("SELECT AE_CELID, AE_AMORT, AE_NFA, CASE WHEN AE_CELID < 6 THEN AE_AMORTTIME END "
                               "FROM ACCELEMENTS WHERE AE_SESID = ? ORDER BY AE_CELID",
                               {kSession});
        rows << f.env.rows("SELECT * FROM COGEN WHERE CG_SESID = ?", {kSession});
        return rows;
    };
    const auto amortisation = [&f](int element) {
        return f.env
            .scalar("SELECT AE_AMORT FROM ACCELEMENTS WHERE AE_SESID = ? AND AE_ACCTYPE = 2 AND AE_CELID = ?",
                    {kSession, element})
            .toDouble();
    };
    const auto before = stored();
    auto* compute = f.main->findChild<QPushButton*>(QStringLiteral("cmdCECom"));
    QString shown;
    DriveForm(f.env.ui, QStringLiteral("frmGA"), [&shown](QWidget* ga) {
        shown = entryBox(ga, "txtGAD", 1)->text();
        ga->findChild<QPushButton*>(QStringLiteral("cmdGACancel"))->click();
        return 0;
    });
    compute->click();
    QCOMPARE(shown, QStringLiteral("2,000,000"));
    QCOMPARE(stored(), before);
    QCOMPARE(amortisation(1), 2000000.0);

    // Opened again: a period typed anew re-dispatches the amortisation by
    // asset share over period, and stores it.
    DriveForm(f.env.ui, QStringLiteral("frmGA"), [](QWidget* ga) {
        typeInto(entryBox(ga, "txtGADT", 2), "10");
        ga->findChild<QPushButton*>(QStringLiteral("cmdGACancel"))->click();
        return 0;
    });
    compute->click();
    QCOMPARE(f.env.ui.forms(), (QStringList{"frmGA", "frmGA"}));
    QVERIFY(stored() != before);
    double sum = 0;
    for (int e = 1; e <= 6; ++e)
        sum += amortisation(e);
    QCOMPARE(sum, 30500000.0);
    QVERIFY(amortisation(1) != 2000000.0);
    // Elements 1 and 2 now have the same period: their shares go as their
    // asset percentages, 6 to 7.5.
    QVERIFY(qAbs(amortisation(2) - amortisation(1) * 1.25) <= 2);
    QVERIFY(f.env.ui.messages().isEmpty());
    qorForms::Unload(QStringLiteral("frmGA"));
}

void TestCostEntry::goldenStudyFromComputeToTariffs()
{
    ShellFixture f;
    QVERIFY(f.initialized);
    qorModule::gOVNetTotal.reset();
    loadInputs(f.env);
    loadTrafficEq(f.env);
    // What the analyst types.
    for (const char* table : {"ACCELEMENTS", "COGEN", "COSTEVALDATA"})
        QVERIFY(f.env.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))));
    QVERIFY(f.env.exec("UPDATE T_SESSION SET SE_STATUS = 1 WHERE SE_ID = ?", {kSession}));
    qorSession::SetSession(kSession);
    QCOMPARE(qorSession::gStatus, 1);
    f.main->show();

    DriveForm(f.env.ui, QStringLiteral("frmGA"), [](QWidget* ga) {
        typeAccountancy(ga);
        ga->findChild<QPushButton*>(QStringLiteral("cmdGAOK"))->click();
        return 1;
    });
    DriveForm(f.env.ui, QStringLiteral("frmDISC"), [](QWidget* disc) {
        typeCostEvaluation(disc);
        disc->findChild<QPushButton*>(QStringLiteral("cmdDIOK"))->click();
        return 1;
    });
    // The cost results: the elements' growth rates typed, OK; then the
    // inefficiency: the capacities, their growth and the extension time.
    DriveForm(f.env.ui, QStringLiteral("frmCI"), [](QWidget* ci) {
        for (int e = 1; e <= 5; ++e)
            typeInto(entryBox(ci, "jexCIAAGR", e), QString::number(kElements[e - 1][4]));
        ci->findChild<QPushButton*>(QStringLiteral("cmdCIOK"))->click();
        return 1;
    });
    DriveForm(f.env.ui, QStringLiteral("frmInef"), [](QWidget* inef) {
        typeInto(entryBox(inef, "txtINCurCap"), "1000000");
        typeInto(entryBox(inef, "txtINUseCap"), "700000");
        typeInto(entryBox(inef, "jexINAnnGrow"), "5");
        typeInto(entryBox(inef, "txtINExtTime"), "3");
        inef->findChild<QPushButton*>(QStringLiteral("cmdINOK"))->click();
        return 1;
    });

    // Compute on the cost tab.
    f.main->findChild<QPushButton*>(QStringLiteral("cmdCECom"))->click();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The one message on the way: a session's first inefficiency has no
    // capacity yet.
    QCOMPARE(f.env.ui.messages(), TestEnv::messageTexts({1096}));
    QCOMPARE(f.env.errLogEntries().size(), 0);
    QCOMPARE(f.env.ui.forms(), (QStringList{"frmGA", "frmDISC", "frmCI", "frmInef"}));
    QCOMPARE(f.env.scalar("SELECT ONC_COSTAMOUNT FROM OVNETCOSTS WHERE ONC_SESID = ? AND ONC_CELID = 14", {kSession})
                 .toDouble(),
             kCosts[13]);
    QCOMPARE(f.env.ui.events.first().properties.value("Reload").toBool(), true);
    QVERIFY(!qorForms::Existing(QStringLiteral("frmGA")));

    // The cost tab shows the 14 costs; the costs are complete.
    for (int e = 1; e <= 14; ++e)
        QCOMPARE(f.main->CostBox(e)->text(), modUtility::FormatNumber(kCosts[e - 1], 0));
    QCOMPARE(qorSession::gStatus, 2);
    QCOMPARE(f.env.scalar("SELECT SE_STATUS FROM T_SESSION WHERE SE_ID = ?", {kSession}).toInt(), 2);

    // The unit-cost tab distributes them and divides by the traffic.
    f.env.ui.clear();
    auto* tabs = f.main->findChild<QTabBar*>(QStringLiteral("tabMain"));
    tabs->setCurrentIndex(2);
    const auto matrix = f.env.rows("SELECT * FROM COSTMAT WHERE CM_SESID = ? ORDER BY CM_SERVID", {kSession});
    QCOMPARE(matrix.size(), 16);
    for (int s = 1; s <= 16; ++s)
        for (int c = 0; c < 15; ++c)
            QVERIFY2(at(matrix[s - 1][c + 2], 2) == at(kCostMat[s - 1][c], 2),
                     qPrintable(QStringLiteral("service %1 column %2").arg(s).arg(c)));
    const auto unitCosts =
        f.env.rows("SELECT UC_AMOUNT FROM UNITCOST WHERE UC_SESID = ? ORDER BY UC_SERVID", {kSession});
    QCOMPARE(unitCosts.size(), 21);
    for (int s = 1; s <= 21; ++s)
        QCOMPARE(at(unitCosts[s - 1][0], 8), at(kUnitCost[s - 1], 8));

    // The tariff tab: the cost-oriented tariffs with the access deficit.
    qorSimulation::gUSOAnswerYes = true;
    tabs->setCurrentIndex(3);
    QVERIFY2(f.env.ui.messages().isEmpty(), qPrintable(f.env.ui.messages().join(" | ")));
    for (int s = 1; s <= 16; ++s)
        QCOMPARE(
            at(f.env.scalar("SELECT TA_AMOUNT FROM TARIFF WHERE TA_SESID = ? AND TA_SERVID = ?", {kSession, s}), 8),
            at(kTariffT2[s - 1], 8));
}

QTEST_MAIN(TestCostEntry)
#include "tst_costentry.moc"
