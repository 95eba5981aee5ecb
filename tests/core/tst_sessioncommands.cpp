// The session commands: new, save as (a whole copy), open and delete lists,
// delete (whole or nothing), the name check and the storing of an exchange
// rate.

#include "TestEnv.h"
#include "cConn.h"
#include "qorSession.h"
#include "qorTrans.h"
#include "modUtility.h"

#include <QRegularExpression>
#include <QtTest>

using namespace qorSession;

namespace {

// Every per-session table with its session column.
const QList<QPair<QString, QString>>& sessionTables()
{
    // Built once, on the first call, and shared by every test after it. It has 21 entries: 20
    // per-session tables and the header last. Only the header's session column, SE_ID, lacks the
    // _SESID ending. A command on one session therefore counts 20 table steps plus its ticket
    // chunks.
    static const QList<QPair<QString, QString>> t = {
        {"AADETAILED", "AD_SESID"},      {"ACCELEMENTS", "AE_SESID"},     {"COGEN", "CG_SESID"},
        {"COSTEVALDATA", "CED_SESID"},   {"COSTSRECEIVED", "UCR_SESID"},  {"COSTMAT", "CM_SESID"},
        {"CURRENTPRICES", "CP_SESID"},   {"NETWDISTRIB", "ND_SESID"},     {"NTWSEGCONTRIB", "NSC_SESID"},
        {"OVNETCOSTS", "ONC_SESID"},     {"PRICES", "PR_SESID"},          {"PRICESEVAL", "IPE_SESID"},
        {"SERVICESCOST", "SC_SESID"},    {"SIMULPARAMETERS", "SP_SESID"}, {"TARIFF", "TA_SESID"},
        {"TRAFFICERLANGS", "TEL_SESID"}, {"TRAFFICGR", "TGR_SESID"},      {"TRAFFICTICKETS", "TT_SESID"},
        {"TRAFFICVOLUME", "TV_SESID"},   {"UNITCOST", "UC_SESID"},        {"T_SESSION", "SE_ID"},
    };
    return t;
}

struct Column {
    QString name;
    QString type;
    int pk = 0;
};

QList<Column> columnsOf(const TestEnv& env, const QString& table)
{
    QList<Column> out;
    // Rows come in declaration (cid) order, so fillSession's index c stays the same for a given
    // table. The type is upper-cased so that the "INTEGER" and "REAL" tests do not depend on how
    // the schema spells it.
    for (const QVariantList& r : env.rows("SELECT name, type, pk FROM pragma_table_info(?) ORDER BY cid", {table}))
        out << Column{r.at(0).toString(), r.at(1).toString().toUpper(), r.at(2).toInt()};
    return out;
}

// A header whose every column holds a value other than its default.
void addSession(const TestEnv& env, int id, const QString& name, const QVariant& owner,
                const QString& timestamp = QStringLiteral("2021-01-01 10:00:00"))
{
    // Owner is bound as a QVariant, so an invalid one is stored as NULL, which is a public
    // session. The doubled quote in 'Op''erator' is the SQL escape for a single quote. The default
    // timestamp is older than the current time, so a copy's fresh stamp compares later.
    QVERIFY(env.exec("INSERT INTO T_SESSION (SE_ID, SE_TIMESTAMP, SE_NAME, SE_STATUS, SE_YEAR, SE_OPNAME, "
                     "SE_COUNTRYID, SE_GCC, SE_TRAFFIC, SE_REPART, SE_ACCOUNTANCY, SE_PERCURB, SE_PERCNATOUT, "
                     "SE_VALIDUC, SE_PERCPROVINCE, SE_PERCDBLTRAN, SE_NORMINT, SE_NORMNAT, SE_IsGSM, SE_UID) "
                     "VALUES (?, ?, ?, 3, 2018, 'Op''erator', 44, 1.5, 2, 1, 1, 33.5, 12.5, 1, 21.25, 9.75, "
                     "5000, 7000, 1, ?)",
                     {id, timestamp, name, owner}));
}

// Rows of a session in every per-session table, each column with a value of
// its own. Tables keyed by the session alone get one row, the others two;
// tickets come in two data sets (three rows).
void fillSession(const TestEnv& env, int sessionId, int seed)
{
    // The header is skipped because addSession writes it.
    for (const auto& [table, sesColumn] : sessionTables()) {
        if (table == "T_SESSION")
            continue;
        const QList<Column> cols = columnsOf(env, table);
        int keyColumns = 0;
        for (const Column& c : cols)
            keyColumns += c.pk > 0 ? 1 : 0;
        // A table whose only key column is its first column and is the session column can hold
        // just one row per session. Any second row for the same session would collide.
        const bool sessionKeyed = keyColumns == 1 && cols.first().pk == 1 && cols.first().name == sesColumn;
        const bool tickets = table == "TRAFFICTICKETS";
        // For example, tickets get 3 rows, a session-keyed table 1, and every other table 2. That
        // is why TARIFF later counts 2 rows per session.
        const int rowCount = tickets ? 3 : sessionKeyed ? 1 : 2;
        for (int r = 0; r < rowCount; ++r) {
            QStringList names;
            QVariantList values;
            for (int c = 0; c < cols.size(); ++c) {
                const Column& col = cols.at(c);
                if (col.name == sesColumn) {
                    names << col.name;
                    values << sessionId;
                    continue;
                }
                // A lone INTEGER primary key is SQLite's rowid alias. Leaving it out lets SQLite
                // number the row, so two fills never clash on it.
                if (keyColumns == 1 && col.pk == 1 && col.type == "INTEGER")
                    continue; // the row's own automatic id
                names << col.name;
                // The number is unique within a session's table: seed 1, row 1, column 3 gives
                // 1103 (1103.25 for REAL). The ticket data set is seed*10 plus 1 for rows 0 and 1
                // and plus 2 for row 2. Seed 4 thus gives sets 41 (two tickets) and 42 (one).
                const int n = seed * 1000 + r * 100 + c;
                if (tickets && col.name == "TT_DATASETID")
                    values << seed * 10 + (r < 2 ? 1 : 2);
                else if (col.type == "INTEGER")
                    values << n;
                else if (col.type == "REAL")
                    values << n + 0.25;
                else
                    values << QStringLiteral("s%1 r%2 c%3 O'Neil").arg(seed).arg(r).arg(c);
            }
            // One placeholder per named column, e.g. "?,?,?" for three. Since every value is
            // bound, the quote in the text values needs no escaping.
            const QString marks = QStringList(QList<QString>(names.size(), "?")).join(',');
            // The table name becomes the failure message, so a schema constraint the fill breaks
            // points at its table.
            QVERIFY2(env.exec("INSERT INTO " + table + " (" + names.join(',') + ") VALUES (" + marks + ")", values),
                     qPrintable(table));
        }
    }
}

// The rows of a session in a table without the columns that a copy changes
// (session, automatic id, ticket data set), sorted.
QList<QVariantList> contentOf(const TestEnv& env, const QString& table, const QString& sesColumn, int sessionId)
{
    // Keeps only the columns a correct copy must reproduce unchanged. The columns a copy is
    // expected to change are dropped, so source and copy can be compared row for row.
    QStringList keep;
    const QList<Column> cols = columnsOf(env, table);
    int keyColumns = 0;
    for (const Column& c : cols)
        keyColumns += c.pk > 0 ? 1 : 0;
    for (const Column& c : cols) {
        if (c.name == sesColumn || c.name == "TT_DATASETID")
            continue;
        // Same rule as in fillSession: the rowid alias differs between source and copy.
        if (keyColumns == 1 && c.pk == 1 && c.type == "INTEGER")
            continue;
        // A new header gets its own stamp, name and owner from the Save As, so these three header
        // columns are dropped.
        if (table == "T_SESSION" && (c.name == "SE_TIMESTAMP" || c.name == "SE_NAME" || c.name == "SE_UID"))
            continue;
        keep << c.name;
    }
    // A table with nothing left to compare still has its row count checked, so a table never
    // compares as trivially equal.
    if (keep.isEmpty())
        return env.rows("SELECT COUNT(*) FROM " + table + " WHERE " + sesColumn + " = ?", {sessionId});
    // Sorting on every kept column makes the order independent of insert order and rowids. Two
    // equal sets of rows then compare equal.
    return env.rows("SELECT " + keep.join(',') + " FROM " + table + " WHERE " + sesColumn + " = ? ORDER BY " +
                        keep.join(','),
                    {sessionId});
}

// How many rows each session has in each table.
QList<QVariantList> snapshot(const TestEnv& env)
{
    // Each entry is {table, session id, row count}, in list order and then by session. Entry index
    // 1 is therefore the session id, which saveAsCopiesEveryTableWhole filters on.
    QList<QVariantList> out;
    for (const auto& [table, sesColumn] : sessionTables())
        for (const QVariantList& r : env.rows("SELECT " + sesColumn + ", COUNT(*) FROM " + table + " GROUP BY " +
                                              sesColumn + " ORDER BY " + sesColumn))
            out << (QVariantList{table} + r);
    return out;
}

// Counts the header row too, so a session with only a header still gives 1.
int rowsOfSession(const TestEnv& env, int sessionId)
{
    int n = 0;
    for (const auto& [table, sesColumn] : sessionTables())
        n += env.count(table, sesColumn + " = " + QString::number(sessionId));
    return n;
}

// Tickets of session 5 in data sets 41 (three tickets, two locations), 42
// (one) and none at all (two, one of them without a location); session 6
// holds tickets without a data set too.
void addTicketsInSeveralDataSets(const TestEnv& env)
{
    // Seven tickets in all. Session 5 has six: three in set 41, one in 42 and two with a NULL set,
    // one of which also has a NULL location. Session 6 has one, with a NULL set. Each session's
    // caller and receiver pairs differ, so those two columns order them uniquely.
    QVERIFY(env.exec("INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID, TT_CURLOC, TT_DURATION, TT_CALLERLOC, "
                     "TT_RECEIVLOC, TT_TIME, TT_SERVID) VALUES "
                     "(5, 41, 'Capital', 7, 'A', 'B', 0.25, 1), (5, 41, 'Capital', 7, 'A', 'C', 0.5, 2), "
                     "(5, 41, 'Port', 7, 'C', 'A', 0.125, 0), (5, 42, 'North', 3, 'D', 'E', 0.75, 3), "
                     "(5, NULL, 'Loose', 1, 'F', 'G', 0.0625, 0), (5, NULL, NULL, 1, 'G', 'F', 0.03125, 4), "
                     "(6, NULL, 'Other', 2, 'H', 'I', 0.5, 0)"));
}

// Session 5 whole (every table) with tickets in five data sets, one of them
// no data set at all, and session 6 beside it: a command on session 5 runs
// 21 steps, one per table (20) and one for its few tickets (one chunk).
void addSessionToCancel(const TestEnv& env)
{
    addSession(env, 5, "Source", QVariant());
    addSession(env, 6, "Other", QVariant());
    // Seed 1 adds tickets in sets 11 (two) and 12 (one). With 41, 42 and the NULL set, session 5
    // has five data sets. Session 6 gets only its header and one ticket.
    fillSession(env, 5, 1);
    addTicketsInSeveralDataSets(env);
}

// The steps at which the user cancels a command on addSessionToCancel's
// session.
void addCancelSteps()
{
    // Each value is the step number whose report triggers the user's cancel. 21 is the last of the
    // 20 table steps plus one ticket chunk.
    QTest::addColumn<int>("cancelAt");
    QTest::newRow("at the first table") << 1;
    QTest::newRow("after the tickets") << 18;
    QTest::newRow("at the last step") << 21;
}

// Every row of every session, tickets one by one.
QList<QVariantList> everything(const TestEnv& env)
{
    // Per-session counts alone would miss a ticket that changed, such as one moved to another data
    // set. The full ticket rows with their rowids catch that.
    return snapshot(env) + env.rows("SELECT rowid, * FROM TRAFFICTICKETS ORDER BY rowid");
}

// What the database holds when the progress window says that the command
// is being cancelled.
void watchCancelling(TestEnv& env, QList<QVariantList>& atCancelling)
{
    // Captures the whole database each time the progress text changes. The tests expect exactly
    // one such change, the cancelling notice, so the capture shows the state just before the undo.
    // Both env and atCancelling are taken by reference and must outlive the command.
    env.ui.onProgressText = [&env, &atCancelling](const QString&) { atCancelling = everything(env); };
}

// A cancel is no failure: the command stopped at the step of the cancel, the
// window said it was being cancelled before what was done was undone
// (`atCancelling`, from watchCancelling) and closed after it; nothing is told,
// nothing is logged, nothing is written, and the session connection is left as
// it was.
void verifyCancelled(const TestEnv& env, int cancelAt, const QList<QVariantList>& before,
                     const QList<QVariantList>& atCancelling)
{
    // No step is reported after the one that cancelled, so the command checks for a cancel at each
    // step.
    QCOMPARE(env.ui.progressSteps.size(), cancelAt);
    QCOMPARE(everything(env), before);
    QCOMPARE(env.ui.count("MsgBox"), 0);
    QVERIFY(env.errLogEntries().isEmpty());
    const QStringList kinds = env.ui.kinds();
    // The events list runs parallel to kinds, so the same index reads the text of the
    // second-to-last event.
    QCOMPARE(kinds.mid(kinds.size() - 2), (QStringList{"ProgressText", "EndProgress"}));
    QCOMPARE(env.ui.events.at(kinds.size() - 2).text, QStringLiteral("Cancelling: undoing what was done..."));
    QCOMPARE(env.ui.count("ProgressText"), 1);
    QCOMPARE(env.ui.count("EndProgress"), 1);
    // The state seen at the notice differs from the start, so something had been written or
    // deleted before the undo. A cancel that never touched the data would fail here.
    QVERIFY(atCancelling != before);
    // The session connection must end neither quiet nor connected, as it was before the command.
    QVERIFY(!gSessionConn.Quiet());
    QVERIFY(!gSessionConn.Connected());
}

void playSaveAs(TestEnv& env, const QString& name, bool isPrivate)
{
    // The handler answers the dialog by setting the globals SaveAsSession reads after it closes.
    // It always returns 1, even for an empty name, which saveAsCancelled relies on.
    env.ui.formHandlers["frmSaveAsSession"] = [name, isPrivate](const QString&, const QVariantMap&) {
        gNewSessionName = name;
        gNewSessionPrivate = isPrivate;
        return 1;
    };
}

// The open and delete dialogs: OK on a row (-1: nothing selected), or Cancel.
void playList(TestEnv& env, const QString& form, bool ok, int row, QStringList* shown = nullptr)
{
    // When shown is given, it records the list texts at the moment the dialog opens. Afterwards
    // the list is emptied again, as listsShowWhatTheUserMaySee checks.
    env.ui.formHandlers[form] = [ok, row, shown](const QString&, const QVariantMap&) {
        if (shown) {
            shown->clear();
            for (const SessionListItem& item : std::as_const(gSessionList))
                *shown << item.text;
        }
        gDialogOK = ok;
        gSelectedIndex = row;
        return ok ? 1 : 0;
    };
}

QString listText(const QString& name, const QString& timestamp)
{
    // Builds the expected list text: the name padded with blanks to 36 characters, a tab, then the
    // timestamp. For example, "Base" gets 32 blanks.
    return name + QString(36 - name.size(), ' ') + '\t' + timestamp;
}

} // namespace

