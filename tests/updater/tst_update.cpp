// The update run on a temporary installation: the level marker, the question,
// the refusals that change nothing, the update itself, and the next run after
// an update that could not clean up.

#include "UpdaterFixture.h"

#include "FilePermissions.h"
#include "cConn.h"
#include "qorDatabase.h"

#include <QScopeGuard>
#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>

using basUpdate::Outcome;
namespace T = basUpdate::texts;

namespace {

// Returns the fixed text "<unreadable>" when the file cannot be opened, so a comparison against a
// missing file fails with a visible value instead of matching another empty read.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The texts in basUpdate::texts are C strings; this turns one into a QString, reading it as UTF-8,
// so it can be compared with what the recorded UI events hold or formatted with arg().
QString text(const char* t)
{
    return QString::fromUtf8(t);
}

// The disk as any user but the superuser sees it: a copy has exactly the
// permission bits of its source (the superuser's copies get write
// permission for the owner, because it may write any file).
class ModeKeepingFileOps final : public basUpdate::FileOps {
public:
    // Copies through the disk operations first, then gives the copy the source's mode masked with
    // 07777 (permission, setuid, setgid and sticky bits, no file type). A failed copy returns
    // false with the disk operation's error; a failed stat or chmod returns false and leaves the
    // error untouched.
    bool CopyFile(const QString& from, const QString& to, QString* error) override
    {
        struct stat source {};
        if (!real().CopyFile(from, to, error))
            return false;
        // The && makes chmod run only when stat of the source succeeded, so the copy never gets a
        // mode read from a zeroed stat struct.
        return ::stat(QFile::encodeName(from).constData(), &source) == 0 &&
               ::chmod(QFile::encodeName(to).constData(), source.st_mode & 07777) == 0;
    }
    // Every operation but CopyFile forwards unchanged to the disk operations, so this class
    // differs from the disk only in the mode a copy ends up with.
    bool MakeDir(const QString& p, QString* e) override { return real().MakeDir(p, e); }
    bool Rename(const QString& f, const QString& t, QString* e) override { return real().Rename(f, t, e); }
    bool Replace(const QString& f, const QString& t, QString* e) override { return real().Replace(f, t, e); }
    bool RemoveFile(const QString& p, QString* e) override { return real().RemoveFile(p, e); }
    bool RemoveTree(const QString& p, QString* e) override { return real().RemoveTree(p, e); }
    bool SetPermissions(const QString& p, QFileDevice::Permissions m, QString* e) override
    {
        return real().SetPermissions(p, m, e);
    }
    bool WriteFile(const QString& p, const QByteArray& c, QString* e) override { return real().WriteFile(p, c, e); }
    std::optional<QByteArray> Sha256(const QString& p, QString* e) override { return real().Sha256(p, e); }

private:
    // Each forwarding call fetches basUpdate::DiskFileOps() anew and uses it by reference.
    static basUpdate::FileOps& real() { return basUpdate::DiskFileOps(); }
};

} // namespace

// Registers the fixture's DbPath enum as a metatype so QTest::addColumn and QFETCH can carry it as
// a data column.
Q_DECLARE_METATYPE(UpdaterFixture::DbPath)

class TestUpdate : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs each private slot as a test, and a slot whose name ends in _data supplies the
    // rows for the slot of the same name without the suffix.
    void markerDecides_data();
    void markerDecides();
    void yesStartsTalvenAndChangesNothing();
    void yesWhenTalvenCannotStart();
    void noUpdates_data();
    void noUpdates();
    void missingItemsAreInstalled_data();
    void missingItemsAreInstalled();
    void linkedFoldersAreNotFollowed();
    void refusedChangesNothing_data();
    void refusedChangesNothing();
    void itemsInTheWay_data();
    void itemsInTheWay();
    void unusableSettingsRefused();
    void markerNotKeptPutsBack();
    void cleanupFailureIsAWarning();
    void stagedLeftoversAreRemoved();
    void unreadableJournalStops();
    void databaseGoesWhereTalvenReadsIt_data();
    void databaseGoesWhereTalvenReadsIt();
    void databaseFolderMissing();
    void databaseInUseRefused_data();
    void databaseInUseRefused();
    void talvenDataFolderAsTalvenResolvesIt();
    void nextStartOpensTheShippedDatabase_data();
    void nextStartOpensTheShippedDatabase();
    void readOnlyUpdateInstallsAWritableDatabase();
    void readOnlyUpdateIsRemovedAfterwards();
    void installationFolder_data();
    void installationFolder();
    void platformExecutable_data();
    void platformExecutable();
};

// Rows for the level marker FirstLaunch; each row states the single message box expected, its
// title, the outcome and the process exit code.
void TestUpdate::markerDecides_data()
{
    QTest::addColumn<QString>("marker"); // "<none>": no FirstLaunch; "<no key>": no settings at all
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("exitCode");

    // Only the row without a settings file gets the "main not installed" text; the rows with a
    // settings file but no usable marker all get the Service Pack 1 warning.
    QTest::newRow("no Config key") << "<no key>" << text(T::kMainNotInstalled) << "TALVENUpdate"
                                   << int(Outcome::Refused) << 1;
    QTest::newRow("no marker") << "<none>" << text(T::kSp1NotInstalled) << "TALVEN UPDATE WARNING"
                               << int(Outcome::Refused) << 1;
    QTest::newRow("empty") << "" << text(T::kSp1NotInstalled) << "TALVEN UPDATE WARNING" << int(Outcome::Refused) << 1;
    // The only row here with exit code 0: a marker already at level 2 ends as AlreadyDone.
    QTest::newRow("level 2") << "TALVEN_SP2" << text(T::kAlreadyUpgraded) << "TALVENUpdate" << int(Outcome::AlreadyDone)
                             << 0;
    QTest::newRow("junk") << "junk" << text(T::kSp1NotInstalled) << "TALVEN UPDATE WARNING" << int(Outcome::Refused)
                          << 1;
    // The lower-case level-1 name is refused like junk, so the marker comparison is case
    // sensitive.
    QTest::newRow("level 1 in other case")
        << "talven_sp1" << text(T::kSp1NotInstalled) << "TALVEN UPDATE WARNING" << int(Outcome::Refused) << 1;
}

