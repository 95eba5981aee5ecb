// A figure typed in the main window is taken whatever takes the focus away:
// a click on another tab, a menu command chosen by mouse or keyboard, a
// button. Taken means stored when the box accepts it, or refused with its
// message, the focus back in the box and nothing done (the page stays, the
// command does not run); a box that says why as it is taken (emptied, it
// gets its figure back) stops that click, and the next one acts. Driven
// through the real widgets of the shown, active window with mouse clicks
// and keys.

#include "ShellFixture.h"

#include "FormDriver.h"
#include "GoldenStudy.h"
#include "jexTxtDbl.h"
#include "modUtility.h"
#include "qorMessages.h"
#include "qorModule.h"

#include <QMenu>
#include <QMenuBar>
#include <QTabBar>

using namespace qorSession;

namespace {

constexpr int kSession = 3;

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

void showActive(ShellFixture& f)
{
    f.main->show();
    settle();
    f.main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.main));
    settle();
    f.env.ui.clear();
}

// A session of its own with the traffic method given (0: typed in), its
// urban and interurban traffic stored, shown in the active main window.
void showSession(ShellFixture& f, int method = 0)
{
    QVERIFY(f.env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_STATUS, SE_YEAR, SE_COUNTRYID, SE_TRAFFIC, "
                       "SE_ACCOUNTANCY, SE_PERCURB, SE_PERCPROVINCE, SE_PERCDBLTRAN, SE_VALIDUC) "
                       "VALUES (?, 'Study', 0, 2004, 216, ?, 2, 40, 20, 35, 1)",
                       {kSession, method}));
    for (int service : {1, 2})
        QVERIFY(f.env.exec("INSERT INTO TRAFFICVOLUME (TV_SESID, TV_METHOD, TV_SERVID, TV_AMOUNT, TV_AMOUNT_EQ) "
                           "VALUES (?, ?, ?, 1001000, 0)",
                           {kSession, method, service}));
    SetSession(kSession);
    showActive(f);
}

QVariant stored(ShellFixture& f, int service, int session = kSession, int method = 0)
{
    return f.env.scalar("SELECT TV_AMOUNT FROM TRAFFICVOLUME WHERE TV_SESID = ? AND TV_METHOD = ? AND TV_SERVID = ?",
                        {session, method, service});
}

// The user clicks into a box and types over what it holds; no Tab.
void typeIn(QLineEdit* box, const QString& text)
{
    QTest::mouseClick(box, Qt::LeftButton);
    settle();
    QVERIFY(box->hasFocus());
    box->selectAll();
    QTest::keyClicks(box, text);
    QCOMPARE(box->text(), text);
}

QTabBar* tabs(ShellFixture& f)
{
    return f.main->findChild<QTabBar*>("tabMain");
}

void clickTab(ShellFixture& f, int tab)
{
    QTabBar* bar = tabs(f);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab - 1).center());
    settle();
}

// Opens a menu of the menu bar by a click on its title, then clicks one of
// its items.
void chooseByMouse(ShellFixture& f, const char* menu, const char* item)
{
    auto* bar = f.main->findChild<QMenuBar*>("mbrMain");
    auto* m = f.main->findChild<QMenu*>(QString::fromLatin1(menu));
    auto* a = f.main->findChild<QAction*>(QString::fromLatin1(item));
    QVERIFY(bar && m && a);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(m->menuAction()).center());
    QVERIFY(QTest::qWaitFor([m] { return m->isVisible(); }, 2000));
    settle();
    QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(a).center());
    settle();
}