// Qt Test runs each private slot as a test, and each one builds its own TestEnv. The *_data slots
// feed rows to the slot of the same name, and init resets the session globals before every test
// function.
class TestSessionCommands : public QObject {
    Q_OBJECT
private slots:
    void init();

    void tablesCoverEverySessionTableOfTheSchema();
    void checkSessionName_data();
    void checkSessionName();
    void sessionNameOf_data();
    void sessionNameOf();

    void createNewSessionInsertsTheDialogsHeader();
    void createNewSessionCancelled();

    void saveAsCopiesEveryTableWhole();
    void saveAsCopiesTicketsUnderNewDataSets();
    void saveAsCopiesEachTicketOnceWithItsDataSetApart();
    void saveAsCancelledDuringTheCopy_data();
    void saveAsCancelledDuringTheCopy();
    void saveAsOwnerFollowsThePrivateBox();
    void saveAsCancelled();
    void saveAsFailureLeavesNothingAndKeepsTheSession();
    void saveAsOfAVanishedSession();
    void copySessioninDBAlone();

    void deleteRemovesOneSessionEverywhere();
    void deleteFailureLeavesTheDatabaseAsItWas();
    void deleteNeverTakesTheBaseSession();
    void deleteCancelledLeavesTheSessionWhole_data();
    void deleteCancelledLeavesTheSessionWhole();

