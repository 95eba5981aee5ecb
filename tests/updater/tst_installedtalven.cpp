// TALVEN as the updater leaves it, started as a user starts it: this test
// program is shipped as the update's program, so the updater installs it as
// talven in the installation folder, and it is then started from another
// working folder. Started so (TALVEN_CHILD_DIR set), it runs TALVEN's start
// with the settings of that folder and prints what happened.

#include "UpdaterFixture.h"

#include "cConn.h"
#include "frmMain.h"
#include "qorDatabase.h"
#include "qorErrors.h"
#include "qorModule_startup.h"

#include <QApplication>
#include <QProcess>
#include <QTextStream>
#include <QtTest>

using basUpdate::Outcome;

namespace {

// --- TALVEN's start, in the child -----------------------------------------------

int talvenStart(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Price Wright"));
    QApplication::setApplicationName(QStringLiteral("Price Wright"));
    const QString dir = qEnvironmentVariable("TALVEN_CHILD_DIR");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir + QStringLiteral("/settings"));
    RecordingUI ui;
    for (const QString& answer : qEnvironmentVariable("TALVEN_CHILD_ANSWERS").split(QLatin1Char(','), Qt::SkipEmptyParts))
        ui.yesNoAnswers << (answer == QLatin1String("yes"));
    qorUI::SetUserInteraction(&ui);
    qorUI::SetMainWindow(&ui);
    // The test's own error log is in that folder: this start keeps its own.
    const QString log = dir + QStringLiteral("/started-talven");
    QDir().mkpath(log);
    qorErrors::OpenErrLog(log);

    qorModule::ReadGlobalSettings();
    auto* main = new frmMain;
    const bool started = qorModule::Initialize();
    QTextStream out(stdout);
    out << "started=" << (started ? 1 : 0) << '\n';
    out << "database=" << qorDatabase::OpenFilePath() << '\n';
    if (started) {
        QVariant name;
        gConn.GetValue(QStringLiteral("SELECT SE_NAME FROM T_SESSION WHERE SE_ID = 1"), name);
        out << "session1=" << name.toString() << '\n';
        // Work done in TALVEN: a session of its own.
        const QString add = qEnvironmentVariable("TALVEN_CHILD_ADD");
        if (!add.isEmpty())
            out << "added=" << gConn.Execute(QStringLiteral("INSERT INTO T_SESSION (SE_NAME) VALUES (?)"), {add})
                << '\n';
    }
    for (const UIEvent& e : std::as_const(ui.events))
        out << "event=" << e.kind << '|' << QString(e.text).replace(QLatin1Char('\n'), QStringLiteral("\\n")) << '\n';
    out.flush();
    gTransConn.EndConn();
    gSessionConn.EndConn();
    gConn.EndConn();
    qorDatabase::CloseShared();
    delete main;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qorErrors::CloseErrLog();
    qorUI::SetUserInteraction(nullptr);
    qorUI::SetMainWindow(nullptr);
    return started ? 0 : 1;
}

// --- The test side --------------------------------------------------------------

struct Start {
    int exitCode = -1;
    QStringList lines;
    QString value(const QString& key) const
    {
        for (const QString& line : lines)
            if (line.startsWith(key + QLatin1Char('=')))
                return line.mid(key.size() + 1);
        return QStringLiteral("<none>");
    }
    QStringList events() const
    {
        QStringList out;
        for (const QString& line : lines)
            if (line.startsWith(QLatin1String("event=")))
                out << line.mid(6);
        return out;
    }
};

