// Every operation of an update made to fail, or to stop the run as a kill
// would, one at a time, with TALVEN's database in its per-user data folder
// (DBPath empty) and in the folder DBPath names: the installation always ends
// unchanged at level 1 or fully updated at level 2, and the program and the
// database TALVEN opens exist at every point.

#include "UpdaterFixture.h"

#include <QtTest>

Q_DECLARE_METATYPE(UpdaterFixture::DbPath)

using basUpdate::Outcome;
namespace T = basUpdate::texts;

namespace {

QString text(const char* t)
{
    return QString::fromUtf8(t);
}

using DbPath = UpdaterFixture::DbPath;

// The operations of an update that goes through, in order.
QStringList operationsOfAnUpdate(DbPath dbPath)
{
    UpdaterFixture fx(dbPath);
    FaultyFileOps files(fx.plan, fx.root());
    FaultySettings settings(fx.plan);
    fx.env.ui.yesNoAnswers << false;
    const basUpdate::Result r = basUpdate::Run(fx.environment(&files, &settings));
    if (r.outcome != Outcome::Updated)
        qFatal("the update without faults did not go through");
    return fx.plan.log;
}

void operationRows()
{
    QTest::addColumn<DbPath>("dbPath");
    QTest::addColumn<int>("k");
    for (const DbPath dbPath : {DbPath::Empty, DbPath::Set}) {
        const QStringList ops = operationsOfAnUpdate(dbPath);
        for (int k = 1; k <= ops.size(); ++k)
            QTest::addRow("%s %02d %s", dbPath == DbPath::Set ? "DBPath" : "data folder", k, qPrintable(ops[k - 1]))
                << dbPath << k;
    }
}

// Runs the updater with the plan's faults; true when it was killed.
bool runKilled(UpdaterFixture& fx, basUpdate::FileOps* files, basUpdate::Settings* settings)
{
    try {
        basUpdate::Run(fx.environment(files, settings));
    } catch (const Killed&) {
        return true;
    }
    return false;
}

} // namespace

class TestUpdateFaults : public QObject {
    Q_OBJECT
private slots:
    void everyOperationCounted_data();
    void everyOperationCounted();
    void failingOperation_data() { operationRows(); }
    void failingOperation();
    void killedThenRunAgain_data() { operationRows(); }
    void killedThenRunAgain();
    void killedTwice_data() { operationRows(); }
    void killedTwice();
};

void TestUpdateFaults::everyOperationCounted_data()
{
    QTest::addColumn<DbPath>("dbPath");
    QTest::addColumn<QString>("folder");
    QTest::newRow("data folder") << DbPath::Empty << "home/Price Wright";
    QTest::newRow("DBPath") << DbPath::Set << "studies";
}

