// The main window: switching tabs behind the status gates, the tabs the
// program selects itself, the guide pane, the grid layout, the header, the
// accountancy options and the traffic boxes by method, and the texts the
// window looks up.

#include "ShellFixture.h"

#include "DrawnText.h"
#include "GoldenStudy.h"
#include "TermCheck.h"
#include "frmAbout.h"
#include "jexTxtDbl.h"
#include "modUtility.h"
#include "qorFieldBoxes.h"
#include "qorModule_help.h"
#include "qorTransForms.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTextBrowser>

namespace {

// A main window on the golden study: every input stored, session 2 current.
// Below status 2 one cost element is missing, as the status says.
void loadGolden(ShellFixture& f, int status)
{
    // All four golden data sets are loaded first, so status alone decides what the tabs may
    // compute.
    golden::loadInputs(f.env);
    golden::loadDistribution(f.env);
    golden::loadTrafficEq(f.env);
    golden::loadCosts(f.env);
    // Below status 2, removing cost element 14's row makes the costs incomplete, which matches the
    // status.
    if (status < 2)
        QVERIFY(f.env.exec("DELETE FROM OVNETCOSTS WHERE ONC_CELID = 14"));
    QVERIFY(f.env.exec("UPDATE T_SESSION SET SE_STATUS = ? WHERE SE_ID = 2", {status}));
    // The status is written to the row before SetSession, which reads it into gStatus, as the next
    // check confirms.
    qorSession::SetSession(golden::kSession);
    QCOMPARE(qorSession::gStatus, status);
}

QTabBar* tabs(ShellFixture& f)
{
    // The tab bar counts from 0 while CurrentTab counts from 1: setCurrentIndex(2) shows tab 3.
    return f.main->findChild<QTabBar*>("tabMain");
}

QWidget* page(ShellFixture& f, int n)
{
    // Every tab page has the object name "fraTab". The page number is held in its "index"
    // property, and nullptr is returned when no page has it.
    for (QWidget* w : f.main->findChildren<QWidget*>("fraTab"))
        if (w->property("index").toInt() == n)
            return w;
    return nullptr;
}

QString helpPage(ShellFixture& f)
{
    return f.main->findChild<QTextBrowser*>("wbMain")->property("helpPage").toString();
}

// A current-tariffs form holding an answer of its own.
QWidget* fakeCurrentTariffs(bool deficit, const QString& interurban)
{
    // The children carry the object names the main window looks up. The widget has no parent and
    // belongs to whoever created it.
    auto* w = new QWidget;
    auto* box = new QCheckBox(w);
    box->setObjectName("IntUrbInDeficit");
    box->setChecked(deficit);
    auto* price = new jexTxtDbl(w);
    price->setObjectName("jexCTInterurban");
    price->setText(interurban);
    return w;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void clickingTheCurrentTabComputesNothing();
    void unitCostsBelowStatusTwo();
    void unitCostsFromStatusTwo();
    void costBoxesAreShownOnly();
    void boxesThatOnlyShowAreLocked_data();
    void boxesThatOnlyShowAreLocked();
    void tariffParametersStayOpen();
    void tariffsByTheCurrentTariffsAnswer_data();
    void tariffsByTheCurrentTariffsAnswer();
    void tariffFailureBelowStatusThreeShowsOneMessage();
    void tariffTabBelowStatusTwoComputesNoUnitCosts();
    void failedRebalancingSaysNothing();
    void interurbanPriceBox_data();
    void interurbanPriceBox();
    void returnToTabsComputesNothing();
    void guidePageFollowsTheTab();
    void debugModeShowsTheTraceBox();
    void startGridLaysOutTheGrid();
    void fillSessInfoFillsTheHeader();
    void clearSessionHeader();
    void accChange_data();
    void accChange();
    void setEnabledByMethod_data();
    void setEnabledByMethod();
    void methodChangeShowsTheMethod();
    void menusShowOnlyWhatExists();
    void administratorItemsOpenTheirForms();
    void everyTextTheWindowLooksUpExists();
    void newLanguageMarksEveryUntranslatedControl();
};

void TestMainWindow::clickingTheCurrentTabComputesNothing()
{
    ShellFixture f;
    loadGolden(f, 2);
    f.main->show();
    QTabBar* bar = tabs(f);
    // The click hits the centre of the second tab (index 1). Entering tab 2 builds the 16 COSTMAT
    // rows of session 2.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QCOMPARE(f.main->CurrentTab(), 2);
    QCOMPARE(f.env.count("COSTMAT", "CM_SESID = 2"), 16);
    QVERIFY(f.env.exec("DELETE FROM COSTMAT"));
    // Clicking the tab that is already current must not rebuild COSTMAT, which was emptied just
    // before.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QCOMPARE(f.main->CurrentTab(), 2);
    QCOMPARE(f.env.count("COSTMAT"), 0);
    QVERIFY(page(f, 2)->isVisible());
}

void TestMainWindow::unitCostsBelowStatusTwo()
{
    ShellFixture f;
    loadGolden(f, 1);
    f.main->show();
    // The grid cell is read before the switch so it can be checked as unchanged.
    const QString before = f.main->UnitCostGrid()->item(1, 1)->text();
    tabs(f)->setCurrentIndex(2);
    // Below status 2, entering tab 3 shows message 1066 and writes neither COSTMAT nor UNITCOST.
    QCOMPARE(f.env.ui.messages(), QStringList{qorTrans::GetMessage(1066)});
    QCOMPARE(f.env.count("COSTMAT"), 0);
    QCOMPARE(f.env.count("UNITCOST"), 0);
    QCOMPARE(f.main->UnitCostGrid()->item(1, 1)->text(), before);
    // The page changes all the same, and covers the guide pane.
    QCOMPARE(f.main->CurrentTab(), 3);
    QVERIFY(page(f, 3)->isVisible());
    QVERIFY(!page(f, 1)->isVisible());
    QVERIFY(!f.main->findChild<QTextBrowser*>("wbMain")->isVisible());
}

void TestMainWindow::unitCostsFromStatusTwo()
{
    ShellFixture f;
    loadGolden(f, 2);
    f.main->show();
    // From status 2, entering tab 3 computes without a message: 16 COSTMAT and 21 UNITCOST rows,
    // and the status rises to 3.
    tabs(f)->setCurrentIndex(2);
    QVERIFY(f.env.ui.messages().isEmpty());
    QCOMPARE(f.env.count("COSTMAT", "CM_SESID = 2"), 16);
    QCOMPARE(f.env.count("UNITCOST", "UC_SESID = 2"), 21);
    QCOMPARE(qorSession::gStatus, 3);
    QTableWidget* g = f.main->UnitCostGrid();
    // Row 1 shows the first golden unit cost and row 24 the twenty-first, each with four decimals.
    QCOMPARE(g->item(1, 1)->text(), modUtility::FormatNumber(golden::kUnitCost[0], 4));
    QCOMPARE(g->item(24, 1)->text(), modUtility::FormatNumber(golden::kUnitCost[20], 4));
}

// The cost tab's fourteen costs are the model's results: they look locked
// and neither a click nor the Tab key puts the focus in them.
void TestMainWindow::costBoxesAreShownOnly()
{
    ShellFixture f;
    loadGolden(f, 2);
    f.main->show();
    tabs(f)->setCurrentIndex(1);
    // The window is made active first; without that, a box never has focus anyway and the focus
    // checks would prove nothing.
    f.main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.main));
    for (int e = 1; e <= 14; ++e) {
        QLineEdit* box = f.main->CostBox(e);
        // CostBox(e) counts from 1 and shows kCosts[e - 1] with no decimals.
        QCOMPARE(box->text(), modUtility::FormatNumber(golden::kCosts[e - 1], 0));
        QVERIFY(box->isReadOnly());
        QVERIFY(qorFields::IsLockColour(box));
        QCOMPARE(box->focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(!box->hasFocus());
    }
}