// Opens a menu of the menu bar with Alt and its letter, then chooses an item
// by its letter.
void chooseByKeyboard(ShellFixture& f, const char* menu, const char* item)
{
    auto* m = f.main->findChild<QMenu*>(QString::fromLatin1(menu));
    auto* a = f.main->findChild<QAction*>(QString::fromLatin1(item));
    QVERIFY(m && a);
    const QKeySequence title = QKeySequence::mnemonic(m->title());
    const QKeySequence letter = QKeySequence::mnemonic(a->text());
    QVERIFY2(!title.isEmpty() && !letter.isEmpty(), "the menu and its item have keyboard letters");
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    QTest::keyClick(focused, Qt::Key(title[0].key()), Qt::AltModifier);
    QVERIFY(QTest::qWaitFor([m] { return m->isVisible(); }, 2000));
    settle();
    QTest::keyClick(m, Qt::Key(letter[0].key()));
    settle();
}

// The Save As dialog as the user fills it: a name, OK.
void answerSaveAs(ShellFixture& f, const QString& name)
{
    f.env.ui.formHandlers["frmSaveAsSession"] = [name](const QString&, const QVariantMap&) {
        gNewSessionName = name;
        return 1;
    };
}

QVariant sessionNamed(ShellFixture& f, const QString& name)
{
    return f.env.scalar("SELECT SE_ID FROM T_SESSION WHERE SE_NAME = ?", {name});
}

} // namespace

class TestTypingTaken : public QObject {
    Q_OBJECT
private slots:
    void figureTakenBeforeTheTabChanges_data();
    void figureTakenBeforeTheTabChanges();
    void refusedFigureKeepsThePage();
    void figureTakenBeforeAMenuCommand_data();
    void figureTakenBeforeAMenuCommand();
    void figureTakenBeforeAButton_data();
    void figureTakenBeforeAButton();
    void percentageTakenBeforeTheTabChanges();
    void refusedPercentageStopsEachClick_data();
    void refusedPercentageStopsEachClick();
    void emptiedBoxStopsOneClick_data();
    void emptiedBoxStopsOneClick();
    void unitCostsComeFromTheTypedFigure();
    void figureTakenBeforeTheWindowCloses();
};

void TestTypingTaken::figureTakenBeforeTheTabChanges_data()
{
    QTest::addColumn<int>("service");
    QTest::addColumn<int>("tab");
    QTest::newRow("urban, then Cost of Elements") << 1 << 2;
    QTest::newRow("interurban, then Unit Costs") << 2 << 3;
    QTest::newRow("urban, then Tariffs") << 1 << 4;
}

void TestTypingTaken::figureTakenBeforeTheTabChanges()
{
    QFETCH(int, service);
    QFETCH(int, tab);
    ShellFixture f;
    showSession(f);
    QLineEdit* box = f.main->TrafficBox(service);
    typeIn(box, "5555");
    clickTab(f, tab);
    QCOMPARE(stored(f, service).toDouble(), 5555.0);
    QCOMPARE(f.main->CurrentTab(), tab);
    // The box shows what is stored when the user comes back.
    clickTab(f, 1);
    QCOMPARE(box->text(), QStringLiteral("5,555"));
}

void TestTypingTaken::refusedFigureKeepsThePage()
{
    ShellFixture f;
    showSession(f);
    QLineEdit* box = f.main->TrafficBox(1);
    typeIn(box, "abc");
    clickTab(f, 2);
    QCOMPARE(f.env.ui.messages(), TestEnv::messageTexts({qorMsg::kNotANumber}));
    QCOMPARE(f.main->CurrentTab(), 1);
    QCOMPARE(tabs(f)->currentIndex(), 0);
    QVERIFY(box->isVisible());
    QVERIFY(box->hasFocus());
    QCOMPARE(stored(f, 1).toDouble(), 1001000.0);
}

void TestTypingTaken::figureTakenBeforeAMenuCommand_data()
{
    QTest::addColumn<bool>("byMouse");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<long>("refusal"); // 0: the figure is taken
    QTest::newRow("mouse, a figure") << true << "4444" << 0L;
    QTest::newRow("mouse, no number") << true << "abc" << qorMsg::kNotANumber;
    QTest::newRow("keyboard, a figure") << false << "4444" << 0L;
    QTest::newRow("keyboard, negative") << false << "-5" << qorMsg::kNegativeTrafficAmount;
}

