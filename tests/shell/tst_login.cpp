// The login: failures and the end of the program at the fourth, names that
// try to change the query, the user state and role on success, the session
// reopened and its fall-backs, and Cancel in its two forms.

#include "ShellFixture.h"

#include <QLabel>
#include <QMenu>
#include <QStatusBar>

// Each slot builds its own ShellFixture, drives the login dialog the fixture returns, and reads
// back what f.env.ui records (message boxes, questions, EndProgram) along with the qorSession
// globals the dialog sets.
class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void activationFillsTheLastUserAndTheVersion();
    void failuresEndTheProgramAtTheFourth();
    void successAfterThreeFailures();
    void craftedNamesAreRefused_data();
    void craftedNamesAreRefused();
    void unknownNameTakesTheDigestsTime();
    void administratorGetsMenusAndBoldStatusBar();
    void plainUserGetsNeither();
    void lastSessionIsRestored_data();
    void lastSessionIsRestored();
    void cancelEndsTheProgram();
    void closingTheWindowIsCancel();
};

void TestLogin::activationFillsTheLastUserAndTheVersion()
{
    ShellFixture f;
    // The setting is saved before f.login() and checked only after show(), so the dialog is
    // expected to read LastUser and put the focus on the password when it is shown.
    qorSettings::SaveSetting(QStringLiteral("LastUser"), QStringLiteral("admin"));
    frmLogin* dlg = f.login();
    dlg->show();
    QCOMPARE(dlg->findChild<QLineEdit*>("txtUserName")->text(), QStringLiteral("admin"));
    QCOMPARE(dlg->focusWidget(), dlg->findChild<QLineEdit*>("txtPassword"));
    auto* version = dlg->findChild<QLabel*>("lblProductVersion3");
    // The version line is the two version macros joined with dots and followed by ".SP2". For
    // example, major 3 and minor 1 would give "Version 3.1.SP2".
    const QString expected = QStringLiteral("Version %1.%2.SP2").arg(TALVEN_VERSION_MAJOR).arg(TALVEN_VERSION_MINOR);
    QCOMPARE(version->text(), expected);
    // Shown again, the line does not grow.
    dlg->hide();
    // A second show() must rebuild the line rather than add to it, so the same expected text is
    // compared again.
    dlg->show();
    QCOMPARE(version->text(), expected);

    // Without a last user the name box has the focus.
    qorForms::Unload("frmLogin");
    qorSettings::SaveSetting(QStringLiteral("LastUser"), QString());
    dlg = f.login();
    dlg->show();
    QCOMPARE(dlg->focusWidget(), dlg->findChild<QLineEdit*>("txtUserName"));
}

void TestLogin::failuresEndTheProgramAtTheFourth()
{
    ShellFixture f;
    frmLogin* dlg = f.login();
    dlg->show();
    // The end closes the database: the texts are read before.
    const QString msg1011 = qorTrans::GetMessage(1011);
    const QString msg1012 = qorTrans::GetMessage(1012);
    // These are a known name, an unknown name, the known name again and the known name in
    // capitals; each pairs with a wrong password. Only the first three are typed inside the loop,
    // and the fourth, "ADMIN", is the one that must end the program.
    const QStringList attempts{"admin", "nobody", "admin", "ADMIN"};
    for (int i = 0; i < 3; ++i) {
        f.typeLogin(attempts[i], "wrong");
        // Each failure adds exactly one MsgBox event, so after failure i+1 the count is i+1.
        QCOMPARE(f.env.ui.count("MsgBox"), i + 1);
        QCOMPARE(f.env.ui.events.last().title, QStringLiteral("TALVEN - Login"));
        QCOMPARE(f.env.ui.messages().last(), msg1011);
        QVERIFY(!qorUI::EndRequested());
        QVERIFY(dlg->isVisible());
        // The password is selected for typing again; the name stays.
        auto* pass = dlg->findChild<QLineEdit*>("txtPassword");
        // The selected text equal to the whole text means the password box is fully selected,
        // ready to be typed over.
        QCOMPARE(pass->selectedText(), pass->text());
        QCOMPARE(dlg->findChild<QLineEdit*>("txtUserName")->text(), attempts[i]);
    }
    // The fourth failure, counted across different names, ends the program.
    f.typeLogin(attempts[3], "wrong");
    QCOMPARE(f.env.ui.messages().last(), msg1012);
    QCOMPARE(f.env.ui.events.last().kind, QStringLiteral("EndProgram"));
    // The second-to-last event is the login message box. The refusal message comes before
    // EndProgram, which is why the texts were read beforehand.
    QCOMPARE(f.env.ui.events[f.env.ui.events.size() - 2].title, QStringLiteral("TALVEN - Login"));
    QVERIFY(qorUI::EndRequested());
    QVERIFY(!dlg->LoggedIn());
    QVERIFY(!dlg->isVisible());
    QCOMPARE(f.env.ui.count("EndProgram"), 1);
}