    void listsShowWhatTheUserMaySee_data();
    void listsShowWhatTheUserMaySee();
    void openReturnsTheChosenSession();
    void listTextsAreColumns();
    void deleteWithNothingToDelete();
    void openFailureIsToldAndKeepsTheSession();

    void updateFXRate();
    void messagesOfTheCommandsExist();
};

void TestSessionCommands::init()
{
    // Session 1 is the base session, and user 1 is an admin marked responsible. Commands both read
    // and write these globals, so without this reset one test's leftovers would steer the next.
    gSessionID = 1;
    gUserID = 1;
    gUserName = QStringLiteral("admin");
    gUserResponsible = true;
    gNewSessionName.clear();
    gNewSessionPrivate = false;
    gNewSessionHeader.reset();
    gDialogOK = false;
}

// --- Names ---------------------------------------------------------------------

void TestSessionCommands::tablesCoverEverySessionTableOfTheSchema()
{
    // The copy and delete tests go through this list: a table of the schema
    // that holds rows of a session and is missing here would escape them.
    // The report tables are scratch, refilled before each report.
    TestEnv env;
    // The header is added by hand because its session column, SE_ID, does not match the _SESID
    // pattern.
    QSet<QString> inSchema{"T_SESSION"};
    // The underscore is escaped because LIKE treats it as a one-character wildcard. Tables named
    // RPTS_ are left out, and names are upper-cased to match the list's spelling.
    for (const QVariantList& r : env.rows("SELECT m.name FROM sqlite_master AS m, pragma_table_info(m.name) AS c "
                                          "WHERE m.type = 'table' AND c.name LIKE '%\\_SESID' ESCAPE '\\' "
                                          "AND m.name NOT LIKE 'RPTS\\_%' ESCAPE '\\'"))
        inSchema.insert(r.at(0).toString().toUpper());
    QSet<QString> listed;
    for (const auto& entry : sessionTables())
        listed.insert(entry.first);
    QCOMPARE(listed, inSchema);
}

void TestSessionCommands::checkSessionName_data()
{
    // A message of 0 means none. 1042 is the empty-name message and 1043 the name-in-use one.
    // shownName is the stored-length form of the typed name that fills 1043's first placeholder.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("message");
    QTest::addColumn<QString>("shownName");
    QTest::newRow("empty") << "" << false << 1042 << "";
    QTest::newRow("blanks") << "   " << false << 1042 << "";
    QTest::newRow("new") << "Fresh" << true << 0 << "";
    QTest::newRow("other case") << "BASE" << false << 1043 << "BASE";
    QTest::newRow("quote") << "O'BRIEN" << false << 1043 << "O'BRIEN";
    QTest::newRow("new with quote") << "O'Hara" << true << 0 << "";
    QTest::newRow("accented other case") << QString::fromUtf8("ÉTÉ") << false << 1043 << QString::fromUtf8("ÉTÉ");
    // Typed names are cut to the stored 15 characters before the check, so a 16-character name
    // matches session 7.
    QTest::newRow("longer than stored") << "Fifteen chars!!X" << false << 1043 << "Fifteen chars!!";
    QTest::newRow("tab and blanks") << " \t " << false << 1042 << "";
    QTest::newRow("typed with blanks") << "  Fresh  " << true << 0 << "";
    QTest::newRow("a blank after a name in use") << "BASE " << false << 1043 << "BASE";
    QTest::newRow("blanks before a name in use") << "  base" << false << 1043 << "base";
    // Stored before names were trimmed: the blank does not make it another.
    QTest::newRow("stored with a trailing blank") << "look alike" << false << 1043 << "look alike";
    // The first 15 characters are "O'Brien Golden " with a trailing blank. Trimmed, that is
    // "O'Brien Golden", the name of session 9.
    QTest::newRow("cut on a blank") << "O'Brien Golden Study 2004" << false << 1043 << "O'Brien Golden";
}

