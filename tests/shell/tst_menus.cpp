// The main window's menus: what each item opens, the New sequence, Open, Save
// As and Delete with their outcomes, and the help window.

#include "ShellFixture.h"

#include "GoldenStudy.h"
#include "TermCheck.h"
#include "frmHelp.h"
#include "jexTxtDbl.h"
#include "qorModule_help.h"
#include "qorTransForms.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTabBar>
#include <QTextBrowser>
#include <QUrl>

using namespace qorSession;

namespace {

// Stand-ins for the forms of the other parts of the program, so that their
// items show.
void registerStandIns()
{
    // Registers a factory for each listed form name that is not yet registered, so calling this
    // once per test or data row never registers a name twice; every factory builds a new
    // TalvenForm, which is enough for the menu item to show and for its opening to be recorded.
    for (const char* name :
         {"frmExp", "frmMatrix", "frmCL", "frmTR", "frmCreateLogin", "frmModLogin", "TrafficReport", "TicketReport",
          "ErlangReport", "CDReport", "CostEvalReport", "UnitCostsReport", "TariffReport"})
        if (!qorForms::IsRegistered(QString::fromLatin1(name)))
            qorForms::Register(QString::fromLatin1(name), [] { return new TalvenForm; });
}

// Finds a main-window action by object name; a missing name ends the whole test run through qFatal
// instead of failing only the current row.
QAction* action(ShellFixture& f, const char* name)
{
    auto* a = f.main->findChild<QAction*>(QString::fromLatin1(name));
    if (!a)
        qFatal("no action %s", name);
    return a;
}

// Text of the status bar label pnlMStatus1, which the tests expect to read as the user name, " - "
// and the current session's name, for example "ann - Fresh".
QString statusText(ShellFixture& f)
{
    return f.main->findChild<QLabel*>("pnlMStatus1")->text();
}

// Text of a header line edit of the main window, looked up by its object name.
QString headerText(ShellFixture& f, const char* box)
{
    return f.main->findChild<QLineEdit*>(QString::fromLatin1(box))->text();
}

// Every table that holds rows of a session, found by its session column.
QStringList sessionColumns(const TestEnv& env)
{
    QStringList out;
    for (const QVariantList& t : env.rows("SELECT name FROM sqlite_master WHERE type = 'table'"))
        for (const QVariantList& c : env.rows("SELECT name FROM pragma_table_info(?)", {t.first().toString()}))
            if (c.first().toString().endsWith("_SESID", Qt::CaseInsensitive))
                out << t.first().toString() + "." + c.first().toString();
    return out;
}

// Adds up the rows of a session in every table that sessionColumns finds, plus its own T_SESSION
// row; T_SESSION is counted apart because its key column SE_ID does not end in _SESID. A result of
// 0 means nothing of the session is left.
int rowsOfSession(const TestEnv& env, int id)
{
    int n = 0;
    for (const QString& tc : sessionColumns(env)) {
        // Each entry is "table.column", so parts[0] is the table and parts[1] the column of the
        // condition.
        const QStringList parts = tc.split('.');
        n += env.count(parts[0], parts[1] + " = " + QString::number(id));
    }
    return n + env.count("T_SESSION", "SE_ID = " + QString::number(id));
}

// A help page of language 1 in the test's own help folder.
QString writeHelpPage(const TestEnv& env, const QString& name, const QString& body)
{
    // Pages go under help/1/ in the test's own directory, and mkpath creates that folder when it
    // is missing.
    const QString folder = env.dir() + "/help/1/";
    QDir().mkpath(folder);
    QFile file(folder + name);
    // An empty string is returned when the file cannot be opened for writing.
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // A minimal HTML page whose title is the file name; it is UTF-8 encoded before writing.
    file.write(("<html><head><title>" + name + "</title></head><body>" + body + "</body></html>").toUtf8());
    // The returned path is the one built above, which the tests turn into a file URL to compare
    // with what the help window shows.
    return file.fileName();
}

// Points the global help path at the test's help folder, saves that path as a setting, and only
// then selects the help file for language 1, so the choice is made with the new path already set.
void useHelpFolder(const TestEnv& env)
{
    qorModule::gHelpPath = env.dir() + "/help/";
    qorSettings::SaveSetting(QLatin1String(qorSettings::kHelpPath), qorModule::gHelpPath);
    qorTrans::SetHelpFile(qorTrans::HelpFileFor(1));
}

} // namespace

