// An existing database follows the program at start: its schema is brought
// to the program's version (a copy of the file first, each step whole or not
// at all), a file of a later version is refused, and the reference rows of
// this build reach it without changing what is there.

#include "FileDb.h"
#include "TestEnv.h"
#include "cConn.h"
#include "modUtility.h"
#include "qorDatabase.h"
#include "qorDatabaseMessages.h"
#include "qorReferenceData.h"
#include "qorSettings.h"
#include "qorTicketSets.h"
#include "qorUI.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QtTest>

using qorDatabase::UpgradePlan;
using qorDatabase::UpgradeStep;

namespace {

// The creation code of this build with the schema of version 1; the first
// builds left PRAGMA user_version at 0.
qorDatabase::FillFunction fillVersion1(int userVersion)
{
    return [userVersion](QSqlDatabase& db, QString* error) {
        const QString schema = qorDatabase::ReadResourceText(":/fixtures/schema-v1.sql", error);
        return !schema.isEmpty() && qorDatabase::RunScript(db, schema, error) &&
               qorDatabase::FillReference(db, error) &&
               qorDatabase::RunScript(db, QStringLiteral("PRAGMA user_version = %1").arg(userVersion), error);
    };
}

// A study made with an earlier build: tickets (one call length left as text,
// as an import that forgot the conversion stored it), texts an administrator
// edited, a second language, and rows that this build ships and that build
// did not.
const char* const kStudy = R"SQL(
INSERT INTO T_SESSION (SE_ID, SE_TIMESTAMP, SE_NAME, SE_STATUS, SE_YEAR, SE_OPNAME, SE_COUNTRYID, SE_GCC,
                       SE_TRAFFIC, SE_ACCOUNTANCY, SE_PERCURB, SE_UID)
  VALUES (2, '2004-05-06 07:08:09', 'Study', 1, 2004, 'Operator', 1, 1.2, 1, 2, 40, 1);
INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID, TT_CURLOC, TT_DURATION, TT_CALLERLOC, TT_RECEIVLOC, TT_TIME,
                            TT_SERVID, TT_CAP_CALLER, TT_CAP_CALLED) VALUES
  (2, 1, 'Capital', 7, 'A', 'B', 0.0023726, 1, 1, 0),
  (2, 1, 'Capital', 7, 'A', 'C', 0.5, 2, 0, 1),
  (2, 2, 'North', 3, 'C', 'A', '00:03:25', 0, 0, 0),
  (2, 2, 'North', 3, 'C', 'D', NULL, 0, 0, 0);
INSERT INTO TRAFFICVOLUME (TV_SESID, TV_METHOD, TV_SERVID, TV_AMOUNT, TV_AMOUNT_EQ) VALUES (2, 1, 1, 1234.5, 0);
UPDATE TERM SET TE_TERM = 'Type a number, please.' WHERE TE_ID = 1010 AND TE_LANGID = 1;
UPDATE TERM SET TE_TERM = 'Sign in' WHERE TE_GUI = 'frmLogin' AND TE_INDEX = 0 AND TE_LANGID = 1;
INSERT INTO LANG (LA_ID, LA_NAME) VALUES (2, 'Deutsch');
INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX, TE_COMMENT)
  SELECT TE_ID, 2, TE_GUI, ' ', TE_INDEX, TE_COMMENT FROM TERM WHERE TE_LANGID = 1;
UPDATE TERM SET TE_TERM = 'Bitte eine Zahl eingeben.' WHERE TE_ID = 1010 AND TE_LANGID = 2;
UPDATE TERM SET TE_TERM = 'Anmeldung' WHERE TE_GUI = 'frmLogin' AND TE_INDEX = 0 AND TE_LANGID = 2;
DELETE FROM TERM WHERE TE_ID = 1116;
DELETE FROM TERM WHERE TE_GUI = 'lblDisclaimer';
DELETE FROM COSTREPMAT WHERE CRM_ID = 16;
DELETE FROM COUNTRY WHERE CO_ID = 248;
DELETE FROM TERM WHERE TE_ID = 2248;
)SQL";

// Builds a file that stands for a database made by an earlier build. The creation is made with the
// version-1 fill. When withStudy is set, the kStudy rows are also added through a direct FileDb
// handle rather than the program's connection. The function returns false, after a warning, if the
// creation fails, and otherwise returns the result of the study script.
bool makeVersion1(const QString& file, int userVersion, bool withStudy)
{
    QString error;
    // The version-1 fill runs inside CreateDatabase. If any part of it fails, the error text is
    // what the warning prints.
    if (!qorDatabase::CreateDatabase(file, fillVersion1(userVersion), &error)) {
        qWarning("version 1: %s", qPrintable(error));
        return false;
    }
    if (!withStudy)
        return true;
    // The handle lives only until the return, so the file is left for the test to open through the
    // program afterwards.
    FileDb db(file);
    return db.script(QString::fromUtf8(kStudy));
}

