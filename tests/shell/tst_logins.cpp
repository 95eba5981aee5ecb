// Login administration: the Responsible rule in both dialogs, creating logins,
// changing roles and passwords, deleting logins, and the guard that keeps one
// administrator.

#include "TermCheck.h"
#include "FormControls.h"
#include "TestEnv.h"
#include "cConn.h"
#include "frmCreateLogin.h"
#include "frmModLogin.h"
#include "modPassword.h"
#include "modUtility.h"
#include "qorDB.h"
#include "qorSession.h"
#include "qorTrans.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <algorithm>

namespace {

// Every login added here has the password "pw", hashed with an iteration count of 1000. The two
// flags are stored as 1 or 0.
void addUser(const TestEnv& env, int id, const QString& name, bool admin, bool responsible)
{
    QVERIFY(env.exec("INSERT INTO USERS (U_ID, U_NAME, U_PASSWD, U_ADMIN, U_RESPONSIBLE) VALUES (?,?,?,?,?)",
                     {id, name, modPassword::HashPassword("pw", 1000), admin ? 1 : 0, responsible ? 1 : 0}));
}

// A null QVariant owner stores SE_UID as NULL, which owners() prints as "all".
void addSession(const TestEnv& env, int id, const QString& name, const QVariant& owner)
{
    QVERIFY(env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_TIMESTAMP, SE_UID) VALUES (?, ?, '2020-01-01', ?)",
                     {id, name, owner}));
}

// Chooses a login in the management dialog as a click would.
void choose(frmModLogin& form, const QString& name)
{
    auto* list = child<QComboBox>(&form, "cbMLLogin");
    // findText gives -1 for a name that is not listed, and the QVERIFY below catches that before
    // the click handler runs.
    list->setCurrentIndex(list->findText(name));
    QVERIFY(list->currentIndex() >= 0);
    // The handler is called directly after the index changes, as a user's click would call it, so
    // the dialog loads the chosen login's flags.
    form.cbMLLogin_Click();
}

// The ids of the sessions the Open list offers the logged-in user, sorted.
QList<int> openList(TestEnv& env)
{
    QList<int> ids = env.openListIds();
    // The ids are sorted so that comparisons do not depend on the order openListIds returns them
    // in.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Creates a login through the dialog as an administrator types it; its id.
int createThroughTheDialog(const TestEnv& env, const QString& login)
{
    frmCreateLogin create;
    create.show();
    type(&create, "txtLogin", login);
    type(&create, "txtPassword", "pw");
    type(&create, "txtPassword2", "pw");
    click(&create, "cmdCLok");
    // The id is read back by name. If the dialog refused the login, the null result becomes 0.
    return env.scalar("SELECT U_ID FROM USERS WHERE U_NAME = ?", {login}).toInt();
}

// The logins and the sessions' owners, as one text.
QString owners(const TestEnv& env)
{
    QStringList out;
    // U_PASSWD is part of the snapshot, so a changed password shows up as a difference as well as
    // a changed role or owner.
    for (const QVariantList& r : env.rows("SELECT U_ID, U_NAME, U_ADMIN, U_PASSWD FROM USERS ORDER BY U_ID"))
        out << QStringLiteral("login %1 %2 %3 %4").arg(r[0].toString(), r[1].toString(), r[2].toString(),
                                                      r[3].toString());
    for (const QVariantList& r : env.rows("SELECT SE_ID, SE_UID FROM T_SESSION ORDER BY SE_ID"))
        out << QStringLiteral("session %1 of %2").arg(r[0].toString(), r[1].isNull() ? "all" : r[1].toString());
    return out.join('\n');
}

} // namespace

class TestLogins : public QObject {
    Q_OBJECT
private slots:
    void responsibleRuleInTheCreateDialog();
    void create_data();
    void create();
    void createRefusedByTheDatabaseShowsNoSuccess();
    void manageRolesOfOwnAndOtherLogins();
    void updateStatusAndPassword();
    void updateOfALoginDeletedMeanwhileSaysWhy_data();
    void updateOfALoginDeletedMeanwhileSaysWhy();
    void deleteLogins();
    void lastAdministratorKeepsOwnLogin();
    void initializeTwiceListsEachNameOnce();
    void deletedLoginsSessionsBecomeTheAdministrators();
    void deletionsThatKeepTheLogin_data();
    void deletionsThatKeepTheLogin();
    void newIdIsNoneThatSessionsHold();
    void manageLoginStartsInItsList();
    void texts();
};