void TestSessionCommands::checkSessionName()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QFETCH(int, message);
    QFETCH(QString, shownName);
    TestEnv env;
    // Stored names in mixed case, with a quote, accents and a trailing blank. The rows above show
    // that matching ignores case, accents included, and blanks at the ends.
    addSession(env, 5, "o'brien", QVariant());
    addSession(env, 6, QString::fromUtf8("été"), QVariant());
    addSession(env, 7, "Fifteen chars!!", QVariant());
    addSession(env, 8, "Look Alike ", QVariant());
    addSession(env, 9, "O'Brien Golden", QVariant());

    QCOMPARE(qorSession::checkSessionName(name), accepted);
    if (message == 0)
        QCOMPARE(env.ui.count("MsgBox"), 0);
    else if (message == 1042)
        QCOMPARE(env.ui.messages(), QStringList{qorTrans::GetMessage(1042)});
    else
        QCOMPARE(env.ui.messages(),
                 QStringList{modUtility::FillPlaceholders(qorTrans::GetMessage(1043), {shownName, "\n"})});
    if (message != 0)
        QCOMPARE(env.ui.events.last().title, QStringLiteral("TALVEN"));
    // The check opens the session connection only for its query and leaves it closed afterwards.
    QVERIFY(!gSessionConn.Connected());
}

void TestSessionCommands::sessionNameOf_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::newRow("as it is") << "Study" << "Study";
    QTest::newRow("blanks at both ends") << "  Study 2 \t" << "Study 2";
    QTest::newRow("cut on a blank") << "O'Brien Golden Study 2004" << "O'Brien Golden";
    // Blanks are trimmed before the 15-character cut, so all 15 kept characters are letters. The
    // result is trimmed again, as in "cut on a blank".
    QTest::newRow("leading blanks do not count") << "    ABCDEFGHIJKLMNOP" << "ABCDEFGHIJKLMNO";
    QTest::newRow("blanks only") << "    " << "";
}

void TestSessionCommands::sessionNameOf()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QCOMPARE(qorSession::SessionNameOf(typed), name);
}

// --- New -------------------------------------------------------------------------

void TestSessionCommands::createNewSessionInsertsTheDialogsHeader()
{
    TestEnv env;
    // User 2 exists before the dialog makes them the owner of a private session.
    QVERIFY(env.exec("INSERT INTO USERS (U_ID, U_NAME) VALUES (2, 'bea')"));
    gUserID = 2;
    gSessionCreated = false;
    QString modeShown;
    // Records the mode the dialog was opened in and answers with a full header. The header's name,
    // opName and numbers show how each field is stored.
    env.ui.formHandlers["frmGetSesName"] = [&](const QString& mode, const QVariantMap&) {
        modeShown = mode;
        NewSessionHeader h;
        h.name = "Nouvelle O'Hara and more";
        h.opName = "Op 'x'";
        h.countryId = 901;
        h.year = 2020;
        h.gcc = 1.23456;
        h.traffic = 2;
        h.accountancy = 2;
        h.isPrivate = true;
        h.isGSM = 1;
        gNewSessionHeader = h;
        gNewSessionName = h.name;
        return 1;
    };
    const int id = CreateNewSession();
    QVERIFY(id > 1);
    QVERIFY(gSessionCreated);
    QCOMPARE(modeShown, QStringLiteral("NEW"));
    const auto row = env.rows("SELECT SE_NAME, SE_STATUS, SE_COUNTRYID, SE_YEAR, SE_OPNAME, SE_GCC, SE_TRAFFIC, "
                              "SE_ACCOUNTANCY, SE_UID, SE_IsGSM, SE_TIMESTAMP, SE_REPART, SE_VALIDUC "
                              "FROM T_SESSION WHERE SE_ID = ?",
                              {id});
    QCOMPARE(row.size(), 1);
    const QVariantList& r = row.first();
    // "Nouvelle O'Hara" is exactly the first 15 characters, and the quote survives the insert.
    QCOMPARE(r.at(0).toString(), QStringLiteral("Nouvelle O'Hara")); // cut to 15 characters
    QCOMPARE(r.at(1).toInt(), 0);
    QCOMPARE(r.at(2).toInt(), 901);
    QCOMPARE(r.at(3).toInt(), 2020);
    QCOMPARE(r.at(4).toString(), QStringLiteral("Op 'x'"));
    // The typed 1.23456 is stored rounded to four decimals.
    QCOMPARE(r.at(5).toDouble(), 1.2346);
    QCOMPARE(r.at(6).toInt(), 2);
    QCOMPARE(r.at(7).toInt(), 2);
    // A private session is owned by the user who created it, here user 2.
    QCOMPARE(r.at(8).toInt(), 2);
    QCOMPARE(r.at(9).toInt(), 1);
    // The stamp is set by the command in the fixed yyyy-MM-dd hh:mm:ss form, which sorts as text.
    QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(r.at(10).toString()).hasMatch());
    QCOMPARE(r.at(11).toInt(), 0);
    QCOMPARE(r.at(12).toInt(), 0);
    // Found again by its name, quote and all.
    QCOMPARE(qorSession::checkSessionName("nouvelle o'hara"), false);

    // A public session has no owner.
    env.ui.formHandlers["frmGetSesName"] = [](const QString&, const QVariantMap&) {
        NewSessionHeader h;
        h.name = "Public";
        h.accountancy = 1;
        gNewSessionHeader = h;
        return 1;
    };
    const int pub = CreateNewSession();
    QVERIFY(pub > id);
    // A public session's owner is NULL rather than the current user.
    QVERIFY(env.scalar("SELECT SE_UID FROM T_SESSION WHERE SE_ID = ?", {pub}).isNull());
    QVERIFY(!gSessionConn.Connected());
}

void TestSessionCommands::createNewSessionCancelled()
{
    TestEnv env;
    NewSessionHeader stale;
    stale.name = "Stale";
    // The stale header must not be used once the dialog returns 0.
    gNewSessionHeader = stale; // left by an earlier opening
    env.ui.formHandlers["frmGetSesName"] = [](const QString&, const QVariantMap&) { return 0; };
    QCOMPARE(CreateNewSession(), 0);
    // Only the base session's header remains, and no other form was opened.
    QCOMPARE(env.count("T_SESSION"), 1);
    QCOMPARE(env.ui.forms(), QStringList{"frmGetSesName"});
}

// --- Save As -------------------------------------------------------------------------

