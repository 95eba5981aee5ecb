#pragma once
// The operations of the main window that code below it calls, kept apart from
// the rest of the seam so that adding one rebuilds only what uses it. Every
// operation does nothing until a main window registers itself.

#include <QString>

namespace qorUI {

class MainWindowPort {
public:
    virtual ~MainWindowPort() = default;
    virtual void FillSessInfo() {}
    virtual void AccChange() {}
    virtual void MethodChange() {}
    virtual void SetEnabled() {}
    virtual void StartGrid() {}
    virtual void Return_to_traffic() {}
    virtual void Return_To_CostElements() {}
    // The loaders that fill the main window's tabs from the current session.
    virtual void PopulateTraffic(int /*method*/) {}
    virtual void PopulateCosts() {}
    virtual void PopulateUnitCosts() {}
    virtual void PopulateTariffs() {}
    virtual void PopulateSimulParams() {}
    // Empties the session header (operator, exchange rate 1, year, currency,
    // country) before a new session is filled in.
    virtual void ClearSessionHeader() {}
    virtual void SetStatusBarLeftText(const QString& /*text*/) {}
    virtual void SetStatusBarBold(bool /*bold*/) {}
    virtual void SetAdministrator(bool /*admin*/) {}
    // Debug mode: a line for the trace box.
    virtual void AppendTrace(const QString& /*text*/) {}
    // The header's exchange rate as SQL text ("." decimal point).
    virtual QString ExchangeRate() const { return QStringLiteral("1"); }
    // The status bar's security panel: "UNSECURE" while the server traffic
    // is not scrambled, empty otherwise.
    virtual void SetSecurityText(const QString& /*text*/) {}
    // After a change of language: the session's country in the new language
    // and the guide page of the current tab.
    virtual void RefreshLanguage() {}
};

// The installed main window (not owned); nullptr restores the one that does
// nothing.
MainWindowPort& MainWindow();
void SetMainWindow(MainWindowPort* mainWindow);

} // namespace qorUI
