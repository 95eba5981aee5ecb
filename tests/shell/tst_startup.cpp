// Start-up and exit: the order in which the forms are registered, a first
// start on a fresh machine, a database that cannot be opened, the stored
// language that lost its texts, the splash leading on once, and the end of
// the program with its settings saved.

#include "ShellFixture.h"

#include "frmSplash.h"
#include "qorDatabase.h"
#include "qorErrors.h"
#include "qorTransForms.h"

#include <QDir>

#include <memory>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QSettings>
#include <QTableWidget>

namespace {

// Collects the top-level widgets that are frmSplash instances and are currently visible; an empty
// list means every splash has been hidden or destroyed, which firstStartOnAFreshMachine waits for
// with QTRY_VERIFY.
QList<QWidget*> visibleSplashes()
{
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<frmSplash*>(w) && w->isVisible())
            out << w;
    return out;
}

} // namespace

// Each private slot runs as one Qt test, in declaration order. Several slots change process-wide
// state (splash interval, error-log folder, HOME, gLangID) and set it back at their end so the
// next slot starts from the defaults.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void formsAreRegisteredInTheirOrder();
    void firstStartOnAFreshMachine();
    void unopenableDatabaseEndsTheProgram();
    void storedLanguageWithoutTextsFallsBack();
    void endApplicationAfterALogin();
    void closingAfterLoginAsksAndNoKeepsTheWindow();
    void closingBeforeLoginEndsWithoutAQuestion();
    void wholeRunEndsWithStatusZero();
    void wholeRunWithoutDatabaseEndsWithStatusOne();
};

// Factories are offered in a scrambled order on purpose: the comparison below passes only if the
// registry imposes its own fixed order whatever order the names arrive in.
void TestStartup::formsAreRegisteredInTheirOrder()
{
    // Offered out of order, with a form the order does not know.
    for (const char* name : {"frmGSM", "frmEQ", "frmCat", "frmAA", "frmTR", "frmCurTar"})
        qorModule::AddFormFactory(QString::fromLatin1(name), [] { return new TalvenForm; });
    // The returned list is discarded; the call is made for its effect before qorForms::Names() is
    // compared.
    qorModule::FormNames();
    const QStringList expected{"frmMain",        "frmAA",
                               "frmTR",          "frmCreateLogin",
                               "frmLogin",       "frmModLogin",
                               "frmGetSesName",  "frmSaveAsSession",
                               "frmOpenSession", "frmDeleteSession",
                               "frmCurTar",      "frmCat",
                               "frmCL",          "frmAbout",
                               "frmGSM",         "frmEQ",
                               "frmHelp"};
    // QCOMPARE on QStringList checks order as well as content, so all 17 names must sit at exactly
    // these positions.
    QCOMPARE(qorForms::Names(), expected);
    // Only the main window is made at once.
    QVERIFY(qorForms::Existing("frmMain"));
    QVERIFY(!qorForms::Existing("frmAA"));
    // The main window created by registration is deleted here so later slots do not find a
    // leftover frmMain.
    delete qorForms::Existing("frmMain");
}