void TestSessionCommands::saveAsCopiesEveryTableWhole()
{
    TestEnv env;
    // Source session 5 is owned by user 1. The copy is asked for as public.
    addSession(env, 5, "Source", 1);
    addSession(env, 6, "Other", QVariant());
    fillSession(env, 5, 1);
    fillSession(env, 6, 2);
    const QList<QVariantList> otherBefore = snapshot(env);
    gUserID = 1; // the source's owner
    gSessionID = 5;
    playSaveAs(env, "Copy of O'Neil", false);

    const int copy = SaveAsSession();
    QVERIFY(copy > 6);
    QCOMPARE(env.ui.count("MsgBox"), 0);
    QCOMPARE(env.scalar("SELECT SE_NAME FROM T_SESSION WHERE SE_ID = ?", {copy}).toString(),
             QStringLiteral("Copy of O'Neil"));
    // Text comparison works because both stamps use the same fixed-width format.
    QVERIFY(env.scalar("SELECT SE_TIMESTAMP FROM T_SESSION WHERE SE_ID = ?", {copy}).toString() >
            QStringLiteral("2021-01-01 10:00:00"));

    for (const auto& [table, sesColumn] : sessionTables()) {
        const auto source = contentOf(env, table, sesColumn, 5);
        const auto copied = contentOf(env, table, sesColumn, copy);
        // A non-empty source keeps the equality check from passing on two empty sets.
        QVERIFY2(!source.isEmpty(), qPrintable(table));
        QVERIFY2(source == copied, qPrintable(table));
    }
    // The prices-evaluation rows have ids of their own.
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM PRICESEVAL a JOIN PRICESEVAL b ON a.IPE_ID = b.IPE_ID "
                        "WHERE a.IPE_SESID = 5 AND b.IPE_SESID = ?",
                        {copy})
                 .toInt(),
             0);
    // Nothing of the others changed; the copy is the only new session.
    QList<QVariantList> after = snapshot(env);
    // Drops the copy's entries (index 1 is the session id) so that only the sessions that existed
    // before are compared.
    after.erase(
        std::remove_if(after.begin(), after.end(), [copy](const QVariantList& r) { return r.at(1).toInt() == copy; }),
        after.end());
    QCOMPARE(after, otherBefore);
    QVERIFY(!gSessionConn.Connected());
}

void TestSessionCommands::saveAsCopiesTicketsUnderNewDataSets()
{
    TestEnv env;
    addSession(env, 5, "Source", QVariant());
    fillSession(env, 5, 4); // data sets 41 (two tickets) and 42 (one)
    // A base-session ticket in set 57 makes 57 the largest id in use anywhere. New set ids
    // therefore come from the whole table, not from the source session.
    QVERIFY(env.exec("INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID, TT_CURLOC) VALUES (1, 57, 'base')"));
    gSessionID = 5;
    playSaveAs(env, "Tickets copy", false);
    const int copy = SaveAsSession();
    QVERIFY(copy > 5);

    const auto sets = env.rows("SELECT TT_DATASETID, COUNT(*) FROM TRAFFICTICKETS WHERE TT_SESID = ? "
                               "GROUP BY TT_DATASETID ORDER BY TT_DATASETID",
                               {copy});
    QCOMPARE(sets.size(), 2);
    // One new id per source data set: 41 becomes 58 and 42 becomes 59.
    QCOMPARE(sets.at(0), (QVariantList{58, 2})); // the largest in use plus 1, per data set
    QCOMPARE(sets.at(1), (QVariantList{59, 1}));

    // Work on the copy's tickets, which goes by data-set id, leaves the source alone.
    const auto sourceBefore = env.rows("SELECT * FROM TRAFFICTICKETS WHERE TT_SESID = 5 ORDER BY rowid");
    // These writes select only by data-set id. They would reach the source's tickets if the copy
    // had reused its ids.
    QVERIFY(env.exec("UPDATE TRAFFICTICKETS SET TT_SERVID = 16, TT_CALLERLOC = 'X' WHERE TT_DATASETID = 58"));
    QVERIFY(env.exec("DELETE FROM TRAFFICTICKETS WHERE TT_DATASETID = 59"));
    QCOMPARE(env.rows("SELECT * FROM TRAFFICTICKETS WHERE TT_SESID = 5 ORDER BY rowid"), sourceBefore);
    QCOMPARE(env.count("TRAFFICTICKETS", "TT_SESID = 5"), 3);
}

void TestSessionCommands::saveAsCopiesEachTicketOnceWithItsDataSetApart()
{
    TestEnv env;
    addSession(env, 5, "Source", QVariant());
    addSession(env, 6, "Other", QVariant());
    addTicketsInSeveralDataSets(env);
    const auto before = env.rows("SELECT rowid, * FROM TRAFFICTICKETS ORDER BY rowid");
    gSessionID = 5;
    playSaveAs(env, "Copy", false);
    const int copy = SaveAsSession();
    QVERIFY(copy > 6);
    QCOMPARE(env.ui.count("MsgBox"), 0);

    // Every ticket once, each data set apart from the others under a new id;
    // tickets without a data set stay without one.
    const QString columns = "TT_CURLOC, TT_DURATION, TT_CALLERLOC, TT_RECEIVLOC, TT_TIME, TT_SERVID";
    // Both sides sort by caller and receiver, which are unique within session 5. Row i of the copy
    // thus pairs with row i of the source.
    const auto copied = env.rows("SELECT TT_DATASETID, " + columns + " FROM TRAFFICTICKETS WHERE TT_SESID = ? "
                                 "ORDER BY TT_CALLERLOC, TT_RECEIVLOC", {copy});
    const auto source = env.rows("SELECT TT_DATASETID, " + columns + " FROM TRAFFICTICKETS WHERE TT_SESID = 5 "
                                 "ORDER BY TT_CALLERLOC, TT_RECEIVLOC");
    QCOMPARE(copied.size(), source.size());
    QMap<qlonglong, QVariant> newIdOf;
    for (int i = 0; i < source.size(); ++i) {
        QCOMPARE(copied[i].mid(1), source[i].mid(1));
        const QVariant from = source[i][0];
        const QVariant to = copied[i][0];
        if (from.isNull()) {
            QVERIFY2(to.isNull(), qPrintable(to.toString()));
            continue;
        }
        QVERIFY(!to.isNull());
        // Fresh ids lie above the largest id in use, here 42.
        QVERIFY(to.toLongLong() > 42);
        // Every ticket of one source set must land in the same new set.
        if (newIdOf.contains(from.toLongLong()))
            QCOMPARE(to, newIdOf.value(from.toLongLong()));
        newIdOf.insert(from.toLongLong(), to);
    }
    QCOMPARE(newIdOf.size(), 2);
    QVERIFY(newIdOf.value(41) != newIdOf.value(42));
    // The copy's data-set ids belong to it alone.
    QCOMPARE(env.count("TRAFFICTICKETS", "TT_SESID <> " + QString::number(copy) + " AND TT_DATASETID IN (" +
                                             newIdOf.value(41).toString() + "," + newIdOf.value(42).toString() +
                                             ")"),
             0);
    // The original and the other session are as they were.
    QCOMPARE(env.rows("SELECT rowid, * FROM TRAFFICTICKETS WHERE TT_SESID <> ? ORDER BY rowid", {copy}), before);

    // The copy went by table and by chunk of tickets: one step each, in
    // order; these few tickets are one chunk.
    QCOMPARE(env.ui.count("BeginProgress"), 1);
    QCOMPARE(env.ui.count("EndProgress"), 1);
    QCOMPARE(env.ui.count("ProgressText"), 0);
    // The window opens before the tickets are counted, its size known once
    // they are.
    const qint64 steps = sessionTables().size() - 1 + 1; // every table but the header, one chunk
    const QStringList kinds = env.ui.kinds();
    // The window opens with a maximum of 0. The real size, 21, is set once the tickets are
    // counted.
    QCOMPARE(env.ui.events.at(kinds.indexOf("BeginProgress")).properties.value("maximum").toLongLong(), 0);
    QVERIFY(kinds.indexOf("BeginProgress") < kinds.indexOf("ProgressMaximum"));
    QCOMPARE(env.ui.events.at(kinds.indexOf("ProgressMaximum")).properties.value("maximum").toLongLong(), steps);
    QList<qint64> expected;
    for (qint64 i = 1; i <= steps; ++i)
        expected << i;
    // The steps come as exactly 1 to 21, each once and in order, with none skipped or repeated.
    QCOMPARE(env.ui.progressSteps, expected);
}