// Each private slot is one test run by QTest, and each _data slot supplies the rows for the test
// of the same name; every test builds its own ShellFixture, while some globals, such as the help
// path and the language id, are set back by hand at the end of the tests that change them.
class TestMenus : public QObject {
    Q_OBJECT
private slots:
    void itemsOpenTheirForms_data();
    void itemsOpenTheirForms();
    void newMakesTheSessionCurrent();
    void cancelledNewChangesNothing();
    void openAndSaveAs_data();
    void openAndSaveAs();
    void deletingTheCurrentSession();
    void deleteCancelledOrNothingToDelete_data();
    void deleteCancelledOrNothingToDelete();
    void cancelDuringTheWorkKeepsTheCurrentSession_data();
    void cancelDuringTheWorkKeepsTheCurrentSession();
    void ctrlXCutsInABoxAndExitsElsewhere();
    void helpWithoutAFile_data();
    void helpWithoutAFile();
    void helpShowsTheContentsPage();
    void helpWindowWalksItsPages();
    void menusFromTheKeyboard_data();
    void menusFromTheKeyboard();
};

void TestMenus::itemsOpenTheirForms_data()
{
    // item is the action's object name, form is the form expected to open, mode is compared with
    // the title the recorded show event carries (empty for forms opened without a mode), and modal
    // is whether it must open modally.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("modal");
    QTest::newRow("Export Import") << "mnuExport"
                                   << "frmExp"
                                   << "" << true;
    QTest::newRow("Session settings") << "mnuSessSettings"
                                      << "frmGetSesName"
                                      << "UPDATE" << true;
    QTest::newRow("Cost Matrix") << "mnuCost"
                                 << "frmMatrix"
                                 << "REPMAT" << true;
    QTest::newRow("Change language") << "mnuLangChange"
                                     << "frmCL"
                                     << "" << false;
    QTest::newRow("Translation") << "mnuTranslation"
                                 << "frmTR"
                                 << "" << false;
    QTest::newRow("Create Login") << "mnuCreate"
                                  << "frmCreateLogin"
                                  << "" << false;
    QTest::newRow("Manage Login") << "mnuModify"
                                  << "frmModLogin"
                                  << "" << false;
    QTest::newRow("About") << "mnuAbout"
                           << "frmAbout"
                           << "" << true;
    QTest::newRow("Traffic report") << "mnuTraffic"
                                    << "TrafficReport"
                                    << "" << true;
    QTest::newRow("Tickets report") << "mnuList"
                                    << "TicketReport"
                                    << "" << true;
    QTest::newRow("Erlang report") << "mnuTrafficErl"
                                   << "ErlangReport"
                                   << "" << true;
    QTest::newRow("Cost distribution report") << "mnuCDM"
                                              << "CDReport"
                                              << "" << true;
    QTest::newRow("Cost evaluation report") << "mnuACData"
                                            << "CostEvalReport"
                                            << "" << true;
    QTest::newRow("Unit costs report") << "mnuUnitCosts"
                                       << "UnitCostsReport"
                                       << "" << true;
    QTest::newRow("Tariffs report") << "mnuTariffs"
                                    << "TariffReport"
                                    << "" << true;
}

void TestMenus::itemsOpenTheirForms()
{
    QFETCH(QString, item);
    QFETCH(QString, form);
    QFETCH(QString, mode);
    QFETCH(bool, modal);
    // A fresh fixture for each data row, so no form or event from an earlier row is seen; the
    // forms of the other parts are registered after it is built.
    ShellFixture f;
    registerStandIns();
    // Administrator rights are set before the action is looked up, so the login and translation
    // items are visible too.
    f.main->SetAdministrator(true);
    QAction* a = action(f, qPrintable(item));
    QVERIFY(a->isVisible());
    a->trigger();
    // Exactly one form must have been shown, the one of this row.
    QCOMPARE(f.env.ui.forms(), QStringList{form});
    const UIEvent& shown = f.env.ui.events.last();
    QCOMPARE(shown.title, mode);
    QCOMPARE(shown.modal, modal);
    // The form must be opened without properties and without any message along the way.
    QVERIFY(shown.properties.isEmpty());
    QVERIFY(f.env.ui.messages().isEmpty());
}

