// frmMain: construction, start and close, the tabs and their gates, the
// header and the main-window port. The tabs' own controls and the menus are
// in frmMain_*.cpp.

#include "qorMessages.h"
#include "shellMessages.h"
#include "frmMain.h"
#include "ui_frmMain.h"

#include "cConn.h"
#include "frmSplash.h"
#include "jexTxtDbl.h"
#include "qorCommandGuard.h"
#include "qorErrors.h"
#include "qorFieldBoxes.h"
#include "qorModule.h"
#include "qorModule_help.h"
#include "qorModule_loaders.h"
#include "qorModule_startup.h"
#include "qorOutsideText.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorSimulation.h"
#include "qorTrans.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalBlocker>

namespace {

frmMain* g_instance = nullptr;
QString g_errLogFolder;

} // namespace

QString frmMain::source(const char* operation)
{
    return QStringLiteral("frmMain.") + QLatin1String(operation) + QStringLiteral("()");
}

frmMain::frmMain(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::frmMain>())
{
    ui->setupUi(this);
    g_instance = this;

    // Control arrays: several widgets of one name told apart by "index".
    m_pages = {ui->fraTab_1, ui->fraTab_2, ui->fraTab_3, ui->fraTab_4};
    for (int i = 0; i < m_pages.size(); ++i) {
        m_pages[i]->setObjectName(QStringLiteral("fraTab"));
        m_pages[i]->setProperty("index", i + 1);
    }

    // The header: operator and country take the room.
    ui->layMHeader->setColumnStretch(1, 3);
    ui->layMHeader->setColumnStretch(3, 2);
    ui->jexMRate->setPrecision(4);
    // The header shows the session, as the tabs' boxes of figures the
    // program computed show them: none of these boxes (read-only in the
    // design) can be typed into, and they look it and take no focus.
    qorForms::LockDisplayBoxes(this);

    // The tab strip, numbered from 1 as the term keys number its tabs.
    for (const char* caption : {"Traffic Estimation", "Cost of Elements", "Unit Costs", "Tariffs / Simulation"})
        ui->tabMain->addTab(QString::fromLatin1(caption));
    ui->tabMain->setExpanding(false);
    ui->tabMain->setDrawBase(true);
    connect(ui->tabMain, &QTabBar::currentChanged, this, &frmMain::tabMain_Click);

    // The body: pages 1, 2 and 4 leave the right-hand column to the guide
    // pane; page 3 spans both columns and so covers it.
    ui->layMBody->setColumnStretch(0, 1);
    ui->layMBody->setColumnStretch(1, 0);
    ui->wdgMGuide->setMinimumWidth(240);
    ui->wdgMGuide->setMaximumWidth(320);
    // The trace breaks its lines anywhere: a long run without a blank (a
    // server's value) broken at word boundaries costs a layout time that grows
    // with the square of its length, a second or more for 64 KiB.
    ui->txtGuide->setWordWrapMode(QTextOption::WrapAnywhere);
    showTabPage(1);

    // The status bar: its first panel carries the user and the session.
    m_statusPanel = new QLabel(this);
    m_statusPanel->setObjectName(QStringLiteral("pnlMStatus1"));
    m_statusPanel->setAlignment(Qt::AlignCenter);
    m_statusPanel->setMinimumWidth(320);
    ui->stbMain->addWidget(m_statusPanel, 1);
    m_securityPanel = new QLabel(this);
    m_securityPanel->setObjectName(QStringLiteral("pnlMStatus3"));
    ui->stbMain->addPermanentWidget(m_securityPanel);

    setUpTrafficTab();
    setUpCostTab();
    setUpUnitCostTab();
    setUpTariffTab();
    setUpMenus();

    // The session of the desktop ends: the window closes without asking.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { m_systemEnding = true; });

    // The status bar carries the user's and the session's names.
    qorForms::ShowLabelsAsText(this);

    // The typing in a box is taken before a tab, a menu or a button acts.
    qorFields::GuardCommands(this);

    qorUI::SetMainWindow(this);
    qorSimulation::SetTariffTab(this);
    UpdateMenus();
}