void TestStartup::firstStartOnAFreshMachine()
{
    TestEnv env(TestEnv::NoDatabase);
    ShellFixture::resetProgramState();
    // No settings at all, and a home of its own for the per-user data folder.
    QFile::remove(qorSettings::SettingsFilePath());
    QVERIFY(!qorSettings::HasSetting("DBPath"));
    const QString home = env.dir() + "/home";
    QVERIFY(QDir().mkpath(home));
    const QByteArray oldHome = qgetenv("HOME");
    // HOME is redirected so DatabaseFile(QString()) resolves under this test's own folder (checked
    // on the next lines); the old value is put back at the end of the slot.
    qputenv("HOME", home.toLocal8Bit());
    const QString dbFile = qorDatabase::DatabaseFile(QString());
    QVERIFY(dbFile.startsWith(home));
    QVERIFY(!QFile::exists(dbFile));

    // An interval of 0 lets the splash lead on at the first event-loop turn instead of after the
    // 2000 restored at the end.
    frmSplash::SetInterval(0);
    frmMain::SetErrLogFolder(env.dir());
    QPointer<frmMain> main = new frmMain;
    main->Form_Load();
    // Form_Load leaves the main window hidden; it becomes visible only after a successful login
    // further down.
    QVERIFY(!main->isVisible());
    QCOMPARE(qorModule::gDBPath, QString());
    QCOMPARE(qorModule::gLangID, 1);
    QCOMPARE(qorModule::gDebug, QStringLiteral("0"));

    // The splash leads on once, and is gone.
    QTRY_COMPARE(env.ui.forms(), QStringList{"frmLogin"});
    // After the first QTRY_COMPARE succeeds, a further 50 ms wait checks that the splash did not
    // open frmLogin a second time.
    QTest::qWait(50);
    QCOMPARE(env.ui.forms(), QStringList{"frmLogin"});
    QTRY_VERIFY(visibleSplashes().isEmpty());
    // Start-up created the database file itself, since it did not exist before Form_Load.
    QVERIFY(QFile::exists(dbFile));
    QCOMPARE(qorDatabase::OpenFilePath(), dbFile);
    // The grid was laid out, in language 1.
    QCOMPARE(main->UnitCostGrid()->item(0, 1)->text(), qorTrans::GetTermValue(gConn, 1, "grdMain0_1", 0));
    QCOMPARE(main->CurrentTab(), 1);

    // The seeded administrator logs in.
    auto* login = qobject_cast<frmLogin*>(qorForms::Form("frmLogin"));
    QVERIFY(login);
    login->show();
    login->findChild<QLineEdit*>("txtUserName")->setText("admin");
    login->findChild<QLineEdit*>("txtPassword")->setText("admin");
    // Clicking OK with the seeded admin credentials logs in, shows the main window and opens
    // session 1, all without any message.
    QTest::mouseClick(login->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    QVERIFY(login->LoggedIn());
    QVERIFY(main->isVisible());
    QCOMPARE(qorSession::gSessionID, 1);
    QVERIFY(env.ui.messages().isEmpty());

    // The login form is unloaded before main is deleted; the QPointer's data() is deleted
    // directly.
    qorForms::Unload("frmLogin");
    delete main.data();
    frmSplash::SetInterval(2000);
    frmMain::SetErrLogFolder(QString());
    qputenv("HOME", oldHome);
}

void TestStartup::unopenableDatabaseEndsTheProgram()
{
    TestEnv env(TestEnv::NoDatabase);
    ShellFixture::resetProgramState();
    // 200 copies of a 34-byte text line give a 6800-byte file that SQLite refuses to open as a
    // database.
    QFile junk(env.dbFile());
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray("This is a letter, not a database.\n").repeated(200));
    junk.close();

    std::unique_ptr<frmMain> main(new frmMain);
    // InitializeMain is called directly, so the failure is seen without running the splash or the
    // event loop.
    main->InitializeMain();
    // The fixed text, then the file and the cause.
    QCOMPARE(env.ui.messages(),
             QStringList{"Cannot establish connection with database!\n\nThe file " +
                         QDir::toNativeSeparators(env.dbFile()) + " is not a database: file is not a database"});
    QVERIFY(qorUI::EndRequested());
    // Only non-zero is required here; the whole-run test below expects exactly 1.
    QVERIFY(qorUI::RequestedExitCode() != 0);
    QVERIFY(!env.ui.forms().contains("frmLogin"));
    QVERIFY(!qorForms::Existing("frmLogin"));
    QVERIFY(!qorDatabase::IsOpen());
}

