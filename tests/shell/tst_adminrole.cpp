// The administrator's actions read the role of the logged-in user where they
// run, not the role the login found: creating a login, changing a login's
// roles or password, deleting a login and every write of the term editor
// refuse a user who is not an administrator, or no longer one, or whose login
// is gone, and write nothing.

#include "TestEnv.h"
#include "FormControls.h"
#include "TalvenForm.h"
#include "frmCreateLogin.h"
#include "frmModLogin.h"
#include "frmTR.h"
#include "modUtility.h"
#include "qorDB.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorTrans.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Checks that eight administrator actions look up the logged-in user's role at the moment they
// run. Each data row pairs one action with one of four users, and the test drives the real forms
// through their controls. The test seeds the users, a second language and its terms, logs in as
// ann, and then demotes or deletes her if the row asks for it. It snapshots every table with
// written(), runs the action, and compares the tables afterwards. An administrator must change
// something; anyone else must change nothing and see exactly one refusal message.
constexpr long kNotAdministrator = 1258;
constexpr long kLoginGone = 1259;

// A form with a control no term names yet: the synchronisation would add it.
class NewControlForm : public TalvenForm {
public:
    // The object name matches the name registered in init, and the label's name is one that no
    // seeded term carries.
    NewControlForm()
    {
        setObjectName("frmRoleFixture");
        setWindowTitle("Fixture");
        (new QLabel("New caption", this))->setObjectName("lblRoleFixtureNew");
    }
};

// Everything the actions could write, as one text.
QString written(const TestEnv& env)
{
    // Rows are ordered by rowid so the same content always gives the same text, and NULL is
    // spelled out so it cannot be confused with an empty string.
    QString out;
    for (const char* table : {"USERS", "LANG", "TERM", "T_SESSION", "DBINFO"})
        for (const QVariantList& r : env.rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table))) {
            QStringList cells;
            for (const QVariant& v : r)
                cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            out += QLatin1String(table) + QLatin1Char(' ') + cells.join('|') + QLatin1Char('\n');
        }
    return out;
}

// The login is chosen by its text, and cbMLLogin_Click is then called by hand. If the login is
// missing, findText gives -1 and the combo ends up with nothing selected.
void manage(frmModLogin& form, const QString& login)
{
    form.show();
    form.Initialize();
    auto* list = child<QComboBox>(&form, "cbMLLogin");
    list->setCurrentIndex(list->findText(login));
    form.cbMLLogin_Click();
}

// The first ListView1 row whose first column is gui becomes current. Then every ListView2 row
// whose second column is the language gets the new text in its first column.
void edit(frmTR& editor, const QString& gui, const QString& language, const QString& text)
{
    auto* keys = child<QTreeWidget>(&editor, "ListView1");
    for (int i = 0; i < keys->topLevelItemCount(); ++i)
        if (keys->topLevelItem(i)->text(0) == gui) {
            keys->setCurrentItem(keys->topLevelItem(i));
            break;
        }
    auto* lines = child<QTreeWidget>(&editor, "ListView2");
    for (int i = 0; i < lines->topLevelItemCount(); ++i)
        if (lines->topLevelItem(i)->text(1) == language)
            lines->topLevelItem(i)->setText(0, text);
}

} // namespace

class TestAdminRole : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void actionsReadTheRoleWhereTheyRun_data();
    void actionsReadTheRoleWhereTheyRun();
    void refusalTexts();
};

void TestAdminRole::init()
{
    // Registered for each test function and unloaded in cleanup, so the fixture form never
    // outlives the test that uses it.
    qorForms::Register("frmRoleFixture", [] { return new NewControlForm; });
}

void TestAdminRole::cleanup()
{
    qorForms::Unload("frmRoleFixture");
}

void TestAdminRole::actionsReadTheRoleWhereTheyRun_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("who");
    for (const char* action : {"create login", "update status", "update password", "delete login", "save term",
                               "add language", "delete language", "synchronise terms"})
        for (const char* who : {"administrator", "plain user", "demoted", "deleted"})
            QTest::addRow("%s, %s", action, who) << action << who;
}