void TestMenus::newMakesTheSessionCurrent()
{
    ShellFixture f;
    gUserName = "ann";
    SetSession(1);
    // Answers the session-name dialog only in mode NEW, filling the new session's header and name
    // as the dialog would and returning 1 for accepted; any other mode returns 0.
    f.env.ui.formHandlers["frmGetSesName"] = [](const QString& mode, const QVariantMap&) {
        if (mode != "NEW")
            return 0;
        NewSessionHeader h;
        h.name = "Fresh";
        h.opName = "Helvetel";
        h.countryId = 216;
        h.year = 2005;
        h.gcc = 1.5;
        h.traffic = 0;
        h.accountancy = 1;
        gNewSessionHeader = h;
        gNewSessionName = h.name;
        return 1;
    };
    // An exchange rate for the header's country 216 and year 2005, so the rate box can be checked
    // against 1.25 after the new session is loaded.
    QVERIFY(f.env.exec("INSERT INTO FXRATE (FX_COUNTRY, FX_YEAR, FX_RATE) VALUES (216, 2005, 1.25)"));
    const int sessionsBefore = f.env.count("T_SESSION");
    action(f, "mnuNew")->trigger();

    QCOMPARE(f.env.count("T_SESSION"), sessionsBefore + 1);
    // The new session is found by its name; an id above 1 shows it is not the base session.
    const int id = f.env.scalar("SELECT SE_ID FROM T_SESSION WHERE SE_NAME = 'Fresh'").toInt();
    QVERIFY(id > 1);
    QCOMPARE(gSessionID, id);
    // The new session gets 16 traffic volume rows, and all 16 have method 0 and amount 0.
    QCOMPARE(f.env.count("TRAFFICVOLUME", QStringLiteral("TV_SESID = %1").arg(id)), 16);
    QCOMPARE(f.env.count("TRAFFICVOLUME", QStringLiteral("TV_SESID = %1 AND TV_METHOD = 0 AND TV_AMOUNT = 0").arg(id)),
             16);
    // The cached fields are the new session's.
    QCOMPARE(gTrafficMethod, 0);
    QCOMPARE(gAccountancy, 1);
    // The window shows it: status bar, header, accountancy and traffic.
    QCOMPARE(statusText(f), QStringLiteral("ann - Fresh"));
    QCOMPARE(headerText(f, "txtMOperName"), QStringLiteral("Helvetel"));
    QCOMPARE(headerText(f, "txtMYear"), QStringLiteral("2005"));
    QCOMPARE(headerText(f, "txtMCountry"), GetCountryName(216));
    QCOMPARE(f.main->findChild<jexTxtDbl*>("jexMRate")->RawValue(), 1.25);
    // Of the optCEAcc radio buttons, only the one whose index property is 1 must be checked,
    // matching accountancy = 1 in the header.
    for (QRadioButton* b : f.main->findChildren<QRadioButton*>("optCEAcc"))
        QCOMPARE(b->isChecked(), b->property("index").toInt() == 1);
    // With every new traffic amount at 0, the traffic box 5 shows "0".
    QCOMPARE(f.main->TrafficBox(5)->text(), QStringLiteral("0"));
    // The method box shows term index 0 of txtMethod, matching traffic method 0.
    QCOMPARE(headerText(f, "txtTEMethod"), qorTrans::GetTermValue(gConn, 1, "txtMethod", 0));
    QVERIFY(f.env.ui.messages().isEmpty());
}

// The dialog returns 0 in any mode, as when the user cancels New.
void TestMenus::cancelledNewChangesNothing()
{
    ShellFixture f;
    gUserName = "ann";
    SetSession(1);
    f.env.ui.formHandlers["frmGetSesName"] = [](const QString&, const QVariantMap&) { return 0; };
    const QString status = statusText(f);
    const int sessions = f.env.count("T_SESSION");
    const int traffic = f.env.count("TRAFFICVOLUME");
    action(f, "mnuNew")->trigger();
    // The dialog is the only form opened, and the session count, the traffic rows, the current
    // session, the status bar and the header all keep their earlier values.
    QCOMPARE(f.env.ui.forms(), QStringList{"frmGetSesName"});
    QCOMPARE(f.env.count("T_SESSION"), sessions);
    QCOMPARE(f.env.count("TRAFFICVOLUME"), traffic);
    QCOMPARE(gSessionID, 1);
    QCOMPARE(statusText(f), status);
    QCOMPARE(headerText(f, "txtMCountry"), GetCountryNamefromSes(1));
}

