// Every test environment starts from the program's start values: a test that
// leaves a session, a user, simulation values and module settings set does
// not pass them on to the next one (the two functions run in this order).

#include "TestEnv.h"
#include "qorModule.h"
#include "qorSettings.h"
#include "qorSession.h"
#include "qorSimulation.h"

#include <QtTest>

class TestResetState : public QObject {
    Q_OBJECT
private slots:
    void a_leavesStateBehind();
    void b_startsFromStartValues();
};

void TestResetState::a_leavesStateBehind()
{
    TestEnv env;
    using namespace qorSession;
    gSessionID = 5;
    gTrafficMethod = 2;
    gAccountancy = 1;
    gStatus = 3;
    gIsGSM = 1;
    gUserName = QStringLiteral("ann");
    gUserID = 4;
    gUserAdmin = true;
    gDialogOK = true;
    gSelectedIndex = 2;
    gNewSessionHeader = NewSessionHeader{};
    qorSimulation::gSimValues.C = 12.0;
    qorSimulation::gMode = QStringLiteral("S");
    qorSimulation::gSimError = QStringLiteral("failed");
    qorSimulation::gUSOAnswerYes = false;
    qorModule::gHelpPath = QStringLiteral("/elsewhere/help/");
    qorModule::gTermEditorOpen = 1;
    qorModule::gUntranslated = 1;
    qorModule::gMaxGridRows = 3;
    QVERIFY(qorSession::gSessionID == 5);
}

void TestResetState::b_startsFromStartValues()
{
    TestEnv env;
    using namespace qorSession;
    QCOMPARE(gSessionID, 0);
    QCOMPARE(gTrafficMethod, 0);
    QCOMPARE(gAccountancy, 0);
    QCOMPARE(gStatus, 0);
    QCOMPARE(gIsGSM, 0);
    QVERIFY(gUserName.isEmpty());
    QCOMPARE(gUserID, 0L);
    QVERIFY(!gUserAdmin);
    QVERIFY(!gDialogOK);
    QCOMPARE(gSelectedIndex, -1);
    QVERIFY(!gNewSessionHeader.has_value());
    QCOMPARE(qorSimulation::gSimValues.C, 0.0);
    QVERIFY(qorSimulation::gMode.isEmpty());
    QVERIFY(qorSimulation::gSimError.isEmpty());
    QVERIFY(qorSimulation::gUSOAnswerYes);
    QCOMPARE(qorModule::gHelpPath, QStringLiteral("help/"));
    QCOMPARE(qorModule::gTermEditorOpen, 0);
    QCOMPARE(qorModule::gUntranslated, 0);
    QCOMPARE(qorModule::gMaxGridRows, 10000);
}

QTEST_GUILESS_MAIN(TestResetState)
#include "tst_resetstate.moc"