void TestMainWindow::boxesThatOnlyShowAreLocked_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("name");
    // The header, over every tab; the traffic method; the tariff tab's
    // results (the tariffs, the profits or losses, the access deficit).
    for (const char* name : {"txtMOperName", "txtMCountry", "txtMYear", "txtMCurr", "jexMRate", "txtTEMethod"})
        QTest::addRow("%s", name) << 1 << QString::fromLatin1(name);
    // txtMOperName is listed again here, so the header box is checked on tab 4 as well as on tab
    // 1.
    for (const char* name :
         {"txtTSTarUrb1",    "txtTSTarInterurban1", "txtTSTarIntOut1", "txtTSTarIntIn1", "txtTSTarSregOut1",
          "txtTSTarSregIn1", "txtTSInt2Int",        "txtTSInt2Sreg",   "txtTSSreg2Sreg", "txtTSNatInS",
          "txtTSNatInD",     "txtTSNatOut",         "txtTSNat2Nat",    "txtTSInt2Nat",   "txtTSNat2Int",
          "txtTSPLUrban1",   "txtTSPLInterurban1",  "txtTSPLIntOut1",  "txtTSPLIntIn1",  "txtTSPLSregOut1",
          "txtTSPLSregIn1",  "txtTSPLNatInS",       "txtTSPLNatInD",   "txtTSPLNatOut",  "txtTSPLNat2Nat",
          "txtTSPLInt2Nat",  "txtTSPLNat2Int",      "txtTSAccDef",     "txtMOperName"})
        QTest::addRow("tariff tab: %s", name) << 4 << QString::fromLatin1(name);
}

// A box that only shows what the program read or computed cannot be typed
// into, and says so: it looks locked, and neither a click nor the Tab key
// puts the focus in it.
void TestMainWindow::boxesThatOnlyShowAreLocked()
{
    QFETCH(int, tab);
    QFETCH(QString, name);
    ShellFixture f;
    // The study's operator and country by name, so that every box shows
    // something.
    golden::loadInputs(f.env);
    // Term 9901 gives the study's country a name and the session gets an operator name, so the
    // header boxes have text to show.
    QVERIFY(f.env.exec("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX, TE_COMMENT) "
                       "VALUES (9901, 1, 'cntrZZ', 'Goldland', 0, 'COUNTRY')"));
    QVERIFY(f.env.exec("UPDATE COUNTRY SET CO_NAMEID = 9901 WHERE CO_ID = ?", {golden::kCountry}));
    QVERIFY(f.env.exec("UPDATE T_SESSION SET SE_OPNAME = 'Goldtel' WHERE SE_ID = ?", {golden::kSession}));
    golden::loadDistribution(f.env);
    golden::loadTrafficEq(f.env);
    golden::loadCosts(f.env);
    // Status 2 lets the tariff tab compute, so its result boxes are filled.
    QVERIFY(f.env.exec("UPDATE T_SESSION SET SE_STATUS = 2 WHERE SE_ID = 2"));
    qorSession::SetSession(golden::kSession);
    f.main->show();
    tabs(f)->setCurrentIndex(tab - 1);
    QCOMPARE(f.main->CurrentTab(), tab);
    f.main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.main));
    auto* box = f.main->findChild<QLineEdit*>(name);
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QVERIFY(box->isEnabled());
    const QString shown = box->text();
    // The box must show text, otherwise the unchanged text after typing "99" would prove nothing.
    QVERIFY(!shown.isEmpty());
    QVERIFY(box->isReadOnly());
    QCOMPARE(box->focusPolicy(), Qt::NoFocus);
    QVERIFY(qorFields::IsLockColour(box));
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(!box->hasFocus());
    QTest::keyClicks(box, "99");
    QCOMPARE(box->text(), shown);
    QVERIFY(f.env.ui.messages().isEmpty());
}

