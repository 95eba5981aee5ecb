#pragma once
// What the shell's tests share: a fresh database (TestEnv), the program's
// state as before a login, and a real main window registered as the one the
// core and the model talk to. The recording seam stays installed for
// messages, questions, forms and the end of the program.

#include "TestEnv.h"

#include "TalvenForm.h"
#include "cConn.h"
#include "frmLogin.h"
#include "frmMain.h"
#include "modPassword.h"
#include "qorDB.h"
#include "qorModule_startup.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorSimulation.h"
#include "qorTrans.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

class ShellFixture {
public:
    // With `initialize`, the start-up after the splash runs (forms,
    // translation, SQL templates), as before the login is shown.
    explicit ShellFixture(bool initialize = true, TestEnv::Option option = TestEnv::WithDatabase) : env(option)
    {
        resetProgramState();
        main = new frmMain;
        if (initialize)
            initialized = qorModule::Initialize();
        else
            qorDB::FillConst();
    }

    ~ShellFixture()
    {
        for (const char* name : {"frmLogin", "frmAbout"})
            qorForms::Unload(QString::fromLatin1(name));
        delete main.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qorModule::ResetEnding();
    }

    static void resetProgramState()
    {
        using namespace qorSession;
        qorModule::ResetEnding();
        // What an earlier start in this process left behind.
        qorForms::SetCreatedHook(nullptr);
        gSessionID = 0;
        gTrafficMethod = 0;
        gAccountancy = 0;
        gRepartition = 0;
        gValidUC = 0;
        gStatus = 0;
        gIsGSM = 0;
        gUserName.clear();
        gUserID = 0;
        gUserAdmin = false;
        gUserResponsible = false;
        qorSimulation::gUSOAnswerYes = true;
        qorSimulation::gSimError.clear();
    }

    frmLogin* login() const { return qobject_cast<frmLogin*>(qorForms::Form(QStringLiteral("frmLogin"))); }

    // A login with a quick digest (the stored form is the same).
    void addUser(int id, const QString& name, const QString& password, bool admin, bool responsible) const
    {
        QVERIFY(env.exec("INSERT INTO USERS (U_ID, U_NAME, U_PASSWD, U_ADMIN, U_RESPONSIBLE) VALUES (?,?,?,?,?)",
                         {id, name, modPassword::HashPassword(password, 1000), admin ? 1 : 0, responsible ? 1 : 0}));
    }

    // Types into the login dialog and presses OK.
    void typeLogin(const QString& name, const QString& password) const
    {
        frmLogin* dlg = login();
        auto* user = dlg->findChild<QLineEdit*>(QStringLiteral("txtUserName"));
        auto* pass = dlg->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
        user->clear();
        QTest::keyClicks(user, name);
        pass->clear();
        QTest::keyClicks(pass, password);
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    }

    // A session of its own (public unless `owner` is given).
    void addSession(int id, const QString& name, QVariant owner = QVariant(), int status = 0) const
    {
        QVERIFY(env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_STATUS, SE_YEAR, SE_OPNAME, SE_COUNTRYID, SE_GCC, "
                         "SE_TRAFFIC, SE_ACCOUNTANCY, SE_UID) VALUES (?, ?, ?, 2004, 'Op', 1, 1, 0, 2, ?)",
                         {id, name, status, owner}));
    }

    TestEnv env;
    QPointer<frmMain> main;
    bool initialized = false;
};