void TestUpdateFaults::everyOperationCounted()
{
    // The list the tables below go through covers every kind of step.
    QFETCH(DbPath, dbPath);
    QFETCH(QString, folder);
    const QStringList ops = operationsOfAnUpdate(dbPath);
    const QString all = ops.join(QLatin1Char('\n'));
    for (QString expected :
         QStringList{"MakeDir TALVEN/help.new", "CopyFile TALVEN/Components/mabase/talven.db -> <db>/talven.db.new",
                     "CopyFile <db>/talven.db -> <db>/talven.db.sp1.part", "SetPermissions TALVEN/talven.new",
                     "CopyFile TALVEN/talven -> TALVEN/talven.old.part", "WriteFile TALVEN/TALVENUpdate.journal",
                     "Rename TALVEN/help -> TALVEN/help.old",
                     "Rename <db>/talven.db.sp1.part -> <db>/talven.db.sp1-20240305-142530",
                     "Replace <db>/talven.db.new -> <db>/talven.db",
                     "Rename TALVEN/talven.old.part -> TALVEN/talven.old", "Replace TALVEN/talven.new -> TALVEN/talven",
                     "SetValue FirstLaunch=TALVEN_SP2", "RemoveTree TALVEN/help.old", "RemoveFile TALVEN/talven.old",
                     "RemoveTree TALVEN/Components", "RemoveFile TALVEN/TALVENUpdate.journal"}) {
        expected.replace(QStringLiteral("<db>"), folder);
        QVERIFY2(ops.contains(expected), qPrintable(QStringLiteral("%1 not in\n%2").arg(expected, all)));
    }
    // Nothing is made in the installation's own database folder.
    QVERIFY2(!all.contains(QStringLiteral("TALVEN/database")), qPrintable(all));
    // The journal comes before the first change, the marker after the last.
    QVERIFY(ops.indexOf("WriteFile TALVEN/TALVENUpdate.journal") <
            ops.indexOf("Rename TALVEN/help -> TALVEN/help.old"));
    QVERIFY(ops.indexOf("SetValue FirstLaunch=TALVEN_SP2") > ops.indexOf("Replace TALVEN/talven.new -> TALVEN/talven"));
    QVERIFY(ops.indexOf("SetValue FirstLaunch=TALVEN_SP2") < ops.indexOf("RemoveTree TALVEN/help.old"));
    QVERIFY(ops.indexOf("SetValue FirstLaunch=TALVEN_SP2") >
            ops.indexOf(QStringLiteral("Replace %1/talven.db.new -> %1/talven.db").arg(folder)));
    QCOMPARE(ops.last(), QStringLiteral("RemoveFile TALVEN/TALVENUpdate.journal"));
}

void TestUpdateFaults::failingOperation()
{
    QFETCH(DbPath, dbPath);
    QFETCH(int, k);
    UpdaterFixture fx(dbPath);
    FaultyFileOps files(fx.plan, fx.root());
    FaultySettings settings(fx.plan);
    const auto before = fx.snapshot();
    fx.plan.reset(FaultPlan::Fail, k);
    fx.env.ui.yesNoAnswers << false;

    const basUpdate::Result r = basUpdate::Run(fx.environment(&files, &settings));
    QCOMPARE(fx.plan.missing, QStringList());
    const QStringList messages = fx.env.ui.messages();
    QCOMPARE(messages.size(), 1);

    if (fx.marker() == QLatin1String("TALVEN_SP2")) {
        // Only the clean-up failed: the update stands, with a warning.
        QCOMPARE(int(r.outcome), int(Outcome::Updated));
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(messages.first().startsWith(text(T::kCleanupWarning).section(QLatin1Char(','), 0, 0)),
                 qPrintable(messages.first()));
        // The next run finishes it.
        fx.env.ui.clear();
        fx.plan.reset();
        basUpdate::Run(fx.environment(&files, &settings));
        QCOMPARE(fx.env.ui.messages(), (QStringList{text(T::kRecoveredFinished), text(T::kAlreadyUpgraded)}));
        QCOMPARE(fx.tree(), fx.expectedUpdatedTree(before));
        QCOMPARE(fx.settings(), UpdaterFixture::expectedUpdatedSettings(before));
    } else {
        QCOMPARE(int(r.outcome), int(Outcome::Failed));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(messages.first().startsWith(QStringLiteral("The update to Service Pack 2 failed while ")),
                 qPrintable(messages.first()));
        // The cause: the failed operation, or the marker the store did not keep.
        QVERIFY2(messages.first().contains(QStringLiteral("\n\nInjected failure.\n\n")) ||
                     messages.first().contains(
                         QStringLiteral("\n\nThe settings did not keep FirstLaunch = TALVEN_SP2.\n\n")),
                 qPrintable(messages.first()));
        QVERIFY2(messages.first().endsWith(text(T::kNothingChanged)) || messages.first().endsWith(text(T::kRolledBack)),
                 qPrintable(messages.first()));
        QCOMPARE(fx.tree(), before.tree);
        QCOMPARE(fx.settings(), before.settings);
    }
}

