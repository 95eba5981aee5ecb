// Which commands of the main window show: a menu item or a button shows once
// every form or report it opens is registered, a few only for administrators
// or in debug mode; a menu with no item shown is hidden, and separators stand
// only between shown items.
//
// The form registry lives as long as the process, and nothing here may be
// registered before the test that expects it hidden: this program registers
// no form but in its own rows, in order, and runs no start-up.

#include "ShellFixture.h"

#include <QMenu>

namespace {

struct Fixture : ShellFixture {
    Fixture() : ShellFixture(false) {}
};

QObject* item(ShellFixture& f, const QString& name)
{
    if (auto* a = f.main->findChild<QAction*>(name))
        return a;
    return f.main->findChild<QWidget*>(name);
}

bool shown(ShellFixture& f, const QString& name)
{
    QObject* o = item(f, name);
    if (!o)
        qFatal("no item %s", qPrintable(name));
    if (auto* a = qobject_cast<QAction*>(o))
        return a->isVisible();
    // A button of a tab not shown is hidden only by its page.
    return !static_cast<QWidget*>(o)->isHidden();
}

bool menuShown(ShellFixture& f, const char* name)
{
    return f.main->findChild<QMenu*>(QString::fromLatin1(name))->menuAction()->isVisible();
}

// Every menu: no separator first, last or next to another among the shown
// entries.
void checkSeparators(ShellFixture& f)
{
    for (QMenu* menu : f.main->findChildren<QMenu*>()) {
        QList<QAction*> visible;
        for (QAction* a : menu->actions())
            if (a->isVisible())
                visible << a;
        for (int i = 0; i < visible.size(); ++i) {
            if (!visible[i]->isSeparator())
                continue;
            QVERIFY2(i != 0, qPrintable(menu->objectName() + ": separator first"));
            QVERIFY2(i != visible.size() - 1, qPrintable(menu->objectName() + ": separator last"));
            QVERIFY2(!visible[i - 1]->isSeparator(), qPrintable(menu->objectName() + ": separators doubled"));
        }
    }
}

void registerStandIn(const QString& name)
{
    qorForms::Register(name, [] { return new TalvenForm; });
}

} // namespace

class TestAvailability : public QObject {
    Q_OBJECT
private slots:
    void withNothingRegistered();
    void itemShowsOnceItsFormIs_data();
    void itemShowsOnceItsFormIs();
    void roleOnlyItemsForAPlainUser();
    void separatorsBetweenShownItems();
};

void TestAvailability::withNothingRegistered()
{
    Fixture f;
    // What opens nothing of another part always shows.
    for (const char* name : {"mnuExit", "mnuTariff", "cmdTSSim", "cmdTSCompTar", "cmdTSRebalance", "cmdTEValidate"})
        QVERIFY2(shown(f, name), name);
    for (const char* name : {"mnuNew",          "mnuOpen",     "mnuSaveas",     "mnuDelSession",  "mnuExport",
                             "mnuSessSettings", "mnuCost",     "mnuLangChange", "mnuTranslation", "mnuTraffic",
                             "mnuTariffs",      "mnuCreate",   "mnuModify",     "mnuAbout",       "cmdTEGrab",
                             "cmdTEEqTraf",     "cmdTEGenRep", "cmdCEValidate", "cmdCECDM",       "cmdCEReport",
                             "cmdCECom",        "cmdUCPR",     "cmdUCBench",    "cmdTSCurPrice",  "cmdTSReport"})
        QVERIFY2(!shown(f, name), name);
    // Menus with nothing to show are hidden.
    QVERIFY(menuShown(f, "mnuSession"));
    QVERIFY(menuShown(f, "mnuHelp"));
    for (const char* name : {"mnuSettings", "mnuLanguages", "mnuReporting", "mnuAdministration"})
        QVERIFY2(!menuShown(f, name), name);
    checkSeparators(f);
}