// Puts an upgrade plan in force for a scope.
class PlanScope {
public:
    // The address of this object's own copy of the plan is registered, not the address of the
    // caller's plan, so the plan in force lives exactly as long as the scope. The destructor
    // clears the plan, including when a QVERIFY leaves the test early, so a later test never runs
    // with a plan from an earlier one.
    explicit PlanScope(const UpgradePlan& plan) : m_plan(plan) { qorDatabase::SetUpgradePlan(&m_plan); }
    ~PlanScope() { qorDatabase::SetUpgradePlan(nullptr); }

private:
    // This copy is the one whose address is in force while the scope lives.
    UpgradePlan m_plan;
};

// Builds a step for the given version that first leaves three kinds of trace: a new table, a
// changed session name and removed terms. It then fails through the database itself, so the test
// can check that none of those traces survive and that the failure reason reaches the message.
UpgradeStep failingStep(int version)
{
    // Writes a little, then fails.
    return UpgradeStep{version, [](QSqlDatabase& db, QString* error) {
                           // The results of these three statements are not checked. They only need
                           // to leave writes behind, which the failed step must not keep.
                           QSqlQuery q(db);
                           q.exec("CREATE TABLE HALFWAY (X INTEGER)");
                           q.exec("UPDATE T_SESSION SET SE_NAME = 'Half' WHERE SE_ID = 1");
                           q.exec("DELETE FROM TERM WHERE TE_LANGID = 1");
                           // The step's result is this script's result. The insert into a table
                           // that does not exist makes it false, and the error text includes "no
                           // such table: NO_SUCH_TABLE", which the test later looks for in the
                           // message.
                           return qorDatabase::RunScript(db, "INSERT INTO NO_SUCH_TABLE VALUES (1)", error);
                       }};
}

// Fills the placeholders of a message as this build ships it, not the text stored in the file.
// This is the expected text when the file holds no text of its own for that message.
QString shipped(long id, const QStringList& args)
{
    return modUtility::FillPlaceholders(qorReferenceData::ShippedMessage(id), args);
}

// Lists the *.bak files directly inside dir, sorted by name, so comparisons see a fixed order. For
// example, "talven.db.v1.2.bak" sorts before "talven.db.v1.3.bak", and both sort before
// "talven.db.v1.bak", because digits sort before letters.
QStringList backups(const QString& dir)
{
    return QDir(dir).entryList({"*.bak"}, QDir::Files, QDir::Name);
}

} // namespace

// Each private slot is one test. A slot ending in _data supplies the rows for the slot of the same
// name without the suffix, and that slot then runs once per row.
class TestUpgrade : public QObject {
    Q_OBJECT
private slots:
    void programStepsLeadToTheProgramsVersion();
    void newDatabaseIsAtTheProgramsVersion();
    void version1DatabaseIsBroughtUpToDate_data();
    void version1DatabaseIsBroughtUpToDate();
    void upgradedEqualsFresh();
    void version2DatabaseGetsTheDataSetIndex();
    void failedStepLeavesTheFileAsItWas_data();
    void failedStepLeavesTheFileAsItWas();
    void failedCopyRunsNoStep();
    void earlierCopyIsNeverOverwritten();
    void newerFileIsRefusedUntouched();
    void startWithNothingNewWritesNothing_data();
    void startWithNothingNewWritesNothing();
    void callLengthMustBeANumber_data();
    void callLengthMustBeANumber();
};

// The program's steps must name exactly the versions 2 up to kSchemaVersion, in order, with no gap
// and no duplicate. For example, if kSchemaVersion were 4, the steps would have to be {2, 3, 4}.
void TestUpgrade::programStepsLeadToTheProgramsVersion()
{
    QList<int> versions;
    for (const UpgradeStep& s : qorDatabase::ProgramUpgradeSteps())
        versions << s.version;
    QList<int> expected;
    // Counting starts at 2 because version 1 is the first schema and no step leads to it. With
    // kSchemaVersion at 1, both lists would be empty.
    for (int v = 2; v <= qorDatabase::kSchemaVersion; ++v)
        expected << v;
    QCOMPARE(versions, expected);
}

// A database that TestEnv makes from nothing must already carry the program's version. It must
// also carry the fingerprint of the reference data it was filled from.
void TestUpgrade::newDatabaseIsAtTheProgramsVersion()
{
    TestEnv env;
    QCOMPARE(env.scalar("PRAGMA user_version").toInt(), qorDatabase::kSchemaVersion);
    // The value stored under the REFERENCE key has to equal the fingerprint computed from the
    // resource directory of this build.
    QCOMPARE(env.scalar("SELECT DI_VALUE FROM DBINFO WHERE DI_KEY = 'REFERENCE'").toString(),
             qorReferenceData::Fingerprint(":/data/reference"));
    // A new database never needed a copy.
    QVERIFY(backups(env.dir()).isEmpty());
}