void TestUpdateFaults::killedThenRunAgain()
{
    QFETCH(DbPath, dbPath);
    QFETCH(int, k);
    UpdaterFixture fx(dbPath);
    FaultyFileOps files(fx.plan, fx.root());
    FaultySettings settings(fx.plan);
    const auto before = fx.snapshot();
    fx.plan.reset(FaultPlan::Kill, k);
    fx.env.ui.yesNoAnswers << false;
    QVERIFY(runKilled(fx, &files, &settings));
    QCOMPARE(fx.plan.missing, QStringList());
    const bool journal = QFileInfo::exists(fx.inst + QStringLiteral("/TALVENUpdate.journal"));

    // The next run: Yes, so that it shows what it found without updating.
    fx.env.ui.clear();
    fx.plan.reset();
    fx.env.ui.yesNoAnswers << true;
    const basUpdate::Result second = basUpdate::Run(fx.environment(&files, &settings));
    QCOMPARE(fx.plan.missing, QStringList());
    if (fx.marker() == QLatin1String("TALVEN_SP2")) {
        QCOMPARE(int(second.outcome), int(Outcome::AlreadyDone));
        QStringList expected{text(T::kAlreadyUpgraded)};
        if (journal)
            expected.prepend(text(T::kRecoveredFinished));
        QCOMPARE(fx.env.ui.messages(), expected);
        QCOMPARE(fx.tree(), fx.expectedUpdatedTree(before));
        QCOMPARE(fx.settings(), UpdaterFixture::expectedUpdatedSettings(before));
        return;
    }
    QCOMPARE(int(second.outcome), int(Outcome::Started));
    QCOMPARE(fx.env.ui.messages(), journal ? QStringList{text(T::kRecoveredRestored)} : QStringList());
    QCOMPARE(fx.tree(), before.tree);
    QCOMPARE(fx.settings(), before.settings);

    // And the update goes through after all.
    fx.env.ui.clear();
    fx.plan.reset();
    fx.env.ui.yesNoAnswers << false;
    const basUpdate::Result third = basUpdate::Run(fx.environment(&files, &settings));
    QCOMPARE(fx.env.ui.messages(), QStringList());
    QCOMPARE(int(third.outcome), int(Outcome::Updated));
    QCOMPARE(fx.plan.missing, QStringList());
    QCOMPARE(fx.tree(), fx.expectedUpdatedTree(before));
    QCOMPARE(fx.settings(), UpdaterFixture::expectedUpdatedSettings(before));
}

void TestUpdateFaults::killedTwice()
{
    // The run that puts things right is itself killed, at each of its
    // operations in turn; a third run still ends in one of the two states.
    QFETCH(DbPath, dbPath);
    QFETCH(int, k);
    for (int m = 1;; ++m) {
        UpdaterFixture fx(dbPath);
        FaultyFileOps files(fx.plan, fx.root());
        FaultySettings settings(fx.plan);
        const auto before = fx.snapshot();
        fx.plan.reset(FaultPlan::Kill, k);
        fx.env.ui.yesNoAnswers << false;
        QVERIFY(runKilled(fx, &files, &settings));

        fx.plan.reset(FaultPlan::Kill, m);
        fx.env.ui.yesNoAnswers.clear();
        fx.env.ui.yesNoAnswers << true;
        const bool killedAgain = runKilled(fx, &files, &settings);
        QCOMPARE(fx.plan.missing, QStringList());
        if (!killedAgain)
            break; // the second run had fewer than m operations

        fx.plan.reset();
        fx.env.ui.clear();
        fx.env.ui.yesNoAnswers.clear();
        fx.env.ui.yesNoAnswers << true;
        basUpdate::Run(fx.environment(&files, &settings));
        QCOMPARE(fx.plan.missing, QStringList());
        if (fx.marker() == QLatin1String("TALVEN_SP2")) {
            QCOMPARE(fx.tree(), fx.expectedUpdatedTree(before));
            QCOMPARE(fx.settings(), UpdaterFixture::expectedUpdatedSettings(before));
        } else {
            QCOMPARE(fx.tree(), before.tree);
            QCOMPARE(fx.settings(), before.settings);
        }
    }
}

QTEST_MAIN(TestUpdateFaults)
#include "tst_updatefaults.moc"