void TestStartup::storedLanguageWithoutTextsFallsBack()
{
    ShellFixture f(false);
    // Language 2 gets no TERM rows, while language 3 receives a copy of every language-1 term with
    // " (3)" appended.
    QVERIFY(f.env.exec("INSERT INTO LANG (LA_ID, LA_NAME) VALUES (2, 'Deleted one')"));
    QVERIFY(f.env.exec("INSERT INTO LANG (LA_ID, LA_NAME) VALUES (3, 'Kept one')"));
    QVERIFY(f.env.exec("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_INDEX, TE_TERM) "
                       "SELECT TE_ID, 3, TE_GUI, TE_INDEX, TE_TERM || ' (3)' FROM TERM WHERE TE_LANGID = 1"));
    // Initialize with a language that has no texts falls back to 1 and also stores "1" as the
    // LangID setting.
    qorModule::gLangID = 2;
    QVERIFY(qorModule::Initialize());
    QCOMPARE(qorModule::gLangID, 1);
    QCOMPARE(qorSettings::GetSetting("LangID"), QStringLiteral("1"));
    QCOMPARE(f.main->findChild<QLabel*>("lblMYear")->text(), QStringLiteral("Year"));

    qorModule::gLangID = 3;
    QVERIFY(qorModule::Initialize());
    QCOMPARE(qorModule::gLangID, 3);
    QCOMPARE(f.main->findChild<QLabel*>("lblMYear")->text(), QStringLiteral("Year (3)"));
    // Restored so later slots run in language 1.
    qorModule::gLangID = 1;
}

void TestStartup::endApplicationAfterALogin()
{
    ShellFixture f;
    f.addSession(7, "Study");
    // The stored last session for admin is 7, so the login below opens session 7 instead of 1.
    qorSettings::SaveSetting(qorSettings::LastSessionKey("admin"), "7");
    frmLogin* dlg = f.login();
    dlg->show();
    f.typeLogin("admin", "admin");
    QVERIFY(dlg->LoggedIn());
    QCOMPARE(qorSession::gSessionID, 7);
    // An entry logged before the end, so the test can check that the error log is written when the
    // program closes.
    qorErrors::LogError(1, "An entry written before the end", "tst.endApplicationAfterALogin()");
    const QString question = qorTrans::GetMessage(1065);
    const QString questionTitle = qorTrans::GetMessage(78342);
    // One queued Yes answers the close question; the fake UI uses it in place of a real box.
    f.env.ui.yesNoAnswers.enqueue(true);

    QVERIFY(f.main->close());
    QCOMPARE(f.env.ui.questions(), QStringList{question});
    // The question's title is on the second-to-last recorded event, so exactly one event follows
    // the question.
    QCOMPARE(f.env.ui.events[f.env.ui.events.size() - 2].title, questionTitle);
    QCOMPARE(f.env.ui.count("EndProgram"), 1);
    QVERIFY(qorModule::Ending());
    QCOMPARE(qorSettings::GetSetting("LangID"), QStringLiteral("1"));
    QCOMPARE(qorSettings::GetSetting("LastUser"), QStringLiteral("admin"));
    QCOMPARE(qorSettings::GetSetting(qorSettings::LastSessionKey("admin")), QStringLiteral("7"));
    QVERIFY(!qorDatabase::IsOpen());
    QVERIFY(!gConn.Connected());
    // The log was saved when it closed.
    QCOMPARE(f.env.errLogEntries().size(), 1);
    QCOMPARE(f.env.errLogEntries().first().at(2), QStringLiteral("tst.endApplicationAfterALogin()"));

    // Once only: no second question, no second end.
    qorModule::EndApplication();
    f.main->close();
    QCOMPARE(f.env.ui.count("AskYesNo"), 1);
    QCOMPARE(f.env.ui.count("EndProgram"), 1);
    // The forms go once the events of the end are over.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!qorForms::Existing("frmLogin"));
    QVERIFY(f.main.isNull());
}

void TestStartup::closingAfterLoginAsksAndNoKeepsTheWindow()
{
    ShellFixture f;
    frmLogin* dlg = f.login();
    dlg->show();
    f.typeLogin("admin", "admin");
    QVERIFY(f.main->isVisible());
    // A queued No makes close() return false, keeping the window visible and the database open.
    f.env.ui.yesNoAnswers.enqueue(false);
    QVERIFY(!f.main->close());
    QVERIFY(f.main->isVisible());
    QCOMPARE(f.env.ui.count("AskYesNo"), 1);
    QCOMPARE(f.env.ui.count("EndProgram"), 0);
    QVERIFY(!qorModule::Ending());
    QVERIFY(qorDatabase::IsOpen());
    // Without an answer, No is the default.
    QVERIFY(!f.main->close());
    QCOMPARE(f.env.ui.count("EndProgram"), 0);
}