// A file made before the version was kept has user_version 0. It has to be treated like one that
// says 1.
void TestUpgrade::version1DatabaseIsBroughtUpToDate_data()
{
    QTest::addColumn<int>("userVersion");
    QTest::newRow("made before the version was kept") << 0;
    QTest::newRow("version 1") << 1;
}

// Records the study's sessions, tickets, volumes and second-language terms from the old file. It
// then starts the program on that file and compares what survived the upgrade, what was converted
// and what was added.
void TestUpgrade::version1DatabaseIsBroughtUpToDate()
{
    QFETCH(int, userVersion);
    TestEnv env(TestEnv::NoDatabase);
    QVERIFY(makeVersion1(env.dbFile(), userVersion, true));
    QStringList sessions, tickets, volumes, lang2;
    // The largest term id before the upgrade. The term added by the upgrade under a new id must
    // come just above it.
    qlonglong largestId = 0;
    {
        FileDb old(env.dbFile());
        for (const QStringList& r : old.rows("SELECT * FROM T_SESSION ORDER BY SE_ID"))
            sessions << r.join(" | ");
        // Leaves out only the ticket whose length is stored as text, because that one is meant to
        // change. The three other tickets are kept in rowid order.
        for (const QStringList& r : old.rows("SELECT * FROM TRAFFICTICKETS WHERE TT_TIME IS NULL OR "
                                             "typeof(TT_TIME) <> 'text' ORDER BY rowid"))
            tickets << r.join(" | ");
        for (const QStringList& r : old.rows("SELECT * FROM TRAFFICVOLUME"))
            volumes << r.join(" | ");
        for (const QStringList& r : old.rows("SELECT * FROM TERM WHERE TE_LANGID = 2 ORDER BY TE_ID"))
            lang2 << r.join(" | ");
        largestId = old.scalar("SELECT MAX(TE_ID) FROM TERM").toLongLong();
        // Makes sure the study's edit is really in the file before the upgrade. Finding "Sign in"
        // afterwards then shows that the upgrade kept it, rather than that it was never changed.
        QVERIFY(old.scalar("SELECT COUNT(*) FROM TERM WHERE TE_TERM = 'Sign in'").toInt() == 1);
    }
    // The bytes are read after the FileDb block has closed. The backup must equal this snapshot.
    const QByteArray before = fileBytes(env.dbFile());

    // StartConn both opens the file and upgrades it. A success with no message box and no request
    // to end the program means that every step went through.
    QVERIFY(gConn.StartConn());
    QCOMPARE(env.ui.count("MsgBox"), 0);
    QVERIFY(!qorUI::EndRequested());
    QCOMPARE(env.scalar("PRAGMA user_version").toInt(), qorDatabase::kSchemaVersion);

    // The copy beside it is the file as it was.
    QCOMPARE(backups(env.dir()), QStringList{"talven.db.v1.bak"});
    // The backup must be byte for byte the file as it was before the first step.
    QCOMPARE(fileBytes(env.dir() + "/talven.db.v1.bak"), before);

    // The sessions and what they hold are as they were; the call length left
    // as text now counts as the 3 min 25 s it stands for.
    {
        QStringList now;
        // Each value is written with its type name, so a change in how a value is stored would
        // show up as well as a change in its text.
        for (const QVariantList& r : env.rows("SELECT * FROM T_SESSION ORDER BY SE_ID")) {
            QStringList row;
            for (const QVariant& v : r)
                row << (v.isNull() ? "<null>" : v.toString() + "/" + v.typeName());
            now << row.join(" | ");
        }
        QCOMPARE(now, sessions);
    }
    {
        FileDb now(env.dbFile());
        QStringList t;
        // This selects the same three tickets as the earlier snapshot. The ticket in data set 2
        // that called A is the one left out, since it is the one whose text length was converted.
        // Equal rows in rowid order mean that no other ticket was touched.
        for (const QStringList& r : now.rows("SELECT * FROM TRAFFICTICKETS WHERE TT_DATASETID <> 2 OR "
                                             "TT_RECEIVLOC <> 'A' ORDER BY rowid"))
            t << r.join(" | ");
        QCOMPARE(t, tickets);
        QStringList v;
        for (const QStringList& r : now.rows("SELECT * FROM TRAFFICVOLUME"))
            v << r.join(" | ");
        QCOMPARE(v, volumes);
    }
    // Still four tickets: the converted one was kept, not dropped.
    QCOMPARE(env.count("TRAFFICTICKETS"), 4);
    QCOMPARE(env.scalar("SELECT typeof(TT_TIME) FROM TRAFFICTICKETS WHERE TT_RECEIVLOC = 'A'").toString(),
             QStringLiteral("real"));
    // The text 00:03:25 stands for 3×60+25 = 205 seconds. As a fraction of a day that is 205/86400
    // ≈ 0.0023727, and multiplying back by 86400 and rounding gives 205.
    QCOMPARE(qRound(env.scalar("SELECT TT_TIME * 86400 FROM TRAFFICTICKETS WHERE TT_RECEIVLOC = 'A'").toDouble()), 205);

    // The check is in place.
    QVERIFY(!gConn.Execute("INSERT INTO TRAFFICTICKETS (TT_SESID, TT_TIME) VALUES (2, '00:03:25')"));
    // The same call length given as a fraction of a day passes the check that refused the text.
    QVERIFY(gConn.Execute("INSERT INTO TRAFFICTICKETS (TT_SESID, TT_TIME) VALUES (2, 0.0023726)"));
    // Drops whatever the refused insert recorded, so the UI record is empty again.
    env.ui.clear();

    // What an administrator edited or translated stays.
    QCOMPARE(env.scalar("SELECT TE_TERM FROM TERM WHERE TE_ID = 1010 AND TE_LANGID = 1").toString(),
             QStringLiteral("Type a number, please."));
    QCOMPARE(env.scalar("SELECT TE_TERM FROM TERM WHERE TE_GUI = 'frmLogin' AND TE_LANGID = 1").toString(),
             QStringLiteral("Sign in"));
    {
        // The study gave language 2 a blank copy of every language-1 term, and then deleted 1116,
        // 2248 and the disclaimer in both languages. Those three are excluded here, 1116 and 2248
        // by id and the disclaimer because its id is above largestId. The rows left must be
        // exactly the ones the study wrote.
        QStringList now;
        // (1116 and 2248 are the rows added below.)
        for (const QVariantList& r : env.rows("SELECT * FROM TERM WHERE TE_LANGID = 2 AND TE_ID <= ? "
                                              "AND TE_ID NOT IN (1116, 2248) ORDER BY TE_ID",
                                              {largestId})) {
            QStringList row;
            for (const QVariant& v : r)
                row << (v.isNull() ? "<null>" : v.toString() + "/" + v.typeName());
            now << row.join(" | ");
        }
        // The sizes are compared first, so that a missing or extra row shows up as a count before
        // the row-by-row comparison.
        QCOMPARE(now.size(), lang2.size());
        QCOMPARE(now, lang2);
    }

    // What this build ships and the file lacked: in language 1 with the
    // shipped text, blank in language 2.
    QCOMPARE(env.scalar("SELECT TE_TERM FROM TERM WHERE TE_ID = 1116 AND TE_LANGID = 1").toString(),
             qorReferenceData::ShippedMessage(1116));
    // A term the file lacked is added to every other language as a single blank, the same
    // placeholder the study used for its copies.
    QCOMPARE(env.scalar("SELECT TE_TERM FROM TERM WHERE TE_ID = 1116 AND TE_LANGID = 2").toString(),
             QStringLiteral(" "));
    // The disclaimer was deleted from the file, so it comes back under a new id in both languages,
    // ordered by language. Language 1 gets the shipped text. Language 2 gets a blank with index 0
    // and comment GUI.
    const auto disclaimer =
        env.rows("SELECT TE_ID, TE_LANGID, TE_TERM, TE_INDEX, TE_COMMENT FROM TERM WHERE TE_GUI = 'lblDisclaimer' "
                 "ORDER BY TE_LANGID");
    QCOMPARE(disclaimer.size(), 2);
    QCOMPARE(disclaimer[0][0].toLongLong(), largestId + 1); // largest id plus 1
    QCOMPARE(disclaimer[1][0].toLongLong(), largestId + 1);
    QVERIFY(disclaimer[0][2].toString().startsWith("This program is protected"));
    QCOMPARE(disclaimer[1][2].toString(), QStringLiteral(" "));
    QCOMPARE(disclaimer[1][3].toInt(), 0);
    QCOMPARE(disclaimer[1][4].toString(), QStringLiteral("GUI"));
    // Row 16 of COSTREPMAT was removed by the study. It returns with its shipped service id, which
    // brings the table back to 16 rows.
    QCOMPARE(env.count("COSTREPMAT"), 16);
    QCOMPARE(env.scalar("SELECT CRM_SERVID FROM COSTREPMAT WHERE CRM_ID = 16").toInt(), 16);
    // Country 248 and its name term 2248 return together: the name in language 1 and a blank in
    // language 2.
    QCOMPARE(env.scalar("SELECT CO_ISOID FROM COUNTRY WHERE CO_ID = 248").toString(), QStringLiteral("ZW"));
    QCOMPARE(env.scalar("SELECT TE_TERM FROM TERM WHERE TE_ID = 2248 AND TE_LANGID = 1").toString(),
             QStringLiteral("Zimbabwe"));
    QCOMPARE(env.scalar("SELECT TE_TERM FROM TERM WHERE TE_ID = 2248 AND TE_LANGID = 2").toString(),
             QStringLiteral(" "));
    // Nothing else was added: a shipped key that the file had is not doubled.
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM TERM WHERE TE_ID > ?", {largestId}).toInt(), 2);
    // After the reference rows are merged, the file records the fingerprint of this build's
    // reference data.
    QCOMPARE(env.scalar("SELECT DI_VALUE FROM DBINFO WHERE DI_KEY = 'REFERENCE'").toString(),
             qorReferenceData::Fingerprint(":/data/reference"));
}

