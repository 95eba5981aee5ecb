// A private session is its owner's alone, on every road: the export list
// shows what the Open list shows, and the commands that take a session by its
// id (open, export, copy, delete) refuse another user's private session
// themselves, leaving the database as it was.

#include "ExchangeFixture.h"
#include "FormDriver.h"
#include "TestEnv.h"

#include "exchangeForms.h"
#include "frmExp.h"
#include "qorExport.h"
#include "qorModule_forms.h"
#include "qorSession.h"
#include "qorTrans.h"

#include <QFileInfo>
#include <QListWidget>
#include <QtTest>

using namespace exfix;

namespace {

constexpr int kOwner = 1;     // the user whose private session 5 is
constexpr int kOther = 2;     // another user, with a private session of its own
constexpr int kTheirs = 7;    // user 2's private session
constexpr int kPublic = 6;    // a public session
constexpr long kRefused = 1255;

// Session 5 (user 1's, with rows in every table), a public session 6 and
// user 2's private session 7, each with rows of their own, newest last.
void loadSessions(const TestEnv& env)
{
    loadSession(env);
    QVERIFY(env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_TIMESTAMP, SE_UID) VALUES "
                     "(6, 'Public', '2010-01-01 00:00:00', NULL), (7, 'Theirs', '2011-01-01 00:00:00', 2)"));
    for (int id : {kPublic, kTheirs}) {
        QVERIFY(env.exec("INSERT INTO TRAFFICVOLUME VALUES (?, 1, 1, 1000, 1000)", {id}));
        QVERIFY(env.exec("INSERT INTO UNITCOST VALUES (?, 1, 0.5)", {id}));
    }
}

// The ids of the export dialog's list, in order.
QList<int> exportList()
{
    RegisterOffered();
    QWidget* form = qorForms::Form(QStringLiteral("frmExp"));
    if (!form)
        qFatal("frmExp is not offered");
    form->hide();
    form->show();
    QList<int> ids;
    auto* list = form->findChild<QListWidget*>(QStringLiteral("lstExpSessionList"));
    for (int i = 0; i < list->count(); ++i)
        ids << list->item(i)->data(frmExp::kSessionIdRole).toInt();
    form->hide();
    return ids;
}

} // namespace

class TestPrivateSessions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { OfferExchangeForms(); }
    void cleanup() { qorForms::Unload(QStringLiteral("frmExp")); }
    void exportListIsTheOpenList_data();
    void exportListIsTheOpenList();
    void commandsByIdRefuseAnotherUsersSession_data();
    void commandsByIdRefuseAnotherUsersSession();
    void refusalText();
};

void TestPrivateSessions::exportListIsTheOpenList_data()
{
    QTest::addColumn<int>("user");
    QTest::addColumn<QList<int>>("expected"); // newest first, without the base session
    QTest::newRow("owner of 5") << kOwner << QList<int>{kPublic, kSession};
    QTest::newRow("owner of 7") << kOther << QList<int>{kTheirs, kPublic};
    QTest::newRow("no private session") << 3 << QList<int>{kPublic};
}

void TestPrivateSessions::exportListIsTheOpenList()
{
    QFETCH(int, user);
    QFETCH(QList<int>, expected);
    TestEnv env;
    loadSessions(env);
    qorSession::gUserID = user;
    const QList<int> exported = exportList();
    QCOMPARE(exported, expected);
    QList<int> opened = env.openListIds();
    opened.removeAll(1);
    QCOMPARE(exported, opened);
}

void TestPrivateSessions::commandsByIdRefuseAnotherUsersSession_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("session");
    QTest::addColumn<bool>("refused");
    for (const char* command : {"open", "export", "save as", "copy from", "copy into", "delete"}) {
        QTest::addRow("%s another user's", command) << command << kTheirs << true;
        QTest::addRow("%s own", command) << command << kSession << false;
        QTest::addRow("%s public", command) << command << kPublic << false;
    }
}

void TestPrivateSessions::commandsByIdRefuseAnotherUsersSession()
{
    QFETCH(QString, command);
    QFETCH(int, session);
    QFETCH(bool, refused);
    TestEnv env;
    loadSessions(env);
    using namespace qorSession;
    gUserID = kOwner;
    gUserName = QStringLiteral("admin");
    gSessionID = 1;
    // A public session of one row, to copy from and into.
    QVERIFY(env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_TIMESTAMP) VALUES (9, 'Small', '2001-01-01')"));
    QVERIFY(env.exec("INSERT INTO TRAFFICVOLUME VALUES (9, 2, 3, 10, 10)"));
    const QString before = snapshot(env);
    const QString file = env.dir() + QStringLiteral("/out.qor");

    if (command == "open") {
        SetSession(session);
        QCOMPARE(gSessionID, refused ? 1 : session);
    } else if (command == "export") {
        QCOMPARE(qorExport::ExportSession(file, session), !refused);
        QCOMPARE(QFileInfo::exists(file), !refused);
    } else if (command == "save as") {
        gSessionID = session;
        env.ui.formHandlers[QStringLiteral("frmSaveAsSession")] = [](const QString&, const QVariantMap&) {
            gNewSessionName = QStringLiteral("Copy");
            return 1;
        };
        const int id = SaveAsSession();
        QCOMPARE(id > 9, !refused);
        // Refused before the dialog: nothing to type a name into.
        QCOMPARE(env.ui.forms().isEmpty(), refused);
    } else if (command == "copy from") {
        QCOMPARE(CopySessioninDB(9, session), !refused);
    } else if (command == "copy into") {
        QCOMPARE(CopySessioninDB(session, 9), !refused);
    } else if (command == "delete") {
        QCOMPARE(DeleteSessioninDB(QString::number(session)), !refused);
    }
    if (refused) {
        QCOMPARE(snapshot(env), before);
        QCOMPARE(env.ui.messages(), QStringList{qorTrans::GetMessage(kRefused)});
    } else {
        QVERIFY(!env.ui.messages().contains(qorTrans::GetMessage(kRefused)));
    }
}

void TestPrivateSessions::refusalText()
{
    TestEnv env;
    const QString text = qorTrans::GetMessage(kRefused);
    QVERIFY(text != qorTrans::GetMessage(999999));
    QVERIFY(!text.trimmed().isEmpty());
}

QTEST_MAIN(TestPrivateSessions)
#include "tst_privatesessions.moc"