// Three failures followed by the right password still log in: the program ends only on a fourth
// failure, not on a fourth attempt.
void TestLogin::successAfterThreeFailures()
{
    ShellFixture f;
    frmLogin* dlg = f.login();
    dlg->show();
    for (int i = 0; i < 3; ++i)
        f.typeLogin("admin", "nimda");
    QCOMPARE(dlg->FailureCount(), 3);
    f.typeLogin("admin", "admin");
    QVERIFY(dlg->LoggedIn());
    QVERIFY(!qorUI::EndRequested());
    QCOMPARE(qorSession::gUserName, QStringLiteral("admin"));
    // QStringList(3, text) holds three equal entries: one refusal per failure and no message for
    // the success.
    QCOMPARE(f.env.ui.messages(), QStringList(3, qorTrans::GetMessage(1011)));
}

// Each name carries SQL text (a quote, an always-true OR, a comment, a UNION that builds a row).
// The rows with password "admin" would log in only if the name reached admin's stored row.
void TestLogin::craftedNamesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::newRow("always true") << "' OR '1'='1"
                                 << "";
    QTest::newRow("comment") << "admin'--"
                             << "";
    QTest::newRow("union, empty password") << "x' UNION SELECT 1,'admin','',1,1 --"
                                           << "";
    QTest::newRow("union, stored digest")
        << "x' UNION SELECT U_ID,U_NAME,U_PASSWD,U_ADMIN,U_RESPONSIBLE FROM USERS WHERE U_NAME='admin"
        << "admin";
    // A lone quote inside a real name must not be stripped into "admin".
    QTest::newRow("quote in name") << "adm'in"
                                   << "admin";
}

void TestLogin::craftedNamesAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    ShellFixture f;
    frmLogin* dlg = f.login();
    dlg->show();
    // One attempt per row. It must fail like any wrong password, with exactly one refusal message
    // and no other box.
    f.typeLogin(name, password);
    QVERIFY(!dlg->LoggedIn());
    QCOMPARE(f.env.ui.messages(), QStringList{qorTrans::GetMessage(1011)});
    // None of the session globals a success sets may be filled: no user name, no administrator
    // flag, and session id 0.
    QVERIFY(qorSession::gUserName.isEmpty());
    QVERIFY(!qorSession::gUserAdmin);
    QCOMPARE(qorSession::gSessionID, 0);
    // A success stamps U_LASTLOGIN (see the administrator test), so no stamped row means no login
    // went through, even partly.
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM USERS WHERE U_LASTLOGIN IS NOT NULL").toInt(), 0);
}

void TestLogin::unknownNameTakesTheDigestsTime()
{
    ShellFixture f;
    frmLogin* dlg = f.login();
    dlg->show();
    // A known name with a wrong password costs its stored digest (the
    // shipped login's, made with the full count)...
    quint64 before = modPassword::IterationsRun();
    f.typeLogin("admin", "wrong");
    const quint64 known = modPassword::IterationsRun() - before;
    // The known name runs the full default iteration count exactly once for its check.
    QCOMPARE(known, quint64(modPassword::kDefaultIterations));
    // ...and so does a name that does not exist: the time of a refusal
    // tells nothing about which names exist.
    before = modPassword::IterationsRun();
    f.typeLogin("nobody", "wrong");
    // The unknown name must run the same number of iterations as the known one.
    QCOMPARE(modPassword::IterationsRun() - before, known);
    QCOMPARE(f.env.ui.messages(), QStringList(2, qorTrans::GetMessage(1011)));
}