void TestAdminRole::actionsReadTheRoleWhereTheyRun()
{
    QFETCH(QString, action);
    QFETCH(QString, who);
    TestEnv env;
    qorDB::FillConst();
    // Ann logs in (an administrator unless a plain user); Carl is the login
    // acted on; "Deutsch" the language.
    QVERIFY(env.exec("INSERT INTO USERS (U_ID, U_NAME, U_PASSWD, U_ADMIN, U_RESPONSIBLE) VALUES "
                     "(2, 'ann', '', ?, 0), (3, 'carl', '', 0, 0)",
                     {who == "plain user" ? 0 : 1}));
    QVERIFY(env.exec("INSERT INTO LANG (LA_ID, LA_NAME) VALUES (2, 'Deutsch')"));
    // Copies each language-1 term into Deutsch with a single space as its text, so the editor has
    // a Deutsch line for every key.
    QVERIFY(env.exec("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX, TE_COMMENT) "
                     "SELECT TE_ID, 2, TE_GUI, ' ', TE_INDEX, TE_COMMENT FROM TERM WHERE TE_LANGID = 1"));
    // The login always happens while ann is stored as an administrator, except in the plain user
    // row. Demotion and deletion come after it, so only a check made when the action runs can
    // catch them.
    env.logIn(2);
    // After the login, another administrator changes Ann's login.
    if (who == "demoted")
        QVERIFY(env.exec("UPDATE USERS SET U_ADMIN = 0 WHERE U_ID = 2"));
    else if (who == "deleted")
        QVERIFY(env.exec("DELETE FROM USERS WHERE U_ID = 2"));
    if (action == "synchronise terms")
        qorModule::gDebug = QStringLiteral("1");
    // Taken after all setup, so the comparison sees only what the action itself writes.
    const QString before = written(env);

    frmCreateLogin create;
    frmModLogin modify;
    frmTR editor;
    if (action == "create login") {
        create.show();
        type(&create, "txtLogin", "eve");
        type(&create, "txtPassword", "pw");
        type(&create, "txtPassword2", "pw");
        child<QCheckBox>(&create, "chkCLAdmin")->setChecked(true);
        click(&create, "cmdCLok");
    } else if (action == "update status") {
        manage(modify, "carl");
        child<QCheckBox>(&modify, "chkMLAdmin")->setChecked(true);
        click(&modify, "cmdMLUpdStat");
    } else if (action == "update password") {
        manage(modify, "carl");
        type(&modify, "txtMLPassword", "taken over");
        type(&modify, "txtMLPassword2", "taken over");
        click(&modify, "cmdMLUpdPasswd");
    } else if (action == "delete login") {
        manage(modify, "carl");
        click(&modify, "cmdMLSupLogin");
    } else {
        editor.show();
        auto* languages = child<QComboBox>(&editor, "cboTRLang");
        if (action == "save term") {
            edit(editor, "cmdCLCancel", "Deutsch", "Abbrechen");
            click(&editor, "cmdTRSend2DB");
        } else if (action == "add language") {
            languages->setEditText("Klingon");
            click(&editor, "cmdTRAddL");
        } else if (action == "delete language") {
            languages->setCurrentIndex(languages->findText("Deutsch"));
            // A yes is queued so the administrator's deletion gets past its question. In the
            // refused rows, the later count of AskYesNo proves the refusal came before the
            // question.
            env.ui.yesNoAnswers << true;
            click(&editor, "cmdTRDelL");
        } else if (action == "synchronise terms") {
            click(&editor, "cmdTRSynTerm");
        }
    }

    if (who == "administrator") {
        // For the administrator the test only asks that some table changed, not what changed.
        QVERIFY2(written(env) != before, "the administrator's action wrote nothing");
        return;
    }
    QCOMPARE(written(env), before);
    // Only a deleted login gets kLoginGone; a plain user and a demoted one both get
    // kNotAdministrator.
    const long refusal = who == "deleted" ? kLoginGone : kNotAdministrator;
    // Exactly one message, with %1 filled in with ann's login name.
    QCOMPARE(env.ui.messages(), QStringList{qorTrans::GetMessage(refusal).replace("%1", "ann")});
    // The question of a deletion is never reached.
    QCOMPARE(env.ui.count("AskYesNo"), 0);
}

void TestAdminRole::refusalTexts()
{
    TestEnv env;
    // 999999 is used as an id expected to have no text of its own. If either refusal id matched
    // its text, that id would have no message of its own.
    const QString none = qorTrans::GetMessage(999999);
    for (long id : {kNotAdministrator, kLoginGone}) {
        QVERIFY(qorTrans::GetMessage(id) != none);
        QVERIFY(qorTrans::GetMessage(id).contains("%1"));
    }
    QVERIFY(qorTrans::GetMessage(kNotAdministrator) != qorTrans::GetMessage(kLoginGone));
}

QTEST_MAIN(TestAdminRole)
#include "tst_adminrole.moc"