// The simulation's parameters are typed on the same tab: they stay open.
void TestMainWindow::tariffParametersStayOpen()
{
    ShellFixture f;
    loadGolden(f, 2);
    f.main->show();
    tabs(f)->setCurrentIndex(3);
    f.main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.main));
    // These five boxes take the simulation's input: they must take focus and must not look locked.
    for (const char* name : {"jexTSFare", "jexTSConTax", "jexTSContr", "jexTSRec", "jexTSPriUrb"}) {
        auto* box = f.main->findChild<jexTxtDbl*>(name);
        QVERIFY2(box && box->isVisible(), name);
        QVERIFY2(!box->isReadOnly(), name);
        QVERIFY2(!qorFields::IsLockColour(box), name);
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY2(box->hasFocus(), name);
    }
}

void TestMainWindow::tariffsByTheCurrentTariffsAnswer_data()
{
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<QList<double>>("expected");
    QList<double> t1, t2;
    // The expected tariffs for services 1 to 16 are copied from the two golden tables.
    for (int s = 0; s < 16; ++s) {
        t1 << golden::kTariffT1[s];
        t2 << golden::kTariffT2[s];
    }
    // NO: the prices are not imposed, the tariffs are rebalanced; YES: the
    // cost-oriented tariffs with the access deficit.
    QTest::newRow("NO: rebalancing") << false << t1;
    QTest::newRow("YES: cost-oriented tariffs") << true << t2;
}

void TestMainWindow::tariffsByTheCurrentTariffsAnswer()
{
    QFETCH(bool, answerYes);
    QFETCH(QList<double>, expected);
    ShellFixture f;
    loadGolden(f, 2);
    f.main->show();
    // The answer is set before the switch, because entering tab 4 runs the tariff computation with
    // it.
    qorSimulation::gUSOAnswerYes = answerYes;
    tabs(f)->setCurrentIndex(3);
    QCOMPARE(f.main->CurrentTab(), 4);
    QVERIFY2(f.env.ui.messages().isEmpty(), qPrintable(f.env.ui.messages().join("|")));
    QCOMPARE(qorSession::gStatus, 3);
    for (int s = 1; s <= 16; ++s) {
        const QVariant stored = f.env.scalar("SELECT TA_AMOUNT FROM TARIFF WHERE TA_SESID = 2 AND TA_SERVID = ?", {s});
        // Each stored TA_AMOUNT for services 1 to 16 is compared with the expected tariff through
        // golden::at at precision 8.
        QCOMPARE(golden::at(stored, 8), golden::at(expected[s - 1], 8));
    }
    // The tab shows what was stored.
    QCOMPARE(f.main->TariffBox(1)->text(), modUtility::FormatNumber(expected[0], 4));
}

void TestMainWindow::tariffFailureBelowStatusThreeShowsOneMessage()
{
    ShellFixture f;
    // The current tariffs are there; the matrix cannot be built (a
    // repartition row of no service), so no unit costs are computed.
    golden::loadInputs(f.env);
    // Status 1 with the inputs loaded means the tariff tab must build the unit costs itself before
    // it can compute.
    QVERIFY(f.env.exec("UPDATE T_SESSION SET SE_STATUS = 1 WHERE SE_ID = 2"));
    // The repartition row points to service 99, which stops the matrix from being built.
    QVERIFY(f.env.exec("INSERT INTO COSTREPMAT (CRM_ID, CRM_SERVID) VALUES (99, 99)"));
    qorSession::SetSession(golden::kSession);
    // A reason left over from an earlier run must not appear as a second message: only 1064 is
    // expected.
    qorSimulation::gSimError = "A reason left from before";
    f.main->show();
    tabs(f)->setCurrentIndex(3);
    QCOMPARE(f.env.ui.messages(), QStringList{qorTrans::GetMessage(1064)});
    QCOMPARE(f.env.count("TARIFF", "TA_SESID = 2 AND TA_AMOUNT <> 0"), 0);
}

