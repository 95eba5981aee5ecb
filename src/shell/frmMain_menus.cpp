// frmMain: the menus, the rule that decides which commands (menu items and
// the tabs' buttons) show, and the help window.

#include "frmMain.h"
#include "ui_frmMain.h"

#include "modUtility.h"
#include "qorMessages.h"
#include "qorModule.h"
#include "qorModule_help.h"
#include "qorSession.h"
#include "qorTrans.h"
#include "qorTransForms.h"

#include <QCheckBox>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>

#include <algorithm>

namespace {

// The seven reports, opened by their launchers' names from the Reporting
// menu and, four of them, from a button of their tab.
struct ReportItem {
    QAction* Ui::frmMain::*action;
    QPushButton* Ui::frmMain::*button;
    const char* launcher;
};
constexpr ReportItem kReports[] = {
    {&Ui::frmMain::mnuTraffic, &Ui::frmMain::cmdTEGenRep, "TrafficReport"},
    {&Ui::frmMain::mnuList, nullptr, "TicketReport"},
    {&Ui::frmMain::mnuTrafficErl, nullptr, "ErlangReport"},
    {&Ui::frmMain::mnuCDM, &Ui::frmMain::cmdCEReport, "CDReport"},
    {&Ui::frmMain::mnuACData, nullptr, "CostEvalReport"},
    {&Ui::frmMain::mnuUnitCosts, &Ui::frmMain::cmdUCPR, "UnitCostsReport"},
    {&Ui::frmMain::mnuTariffs, &Ui::frmMain::cmdTSReport, "TariffReport"},
};

void setShown(QObject* item, bool shown)
{
    if (auto* action = qobject_cast<QAction*>(item))
        action->setVisible(shown);
    else if (auto* widget = qobject_cast<QWidget*>(item))
        widget->setVisible(shown);
}

// Shows a menu while one of its items shows, and its separators only between
// shown items. True when something in it shows.
bool refreshMenu(QMenu* menu)
{
    bool any = false;
    bool itemBefore = false;
    QAction* pendingSeparator = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            a->setVisible(false);
            if (itemBefore)
                pendingSeparator = a;
            continue;
        }
        bool shown = a->isVisible();
        if (QMenu* sub = a->menu()) {
            shown = refreshMenu(sub);
            a->setVisible(shown);
        }
        if (shown) {
            if (pendingSeparator)
                pendingSeparator->setVisible(true);
            pendingSeparator = nullptr;
            itemBefore = true;
            any = true;
        }
    }
    return any;
}

} // namespace

void frmMain::setUpMenus()
{
    // The menus from the keyboard: Alt with a menu's letter (given to the
    // captions in every language as they are translated), and F10 for the
    // first menu.
    qorTrans::GiveMnemonics(this);
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(f10, &QShortcut::activated, this, [this] {
        for (QAction* a : ui->mbrMain->actions())
            if (a->isVisible() && a->isEnabled() && !a->isSeparator()) {
                ui->mbrMain->setActiveAction(a);
                return;
            }
    });
    connect(ui->mnuNew, &QAction::triggered, this, &frmMain::mnuNew_Click);
    connect(ui->mnuOpen, &QAction::triggered, this, &frmMain::mnuOpen_Click);
    connect(ui->mnuSaveas, &QAction::triggered, this, &frmMain::mnuSaveas_Click);
    connect(ui->mnuDelSession, &QAction::triggered, this, &frmMain::mnuDelSession_Click);
    connect(ui->mnuExport, &QAction::triggered, this, &frmMain::mnuExport_Click);
    connect(ui->mnuSessSettings, &QAction::triggered, this, &frmMain::mnuSessSettings_Click);
    connect(ui->mnuExit, &QAction::triggered, this, &frmMain::mnuExit_Click);
    connect(ui->mnuCost, &QAction::triggered, this, &frmMain::mnuCost_Click);
    connect(ui->mnuLangChange, &QAction::triggered, this, &frmMain::mnuLangChange_Click);
    connect(ui->mnuTranslation, &QAction::triggered, this, &frmMain::mnuTranslation_Click);
    connect(ui->mnuCreate, &QAction::triggered, this, &frmMain::mnuCreate_Click);
    connect(ui->mnuModify, &QAction::triggered, this, &frmMain::mnuModify_Click);
    connect(ui->mnuTariff, &QAction::triggered, this, &frmMain::mnuTariff_Click);
    connect(ui->mnuAbout, &QAction::triggered, this, &frmMain::mnuAbout_Click);
    for (const ReportItem& r : kReports) {
        const QString launcher = QLatin1String(r.launcher);
        connect(ui.get()->*r.action, &QAction::triggered, this,
                [launcher] { qorUI::ShowForm(launcher, QString(), true); });
    }
}