void TestStartup::closingBeforeLoginEndsWithoutAQuestion()
{
    ShellFixture f;
    f.main->show();
    // A language id of 0 is saved as the master language.
    qorModule::gLangID = 0;
    QVERIFY(f.main->close());
    QCOMPARE(qorSettings::GetSetting("LangID"), QStringLiteral("1"));
    qorModule::gLangID = 1;
    QCOMPARE(f.env.ui.count("AskYesNo"), 0);
    QCOMPARE(f.env.ui.count("EndProgram"), 1);
    // Nobody logged in: the last user is saved empty.
    QCOMPARE(qorSettings::GetSetting("LastUser", "x"), QString());
}

void TestStartup::wholeRunEndsWithStatusZero()
{
    // The program as main() runs it, with real message boxes: log in, close
    // the window, answer Yes.
    TestEnv env(TestEnv::NoDatabase);
    ShellFixture::resetProgramState();
    frmSplash::SetInterval(0);
    frmMain::SetErrLogFolder(env.dir());
    QStringList boxes;
    bool loggedIn = false;
    // The timer plays the user inside RunProgram's own event loop every 20 ms. It answers any
    // modal QMessageBox, choosing Yes when there is one, logs in once, and then closes the main
    // window.
    QTimer user;
    user.setInterval(20);
    connect(&user, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->click() : box->accept();
            return;
        }
        auto* login = qobject_cast<frmLogin*>(qorForms::Existing("frmLogin"));
        if (!loggedIn && login && login->isVisible()) {
            login->findChild<QLineEdit*>("txtUserName")->setText("admin");
            login->findChild<QLineEdit*>("txtPassword")->setText("admin");
            // A queued click runs from the event loop after this slot returns, so any modal loop
            // opened by the login does not run inside the timer slot.
            QMetaObject::invokeMethod(login->findChild<QPushButton*>("cmdOK"), &QPushButton::click,
                                      Qt::QueuedConnection);
            loggedIn = true;
            return;
        }
        // Closed after this tick: the question it asks waits for the next.
        if (loggedIn && frmMain::Instance() && frmMain::Instance()->isVisible())
            QMetaObject::invokeMethod(frmMain::Instance(), &QWidget::close, Qt::QueuedConnection);
    });
    user.start();
    const int rc = qorModule::RunProgram(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    user.stop();
    QCOMPARE(rc, 0);
    QVERIFY(loggedIn);
    // Only one box appears during the whole run, the question before closing.
    QCOMPARE(boxes.size(), 1); // the question before closing
    QCOMPARE(qorSettings::GetSetting("LastUser"), QStringLiteral("admin"));
    // Session 1 is saved as admin's last session, since no other session was stored.
    QCOMPARE(qorSettings::GetSetting(qorSettings::LastSessionKey("admin")), QStringLiteral("1"));
    QVERIFY(!frmMain::Instance());
    frmSplash::SetInterval(2000);
    frmMain::SetErrLogFolder(QString());
}

void TestStartup::wholeRunWithoutDatabaseEndsWithStatusOne()
{
    TestEnv env(TestEnv::NoDatabase);
    ShellFixture::resetProgramState();
    QFile junk(env.dbFile());
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // 4096 'x' bytes form a file that is not a database, so start-up fails before the login form.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    frmSplash::SetInterval(0);
    frmMain::SetErrLogFolder(env.dir());
    QStringList boxes;
    bool loginSeen = false;
    QTimer user;
    user.setInterval(20);
    // This timer only accepts every box and records whether the login form ever became visible.
    connect(&user, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->accept();
        }
        if (QWidget* login = qorForms::Existing("frmLogin"); login && login->isVisible())
            loginSeen = true;
    });
    user.start();
    const int rc = qorModule::RunProgram(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    user.stop();
    QCOMPARE(rc, 1);
    QCOMPARE(boxes, QStringList{"Cannot establish connection with database!\n\nThe file " +
                                QDir::toNativeSeparators(env.dbFile()) + " is not a database: file is not a database"});
    QVERIFY(!loginSeen);
    frmSplash::SetInterval(2000);
    frmMain::SetErrLogFolder(QString());
}

// QTEST_MAIN creates the QApplication that RunProgram receives through
// QCoreApplication::instance(). The moc include is needed because the Q_OBJECT class is declared
// in this .cpp.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