void TestSessionCommands::saveAsCancelledDuringTheCopy_data()
{
    addCancelSteps();
}

void TestSessionCommands::saveAsCancelledDuringTheCopy()
{
    QFETCH(int, cancelAt);
    TestEnv env;
    addSessionToCancel(env);
    const auto before = everything(env);
    const int sessions = env.count("T_SESSION");
    gSessionID = 5;
    // The ui cancels when the step number cancelAt is reported.
    env.ui.cancelAtStep = cancelAt;
    QList<QVariantList> atCancelling;
    watchCancelling(env, atCancelling);
    playSaveAs(env, "Never", false);

    // As a Save As the user cancelled in its dialog: the session stays current.
    QCOMPARE(SaveAsSession(), -1);
    QCOMPARE(env.count("T_SESSION"), sessions);
    QCOMPARE(env.count("T_SESSION", "SE_NAME = 'Never'"), 0);
    verifyCancelled(env, cancelAt, before, atCancelling);
}

void TestSessionCommands::saveAsOwnerFollowsThePrivateBox()
{
    TestEnv env;
    // Whatever the source's owner: a public one, then the user's own.
    addSession(env, 5, "Public", QVariant());
    addSession(env, 6, "Own", 2);
    QVERIFY(env.exec("INSERT INTO USERS (U_ID, U_NAME) VALUES (2, 'bea')"));
    gSessionID = 5;
    gUserID = 2;

    // Set to values that would show if the command did not reset the globals before opening its
    // dialog.
    bool privateAtShow = true;
    QString nameAtShow = "not shown";
    gNewSessionPrivate = true;
    gNewSessionName = "Stale";
    env.ui.formHandlers["frmSaveAsSession"] = [&](const QString&, const QVariantMap&) {
        privateAtShow = gNewSessionPrivate;
        nameAtShow = gNewSessionName;
        gNewSessionName = "Mine";
        gNewSessionPrivate = true;
        return 1;
    };
    const int mine = SaveAsSession();
    // The command clears the name and the private box before showing the dialog, whatever was left
    // from before.
    QVERIFY(!privateAtShow); // the box starts unticked
    QCOMPARE(nameAtShow, QString());
    // Ticking the box makes the copy private to the current user, here 2.
    QCOMPARE(env.scalar("SELECT SE_UID FROM T_SESSION WHERE SE_ID = ?", {mine}).toInt(), 2);
    // The private box is cleared again after the copy.
    QVERIFY(!gNewSessionPrivate);

    gSessionID = 6;
    // The user's own private session copied with the box unticked becomes public.
    playSaveAs(env, "Everybody's", false);
    const int pub = SaveAsSession();
    QVERIFY(pub > mine);
    QVERIFY(env.scalar("SELECT SE_UID FROM T_SESSION WHERE SE_ID = ?", {pub}).isNull());
    QCOMPARE(env.ui.count("MsgBox"), 0);
}

void TestSessionCommands::saveAsCancelled()
{
    TestEnv env;
    addSession(env, 5, "Source", QVariant());
    fillSession(env, 5, 1);
    gSessionID = 5;
    const auto before = snapshot(env);

    // OK with an empty name counts as a cancel.
    playSaveAs(env, QString(), false);
    QCOMPARE(SaveAsSession(), -1);
    // Closed through the window frame: a name left from before is no answer.
    gNewSessionName = "Left over";
    env.ui.formHandlers["frmSaveAsSession"] = [](const QString&, const QVariantMap&) { return 0; };
    QCOMPARE(SaveAsSession(), -1);

    QCOMPARE(snapshot(env), before);
    QCOMPARE(env.ui.count("MsgBox"), 0);
}