// Sets the marker one of three ways, runs the update once and checks that exactly one message box
// was shown, nothing was launched, and neither the files nor the settings changed.
void TestUpdate::markerDecides()
{
    QFETCH(QString, marker);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(int, outcome);
    QFETCH(int, exitCode);

    UpdaterFixture fx;
    // Deleting the settings file takes away the Config section with the marker, which is the "<no
    // key>" case.
    if (marker == QLatin1String("<no key>")) {
        QFile::remove(qorSettings::SettingsFilePath());
    } else if (marker == QLatin1String("<none>")) {
        // The QSettings object is scoped to this block, so its removal of the key is written to
        // the INI file when it is destroyed, before the snapshot below reads the settings.
        QSettings s(qorSettings::SettingsFilePath(), QSettings::IniFormat);
        s.remove(QStringLiteral("Config/FirstLaunch"));
    } else {
        qorSettings::SaveSetting(QStringLiteral("FirstLaunch"), marker);
    }
    // The snapshot is taken after the marker is set, so the final comparisons show only what Run
    // itself changed.
    const auto before = fx.snapshot();

    const basUpdate::Result r = basUpdate::Run(fx.environment());
    QCOMPARE(int(r.outcome), outcome);
    QCOMPARE(r.exitCode, exitCode);
    // A list holding just one MsgBox proves that no question was asked before the refusal.
    QCOMPARE(fx.env.ui.kinds(), QStringList{QStringLiteral("MsgBox")});
    QCOMPARE(fx.env.ui.events.first().text, message);
    QCOMPARE(fx.env.ui.events.first().title, title);
    QVERIFY(fx.launcher.programs.isEmpty());
    QCOMPARE(fx.tree(), before.tree);
    QCOMPARE(fx.settings(), before.settings);
}

// Answering Yes (export first) launches TALVEN and leaves the installation exactly as it was.
void TestUpdate::yesStartsTalvenAndChangesNothing()
{
    UpdaterFixture fx;
    const auto before = fx.snapshot();
    // No scripted answer: the question's default button decides, and it is Yes.
    const basUpdate::Result r = basUpdate::Run(fx.environment());
    QCOMPARE(int(r.outcome), int(Outcome::Started));
    QCOMPARE(r.exitCode, 0);
    // The question is the only UI event; its text and title are checked word for word.
    QCOMPARE(fx.env.ui.kinds(), QStringList{QStringLiteral("AskYesNo")});
    QCOMPARE(fx.env.ui.events.first().text,
             QStringLiteral("In order not to loose the data in your present TALVEN database, you need to EXPORT them "
                            "first. Do you want to export your data now?"));
    QCOMPARE(fx.env.ui.events.first().title, QStringLiteral("TALVEN - SAVE YOUR SESSIONS FIRST!"));
    // The fake launcher records each program and working folder it was asked for: here one launch
    // of inst/talven with inst as its folder.
    QCOMPARE(fx.launcher.programs, QStringList{fx.inst + QStringLiteral("/talven")});
    QCOMPARE(fx.launcher.folders, QStringList{fx.inst});
    QCOMPARE(fx.tree(), before.tree);
    QCOMPARE(fx.settings(), before.settings);
}

// With a launcher set to fail and an explicit Yes, the run reports StartFailed with exit code 1
// and still changes nothing on disk or in settings.
void TestUpdate::yesWhenTalvenCannotStart()
{
    UpdaterFixture fx;
    fx.launcher.succeed = false;
    const auto before = fx.snapshot();
    fx.env.ui.yesNoAnswers << true;
    const basUpdate::Result r = basUpdate::Run(fx.environment());
    QCOMPARE(int(r.outcome), int(Outcome::StartFailed));
    QCOMPARE(r.exitCode, 1);
    // The message is kStartFailed filled with the program path and the launcher's own error text,
    // "refused by the test".
    QCOMPARE(fx.env.ui.messages(),
             QStringList{text(T::kStartFailed).arg(fx.inst + QStringLiteral("/talven"), "refused by the test")});
    QCOMPARE(fx.tree(), before.tree);
    QCOMPARE(fx.settings(), before.settings);
}

// Rows vary the help folder's name, whether the updater lies in the installation, and how HelpPath
// is written.
void TestUpdate::noUpdates_data()
{
    QTest::addColumn<QString>("helpName");
    QTest::addColumn<bool>("payloadInInstallation");
    QTest::addColumn<QString>("helpSetting"); // relative to the installation; "" = absolute with a slash

    // An empty helpSetting keeps the HelpPath the fixture wrote, an absolute path ending in a
    // slash.
    QTest::newRow("updater in the installation") << "help" << true << "";
    QTest::newRow("updater elsewhere") << "help" << false << "";
    QTest::newRow("relative help folder") << "help" << true << "help/";
    QTest::newRow("relative without slash") << "help" << true << "help";
    // A help folder named Help is still found, so the folder name is matched regardless of case
    // here.
    QTest::newRow("help folder in capitals") << "Help" << true << "";
}

// Answering No to the export question goes ahead with the update, which must succeed silently and
// leave the tree and settings the fixture predicts.
void TestUpdate::noUpdates()
{
    QFETCH(QString, helpName);
    QFETCH(bool, payloadInInstallation);
    QFETCH(QString, helpSetting);

    UpdaterFixture fx(helpName, payloadInInstallation);
    // Only a non-empty row value overwrites the fixture's HelpPath.
    if (!helpSetting.isEmpty())
        qorSettings::SaveSetting(QStringLiteral("HelpPath"), helpSetting);
    const auto before = fx.snapshot();
    fx.env.ui.yesNoAnswers << false;

    const basUpdate::Result r = basUpdate::Run(fx.environment());
    // Messages are compared before the outcome so that, on failure, the test output shows the
    // updater's message rather than just a wrong outcome number.
    QCOMPARE(fx.env.ui.messages(), QStringList());
    QCOMPARE(int(r.outcome), int(Outcome::Updated));
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(fx.env.ui.kinds(), QStringList{QStringLiteral("AskYesNo")});
    QVERIFY(fx.launcher.programs.isEmpty());
    // expectedUpdatedTree derives the tree after an update from the snapshot taken before it, so
    // each row is checked against its own starting state.
    QCOMPARE(fx.tree(), fx.expectedUpdatedTree(before));
    QCOMPARE(fx.settings(), UpdaterFixture::expectedUpdatedSettings(before));
    // The installed program must still be executable after being replaced.
    QVERIFY(QFileInfo(fx.inst + QStringLiteral("/talven")).isExecutable());

    // A second run finds level 2.
    fx.env.ui.clear();
    // With the marker now TALVEN_SP2 the second run stops at once with AlreadyDone and a single
    // "already upgraded" message.
    const basUpdate::Result again = basUpdate::Run(fx.environment());
    QCOMPARE(int(again.outcome), int(Outcome::AlreadyDone));
    QCOMPARE(fx.env.ui.messages(), QStringList{text(T::kAlreadyUpgraded)});
}

// Each row names items to delete before the update; plain names are under the installation folder,
// and a "<db>/" prefix means the database folder.
void TestUpdate::missingItemsAreInstalled_data()
{
    QTest::addColumn<QStringList>("missing");
    QTest::newRow("no program") << QStringList{"talven"};
    QTest::newRow("no help folder") << QStringList{"help"};
    QTest::newRow("no database") << QStringList{"<db>/talven.db"};
    // Removing all three at once checks that an installation with none of them is still updated.
    QTest::newRow("nothing installed") << QStringList{"talven", "help", "<db>/talven.db"};
}