// Upgrades a version-1 file and then closes it. It then makes a new file beside it, and both must
// list the same schema and the same version.
void TestUpgrade::upgradedEqualsFresh()
{
    TestEnv env(TestEnv::NoDatabase);
    QVERIFY(makeVersion1(env.dbFile(), 0, true));
    QVERIFY(gConn.StartConn());
    gConn.EndConn();
    // The program's connection is closed before the file is opened directly for comparison.
    QVERIFY(!qorDatabase::IsOpen());

    const QString fresh = env.dir() + "/fresh.db";
    QString error;
    QVERIFY2(qorDatabase::CreateDatabase(fresh, qorDatabase::FillDefault, &error), qPrintable(error));

    FileDb upgraded(env.dbFile());
    FileDb made(fresh);
    const QStringList a = upgraded.schema();
    const QStringList b = made.schema();
    // The size check keeps an empty or cut-off schema listing from making the equality below pass
    // trivially.
    QVERIFY(a.size() > 100);
    QCOMPARE(a, b);
    QCOMPARE(upgraded.scalar("PRAGMA user_version"), made.scalar("PRAGMA user_version"));
}

// Checks that the step from version 2 adds the index on tickets and that listing a session's data
// sets gives the same pairs as before.
void TestUpgrade::version2DatabaseGetsTheDataSetIndex()
{
    // A database of version 2: this build's schema without the index on the
    // tickets' session, data set and location, holding tickets of two
    // sessions, some without a data set or a location.
    TestEnv env(TestEnv::NoDatabase);
    QString error;
    QVERIFY2(qorDatabase::CreateDatabase(env.dbFile(), qorDatabase::FillDefault, &error), qPrintable(error));
    QStringList before;
    {
        FileDb old(env.dbFile());
        // Dropping the index and setting user_version to 2 turns a database of this build into one
        // of version 2.
        QVERIFY(old.script("DROP INDEX IF EXISTS IX_TICKETS_SESSION; PRAGMA user_version = 2;"
                           "INSERT INTO T_SESSION (SE_ID, SE_NAME) VALUES (2, 'Study'), (3, 'Other');"
                           "INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID, TT_CURLOC, TT_CALLERLOC) VALUES "
                           "(2, 4, 'North', 'A'), (3, 3, 'X', 'B'), (2, 1, 'Capital', 'C'), (2, NULL, 'Loose', 'D'), "
                           "(2, 4, 'North', 'E'), (2, 1, NULL, 'F'), (2, 1, 'Capital', 'G'), (3, NULL, 'Y', 'H');"));
        for (const QStringList& r : old.rows("SELECT DISTINCT TT_DATASETID, TT_CURLOC FROM TRAFFICTICKETS "
                                             "WHERE TT_SESID = 2 ORDER BY TT_DATASETID, TT_CURLOC"))
            before << r.join(" | ");
    }
    // Session 2 has six tickets but four distinct pairs: (NULL, Loose), (1, NULL), (1, Capital)
    // and (4, North). The two North tickets and the two Capital tickets each count once.
    QCOMPARE(before.size(), 4);

    QVERIFY(gConn.StartConn());
    QCOMPARE(env.ui.count("MsgBox"), 0);
    QCOMPARE(env.scalar("PRAGMA user_version").toInt(), qorDatabase::kSchemaVersion);
    // The backup name carries the version the file had, here 2.
    QCOMPARE(backups(env.dir()), QStringList{"talven.db.v2.bak"});
    QStringList columns;
    for (const QVariantList& r : env.rows("SELECT name FROM pragma_index_info('IX_TICKETS_SESSION') ORDER BY seqno"))
        columns << r.first().toString();
    QCOMPARE(columns, (QStringList{"TT_SESID", "TT_DATASETID", "TT_CURLOC"}));
    QCOMPARE(env.count("TRAFFICTICKETS"), 8);

    // The walk through the index lists what the scan of every ticket listed.
    QList<qorTicketSets::Dataset> sets;
    // The pairs must match the earlier DISTINCT query in both content and order, including the
    // pairs that hold a null.
    QVERIFY(qorTicketSets::SessionDatasets(gConn, 2, sets));
    QStringList after;
    for (const qorTicketSets::Dataset& d : std::as_const(sets)) {
        QStringList row;
        // Each value is rendered like the snapshot rows: <null>, or the value with its type name.
        for (const QVariant& v : {d.id, d.location})
            row << (v.isNull() ? QStringLiteral("<null>") : v.toString() + QLatin1Char('/') + v.typeName());
        after << row.join(" | ");
    }
    QCOMPARE(after, before);
}