// Starts the installed program from `workingDir`, with the settings of the
// fixture, answering the questions with `answers`.
Start startTalven(const UpdaterFixture& fx, const QString& workingDir, const QString& answers = QString(),
                  const QString& addSession = QString())
{
    Start s;
    QProcess talven;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TALVEN_CHILD_DIR"), fx.env.dir());
    environment.insert(QStringLiteral("TALVEN_CHILD_ANSWERS"), answers);
    environment.insert(QStringLiteral("TALVEN_CHILD_ADD"), addSession);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    talven.setProcessEnvironment(environment);
    talven.setWorkingDirectory(workingDir);
    talven.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    talven.start(fx.inst + QStringLiteral("/talven"), QStringList{});
    if (!talven.waitForStarted(30000) || !talven.waitForFinished(120000))
        return s;
    s.exitCode = talven.exitStatus() == QProcess::NormalExit ? talven.exitCode() : -2;
    s.lines = QString::fromUtf8(talven.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return s;
}

// An installation whose update ships this program and a database of TALVEN,
// with TALVEN's database in the folder "db" that a relative DBPath names.
// The working folder "elsewhere" holds a folder "db" with a database too.
struct InstalledTalven {
    UpdaterFixture fx{UpdaterFixture::DbPath::Set};
    QString elsewhere;
    QString decoy;

    InstalledTalven()
    {
        fx.databaseFolder = fx.inst + QStringLiteral("/db");
        qorSettings::SaveSetting(QStringLiteral("DBPath"), QStringLiteral("db"));
        UpdaterFixture::makeTalvenDatabase(fx.database(), QStringLiteral("The analyst study"));
        fx.plan.watched = QStringList{fx.inst + QStringLiteral("/talven"), fx.database()};
        UpdaterFixture::makeTalvenDatabase(fx.payload + QStringLiteral("/mabase/talven.db"),
                                           QStringLiteral("Shipped with SP2"));
        const QString program = fx.payload + QStringLiteral("/nevlat.upd");
        QFile::remove(program);
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
        elsewhere = fx.root() + QStringLiteral("/elsewhere");
        decoy = elsewhere + QStringLiteral("/db/talven.db");
        UpdaterFixture::makeTalvenDatabase(decoy, QStringLiteral("In the working folder"));
    }
};

} // namespace

class TestInstalledTalven : public QObject {
    Q_OBJECT
private slots:
    void relativeDbPathFromAnotherWorkingFolder();
    void interruptedUpdateSaidAtStart();
    void cleanupLeftSaidAndStartGoesOn();
};

void TestInstalledTalven::relativeDbPathFromAnotherWorkingFolder()
{
    InstalledTalven it;
    UpdaterFixture& fx = it.fx;
    const QByteArray decoy = fileBytes(it.decoy);
    fx.env.ui.yesNoAnswers << false;
    QCOMPARE(int(basUpdate::Run(fx.environment()).outcome), int(Outcome::Updated));
    QCOMPARE(fx.env.ui.messages(), QStringList());

    const Start s = startTalven(fx, it.elsewhere);
    QCOMPARE(s.exitCode, 0);
    QCOMPARE(s.value(QStringLiteral("started")), QStringLiteral("1"));
    QCOMPARE(s.value(QStringLiteral("database")), fx.database());
    QCOMPARE(s.value(QStringLiteral("session1")), QStringLiteral("Shipped with SP2"));
    QCOMPARE(s.events(), QStringList());
    QCOMPARE(fileBytes(it.decoy), decoy);
}