// Session > Save As: the copy and the source hold the figure typed just
// before; a refused figure runs no command. Either way the menus are closed
// and the user is back in the box.
void TestTypingTaken::figureTakenBeforeAMenuCommand()
{
    QFETCH(bool, byMouse);
    QFETCH(QString, typed);
    QFETCH(long, refusal);
    ShellFixture f;
    showSession(f);
    answerSaveAs(f, "Copy");
    QLineEdit* box = f.main->TrafficBox(2);
    typeIn(box, typed);
    if (byMouse)
        chooseByMouse(f, "mnuSession", "mnuSaveas");
    else
        chooseByKeyboard(f, "mnuSession", "mnuSaveas");
    const QVariant copy = sessionNamed(f, "Copy");
    if (refusal == 0) {
        QCOMPARE(f.env.ui.messages(), QStringList());
        QVERIFY(!copy.isNull());
        QCOMPARE(stored(f, 2).toDouble(), typed.toDouble());
        QCOMPARE(stored(f, 2, copy.toInt()).toDouble(), typed.toDouble());
    } else {
        QCOMPARE(f.env.ui.messages(), TestEnv::messageTexts({refusal}));
        QVERIFY(!f.env.ui.forms().contains("frmSaveAsSession"));
        QVERIFY(copy.isNull());
        QCOMPARE(stored(f, 2).toDouble(), 1001000.0);
    }
    settle();
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(QApplication::focusWidget(), box);
}

void TestTypingTaken::figureTakenBeforeAButton_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    QTest::newRow("a figure") << "4444" << true;
    QTest::newRow("no number") << "abc" << false;
}

// Validate copies the commercial-data method's figures as the validated
// ones: a figure typed and not left is among them, or Validate does not run.
void TestTypingTaken::figureTakenBeforeAButton()
{
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    ShellFixture f;
    showSession(f, 3);
    QLineEdit* box = f.main->TrafficBox(3);
    QVERIFY(box->isEnabled());
    typeIn(box, typed);
    QTest::mouseClick(f.main->findChild<QPushButton*>("cmdTEValidate"), Qt::LeftButton);
    settle();
    if (taken) {
        QCOMPARE(f.env.ui.messages(), QStringList());
        QCOMPARE(stored(f, 3, kSession, 3).toDouble(), 4444.0);
        QCOMPARE(stored(f, 3, kSession, 0).toDouble(), 4444.0);
    } else {
        QCOMPARE(f.env.ui.messages(), TestEnv::messageTexts({qorMsg::kNotANumber}));
        QCOMPARE(f.env.count("TRAFFICVOLUME", "TV_METHOD = 0"), 0);
        QCOMPARE(QApplication::focusWidget(), box);
    }
}

void TestTypingTaken::percentageTakenBeforeTheTabChanges()
{
    ShellFixture f;
    showSession(f);
    typeIn(f.main->ParameterBox("jexTEPercUrb"), "55");
    clickTab(f, 2);
    QCOMPARE(f.env.scalar("SELECT SE_PERCURB FROM T_SESSION WHERE SE_ID = ?", {kSession}).toDouble(), 55.0);
    QCOMPARE(f.main->CurrentTab(), 2);
}

void TestTypingTaken::refusedPercentageStopsEachClick_data()
{
    QTest::addColumn<bool>("realBoxes");
    QTest::newRow("modal boxes") << true;
    QTest::newRow("seam") << false;
}