// Each row gives the file's starting version, the version whose step fails, the user's language,
// the language-1 text of message 1116 to store beforehand, and the exact message expected.
void TestUpgrade::failedStepLeavesTheFileAsItWas_data()
{
    QTest::addColumn<int>("fileVersion");
    QTest::addColumn<int>("failing");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("stored");   // the file's language-1 text of the message; "" : as made
    QTest::addColumn<QString>("expected"); // "" : the shipped text
    // A message text from an earlier build, with its own placeholder order. Storing it in the file
    // must not change what is shown, since that row still expects the shipped text.
    const QString earlier = "The database could not be brought up to this version of TALVEN: the step to version %1 "
                            "failed.\n%2\nThe database has been left as it was, at version %3. The program will now "
                            "close.";
    // The failing step here is one beyond the program's version, so the file starts at the current
    // version and only that step runs.
    QTest::newRow("a later step, from the current version")
        << qorDatabase::kSchemaVersion << qorDatabase::kSchemaVersion + 1 << 1 << QString() << QString();
    // Starting from version 1, the very first step fails, before any other step has run.
    QTest::newRow("the step to version 2, from version 1") << 1 << 2 << 1 << QString() << QString();
    QTest::newRow("the file holds the text of an earlier build")
        << qorDatabase::kSchemaVersion << qorDatabase::kSchemaVersion + 1 << 1 << earlier << QString();
    // In language 2 the file's own translation of message 1116 is shown, with %1 filled in by the
    // failing version.
    QTest::newRow("told in the user's language")
        << qorDatabase::kSchemaVersion << qorDatabase::kSchemaVersion + 1 << 2 << QString()
        << QString("Aktualisierung auf %1 gescheitert").arg(qorDatabase::kSchemaVersion + 1);
}