void TestUpdate::missingItemsAreInstalled()
{
    QFETCH(QStringList, missing);
    UpdaterFixture fx;
    fx.plan.watched.clear();
    // The loop variable is a copy because replace() changes the string in place and the row data
    // must stay intact.
    for (QString item : missing) {
        // For example "<db>/talven.db" becomes databaseFolder + "/talven.db", while "help" becomes
        // inst + "/help".
        const QString path = item.startsWith(QLatin1String("<db>/"))
                                 ? item.replace(QLatin1String("<db>"), fx.databaseFolder)
                                 : fx.inst + QLatin1Char('/') + item;
        // The removal is checked, so a row naming something the fixture did not create fails at
        // setup rather than passing silently.
        QVERIFY(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
    }
    const auto before = fx.snapshot();
    fx.env.ui.yesNoAnswers << false;
    const basUpdate::Result r = basUpdate::Run(fx.environment());
    QCOMPARE(fx.env.ui.messages(), QStringList());
    QCOMPARE(int(r.outcome), int(Outcome::Updated));
    // The expected tree keeps a database only where one was.
    QCOMPARE(fx.tree(), fx.expectedUpdatedTree(before));
    // A backup of the old database exists exactly when a database was there to back up: the two
    // rows that delete talven.db expect none, the other two expect one.
    QCOMPARE(QFileInfo::exists(fx.databaseFolder + QLatin1Char('/') + UpdaterFixture::BackupName()),
             !missing.contains(QStringLiteral("<db>/talven.db")));
}

void TestUpdate::linkedFoldersAreNotFollowed()
{
    // A help folder and a database kept elsewhere and linked into their
    // places: the links are replaced, what they point to is untouched.
    UpdaterFixture fx;
    // The shared folder sits under the fixture root but outside the installation, so the update
    // has no reason to touch it.
    const QString shared = fx.root() + QStringLiteral("/shared");
    QVERIFY(QDir().mkpath(shared));
    // The real help folder and database are moved out, then symbolic links are put in their old
    // places.
    QVERIFY(QDir().rename(fx.inst + QStringLiteral("/help"), shared + QStringLiteral("/help")));
    QVERIFY(QDir().rename(fx.database(), shared + QStringLiteral("/talven.db")));
    QVERIFY(QFile::link(shared + QStringLiteral("/help"), fx.inst + QStringLiteral("/help")));
    QVERIFY(QFile::link(shared + QStringLiteral("/talven.db"), fx.database()));
    // The shared tree is recorded now so the test can show later that following a link did not
    // change what it points to.
    const QStringList sharedBefore = UpdaterFixture::treeOf(shared);
    // The expected new help tree and database bytes come from the payload before the run removes
    // it.
    const QStringList newHelp = UpdaterFixture::treeOf(fx.payload + QStringLiteral("/help"));
    const QByteArray newDatabase = readAll(fx.payload + QStringLiteral("/mabase/talven.db"));
    fx.env.ui.yesNoAnswers << false;

    const basUpdate::Result r = basUpdate::Run(fx.environment());
    QCOMPARE(fx.env.ui.messages(), QStringList());
    QCOMPARE(int(r.outcome), int(Outcome::Updated));
    QCOMPARE(UpdaterFixture::treeOf(shared), sharedBefore);
    // After the update, help is a real folder holding the payload's help, not the link.
    QVERIFY(!QFileInfo(fx.inst + QStringLiteral("/help")).isSymLink());
    QCOMPARE(UpdaterFixture::treeOf(fx.inst + QStringLiteral("/help")), newHelp);
    // The link set aside during the update must not be left behind as help.old.
    QVERIFY(!QFileInfo::exists(fx.inst + QStringLiteral("/help.old")));
    // The database path likewise holds a real file with the shipped bytes, and the backup holds
    // the bytes the link led to.
    QVERIFY(!QFileInfo(fx.database()).isSymLink());
    QCOMPARE(readAll(fx.database()), newDatabase);
    // The old database is kept with what it held.
    QCOMPARE(readAll(fx.databaseFolder + QLatin1Char('/') + UpdaterFixture::BackupName()),
             readAll(shared + QStringLiteral("/talven.db")));
}

// Each setup is "kind:argument[:content]", decoded in refusedChangesNothing; kinds are help, rm,
// write, link, corrupt, truncate and payload-in-help.
void TestUpdate::refusedChangesNothing_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("expected"); // a part of the message
    QTest::addColumn<bool>("asked");       // the question came before the refusal

    // HelpPath rows are refused before the question is asked, so they expect Refused; every other
    // row expects Failed after one question.
    QTest::newRow("HelpPath empty") << "help:"
                                    << "HelpPath" << false;
    QTest::newRow("HelpPath blank") << "help:   "
                                    << "HelpPath" << false;
    QTest::newRow("HelpPath not ending in help") << "help:<inst>/doc/"
                                                 << "HelpPath" << false;
    QTest::newRow("HelpPath below a missing folder") << "help:<root>/gone/help/"
                                                     << "HelpPath" << false;
    QTest::newRow("HelpPath relative elsewhere") << "help:../doc"
                                                 << "HelpPath" << false;
    // Payload rows remove one required piece; the payload's own folder is named Components, so
    // paths start there.
    QTest::newRow("no Components") << "rm:Components"
                                   << "Components" << true;
    QTest::newRow("no nevlat.upd") << "rm:Components/nevlat.upd"
                                   << "nevlat.upd" << true;
    QTest::newRow("no mabase") << "rm:Components/mabase"
                               << "mabase" << true;
    QTest::newRow("no talven.db") << "rm:Components/mabase/talven.db"
                                  << "talven.db" << true;
    QTest::newRow("no help in payload") << "rm:Components/help"
                                        << "help" << true;
    // The empty text after the second colon writes a zero-byte nevlat.upd.
    QTest::newRow("empty nevlat.upd") << "write:Components/nevlat.upd:"
                                      << "is empty" << true;
    QTest::newRow("foreign nevlat.upd") << "write:Components/nevlat.upd:MZ\x90\x00 a program for another system"
                                        << "not a program for this computer" << true;
    QTest::newRow("script as nevlat.upd") << "write:Components/nevlat.upd:#!/bin/sh\necho"
                                          << "not a program" << true;
    QTest::newRow("text as database") << "write:Components/mabase/talven.db:not a database at all"
                                      << "not a sound SQLite database" << true;
    // The corrupt and truncate rows build a real SQLite database in the test and then damage it,
    // since a text file would not test a damaged database.
    QTest::newRow("corrupt database") << "corrupt"
                                      << "not a sound SQLite database" << true;
    QTest::newRow("truncated database") << "truncate"
                                        << "not a sound SQLite database" << true;
    // A link row replaces a payload file with a symbolic link to outside.txt, a file outside the
    // update.
    QTest::newRow("link out of the payload") << "link:Components/help/1/evil.html"
                                             << "symbolic link" << true;
    QTest::newRow("link as nevlat.upd") << "link:Components/nevlat.upd"
                                        << "symbolic link" << true;
    // This row moves the whole payload into the installed help folder, as if the updater were
    // started from there.
    QTest::newRow("payload inside the help folder") << "payload-in-help"
                                                    << "lies inside" << true;
}