void TestInstalledTalven::interruptedUpdateSaidAtStart()
{
    // Killed after the swap, before the level was recorded: the new program
    // and database are in place, the journal in TALVEN's folder.
    InstalledTalven it;
    UpdaterFixture& fx = it.fx;
    FaultyFileOps files(fx.plan, fx.root());
    FaultySettings settings(fx.plan);
    const QByteArray old = fileBytes(fx.database());
    fx.plan.killWhen = [](const QString& op) { return op == QLatin1String("SetValue FirstLaunch=TALVEN_SP2"); };
    fx.env.ui.yesNoAnswers << false;
    bool killed = false;
    try {
        basUpdate::Run(fx.environment(&files, &settings));
    } catch (const Killed&) {
        killed = true;
    }
    QVERIFY(killed);
    const QString journal = fx.inst + QStringLiteral("/TALVENUpdate.journal");
    QVERIFY(QFileInfo::exists(journal));
    const QByteArray installed = fileBytes(fx.database());

    // TALVEN says the update is unfinished, names TALVENUpdate, and by
    // default does not start: its database is not even opened.
    const Start refused = startTalven(fx, it.elsewhere);
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(refused.value(QStringLiteral("started")), QStringLiteral("0"));
    QCOMPARE(refused.value(QStringLiteral("database")), QString());
    const QStringList events = refused.events();
    QCOMPARE(events.size(), 2);
    QVERIFY2(events.value(0).startsWith(QStringLiteral("AskYesNo|An update of TALVEN to Service Pack 2 was "
                                                       "interrupted and is not finished")),
             qPrintable(events.value(0)));
    QVERIFY2(events.value(0).contains(QStringLiteral("TALVENUpdate")), qPrintable(events.value(0)));
    QVERIFY2(events.value(0).contains(QDir::toNativeSeparators(journal)), qPrintable(events.value(0)));
    QCOMPARE(events.value(1), QStringLiteral("EndProgram|1"));
    QCOMPARE(fileBytes(fx.database()), installed);

    // Started all the same, a session is made in it.
    const Start used = startTalven(fx, it.elsewhere, QStringLiteral("yes"), QStringLiteral("Made meanwhile"));
    QCOMPARE(used.value(QStringLiteral("started")), QStringLiteral("1"));
    QCOMPARE(used.value(QStringLiteral("database")), fx.database());
    QCOMPARE(used.value(QStringLiteral("added")), QStringLiteral("1"));
    QVERIFY(UpdaterFixture::sessionNames(fx.database()).contains(QStringLiteral("Made meanwhile")));

    // The updater run again puts SP1 back, and the session survives in the
    // copy it names.
    fx.env.ui.clear();
    fx.plan.reset();
    fx.env.ui.yesNoAnswers << true;
    QCOMPARE(int(basUpdate::Run(fx.environment(&files, &settings)).outcome), int(Outcome::Started));
    QCOMPARE(fileBytes(fx.database()), old);
    const QString kept = fx.databaseFolder + QStringLiteral("/talven.db.used-during-update-20240305-142530");
    QVERIFY(UpdaterFixture::sessionNames(kept).contains(QStringLiteral("Made meanwhile")));
    QCOMPARE(fx.env.ui.messages().size(), 1);
    QVERIFY2(fx.env.ui.messages().first().contains(QDir::toNativeSeparators(kept)),
             qPrintable(fx.env.ui.messages().first()));
    QVERIFY(!QFileInfo::exists(journal));
}

void TestInstalledTalven::cleanupLeftSaidAndStartGoesOn()
{
    // Recorded at level 2, but the clean-up could not remove the update's
    // folder: TALVEN says so and starts.
    InstalledTalven it;
    UpdaterFixture& fx = it.fx;
    FaultyFileOps files(fx.plan, fx.root());
    fx.plan.failWhen = [](const QString& op) { return op == QLatin1String("RemoveTree TALVEN/Components"); };
    fx.env.ui.yesNoAnswers << false;
    QCOMPARE(int(basUpdate::Run(fx.environment(&files)).outcome), int(Outcome::Updated));
    const QString journal = fx.inst + QStringLiteral("/TALVENUpdate.journal");
    QVERIFY(QFileInfo::exists(journal));

    const Start s = startTalven(fx, it.elsewhere);
    QCOMPARE(s.exitCode, 0);
    QCOMPARE(s.value(QStringLiteral("started")), QStringLiteral("1"));
    QCOMPARE(s.value(QStringLiteral("session1")), QStringLiteral("Shipped with SP2"));
    const QStringList events = s.events();
    QCOMPARE(events.size(), 1);
    QVERIFY2(events.value(0).startsWith(QStringLiteral("MsgBox|TALVEN has been updated to Service Pack 2, but "
                                                       "TALVENUpdate has not finished")),
             qPrintable(events.value(0)));
    QVERIFY2(events.value(0).contains(QDir::toNativeSeparators(journal)), qPrintable(events.value(0)));
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("TALVEN_CHILD_DIR"))
        return talvenStart(argc, argv);
    QApplication app(argc, argv);
    TestInstalledTalven test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_installedtalven.moc"