void TestMainWindow::tariffTabBelowStatusTwoComputesNoUnitCosts()
{
    ShellFixture f;
    // Traffic complete, one cost element missing: the unit costs must not be
    // computed from the incomplete costs, nor the status raised to 3.
    loadGolden(f, 1);
    f.main->show();
    tabs(f)->setCurrentIndex(3);
    QCOMPARE(f.main->CurrentTab(), 4);
    // The status stays 1, both in memory and in the table.
    QCOMPARE(qorSession::gStatus, 1);
    QCOMPARE(f.env.scalar("SELECT SE_STATUS FROM T_SESSION WHERE SE_ID = 2").toInt(), 1);
    QCOMPARE(f.env.count("UNITCOST", "UC_SESID = 2"), 0);
    // The tariffs' own gate speaks.
    QCOMPARE(f.env.ui.messages(), QStringList{qorTrans::GetMessage(1064)});
    QCOMPARE(f.env.count("TARIFF", "TA_SESID = 2 AND TA_AMOUNT <> 0"), 0);
}

void TestMainWindow::failedRebalancingSaysNothing()
{
    ShellFixture f;
    // Session 3 has no data at all, so rebalancing with the NO answer fails.
    f.addSession(3, "Empty");
    qorSession::SetSession(3);
    qorSimulation::gUSOAnswerYes = false;
    f.main->show();
    // frmCurTar is added to the forms the recorded UI knows, before the switch to the tariff tab.
    f.env.ui.knownForms << "frmCurTar";
    tabs(f)->setCurrentIndex(3);
    QCOMPARE(f.env.count("TARIFF", "TA_SESID = 3 AND TA_AMOUNT <> 0"), 0);
    // The failure is silent: no message, and no nonzero tariff is stored.
    QCOMPARE(f.env.ui.messages(), QStringList());
}

void TestMainWindow::interurbanPriceBox_data()
{
    QTest::addColumn<bool>("deficit");
    QTest::addColumn<QString>("interurban");
    QTest::addColumn<bool>("shown");
    // The price box shows only with an interurban deficit and a nonzero price.
    QTest::newRow("deficit, price") << true << "0.5" << true;
    QTest::newRow("deficit, price 0") << true << "0" << false;
    QTest::newRow("no deficit") << false << "0.5" << false;
}

void TestMainWindow::interurbanPriceBox()
{
    QFETCH(bool, deficit);
    QFETCH(QString, interurban);
    QFETCH(bool, shown);
    ShellFixture f;
    loadGolden(f, 2);
    // The session's stored choice decides; a current-tariffs form left with
    // the other answer does not.
    QVERIFY(f.env.exec("UPDATE SIMULPARAMETERS SET SP_IntUrbInDeficit = ?, SP_INTRURBRICECUR = ? WHERE SP_SESID = 2",
                       {deficit ? 1 : 0, interurban.toDouble()}));
    // The fake form carries the opposite deficit answer and, where the box should show, a price of
    // 0. So in the first and last rows, reading the fake form would give the opposite visibility.
    qorForms::Register("frmCurTar", [deficit, shown] { return fakeCurrentTariffs(!deficit, shown ? "0" : "0.5"); });
    // The form is created now so that it exists when the tariff tab is entered.
    qorForms::Form("frmCurTar");
    f.main->show();
    tabs(f)->setCurrentIndex(3);
    QCOMPARE(f.main->findChild<jexTxtDbl*>("jexTSPriInt")->isVisible(), shown);
    QCOMPARE(f.main->findChild<QLabel*>("lblTSPriInt")->isVisible(), shown);
    qorForms::Unload("frmCurTar");
}

void TestMainWindow::returnToTabsComputesNothing()
{
    ShellFixture f;
    loadGolden(f, 1);
    f.main->show();
    // At status 1 this switch shows 1066. The recorded events are then cleared so that only what
    // the return calls show is checked.
    tabs(f)->setCurrentIndex(2); // 1066
    f.env.ui.clear();
    // The return goes to tab 2 (tab bar index 1) with its guide page, and builds no COSTMAT rows
    // and shows no message.
    f.main->Return_To_CostElements();
    QCOMPARE(f.main->CurrentTab(), 2);
    QCOMPARE(tabs(f)->currentIndex(), 1);
    QVERIFY(page(f, 2)->isVisible());
    QVERIFY(!page(f, 3)->isVisible());
    QVERIFY(helpPage(f).endsWith("/wbMain2.html"));
    QCOMPARE(f.env.count("COSTMAT"), 0);
    QVERIFY(f.env.ui.messages().isEmpty());
    f.main->Return_to_traffic();
    QCOMPARE(f.main->CurrentTab(), 1);
    QCOMPARE(tabs(f)->currentIndex(), 0);
    QVERIFY(page(f, 1)->isVisible());
    QVERIFY(helpPage(f).endsWith("/wbMain1.html"));
}