// "-5" in a percentage box, then Generate Report twice and another tab: the
// range message each time, no report, the button not left down, the page
// kept, the box still showing what was typed (never as if taken) and the
// stored share unchanged.
void TestTypingTaken::refusedPercentageStopsEachClick()
{
    QFETCH(bool, realBoxes);
    ShellFixture f;
    // The report's button shows while a report of that name is built in.
    qorForms::Register("TrafficReport", [] { return new TalvenForm; });
    f.main->UpdateMenus();
    showSession(f);
    jexTxtDbl* box = f.main->ParameterBox("jexTEPercDbl");
    auto* report = f.main->findChild<QPushButton*>("cmdTEGenRep");
    QVERIFY(box && report);
    typeIn(box, "-5");
    f.env.ui.realModalBoxes = realBoxes;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        UserClick(f.env.ui, report);
        QCOMPARE(f.env.ui.kinds(), QStringList(attempt, QStringLiteral("MsgBox")));
        QCOMPARE(f.env.ui.messages(), TestEnv::messageTexts(QList<long>(attempt, qorMsg::kPercentRange)));
        QVERIFY2(!report->isDown(), "the button was left pressed");
        QCOMPARE(box->text(), QStringLiteral("-5"));
        QTRY_COMPARE(f.main->focusWidget(), box);
    }
    // A click on another tab (which takes no focus) is one more attempt.
    clickTab(f, 2);
    QCOMPARE(f.env.ui.messages(), TestEnv::messageTexts(QList<long>(3, qorMsg::kPercentRange)));
    QCOMPARE(f.main->CurrentTab(), 1);
    QCOMPARE(box->text(), QStringLiteral("-5"));
    QCOMPARE(f.env.scalar("SELECT SE_PERCDBLTRAN FROM T_SESSION WHERE SE_ID = ?", {kSession}).toDouble(), 35.0);
    // Mended, the click is the button's.
    f.env.ui.realModalBoxes = false;
    box->selectAll();
    QTest::keyClicks(box, "5");
    UserClick(f.env.ui, report);
    QCOMPARE(f.env.ui.forms(), QStringList{"TrafficReport"});
    QCOMPARE(f.env.scalar("SELECT SE_PERCDBLTRAN FROM T_SESSION WHERE SE_ID = ?", {kSession}).toDouble(), 5.0);
}

void TestTypingTaken::emptiedBoxStopsOneClick_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("stored"); // what holds the box's figure
    QTest::addColumn<bool>("onTab");     // a click on the Cost of Elements tab, or on Generate Report
    QTest::addColumn<bool>("realBoxes");
    const QString percentage = "SELECT SE_PERCDBLTRAN FROM T_SESSION WHERE SE_ID = 3";
    const QString urban = "SELECT TV_AMOUNT FROM TRAFFICVOLUME WHERE TV_SESID = 3 AND TV_SERVID = 1";
    for (const bool real : {true, false}) {
        const char* way = real ? "modal boxes" : "seam";
        QTest::addRow("double transit, Generate Report, %s", way) << "jexTEPercDbl" << percentage << false << real;
        QTest::addRow("urban traffic, Generate Report, %s", way) << "txtTEUrban" << urban << false << real;
        QTest::addRow("double transit, a tab, %s", way) << "jexTEPercDbl" << percentage << true << real;
        QTest::addRow("urban traffic, a tab, %s", way) << "txtTEUrban" << urban << true << real;
    }
}

