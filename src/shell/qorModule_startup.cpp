#include "qorModule_startup.h"

#include "QtUserInteraction.h"
#include "cConn.h"
#include "frmAbout.h"
#include "frmLogin.h"
#include "frmMain.h"
#include "qorDB.h"
#include "qorDatabase.h"
#include "qorErrors.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorTrans.h"
#include "qorTransForms.h"
#include "qorUI.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>

namespace qorModule {

namespace {

struct Offered {
    QStringList order;
    QHash<QString, qorForms::Factory> factories;
};

Offered& offered()
{
    static Offered o;
    static bool shellForms = false;
    if (!shellForms) {
        shellForms = true;
        // The main window exists before the start-up: its entry hands out the
        // one instance.
        auto add = [](const QString& name, const qorForms::Factory& f) {
            o.order << name;
            o.factories.insert(name, f);
        };
        add(QStringLiteral("frmMain"), []() -> QWidget* {
            return frmMain::Instance() ? static_cast<QWidget*>(frmMain::Instance()) : new frmMain;
        });
        add(QStringLiteral("frmLogin"), [] { return new frmLogin; });
        add(QStringLiteral("frmAbout"), [] { return new frmAbout; });
    }
    return o;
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

} // namespace

const QStringList& FormOrder()
{
    static const QStringList order{
        QStringLiteral("frmMain"),          QStringLiteral("frmAA"),           QStringLiteral("frmCD"),
        QStringLiteral("frmDISC"),          QStringLiteral("frmERL"),          QStringLiteral("frmGA"),
        QStringLiteral("frmNumInf"),        QStringLiteral("frmAAT"),          QStringLiteral("frmTA"),
        QStringLiteral("frmTAN"),           QStringLiteral("frmTR"),           QStringLiteral("frmCreateLogin"),
        QStringLiteral("frmLogin"),         QStringLiteral("frmModLogin"),     QStringLiteral("frmIPE"),
        QStringLiteral("frmGetSesName"),    QStringLiteral("frmSaveAsSession"), QStringLiteral("frmOpenSession"),
        QStringLiteral("frmDeleteSession"), QStringLiteral("frmMatrix"),       QStringLiteral("frmCurTar"),
        QStringLiteral("frmCat"),           QStringLiteral("frmInef"),         QStringLiteral("frmCL"),
        QStringLiteral("frmCI"),            QStringLiteral("frmGCC"),          QStringLiteral("frmAbout"),
        QStringLiteral("frmERO"),           QStringLiteral("frmExp"),          QStringLiteral("frmGSM")};
    return order;
}

void AddFormFactory(const QString& name, const qorForms::Factory& factory)
{
    Offered& o = offered();
    if (!o.factories.contains(name))
        o.order << name;
    o.factories.insert(name, factory);
}

void FormNames()
{
    Offered& o = offered();
    for (const QString& name : FormOrder())
        if (o.factories.contains(name))
            qorForms::Register(name, o.factories.value(name));
    for (const QString& name : o.order)
        if (!FormOrder().contains(name))
            qorForms::Register(name, o.factories.value(name));
    // The main window exists from the start: its entry holds it at once.
    qorForms::Form(QStringLiteral("frmMain"));
}

bool Initialize()
{
    FormNames();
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