// Sets up one faulty condition, answers No, and checks the outcome, the one message and that no
// file or setting changed.
void TestUpdate::refusedChangesNothing()
{
    QFETCH(QString, setup);
    QFETCH(QString, expected);
    QFETCH(bool, asked);

    const bool payloadInHelp = setup == QLatin1String("payload-in-help");
    // For payload-in-help the fixture builds the payload outside the installation; it is moved
    // into the help folder just below.
    UpdaterFixture fx(QStringLiteral("help"), !payloadInHelp);
    const QString outside = fx.root() + QStringLiteral("/outside.txt");
    UpdaterFixture::write(outside, "not part of the update");
    if (payloadInHelp) {
        // An updater started from the installed help folder.
        QVERIFY(QDir().rename(fx.payload, fx.inst + QStringLiteral("/help/Components")));
        // The fixture's updater and payload paths follow the move so the rest of the test uses the
        // new place.
        fx.updaterDir = fx.inst + QStringLiteral("/help");
        fx.payload = fx.updaterDir + QStringLiteral("/Components");
    }
    // For "write:Components/nevlat.upd:#!/bin/sh\necho", kind is "write", arg is
    // "Components/nevlat.upd", and section(2) with no end keeps all the rest, so colons in the
    // content survive; "help:" gives an empty arg.
    const QString kind = setup.section(QLatin1Char(':'), 0, 0);
    const QString arg = setup.section(QLatin1Char(':'), 1, 1);
    // Row paths start with the payload folder's name, so they are joined to the payload's parent;
    // this holds for the moved payload as well.
    const QString payloadParent = QFileInfo(fx.payload).absolutePath();
    if (kind == QLatin1String("help")) {
        QString v = arg;
        // Placeholders are filled in, e.g. "<root>/gone/help/" becomes root + "/gone/help/".
        v.replace(QStringLiteral("<inst>"), fx.inst).replace(QStringLiteral("<root>"), fx.root());
        qorSettings::SaveSetting(QStringLiteral("HelpPath"), v);
    } else if (kind == QLatin1String("rm")) {
        const QString path = payloadParent + QLatin1Char('/') + arg;
        // A folder is removed with its contents, a file alone, and the removal must succeed.
        QVERIFY(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
    } else if (kind == QLatin1String("write")) {
        UpdaterFixture::write(payloadParent + QLatin1Char('/') + arg, setup.section(QLatin1Char(':'), 2).toUtf8());
    } else if (kind == QLatin1String("link")) {
        const QString path = payloadParent + QLatin1Char('/') + arg;
        // The file is removed first because QFile::link does not replace an existing file.
        QFile::remove(path);
        QVERIFY(QFile::link(outside, path));
    } else if (kind == QLatin1String("corrupt") || kind == QLatin1String("truncate")) {
        const QString db = fx.payload + QStringLiteral("/mabase/talven.db");
        QFile::remove(db);
        UpdaterFixture::makeDatabase(db, 200);
        QFile f(db);
        // The database must span more than four 4096-byte blocks so the cut and the overwrite
        // below land inside it.
        QVERIFY(f.size() > 4 * 4096);
        if (kind == QLatin1String("truncate")) {
            // Cuts 4196 bytes, one 4096-byte block and 100 more, off the end.
            QVERIFY(f.resize(f.size() - 4096 - 100));
        } else {
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Overwrites 4000 bytes from offset 8200 (4096 * 2 + 8), inside the third block,
            // without changing the file's size; the file is flushed when f goes out of scope.
            f.seek(4096 * 2 + 8);
            f.write(QByteArray(4000, '\x5A'));
        }
    }
    const auto before = fx.snapshot();
    fx.env.ui.yesNoAnswers << false;

    const basUpdate::Result r = basUpdate::Run(fx.environment());
    // Rows refused before the question end as Refused, those failing after it as Failed; both exit
    // with code 1.
    QCOMPARE(int(r.outcome), asked ? int(Outcome::Failed) : int(Outcome::Refused));
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(fx.env.ui.questions().size(), asked ? 1 : 0);
    const QStringList messages = fx.env.ui.messages();
    // Exactly one message, holding the row's expected fragment, is printed in full if the check
    // fails.
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(expected), qPrintable(messages.first()));
    if (asked) {
        QVERIFY2(messages.first().startsWith(QStringLiteral("The update to Service Pack 2 failed while checking")),
                 qPrintable(messages.first()));
        // After the question, the message must both name the checking stage and end with the
        // "nothing changed" text.
        QVERIFY(messages.first().endsWith(text(T::kNothingChanged)));
    }
    // Whichever way the run stops, the tree and settings must match the snapshot taken after
    // setup.
    QCOMPARE(fx.tree(), before.tree);
    QCOMPARE(fx.settings(), before.settings);
}

// Each row names a leftover the update would need to create, written before the run so the update
// must refuse rather than overwrite it.
void TestUpdate::itemsInTheWay_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("old help folder") << "help.old";
    QTest::newRow("old program") << "talven.old";
    // The backup name depends on the clock, which is fixed in the fixture, so a file of that name
    // stands where this run's backup would go.
    QTest::newRow("kept database of the same second") << "<db>/" + UpdaterFixture::BackupName();
}

// A user's file at a path the update needs makes the run fail with a message naming that path, and
// nothing changes.
void TestUpdate::itemsInTheWay()
{
    QFETCH(QString, item);
    UpdaterFixture fx;
    // For a "<db>/name" row, mid(4) keeps "/name", so it is appended straight to the database
    // folder.
    const QString path =
        item.startsWith(QLatin1String("<db>/")) ? fx.databaseFolder + item.mid(4) : fx.inst + QLatin1Char('/') + item;
    UpdaterFixture::write(path, "the user's own");
    const auto before = fx.snapshot();
    fx.env.ui.yesNoAnswers << false;
    const basUpdate::Result r = basUpdate::Run(fx.environment());
    QCOMPARE(int(r.outcome), int(Outcome::Failed));
    QCOMPARE(fx.env.ui.messages().size(), 1);
    QVERIFY2(fx.env.ui.messages().first().contains(path + QStringLiteral(" is in the way")),
             qPrintable(fx.env.ui.messages().first()));
    QCOMPARE(fx.tree(), before.tree);
    QCOMPARE(fx.settings(), before.settings);
}

// Settings that report themselves unusable make the run fail before any file changes; no file
// operations of its own are passed.
void TestUpdate::unusableSettingsRefused()
{
    UpdaterFixture fx;
    FaultySettings settings(fx.plan);
    settings.usable = false;
    const auto before = fx.snapshot();
    fx.env.ui.yesNoAnswers << false;
    const basUpdate::Result r = basUpdate::Run(fx.environment(nullptr, &settings));
    QCOMPARE(int(r.outcome), int(Outcome::Failed));
    QVERIFY(fx.env.ui.messages().first().contains(text(T::kSettingsUnusable)));
    QCOMPARE(fx.tree(), before.tree);
    QCOMPARE(fx.settings(), before.settings);
}

