/*
 * Routes every message, question, file dialog, form request, progress call and end-of-program
 * request to the installed UserInteraction. When none is installed, a console fall-back answers
 * instead, and the main-window port falls back to a default MainWindowPort in the same way. The
 * file also counts the boxes and questions shown, records the first end request with its exit code
 * until it is reset, and keeps the last folder of each file-dialog kind in the settings.
 */
#include "qorUI.h"

#include "qorMainWindowPort.h"
#include "qorSettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qorUI {

namespace {

// Writes boxes and questions to the warning log. Questions take their default answer, file dialogs
// return "" as a cancel, forms return -1, and progress uses the base class's do-nothing defaults.
class FallbackInteraction final : public UserInteraction {
public:
    void MsgBox(const QString& text, const QString& title, Icon) override
    {
        qWarning().noquote() << "[message]" << (title.isEmpty() ? AppTitle() : title) << ":" << text;
    }
    bool AskYesNo(const QString& text, const QString&, bool defaultYes) override
    {
        qWarning().noquote() << "[question]" << text << "->" << (defaultYes ? "Yes" : "No");
        return defaultYes;
    }
    QString GetOpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString GetSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    int ShowForm(const QString&, const QString&, bool, const QVariantMap&) override { return -1; }
    void EndProgram(int exitCode) override
    {
        // Exits only when an application object exists; without one, the request is only recorded
        // by EndProgram.
        if (QCoreApplication::instance())
            QCoreApplication::exit(exitCode);
    }
};

FallbackInteraction g_fallback;
MainWindowPort g_nullMain;
// These pointers are not owned: an installed object must outlive its installation, and nullptr
// selects the fall-back.
UserInteraction* g_ui = nullptr;
MainWindowPort* g_main = nullptr;
bool g_endRequested = false;
quint64 g_messagesShown = 0;
int g_exitCode = 0;

} // namespace

QString AppTitle()
{
    return QStringLiteral("TALVEN");
}

UserInteraction& UI()
{
    return g_ui ? *g_ui : g_fallback;
}

void SetUserInteraction(UserInteraction* ui)
{
    g_ui = ui;
}

MainWindowPort& MainWindow()
{
    return g_main ? *g_main : g_nullMain;
}

void SetMainWindow(MainWindowPort* mainWindow)
{
    g_main = mainWindow;
}

void MsgBox(const QString& text, const QString& title, Icon icon)
{
    // The count is raised before delegating, so a box that the implementation answers at once
    // still counts.
    ++g_messagesShown;
    UI().MsgBox(text, title, icon);
}

bool AskYesNo(const QString& text, const QString& title, bool defaultYes)
{
    ++g_messagesShown;
    return UI().AskYesNo(text, title, defaultYes);
}

Answer AskYesNoOrClose(const QString& text, const QString& title, bool defaultYes)
{
    ++g_messagesShown;
    return UI().AskYesNoOrClose(text, title, defaultYes);
}

quint64 MessagesShown()
{
    return g_messagesShown;
}

int ShowForm(const QString& formName, const QString& mode, bool modal, const QVariantMap& properties)
{
    return UI().ShowForm(formName, mode, modal, properties);
}

void EndProgram(int exitCode)
{
    // A second call changes nothing, and the exit code of the first call is kept.
    if (g_endRequested)
        return; // the end runs once
    g_endRequested = true;
    g_exitCode = exitCode;
    UI().EndProgram(exitCode);
}

namespace {

QString rememberFolderOf(const QString& folderKey, const QString& file)
{
    // A cancelled dialog gives "" and leaves the stored folder as it was; otherwise the chosen
    // file's absolute folder is saved under folderKey.
    if (!file.isEmpty())
        qorSettings::SaveSetting(folderKey, QFileInfo(file).absolutePath());
    return file;
}

} // namespace

QString StartFolder(const QString& folderKey)
{
    const QString last = qorSettings::GetSetting(folderKey);
    // A stored folder that is no longer a directory falls through to the documents folder, and
    // then to the home folder.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString ChooseFileToOpen(const QString& title, const QString& filter, const QString& folderKey)
{
    return rememberFolderOf(folderKey, UI().GetOpenFileName(title, StartFolder(folderKey), filter));
}

QString ChooseFileToSave(const QString& title, const QString& filter, const QString& folderKey)
{
    return rememberFolderOf(folderKey, UI().GetSaveFileName(title, StartFolder(folderKey), filter));
}

void BeginProgress(const QString& title, const QString& text, qint64 maximum)
{
    UI().BeginProgress(title, text, maximum);
}

bool StepProgress(qint64 value)
{
    return UI().StepProgress(value);
}

void SetProgressMaximum(qint64 maximum)
{
    UI().SetProgressMaximum(maximum);
}

void SetProgressText(const QString& text)
{
    UI().SetProgressText(text);
}

void EndProgress()
{
    UI().EndProgress();
}

bool EndRequested()
{
    return g_endRequested;
}

int RequestedExitCode()
{
    return g_exitCode;
}

void ResetEndRequest()
{
    // Both values are cleared, so the next EndProgram is carried out again with its own code.
    g_endRequested = false;
    g_exitCode = 0;
}

} // namespace qorUI