void TestMainWindow::guidePageFollowsTheTab()
{
    ShellFixture f;
    // Guide pages of language 1 in a help folder of the test's own.
    const QString help = f.env.dir() + "/help/";
    // Pages are written for tabs 1, 2 and 4 only, in the language-1 folder under gHelpPath.
    QVERIFY(QDir().mkpath(help + "1"));
    for (int n : {1, 2, 4}) {
        QFile page(help + QStringLiteral("1/wbMain%1.html").arg(n));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write(QStringLiteral("<html><body><p>Guide of tab %1</p></body></html>").arg(n).toUtf8());
    }
    qorModule::gHelpPath = help;
    // ShowGuide(false) loads the page for tab 1 into wbMain straight away.
    f.main->ShowGuide(false);
    auto* wb = f.main->findChild<QTextBrowser*>("wbMain");
    QVERIFY(wb->toPlainText().contains("Guide of tab 1"));
    f.addSession(3, "Empty");
    qorSession::SetSession(3);
    f.main->show();
    tabs(f)->setCurrentIndex(1);
    QVERIFY(wb->toPlainText().contains("Guide of tab 2"));
    // Tab 3 covers the pane, which keeps the page of the tab before.
    tabs(f)->setCurrentIndex(2);
    QVERIFY(wb->toPlainText().contains("Guide of tab 2"));
    QCOMPARE(helpPage(f), help + "1/wbMain2.html");
    QVERIFY(!wb->isVisible());
    // A page the help folder does not have is the one built into the
    // program.
    QFile::remove(help + "1/wbMain4.html");
    // With no wbMain4.html in the folder, the page comes from the program's Qt resources ("qrc").
    tabs(f)->setCurrentIndex(3);
    QVERIFY(wb->isVisible());
    QCOMPARE(wb->source().scheme(), QStringLiteral("qrc"));
    QVERIFY(wb->toPlainText().contains("Tariffs / Simulation"));
    // gHelpPath is set back to "help/" so later tests read the default folder.
    qorModule::gHelpPath = "help/";
}

void TestMainWindow::debugModeShowsTheTraceBox()
{
    ShellFixture f(false);
    // The equivalent-traffic button shows once its form exists.
    qorForms::Register("frmEQ", [] { return new TalvenForm; });
    // gDebug is set before Initialize. In debug mode the trace box replaces the guide browser and
    // cmdTEEqTraf shows.
    qorModule::gDebug = "1";
    QVERIFY(qorModule::Initialize());
    f.main->show();
    QVERIFY(f.main->findChild<QPlainTextEdit*>("txtGuide")->isVisible());
    QVERIFY(!f.main->findChild<QTextBrowser*>("wbMain")->isVisible());
    QVERIFY(f.main->findChild<QPushButton*>("cmdTEEqTraf")->isVisible());
    modUtility::DebugMessage("first line");
    modUtility::DebugMessage("second line");
    // Each DebugMessage adds one line. Two calls give the two texts joined by a single newline.
    QCOMPARE(f.main->findChild<QPlainTextEdit*>("txtGuide")->toPlainText(), QStringLiteral("first line\nsecond line"));
    // A long run without a blank (a server's value) is broken anywhere: laid
    // out at word boundaries it would cost a time of the square of its length.
    QCOMPARE(f.main->findChild<QPlainTextEdit*>("txtGuide")->wordWrapMode(), QTextOption::WrapAnywhere);
    // gDebug is reset before the second fixture, which must show the normal layout: browser
    // visible, trace box and button hidden.
    qorModule::gDebug = "0";

    ShellFixture normal;
    normal.main->show();
    QVERIFY(!normal.main->findChild<QPlainTextEdit*>("txtGuide")->isVisible());
    QVERIFY(normal.main->findChild<QTextBrowser*>("wbMain")->isVisible());
    QVERIFY(!normal.main->findChild<QPushButton*>("cmdTEEqTraf")->isVisible());
}

void TestMainWindow::startGridLaysOutTheGrid()
{
    ShellFixture f;
    QTableWidget* g = f.main->UnitCostGrid();
    // There are 25 rows and 6 columns: row 0 and column 0 hold the headers looked up as grdMain0_c
    // and grdMainr_0.
    QCOMPARE(g->rowCount(), 25);
    QCOMPARE(g->columnCount(), 6);
    for (int c = 1; c <= 5; ++c)
        QCOMPARE(g->item(0, c)->text(), qorTrans::GetTermValue(gConn, 1, QStringLiteral("grdMain0_%1").arg(c), 0));
    for (int r = 1; r <= 24; ++r) {
        QCOMPARE(g->item(r, 0)->text(), qorTrans::GetTermValue(gConn, 1, QStringLiteral("grdMain%1_0").arg(r), 0));
        // Only rows 7, 12 and 19 have bold labels; row 7 reads "Transit".
        QCOMPARE(g->item(r, 0)->font().bold(), r == 7 || r == 12 || r == 19);
        QCOMPARE(g->item(r, 0)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(g->item(r, 3)->textAlignment(), int(Qt::AlignCenter));
    }
    QCOMPARE(g->item(7, 0)->text(), QStringLiteral("Transit"));
    QCOMPARE(g->columnWidth(0), 167);
    QCOMPARE(g->columnWidth(1), 93);
    QCOMPARE(g->columnWidth(5), 140);
    // Nothing can be typed into it.
    QVERIFY(!(g->item(5, 2)->flags() & Qt::ItemIsEditable));
}

void TestMainWindow::fillSessInfoFillsTheHeader()
{
    ShellFixture f;
    // Session 4 is inserted with its country, year, operator, percentages and accountancy. The
    // FXRATE row for that country and year gives the rate.
    QVERIFY(f.env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_YEAR, SE_OPNAME, SE_COUNTRYID, SE_PERCURB, "
                       "SE_PERCDBLTRAN, SE_PERCPROVINCE, SE_ACCOUNTANCY) VALUES (4, 'Swiss', 2004, 'Helvetel', 216, "
                       "40, 35.5, 20, 2)"));
    QVERIFY(f.env.exec("INSERT INTO FXRATE (FX_COUNTRY, FX_YEAR, FX_RATE) VALUES (216, 2004, 1.87654)"));
    // gSessionID is set directly without SetSession, so FillSessInfo alone fills the header.
    qorSession::gSessionID = 4;
    f.main->FillSessInfo();
    auto text = [&](const char* name) { return f.main->findChild<QLineEdit*>(name)->text(); };
    QCOMPARE(text("txtMCountry"), QStringLiteral("Switzerland"));
    QCOMPARE(text("txtMOperName"), QStringLiteral("Helvetel"));
    QCOMPARE(text("txtMYear"), QStringLiteral("2004"));
    QCOMPARE(text("txtMCurr"), QStringLiteral("CHF"));
    // The rate shows four decimals (1.87654 becomes "1.8765") while RawValue keeps the full value.
    QCOMPARE(text("jexMRate"), QStringLiteral("1.8765"));
    QCOMPARE(f.main->findChild<jexTxtDbl*>("jexMRate")->RawValue(), 1.87654);
    // The rate is shown, never typed here.
    QVERIFY(f.main->findChild<jexTxtDbl*>("jexMRate")->isReadOnly());
    // The percentages show two decimals: 35.5 becomes "35.50".
    QCOMPARE(text("jexTEPercUrb"), QStringLiteral("40.00"));
    QCOMPARE(text("jexTEPercDbl"), QStringLiteral("35.50"));
    QCOMPARE(text("jexTEPercProv"), QStringLiteral("20.00"));
}