void TestMenus::openAndSaveAs_data()
{
    // ok says whether the dialog is accepted; current is the name of the session expected
    // afterwards, for example "Copy" after an accepted Save As and "Mine" after any cancel.
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("current"); // the session's name afterwards
    QTest::newRow("Open: OK") << "mnuOpen" << true << "Other";
    QTest::newRow("Open: Cancel") << "mnuOpen" << false << "Mine";
    QTest::newRow("Save As: OK") << "mnuSaveas" << true << "Copy";
    QTest::newRow("Save As: Cancel") << "mnuSaveas" << false << "Mine";
}

void TestMenus::openAndSaveAs()
{
    QFETCH(QString, item);
    QFETCH(bool, ok);
    QFETCH(QString, current);
    ShellFixture f;
    gUserName = "ann";
    f.addSession(3, "Mine");
    f.addSession(4, "Other");
    SetSession(3);
    // The Open dialog selects session 4 by finding its index in gSessionList, or leaves -1 when it
    // is not listed, and reports ok through both gDialogOK and its return value.
    f.env.ui.formHandlers["frmOpenSession"] = [ok](const QString&, const QVariantMap&) {
        gDialogOK = ok;
        gSelectedIndex = -1;
        for (int i = 0; i < gSessionList.size(); ++i)
            if (gSessionList[i].id == 4)
                gSelectedIndex = i;
        return ok ? 1 : 0;
    };
    // The Save As dialog gives the name "Copy" when accepted and an empty name when cancelled.
    f.env.ui.formHandlers["frmSaveAsSession"] = [ok](const QString&, const QVariantMap&) {
        gNewSessionName = ok ? QStringLiteral("Copy") : QString();
        return ok ? 1 : 0;
    };
    const int sessions = f.env.count("T_SESSION");
    // Both dialogs are installed, but only the one behind this row's item opens.
    action(f, qPrintable(item))->trigger();
    QCOMPARE(GetSessionName(gSessionID), current);
    QCOMPARE(statusText(f), "ann - " + current);
    // Only an accepted Save As adds a session row; Open and every cancel leave the count as it
    // was.
    QCOMPARE(f.env.count("T_SESSION"), sessions + (item == "mnuSaveas" && ok ? 1 : 0));
}

void TestMenus::deletingTheCurrentSession()
{
    ShellFixture f;
    gUserName = "ann";
    // Loads the golden study's inputs, distribution, traffic equivalents, costs and unit costs, so
    // the session to delete has rows in many tables.
    golden::loadInputs(f.env);
    golden::loadDistribution(f.env);
    golden::loadTrafficEq(f.env);
    golden::loadCosts(f.env);
    golden::loadUnitCosts(f.env);
    SetSession(golden::kSession);
    // A second session with one traffic row, which the delete must leave alone.
    f.addSession(3, "Kept");
    // The five values follow the table's column order, the first being the session id 3.
    QVERIFY(f.env.exec("INSERT INTO TRAFFICVOLUME VALUES (3, 0, 1, 10, 10)"));
    // More than 50 rows make sure the delete has to clear many tables, not only T_SESSION.
    QVERIFY(rowsOfSession(f.env, golden::kSession) > 50);
    // The delete dialog selects the golden session and accepts.
    f.env.ui.formHandlers["frmDeleteSession"] = [](const QString&, const QVariantMap&) {
        for (int i = 0; i < gSessionList.size(); ++i)
            if (gSessionList[i].id == golden::kSession)
                gSelectedIndex = i;
        gDialogOK = true;
        return 1;
    };
    action(f, "mnuDelSession")->trigger();
    // The base session is current, and nothing is left of the deleted one.
    QCOMPARE(gSessionID, 1);
    QCOMPARE(statusText(f), "ann - " + GetSessionName(1));
    QCOMPARE(headerText(f, "txtMCountry"), GetCountryNamefromSes(1));
    QCOMPARE(rowsOfSession(f.env, golden::kSession), 0);
    // The other session's single traffic row survives.
    QCOMPARE(f.env.count("TRAFFICVOLUME", "TV_SESID = 3"), 1);
    QVERIFY(f.env.ui.messages().isEmpty());
}