// --- Which commands show ----------------------------------------------------------

void frmMain::UpdateMenus()
{
    // A command shows while every name it opens is registered: a later part
    // of the program lights up its commands by registering its forms. Some
    // also need the Administrator role, or debug mode.
    enum Needs { Nothing = 0, Administrator = 1, DebugMode = 2 };
    struct Command {
        QObject* item;
        QStringList opens; // an empty name (nothing to open) never shows
        int needs = Nothing;
    };
    const QString matrix = QStringLiteral("frmMatrix");
    const QString sessionSettings = QStringLiteral("frmGetSesName");
    QList<Command> commands = {
        // The Session menu.
        {ui->mnuNew, {sessionSettings}},
        {ui->mnuOpen, {QStringLiteral("frmOpenSession")}},
        {ui->mnuSaveas, {QStringLiteral("frmSaveAsSession")}},
        {ui->mnuDelSession, {QStringLiteral("frmDeleteSession")}},
        {ui->mnuExport, {QStringLiteral("frmExp")}},
        {ui->mnuSessSettings, {sessionSettings}},
        {ui->mnuExit, {}},
        // The Settings menu.
        {ui->mnuCost, {matrix}},
        {ui->mnuLangChange, {QStringLiteral("frmCL")}},
        {ui->mnuTranslation, {QStringLiteral("frmTR")}, Administrator},
        // Administration and Help.
        {ui->mnuCreate, {QStringLiteral("frmCreateLogin")}, Administrator},
        {ui->mnuModify, {QStringLiteral("frmModLogin")}, Administrator},
        {ui->mnuTariff, {}},
        {ui->mnuAbout, {QStringLiteral("frmAbout")}},
        // The tabs' buttons. Grab opens the form of the session's method,
        // Compute the form of the selected accountancy.
        {ui->cmdTEGrab, {grabForm()}},
        {ui->cmdTEEqTraf, {QStringLiteral("frmEQ")}, DebugMode},
        {ui->cmdCEValidate, {matrix}},
        {ui->cmdCECDM, {matrix}},
        {ui->cmdCECom, {computeForm()}},
        {ui->cmdUCBench, {QStringLiteral("frmCat")}},
        {ui->cmdTSCurPrice, {QStringLiteral("frmCurTar")}},
        {ui->cmdTSCompTar, {}},
        {ui->cmdTSSim, {}},
        {ui->cmdTSRebalance, {}},
    };
    // The reports, from the Reporting menu and the tabs.
    for (const ReportItem& r : kReports) {
        const QStringList launcher{QLatin1String(r.launcher)};
        commands.append({ui.get()->*r.action, launcher});
        if (r.button)
            commands.append({ui.get()->*r.button, launcher});
    }
    for (const Command& c : commands) {
        bool shown = std::all_of(c.opens.cbegin(), c.opens.cend(),
                                 [](const QString& name) { return !name.isEmpty() && qorForms::IsRegistered(name); });
        if (c.needs & Administrator)
            shown = shown && m_admin;
        if (c.needs & DebugMode)
            shown = shown && m_debug;
        setShown(c.item, shown);
    }
    for (QMenu* menu : {ui->mnuSession, ui->mnuSettings, ui->mnuReporting, ui->mnuAdministration, ui->mnuHelp})
        menu->menuAction()->setVisible(refreshMenu(menu));
}

// --- Session ------------------------------------------------------------------------