void TestMainWindow::clearSessionHeader()
{
    ShellFixture f;
    qorSession::SetSession(1);
    QVERIFY(!f.main->findChild<QLineEdit*>("txtMCountry")->text().isEmpty());
    // clearAllData empties the four header boxes and puts the rate's raw value back to 1.0.
    qorSession::clearAllData();
    for (const char* name : {"txtMOperName", "txtMYear", "txtMCurr", "txtMCountry"})
        QVERIFY2(f.main->findChild<QLineEdit*>(name)->text().isEmpty(), name);
    QCOMPARE(f.main->findChild<jexTxtDbl*>("jexMRate")->RawValue(), 1.0);
}

void TestMainWindow::accChange_data()
{
    QTest::addColumn<int>("acc");
    QTest::addColumn<bool>("analyticalChecked");
    QTest::addColumn<bool>("analyticalEnabled");
    QTest::addColumn<bool>("generalEnabled");
    // Value 0 leaves the state from AccChange(1); 1 selects analytical and disables general; 2
    // selects general and disables analytical.
    QTest::newRow("0 changes nothing") << 0 << true << true << false;
    QTest::newRow("analytical") << 1 << true << true << false;
    QTest::newRow("general") << 2 << false << false << true;
}

void TestMainWindow::accChange()
{
    QFETCH(int, acc);
    QFETCH(bool, analyticalChecked);
    QFETCH(bool, analyticalEnabled);
    QFETCH(bool, generalEnabled);
    ShellFixture f;
    QRadioButton* opt[3] = {};
    // The buttons share one object name and are placed by their "index" property, so slot 0 stays
    // null.
    for (QRadioButton* b : f.main->findChildren<QRadioButton*>("optCEAcc"))
        opt[b->property("index").toInt()] = b;
    QVERIFY(opt[1] && opt[2]);
    // Before: analytical, the general option disabled.
    f.main->AccChange(1);
    f.main->AccChange(acc);
    QCOMPARE(opt[1]->isChecked(), analyticalChecked);
    // The two options are radio buttons, so general is checked exactly when analytical is not.
    QCOMPARE(opt[2]->isChecked(), !analyticalChecked);
    QCOMPARE(opt[1]->isEnabled(), analyticalEnabled);
    QCOMPARE(opt[2]->isEnabled(), generalEnabled);
    QCOMPARE(opt[1]->text(), qorTrans::GetTermValue(gConn, 1, "optCEAcc", 1));
    QCOMPARE(opt[2]->text(), qorTrans::GetTermValue(gConn, 1, "optCEAcc", 2));
}

void TestMainWindow::setEnabledByMethod_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("urban");
    QTest::addColumn<bool>("others");
    // Boxes 1 and 2 are the urban ones. Method 0 enables all boxes, methods 1 and 2 enable none,
    // and method 3 enables all but the urban pair.
    QTest::newRow("0 validated set") << 0 << true << true;
    QTest::newRow("1 call tickets") << 1 << false << false;
    QTest::newRow("2 Erlang matrix") << 2 << false << false;
    QTest::newRow("3 commercial data") << 3 << false << true;
}

void TestMainWindow::setEnabledByMethod()
{
    QFETCH(int, method);
    QFETCH(bool, urban);
    QFETCH(bool, others);
    ShellFixture f;
    f.main->SetEnabled(method);
    // s <= 2 picks the urban expectation and the rest take the others expectation.
    for (int s = 1; s <= 16; ++s)
        QCOMPARE(f.main->TrafficBox(s)->isEnabled(), s <= 2 ? urban : others);
    // The percentages are not the method's.
    QVERIFY(f.main->findChild<jexTxtDbl*>("jexTEPercUrb")->isEnabled());
}