// Starts the program on a file whose upgrade fails at a chosen step. It checks the message and the
// log, that the file is back at the version before that step, and that the backup is intact.
void TestUpgrade::failedStepLeavesTheFileAsItWas()
{
    QFETCH(int, fileVersion);
    QFETCH(int, failing);
    QFETCH(int, language);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    TestEnv env(TestEnv::NoDatabase);
    // Version 1 comes from the study file. Any other starting version is a new database at the
    // program's version.
    if (fileVersion == 1) {
        QVERIFY(makeVersion1(env.dbFile(), 1, true));
    } else {
        QString error;
        QVERIFY2(qorDatabase::CreateDatabase(env.dbFile(), qorDatabase::FillDefault, &error), qPrintable(error));
    }
    // Adds a second language and a translation of message 1116 in it.
    if (language == 2) {
        FileDb db(env.dbFile());
        QVERIFY(db.script("INSERT INTO LANG (LA_ID, LA_NAME) VALUES (2, 'Deutsch');"
                          "INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX, TE_COMMENT) "
                          "  VALUES (1116, 2, 'MSG1116', 'Aktualisierung auf %1 gescheitert', 0, 'MSG')"));
    }
    // Overwrites the language-1 text of message 1116. Exactly one affected row confirms that the
    // message existed to be changed.
    if (!stored.isEmpty()) {
        FileDb db(env.dbFile());
        QSqlQuery q(db.db());
        QVERIFY(q.prepare("UPDATE TERM SET TE_TERM = ? WHERE TE_ID = 1116 AND TE_LANGID = 1"));
        q.addBindValue(stored);
        QVERIFY(q.exec());
        QCOMPARE(q.numRowsAffected(), 1);
    }
    // The message language follows gLangID, which is set back to 1 at the end.
    qorModule::gLangID = language;

    // The target is the larger of the failing version and the program's version. For example, with
    // failing = kSchemaVersion+1 the target rises by one, while with failing = 2 it stays
    // kSchemaVersion. Every program step except the one for the failing version is kept, and the
    // failing step is added at the end of the list.
    UpgradePlan plan{std::max(failing, qorDatabase::kSchemaVersion), {}};
    for (const UpgradeStep& s : qorDatabase::ProgramUpgradeSteps())
        if (s.version != failing)
            plan.steps << s;
    plan.steps << failingStep(failing);
    PlanScope scope(plan);

    QStringList before;
    {
        FileDb db(env.dbFile());
        // A full dump taken before the start, for a content comparison after the failure.
        before = db.dump();
    }
    const QByteArray bytes = fileBytes(env.dbFile());

    // A failed upgrade leaves the program neither connected nor holding the database open.
    QVERIFY(!gConn.StartConn());
    QVERIFY(!gConn.Connected());
    QVERIFY(!qorDatabase::IsOpen());
    QCOMPARE(env.ui.kinds(), (QStringList{"MsgBox", "EndProgram"}));
    QCOMPARE(env.ui.events.last().text, QStringLiteral("1"));
    const QString shown = env.ui.messages().first();
    if (expected.isEmpty()) {
        // The file, the step, the reason and the version the file stays at;
        // not the statement (the log keeps it).
        const QString file = QDir::toNativeSeparators(env.dbFile());
        // The shipped text is filled with a \x1f marker in place of the reason, which is the
        // second argument. Splitting on the marker gives the text before the reason and the text
        // after it. For failing = 2, the first part names the step to version 2 and the second
        // part names version 1 and the file.
        const QStringList parts = shipped(qorDatabase::kMsgUpgradeStepFailed,
                                          {QString::number(failing), "\x1f", QString::number(failing - 1), file})
                                      .split('\x1f');
        // Exactly two parts means the reason occurs once in the shipped text.
        QCOMPARE(parts.size(), 2);
        QVERIFY2(shown.startsWith(parts[0]) && shown.endsWith(parts[1]), qPrintable(shown));
        QVERIFY2(shown.contains(file), qPrintable(shown));
        QVERIFY2(shown.contains("no such table: NO_SUCH_TABLE"), qPrintable(shown));
        // The statement that failed stays out of the message. Only the database's error text
        // appears.
        QVERIFY2(!shown.contains("INSERT INTO"), qPrintable(shown));
    } else {
        QCOMPARE(shown, expected);
    }
    // The log keeps the reason for whoever looks into it.
    QCOMPARE(env.errLogEntries().size(), 1);
    QVERIFY(env.errLogEntries().first().at(1).contains("INSERT INTO NO_SUCH_TABLE VALUES (1)"));

    // Version and content as before the failing step: a failure from
    // version 1 leaves exactly the file that was there.
    FileDb after(env.dbFile());
    // The version is the one below the failing step. From version 1 with step 2 failing, that is
    // 1. With a step beyond the program's version failing, it is kSchemaVersion.
    QCOMPARE(after.scalar("PRAGMA user_version").toInt(), failing - 1);
    QVERIFY(!after.tables().contains("HALFWAY"));
    // Equality of the whole dump is required only when the failing step was the first one to run.
    // Every data row above is such a case.
    if (fileVersion == failing - 1) {
        QCOMPARE(after.dump(), before);
    }
    // The session name the failing step changed is back to Base.
    QCOMPARE(after.scalar("SELECT SE_NAME FROM T_SESSION WHERE SE_ID = 1").toString(), QStringLiteral("Base"));
    // The copy made before the first step is kept.
    QCOMPARE(backups(env.dir()), QStringList{QString("talven.db.v%1.bak").arg(fileVersion)});
    QCOMPARE(fileBytes(env.dir() + QString("/talven.db.v%1.bak").arg(fileVersion)), bytes);
    qorModule::gLangID = 1;
}