void TestUpdate::markerNotKeptPutsBack()
{
    UpdaterFixture fx;
    FaultySettings settings(fx.plan);
    settings.keep = false; // the write "succeeds" but the store keeps nothing
    // The faulty file operations record what is done through the plan, so a rollback can be
    // checked against it.
    FaultyFileOps files(fx.plan, fx.root());
    const auto before = fx.snapshot();
    fx.env.ui.yesNoAnswers << false;
    const basUpdate::Result r = basUpdate::Run(fx.environment(&files, &settings));
    QCOMPARE(int(r.outcome), int(Outcome::Failed));
    QCOMPARE(r.exitCode, 1);
    // The message names the marker step, the reason the written value did not hold, and that the
    // changes were rolled back.
    QCOMPARE(fx.env.ui.messages(),
             QStringList{text(T::kStepFailed)
                             .arg(text(T::kStepMarker), "The settings did not keep FirstLaunch = TALVEN_SP2.",
                                  text(T::kRolledBack))});
    QCOMPARE(fx.plan.missing, QStringList());
    // The rollback must leave the files and settings exactly as before, even though every other
    // step succeeded.
    QCOMPARE(fx.tree(), before.tree);
    QCOMPARE(fx.settings(), before.settings);
}

// A failed removal of the payload after a successful update is only a warning: the outcome stays
// Updated with exit code 0.
void TestUpdate::cleanupFailureIsAWarning()
{
    UpdaterFixture fx;
    FaultyFileOps files(fx.plan, fx.root());
    // The predicate fails exactly one operation, the removal of the payload tree, and lets every
    // other operation through.
    fx.plan.failWhen = [](const QString& op) { return op == QLatin1String("RemoveTree TALVEN/Components"); };
    const auto before = fx.snapshot();
    fx.env.ui.yesNoAnswers << false;
    const basUpdate::Result r = basUpdate::Run(fx.environment(&files));
    QCOMPARE(int(r.outcome), int(Outcome::Updated));
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(fx.env.ui.messages(), QStringList{text(T::kCleanupWarning).arg(fx.payload)});
    // The marker was already written before the clean-up, so the installation counts as level 2.
    QCOMPARE(fx.marker(), QStringLiteral("TALVEN_SP2"));
    // The journal stays while something is left to remove ...
    QVERIFY(QFileInfo::exists(fx.inst + QStringLiteral("/TALVENUpdate.journal")));
    // The other leftovers were still removed; only the payload remained.
    QVERIFY(!QFileInfo::exists(fx.inst + QStringLiteral("/help.old")));

    // ... and the next run finishes the clean-up, says so, and goes on.
    fx.env.ui.clear();
    // A run with the default file operations first finishes the interrupted clean-up and reports
    // that, then finds level 2.
    const basUpdate::Result again = basUpdate::Run(fx.environment());
    QCOMPARE(int(again.outcome), int(Outcome::AlreadyDone));
    QCOMPARE(fx.env.ui.messages(), (QStringList{text(T::kRecoveredFinished), text(T::kAlreadyUpgraded)}));
    // After the recovery the tree and settings are the same as after an update with nothing going
    // wrong.
    QCOMPARE(fx.tree(), fx.expectedUpdatedTree(before));
    QCOMPARE(fx.settings(), UpdaterFixture::expectedUpdatedSettings(before));
}

void TestUpdate::stagedLeftoversAreRemoved()
{
    UpdaterFixture fx;
    // The snapshot is taken before the leftovers are written, so the final comparison proves they
    // were removed.
    const auto before = fx.snapshot();
    // What a run killed while copying leaves (no journal yet).
    UpdaterFixture::write(fx.inst + QStringLiteral("/help.new/1/guide.html"), "half");
    UpdaterFixture::write(fx.database() + QStringLiteral(".new"), "half");
    UpdaterFixture::write(fx.database() + QStringLiteral(".sp1.part"), "half");
    UpdaterFixture::write(fx.inst + QStringLiteral("/talven.new"), "half");
    UpdaterFixture::write(fx.inst + QStringLiteral("/talven.old.part"), "half");
    // Even on Yes, where nothing is updated, the half-written files are cleared before TALVEN is
    // started.
    fx.env.ui.yesNoAnswers << true;
    const basUpdate::Result r = basUpdate::Run(fx.environment());
    QCOMPARE(int(r.outcome), int(Outcome::Started));
    QCOMPARE(fx.tree(), before.tree);
    QCOMPARE(fx.settings(), before.settings);
}

// A journal the updater cannot read stops the run with a single message box naming it, without
// asking and without touching anything; the snapshot includes the foreign journal, so it is kept.
void TestUpdate::unreadableJournalStops()
{
    UpdaterFixture fx;
    UpdaterFixture::write(fx.inst + QStringLiteral("/TALVENUpdate.journal"), "something else entirely");
    const auto before = fx.snapshot();
    const basUpdate::Result r = basUpdate::Run(fx.environment());
    QCOMPARE(int(r.outcome), int(Outcome::Failed));
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(fx.env.ui.kinds(), QStringList{QStringLiteral("MsgBox")});
    QVERIFY(fx.env.ui.messages().first().contains(QStringLiteral("TALVENUpdate.journal")));
    QCOMPARE(fx.tree(), before.tree);
    QCOMPARE(fx.settings(), before.settings);
}

void TestUpdate::databaseGoesWhereTalvenReadsIt_data()
{
    QTest::addColumn<UpdaterFixture::DbPath>("dbPath");
    QTest::addColumn<QString>("setting"); // DBPath as written, when not the fixture's
    // Empty means DBPath is empty and TALVEN's data folder holds the database; Set uses the
    // fixture's DBPath unless the row gives its own text.
    QTest::newRow("DBPath empty: the data folder") << UpdaterFixture::DbPath::Empty << QString();
    QTest::newRow("DBPath set") << UpdaterFixture::DbPath::Set << QString();
    QTest::newRow("DBPath relative to TALVEN's folder") << UpdaterFixture::DbPath::Set << "../studies/";
    // A blank DBPath is treated like an empty one, so the database goes to the data folder.
    QTest::newRow("DBPath blank") << UpdaterFixture::DbPath::Empty << "   ";
}