frmMain::~frmMain()
{
    if (g_instance == this)
        g_instance = nullptr;
    if (&qorUI::MainWindow() == this)
        qorUI::SetMainWindow(nullptr);
    if (&qorSimulation::TariffTab() == this)
        qorSimulation::SetTariffTab(nullptr);
}

frmMain* frmMain::Instance()
{
    return g_instance;
}

void frmMain::SetErrLogFolder(const QString& folder)
{
    g_errLogFolder = folder;
}

// --- Start and end ----------------------------------------------------------

void frmMain::centreOnScreen()
{
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void frmMain::Form_Load()
{
    centreOnScreen();
    qorErrors::OpenErrLog(g_errLogFolder);
    hide();
    qorModule::ReadGlobalSettings();
    m_splash = new frmSplash;
    m_splash->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_splash, &frmSplash::Timer1_Timer, this, &frmMain::InitializeMain);
    m_splash->show();
}

void frmMain::InitializeMain()
{
    if (!qorModule::Initialize()) {
        // No database: the user was told, and the program is ending. No
        // login can work without it.
        if (m_splash)
            m_splash->close();
        return;
    }
    if (m_splash)
        m_splash->close();
    m_currentTab = 1;
    {
        const QSignalBlocker block(ui->tabMain);
        ui->tabMain->setCurrentIndex(0);
    }
    showTabPage(1);
    qorUI::ShowForm(QStringLiteral("frmLogin"), QString(), false);
    StartGrid();
}

void frmMain::ShowGuide(bool debug)
{
    m_debug = debug;
    ui->txtGuide->setVisible(debug);
    ui->wbMain->setVisible(!debug);
    // The equivalent-traffic button is a debugging aid.
    UpdateMenus();
    if (!debug)
        qorModule::SetHelp(ui->wbMain, QStringLiteral("1"));
}

void frmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        qorForms::NoteShown(this);
}

bool frmMain::askBeforeClosing()
{
    if (!gConn.Connected())
        gConn.StartConn();
    return qorTrans::AskMessage(shellMsg::kConfirmExit, false);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (qorModule::Ending()) {
        event->accept();
        return;
    }
    QWidget* login = qorForms::Existing(QStringLiteral("frmLogin"));
    const bool loggedIn = login && login->property("LoggedIn").toBool();
    if (!loggedIn) {
        event->accept();
        qorModule::EndApplication();
        return;
    }
    if (m_systemEnding) {
        // The desktop session ends: no question, nothing saved.
        event->accept();
        return;
    }
    // A figure being typed is taken as Session > Exit would take it; a
    // refused one keeps the user in its box.
    if (!qorFields::FieldBoxes::TakeTyping(this)) {
        event->ignore();
        return;
    }
    if (askBeforeClosing()) {
        event->accept();
        qorModule::EndApplication();
    } else {
        event->ignore();
    }
}

// --- Tabs ---------------------------------------------------------------------

void frmMain::showTabPage(int tab)
{
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setVisible(i + 1 == tab);
    // Page 3 is wider and covers the guide pane, which keeps its page.
    ui->wdgMGuide->setVisible(tab != 3);
}

void frmMain::tabMain_Click(int index)
{
    const int n = index + 1;
    if (n == m_currentTab)
        return;
    if (n != 3)
        qorModule::SetHelp(ui->wbMain, QString::number(n));
    showTabPage(n);
    m_currentTab = n;
    using namespace qorSession;
    switch (n) {
    case 2:
        qorModule::computeCostDistrib();
        break;
    case 3:
        if (gStatus >= 2) {
            // Unit costs from a matrix that could not be rebuilt would be
            // wrong: keep the stored ones then.
            if (qorModule::computeCostDistrib())
                qorModule::ComputeUnitCost();
            qorModule::PopulateUnitCosts();
        } else {
            qorTrans::ShowMessage(qorMsg::kCostsIncomplete);
        }
        break;
    case 4:
        // Unit costs come only from complete costs: below status 2 they
        // would raise the status to 3 on missing figures and open the
        // tariffs to them. The tariffs then apply their own gate.
        if (gStatus >= 2 && qorModule::computeCostDistrib())
            qorModule::ComputeUnitCost();
        runTariffsOfTab();
        break;
    default:
        break;
    }
}