void TestAvailability::itemShowsOnceItsFormIs_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("method");      // the session's traffic method, -1 any
    QTest::addColumn<int>("accountancy"); // the selected accountancy, 0 any
    QTest::addColumn<bool>("debug");
    QTest::addColumn<bool>("administrator");

    auto row = [](const char* form, const QStringList& items, int method = -1, int acc = 0, bool debug = false,
                  bool admin = false) {
        QTest::newRow(form) << QString::fromLatin1(form) << items << method << acc << debug << admin;
    };
    row("frmGetSesName", {"mnuNew", "mnuSessSettings"});
    row("frmOpenSession", {"mnuOpen"});
    row("frmSaveAsSession", {"mnuSaveas"});
    row("frmDeleteSession", {"mnuDelSession"});
    row("frmExp", {"mnuExport"});
    row("frmMatrix", {"mnuCost", "cmdCEValidate", "cmdCECDM"});
    row("frmCL", {"mnuLangChange"});
    row("frmTR", {"mnuTranslation"}, -1, 0, false, true);
    row("frmCreateLogin", {"mnuCreate"}, -1, 0, false, true);
    row("frmModLogin", {"mnuModify"}, -1, 0, false, true);
    row("frmGA", {"cmdCECom"}, -1, 2);
    row("frmAA", {"cmdCECom"}, -1, 1);
    row("frmCat", {"cmdUCBench"});
    row("frmCurTar", {"cmdTSCurPrice"});
    row("frmTA", {"cmdTEGrab"}, 1);
    row("frmERL", {"cmdTEGrab"}, 2);
    row("frmCD", {"cmdTEGrab"}, 3);
    row("frmEQ", {"cmdTEEqTraf"}, -1, 0, true);
    row("TrafficReport", {"mnuTraffic", "cmdTEGenRep"});
    row("TicketReport", {"mnuList"});
    row("ErlangReport", {"mnuTrafficErl"});
    row("CDReport", {"mnuCDM", "cmdCEReport"});
    row("CostEvalReport", {"mnuACData"});
    row("UnitCostsReport", {"mnuUnitCosts", "cmdUCPR"});
    row("TariffReport", {"mnuTariffs", "cmdTSReport"});
    row("frmAbout", {"mnuAbout"});
}

void TestAvailability::itemShowsOnceItsFormIs()
{
    QFETCH(QString, form);
    QFETCH(QStringList, items);
    QFETCH(int, method);
    QFETCH(int, accountancy);
    QFETCH(bool, debug);
    QFETCH(bool, administrator);
    QVERIFY2(!qorForms::IsRegistered(form), "registered before its row");
    Fixture f;
    f.addSession(3, "Study");
    qorSession::SetSession(3);
    f.main->SetAdministrator(administrator);
    f.main->ShowGuide(debug);
    if (method >= 0) {
        qorSession::gTrafficMethod = method;
        f.main->MethodChange(method);
    }
    if (accountancy > 0)
        f.main->AccChange(accountancy);
    for (const QString& name : items)
        QVERIFY2(!shown(f, name), qPrintable(name + " shown before its form exists"));

    registerStandIn(form);
    // Registering alone changes nothing until the window looks again.
    f.main->UpdateMenus();
    for (const QString& name : items)
        QVERIFY2(shown(f, name), qPrintable(name + " hidden once its form exists"));
    checkSeparators(f);

    // What else the command needs.
    if (administrator) {
        f.main->SetAdministrator(false);
        for (const QString& name : items)
            QVERIFY2(!shown(f, name), qPrintable(name + " shown to a plain user"));
    }
    if (debug) {
        f.main->ShowGuide(false);
        for (const QString& name : items)
            QVERIFY2(!shown(f, name), qPrintable(name + " shown outside debug mode"));
    }
    // Grab follows the method, Compute the selected accountancy.
    if (method >= 0) {
        qorSession::gTrafficMethod = 0;
        f.main->MethodChange(0);
        QVERIFY(!shown(f, "cmdTEGrab"));
    }
    if (accountancy == 2) {
        f.main->AccChange(1); // frmAA is not registered yet
        QVERIFY(!shown(f, "cmdCECom"));
        f.main->AccChange(2);
        QVERIFY(shown(f, "cmdCECom"));
    }
}

void TestAvailability::roleOnlyItemsForAPlainUser()
{
    Fixture f;
    f.main->SetAdministrator(false);
    for (const char* name : {"mnuTranslation", "mnuCreate", "mnuModify"})
        QVERIFY2(!shown(f, name), name);
    QVERIFY(!menuShown(f, "mnuAdministration"));
    // The language choice stays, alone in its submenu.
    QVERIFY(shown(f, "mnuLangChange"));
    QVERIFY(menuShown(f, "mnuLanguages"));
    f.main->SetAdministrator(true);
    for (const char* name : {"mnuTranslation", "mnuCreate", "mnuModify"})
        QVERIFY2(shown(f, name), name);
    QVERIFY(menuShown(f, "mnuAdministration"));
}

void TestAvailability::separatorsBetweenShownItems()
{
    Fixture f;
    f.main->SetAdministrator(true);
    // Everything registered now: each separator stands between shown items.
    for (QMenu* menu : {f.main->findChild<QMenu*>("mnuSession"), f.main->findChild<QMenu*>("mnuSettings"),
                        f.main->findChild<QMenu*>("mnuHelp")}) {
        int separators = 0;
        for (QAction* a : menu->actions())
            separators += a->isSeparator() && a->isVisible() ? 1 : 0;
        QVERIFY2(separators == 1, qPrintable(menu->objectName()));
    }
    checkSeparators(f);
}

QTEST_MAIN(TestAvailability)
#include "tst_availability.moc"
