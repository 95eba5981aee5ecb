#include "frmMain.h"
#include "ui_frmMain.h"

#include "cConn.h"
#include "frmSplash.h"
#include "jexTxtDbl.h"
#include "modUtility.h"
#include "qorDB.h"
#include "qorErrors.h"
#include "qorModule.h"
#include "qorModule_help.h"
#include "qorModule_loaders.h"
#include "qorModule_startup.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorSimulation.h"
#include "qorTrans.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>

namespace {

frmMain* g_instance = nullptr;
QString g_errLogFolder;

// Focus that moves because another window became active (a message box, a
// menu, another program) is not the user entering or leaving a box.
bool isWindowSwitch(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

QString source(const char* operation)
{
    return QStringLiteral("frmMain.") + QLatin1String(operation) + QStringLiteral("()");
}

// Column widths of the unit-cost grid (pixels at 96 dpi) and the rows whose
// label is a group caption.
constexpr int kGridWidths[6] = {167, 93, 107, 107, 140, 140};
bool isGroupRow(int row)
{
    return row == 7 || row == 12 || row == 19;
}

} // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent), ui(new Ui::frmMain)
{
    ui->setupUi(this);
    g_instance = this;

    // Control arrays: several widgets of one name told apart by "index".
    m_pages = {ui->fraTab_1, ui->fraTab_2, ui->fraTab_3, ui->fraTab_4};
    for (int i = 0; i < m_pages.size(); ++i) {
        m_pages[i]->setObjectName(QStringLiteral("fraTab"));
        m_pages[i]->setProperty("index", i + 1);
    }
    m_optAcc[1] = ui->optCEAcc_1;
    m_optAcc[2] = ui->optCEAcc_2;
    ui->optCEAcc_1->setObjectName(QStringLiteral("optCEAcc"));
    ui->optCEAcc_2->setObjectName(QStringLiteral("optCEAcc"));
    int perc = 1;
    for (QLabel* l : {ui->labelPerc_1, ui->labelPerc_2, ui->labelPerc_3}) {
        l->setObjectName(QStringLiteral("labelPerc"));
        l->setProperty("index", perc++);
    }
    // The accountancy options show the session's type; the user does not
    // change it here.
    for (int i = 1; i <= 2; ++i)
        m_optAcc[i]->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The header: operator and country take the room.
    ui->layMHeader->setColumnStretch(1, 3);
    ui->layMHeader->setColumnStretch(3, 2);
    ui->jexMRate->setPrecision(4);
    // The header shows the session; the Tab key goes past it.
    for (QWidget* w : {static_cast<QWidget*>(ui->txtMOperName), static_cast<QWidget*>(ui->txtMCountry),
                       static_cast<QWidget*>(ui->txtMYear), static_cast<QWidget*>(ui->txtMCurr),
                       static_cast<QWidget*>(ui->jexMRate)})
        w->setFocusPolicy(Qt::ClickFocus);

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

    // The unit-cost grid: one fixed row and one fixed column.
    QTableWidget* g = ui->grdMain;
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setFocusPolicy(Qt::NoFocus);
    // Compact rows; the header row holds captions of two lines.
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
    g->setRowHeight(0, 2 * g->fontMetrics().height() + 10);
    for (int r = 0; r < g->rowCount(); ++r)
        for (int c = 0; c < g->columnCount(); ++c) {
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled);
            if (r == 0 || c == 0)
                item->setBackground(palette().brush(QPalette::Button));
            g->setItem(r, c, item);
        }

    // The traffic boxes by service id.
    QLineEdit* traffic[] = {ui->txtTEUrban,     ui->txtTEInterurban,  ui->txtTEInterOut, ui->txtTEInterIn,
                            ui->txtTESubRegOut, ui->txtTESubRegIn,    ui->txtTETransitII, ui->txtTETransitIS,
                            ui->txtTETransitSI, ui->txtTETransitSS,   ui->txtTENatInSin, ui->txtTENatInDouble,
                            ui->txtTENatOut,    ui->txtTENat2Nat,     ui->txtTEInt2Nat,  ui->txtTENat2Int};
    for (int i = 0; i < 16; ++i) {
        m_trafficService.insert(traffic[i], i + 1);
        traffic[i]->installEventFilter(this);
    }
    for (jexTxtDbl* box : {ui->jexTEPercUrb, ui->jexTEPercDbl, ui->jexTEPercProv})
        box->installEventFilter(this);

