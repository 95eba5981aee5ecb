#include "qorModule_startup.h"

#include "QtUserInteraction.h"
#include "cConn.h"
#include "frmAbout.h"
#include "frmCL.h"
#include "frmCreateLogin.h"
#include "frmDeleteSession.h"
#include "frmGetSesName.h"
#include "frmHelp.h"
#include "frmLogin.h"
#include "frmMain.h"
#include "frmModLogin.h"
#include "frmOpenSession.h"
#include "frmSaveAsSession.h"
#include "frmTR.h"
#include "modUtility.h"
#include "qorDB.h"
#include "qorDatabase.h"
#include "qorErrors.h"
#include "qorInstallation.h"
#include "qorMessages.h"
#include "qorReferenceData.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorTrans.h"
#include "qorTransForms.h"
#include "qorUI.h"
#include "shellMessages.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QPointer>

namespace qorModule {

namespace {

// The shell's own forms, offered once before the first registration. The
// main window exists before the start-up: its entry hands out the one instance.
void offerShellForms()
{
    static bool offeredOnce = false;
    if (offeredOnce)
        return;
    offeredOnce = true;
    AddFormFactory(QStringLiteral("frmMain"), []() -> QWidget* {
        return frmMain::Instance() ? static_cast<QWidget*>(frmMain::Instance()) : new frmMain;
    });
    AddFormFactory(QStringLiteral("frmLogin"), [] { return new frmLogin; });
    AddFormFactory(QStringLiteral("frmAbout"), [] { return new frmAbout; });
    AddFormFactory(QStringLiteral("frmCreateLogin"), [] { return new frmCreateLogin; });
    AddFormFactory(QStringLiteral("frmModLogin"), [] { return new frmModLogin; });
    AddFormFactory(QStringLiteral("frmCL"), [] { return new frmCL; });
    AddFormFactory(QStringLiteral("frmTR"), [] { return new frmTR; });
    AddFormFactory(QStringLiteral("frmHelp"), [] { return new frmHelp; });
    AddFormFactory(QStringLiteral("frmGetSesName"), [] { return new frmGetSesName; });
    AddFormFactory(QStringLiteral("frmSaveAsSession"), [] { return new frmSaveAsSession; });
    AddFormFactory(QStringLiteral("frmOpenSession"), [] { return new frmOpenSession; });
    AddFormFactory(QStringLiteral("frmDeleteSession"), [] { return new frmDeleteSession; });
    // The session settings dialog's method lists follow the language.
    qorTrans::RegisterRefresh(QStringLiteral("frmGetSesName"), QStringLiteral("FillCombos"), [](QWidget* form) {
        if (auto* dialog = qobject_cast<frmGetSesName*>(form))
            dialog->FillCombos();
    });
}

bool g_ending = false;

// True when the language has at least one text.
bool languageHasTexts(long langId)
{
    QVariant n;
    if (!gConn.GetValue(QStringLiteral("SELECT COUNT(*) FROM TERM WHERE TE_LANGID = ?"), n, {qlonglong(langId)})) {
        qorErrors::LogError(gConn.LastError(), QStringLiteral("qorModule.Initialize()"));
        return false;
    }
    return n.toLongLong() > 0;
}

// An update that TALVENUpdate left unfinished in TALVEN's folder. Stopped
// before it was recorded, the next run of TALVENUpdate puts the old items
// back: the database is not even opened (opening may write to it) unless the
// user wants to start all the same, and whatever is changed then is kept by
// TALVENUpdate beside the database it puts back. With only the clean-up
// left, TALVEN is whole: it says so and goes on. False when the start stops.
bool startDespiteUnfinishedUpdate(qorInstallation::UpdateState* state)
{
    const QString folder = qorInstallation::TalvenFolder();
    *state = qorInstallation::UnfinishedUpdate(folder);
    if (*state != qorInstallation::UpdateState::Interrupted)
        return true;
    const QString journal = QDir::toNativeSeparators(qorInstallation::UpdateJournal(folder));
    // The database holds the translations, and it stays closed.
    const QString text = modUtility::FillPlaceholders(
        qorReferenceData::ShippedMessage(shellMsg::kUpdateInterrupted), {journal});
    qorErrors::LogError(-1, text, QStringLiteral("qorModule.Initialize()"));
    if (qorUI::AskYesNo(text, qorReferenceData::ShippedMessage(qorMsg::kQuestionTitle), false))
        return true;
    qorUI::EndProgram(1);
    return false;
}

} // namespace

void FormNames()
{
    offerShellForms();
    RegisterOfferedForms();
    // The main window exists from the start: its entry holds it at once.
    qorForms::Form(QStringLiteral("frmMain"));
}

bool Initialize()
{
    FormNames();
    qorInstallation::UpdateState update = qorInstallation::UpdateState::None;
    if (!startDespiteUnfinishedUpdate(&update))
        return false;
    if (!gConn.StartConn() || !gConn.Connected())
        return false;
    ReadInternationalSettings();
    // A language that lost its texts (deleted since) would leave every
    // caption and message empty: the master language stands in.
    if (gLangID != 1 && !languageHasTexts(gLangID))
        gLangID = 1;
    if (frmMain* main = frmMain::Instance())
        main->ShowGuide(IsDebug());
    gTermEditorOpen = 0;
    gUntranslated = 0;
    gMaxGridRows = 10000;
    qorDB::FillConst();
    qorTrans::TranslateAll();
    if (frmMain* main = frmMain::Instance())
        main->UpdateMenus();
    if (update == qorInstallation::UpdateState::CleanupLeft)
        qorTrans::ShowMessage(
            shellMsg::kUpdateCleanupLeft,
            {QDir::toNativeSeparators(qorInstallation::UpdateJournal(qorInstallation::TalvenFolder()))},
            qorUI::Icon::Warning);
    return true;
}

bool Ending()
{
    return g_ending;
}

void ResetEnding()
{
    g_ending = false;
}

void EndApplication()
{
    if (g_ending)
        return;
    g_ending = true;
    gTransConn.EndConn();
    gSessionConn.EndConn();
    gConn.EndConn();
    if (gLangID == 0)
        gLangID = 1;
    using namespace qorSettings;
    SaveSetting(QLatin1String(kLangID), QString::number(gLangID));
    SaveSetting(QLatin1String(kLastUser), qorSession::gUserName);
    SaveSetting(LastSessionKey(qorSession::gUserName), QString::number(qorSession::gSessionID));
    // The forms close from the last registered to the main window; one that
    // holds a server connection closes it as it goes. They are deleted once
    // the event that is running now has finished with them.
    QStringList names = qorForms::Names();
    names.removeAll(QStringLiteral("frmGSM"));
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        if (QWidget* w = qorForms::Existing(*it)) {
            w->close();
            w->deleteLater();
        }
    }
    qorErrors::CloseErrLog();
    qorUI::EndProgram(0);
}

int RunProgram(QApplication& app)
{
    QApplication::setQuitOnLastWindowClosed(false);
    QtUserInteraction ui;
    qorUI::SetUserInteraction(&ui);
    QPointer<frmMain> main = new frmMain;
    main->Form_Load();
    const int rc = app.exec();
    // Whatever the end left to delete.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete main.data();
    qorUI::SetUserInteraction(nullptr);
    return rc;
}

} // namespace qorModule