void TestMainWindow::methodChangeShowsTheMethod()
{
    ShellFixture f;
    f.addSession(3, "Tickets");
    qorSession::gSessionID = 3;
    for (int s = 1; s <= 16; ++s)
        QVERIFY(f.env.exec("INSERT INTO TRAFFICVOLUME VALUES (3, 1, ?, ?, 0)", {s, 1000.0 * s}));
    for (int method = 0; method <= 3; ++method) {
        // For each method the method text is term txtMethod at that index, and Grab and Validate
        // are enabled for every method but 0.
        f.main->MethodChange(method);
        QCOMPARE(f.main->findChild<QLineEdit*>("txtTEMethod")->text(),
                 qorTrans::GetTermValue(gConn, 1, "txtMethod", method));
        QCOMPARE(f.main->findChild<QPushButton*>("cmdTEGrab")->isEnabled(), method != 0);
        QCOMPARE(f.main->findChild<QPushButton*>("cmdTEValidate")->isEnabled(), method != 0);
        // Only method 1 puts the stored volumes into the boxes: box 16 then reads "16,000", and
        // the other methods show "0".
        QCOMPARE(f.main->TrafficBox(16)->text(), method == 1 ? QStringLiteral("16,000") : QStringLiteral("0"));
        QCOMPARE(f.main->TrafficBox(3)->isEnabled(), method == 0 || method == 3);
    }
}

void TestMainWindow::menusShowOnlyWhatExists()
{
    ShellFixture f;
    f.main->SetAdministrator(true);
    auto* exit = f.main->findChild<QAction*>("mnuExit");
    auto* about = f.main->findChild<QAction*>("mnuAbout");
    QVERIFY(exit->isVisible());
    QVERIFY(about->isVisible());
    QVERIFY(f.main->findChild<QMenu*>("mnuSession")->menuAction()->isVisible());
    QVERIFY(f.main->findChild<QMenu*>("mnuHelp")->menuAction()->isVisible());
    // Help opens nothing of another part of the program: it always shows.
    QVERIFY(f.main->findChild<QAction*>("mnuTariff")->isVisible());
    // Nothing is offered that this build cannot do.
    for (const char* name : {"mnuExport", "mnuCost", "mnuTraffic"})
        QVERIFY2(!f.main->findChild<QAction*>(name)->isVisible(), name);
    // The items of features this build does not have stay hidden even for an administrator.
    for (const char* name : {"mnuReporting"})
        QVERIFY2(!f.main->findChild<QMenu*>(name)->menuAction()->isVisible(), name);
    // The administrator's items show for administrators only.
    QVERIFY(f.main->findChild<QAction*>("mnuModify")->isVisible());
    QVERIFY(f.main->findChild<QMenu*>("mnuAdministration")->menuAction()->isVisible());
    // Removing the role hides mnuModify and the Administration menu again.
    f.main->SetAdministrator(false);
    QVERIFY(!f.main->findChild<QAction*>("mnuModify")->isVisible());
    QVERIFY(!f.main->findChild<QMenu*>("mnuAdministration")->menuAction()->isVisible());

    // About opens the about box; Exit closes the window.
    about->trigger();
    // About records only the frmAbout form. Exit, with the window shown, records exactly one
    // EndProgram.
    QCOMPARE(f.env.ui.forms(), QStringList{"frmAbout"});
    f.main->show();
    exit->trigger();
    QCOMPARE(f.env.ui.count("EndProgram"), 1);
}

namespace {

// A stand-in for the login management forms, with what the menu touches.
class FakeLoginForm : public TalvenForm {
    Q_OBJECT
public:
    FakeLoginForm()
    {
        // Both boxes start ticked and disabled, so the test can see the menu item untick and
        // enable them.
        for (const char* name : {"chkCLAdmin", "chkCLResp"}) {
            auto* box = new QCheckBox(this);
            box->setObjectName(QString::fromLatin1(name));
            box->setChecked(true);
            box->setEnabled(false);
        }
    }
    int initialized = 0;
    // Q_INVOKABLE makes Initialize reachable through Qt's meta-object system; initialized counts
    // the calls.
    Q_INVOKABLE void Initialize() { ++initialized; }
};

} // namespace

void TestMainWindow::administratorItemsOpenTheirForms()
{
    ShellFixture f;
    // The same fake is registered for all three names. The checks below use only the two login
    // forms.
    for (const char* name : {"frmTR", "frmCreateLogin", "frmModLogin"})
        qorForms::Register(QString::fromLatin1(name), [] { return new FakeLoginForm; });
    f.main->SetAdministrator(true);
    for (const char* name : {"mnuTranslation", "mnuCreate", "mnuModify"})
        QVERIFY2(f.main->findChild<QAction*>(name)->isVisible(), name);
    f.main->findChild<QAction*>("mnuTranslation")->trigger();
    f.main->findChild<QAction*>("mnuCreate")->trigger();
    f.main->findChild<QAction*>("mnuModify")->trigger();
    // Each trigger opens its own form, recorded in the order the items were triggered.
    QCOMPARE(f.env.ui.forms(), (QStringList{"frmTR", "frmCreateLogin", "frmModLogin"}));
    QWidget* create = qorForms::Existing("frmCreateLogin");
    // Create Login opens with both boxes unticked and Administrator enabled, undoing the fake's
    // ticked, disabled start.
    QVERIFY(!create->findChild<QCheckBox*>("chkCLAdmin")->isChecked());
    QVERIFY(create->findChild<QCheckBox*>("chkCLAdmin")->isEnabled());
    QVERIFY(!create->findChild<QCheckBox*>("chkCLResp")->isChecked());
    // Manage Login calls Initialize exactly once on opening.
    QCOMPARE(static_cast<FakeLoginForm*>(qorForms::Existing("frmModLogin"))->initialized, 1);
    for (const char* name : {"frmTR", "frmCreateLogin", "frmModLogin"})
        qorForms::Unload(QString::fromLatin1(name));
}