// A box emptied, then Generate Report or another tab: the box says so and
// gets its figure back, and that click goes no further (no report, the
// button not left down, the page kept); the next one acts, with nothing
// more said.
void TestTypingTaken::emptiedBoxStopsOneClick()
{
    QFETCH(QString, box);
    QFETCH(QString, stored);
    QFETCH(bool, onTab);
    QFETCH(bool, realBoxes);
    ShellFixture f;
    qorForms::Register("TrafficReport", [] { return new TalvenForm; });
    f.main->UpdateMenus();
    showSession(f);
    auto* entry = f.main->findChild<QLineEdit*>(box);
    auto* report = f.main->findChild<QPushButton*>("cmdTEGenRep");
    QVERIFY(entry && report);
    const auto click = [&] {
        if (onTab)
            UserClick(f.env.ui, tabs(f), tabs(f)->tabRect(1).center());
        else
            UserClick(f.env.ui, report);
    };
    const double before = f.env.scalar(stored).toDouble();
    QVERIFY(EmptyBox(entry));
    f.env.ui.realModalBoxes = realBoxes;
    f.env.ui.clear();
    const QString said = TestEnv::messageTexts({qorMsg::kNotANumber}).constFirst();

    click();
    QCOMPARE(f.env.ui.kinds(), QStringList{"MsgBox"});
    QCOMPARE(f.env.ui.messages(), QStringList{said});
    QVERIFY2(!report->isDown(), "the button was left pressed");
    QCOMPARE(f.main->CurrentTab(), 1);
    QCOMPARE(modUtility::ParseNumber(entry->text()), before);

    click();
    QVERIFY2(!report->isDown(), "the button was left pressed");
    QCOMPARE(f.env.ui.forms(), onTab ? QStringList() : QStringList{"TrafficReport"});
    QCOMPARE(f.main->CurrentTab(), onTab ? 2 : 1);
    QCOMPARE(f.env.ui.messages(), QStringList{said});
    QCOMPARE(f.env.scalar(stored).toDouble(), before);
}

// The unit costs the Unit Costs tab computes come from the figure typed just
// before its tab was clicked.
void TestTypingTaken::unitCostsComeFromTheTypedFigure()
{
    ShellFixture f;
    golden::loadInputs(f.env);
    golden::loadDistribution(f.env);
    golden::loadTrafficEq(f.env);
    golden::loadCosts(f.env);
    SetSession(golden::kSession);
    QCOMPARE(gStatus, 2);
    showActive(f);
    const auto unitCosts = [&f] {
        return f.env.rows("SELECT UC_SERVID, UC_AMOUNT FROM UNITCOST WHERE UC_SESID = ? ORDER BY UC_SERVID",
                          {golden::kSession});
    };
    typeIn(f.main->TrafficBox(2), "7777");
    clickTab(f, 3);
    QCOMPARE(f.main->CurrentTab(), 3);
    QCOMPARE(stored(f, 2, golden::kSession).toDouble(), 7777.0);
    const auto shown = unitCosts();
    QVERIFY(!shown.isEmpty());
    // Computed again from what is stored now: the same.
    QVERIFY(qorModule::computeCostDistrib());
    qorModule::ComputeUnitCost();
    QCOMPARE(unitCosts(), shown);
}

// Closing the window takes the figure as Session > Exit does: stored before
// the question is asked, or refused with the window kept and nothing asked.
void TestTypingTaken::figureTakenBeforeTheWindowCloses()
{
    ShellFixture f;
    frmLogin* login = f.login();
    login->show();
    f.typeLogin("admin", "admin");
    QVERIFY(login->LoggedIn());
    showActive(f);
    QLineEdit* box = f.main->TrafficBox(1);
    QVERIFY(box->isEnabled());

    typeIn(box, "abc");
    QVERIFY(!f.main->close());
    QCOMPARE(f.env.ui.messages(), TestEnv::messageTexts({qorMsg::kNotANumber}));
    QCOMPARE(f.env.ui.count("AskYesNo"), 0);
    QVERIFY(f.main->isVisible());
    settle();
    QCOMPARE(QApplication::focusWidget(), box);

    f.env.ui.clear();
    const int session = gSessionID;
    typeIn(box, "3333");
    // Stored before the question, whatever its answer.
    f.env.ui.yesNoAnswers.enqueue(false);
    QVERIFY(!f.main->close());
    QCOMPARE(f.env.ui.count("AskYesNo"), 1);
    QCOMPARE(f.env.ui.messages(), QStringList());
    QCOMPARE(stored(f, 1, session).toDouble(), 3333.0);
}

QTEST_MAIN(TestTypingTaken)
#include "tst_typingtaken.moc"
