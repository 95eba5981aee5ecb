#pragma once
// The user-interaction seam. Core, model and every other widget-free part of
// TALVEN reach the user only through here: message boxes, Yes/No questions,
// file dialogs, opening a form by name, ending the program, and the calls up to
// the main window. The GUI installs a Qt implementation at start; tests install
// a recording one that answers from a script, so no test blocks on a modal box.

#include <QString>
#include <QVariantMap>

namespace qorUI {

class MainWindowPort; // qorMainWindowPort.h

enum class Icon { None, Information, Warning, Critical, Question };

// The answer to a question the user may also close without answering.
enum class Answer { Yes, No, Closed };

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

    // The same question where closing it (Escape, the window's close button)
    // is an answer of its own, for a choice where doing nothing is not No.
    // An implementation that cannot tell answers as AskYesNo.
    virtual Answer AskYesNoOrClose(const QString& text, const QString& title, bool defaultYes)
    {
        return AskYesNo(text, title, defaultYes) ? Answer::Yes : Answer::No;
    }

    // File dialogs; an empty result means the user cancelled.
    virtual QString GetOpenFileName(const QString& title, const QString& dir, const QString& filter) = 0;
    virtual QString GetSaveFileName(const QString& title, const QString& dir, const QString& filter) = 0;

    // Opens the program's form `formName`: sets its mode and the given
    // properties (public members a caller sets just before showing a form),
    // then shows it, modally (returns when it closes) or not. Returns the
    // form's result (1 accepted, 0 closed otherwise), or -1 when no form of
    // that name exists in this build.
    virtual int ShowForm(const QString& formName, const QString& mode, bool modal, const QVariantMap& properties) = 0;

    // Ends the program with the given exit status. Windows are closed; the
    // call returns, and the caller stops what it was doing.
    virtual void EndProgram(int exitCode) = 0;

    // Progress of long work (an import, an export, a long report): Begin
    // opens it with a title, a text and the number of steps (0: unknown),
    // Step reports how far the work is and returns false once the user
    // cancelled, End closes it. Work that learns its size only once begun
    // sets the maximum then; the text changes with what the work does (its
    // undoing after a cancel is shown before it runs). The default shows
    // nothing and never cancels.
    virtual void BeginProgress(const QString& /*title*/, const QString& /*text*/, qint64 /*maximum*/) {}
    virtual bool StepProgress(qint64 /*value*/) { return true; }
    virtual void SetProgressMaximum(qint64 /*maximum*/) {}
    virtual void SetProgressText(const QString& /*text*/) {}
    virtual void EndProgress() {}
};

// The installed implementations (not owned). Installing nullptr restores the
// fall-back: messages go to the debug output, questions take their default
// answer, forms do not exist, the main window does nothing.
UserInteraction& UI();
void SetUserInteraction(UserInteraction* ui);

// Shorthands through the installed implementation.
void MsgBox(const QString& text, const QString& title = QString(), Icon icon = Icon::Information);
bool AskYesNo(const QString& text, const QString& title = QString(), bool defaultYes = true);
Answer AskYesNoOrClose(const QString& text, const QString& title = QString(), bool defaultYes = true);
int ShowForm(const QString& formName, const QString& mode = QString(), bool modal = true,
             const QVariantMap& properties = QVariantMap());
void EndProgram(int exitCode);
void BeginProgress(const QString& title, const QString& text, qint64 maximum);
bool StepProgress(qint64 value);
void SetProgressMaximum(qint64 maximum);
void SetProgressText(const QString& text);
void EndProgress();

// How many message boxes and questions have been shown in this run, through
// whichever implementation: what happened while a press of the mouse was
// being delivered (a box left, its check saying why) is told by it.
quint64 MessagesShown();

// The question a save dialog asks about a file that exists (%1: the file).
inline constexpr long kReplaceFileMessage = 1162;

// File dialogs that start where a file of their kind was last chosen (the
// folder kept in the setting `folderKey`, one of qorSettings' kLastFolder...),
// or in the user's documents (its home when there is none) when no file was
// or that folder is gone; never in the working folder. A file chosen makes
// its folder the next start. Empty: the user cancelled.
QString ChooseFileToOpen(const QString& title, const QString& filter, const QString& folderKey);
QString ChooseFileToSave(const QString& title, const QString& filter, const QString& folderKey);
// The folder such a dialog starts in.
QString StartFolder(const QString& folderKey);

// Progress for a scope: begun by the constructor, ended on every way out.
class ProgressScope {
public:
    ProgressScope(const QString& title, const QString& text, qint64 maximum) { BeginProgress(title, text, maximum); }
    ~ProgressScope() { EndProgress(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    // False once the user cancelled.
    bool Step(qint64 value) { return StepProgress(value); }
    void SetMaximum(qint64 maximum) { SetProgressMaximum(maximum); }
    void SetText(const QString& text) { SetProgressText(text); }
};

// Whether EndProgram was called in this run, and with which status.
bool EndRequested();
int RequestedExitCode();
// Forgets an earlier EndProgram (tests that run several starts in one process).
void ResetEndRequest();

} // namespace qorUI