void TestUpdate::databaseGoesWhereTalvenReadsIt()
{
    QFETCH(UpdaterFixture::DbPath, dbPath);
    QFETCH(QString, setting);
    UpdaterFixture fx(dbPath);
    // isNull tells a row without a setting apart from one whose setting is written as given, such
    // as the blank row.
    if (!setting.isNull())
        qorSettings::SaveSetting(QStringLiteral("DBPath"), setting);
    const QByteArray old = readAll(fx.database());
    const QByteArray shipped = readAll(fx.payload + QStringLiteral("/mabase/talven.db"));
    // The installation's own database folder is recorded to prove the update leaves it alone.
    const QStringList installedDatabase = UpdaterFixture::treeOf(fx.inst + QStringLiteral("/database"));
    const auto before = fx.snapshot();
    fx.env.ui.yesNoAnswers << false;
    const basUpdate::Result r = basUpdate::Run(fx.environment());
    QCOMPARE(fx.env.ui.messages(), QStringList());
    QCOMPARE(int(r.outcome), int(Outcome::Updated));
    // The database TALVEN reads now holds the shipped bytes, and the backup holds the old
    // database.
    QCOMPARE(readAll(fx.database()), shipped);
    QCOMPARE(readAll(fx.databaseFolder + QLatin1Char('/') + UpdaterFixture::BackupName()), old);
    // The installation's own database folder is not TALVEN's: left alone.
    QCOMPARE(UpdaterFixture::treeOf(fx.inst + QStringLiteral("/database")), installedDatabase);
    QCOMPARE(fx.tree(), fx.expectedUpdatedTree(before));

    // A kept database is never overwritten: an update in the same second
    // refuses, one later keeps the database it replaces under its own time.
    qorSettings::SaveSetting(QStringLiteral("FirstLaunch"), QStringLiteral("TALVEN_SP1"));
    // The first run removed the payload, so it is built again for the second and third runs.
    fx.makePayload();
    fx.env.ui.clear();
    fx.env.ui.yesNoAnswers << false;
    // Same clock as the first run, so the backup name is taken and the run fails instead of
    // overwriting the kept database.
    QCOMPARE(int(basUpdate::Run(fx.environment()).outcome), int(Outcome::Failed));
    // value(0) gives an empty string when there is no message, so the check fails instead of
    // reading past the end of the list.
    QVERIFY2(fx.env.ui.messages().value(0).contains(UpdaterFixture::BackupName() + QStringLiteral(" is in the way")),
             qPrintable(fx.env.ui.messages().value(0)));
    fx.env.ui.clear();
    fx.env.ui.yesNoAnswers << false;
    basUpdate::Environment later = fx.environment();
    // A clock one hour (3600 seconds) later gives a different backup name, so this run succeeds.
    later.now = [] { return UpdaterFixture::Clock().addSecs(3600); };
    QCOMPARE(int(basUpdate::Run(later).outcome), int(Outcome::Updated));
    // The first backup is untouched, and the new backup holds what the first update installed.
    QCOMPARE(readAll(fx.databaseFolder + QLatin1Char('/') + UpdaterFixture::BackupName()), old);
    QCOMPARE(readAll(fx.databaseFolder + QStringLiteral("/talven.db.sp1-20240305-152530")), shipped);
}

void TestUpdate::databaseFolderMissing()
{
    // DBPath naming a folder that is gone: TALVEN could not open a database
    // there, the update is refused.
    {
        UpdaterFixture fx(UpdaterFixture::DbPath::Set);
        // With the DBPath folder gone, the run fails with a message naming that folder and changes
        // neither files nor settings.
        QVERIFY(QDir(fx.databaseFolder).removeRecursively());
        const auto before = fx.snapshot();
        fx.env.ui.yesNoAnswers << false;
        QCOMPARE(int(basUpdate::Run(fx.environment()).outcome), int(Outcome::Failed));
        QVERIFY2(fx.env.ui.messages().value(0).contains(text(T::kDatabaseFolderMissing).arg(fx.databaseFolder).mid(1)),
                 qPrintable(fx.env.ui.messages().value(0)));
        QCOMPARE(fx.tree(), before.tree);
        QCOMPARE(fx.settings(), before.settings);
    }
    // The data folder not made yet: it is made, as TALVEN would make it.
    {
        UpdaterFixture fx;
        // Without the per-user folders under the fixture root, the update creates the data folder
        // and installs the shipped database there.
        QVERIFY(QDir(fx.root() + QStringLiteral("/home")).removeRecursively());
        const QByteArray shipped = readAll(fx.payload + QStringLiteral("/mabase/talven.db"));
        fx.env.ui.yesNoAnswers << false;
        QCOMPARE(int(basUpdate::Run(fx.environment()).outcome), int(Outcome::Updated));
        QCOMPARE(fx.env.ui.messages(), QStringList());
        QCOMPARE(readAll(fx.database()), shipped);
        // The new folder holds only talven.db: with no old database there is nothing to keep as a
        // backup.
        QCOMPARE(QDir(fx.databaseFolder).entryList(QDir::Files), QStringList{QStringLiteral("talven.db")});
    }
}

void TestUpdate::databaseInUseRefused_data()
{
    // The fixture supplies the rows: a "beside" column of suffixes that SQLite's own files add to
    // a database name.
    UpdaterFixture::sqliteFileBesideRows();
}

void TestUpdate::databaseInUseRefused()
{
    // SQLite's own file beside the database: the database is not whole
    // without it, so it is not set aside.
    QFETCH(QString, beside);
    UpdaterFixture fx;
    // A file with that suffix beside the database marks it as in use, and the run must fail
    // without setting the database aside.
    UpdaterFixture::write(fx.database() + beside, "pages not yet in the database");
    const auto before = fx.snapshot();
    fx.env.ui.yesNoAnswers << false;
    QCOMPARE(int(basUpdate::Run(fx.environment()).outcome), int(Outcome::Failed));
    // The message must name the exact file found beside the database.
    QVERIFY2(fx.env.ui.messages().value(0).contains(text(T::kDatabaseBusy).arg(fx.database() + beside).mid(1)),
             qPrintable(fx.env.ui.messages().value(0)));
    QCOMPARE(fx.tree(), before.tree);
}

// The updater's data folder must be resolved under TALVEN's organization and application names,
// not the updater's own.
void TestUpdate::talvenDataFolderAsTalvenResolvesIt()
{
    // The updater runs under its own name; the folder it finds is the one
    // TALVEN resolves under TALVEN's names.
    const QString organization = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("TALVENUpdate"));
    const QString found = basUpdate::DefaultEnvironment(QStringLiteral("/nowhere")).talvenDataDir;
    // DefaultEnvironment must leave the application's names as they were.
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("TALVENUpdate"));
    QCOMPARE(QCoreApplication::organizationName(), QString());
    // The folder the database code resolves under the updater's names, then under TALVEN's, for
    // comparison.
    const QString updaters = qorDatabase::DatabaseFolder(QString());
    QCoreApplication::setOrganizationName(QStringLiteral("Price Wright"));
    QCoreApplication::setApplicationName(QStringLiteral("Price Wright"));
    const QString talvens = qorDatabase::DatabaseFolder(QString());
    // Names are restored before the checks, since a failing QCOMPARE returns from the test and
    // would leave them changed.
    QCoreApplication::setOrganizationName(organization);
    QCoreApplication::setApplicationName(application);
    QVERIFY(!found.isEmpty());
    QCOMPARE(found, talvens);
    // The found folder is TALVEN's and not the one the updater's own names lead to.
    QVERIFY(found != updaters);
}