void TestSessionCommands::saveAsFailureLeavesNothingAndKeepsTheSession()
{
    TestEnv env;
    addSession(env, 5, "Source", QVariant());
    fillSession(env, 5, 1);
    gSessionID = 5;
    const auto before = snapshot(env);
    const int sessions = env.count("T_SESSION");
    // The temporary trigger aborts any insert into TARIFF, so the copy fails partway through. The
    // test then checks that nothing written before that point remains.
    QVERIFY(env.exec("CREATE TEMP TRIGGER refuse_tariff BEFORE INSERT ON TARIFF "
                     "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
    playSaveAs(env, "Doomed", false);

    // On failure the current session, 5, is returned, so the user stays where they were.
    QCOMPARE(SaveAsSession(), 5);
    QCOMPARE(env.count("T_SESSION"), sessions);
    QCOMPARE(env.count("T_SESSION", "SE_NAME = 'Doomed'"), 0);
    QCOMPARE(snapshot(env), before);
    // One message, not one per statement.
    QCOMPARE(env.ui.messages(), QStringList{qorTrans::GetMessage(1041)});
    const auto log = env.errLogEntries();
    QCOMPARE(log.size(), 1);
    // Each log entry holds the error text at index 1 and the procedure name at index 2.
    QCOMPARE(log.first().at(2), QStringLiteral("qorSession.SaveAsSession()"));
    QVERIFY(log.first().at(1).contains("refused by the test"));
    QVERIFY(!gSessionConn.Quiet());
    QVERIFY(!gSessionConn.Connected());

    // The same copy runs once the obstacle is gone.
    QVERIFY(env.exec("DROP TRIGGER refuse_tariff"));
    const int copy = SaveAsSession();
    QVERIFY(copy > 5);
    // TARIFF is not keyed by the session alone, so fillSession gave it two rows, and the copy has
    // both.
    QCOMPARE(env.count("TARIFF", "TA_SESID = " + QString::number(copy)), 2);
}

void TestSessionCommands::saveAsOfAVanishedSession()
{
    TestEnv env;
    // No header with id 77 exists.
    gSessionID = 77; // deleted meanwhile
    playSaveAs(env, "Ghost", false);
    // With the current session gone, the command answers with the base session, 1, after the same
    // failure message.
    QCOMPARE(SaveAsSession(), 1);
    QCOMPARE(env.count("T_SESSION"), 1);
    QCOMPARE(env.ui.messages(), QStringList{qorTrans::GetMessage(1041)});
}

void TestSessionCommands::copySessioninDBAlone()
{
    TestEnv env;
    addSession(env, 5, "Source", QVariant());
    addSession(env, 6, "Target", QVariant());
    fillSession(env, 5, 1);
    // The target comes first and the source second: session 5's rows are copied into 6.
    QVERIFY(CopySessioninDB(6, 5));
    QCOMPARE(contentOf(env, "COSTMAT", "CM_SESID", 6), contentOf(env, "COSTMAT", "CM_SESID", 5));
    QCOMPARE(contentOf(env, "TRAFFICTICKETS", "TT_SESID", 6), contentOf(env, "TRAFFICTICKETS", "TT_SESID", 5));

    // Copying again collides with the rows already there: nothing of the second copy stays.
    const auto before = snapshot(env);
    // A copy that fails leaves none of its rows behind. It logs one entry but shows no message;
    // the caller shows it.
    QVERIFY(!CopySessioninDB(6, 5));
    QCOMPARE(snapshot(env), before);
    QCOMPARE(env.ui.count("MsgBox"), 0); // the caller tells the user
    QCOMPARE(env.errLogEntries().size(), 1);
    QCOMPARE(env.errLogEntries().first().at(2), QStringLiteral("qorSession.CopySessioninDB([integer],[integer])"));
}

// --- Delete ------------------------------------------------------------------------------

void TestSessionCommands::deleteRemovesOneSessionEverywhere()
{
    TestEnv env;
    addSession(env, 5, "Doomed", QVariant());
    addSession(env, 6, "Kept", QVariant());
    fillSession(env, 5, 1);
    fillSession(env, 6, 2);
    // The base session gets rows too, so the test also proves that deleting 5 leaves session 1
    // alone.
    fillSession(env, 1, 3);
    QList<QVariantList> keptBefore;
    for (const QVariantList& r : snapshot(env))
        if (r.at(1).toInt() != 5)
            keptBefore << r;
    // Each of the 21 tables holds at least one row of session 5, so the total is 21 or more.
    QVERIFY(rowsOfSession(env, 5) > 20);

    // The id is given as text.
    QVERIFY(DeleteSessioninDB("5"));
    QCOMPARE(rowsOfSession(env, 5), 0);
    for (const auto& [table, sesColumn] : sessionTables())
        QVERIFY2(env.count(table, sesColumn + " = 5") == 0, qPrintable(table));
    QCOMPARE(snapshot(env), keptBefore);
    QCOMPARE(env.ui.count("MsgBox"), 0);
    QVERIFY(!gSessionConn.Connected());
}

void TestSessionCommands::deleteFailureLeavesTheDatabaseAsItWas()
{
    TestEnv env;
    addSession(env, 5, "Doomed", QVariant());
    fillSession(env, 5, 1);
    const auto before = snapshot(env);
    // Volumes are deleted late, after most tables.
    QVERIFY(env.exec("CREATE TEMP TRIGGER refuse_delete BEFORE DELETE ON TRAFFICVOLUME "
                     "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));

    QVERIFY(!DeleteSessioninDB("5"));
    QCOMPARE(snapshot(env), before);
    // The user sees message 1044, and one log entry names the procedure with its text argument.
    QCOMPARE(env.ui.messages(), QStringList{qorTrans::GetMessage(1044)});
    const auto log = env.errLogEntries();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().at(2), QStringLiteral("qorSession.DeleteSessioninDB([string])"));
    QVERIFY(!gSessionConn.Quiet());
}

void TestSessionCommands::deleteNeverTakesTheBaseSession()
{
    TestEnv env;
    fillSession(env, 1, 1);
    const auto before = snapshot(env);
    // The base session is refused even when its id is well formed, and so is text that is not a
    // number.
    QVERIFY(!DeleteSessioninDB("1"));
    QVERIFY(!DeleteSessioninDB("one"));
    QCOMPARE(snapshot(env), before);
    QCOMPARE(env.count("T_SESSION", "SE_ID = 1"), 1);
}

void TestSessionCommands::deleteCancelledLeavesTheSessionWhole_data()
{
    addCancelSteps();
}

void TestSessionCommands::deleteCancelledLeavesTheSessionWhole()
{
    QFETCH(int, cancelAt);
    TestEnv env;
    addSessionToCancel(env);
    const auto before = everything(env);
    env.ui.cancelAtStep = cancelAt;
    QList<QVariantList> atCancelling;
    watchCancelling(env, atCancelling);

    QVERIFY(!DeleteSessioninDB("5"));
    verifyCancelled(env, cancelAt, before, atCancelling);
    // A failed QCOMPARE inside verifyCancelled returns only from that helper, so this check stops
    // the test before the second delete.
    if (QTest::currentTestFailed())
        return;

    // Without a cancel the same delete goes through, step by step.
    env.ui.cancelAtStep = -1;
    QVERIFY(DeleteSessioninDB("5"));
    QCOMPARE(rowsOfSession(env, 5), 0);
    QCOMPARE(env.ui.progressSteps.size(), sessionTables().size() - 1 + 1);
    // Session 6's ticket, which has no data set, survives the delete of session 5.
    QCOMPARE(env.count("TRAFFICTICKETS", "TT_SESID = 6"), 1);
}

// --- Lists -------------------------------------------------------------------------------

void TestSessionCommands::listsShowWhatTheUserMaySee_data()
{
    QTest::addColumn<int>("user");
    QTest::addColumn<QStringList>("openList");
    QTest::addColumn<QStringList>("deleteList");
    // Newest first: P2 2024, P1 2023, Public 2022, Base 2020.
    QTest::newRow("user 1") << 1 << QStringList{"P1", "Public", "Base"} << QStringList{"P1", "Public"};
    QTest::newRow("user 2") << 2 << QStringList{"P2", "Public", "Base"} << QStringList{"P2", "Public"};
    QTest::newRow("user 3") << 3 << QStringList{"Public", "Base"} << QStringList{"Public"};
}

void TestSessionCommands::listsShowWhatTheUserMaySee()
{
    QFETCH(int, user);
    QFETCH(QStringList, openList);
    QFETCH(QStringList, deleteList);
    TestEnv env;
    // Dating the base session 2020 puts it last in the newest-first order.
    QVERIFY(env.exec("UPDATE T_SESSION SET SE_TIMESTAMP = '2020-01-01 00:00:00' WHERE SE_ID = 1"));
    addSession(env, 5, "Public", QVariant(), "2022-06-01 12:00:00");
    addSession(env, 6, "P1", 1, "2023-06-01 12:00:00");
    addSession(env, 7, "P2", 2, "2024-06-01 12:00:00");
    gUserID = user;
    QStringList shown;

    // OK is not given, so OpenSession answers -1 after the list was captured.
    playList(env, "frmOpenSession", false, 0, &shown);
    QCOMPARE(OpenSession(), -1);
    QStringList names;
    for (const QString& t : std::as_const(shown))
        names << t.left(36).trimmed();
    QCOMPARE(names, openList);

    playList(env, "frmDeleteSession", false, 0, &shown);
    QCOMPARE(DeleteSession(), -1);
    names.clear();
    for (const QString& t : std::as_const(shown))
        names << t.left(36).trimmed();
    QCOMPARE(names, deleteList);
    QVERIFY(gSessionList.isEmpty()); // nothing left over for the next opening
}

void TestSessionCommands::openReturnsTheChosenSession()
{
    TestEnv env;
    // Newest first, the list reads Newer (6), Older (5), Base (1).
    addSession(env, 5, "Older", QVariant(), "2022-01-01 00:00:00");
    addSession(env, 6, "Newer", QVariant(), "2023-01-01 00:00:00");
    QVERIFY(env.exec("UPDATE T_SESSION SET SE_TIMESTAMP = '2020-01-01 00:00:00' WHERE SE_ID = 1"));

    int selectedAtShow = -2;
    env.ui.formHandlers["frmOpenSession"] = [&](const QString&, const QVariantMap&) {
        selectedAtShow = gSelectedIndex;
        gDialogOK = true;
        // Row 1 is Older, so the command returns 5.
        gSelectedIndex = 1;
        return 1;
    };
    QCOMPARE(OpenSession(), 5);
    QCOMPARE(selectedAtShow, 0); // the first row is selected when the dialog opens

    playList(env, "frmOpenSession", true, 2);
    QCOMPARE(OpenSession(), 1); // the base session may be opened
    playList(env, "frmOpenSession", true, -1);
    QCOMPARE(OpenSession(), -1); // OK with nothing chosen is a cancel
    playList(env, "frmOpenSession", false, 0);
    QCOMPARE(OpenSession(), -1);
    // With no handler registered, the dialog returns without setting the globals.
    env.ui.formHandlers.remove("frmOpenSession");
    // A stale gDialogOK of true must still give -1, so the command clears it before showing the
    // dialog.
    gDialogOK = true; // left from before: a dialog that never answered is no OK
    QCOMPARE(OpenSession(), -1);

    // The delete list leaves out Base, so row 1 is again Older, id 5.
    playList(env, "frmDeleteSession", true, 1);
    QCOMPARE(DeleteSession(), 5);
    QCOMPARE(env.ui.count("MsgBox"), 0);
}

void TestSessionCommands::listTextsAreColumns()
{
    TestEnv env;
    QVERIFY(env.exec("UPDATE T_SESSION SET SE_TIMESTAMP = '2020-01-01 00:00:00' WHERE SE_ID = 1"));
    // The name is longer than the 36-character column. Its list text is the first 36 characters
    // followed directly by the tab, with no padding.
    const QString longName = "A name from an older file, longer than 36 characters";
    addSession(env, 5, longName, QVariant(), "2022-02-03 04:05:06");
    QStringList shown;
    playList(env, "frmOpenSession", false, 0, &shown);
    OpenSession();
    QCOMPARE(shown,
             (QStringList{longName.left(36) + "\t2022-02-03 04:05:06", listText("Base", "2020-01-01 00:00:00")}));
    // SessionListText builds the same text as listText.
    QCOMPARE(SessionListText("x", "t"), listText("x", "t"));
}

void TestSessionCommands::deleteWithNothingToDelete()
{
    TestEnv env;
    // The only session besides Base belongs to user 2. User 1's delete list is therefore empty,
    // and the command returns 0 without opening the dialog.
    addSession(env, 5, "Someone else's", 2);
    gUserID = 1;
    playList(env, "frmDeleteSession", true, 0);
    QCOMPARE(DeleteSession(), 0);
    QVERIFY(env.ui.forms().isEmpty());
}

void TestSessionCommands::openFailureIsToldAndKeepsTheSession()
{
    TestEnv env;
    addSession(env, 5, "Current", QVariant());
    gSessionID = 5;
    // The session list cannot be read, the sessions themselves still can.
    QVERIFY(env.exec("CREATE TEMP VIEW T_SESSION AS SELECT SE_ID FROM main.T_SESSION"));
    playList(env, "frmOpenSession", true, 0);
    // The list cannot be built, so no dialog opens, message 1059 is shown and the current session
    // 5 is returned.
    QCOMPARE(OpenSession(), 5);
    QVERIFY(env.ui.forms().isEmpty());
    QVERIFY(env.ui.messages().contains(qorTrans::GetMessage(1059)));
    QCOMPARE(env.errLogEntries().first().at(2), QStringLiteral("qorSession.OpenSession()"));

    // When the current session is gone as well, the base session is left.
    env.ui.clear();
    QVERIFY(env.exec("DROP VIEW temp.T_SESSION"));
    // The view now hides every id except 1, so session 5 can no longer be found.
    QVERIFY(env.exec("CREATE TEMP VIEW T_SESSION AS SELECT SE_ID FROM main.T_SESSION WHERE SE_ID = 1"));
    QCOMPARE(OpenSession(), 1);
    QVERIFY(env.ui.messages().contains(qorTrans::GetMessage(1059)));
}

// --- Exchange rate -------------------------------------------------------------------------

void TestSessionCommands::updateFXRate()
{
    TestEnv env;
    const int rates = env.count("FXRATE");
    // Year 0 is refused with message 1030, and no rate is written.
    QVERIFY(!UpdateFXRateInDB(999, 2.5, 901, 0));
    QCOMPARE(env.ui.messages(), QStringList{qorTrans::GetMessage(1030)});
    QCOMPARE(env.ui.events.last().title, QStringLiteral("TALVEN"));
    QCOMPARE(env.count("FXRATE"), rates);

    env.ui.clear();
    QVERIFY(UpdateFXRateInDB(999, 2.0000000000006, 901, 2020));
    QCOMPARE(env.count("FXRATE"), rates + 1);
    // A plain == is used here rather than QCOMPARE's fuzzy double comparison. It checks the exact
    // rounding to 12 decimals: 2.0000000000006 becomes 2.000000000001.
    QVERIFY(env.scalar("SELECT FX_RATE FROM FXRATE WHERE FX_COUNTRY = 901 AND FX_YEAR = 2020").toDouble() ==
            2.000000000001); // 12 decimals
    // A second write for the same country and year replaces the rate instead of adding a row.
    QVERIFY(UpdateFXRateInDB(1, 3.5, 901, 2020));
    QCOMPARE(env.count("FXRATE"), rates + 1);
    QCOMPARE(GetFXRate(901, 2020), 3.5);
    // A year with no stored rate reads as 1.0.
    QCOMPARE(GetFXRate(901, 2021), 1.0); // one rate per country and year
    QCOMPARE(env.ui.count("MsgBox"), 0);
    QVERIFY(!gSessionConn.Connected());
}

void TestSessionCommands::messagesOfTheCommandsExist()
{
    TestEnv env;
    // The text GetMessage gives for 999999 is the value that each listed message must differ from.
    const QString none = qorTrans::GetMessage(999999);
    QStringList texts;
    for (long id : {1030L, 1041L, 1042L, 1043L, 1044L, 1059L, 1109L}) {
        const QString text = qorTrans::GetMessage(id);
        QVERIFY2(text != none && !text.trimmed().isEmpty(), qPrintable(QString::number(id)));
        // No two of these ids may share a text, so each message can be told apart by its text.
        QVERIFY2(!texts.contains(text), qPrintable(QString::number(id)));
        texts << text;
    }
    // 1043 must carry the %1 placeholder that checkSessionName fills with the name.
    QVERIFY(qorTrans::GetMessage(1043).contains("%1"));
}

// Generates a main that runs every private slot under a QCoreApplication. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSessionCommands)
#include "tst_sessioncommands.moc"