void TestLogins::responsibleRuleInTheCreateDialog()
{
    TestEnv env;
    frmCreateLogin form;
    auto* admin = child<QCheckBox>(&form, "chkCLAdmin");
    auto* resp = child<QCheckBox>(&form, "chkCLResp");
    // click() is a user action: ticking Responsible forces Administrator to be ticked and
    // disabled.
    resp->click(); // the user ticks it
    QVERIFY(admin->isChecked());
    QVERIFY(!admin->isEnabled());
    // Unticking from code follows the same rule as a click. Administrator is enabled again but
    // stays ticked.
    resp->setChecked(false); // the program unticks it
    QVERIFY(admin->isEnabled());
    QVERIFY(admin->isChecked());
    resp->setChecked(true);
    QVERIFY(!admin->isEnabled());
}

void TestLogins::create_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("password2");
    // Message 0 means no box is expected. args fill the message's placeholders, created means a
    // USERS row was added, and hidden means the form is hidden afterwards.
    QTest::addColumn<int>("message"); // 0: none
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("created");
    QTest::addColumn<bool>("hidden");
    const QString nl = "\n";
    // The quote is refused with message 1057, which names the refused character.
    QTest::newRow("quote") << "o'hara"
                           << "x"
                           << "x" << 1057 << QStringList{"'"} << false << false;
    // An empty name gives no message and creates nothing, yet the form is hidden.
    QTest::newRow("empty name") << ""
                                << "x"
                                << "x" << 0 << QStringList() << false << true;
    // The existing name matches in another case. Its message repeats the name as typed, plus a
    // line break.
    QTest::newRow("existing, other case") << "ADMIN"
                                          << "x"
                                          << "x" << 1014 << QStringList{"ADMIN", nl} << false << false;
    QTest::newRow("passwords differ") << "bob"
                                      << "secret"
                                      << "Secret" << 1008 << QStringList{nl} << false << false;
    QTest::newRow("created") << "bob"
                             << "secret"
                             << "secret" << 1013 << QStringList{"bob"} << true << true;
    // An empty password is accepted when both boxes agree.
    QTest::newRow("empty password") << "eve"
                                    << ""
                                    << "" << 1013 << QStringList{"eve"} << true << true;
}

void TestLogins::create()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, password2);
    QFETCH(int, message);
    QFETCH(QStringList, args);
    QFETCH(bool, created);
    QFETCH(bool, hidden);
    TestEnv env;
    // carl takes id 7, so the largest id is 7 and a created login is expected to get 8. The
    // fixture's admin is the other row.
    QVERIFY(env.exec("INSERT INTO USERS (U_ID, U_NAME, U_PASSWD) VALUES (7, 'carl', '')"));
    env.logIn(1);
    frmCreateLogin form;
    form.show();
    type(&form, "txtLogin", login);
    type(&form, "txtPassword", password);
    type(&form, "txtPassword2", password2);
    // Responsible is ticked before OK, so by the Responsible rule the created row must carry both
    // flags set to 1.
    child<QCheckBox>(&form, "chkCLResp")->setChecked(true);
    click(&form, "cmdCLok");
    QStringList expected;
    if (message)
        expected << modUtility::FillPlaceholders(qorTrans::GetMessage(message), args);
    QCOMPARE(env.ui.messages(), expected);
    // The refused quote is said in a plain OK box, without an icon.
    if (message == 1057)
        QVERIFY(env.ui.messageIcons() == QList<qorUI::Icon>{qorUI::Icon::None});
    QCOMPARE(form.isHidden(), hidden);
    const int users = env.count("USERS");
    // Two rows (admin and carl) exist before OK, and three after a creation.
    QCOMPARE(users, created ? 3 : 2);
    if (created) {
        const auto row = env.rows("SELECT U_ID, U_PASSWD, U_ADMIN, U_RESPONSIBLE FROM USERS WHERE U_NAME = ?", {login});
        QCOMPARE(row.size(), 1);
        QCOMPARE(row[0][0].toInt(), 8); // largest id + 1
        // A positive and a negative check together show the stored digest is of the typed
        // password, not of anything near it.
        QVERIFY(modPassword::VerifyPassword(password, row[0][1].toString()));
        QVERIFY(!modPassword::VerifyPassword(password + "x", row[0][1].toString()));
        QCOMPARE(row[0][2].toInt(), 1);
        QCOMPARE(row[0][3].toInt(), 1);
        QVERIFY(child<QLineEdit>(&form, "txtLogin")->text().isEmpty());
    }
    // A mismatch clears both password boxes but keeps the name that was typed.
    if (QTest::currentDataTag() == QLatin1String("passwords differ")) {
        QVERIFY(child<QLineEdit>(&form, "txtPassword")->text().isEmpty());
        QVERIFY(child<QLineEdit>(&form, "txtPassword2")->text().isEmpty());
        QCOMPARE(child<QLineEdit>(&form, "txtLogin")->text(), login);
    }
    if (message && QTest::currentDataTag() != QLatin1String("quote"))
        QCOMPARE(env.ui.events.first().title, QStringLiteral("TALVEN - Create Login"));
}