void TestUpdate::nextStartOpensTheShippedDatabase_data()
{
    QTest::addColumn<UpdaterFixture::DbPath>("dbPath");
    // A version of 0 ships a database of this program's schema; kSchemaVersion + 1 ships one from
    // a newer version.
    QTest::addColumn<int>("shippedVersion"); // 0: this program's
    QTest::newRow("DBPath empty") << UpdaterFixture::DbPath::Empty << 0;
    QTest::newRow("DBPath set") << UpdaterFixture::DbPath::Set << 0;
    QTest::newRow("shipped database of a newer version")
        << UpdaterFixture::DbPath::Set << qorDatabase::kSchemaVersion + 1;
}

// After an update, starting TALVEN the way it starts opens the shipped database, and the old one
// is kept whole beside it.
void TestUpdate::nextStartOpensTheShippedDatabase()
{
    QFETCH(UpdaterFixture::DbPath, dbPath);
    QFETCH(int, shippedVersion);
    UpdaterFixture fx(dbPath);
    // TALVEN's names, and its per-user data folder under the fixture, as the
    // platform finds it.
    const QString organization = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    // XDG_DATA_HOME is saved so it can be restored, including the case where it was unset.
    const QByteArray xdg = qgetenv("XDG_DATA_HOME");
    // With test mode off, QStandardPaths resolves the real per-user location, which XDG_DATA_HOME
    // then moves under the fixture root.
    QStandardPaths::setTestModeEnabled(false);
    qputenv("XDG_DATA_HOME", QFile::encodeName(fx.root() + QStringLiteral("/xdg")));
    QCoreApplication::setOrganizationName(QStringLiteral("Price Wright"));
    QCoreApplication::setApplicationName(QStringLiteral("Price Wright"));
    // The guard closes the connection and restores names, environment and test mode on every exit,
    // including failed checks and the early return below.
    const auto restore = qScopeGuard([&] {
        gConn.EndConn();
        QCoreApplication::setOrganizationName(organization);
        QCoreApplication::setApplicationName(application);
        if (xdg.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", xdg);
        QStandardPaths::setTestModeEnabled(true);
    });
    fx.dataDir = basUpdate::TalvenDataFolder();
    // Proves the data folder was redirected into the fixture, so the test never writes to the real
    // user's data.
    QVERIFY(fx.dataDir.startsWith(fx.root() + QStringLiteral("/xdg/")));
    if (dbPath == UpdaterFixture::DbPath::Empty)
        fx.databaseFolder = fx.dataDir;
    QVERIFY(QDir().mkpath(fx.databaseFolder));
    // The fixture's database is removed so a TALVEN-schema database with a known session name can
    // be made in its place.
    QFile::remove(fx.database());

    // Two databases of TALVEN: the analyst's, and the one the update ships.
    UpdaterFixture::makeTalvenDatabase(fx.database(), QStringLiteral("The analyst study"));
    UpdaterFixture::makeTalvenDatabase(fx.payload + QStringLiteral("/mabase/talven.db"),
                                       QStringLiteral("Shipped with SP2"), shippedVersion);
    fx.env.ui.yesNoAnswers << false;
    QCOMPARE(int(basUpdate::Run(fx.environment()).outcome), int(Outcome::Updated));
    // The installed bytes are kept to show that a refused open leaves the file unchanged.
    const QByteArray installed = readAll(fx.database());

    // TALVEN's start: its settings, then its database.
    fx.env.ui.clear();
    // TALVEN reads its settings before opening the database; the same order is kept here.
    qorModule::ReadGlobalSettings();
    const bool opened = gConn.StartConn();
    // A database from a newer version is refused with one message and not changed.
    if (shippedVersion > 0) {
        // A database of a newer TALVEN is not opened, and not changed.
        QVERIFY(!opened);
        QCOMPARE(fx.env.ui.messages().size(), 1);
        QCOMPARE(readAll(fx.database()), installed);
        return;
    }
    QVERIFY(opened);
    QSqlQuery q;
    QVERIFY(gConn.GetDataset(q, QStringLiteral("SELECT SE_NAME FROM T_SESSION WHERE SE_ID = 1"), {}));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Shipped with SP2"));
    // The query is finished before EndConn so it no longer holds the connection.
    q.finish();
    gConn.EndConn();
    // The analyst's database is kept beside it, whole.
    QSqlDatabase kept = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kept-db"));
    kept.setDatabaseName(fx.databaseFolder + QLatin1Char('/') + UpdaterFixture::BackupName());
    QVERIFY(kept.open());
    {
        QSqlQuery k(kept);
        QVERIFY(k.exec(QStringLiteral("SELECT SE_NAME FROM T_SESSION WHERE SE_ID = 1")) && k.next());
        QCOMPARE(k.value(0).toString(), QStringLiteral("The analyst study"));
    }
    kept.close();
    // The handle is dropped before removeDatabase, since Qt warns when a connection is removed
    // while still in use.
    kept = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("kept-db"));
}

void TestUpdate::readOnlyUpdateInstallsAWritableDatabase()
{
    // An update from read-only media: its files carry no write permission.
    // The database it installs is TALVEN's to write all the same.
    UpdaterFixture fx(UpdaterFixture::DbPath::Set);
    const QString shipped = fx.payload + QStringLiteral("/mabase/talven.db");
    UpdaterFixture::makeTalvenDatabase(shipped, QStringLiteral("Shipped with SP2"));
    // Read permission for all, no write permission for anyone.
    const QFileDevice::Permissions readOnly =
        QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(shipped, readOnly));
    const QByteArray content = readAll(shipped);
    // The permission bits in force for the update and TALVEN's next start,
    // as for any user but the superuser.
    FilePermissionsApply bitsApply;
    // Copies keep the source's read-only mode, so the owner write permission checked below can
    // only come from the update itself.
    ModeKeepingFileOps files;
    fx.env.ui.yesNoAnswers << false;
    QCOMPARE(int(basUpdate::Run(fx.environment(&files)).outcome), int(Outcome::Updated));
    QCOMPARE(fx.env.ui.messages(), QStringList());
    QCOMPARE(readAll(fx.database()), content);
    const QFileDevice::Permissions installed = QFile::permissions(fx.database());
    // The installed database is writable by its owner although it was copied from a read-only
    // file.
    QVERIFY(installed.testFlag(QFileDevice::WriteOwner));
    QVERIFY(installed.testFlag(QFileDevice::ReadOwner));

    // TALVEN's next start opens it.
    const auto close = qScopeGuard([] { gConn.EndConn(); });
    qorModule::ReadGlobalSettings();
    // If the database cannot be opened, the UI messages explain why in the failure output.
    QVERIFY2(gConn.StartConn(), qPrintable(fx.env.ui.messages().join(QLatin1Char('\n'))));
    QVariant name;
    QVERIFY(gConn.GetValue(QStringLiteral("SELECT SE_NAME FROM T_SESSION WHERE SE_ID = 1"), name));
    QCOMPARE(name.toString(), QStringLiteral("Shipped with SP2"));
}