    connect(ui->cmdTEValidate, &QPushButton::clicked, this, &frmMain::cmdTEValidate_Click);
    connect(ui->cmdTEGrab, &QPushButton::clicked, this, &frmMain::cmdTEGrab_Click);
    connect(ui->cmdTEEqTraf, &QPushButton::clicked, this, &frmMain::cmdTEEqTraf_Click);
    connect(ui->cmdTEGenRep, &QPushButton::clicked, this, &frmMain::cmdTEGenRep_Click);
    connect(ui->mnuExit, &QAction::triggered, this, &frmMain::mnuExit_Click);
    connect(ui->mnuAbout, &QAction::triggered, this, &frmMain::mnuAbout_Click);
    connect(ui->mnuTranslation, &QAction::triggered, this, &frmMain::mnuTranslation_Click);
    connect(ui->mnuCreate, &QAction::triggered, this, &frmMain::mnuCreate_Click);
    connect(ui->mnuModify, &QAction::triggered, this, &frmMain::mnuModify_Click);

    // The session of the desktop ends: the window closes without asking.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { m_systemEnding = true; });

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
    delete ui;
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
    ui->txtGuide->setVisible(debug);
    ui->wbMain->setVisible(!debug);
    ui->cmdTEEqTraf->setVisible(debug);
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
    return qorTrans::AskMessage(1065, false);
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
            qorTrans::ShowMessage(1066);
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

void frmMain::runTariffsOfTab()
{
    using namespace qorSimulation;
    if (!gUSOAnswerYes) {
        // The prices are not imposed: rebalance, and say nothing when it
        // cannot be done.
        if (!RebalanceTariffs())
            return;
    } else {
        gSimError.clear();
        if (!ComputeTariffs(QStringLiteral("C"))) {
            if (!gSimError.isEmpty())
                qorUI::MsgBox(gSimError);
            return;
        }
    }
    // The interurban price is typed only when the interurban service shares
    // the access deficit and has a current price.
    bool deficit = false;
    double interurban = 0.0;
    if (QWidget* curTar = qorForms::Existing(QStringLiteral("frmCurTar"))) {
        if (auto* box = curTar->findChild<QCheckBox*>(QStringLiteral("IntUrbInDeficit")))
            deficit = box->isChecked();
        if (auto* price = curTar->findChild<jexTxtDbl*>(QStringLiteral("jexCTInterurban")))
            interurban = modUtility::ParseNumber(price->text());
    }
    SetInterurbanPriceVisible(deficit && interurban != 0.0);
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

// --- Header and the public operations ------------------------------------------

void frmMain::FillSessInfo()
{
    using namespace qorSession;
    ui->txtMCountry->setText(GetCountryNamefromSes(gSessionID));
    ui->txtMOperName->setText(GetOpName(gSessionID));
    const int year = GetYear(gSessionID);
    ui->txtMYear->setText(QString::number(year));
    // The rate of the country and year shown.
    const long country = GetCountryID(ui->txtMCountry->text());
    ui->jexMRate->setRawValue(GetFXRate(country, ui->txtMYear->text().toInt()));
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

void frmMain::AccChange(int acc)
{
    if (acc == 0)
        return;
    if (acc != 1 && acc != 2) {
        qorErrors::LogError(9, QStringLiteral("Subscript out of range: accountancy %1").arg(acc), source("AccChange"));
        return;
    }
    const int other = acc == 1 ? 2 : 1;
    m_optAcc[acc]->setEnabled(true);
    static_cast<QRadioButton*>(m_optAcc[acc])->setChecked(true);
    m_optAcc[other]->setEnabled(false);
}

void frmMain::AccChange()
{
    AccChange(qorSession::gAccountancy);
}

void frmMain::MethodChange(int method)
{
    ui->cmdTEGrab->setEnabled(method != 0);
    ui->cmdTEValidate->setEnabled(method != 0);
    ui->txtTEMethod->setText(qorTrans::GetTermValue(gConn, qorModule::gLangID, QStringLiteral("txtMethod"), method));
    m_unsaved.clear();
    qorModule::PopulateTraffic(QString::number(method));
    SetEnabled(method);
}

void frmMain::MethodChange()
{
    MethodChange(qorSession::gTrafficMethod);
}

void frmMain::SetEnabled(int method)
{
    for (auto it = m_trafficService.cbegin(); it != m_trafficService.cend(); ++it) {
        auto* box = static_cast<QLineEdit*>(it.key());
        const bool urban = it.value() <= 2;
        box->setEnabled(urban ? method == 0 : (method == 0 || method == 3));
    }
}

void frmMain::SetEnabled()
{
    SetEnabled(qorSession::gTrafficMethod);
}

void frmMain::cmdCEValidate_Click()
{
    qorUI::ShowForm(QStringLiteral("frmMatrix"), QStringLiteral("COSTMAT"), true);
}

void frmMain::StartGrid()
{
    QTableWidget* g = ui->grdMain;
    for (int c = 0; c < 6; ++c) {
        g->setColumnWidth(c, kGridWidths[c]);
        const Qt::Alignment align = c == 0 ? (Qt::AlignRight | Qt::AlignVCenter) : Qt::AlignCenter;
        for (int r = 0; r < g->rowCount(); ++r)
            g->item(r, c)->setTextAlignment(align);
    }
    const long lang = qorModule::gLangID;
    auto key = [](int r, int c) { return QStringLiteral("grdMain%1_%2").arg(r).arg(c); };
    for (int c = 1; c <= 5; ++c) {
        QTableWidgetItem* item = g->item(0, c);
        item->setText(qorTrans::GetTermValue(gConn, lang, key(0, c), 0));
        item->setTextAlignment(Qt::AlignCenter);
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
    }
    for (int r = 1; r <= 24; ++r) {
        QTableWidgetItem* item = g->item(r, 0);
        item->setText(qorTrans::GetTermValue(gConn, lang, key(r, 0), 0));
        QFont f = item->font();
        f.setBold(isGroupRow(r));
        item->setFont(f);
    }
    qorModule::gUntranslated = 0;
}

// --- Status bar, menus, trace ------------------------------------------------------

void frmMain::SetStatusBarLeftText(const QString& text)
{
    m_statusPanel->setText(text);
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
}

void frmMain::SetAdministrator(bool admin)
{
    m_admin = admin;
    UpdateMenus();
}

void frmMain::UpdateMenus()
{
    // An item is shown when what it opens exists in this build.
    auto form = [](const char* name) { return qorForms::IsRegistered(QString::fromLatin1(name)); };
    const struct {
        QAction* action;
        bool available;
    } items[] = {
        {ui->mnuNew, false},
        {ui->mnuOpen, false},
        {ui->mnuSaveas, false},
        {ui->mnuDelSession, false},
        {ui->mnuExport, false},
        {ui->mnuSessSettings, false},
        {ui->mnuExit, true},
        {ui->mnuCost, false},
        {ui->mnuLangChange, false},
        {ui->mnuTranslation, m_admin && form("frmTR")},
        {ui->mnuTraffic, false},
        {ui->mnuList, false},
        {ui->mnuTrafficErl, false},
        {ui->mnuCDM, false},
        {ui->mnuACData, false},
        {ui->mnuUnitCosts, false},
        {ui->mnuTariffs, false},
        {ui->mnuCreate, m_admin && form("frmCreateLogin")},
        {ui->mnuModify, m_admin && form("frmModLogin")},
        {ui->mnuTariff, false},
        {ui->mnuAbout, form("frmAbout")},
    };
    for (const auto& it : items)
        it.action->setVisible(it.available);
    // A menu shows when one of its items does; separators only between
    // shown items.
    std::function<bool(QMenu*)> refresh = [&refresh](QMenu* menu) {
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
                shown = refresh(sub);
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
    };
    for (QMenu* menu : {ui->mnuSession, ui->mnuSettings, ui->mnuReporting, ui->mnuAdministration, ui->mnuHelp})
        menu->menuAction()->setVisible(refresh(menu));
    ui->mnuAdministration->menuAction()->setVisible(m_admin && ui->mnuAdministration->menuAction()->isVisible());
}

void frmMain::mnuExit_Click()
{
    close();
}

void frmMain::mnuAbout_Click()
{
    qorUI::ShowForm(QStringLiteral("frmAbout"), QString(), true);
}

void frmMain::mnuTranslation_Click()
{
    qorUI::ShowForm(QStringLiteral("frmTR"), QString(), false);
}

void frmMain::mnuCreate_Click()
{
    qorUI::ShowForm(QStringLiteral("frmCreateLogin"), QString(), false);
    // A new login starts with neither role.
    if (QWidget* form = qorForms::Form(QStringLiteral("frmCreateLogin"))) {
        if (auto* admin = form->findChild<QCheckBox*>(QStringLiteral("chkCLAdmin"))) {
            admin->setChecked(false);
            admin->setEnabled(true);
        }
        if (auto* resp = form->findChild<QCheckBox*>(QStringLiteral("chkCLResp")))
            resp->setChecked(false);
    }
}

void frmMain::mnuModify_Click()
{
    qorUI::ShowForm(QStringLiteral("frmModLogin"), QString(), false);
    if (QWidget* form = qorForms::Form(QStringLiteral("frmModLogin")))
        QMetaObject::invokeMethod(form, "Initialize");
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

// --- Loaders --------------------------------------------------------------------------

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

QLineEdit* frmMain::TrafficBox(int service) const
{
    for (auto it = m_trafficService.cbegin(); it != m_trafficService.cend(); ++it)
        if (it.value() == service)
            return static_cast<QLineEdit*>(it.key());
    return nullptr;
}

QLineEdit* frmMain::CostBox(int costElement) const
{
    QLineEdit* boxes[] = {ui->txtCEIntTransm, ui->txtCEIntSwitch, ui->txtCENatTransm, ui->txtCENatSwitch,
                          ui->txtCEAccNet,    ui->txtCEOther,     ui->txtCEInvCap,    ui->txtCEIntTraf,
                          ui->txtCEFarInt,    ui->txtCELocCli,    ui->txtCEIntInTraf, ui->txtCEIcxOut,
                          ui->txtCELocOpe,    ui->txtCEIneff};
    return costElement >= 1 && costElement <= 14 ? boxes[costElement - 1] : nullptr;
}

QLineEdit* frmMain::TariffBox(int service) const
{
    QLineEdit* boxes[] = {ui->txtTSTarUrb1,   ui->txtTSTarInterurban1, ui->txtTSTarIntOut1, ui->txtTSTarIntIn1,
                          ui->txtTSTarSregOut1, ui->txtTSTarSregIn1,   ui->txtTSInt2Int,    ui->txtTSInt2Sreg,
                          nullptr,            ui->txtTSSreg2Sreg,      ui->txtTSNatInS,     ui->txtTSNatInD,
                          ui->txtTSNatOut,    ui->txtTSNat2Nat,        ui->txtTSInt2Nat,    ui->txtTSNat2Int};
    return service >= 1 && service <= 16 ? boxes[service - 1] : nullptr;
}

QLineEdit* frmMain::ProfitLossBox(int service) const
{
    QLineEdit* boxes[] = {ui->txtTSPLUrban1,  ui->txtTSPLInterurban1, ui->txtTSPLIntOut1, ui->txtTSPLIntIn1,
                          ui->txtTSPLSregOut1, ui->txtTSPLSregIn1,    nullptr,            nullptr,
                          nullptr,            nullptr,                ui->txtTSPLNatInS,  ui->txtTSPLNatInD,
                          ui->txtTSPLNatOut,  ui->txtTSPLNat2Nat,     ui->txtTSPLInt2Nat, ui->txtTSPLNat2Int};
    return service >= 1 && service <= 16 ? boxes[service - 1] : nullptr;
}

QTableWidget* frmMain::UnitCostGrid() const
{
    return ui->grdMain;
}

QLineEdit* frmMain::AccessDeficitBox() const
{
    return ui->txtTSAccDef;
}

jexTxtDbl* frmMain::ParameterBox(const QString& name) const
{
    return findChild<jexTxtDbl*>(name);
}

// --- Tariff tab port -------------------------------------------------------------------

qorSimulation::TariffFields frmMain::ReadFields()
{
    qorSimulation::TariffFields f;
    f.Contr = ui->jexTSContr->RawValue();
    f.Rec = ui->jexTSRec->RawValue();
    f.ConTax = ui->jexTSConTax->RawValue();
    f.Fare = ui->jexTSFare->RawValue();
    f.PriUrb = ui->jexTSPriUrb->RawValue();
    f.PriInt = ui->jexTSPriInt->RawValue();
    return f;
}

void frmMain::ShowAccessDeficit(const QString& text)
{
    ui->txtTSAccDef->setText(text);
}

void frmMain::SetInterurbanPriceVisible(bool visible)
{
    ui->jexTSPriInt->setVisible(visible);
    ui->lblTSPriInt->setVisible(visible);
}

// --- Traffic tab ------------------------------------------------------------------------

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
        return QMainWindow::eventFilter(watched, event);
    const auto* fe = static_cast<QFocusEvent*>(event);
    if (isWindowSwitch(fe->reason()))
        return QMainWindow::eventFilter(watched, event);
    if (m_trafficService.contains(watched)) {
        auto* box = static_cast<QLineEdit*>(watched);
        if (event->type() == QEvent::FocusIn)
            trafficBoxGotFocus(box);
        else
            trafficBoxLostFocus(box);
        return QMainWindow::eventFilter(watched, event);
    }
    if (auto* perc = qobject_cast<jexTxtDbl*>(watched); perc && event->type() == QEvent::FocusOut) {
        // The box checks what was typed first; only a value it accepted is
        // stored.
        static_cast<QObject*>(perc)->event(event);
        percentageBoxLostFocus(perc);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::trafficBoxGotFocus(QLineEdit* box)
{
    FocusText = box->text();
    box->selectAll();
    // A click places the cursor after the focus arrived: select after it.
    QPointer<QLineEdit> p(box);
    QTimer::singleShot(0, box, [p] {
        if (p && p->hasFocus())
            p->selectAll();
    });
}

void frmMain::trafficBoxLostFocus(QLineEdit* box)
{
    // A text that could not be saved is tried again at every leave, so the
    // box never silently shows what is not stored.
    if (box->text() != FocusText || m_unsaved.contains(box))
        SaveField(box, m_trafficService.value(box));
    bool ok = false;
    const double value = modUtility::ParseNumber(box->text(), &ok);
    if (ok)
        box->setText(modUtility::FormatNumber(value, 0));
}

bool frmMain::SaveField(QLineEdit* box, int service)
{
    using namespace qorSession;
    bool ok = false;
    const double value = modUtility::ParseNumber(box->text(), &ok);
    if (!ok) {
        m_unsaved.insert(box);
        qorTrans::ShowMessage(1109);
        QPointer<QLineEdit> p(box);
        QTimer::singleShot(0, box, [p] {
            if (p && p->isVisible() && p->isEnabled()) {
                p->setFocus(Qt::OtherFocusReason);
                p->selectAll();
            }
        });
        return false;
    }
    const double amount = modUtility::RoundHalfEven(value, 0);
    const int method = gTrafficMethod;
    {
        // The old row goes only together with the new one.
        cTransaction tx;
        const QString del = qorDB::QueryParam(qorDB::sqlDeleteTrafficVolume, QString::number(gSessionID),
                                              QStringLiteral("N"), QString::number(method), QStringLiteral("N")) +
                            QStringLiteral(" AND TV_SERVID  = ") + QString::number(service);
        const QString ins = qorDB::QueryParam(qorDB::sqlInsertTrafficVolume, QString::number(gSessionID),
                                              QStringLiteral("N"), QString::number(method), QStringLiteral("N"),
                                              QString::number(service), QStringLiteral("N")) +
                            QStringLiteral("?,0)");
        if (!tx.IsActive() || !gConn.Execute(del) || !gConn.Execute(ins, {amount}) || !tx.Commit()) {
            qorErrors::LogError(gConn.LastError(), source("SaveField"));
            m_unsaved.insert(box);
            return false;
        }
    }
    m_unsaved.remove(box);
    if (method == 0)
        setValidUC(0);
    qorModule::ComputeEquivalentTraffic(method, service);
    if (service == 11 || service == 12)
        qorModule::ComputeEquivalentTraffic(method, 13);
    if (gStatus < 1) {
        QVariant n;
        if (!gConn.GetValue(QStringLiteral("SELECT COUNT(*) FROM TRAFFICVOLUME WHERE TV_SESID = ? AND TV_METHOD = ?"),
                            n, {gSessionID, method})) {
            qorErrors::LogError(gConn.LastError(), source("SaveField"));
            return true;
        }
        if (n.toInt() == 16)
            setStatus(1);
    }
    return true;
}

void frmMain::percentageBoxLostFocus(jexTxtDbl* box)
{
    if (box->Model().ErrorPending())
        return;
    using namespace qorSession;
    const QString value = box->DbValue();
    if (box == ui->jexTEPercUrb) {
        setPercUrb(value);
        qorModule::ComputeEquivalentTraffic(-1, 1);
    } else if (box == ui->jexTEPercDbl) {
        setPercDblTran(value);
    } else if (box == ui->jexTEPercProv) {
        setPercProv(value);
        qorModule::ComputeEquivalentTraffic(-1, -1);
    }
}

void frmMain::cmdTEValidate_Click()
{
    using namespace qorSession;
    const int method = gTrafficMethod;
    // Copying the validated set onto itself would only delete it.
    if (method == 0)
        return;
    {
        cTransaction tx;
        const QString del = qorDB::QueryParam(qorDB::sqlDeleteTrafficVolume, QString::number(gSessionID),
                                              QStringLiteral("N"), QStringLiteral("0"), QStringLiteral("N"));
        const QString copy =
            QStringLiteral("INSERT INTO TRAFFICVOLUME(TV_SESID,TV_METHOD,TV_SERVID,TV_AMOUNT,TV_AMOUNT_EQ) "
                           " SELECT TV_SESID,0,TV_SERVID,TV_AMOUNT,TV_AMOUNT_EQ FROM TRAFFICVOLUME WHERE TV_SESID = ? "
                           "AND TV_METHOD = ?");
        if (!tx.IsActive() || !gConn.Execute(del) || !gConn.Execute(copy, {gSessionID, method}) || !tx.Commit()) {
            qorErrors::LogError(gConn.LastError(), source("cmdTEValidate_Click"));
            return;
        }
    }
    setValidUC(0);
    setTraffic(0);
    MethodChange(0);
}

void frmMain::cmdTEGrab_Click()
{
    switch (qorSession::gTrafficMethod) {
    case 1:
        qorUI::ShowForm(QStringLiteral("frmTA"));
        break;
    case 2:
        qorUI::ShowForm(QStringLiteral("frmERL"));
        break;
    case 3:
        // The commercial data form loads the session's figures before it
        // shows.
        if (QWidget* cd = qorForms::Form(QStringLiteral("frmCD")))
            QMetaObject::invokeMethod(cd, "PopulateData");
        qorUI::ShowForm(QStringLiteral("frmCD"));
        break;
    default:
        break;
    }
}

void frmMain::cmdTEEqTraf_Click()
{
    qorUI::ShowForm(QStringLiteral("frmEQ"));
}

void frmMain::cmdTEGenRep_Click()
{
    qorUI::ShowForm(QStringLiteral("TrafficReport"));
}