void TestLogins::createRefusedByTheDatabaseShowsNoSuccess()
{
    TestEnv env;
    // The trigger makes every insert into USERS fail. The database's own "refused" text must be
    // the only message, with no success message, while the form stays open with its name.
    QVERIFY(env.exec("CREATE TRIGGER refuse BEFORE INSERT ON USERS BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    env.logIn(1);
    frmCreateLogin form;
    form.show();
    type(&form, "txtLogin", "bob");
    type(&form, "txtPassword", "pw");
    type(&form, "txtPassword2", "pw");
    click(&form, "cmdCLok");
    QCOMPARE(env.ui.messages().size(), 1);
    QVERIFY(env.ui.messages().first().contains("refused"));
    QCOMPARE(env.count("USERS"), 1);
    QVERIFY(form.isVisible());
    QCOMPARE(child<QLineEdit>(&form, "txtLogin")->text(), QStringLiteral("bob"));
}

void TestLogins::manageRolesOfOwnAndOtherLogins()
{
    TestEnv env;
    addUser(env, 2, "plain", false, false);
    // The current user is set in capitals. The dialog must still find "admin" as its own login and
    // select it first.
    qorSession::gUserName = "ADMIN"; // the current user, another case
    frmModLogin form;
    form.show();
    form.Initialize();
    auto* list = child<QComboBox>(&form, "cbMLLogin");
    auto* admin = child<QCheckBox>(&form, "chkMLAdmin");
    auto* resp = child<QCheckBox>(&form, "chkMLRespon");
    QCOMPARE(list->currentText(), QStringLiteral("admin"));
    QVERIFY(admin->isChecked());
    QVERIFY(resp->isChecked());
    // One's own Administrator box is disabled from the start, so one cannot remove one's own
    // administrator role.
    QVERIFY(!admin->isEnabled());
    // Unticking Responsible never opens one's own Administrator box.
    resp->click();
    QVERIFY(!resp->isChecked());
    QVERIFY(!admin->isEnabled());
    QVERIFY(admin->isChecked());
    // Another login: its flags, its box open.
    list->setCurrentIndex(1);
    // Index 1 is the login "plain". The handler loads its flags, both unticked, and its
    // Administrator box is enabled.
    form.cbMLLogin_Click();
    QVERIFY(!admin->isChecked());
    QVERIFY(!resp->isChecked());
    QVERIFY(admin->isEnabled());
    // Ticking Responsible forces Administrator on and locks it; unticking it unlocks the box
    // again.
    resp->setChecked(true);
    QVERIFY(admin->isChecked());
    QVERIFY(!admin->isEnabled());
    resp->setChecked(false);
    QVERIFY(admin->isEnabled());
}

void TestLogins::updateStatusAndPassword()
{
    TestEnv env;
    addUser(env, 2, "plain", false, false);
    env.logIn(1);
    frmModLogin form;
    form.show();
    form.Initialize();
    auto* list = child<QComboBox>(&form, "cbMLLogin");
    list->setCurrentIndex(1);
    form.cbMLLogin_Click();
    child<QCheckBox>(&form, "chkMLAdmin")->setChecked(true);
    // Only Administrator is ticked, so the row becomes admin 1, responsible 0. The confirmation
    // 1007 names the login.
    click(&form, "cmdMLUpdStat");
    QCOMPARE(env.rows("SELECT U_ADMIN, U_RESPONSIBLE FROM USERS WHERE U_NAME = 'plain'"),
             (QList<QVariantList>{{1, 0}}));
    QCOMPARE(env.ui.messages().last(), TestEnv::messageTexts({1007}).first().replace("%1", "plain"));
    QCOMPARE(env.ui.events.last().title, QStringLiteral("TALVEN - Manage Login"));

    type(&form, "txtMLPassword", "new one");
    // The two entries differ only by a double space. They are refused under the Create Login
    // title, the first box is cleared, and the stored digest still matches "pw".
    type(&form, "txtMLPassword2", "new  one");
    click(&form, "cmdMLUpdPasswd");
    QCOMPARE(env.ui.events.last().title, QStringLiteral("TALVEN - Create Login"));
    QVERIFY(child<QLineEdit>(&form, "txtMLPassword")->text().isEmpty());
    QVERIFY(modPassword::VerifyPassword("pw", env.scalar("SELECT U_PASSWD FROM USERS WHERE U_ID = 2").toString()));

    type(&form, "txtMLPassword", "new one");
    // Matching entries store a new digest. Message 1009 names the login, and both boxes are
    // emptied.
    type(&form, "txtMLPassword2", "new one");
    click(&form, "cmdMLUpdPasswd");
    QCOMPARE(env.ui.messages().last(), TestEnv::messageTexts({1009}).first().replace("%1", "plain"));
    QVERIFY(modPassword::VerifyPassword("new one", env.scalar("SELECT U_PASSWD FROM USERS WHERE U_ID = 2").toString()));
    QVERIFY(child<QLineEdit>(&form, "txtMLPassword2")->text().isEmpty());
}

// The same missing-login case is run through both update buttons.
void TestLogins::updateOfALoginDeletedMeanwhileSaysWhy_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Update Status") << "cmdMLUpdStat";
    QTest::newRow("Update Password") << "cmdMLUpdPasswd";
}

void TestLogins::updateOfALoginDeletedMeanwhileSaysWhy()
{
    QFETCH(QString, button);
    TestEnv env;
    addUser(env, 2, "plain", false, false);
    env.logIn(1);
    frmModLogin form;
    form.show();
    form.Initialize();
    auto* list = child<QComboBox>(&form, "cbMLLogin");
    list->setCurrentIndex(1);
    form.cbMLLogin_Click();
    // Another administrator deletes the login while the dialog shows it.
    QVERIFY(env.exec("DELETE FROM USERS WHERE U_ID = 2"));
    // Both password boxes and the Administrator box are filled, so whichever button is clicked has
    // valid input and fails only because the row is gone.
    type(&form, "txtMLPassword", "new one");
    type(&form, "txtMLPassword2", "new one");
    child<QCheckBox>(&form, "chkMLAdmin")->setChecked(true);
    click(&form, button.toLatin1().constData());
    // Exactly one message, 1192 naming the login. USERS keeps its one row, so no row is created
    // again, and the form stays open.
    QCOMPARE(env.ui.messages(), QStringList{TestEnv::messageTexts({1192}).first().replace("%1", "plain")});
    QCOMPARE(env.ui.events.last().title, QStringLiteral("TALVEN - Manage Login"));
    QCOMPARE(env.count("USERS"), 1);
    QVERIFY(form.isVisible());
}

void TestLogins::deleteLogins()
{
    TestEnv env;
    addUser(env, 2, "plain", false, false);
    addUser(env, 3, "boss", true, false);
    env.logIn(1);
    frmModLogin form;
    form.show();
    form.Initialize();
    auto* list = child<QComboBox>(&form, "cbMLLogin");
    // Another login goes without a question.
    list->setCurrentIndex(1);
    // Deleting another login asks no question; the list drops that name and keeps the other two.
    click(&form, "cmdMLSupLogin");
    QCOMPARE(env.ui.count("AskYesNo"), 0);
    QCOMPARE(env.count("USERS", "U_NAME = 'plain'"), 0);
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->findText("plain"), -1);
    // One's own: asked, No keeps it.
    list->setCurrentIndex(0);
    // The queued answers are taken in order by the next questions: false here, true before the
    // second click.
    env.ui.yesNoAnswers << false;
    click(&form, "cmdMLSupLogin");
    QCOMPARE(env.ui.count("AskYesNo"), 1);
    QCOMPARE(env.ui.events.last().title, QStringLiteral("TALVEN - Manage Login"));
    // The question's placeholder has been filled in.
    QVERIFY(!env.ui.questions().first().contains("%1"));
    QCOMPARE(env.count("USERS", "U_NAME = 'admin'"), 1);
    // Yes deletes it: another administrator is left.
    env.ui.yesNoAnswers << true;
    click(&form, "cmdMLSupLogin");
    // Yes deletes one's own login because "boss" is another administrator who remains.
    QCOMPARE(env.count("USERS", "U_NAME = 'admin'"), 0);
    QCOMPARE(list->count(), 1);
}