void TestMenus::deleteCancelledOrNothingToDelete_data()
{
    // otherSession adds session 3 and makes it current; without it only the base session 1 exists
    // and is current, and the delete dialog is not expected to open at all.
    QTest::addColumn<bool>("otherSession");
    QTest::addColumn<bool>("dialogShown");
    QTest::newRow("-1: cancelled") << true << true;
    QTest::newRow("0: nothing to delete") << false << false;
}

void TestMenus::deleteCancelledOrNothingToDelete()
{
    QFETCH(bool, otherSession);
    QFETCH(bool, dialogShown);
    ShellFixture f;
    if (otherSession) {
        f.addSession(3, "Kept");
        QVERIFY(f.env.exec("INSERT INTO TRAFFICVOLUME VALUES (3, 0, 1, 10, 10)"));
    }
    SetSession(otherSession ? 3 : 1);
    const int current = gSessionID;
    // Sets a selection but cancels, so a selected index alone must not lead to deleting anything.
    f.env.ui.formHandlers["frmDeleteSession"] = [](const QString&, const QVariantMap&) {
        gSelectedIndex = 0;
        gDialogOK = false;
        return 0;
    };
    const int sessions = f.env.count("T_SESSION");
    const int traffic = f.env.count("TRAFFICVOLUME");
    action(f, "mnuDelSession")->trigger();
    // The dialog opens only when there is another session; in both rows the current session and
    // the row counts stay the same.
    QCOMPARE(f.env.ui.forms(), dialogShown ? QStringList{"frmDeleteSession"} : QStringList());
    QCOMPARE(gSessionID, current);
    QCOMPARE(f.env.count("T_SESSION"), sessions);
    QCOMPARE(f.env.count("TRAFFICVOLUME"), traffic);
}

void TestMenus::cancelDuringTheWorkKeepsTheCurrentSession_data()
{
    // Both items run step by step with progress reports, and each is cancelled partway.
    QTest::addColumn<QString>("item");
    QTest::newRow("Save As") << "mnuSaveas";
    QTest::newRow("Delete") << "mnuDelSession";
}

void TestMenus::cancelDuringTheWorkKeepsTheCurrentSession()
{
    QFETCH(QString, item);
    ShellFixture f;
    gUserName = "ann";
    f.addSession(3, "Mine");
    f.addSession(4, "Other");
    // Session 3 gets one traffic row and three ticket rows, one in data set 7 and two in data set
    // 8, so the tickets are worked in two data sets.
    QVERIFY(f.env.exec("INSERT INTO TRAFFICVOLUME VALUES (3, 0, 1, 10, 10)"));
    QVERIFY(f.env.exec("INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID, TT_CURLOC, TT_CALLERLOC, TT_RECEIVLOC) "
                       "VALUES (3, 7, 'Capital', 'A', 'B'), (3, 8, 'North', 'C', 'D'), (3, 8, 'North', 'D', 'C')"));
    SetSession(3);
    const QString status = statusText(f);
    // Save As is accepted with the name "Copy", and the delete dialog selects session 3 and
    // accepts, so each item really starts its work.
    f.env.ui.formHandlers["frmSaveAsSession"] = [](const QString&, const QVariantMap&) {
        gNewSessionName = QStringLiteral("Copy");
        return 1;
    };
    f.env.ui.formHandlers["frmDeleteSession"] = [](const QString&, const QVariantMap&) {
        for (int i = 0; i < gSessionList.size(); ++i)
            if (gSessionList[i].id == 3)
                gSelectedIndex = i;
        gDialogOK = true;
        return 1;
    };
    const int sessions = f.env.count("T_SESSION");
    // Row counts taken before the work, to be compared after the cancel.
    const int rows = rowsOfSession(f.env, 3);
    // Cancel on the tickets' second data set.
    f.env.ui.cancelAtStep = 19;
    action(f, qPrintable(item))->trigger();

    // The work stops at the cancelled step: exactly 19 progress steps are recorded, none after it.
    QCOMPARE(f.env.ui.progressSteps.size(), 19);
    QCOMPARE(gSessionID, 3);
    QCOMPARE(statusText(f), status);
    QCOMPARE(headerText(f, "txtMCountry"), GetCountryNamefromSes(3));
    // Neither a copy from Save As nor any loss from Delete is left behind, and no message is
    // shown.
    QCOMPARE(f.env.count("T_SESSION"), sessions);
    QCOMPARE(rowsOfSession(f.env, 3), rows);
    QVERIFY(f.env.ui.messages().isEmpty());
}