void frmMain::selectTab(int tab)
{
    // The five steps of a tab change made by the program: no computation.
    m_pages[m_currentTab - 1]->hide();
    {
        const QSignalBlocker block(ui->tabMain);
        ui->tabMain->setCurrentIndex(tab - 1);
    }
    showTabPage(tab);
    if (tab != 3)
        qorModule::SetHelp(ui->wbMain, QString::number(tab));
    m_currentTab = tab;
}

void frmMain::Return_to_traffic()
{
    selectTab(1);
}

void frmMain::Return_To_CostElements()
{
    selectTab(2);
}

// --- Header -------------------------------------------------------------------

void frmMain::FillSessInfo()
{
    using namespace qorSession;
    // The session's own country, by its id: the name shown may be the
    // language-1 stand-in of an untranslated one.
    const long country = GetCountryIDfromSes(gSessionID);
    ui->txtMCountry->setText(GetCountryName(country));
    ui->txtMOperName->setText(GetOpName(gSessionID));
    const int year = GetYear(gSessionID);
    ui->txtMYear->setText(QString::number(year));
    ui->jexMRate->setRawValue(GetFXRate(country, year));
    ui->txtMCurr->setText(getCurrency(country));
    ui->jexTEPercUrb->setRawValue(GetPercUrb(gSessionID));
    ui->jexTEPercDbl->setRawValue(getPercDblTran());
    ui->jexTEPercProv->setRawValue(getPercProv());
}

void frmMain::ClearSessionHeader()
{
    ui->txtMOperName->clear();
    ui->jexMRate->setRawValue(1);
    ui->txtMYear->clear();
    ui->txtMCurr->clear();
    ui->txtMCountry->clear();
}

// --- The main-window port -----------------------------------------------------

void frmMain::AccChange()
{
    AccChange(qorSession::gAccountancy);
}

void frmMain::MethodChange()
{
    MethodChange(qorSession::gTrafficMethod);
}

void frmMain::SetEnabled()
{
    SetEnabled(qorSession::gTrafficMethod);
}

void frmMain::SetStatusBarLeftText(const QString& text)
{
    m_statusText = text;
    qorForms::ShowOutsideText(m_statusPanel, text);
}

void frmMain::SetSecurityText(const QString& text)
{
    m_securityPanel->setText(text);
}

void frmMain::SetStatusBarBold(bool bold)
{
    QFont f = m_statusPanel->font();
    f.setBold(bold);
    m_statusPanel->setFont(f);
    // Bold is wider: the text is cut short anew.
    qorForms::ShowOutsideText(m_statusPanel, m_statusText);
}

void frmMain::SetAdministrator(bool admin)
{
    m_admin = admin;
    UpdateMenus();
}

void frmMain::RefreshLanguage()
{
    ui->txtMCountry->setText(qorSession::GetCountryNamefromSes(qorSession::gSessionID));
    qorModule::SetHelp(ui->wbMain, QString::number(CurrentTab()));
}

void frmMain::AppendTrace(const QString& text)
{
    ui->txtGuide->appendPlainText(text);
}

QString frmMain::ExchangeRate() const
{
    return ui->jexMRate->DbValue();
}

void frmMain::PopulateTraffic(int method)
{
    qorModule::PopulateTraffic(QString::number(method));
}

void frmMain::PopulateCosts()
{
    qorModule::PopulateCosts();
}

void frmMain::PopulateUnitCosts()
{
    qorModule::PopulateUnitCosts();
}

void frmMain::PopulateTariffs()
{
    qorModule::PopulateTariffs();
}

void frmMain::PopulateSimulParams()
{
    qorModule::PopulateSimulParams();
}