void TestLogins::lastAdministratorKeepsOwnLogin()
{
    TestEnv env;
    // plain is Responsible but not Administrator, so admin is the last administrator. The
    // Responsible flag alone does not count.
    addUser(env, 2, "plain", false, true);
    env.logIn(1);
    frmModLogin form;
    form.show();
    form.Initialize();
    // No question is asked: message 1180 naming admin refuses the deletion, and both logins stay
    // in the table and in the list.
    click(&form, "cmdMLSupLogin");
    QCOMPARE(env.ui.count("AskYesNo"), 0);
    QCOMPARE(env.ui.messages(), QStringList{TestEnv::messageTexts({1180}).first().replace("%1", "admin")});
    QCOMPARE(env.count("USERS"), 2);
    QCOMPARE(child<QComboBox>(&form, "cbMLLogin")->count(), 2);
}

void TestLogins::initializeTwiceListsEachNameOnce()
{
    TestEnv env;
    addUser(env, 2, "plain", false, false);
    frmModLogin form;
    form.Initialize();
    // A second Initialize must clear the list before filling it again: two logins give two
    // entries, not four.
    form.Initialize();
    QCOMPARE(child<QComboBox>(&form, "cbMLLogin")->count(), 2);
    // OK empties the list and hides the form, even though this form was never shown.
    click(&form, "cmdCLok");
    QCOMPARE(child<QComboBox>(&form, "cbMLLogin")->count(), 0);
    QVERIFY(form.isHidden());
}