void TestMenus::ctrlXCutsInABoxAndExitsElsewhere()
{
    ShellFixture f;
    f.addSession(3, "Study");
    SetSession(3);
    // The window must be active so the key presses reach the widget that has focus.
    f.main->show();
    QVERIFY(QTest::qWaitForWindowActive(f.main));
    QLineEdit* traffic = f.main->TrafficBox(1);
    traffic->setFocus();
    traffic->setText("1234");
    traffic->selectAll();
    // With the text of a traffic box selected, Ctrl+X cuts it: the box empties and the program is
    // not ended.
    QTest::keyClick(traffic, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(traffic->text(), QString());
    QCOMPARE(f.env.ui.count("EndProgram"), 0);
    QVERIFY(f.main->isVisible());
    // Elsewhere it is Exit (before a login: no question).
    f.main->findChild<QTabBar*>("tabMain")->setFocus();
    QTest::keyClick(f.main, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(f.env.ui.count("EndProgram"), 1);
}

void TestMenus::helpWithoutAFile_data()
{
    // named picks between no help file at all and a file name in the help folder that was never
    // written.
    QTest::addColumn<bool>("named");
    QTest::newRow("no help file for the language") << false;
    QTest::newRow("a help file that is nowhere") << true;
}

void TestMenus::helpWithoutAFile()
{
    QFETCH(bool, named);
    ShellFixture f;
    useHelpFolder(f.env);
    // A name that is neither in the help folder nor built in.
    qorTrans::SetHelpFile(named ? qorModule::gHelpPath + "1/NoSuchHelp1.html" : QString());
    action(f, "mnuTariff")->trigger();
    // The only output is message 1072, titled with the main window's caption, which is the frmMain
    // term of language 1; no form opens.
    QCOMPARE(f.env.ui.messages(), QStringList{qorTrans::GetMessage(1072)});
    // Titled with the main window's caption.
    QCOMPARE(f.env.ui.events.last().title, f.main->windowTitle());
    QCOMPARE(f.main->windowTitle(), qorTrans::GetTermValue(gConn, 1, "frmMain", 0));
    QVERIFY(f.env.ui.forms().isEmpty());
    // The global help path is set back so the later tests do not see the test folder.
    qorModule::gHelpPath = "help/";
}

void TestMenus::helpShowsTheContentsPage()
{
    ShellFixture f;
    // The contents page is written before useHelpFolder runs, so the file exists when the help
    // file for language 1 is chosen.
    const QString file = writeHelpPage(f.env, "PriceWright1.html", "<p>Contents of the help</p>");
    useHelpFolder(f.env);
    action(f, "mnuTariff")->trigger();
    QVERIFY(f.env.ui.messages().isEmpty());
    QCOMPARE(f.env.ui.forms(), QStringList{"frmHelp"});
    const UIEvent& shown = f.env.ui.events.last();
    QVERIFY(!shown.modal);
    // The help form opens without modality, and its Contents property is the file URL of the page
    // written above.
    QCOMPARE(shown.properties.value("Contents").toUrl(), QUrl::fromLocalFile(file));

    // The registry's help window shows it.
    QCOMPARE(qorForms::Show("frmHelp", QString(), false, shown.properties), 0);
    auto* help = qobject_cast<frmHelp*>(qorForms::Existing("frmHelp"));
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QVERIFY(help->Browser()->toPlainText().contains("Contents of the help"));
    // The help form is unloaded and the help path set back so neither remains for later tests.
    qorForms::Unload("frmHelp");
    qorModule::gHelpPath = "help/";
}

void TestMenus::helpWindowWalksItsPages()
{
    ShellFixture f;
    // The contents page holds a relative link to wbMain2.html, written next to it in the same
    // folder.
    const QString contents =
        writeHelpPage(f.env, "PriceWright1.html", "<p>Contents</p><a href=\"wbMain2.html\">Costs</a>");
    const QString costs = writeHelpPage(f.env, "wbMain2.html", "<p>The cost tab</p>");
    // Form gives the help window from the registry; the test drives it directly, without the menu.
    auto* help = qobject_cast<frmHelp*>(qorForms::Form("frmHelp"));
    QVERIFY(help);
    help->setContents(QUrl::fromLocalFile(contents));
    help->show();
    auto* back = help->findChild<QPushButton*>("cmdHelpBack");
    auto* forward = help->findChild<QPushButton*>("cmdHelpForward");
    auto* home = help->findChild<QPushButton*>("cmdHelpContents");
    QTextBrowser* browser = help->Browser();
    // Right after setContents there is no history, so Back and Forward are both disabled.
    QVERIFY(!back->isEnabled());
    QVERIFY(!forward->isEnabled());

    // The link, as the browser follows it.
    browser->setSource(browser->source().resolved(QUrl("wbMain2.html")));
    QVERIFY(browser->toPlainText().contains("The cost tab"));
    QCOMPARE(browser->source(), QUrl::fromLocalFile(costs));
    // One step of history enables Back; Back returns to the contents and enables Forward, Forward
    // goes to the cost page again, and the contents button returns to the contents URL.
    QVERIFY(back->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    QVERIFY(browser->toPlainText().contains("Contents"));
    QVERIFY(forward->isEnabled());
    QTest::mouseClick(forward, Qt::LeftButton);
    QVERIFY(browser->toPlainText().contains("The cost tab"));
    QTest::mouseClick(home, Qt::LeftButton);
    QCOMPARE(browser->source(), QUrl::fromLocalFile(contents));

    // A new opening starts again at the contents, without the old history.
    help->setContents(QUrl::fromLocalFile(costs));
    QVERIFY(!back->isEnabled());
    QVERIFY(browser->toPlainText().contains("The cost tab"));

    // One window, translated.
    QCOMPARE(qorForms::Form("frmHelp"), help);
    QCOMPARE(home->text(), qorTrans::GetTermValue(gConn, 1, "cmdHelpContents", 0));
    TALVEN_VERIFY_FORM_TERMS(help);
    qorForms::Unload("frmHelp");
}

void TestMenus::menusFromTheKeyboard_data()
{
    // language is the name of a second language to add, or empty to stay in language 1; titles are
    // the five menu captions expected without their & marks.
    QTest::addColumn<QString>("language");   // "" for language 1
    QTest::addColumn<QStringList>("titles"); // the menus' captions in that language, in order
    const QStringList english{"Session", "Settings", "Reporting", "Administration", "Help"};
    // The English row expects the captions of language 1 as they are.
    QTest::newRow("English") << "" << english;
    // Two menus beginning with the same letter, the master texts kept
    // elsewhere.
    QTest::newRow("translated") << "Deutsch"
                                << QStringList{"Sitzung", "Einstellungen", "Sitzungsberichte", "Verwaltung", "Hilfe"};
    // Every term of the new language stays a single space, and the captions are expected to read
    // as in language 1.
    QTest::newRow("a new language, nothing translated yet") << "Nouvelle" << english;
}

// Alt with a menu's letter opens that menu, F10 the first one, in every
// language; the letters of a menu bar or of a menu's items are their own.
void TestMenus::menusFromTheKeyboard()
{
    // Administrator rights are set so the administration menu and its items are present.
    QFETCH(QString, language);
    QFETCH(QStringList, titles);
    ShellFixture f;
    registerStandIns();
    f.addSession(3, "Study");
    SetSession(3);
    f.main->SetAdministrator(true);
    const char* const menus[] = {"mnuSession", "mnuSettings", "mnuReporting", "mnuAdministration", "mnuHelp"};
    if (!language.isEmpty()) {
        // Adds language 2 and copies every term of language 1 into it with the text " ", then
        // writes only those menu captions that differ from language 1's text; language 2 becomes
        // current before TranslateAll runs.
        QVERIFY(f.env.exec("INSERT INTO LANG (LA_ID, LA_NAME) VALUES (2, ?)", {language}));
        QVERIFY(f.env.exec("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX, TE_COMMENT) "
                           "SELECT TE_ID, 2, TE_GUI, ' ', TE_INDEX, TE_COMMENT FROM TERM WHERE TE_LANGID = 1"));
        for (int i = 0; i < 5; ++i)
            if (titles[i] != qorTrans::GetTermValue(gConn, 1, QString::fromLatin1(menus[i]), 0))
                QVERIFY(f.env.exec("UPDATE TERM SET TE_TERM = ? WHERE TE_LANGID = 2 AND TE_GUI = ?",
                                   {titles[i], QString::fromLatin1(menus[i])}));
        qorModule::gLangID = 2;
    }
    qorTrans::TranslateAll();
    f.main->show();
    f.main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.main));

    // Access letters already used on the menu bar, in lower case, so the same letter in another
    // case also counts as taken.
    QList<QChar> letters;
    for (int i = 0; i < 5; ++i) {
        auto* menu = f.main->findChild<QMenu*>(QString::fromLatin1(menus[i]));
        QVERIFY(menu);
        // The caption as the term table gives it, with a letter marked.
        QString shown = menu->title();
        // The title must hold an & with a character after it; removing the & must give the
        // expected caption, and Caption gives that same caption with no & in it.
        const qsizetype amp = shown.indexOf(QLatin1Char('&'));
        QVERIFY2(amp >= 0 && amp + 1 < shown.size(), qPrintable(shown));
        QCOMPARE(shown.remove(amp, 1), titles[i]);
        QCOMPARE(qorTrans::Caption(menu), titles[i]);
        // The letter after the &, in lower case; for example "&Session" gives 's', and no second
        // menu may have it.
        const QChar letter = menu->title().at(amp + 1).toLower();
        QVERIFY2(!letters.contains(letter), qPrintable(menu->title()));
        letters << letter;
        // Alt and the letter open the menu.
        QVERIFY(!menu->isVisible());
        // Turns "Alt+" and the upper-case letter into a key and presses it with Alt on the main
        // window; QTRY waits until the popup shows.
        QTest::keyClick(f.main, QKeySequence(QStringLiteral("Alt+") + letter.toUpper())[0].key(), Qt::AltModifier);
        QTRY_VERIFY2(menu->isVisible(), qPrintable(menu->title()));
        // Each item of it has a letter of its own.
        QList<QChar> items;
        for (QAction* a : menu->actions()) {
            // Separators have no text or letter and are skipped.
            if (a->isSeparator())
                continue;
            const QString text = a->text();
            const qsizetype at = text.indexOf(QLatin1Char('&'));
            QVERIFY2(at >= 0 && at + 1 < text.size(), qPrintable(text));
            QVERIFY2(!items.contains(text.at(at + 1).toLower()), qPrintable(text));
            items << text.at(at + 1).toLower();
        }
        // Each menu is closed, and its closing awaited, before the next one is tried, so only one
        // popup is open at a time.
        menu->close();
        QTRY_VERIFY(!menu->isVisible());
    }
    // F10 opens the first menu.
    QTest::keyClick(f.main, Qt::Key_F10);
    // F10 must open the first menu, mnuSession.
    auto* first = f.main->findChild<QMenu*>("mnuSession");
    QTRY_VERIFY(first->isVisible());
    first->close();
    // A caption sent from the term editor takes a letter too.
    auto* settings = f.main->findChild<QMenu*>("mnuSettings");
    // A caption set from the term editor is accepted, gets an & in the title, and Caption still
    // returns it as given.
    QVERIFY(qorTrans::SetCaption(settings, QStringLiteral("Options")));
    QVERIFY(settings->title().contains(QLatin1Char('&')));
    QCOMPARE(qorTrans::Caption(settings), QStringLiteral("Options"));
    // Language 1 is made current again, since the language id is a global shared with later tests.
    qorModule::gLangID = 1;
}

QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
