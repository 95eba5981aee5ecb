#pragma once
// The user-interaction seam. Core, model and every other widget-free part of
// TALVEN reach the user only through here: message boxes, Yes/No questions,
// file dialogs, opening a form by name, ending the program, and the calls up to
// the main window. The GUI installs a Qt implementation at start; tests install
// a recording one that answers from a script, so no test blocks on a modal box.

#include <QString>
#include <QVariantMap>

namespace qorUI {

enum class Icon { None, Information, Warning, Critical, Question };

// The title of the program's message boxes.
QString AppTitle();

class UserInteraction {
public:
    virtual ~UserInteraction() = default;

    // An OK box with `text`; an empty title gives the application title.
    virtual void MsgBox(const QString& text, const QString& title, Icon icon) = 0;

    // A Yes/No question; `defaultYes` chooses the default button.
    // Returns true for Yes.
    virtual bool AskYesNo(const QString& text, const QString& title, bool defaultYes) = 0;

    // File dialogs; an empty result means the user cancelled.
    virtual QString GetOpenFileName(const QString& title, const QString& dir, const QString& filter) = 0;
    virtual QString GetSaveFileName(const QString& title, const QString& dir, const QString& filter) = 0;

    // Opens the program's form `formName`: sets its mode and the given
    // properties (public members a caller sets just before showing a form),
    // then shows it, modally (returns when it closes) or not. Returns the
    // form's result (1 accepted, 0 closed otherwise), or -1 when no form of
    // that name exists in this build.
    virtual int ShowForm(const QString& formName, const QString& mode, bool modal,
                         const QVariantMap& properties) = 0;

    // Ends the program with the given exit status. Windows are closed; the
    // call returns, and the caller stops what it was doing.
    virtual void EndProgram(int exitCode) = 0;
};

// The operations of the main window that code below it calls. Every operation
// does nothing until a main window registers itself.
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
};

// The installed implementations (not owned). Installing nullptr restores the
// fall-back: messages go to the debug output, questions take their default
// answer, forms do not exist, the main window does nothing.
UserInteraction& UI();
void SetUserInteraction(UserInteraction* ui);
MainWindowPort& MainWindow();
void SetMainWindow(MainWindowPort* mainWindow);

// Shorthands through the installed implementation.
void MsgBox(const QString& text, const QString& title = QString(), Icon icon = Icon::Information);
bool AskYesNo(const QString& text, const QString& title = QString(), bool defaultYes = true);
int ShowForm(const QString& formName, const QString& mode = QString(), bool modal = true,
             const QVariantMap& properties = QVariantMap());
void EndProgram(int exitCode);

// Whether EndProgram was called in this run, and with which status.
bool EndRequested();
int RequestedExitCode();
// Forgets an earlier EndProgram (tests that run several starts in one process).
void ResetEndRequest();

} // namespace qorUI