void TestLogins::deletedLoginsSessionsBecomeTheAdministrators()
{
    TestEnv env;
    addUser(env, 2, "plain", false, false);
    addUser(env, 3, "boss", true, true);
    // boss owns sessions 5 and 6, session 7 is public, and session 8 belongs to plain.
    addSession(env, 5, "Boss one", 3);
    addSession(env, 6, "Boss two", 3);
    addSession(env, 7, "Public", QVariant());
    addSession(env, 8, "Plain's", 2);
    env.logIn(1);
    frmModLogin form;
    form.show();
    form.Initialize();
    // The login is chosen by name through choose(), so the list order does not matter.
    choose(form, "boss");
    env.ui.yesNoAnswers << true;
    click(&form, "cmdMLSupLogin");
    // The question says how many sessions the login owns.
    QCOMPARE(env.ui.questions(),
             QStringList{modUtility::FillPlaceholders(qorTrans::GetMessage(1256), {"boss", "2", "\n"})});
    // The login is gone and its two sessions now belong to the logged-in administrator (id 1). No
    // session is deleted: the fixture's session 1 plus the four added ones make 5.
    QCOMPARE(env.count("USERS", "U_ID = 3"), 0);
    QCOMPARE(env.rows("SELECT SE_ID FROM T_SESSION WHERE SE_UID = 1 ORDER BY SE_ID"),
             (QList<QVariantList>{{5}, {6}}));
    QCOMPARE(env.count("T_SESSION"), 5);
    QCOMPARE(env.ui.messages(), QStringList{qorTrans::GetMessage(1007).replace("%1", "boss")});

    // A login created next gets an id no login ever had, and none of the
    // sessions of the deleted one.
    const int id = createThroughTheDialog(env, "newbie");
    // The new id is above 3, so the deleted login's id is not reused and its sessions cannot come
    // back to the new login.
    QVERIFY2(id > 3, qPrintable(QString::number(id)));
    env.logIn(id);
    // The new login sees only session 1 and the public session 7.
    QCOMPARE(openList(env), (QList<int>{1, 7}));
    // The administrator has them.
    env.logIn(1);
    // The administrator also sees 5 and 6, the moved sessions, but not plain's session 8.
    QCOMPARE(openList(env), (QList<int>{1, 5, 6, 7}));
}

