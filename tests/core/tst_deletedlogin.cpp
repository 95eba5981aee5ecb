// Making a session private (New Session, Save As with Private ticked) reads
// the logged-in user's login where it runs: the program of a login deleted
// meanwhile gets message 1259 and writes nothing, since nobody could ever
// open such a session. A public session is made as before.

#include "TestEnv.h"
#include "cConn.h"
#include "modUtility.h"
#include "qorSession.h"
#include "qorTrans.h"

#include <QtTest>

using namespace qorSession;

namespace {

constexpr long kBea = 2;

// Login 2 "bea" logged in, session 5 (public, with tickets in a data set and
// a volume) current.
void setUp(TestEnv& env)
{
    QVERIFY(env.exec("INSERT INTO USERS (U_ID, U_NAME, U_PASSWD, U_ADMIN, U_RESPONSIBLE) VALUES (?, 'bea', '', 0, 1)",
                     {qlonglong(kBea)}));
    env.logIn(kBea);
    QVERIFY(env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_TRAFFIC, SE_ACCOUNTANCY) VALUES (5, 'Shared', 1, 2)"));
    QVERIFY(env.exec("INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID, TT_CURLOC, TT_CALLERLOC, TT_RECEIVLOC) "
                     "VALUES (5, 41, 'Capital', 'A', 'B'), (5, 41, 'Capital', 'B', 'A')"));
    QVERIFY(env.exec("INSERT INTO TRAFFICVOLUME (TV_SESID, TV_METHOD, TV_SERVID, TV_AMOUNT) VALUES (5, 1, 1, 3)"));
    gSessionID = 5;
}

// Another administrator deletes bea's login while bea's program runs.
void deleteBea(const TestEnv& env)
{
    QVERIFY(env.exec("DELETE FROM USERS WHERE U_ID = ?", {qlonglong(kBea)}));
}

QList<QVariantList> everything(const TestEnv& env)
{
    return env.rows("SELECT * FROM T_SESSION ORDER BY SE_ID") +
           env.rows("SELECT rowid, * FROM TRAFFICTICKETS ORDER BY rowid") +
           env.rows("SELECT * FROM TRAFFICVOLUME ORDER BY TV_SESID");
}

// The command with the Private box as given: the new session's id, or the
// command's answer when it made none (Save As -1, New 0).
int run(TestEnv& env, bool saveAs, bool isPrivate)
{
    if (saveAs) {
        env.ui.formHandlers["frmSaveAsSession"] = [isPrivate](const QString&, const QVariantMap&) {
            gNewSessionName = QStringLiteral("Mine");
            gNewSessionPrivate = isPrivate;
            return 1;
        };
        return SaveAsSession();
    }
    env.ui.formHandlers["frmGetSesName"] = [isPrivate](const QString&, const QVariantMap&) {
        NewSessionHeader h;
        h.name = QStringLiteral("Mine");
        h.accountancy = 1;
        h.isPrivate = isPrivate;
        gNewSessionHeader = h;
        return 1;
    };
    return CreateNewSession();
}

} // namespace

class TestDeletedLogin : public QObject {
    Q_OBJECT
private slots:
    void init();
    void deletedLoginMakesNothingPrivate_data();
    void deletedLoginMakesNothingPrivate();
    void deletedLoginStillMakesPublicSessions_data();
    void deletedLoginStillMakesPublicSessions();
    void existingLoginOwnsItsPrivateSession_data();
    void existingLoginOwnsItsPrivateSession();
};

void TestDeletedLogin::init()
{
    gNewSessionHeader.reset();
    gNewSessionName.clear();
    gNewSessionPrivate = false;
}

void TestDeletedLogin::deletedLoginMakesNothingPrivate_data()
{
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<int>("refused");
    QTest::newRow("Save As") << true << -1; // the current session stays
    QTest::newRow("New Session") << false << 0;
}

void TestDeletedLogin::deletedLoginMakesNothingPrivate()
{
    QFETCH(bool, saveAs);
    QFETCH(int, refused);
    TestEnv env;
    setUp(env);
    deleteBea(env);
    const auto before = everything(env);

    QCOMPARE(run(env, saveAs, true), refused);
    QCOMPARE(everything(env), before);
    QCOMPARE(env.ui.messages(),
             QStringList{modUtility::FillPlaceholders(qorTrans::GetMessage(1259), {QStringLiteral("bea")})});
    QCOMPARE(env.ui.events.last().title, QStringLiteral("TALVEN"));
    QCOMPARE(env.ui.messageIcons(), QList<qorUI::Icon>{qorUI::Icon::Warning});
    // A refusal, not a fault.
    QVERIFY(env.errLogEntries().isEmpty());
    QVERIFY(!gSessionConn.Connected());
    QVERIFY(!gSessionConn.Quiet());
}

void TestDeletedLogin::deletedLoginStillMakesPublicSessions_data()
{
    deletedLoginMakesNothingPrivate_data();
}

void TestDeletedLogin::deletedLoginStillMakesPublicSessions()
{
    QFETCH(bool, saveAs);
    TestEnv env;
    setUp(env);
    deleteBea(env);

    const int id = run(env, saveAs, false);
    QVERIFY(id > 5);
    QCOMPARE(env.scalar("SELECT SE_NAME FROM T_SESSION WHERE SE_ID = ?", {id}).toString(), QStringLiteral("Mine"));
    QVERIFY(env.scalar("SELECT SE_UID FROM T_SESSION WHERE SE_ID = ?", {id}).isNull());
    if (saveAs)
        QCOMPARE(env.count("TRAFFICTICKETS", "TT_SESID = " + QString::number(id)), 2);
    QCOMPARE(env.ui.count("MsgBox"), 0);
}

void TestDeletedLogin::existingLoginOwnsItsPrivateSession_data()
{
    deletedLoginMakesNothingPrivate_data();
}

void TestDeletedLogin::existingLoginOwnsItsPrivateSession()
{
    QFETCH(bool, saveAs);
    TestEnv env;
    setUp(env);
    const int id = run(env, saveAs, true);
    QVERIFY(id > 5);
    QCOMPARE(env.scalar("SELECT SE_UID FROM T_SESSION WHERE SE_ID = ?", {id}).toLongLong(), qlonglong(kBea));
    QCOMPARE(env.ui.count("MsgBox"), 0);
}

QTEST_GUILESS_MAIN(TestDeletedLogin)
#include "tst_deletedlogin.moc"