void TestUpdate::readOnlyUpdateIsRemovedAfterwards()
{
    // Copied from read-only media, the update's folders carry no write
    // permission either. The update is removed all the same once it is in
    // place: otherwise its journal would stay and every start of TALVEN would
    // say that an update is unfinished.
    UpdaterFixture fx;
    // Files get read permission only; folders also keep execute permission so they can still be
    // entered.
    const QFileDevice::Permissions readOnlyFile =
        QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QFileDevice::Permissions readOnlyFolder = readOnlyFile | QFileDevice::ExeOwner | QFileDevice::ExeUser |
                                                    QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // The payload folder itself is made read-only along with everything below it.
    QStringList folders{fx.payload};
    // Hidden entries are included so no file is left writable.
    QDirIterator it(fx.payload, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        // Folders are only collected here; they are made read-only after their files.
        if (entry.isDir())
            folders << entry.filePath();
        else
            QVERIFY(QFile::setPermissions(entry.filePath(), readOnlyFile));
    }
    // Deepest first, so that each folder is still open for the next.
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // A child's path is always longer than its parent's, so sorting by length puts deeper folders
    // first.
    for (const QString& folder : folders)
        QVERIFY(QFile::setPermissions(folder, readOnlyFolder));
    // The guard gives the owner write permission back so the test's folders can be deleted
    // afterwards; folders the update already removed fail here silently.
    const auto writable = qScopeGuard([&folders] {
        for (const QString& folder : folders)
            QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::WriteOwner);
    });

    FilePermissionsApply bitsApply;
    ModeKeepingFileOps files;
    fx.env.ui.yesNoAnswers << false;
    QCOMPARE(int(basUpdate::Run(fx.environment(&files)).outcome), int(Outcome::Updated));
    QCOMPARE(fx.env.ui.messages(), QStringList());
    // Despite its read-only folders, the payload is gone and so is the journal, with the marker at
    // level 2.
    QVERIFY(!QFileInfo::exists(fx.payload));
    QVERIFY(!QFileInfo::exists(fx.inst + QStringLiteral("/TALVENUpdate.journal")));
    QCOMPARE(fx.marker(), QStringLiteral("TALVEN_SP2"));
    // The help folder holds the payload's new guide.
    QCOMPARE(readAll(fx.inst + QStringLiteral("/help/1/guide.html")), QByteArray("<p>new guide</p>"));
}

void TestUpdate::installationFolder_data()
{
    QTest::addColumn<QString>("setting");
    // Each row gives a HelpPath setting and the installation folder it should yield, relative to
    // the root, or "-" for a refusal.
    QTest::addColumn<QString>("expected"); // relative to the root; "-" refused

    QTest::newRow("absolute with slash") << "<root>/inst/help/"
                                         << "inst";
    QTest::newRow("absolute without slash") << "<root>/inst/help"
                                            << "inst";
    QTest::newRow("double slash") << "<root>/inst//help//"
                                  << "inst";
    QTest::newRow("any case") << "<root>/inst/HeLp/"
                              << "inst";
    // A relative setting is resolved from the updater's folder, so "help/" yields the updater's
    // folder upd.
    QTest::newRow("relative to the updater") << "help/"
                                             << "upd";
    // "../inst/help" from upd resolves to root/inst.
    QTest::newRow("relative up") << "../inst/help"
                                 << "inst";
    QTest::newRow("dot dot cleaned") << "<root>/inst/help/../help"
                                     << "inst";
    // The path through the link resolves to the real inst folder.
    QTest::newRow("through a link") << "<root>/link/help/"
                                    << "inst";
    QTest::newRow("empty") << ""
                           << "-";
    QTest::newRow("other folder") << "<root>/inst/doc/"
                                  << "-";
    // The last component must be exactly help in any case: "helpers" and "xhelp" are refused.
    QTest::newRow("help as a prefix") << "<root>/inst/helpers/"
                                      << "-";
    QTest::newRow("help as a suffix") << "<root>/inst/xhelp/"
                                      << "-";
    QTest::newRow("parent missing") << "<root>/none/help/"
                                    << "-";
    // A path ending in ".." does not end in a help folder and is refused.
    QTest::newRow("ends in dot dot") << "<root>/inst/help/.."
                                     << "-";
}

// Calls InstallationFolder directly with each setting and the updater folder upd, without a full
// update run.
void TestUpdate::installationFolder()
{
    QFETCH(QString, setting);
    QFETCH(QString, expected);
    QTemporaryDir tmp;
    // The canonical path of the temporary folder is used so results that resolve links still
    // compare equal.
    const QString root = QFileInfo(tmp.path()).canonicalFilePath();
    QDir().mkpath(root + QStringLiteral("/inst"));
    QDir().mkpath(root + QStringLiteral("/upd"));
    // A link named link pointing at inst serves the "through a link" row.
    QVERIFY(QFile::link(root + QStringLiteral("/inst"), root + QStringLiteral("/link")));
    setting.replace(QStringLiteral("<root>"), root);

    QString why;
    const auto folder = basUpdate::InstallationFolder(setting, root + QStringLiteral("/upd"), &why);
    if (expected == QLatin1String("-")) {
        QVERIFY(!folder);
        // Each refusal must come with a reason.
        QVERIFY(!why.isEmpty());
    } else {
        QVERIFY2(folder, qPrintable(why));
        // For "<root>/inst/help/" the result is root + "/inst".
        QCOMPARE(*folder, root + QLatin1Char('/') + expected);
    }
}

void TestUpdate::platformExecutable_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("executable");
    // The literal is split so that the letters after the hex escape are not read as more hex
    // digits; the explicit length sets exactly how many bytes the row holds.
    QTest::newRow("ELF") << QByteArray("\x7F"
                                       "ELF\x02\x01\x01",
                                       7)
                         << true;
    // The explicit length 4 keeps the trailing zero byte, which a C string would end at.
    QTest::newRow("PE") << QByteArray("MZ\x90\x00", 4) << false;
    QTest::newRow("script") << QByteArray("#!/bin/sh") << false;
    // A header too short to test is not an executable.
    QTest::newRow("short") << QByteArray("\x7F"
                                         "EL")
                           << false;
    QTest::newRow("empty") << QByteArray() << false;
}

// Checks IsPlatformExecutable against each header; the rows only make sense on Linux.
void TestUpdate::platformExecutable()
{
    QFETCH(QByteArray, header);
    QFETCH(bool, executable);
#if !defined(Q_OS_LINUX)
    QSKIP("The table holds Linux's program header");
#endif
    QCOMPARE(basUpdate::IsPlatformExecutable(header), executable);
}

// QTEST_MAIN supplies main(), and the moc include is needed because the Q_OBJECT class is defined
// in this .cpp file.
QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