// Calls Upgrade directly with a path in a directory that does not exist. The copy therefore cannot
// be made, and the database must stay as it was.
void TestUpgrade::failedCopyRunsNoStep()
{
    TestEnv env(TestEnv::NoDatabase);
    QVERIFY(makeVersion1(env.dbFile(), 0, false));
    FileDb db(env.dbFile());
    const QStringList before = db.dump();
    QSqlDatabase handle = db.db();
    // The copy is made from the file named: a file that is not there cannot be
    // copied, and the steps do not run.
    const auto out = qorDatabase::Upgrade(handle, env.dir() + "/gone/talven.db", qorDatabase::CurrentUpgradePlan());
    QCOMPARE(out.result, qorDatabase::UpgradeResult::BackupFailed);
    // A file made with user_version 0 is reported as version 1.
    QCOMPARE(out.version, 1);
    QVERIFY(!out.reason.isEmpty());
    QCOMPARE(db.dump(), before);

    // The message names the copy and the reason.
    const QString text = shipped(qorDatabase::kMsgBackupFailed, {out.backupFile, out.reason});
    QVERIFY(text.contains(out.backupFile) && text.contains(out.reason));
}

// Two earlier copies for version 1 already exist. The new copy must take the next free numbered
// name, v1.3, and leave both earlier files untouched.
void TestUpgrade::earlierCopyIsNeverOverwritten()
{
    TestEnv env(TestEnv::NoDatabase);
    QVERIFY(makeVersion1(env.dbFile(), 0, false));
    for (const QString name : {"talven.db.v1.bak", "talven.db.v1.2.bak"}) {
        QFile f(env.dir() + "/" + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("an earlier copy: " + name.toUtf8());
    }
    const QByteArray before = fileBytes(env.dbFile());
    QVERIFY(gConn.StartConn());
    // In name order, v1.2 and v1.3 come before the plain v1 copy.
    QCOMPARE(backups(env.dir()), (QStringList{"talven.db.v1.2.bak", "talven.db.v1.3.bak", "talven.db.v1.bak"}));
    QCOMPARE(fileBytes(env.dir() + "/talven.db.v1.bak"), QByteArray("an earlier copy: talven.db.v1.bak"));
    // The new numbered copy holds the file as it was before this start.
    QCOMPARE(fileBytes(env.dir() + "/talven.db.v1.3.bak"), before);
}

// A file claiming version 99 is newer than the program. It must be refused with a message and left
// completely alone: the same bytes, the same modification time, no backup and no journal.
void TestUpgrade::newerFileIsRefusedUntouched()
{
    TestEnv env(TestEnv::NoDatabase);
    QString error;
    QVERIFY(qorDatabase::CreateDatabase(env.dbFile(), qorDatabase::FillDefault, &error));
    {
        FileDb db(env.dbFile());
        QVERIFY(db.script("PRAGMA user_version = 99"));
    }
    const QByteArray before = fileBytes(env.dbFile());
    // The time is compared as well as the bytes, so even a write that leaves the content the same
    // would show.
    const QDateTime modified = QFileInfo(env.dbFile()).lastModified();

    QVERIFY(!gConn.StartConn());
    QVERIFY(!qorDatabase::IsOpen());
    const QString file = QDir::toNativeSeparators(env.dbFile());
    // The message lists the file's version, the program's version and the file, in that order.
    QCOMPARE(env.ui.messages(), QStringList{shipped(qorDatabase::kMsgDatabaseTooNew,
                                                    {"99", QString::number(qorDatabase::kSchemaVersion), file})});
    QVERIFY(env.ui.messages().first().contains("99"));
    QVERIFY(env.ui.messages().first().contains(file));
    QCOMPARE(env.ui.kinds(), (QStringList{"MsgBox", "EndProgram"}));
    QCOMPARE(env.ui.events.last().text, QStringLiteral("1"));
    QCOMPARE(fileBytes(env.dbFile()), before);
    QCOMPARE(QFileInfo(env.dbFile()).lastModified(), modified);
    QVERIFY(backups(env.dir()).isEmpty());
    // No rollback journal beside the file means no write transaction was started.
    QVERIFY(!QFile::exists(env.dbFile() + "-journal"));
}

// Both a database made new and one that has been upgraded must be opened a second time without a
// single write.
void TestUpgrade::startWithNothingNewWritesNothing_data()
{
    QTest::addColumn<bool>("upgraded");
    QTest::newRow("a new database") << false;
    QTest::newRow("an upgraded database") << true;
}

// The first start makes or upgrades the file. The second start, with nothing left to do, must not
// change anything.
void TestUpgrade::startWithNothingNewWritesNothing()
{
    QFETCH(bool, upgraded);
    TestEnv env(TestEnv::NoDatabase);
    if (upgraded)
        QVERIFY(makeVersion1(env.dbFile(), 0, true));
    QVERIFY(gConn.StartConn());
    gConn.EndConn();
    QVERIFY(!qorDatabase::IsOpen());

    // The modification time is set to a fixed old date. Any write on the second start then moves
    // it visibly, however coarse the file system's time resolution is.
    const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6));
    {
        QFile f(env.dbFile());
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const QByteArray before = fileBytes(env.dbFile());
    QVERIFY(gConn.StartConn());
    // total_changes() counts the rows changed on this connection since it opened, so 0 means the
    // second start wrote nothing.
    QCOMPARE(env.scalar("SELECT total_changes()").toInt(), 0);
    gConn.EndConn();
    QCOMPARE(QFileInfo(env.dbFile()).lastModified(), old);
    QCOMPARE(fileBytes(env.dbFile()), before);
}