void frmMain::mnuNew_Click()
{
    using namespace qorSession;
    const int id = CreateNewSession();
    if (id <= 0)
        return;
    // The new session becomes current step by step, not through SetSession:
    // its traffic rows are made before the tabs are loaded.
    gSessionID = id;
    modUtility::setStatusBarLeftText(gUserName + QStringLiteral(" - ") + GetSessionName(id));
    getTraffic();
    getStatus();
    getAccountancy();
    getRepartition();
    getValidUC();
    getStatus();
    qorModule::CreateManualVolume();
    MethodChange(gTrafficMethod);
    AccChange(gAccountancy);
    clearAllData();
    FillSessInfo();
}

void frmMain::mnuOpen_Click()
{
    const int id = qorSession::OpenSession();
    if (id != -1)
        qorSession::SetSession(id);
}

void frmMain::mnuSaveas_Click()
{
    const int id = qorSession::SaveAsSession();
    if (id != -1)
        qorSession::SetSession(id);
}

void frmMain::mnuDelSession_Click()
{
    using namespace qorSession;
    // -1: cancelled; 0: nothing to delete, or a failure the user was told of.
    const int id = DeleteSession();
    if (id <= 0)
        return;
    // The session to delete gives way to the base session first, and comes
    // back when it was not deleted (cancelled or failed: it is whole).
    const bool current = id == gSessionID;
    if (current)
        SetSession(1);
    if (!DeleteSessioninDB(QString::number(id)) && current)
        SetSession(id);
}

void frmMain::mnuExport_Click()
{
    qorUI::ShowForm(QStringLiteral("frmExp"), QString(), true);
}

void frmMain::mnuSessSettings_Click()
{
    qorUI::ShowForm(QStringLiteral("frmGetSesName"), QStringLiteral("UPDATE"), true);
}

void frmMain::mnuExit_Click()
{
    close();
}

// --- Settings, administration ---------------------------------------------------------

void frmMain::mnuCost_Click()
{
    qorUI::ShowForm(QStringLiteral("frmMatrix"), QStringLiteral("REPMAT"), true);
}

void frmMain::mnuLangChange_Click()
{
    qorUI::ShowForm(QStringLiteral("frmCL"), QString(), false);
}

void frmMain::mnuTranslation_Click()
{
    qorUI::ShowForm(QStringLiteral("frmTR"), QString(), false);
}

void frmMain::mnuCreate_Click()
{
    // A new login starts with neither role, before the dialog shows.
    if (QWidget* form = qorForms::Form(QStringLiteral("frmCreateLogin"))) {
        if (auto* resp = qorForms::ControlAs<QCheckBox>(form, QStringLiteral("chkCLResp")))
            resp->setChecked(false);
        if (auto* admin = qorForms::ControlAs<QCheckBox>(form, QStringLiteral("chkCLAdmin"))) {
            admin->setChecked(false);
            admin->setEnabled(true);
        }
    }
    qorUI::ShowForm(QStringLiteral("frmCreateLogin"), QString(), false);
}

void frmMain::mnuModify_Click()
{
    qorUI::ShowForm(QStringLiteral("frmModLogin"), QString(), false);
    if (QWidget* form = qorForms::Form(QStringLiteral("frmModLogin")))
        qorForms::Invoke(form, "Initialize");
}

// --- Help -------------------------------------------------------------------------------

void frmMain::mnuTariff_Click()
{
    // The help of the current language: its contents page, found as the
    // guide pages are.
    const QString file = qorTrans::HelpFile();
    const QUrl contents = file.isEmpty() ? QUrl() : qorModule::FindHelpFile(file);
    if (contents.isEmpty()) {
        qorTrans::ShowMessageTitled(qorMsg::kNoHelpFile, windowTitle());
        return;
    }
    qorUI::ShowForm(QStringLiteral("frmHelp"), QString(), false, {{QStringLiteral("Contents"), contents}});
}

void frmMain::mnuAbout_Click()
{
    qorUI::ShowForm(QStringLiteral("frmAbout"), QString(), true);
}
