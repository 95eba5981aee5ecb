#pragma once
// frmMain: the main window. The header of the current session, four tabs
// (traffic, costs, unit costs, tariffs) behind the session-status gates, the
// guide pane, the status bar and the menus. It is the program's single main
// window: core and model reach it through the main-window port of the
// user-interaction seam, the tariff computation through its tariff-tab port.
//
// One class over several files: frmMain.cpp (construction, start and close,
// tabs and their gates, the header, the main-window port), then one file per
// tab (frmMain_traffic.cpp, frmMain_costs.cpp, frmMain_unitcosts.cpp,
// frmMain_tariffs.cpp with the tariff-tab port) and frmMain_menus.cpp (the
// menus, which commands show, and the help window).

#include "TalvenForm.h"
#include "TariffTabPort.h"
#include "qorMainWindowPort.h"
#include "qorUI.h"

#include <memory>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>

class QLabel;
class QLineEdit;
class QTableWidget;
class QTextBrowser;
class jexTxtDbl;
class frmSplash;
namespace qorFields {
class FieldBoxes;
}

namespace Ui {
class frmMain;
}

class frmMain : public QMainWindow,
                public ActivatableForm,
                public qorUI::MainWindowPort,
                public qorSimulation::TariffTabPort {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The program's main window, nullptr while there is none.
    static frmMain* Instance();

    // --- Start ------------------------------------------------------------
    // Runs when the program starts: centres the window, opens the error log,
    // reads the settings and shows the splash; the window stays hidden.
    void Form_Load();
    // After the splash: the start-up of qorModule, then the login.
    void InitializeMain();
    // The guide pane or, in debug mode, the trace box (and the
    // equivalent-traffic button).
    void ShowGuide(bool debug);

    // --- The main-window interface ------------------------------------------
    // Selects and enables the accountancy option of the type (1 analytical,
    // 2 general) and disables the other; 0 changes nothing.
    void AccChange(int acc);
    // Shows the traffic method and its volumes.
    void MethodChange(int method);
    // Enables the traffic boxes the method allows.
    void SetEnabled(int method);
    void cmdCEValidate_Click();
    void StartGrid() override;
    void FillSessInfo() override;
    void Return_to_traffic() override;
    void Return_To_CostElements() override;

    // The number (1 to 4) of the tab whose page is shown.
    int CurrentTab() const { return m_currentTab; }

    // --- The port ---------------------------------------------------------------
    void AccChange() override;
    void MethodChange() override;
    void SetEnabled() override;
    void PopulateTraffic(int method) override;
    void PopulateCosts() override;
    void PopulateUnitCosts() override;
    void PopulateTariffs() override;
    void PopulateSimulParams() override;
    void ClearSessionHeader() override;
    void SetStatusBarLeftText(const QString& text) override;
    void SetStatusBarBold(bool bold) override;
    // Panel 3: "UNSECURE" while the server traffic is not scrambled.
    void SetSecurityText(const QString& text) override;
    void SetAdministrator(bool admin) override;
    void AppendTrace(const QString& text) override;
    // The header's exchange rate as SQL text.
    QString ExchangeRate() const override;
    void RefreshLanguage() override;

    // --- The tariff tab, as the tariff computation sees it ---------------------
    qorSimulation::TariffFields ReadFields() override;
    void ShowAccessDeficit(const QString& text) override;
    void SetInterurbanPriceVisible(bool visible) override;

    // --- The fields the loaders fill (nullptr for an id without one) -------
    QLineEdit* TrafficBox(int service) const;
    QLineEdit* CostBox(int costElement) const;
    QLineEdit* TariffBox(int service) const;
    QLineEdit* ProfitLossBox(int service) const;
    QTableWidget* UnitCostGrid() const;
    QLineEdit* AccessDeficitBox() const;
    jexTxtDbl* ParameterBox(const QString& name) const;

    // Shows or hides the menu items and the tabs' buttons: an item shows
    // while every form or report it opens is registered (and, for some, while
    // the user is an administrator or the program runs in debug mode); a menu
    // shows while one of its items does.
    void UpdateMenus();
    // True when the logged-in user may see the administrator menus.
    bool AdministratorMenus() const { return m_admin; }

    // Where the error log of Form_Load goes (tests); empty: the default.
    static void SetErrLogFolder(const QString& folder);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The error-log source of an operation: "frmMain.<operation>()".
    static QString source(const char* operation);

    // Each tab's controls and the menus are wired by the file of their
    // concern (frmMain_traffic.cpp, _costs, _unitcosts, _tariffs, _menus).
    void setUpTrafficTab();
    void setUpCostTab();
    void setUpUnitCostTab();
    void setUpTariffTab();
    void setUpMenus();

    void tabMain_Click(int index);
    void showTabPage(int tab);
    void selectTab(int tab);
    void runTariffsOfTab();
    void cmdTEValidate_Click();
    void cmdTEGrab_Click();
    void cmdTEEqTraf_Click();
    void cmdTEGenRep_Click();
    // The form Grab opens for the session's traffic method ("" for none).
    static QString grabForm();

    void cmdCECDM_Click();
    void cmdCEReport_Click();
    void cmdCECom_Click();
    // The accountancy form Compute opens for the selected option.
    QString computeForm() const;

    void cmdUCPR_Click();
    void cmdUCBench_Click();

    void cmdTSCompTar_Click();
    void cmdTSSim_Click();
    void cmdTSRebalance_Click();
    void cmdTSCurPrice_Click();
    void cmdTSReport_Click();
    // The tariff buttons' gate: status 3, else message 1064.
    bool tariffsMayRun();
    // Shows the reason of a failed tariff computation, when the model left
    // one (it leaves none when it has told the user itself).
    static void showSimError();

    void mnuNew_Click();
    void mnuOpen_Click();
    void mnuSaveas_Click();
    void mnuDelSession_Click();
    void mnuExport_Click();
    void mnuSessSettings_Click();
    void mnuExit_Click();
    void mnuCost_Click();
    void mnuLangChange_Click();
    void mnuTranslation_Click();
    void mnuCreate_Click();
    void mnuModify_Click();
    void mnuTariff_Click();
    void mnuAbout_Click();
    // Leaving a traffic box: checked, then stored when it changed; false
    // keeps the user in the box.
    bool trafficBoxLeft(QLineEdit* box);
    bool SaveField(QLineEdit* box, int service);
    // Leaving a percentage box the box accepted: stored.
    void percentageBoxLeft(jexTxtDbl* box);
    bool askBeforeClosing();
    void centreOnScreen();

    std::unique_ptr<Ui::frmMain> ui;
    QLabel* m_statusPanel = nullptr;
    // The first panel's whole text (it shows a session's name, of any
    // length, cut short to the screen).
    QString m_statusText;
    QLabel* m_securityPanel = nullptr;
    QPointer<frmSplash> m_splash;
    int m_currentTab = 1;
    bool m_admin = false;
    bool m_debug = false;
    bool m_systemEnding = false;
    QHash<QObject*, int> m_trafficService; // traffic box -> service id
    QSet<QObject*> m_unsaved;              // traffic boxes whose text could not be saved
    QList<QWidget*> m_pages;               // fraTab 1 to 4
    QWidget* m_optAcc[3] = {nullptr, nullptr, nullptr};
    // The traffic boxes' enter and leave checks.
    qorFields::FieldBoxes* m_trafficBoxes = nullptr;
};