// A call length stored as text is refused by the CHECK. Numbers, whether fractions or whole, and a
// NULL length are accepted.
void TestUpgrade::callLengthMustBeANumber_data()
{
    QTest::addColumn<QVariant>("time");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("h:mm:ss text") << QVariant("00:03:25") << false;
    QTest::newRow("other text") << QVariant("three minutes") << false;
    QTest::newRow("fraction of a day") << QVariant(0.0023726) << true;
    QTest::newRow("whole number") << QVariant(1) << true;
    QTest::newRow("nothing") << QVariant() << true;
}

// The value is bound as given, so the CHECK sees its real storage type. An empty QVariant binds
// NULL.
void TestUpgrade::callLengthMustBeANumber()
{
    QFETCH(QVariant, time);
    QFETCH(bool, accepted);
    TestEnv env;
    QSqlQuery q(qorDatabase::Shared());
    QVERIFY(q.prepare("INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID, TT_DURATION, TT_TIME) VALUES (1, 1, 1, ?)"));
    q.addBindValue(time);
    QCOMPARE(q.exec(), accepted);
    QCOMPARE(env.count("TRAFFICTICKETS"), accepted ? 1 : 0);
    // When a row is refused, the error text names the CHECK.
    if (!accepted)
        QVERIFY(q.lastError().text().contains("CHECK", Qt::CaseInsensitive));
}

QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