void TestLogin::administratorGetsMenusAndBoldStatusBar()
{
    ShellFixture f;
    frmLogin* dlg = f.login();
    dlg->show();
    // The stored stamp has whole seconds ("yyyy-MM-dd hh:mm:ss"), so one second of margin on each
    // side keeps a login that crosses a second boundary inside the window.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // The name is typed as "Admin" and matched against the stored "admin", so the comparison
    // ignores case.
    f.typeLogin("Admin", "admin");
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    QVERIFY(dlg->LoggedIn());
    QVERIFY(!dlg->isVisible());
    QVERIFY(f.main->isVisible());
    using namespace qorSession;
    // The stored spelling of the name.
    QCOMPARE(gUserName, QStringLiteral("admin"));
    QCOMPARE(gUserID, 1L);
    QVERIFY(gUserAdmin);
    QVERIFY(gUserResponsible);
    QVERIFY(f.main->AdministratorMenus());
    auto* panel = f.main->findChild<QLabel*>("pnlMStatus1");
    QVERIFY(panel->font().bold());
    // The panel reads the stored name, " - " and the current session's name; session 1 is called
    // "Base" here.
    QCOMPARE(panel->text(), QStringLiteral("admin - Base"));
    QCOMPARE(gSessionID, 1);
    const QDateTime stamp = QDateTime::fromString(
        f.env.scalar("SELECT U_LASTLOGIN FROM USERS WHERE U_ID = 1").toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QVERIFY(stamp.isValid());
    QVERIFY(stamp >= before && stamp <= after);

    // The administrator's items show.
    QVERIFY(f.main->findChild<QAction*>("mnuTranslation")->isVisible());
    QVERIFY(f.main->findChild<QMenu*>("mnuAdministration")->menuAction()->isVisible());
}

void TestLogin::plainUserGetsNeither()
{
    ShellFixture f;
    // A login is added with id 5 and password "secret" before the dialog is built, so it can log
    // in at once.
    f.addUser(5, "ann", "secret", false, false);
    // With frmTR registered, the hidden mnuTranslation can only come from the plain user's role,
    // not from a form that does not exist.
    qorForms::Register("frmTR", [] { return new QWidget; });
    frmLogin* dlg = f.login();
    dlg->show();
    f.typeLogin("ann", "secret");
    QVERIFY(dlg->LoggedIn());
    QCOMPARE(qorSession::gUserID, 5L);
    QVERIFY(!qorSession::gUserAdmin);
    QVERIFY(!f.main->AdministratorMenus());
    QVERIFY(!f.main->findChild<QAction*>("mnuTranslation")->isVisible());
    QVERIFY(!f.main->findChild<QMenu*>("mnuAdministration")->menuAction()->isVisible());
    QVERIFY(!f.main->findChild<QLabel*>("pnlMStatus1")->font().bold());
}

// Sessions 7 (public), 8 (ann's own) and 9 (bob's private) are made in the test. Anything that is
// not ann's own or a public session, including an unreadable or empty setting, falls back to
// session 1.
void TestLogin::lastSessionIsRestored_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("public session") << "7" << 7;
    QTest::newRow("own private session") << "8" << 8;
    QTest::newRow("another user's private session") << "9" << 1;
    QTest::newRow("deleted session") << "99" << 1;
    QTest::newRow("not a number") << "abc" << 1;
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("nothing stored") << QString() << 1;
}

void TestLogin::lastSessionIsRestored()
{
    QFETCH(QString, stored);
    QFETCH(int, expected);
    ShellFixture f;
    f.addUser(5, "ann", "secret", false, true);
    f.addUser(6, "bob", "other", false, true);
    f.addSession(7, "Public");
    f.addSession(8, "Ann's", 5);
    f.addSession(9, "Bob's", 6);
    // A null QString saves nothing, while an empty string is saved as it is; this separates the
    // "empty" row from the "nothing stored" row.
    if (!stored.isNull())
        qorSettings::SaveSetting(qorSettings::LastSessionKey("ann"), stored);
    frmLogin* dlg = f.login();
    dlg->show();
    // Typed in another case: the setting of the stored name is read.
    f.typeLogin("ANN", "secret");
    QVERIFY(dlg->LoggedIn());
    QCOMPARE(qorSession::gSessionID, expected);
    // The panel shows the stored lower-case "ann" even though "ANN" was typed, followed by the
    // name of the session that was chosen.
    QCOMPARE(f.main->findChild<QLabel*>("pnlMStatus1")->text(),
             QStringLiteral("ann - ") + qorSession::GetSessionName(expected));
}

void TestLogin::cancelEndsTheProgram()
{
    ShellFixture f;
    frmLogin* dlg = f.login();
    dlg->show();
    // A real mouse click on the button, not a direct call to its handler.
    QTest::mouseClick(dlg->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    QVERIFY(!dlg->LoggedIn());
    QVERIFY(qorUI::EndRequested());
    QCOMPARE(f.env.ui.count("EndProgram"), 1);
    // Cancel ends the program without showing any message box.
    QVERIFY(f.env.ui.messages().isEmpty());
}

void TestLogin::closingTheWindowIsCancel()
{
    ShellFixture f;
    frmLogin* dlg = f.login();
    dlg->show();
    // close() returning true means the close is accepted, and it is handled as Cancel.
    QVERIFY(dlg->close());
    QVERIFY(!dlg->isVisible());
    QVERIFY(qorUI::EndRequested());
    QCOMPARE(f.env.ui.count("EndProgram"), 1);
    // Escape is Cancel too: a second end is not asked for.
    QCOMPARE(f.env.ui.count("AskYesNo"), 0);
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
