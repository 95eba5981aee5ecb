// Every operation of an update made to fail, or to stop the run as a kill
// would, one at a time, with TALVEN's database in its per-user data folder
// (DBPath empty) and in the folder DBPath names: the installation always ends
// unchanged at level 1 or fully updated at level 2, and the program and the
// database TALVEN opens exist at every point.

#include "UpdaterFixture.h"

#include <QRegularExpression>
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

// The kills that leave the new database in place and the marker at level 1:
// after the database's swap, up to the marker.
void afterTheDatabaseSwapRows()
{
    QTest::addColumn<DbPath>("dbPath");
    QTest::addColumn<int>("k");
    for (const DbPath dbPath : {DbPath::Empty, DbPath::Set}) {
        const QStringList ops = operationsOfAnUpdate(dbPath);
        const auto swapped = ops.indexOf(QRegularExpression(QStringLiteral("^Replace .*/talven\\.db\\.new -> .*")));
        const auto marker = ops.indexOf(QStringLiteral("SetValue FirstLaunch=TALVEN_SP2"));
        if (swapped < 0 || marker <= swapped)
            qFatal("the update's operations changed");
        // Operation k (1-based) is the one the kill stops.
        for (auto k = swapped + 2; k <= marker + 1; ++k)
            QTest::addRow("%s %02d %s", dbPath == DbPath::Set ? "DBPath" : "data folder", int(k),
                          qPrintable(ops[k - 1]))
                << dbPath << int(k);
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
    void workDoneAfterAKillSurvives_data() { afterTheDatabaseSwapRows(); }
    void workDoneAfterAKillSurvives();
    void puttingBackKilledStillKeepsTheWork();
    void puttingBackWaitsForSqlite_data() { UpdaterFixture::sqliteFileBesideRows(); }
    void puttingBackWaitsForSqlite();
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

void TestUpdateFaults::workDoneAfterAKillSurvives()
{
    // Killed with the new database in place and the marker still at level 1;
    // TALVEN then adds a session to the database it finds; the next run puts
    // the old items back without overwriting that work.
    QFETCH(DbPath, dbPath);
    QFETCH(int, k);
    UpdaterFixture fx(dbPath);
    FaultyFileOps files(fx.plan, fx.root());
    FaultySettings settings(fx.plan);
    const auto before = fx.snapshot();
    const QByteArray old = fileBytes(fx.database());
    fx.plan.reset(FaultPlan::Kill, k);
    fx.env.ui.yesNoAnswers << false;
    QVERIFY(runKilled(fx, &files, &settings));
    QCOMPARE(fx.marker(), QStringLiteral("TALVEN_SP1"));
    QVERIFY(QFileInfo::exists(fx.inst + QStringLiteral("/TALVENUpdate.journal")));
    QCOMPARE(fileBytes(fx.database()), fileBytes(fx.payload + QStringLiteral("/mabase/talven.db")));

    UpdaterFixture::addSession(fx.database(), QStringLiteral("Made meanwhile"));
    const QByteArray used = fileBytes(fx.database());
    const QString kept =
        fx.databaseFolder + QStringLiteral("/talven.db.used-during-update-") + UpdaterFixture::BackupName().mid(14);

    fx.env.ui.clear();
    fx.plan.reset();
    fx.env.ui.yesNoAnswers << true;
    const basUpdate::Result second = basUpdate::Run(fx.environment(&files, &settings));
    QCOMPARE(int(second.outcome), int(Outcome::Started));
    QCOMPARE(fx.plan.missing, QStringList());
    // Put back, and the changed database kept beside it, named.
    const QStringList messages = fx.env.ui.messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(text(T::kRecoveredRestored)), qPrintable(messages.first()));
    QVERIFY2(messages.first().contains(QDir::toNativeSeparators(kept)), qPrintable(messages.first()));
    QCOMPARE(fileBytes(fx.database()), old);
    QCOMPARE(fileBytes(kept), used);
    QVERIFY(UpdaterFixture::sessionNames(kept).contains(QStringLiteral("Made meanwhile")));
    QStringList expected = before.tree;
    expected << UpdaterFixture::treeOf(fx.root()).filter(kept.mid(fx.root().size() + 1) + QLatin1Char('|'));
    expected.sort();
    QCOMPARE(fx.tree(), expected);
    QCOMPARE(expected.size(), before.tree.size() + 1);
    QCOMPARE(fx.settings(), before.settings);

    // The update goes through after all, and the work stays where it was
    // kept.
    fx.env.ui.clear();
    fx.env.ui.yesNoAnswers << false;
    QCOMPARE(int(basUpdate::Run(fx.environment(&files, &settings)).outcome), int(Outcome::Updated));
    QCOMPARE(fx.marker(), QStringLiteral("TALVEN_SP2"));
    QCOMPARE(fileBytes(kept), used);
}

void TestUpdateFaults::puttingBackKilledStillKeepsTheWork()
{
    // The run that puts back is itself killed at each of its operations in
    // turn: the work is never lost, and the run that completes names the
    // copy that holds it.
    const QString marker = QStringLiteral("SetValue FirstLaunch=TALVEN_SP2");
    for (int m = 1;; ++m) {
        UpdaterFixture fx;
        FaultyFileOps files(fx.plan, fx.root());
        FaultySettings settings(fx.plan);
        const QByteArray old = fileBytes(fx.database());
        fx.plan.killWhen = [&](const QString& op) { return op == marker; };
        fx.env.ui.yesNoAnswers << false;
        QVERIFY(runKilled(fx, &files, &settings));
        UpdaterFixture::addSession(fx.database(), QStringLiteral("Made meanwhile"));
        const QByteArray used = fileBytes(fx.database());

        fx.plan.reset(FaultPlan::Kill, m);
        fx.env.ui.clear();
        fx.env.ui.yesNoAnswers << true;
        const bool killedAgain = runKilled(fx, &files, &settings);
        QCOMPARE(fx.plan.missing, QStringList());
        if (killedAgain) {
            fx.plan.reset();
            fx.env.ui.clear();
            fx.env.ui.yesNoAnswers << true;
            basUpdate::Run(fx.environment(&files, &settings));
            QCOMPARE(fx.plan.missing, QStringList());
        }
        QCOMPARE(fileBytes(fx.database()), old);
        const QStringList copies = QDir(fx.databaseFolder)
                                       .entryList({QStringLiteral("talven.db.used-during-update-*")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        const QString kept = fx.databaseFolder + QLatin1Char('/') + copies.first();
        QCOMPARE(fileBytes(kept), used);
        QVERIFY2(fx.env.ui.messages().value(0).contains(QDir::toNativeSeparators(kept)),
                 qPrintable(fx.env.ui.messages().value(0)));
        QVERIFY(!QFileInfo::exists(fx.inst + QStringLiteral("/TALVENUpdate.journal")));
        if (!killedAgain)
            break; // the run had fewer than m operations
    }
}

void TestUpdateFaults::puttingBackWaitsForSqlite()
{
    // SQLite's file beside the database: it is not whole without it, so
    // nothing is put back until it is gone.
    QFETCH(QString, beside);
    UpdaterFixture fx;
    FaultyFileOps files(fx.plan, fx.root());
    FaultySettings settings(fx.plan);
    const QByteArray old = fileBytes(fx.database());
    fx.plan.killWhen = [](const QString& op) { return op == QLatin1String("SetValue FirstLaunch=TALVEN_SP2"); };
    fx.env.ui.yesNoAnswers << false;
    QVERIFY(runKilled(fx, &files, &settings));
    UpdaterFixture::write(fx.database() + beside, "pages not yet in the database");
    const auto killed = fx.snapshot();

    fx.plan.reset();
    fx.env.ui.clear();
    fx.env.ui.yesNoAnswers << true;
    const basUpdate::Result r = basUpdate::Run(fx.environment(&files, &settings));
    QCOMPARE(int(r.outcome), int(Outcome::Failed));
    QCOMPARE(fx.env.ui.kinds(), QStringList{QStringLiteral("MsgBox")});
    const QString message = fx.env.ui.messages().value(0);
    QVERIFY2(message.startsWith(QStringLiteral("The update to Service Pack 2 failed while ") + text(T::kStepRecover)),
             qPrintable(message));
    QVERIFY2(message.contains(QDir::toNativeSeparators(fx.database() + beside)), qPrintable(message));
    QCOMPARE(fx.plan.log.filter(QRegularExpression(QStringLiteral("^(Rename|Replace|Remove|Copy|Write)"))),
             QStringList());
    QCOMPARE(fx.tree(), killed.tree);
    QCOMPARE(fx.settings(), killed.settings);

    // Once SQLite has finished with it, the old items come back.
    QVERIFY(QFile::remove(fx.database() + beside));
    fx.env.ui.clear();
    fx.env.ui.yesNoAnswers << true;
    QCOMPARE(int(basUpdate::Run(fx.environment(&files, &settings)).outcome), int(Outcome::Started));
    QCOMPARE(fx.env.ui.messages(), QStringList{text(T::kRecoveredRestored)});
    QCOMPARE(fileBytes(fx.database()), old);
}

QTEST_MAIN(TestUpdateFaults)
#include "tst_updatefaults.moc"