void TestMainWindow::everyTextTheWindowLooksUpExists()
{
    ShellFixture f;
    TALVEN_VERIFY_FORM_TERMS(f.main.data());
    // Term checks also run around StartGrid and every MethodChange, because these look texts up
    // outside the form's own translation.
    TALVEN_VERIFY_TERMS([&] {
        f.main->StartGrid();
        for (int method = 0; method <= 3; ++method)
            f.main->MethodChange(method);
    });
    // The window's own texts: none is left with its design text only.
    const QStringList keys = TermCheck::LookedUpKeys([&] { qorTrans::TranslateForm(f.main.data()); });
    // Keys are recorded as "name (index)". Each of these must be among the keys the translation of
    // the window looks up.
    for (const char* key : {"tabMain (4)", "lblTEPercProv (0)", "fraTS6 (0)", "mnuAbout (0)", "lblCEIneff (0)",
                            "frmMain (0)", "optCEAcc (2)", "lblTSPL2 (0)"})
        QVERIFY2(keys.contains(QString::fromLatin1(key)), key);
    TALVEN_VERIFY_FORM_TERMS(f.login());
    frmAbout about;
    about.setObjectName("frmAbout");
    TALVEN_VERIFY_FORM_TERMS(&about);
    // The messages the window and the login show.
    for (long id : {1011L, 1012L, 1064L, 1065L, 1066L, 1078L, 1109L, 1079L, 78342L})
        QVERIFY2(qorTrans::GetMessage(id) != QLatin1String("No message in the database."),
                 qPrintable(QString::number(id)));
}

// In a language just made (every text blank), every control of the window
// whose text falls back to language 1 is marked, and looks it.
void TestMainWindow::newLanguageMarksEveryUntranslatedControl()
{
    ShellFixture f;
    QVERIFY(f.env.exec("INSERT INTO LANG (LA_ID, LA_NAME) VALUES (2, 'Nouvelle')"));
    // Language 2 copies every language-1 term with the text ' ', so every control's text is blank
    // in language 2.
    QVERIFY(f.env.exec("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX, TE_COMMENT) "
                       "SELECT TE_ID, 2, TE_GUI, ' ', TE_INDEX, TE_COMMENT FROM TERM WHERE TE_LANGID = 1"));
    f.addSession(3, "Study");
    qorSession::SetSession(3);
    // The language is switched before TranslateAll and set back to 1 at the end.
    qorModule::gLangID = 2;
    qorTrans::TranslateAll();
    f.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.main));
    QStringList unmarked;
    for (QObject* o : qorTrans::Controls(f.main)) {
        const QString name = o->objectName();
        const qorTrans::CaptionKind kind = qorTrans::KindOf(name);
        // Controls of kind None and Tabs are skipped, as are separators, before checking the
        // untranslated mark.
        if (kind == qorTrans::CaptionKind::None || kind == qorTrans::CaptionKind::Tabs)
            continue;
        if (auto* a = qobject_cast<QAction*>(o); a && a->isSeparator())
            continue;
        // A text blank in language 1 too (a frame without a caption) has
        // nothing to fall back to.
        const int index = kind == qorTrans::CaptionKind::Option ? qorTrans::ControlIndex(o) : 0;
        if (qorTrans::IsBlank(qorTrans::GetTermValue(gConn, 1, name, index)))
            continue;
        if (!o->property("untranslated").toBool())
            unmarked << name;
    }
    QCOMPARE(unmarked, QStringList());
    // Marked as they are drawn, the buttons that cannot be pressed now (the
    // traffic tab's Validate with a validated set) included; the tariff
    // tab's buttons alike.
    QVERIFY(!f.main->findChild<QPushButton*>("cmdTEValidate")->isEnabled());
    QStringList notRed;
    for (QWidget* w : f.main->findChildren<QWidget*>()) {
        if (!w->property("untranslated").toBool() || !(qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)))
            continue;
        // An enabled widget is expected to use kUntranslatedColour, a disabled one
        // kUntranslatedDisabledColour.
        const QColor expected = w->isEnabled() ? qorTrans::kUntranslatedColour : qorTrans::kUntranslatedDisabledColour;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            // An enabled widget is checked in the Active and Inactive groups, a disabled one only
            // in Disabled.
            if ((group == QPalette::Disabled) == w->isEnabled())
                continue;
            const QPalette::ColorRole role =
                qobject_cast<QAbstractButton*>(w) ? QPalette::ButtonText : QPalette::WindowText;
            if (w->palette().color(group, role) != expected)
                notRed << w->objectName();
        }
    }
    // A widget wrong in both Active and Inactive would be listed twice, so duplicates are removed
    // before comparing.
    notRed.removeDuplicates();
    QCOMPARE(notRed, QStringList());
    for (const char* name : {"cmdTSCompTar", "cmdTSSim", "cmdTSRebalance", "cmdTSCurPrice", "cmdTSReport"}) {
        auto* button = f.main->findChild<QPushButton*>(QString::fromLatin1(name));
        QVERIFY2(button->property("untranslated").toBool(), name);
        // The palette alone is not enough here: the tariff buttons' drawn text must use exactly
        // one colour, the untranslated one.
        QVERIFY2(DrawnTextColours(button) == QList<QColor>{qorTrans::kUntranslatedColour}, name);
    }
    qorModule::gLangID = 1;
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