void TestLogins::deletionsThatKeepTheLogin_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("asked"); // a question, else a message
    QTest::addColumn<int>("text");
    QTest::addColumn<QStringList>("args");
    // Each login owns one session (boss owns 5, admin owns 6), so both texts carry the count "1".
    QTest::newRow("another's, answered No") << "boss" << true << 1256 << QStringList{"boss", "1", "\n"};
    // Nobody would be left to see its sessions.
    QTest::newRow("one's own") << "admin" << false << 1257 << QStringList{"admin", "1"};
}

void TestLogins::deletionsThatKeepTheLogin()
{
    QFETCH(QString, login);
    QFETCH(bool, asked);
    QFETCH(int, text);
    QFETCH(QStringList, args);
    TestEnv env;
    addUser(env, 3, "boss", true, true);
    addSession(env, 5, "Boss one", 3);
    addSession(env, 6, "Admin's", 1);
    env.logIn(1);
    frmModLogin form;
    form.show();
    form.Initialize();
    choose(form, login);
    // The snapshot covers every login, flag, digest and session owner, so any change made by the
    // refused deletion would show.
    const QString before = owners(env);
    // An answer is queued in both rows; in the own-login row no question is asked, so it is not
    // used.
    env.ui.yesNoAnswers << false;
    click(&form, "cmdMLSupLogin");
    const QStringList said{modUtility::FillPlaceholders(qorTrans::GetMessage(text), args)};
    QCOMPARE(env.ui.questions(), asked ? said : QStringList());
    QCOMPARE(env.ui.messages(), asked ? QStringList() : said);
    QCOMPARE(owners(env), before);
    // The login stays listed in the dialog.
    QVERIFY(child<QComboBox>(&form, "cbMLLogin")->findText(login) >= 0);
}

void TestLogins::newIdIsNoneThatSessionsHold()
{
    TestEnv env;
    addUser(env, 2, "plain", false, false);
    // Left by a login an earlier build deleted without its sessions.
    addSession(env, 5, "Orphan", 9);
    // The orphan's owner id 9 is above the largest login id 2, so the new id must be 10: past both
    // the logins' ids and the sessions' owners.
    env.logIn(1);
    QCOMPARE(createThroughTheDialog(env, "newbie"), 10);
    env.logIn(10);
    // The new login does not inherit the orphan session 5; it sees only session 1.
    QCOMPARE(openList(env), QList<int>{1});
}

// Managing a login starts by choosing it: each showing puts the focus on the
// list, wherever the user was when the dialog last closed.
void TestLogins::manageLoginStartsInItsList()
{
    TestEnv env;
    addUser(env, 2, "plain", false, false);
    env.logIn(1);
    frmModLogin form;
    auto* list = child<QComboBox>(&form, "cbMLLogin");
    auto* password = child<QLineEdit>(&form, "txtMLPassword");
    // The second pass starts from a dialog that was closed with the focus on the password box,
    // which is the case the first check must survive.
    for (int showing = 1; showing <= 2; ++showing) {
        // As the administration menu shows it.
        form.show();
        form.Initialize();
        form.activateWindow();
        // (The offscreen platform does not always activate a window shown
        // again: the control that has the focus while the form is active.)
        (void)QTest::qWaitFor([&form] { return form.isActiveWindow(); }, 500);
        QCOMPARE(form.focusWidget(), list);
        QCOMPARE(list->currentText(), QStringLiteral("admin"));
        // The user goes on to the password, then closes the dialog.
        QTest::mouseClick(password, Qt::LeftButton);
        QCOMPARE(form.focusWidget(), password);
        QTest::keyClicks(password, "secret");
        // cmdCLok closes this dialog, without saving the typed password.
        QTest::mouseClick(child<QPushButton>(&form, "cmdCLok"), Qt::LeftButton);
        QVERIFY(!form.isVisible());
    }
}

void TestLogins::texts()
{
    TestEnv env;
    frmCreateLogin create;
    frmModLogin manage;
    create.setObjectName("frmCreateLogin");
    manage.setObjectName("frmModLogin");
    TALVEN_VERIFY_FORM_TERMS(&create);
    TALVEN_VERIFY_FORM_TERMS(&manage);
    // The version is built afresh at each showing, never grown.
    create.show();
    create.hide();
    create.show();
    // After show, hide and show, "Version" appears once, so the label is rebuilt rather than
    // appended to.
    QCOMPARE(child<QLabel>(&create, "lblProductVersion2")->text().count("Version"), 1);
}

QTEST_MAIN(TestLogins)
#include "tst_logins.moc"
