// The reference rows a new database starts with, and the loader of the data
// files they come from.

#include "TestEnv.h"
#include "cConn.h"
#include "qorDatabase.h"
#include "qorReferenceData.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

namespace {

// Every message id the program shows (1055 is a fixed text, not a row).
QList<int> shownMessageIds()
{
    // Counts ids 1000 to 1118 inclusive (119 ids), drops the 15 listed in `unused` and appends
    // 78342. That gives 105 ids, each of which must have a language-1 text.
    QList<int> ids;
    for (int id = 1000; id <= 1118; ++id) {
        // Static, so the list is built on the first call and reused by every loop pass and every
        // later call.
        static const QList<int> unused{1003, 1021, 1022, 1025, 1041, 1044, 1054, 1055,
                                       1059, 1070, 1073, 1074, 1075, 1094, 1098};
        if (!unused.contains(id))
            ids << id;
    }
    // 78342 lies outside the 1000 to 1999 message range. termIdsLeaveMessagesAlone expects it to
    // be the largest TE_ID of all.
    ids << 78342;
    return ids;
}

// Writes files (relative path -> text) under a folder.
void writeFiles(const QString& root, const QMap<QString, QString>& files)
{
    // Keys may hold subfolders such as "gui/a.tsv". Each value is written whole, as UTF-8.
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = QDir(root).filePath(it.key());
        // QFileInfo::path() is the folder part of the file path. mkpath also succeeds when the
        // folder is already there, so writing into the same folder again works.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        // WriteOnly truncates, so rewriting a file with a shorter text leaves none of the old text
        // behind. A failed QVERIFY returns only from this helper and marks the running test as
        // failed.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(it.value().toUtf8());
    }
}

// The minimal files every load needs besides the ones a case gives.
QMap<QString, QString> minimalFiles()
{
    // One row each for services, cost elements and countries. loadInto lets a case's file of the
    // same name replace any of these, as the "countries.tsv" rows of badDataStopsTheLoad do.
    return {{"services.tsv", "id\tname\n1\tUrban\n"},
            {"costelements.tsv", "id\tname\n1\tInternational transmission\n"},
            {"countries.tsv", "id\tiso2\tiso3\tcurrency\tname\n1\tCH\tCHE\tCHF\tSwitzerland\n"}};
}

// Loads `files` into a fresh in-memory database holding the schema.
bool loadInto(const QMap<QString, QString>& files, QString* error, QList<QVariantList>* terms = nullptr)
{
    // The temporary folder and its files are removed when `dir` goes out of scope, which is after
    // the load has read them.
    QTemporaryDir dir;
    // The case's files are laid over the minimal ones by key, so a given "services.tsv" replaces
    // the default rather than adding to it.
    QMap<QString, QString> all = minimalFiles();
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        all[it.key()] = it.value();
    writeFiles(dir.path(), all);
    // A fresh UUID per call gives each call its own connection name, and so its own empty
    // ":memory:" database. Repeated calls never reuse a connection.
    const QString conn = QUuid::createUuid().toString();
    bool ok = false;
    {
        // This handle lives in an inner scope so that it and the query are gone before
        // removeDatabase runs; Qt warns when a connection is removed while still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", conn);
        db.setDatabaseName(":memory:");
        db.open();
        // The reference data loads only if the schema script succeeded. Whichever of the two fails
        // leaves its message in `error`.
        ok = qorDatabase::RunScript(db, qorDatabase::ReadResourceText(":/data/schema.sql"), error) &&
             qorReferenceData::Load(db, dir.path(), error);
        // `terms` is read even after a failed load. It holds only GUI rows, in id order, as [id,
        // key, index, text].
        if (terms) {
            QSqlQuery q(db);
            q.exec("SELECT TE_ID, TE_GUI, TE_INDEX, TE_TERM FROM TERM WHERE TE_COMMENT = 'GUI' ORDER BY TE_ID");
            while (q.next())
                *terms << QVariantList{q.value(0), q.value(1), q.value(2), q.value(3)};
        }
        db.close();
    }
    // Runs outside the scope above, after every QSqlDatabase copy of this connection is destroyed.
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

// An in-memory database holding the schema, open for a test's scope.
class MemoryDb {
public:
    // Same setup as loadInto, but the connection stays open until the object is destroyed, so one
    // test can load, edit and sync the same database. A failed schema script is only warned about;
    // the test's own checks then fail.
    MemoryDb() : m_name(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", m_name);
        db.setDatabaseName(":memory:");
        db.open();
        QString error;
        if (!qorDatabase::RunScript(db, qorDatabase::ReadResourceText(":/data/schema.sql"), &error))
            qWarning("MemoryDb: %s", qPrintable(error));
    }
    // The handle is again scoped so it is released before removeDatabase.
    ~MemoryDb()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // Passing false fetches the existing connection without opening it again.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    bool script(const QString& sql) const
    {
        QSqlDatabase d = db();
        QString error;
        const bool ok = qorDatabase::RunScript(d, sql, &error);
        if (!ok)
            qWarning("MemoryDb::script: %s", qPrintable(error));
        return ok;
    }
    // Each row becomes one list of all its columns. If the query fails, a warning names the SQL
    // and the result is empty, because next() then yields nothing.
    QList<QVariantList> rows(const QString& sql) const
    {
        QList<QVariantList> out;
        QSqlQuery q(db());
        if (!q.exec(sql))
            qWarning("MemoryDb::rows: %s", qPrintable(sql));
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            out << row;
        }
        return out;
    }
    // Returns the first column of the first row, or an invalid QVariant when there are no rows. So
    // toInt() gives 0 and isNull() is true for an absent text, as text(2003, 1) relies on.
    QVariant scalar(const QString& sql) const
    {
        const auto r = rows(sql);
        return r.isEmpty() ? QVariant() : r.first().first();
    }

private:
    // Connection name; a UUID string, so any number of MemoryDb objects can coexist.
    QString m_name;
};

} // namespace

// The slots up to sharedKeysAreThere check the rows a TestEnv database holds. The slots from
// tsvParsing on write their own files into temporary folders and call the loader directly.
class TestRefData : public QObject {
    Q_OBJECT
private slots:
    void everyShownMessageHasAText();
    void messageKeysAreUnique();
    void servicesAndCostElementsHaveNames();
    void countriesHaveNamesCodesAndCurrencies();
    void costRepartitionMatrix();
    void baseSessionAndFirstLogin();
    void termIdsLeaveMessagesAlone();
    void sharedKeysAreThere();

    void tsvParsing();
    void guiFilesGetIdsInFileOrder();
    void badDataStopsTheLoad_data();
    void badDataStopsTheLoad();
    void syncAddsWhatIsMissingAndChangesNothing();
    void refreshRunsOnlyWhenTheFilesChanged();
    void syncNumbersNewTextsAfterWhatItAdded();
    void syncReplacesOnlyUneditedSupersededTexts();
    void refusedWriteNamesNoRow();
    void shippedSupersededTextReachesAnOldDatabase_data();
    void shippedSupersededTextReachesAnOldDatabase();
};

// Every id is checked before failing, so one run names all messages whose language-1 text is
// absent or blank after trimming.
void TestRefData::everyShownMessageHasAText()
{
    TestEnv env;
    QStringList missing;
    for (int id : shownMessageIds()) {
        const QVariant text = env.scalar("SELECT TE_TERM FROM TERM WHERE TE_ID = ? AND TE_LANGID = 1", {id});
        if (text.isNull() || text.toString().trimmed().isEmpty())
            missing << QString::number(id);
    }
    QVERIFY2(missing.isEmpty(), qPrintable("No text for messages " + missing.join(", ")));
    // The texts that the program fills in have their placeholders.
    const QList<QPair<int, QString>> filled{{1000, "%1"}, {1006, "%3"}, {1008, "%1"}, {1014, "%2"}, {1043, "%2"},
                                            {1048, "%1"}, {1049, "%1"}, {1057, "%1"}, {1069, "%1"}, {1082, "%1"},
                                            {1116, "%4"}, {1117, "%3"}, {1118, "%2"}};
    // Only the listed mark is checked for each id: for example, 1116 must hold "%4", while its
    // lower marks are not looked for.
    for (const auto& [id, mark] : filled)
        QVERIFY2(
            env.scalar("SELECT TE_TERM FROM TERM WHERE TE_ID = ? AND TE_LANGID = 1", {id}).toString().contains(mark),
            qPrintable(QString::number(id)));
}

void TestRefData::messageKeysAreUnique()
{
    // Keys are grouped with COLLATE NOCASE, so "cmdOK" and "cmdok" count as one key. This matches
    // the loader refusing such a pair with two texts ("one key, two texts").
    TestEnv env;
    // The term editor's synchronisation matches rows by (TE_GUI, TE_INDEX):
    // no two rows of a language may share one.
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM (SELECT TE_GUI, TE_INDEX FROM TERM WHERE TE_LANGID = 1 "
                        "GROUP BY TE_GUI COLLATE NOCASE, TE_INDEX HAVING COUNT(*) > 1)")
                 .toInt(),
             0);
    // A row without a key could not be matched by key at all.
    QCOMPARE(env.count("TERM", "TE_GUI IS NULL OR TE_GUI = ''"), 0);
    // A message's key is "MSG" followed by its id: 1040 has MSG1040.
    QCOMPARE(env.scalar("SELECT TE_GUI FROM TERM WHERE TE_ID = 1040").toString(), QStringLiteral("MSG1040"));
}

void TestRefData::servicesAndCostElementsHaveNames()
{
    TestEnv env;
    // LEFT JOIN keeps a service whose name row is absent, so it fails the blank check below
    // instead of silently shrinking the count.
    const auto services = env.rows("SELECT SR_ID, TE_TERM FROM SERVICE LEFT JOIN TERM ON TE_ID = SR_TERMID "
                                   "AND TE_LANGID = 1 ORDER BY SR_ID");
    // Exactly 22 services, and the loop requires their ids to run 1 to 22 with no gap.
    QCOMPARE(services.size(), 22);
    for (int i = 0; i < 22; ++i) {
        QCOMPARE(services[i][0].toInt(), i + 1);
        QVERIFY2(!services[i][1].toString().trimmed().isEmpty(), qPrintable(QString::number(i + 1)));
    }
    // Service names are looked up by their text: each names one service.
    QCOMPARE(env.scalar("SELECT COUNT(DISTINCT TE_TERM) FROM TERM INNER JOIN SERVICE ON TE_ID = SR_TERMID "
                        "WHERE TE_LANGID = 1")
                 .toInt(),
             22);
    // 17 to 22 are the network elements 1 to 6: the same names.
    QCOMPARE(env.rows("SELECT t1.TE_TERM, t2.TE_TERM FROM SERVICE INNER JOIN TERM t1 ON t1.TE_ID = SR_TERMID "
                      "INNER JOIN COSTELEMENTS ON CE_ID = SR_ID - 16 INNER JOIN TERM t2 ON t2.TE_ID = CE_TERMID "
                      "WHERE SR_ID > 16 AND t1.TE_LANGID = 1 AND t2.TE_LANGID = 1 AND t1.TE_TERM = t2.TE_TERM")
                 .size(),
             6);

    // The same checks for the 14 cost elements, ids 1 to 14.
    const auto elements = env.rows("SELECT CE_ID, TE_TERM FROM COSTELEMENTS LEFT JOIN TERM ON TE_ID = CE_TERMID "
                                   "AND TE_LANGID = 1 ORDER BY CE_ID");
    QCOMPARE(elements.size(), 14);
    for (int i = 0; i < 14; ++i) {
        QCOMPARE(elements[i][0].toInt(), i + 1);
        QVERIFY2(!elements[i][1].toString().trimmed().isEmpty(), qPrintable(QString::number(i + 1)));
    }
}

void TestRefData::countriesHaveNamesCodesAndCurrencies()
{
    TestEnv env;
    const auto rows = env.rows("SELECT CO_ID, CO_ISOID, CO_ISO3, CO_CCYISO, TE_TERM, TE_GUI, TE_COMMENT "
                               "FROM COUNTRY LEFT JOIN TERM ON TE_ID = CO_NAMEID AND TE_LANGID = 1");
    // More than 240 countries. Each must pass every check in the loop, and `what` (the two-letter
    // code) names the failing one.
    QVERIFY(rows.size() > 240);
    // Anchored patterns: exactly two or three capital letters, so "C" or "che" fail.
    const QRegularExpression two("^[A-Z]{2}$"), three("^[A-Z]{3}$");
    for (const QVariantList& r : rows) {
        const QString what = r[1].toString();
        QVERIFY2(two.match(r[1].toString()).hasMatch(), qPrintable(what));
        QVERIFY2(three.match(r[2].toString()).hasMatch(), qPrintable(what));
        QVERIFY2(three.match(r[3].toString()).hasMatch(), qPrintable(what));
        QVERIFY2(!r[4].toString().trimmed().isEmpty(), qPrintable(what));
        // A country's name key is "cntr" plus its two-letter code, such as cntrCH, with the
        // comment COUNTRY.
        QCOMPARE(r[5].toString(), "cntr" + r[1].toString());
        QCOMPARE(r[6].toString(), QStringLiteral("COUNTRY"));
    }
    // As many distinct two-letter codes as rows, so no code appears twice.
    QCOMPARE(env.scalar("SELECT COUNT(DISTINCT CO_ISOID) FROM COUNTRY").toInt(), rows.size());
    QCOMPARE(env.rows("SELECT CO_ISO3, CO_CCYISO, TE_TERM FROM COUNTRY INNER JOIN TERM ON TE_ID = CO_NAMEID "
                      "WHERE CO_ISOID = 'JP' AND TE_LANGID = 1"),
             (QList<QVariantList>{{"JPN", "JPY", "Japan"}}));
    // No country without a telephone network of its own to cost.
    QCOMPARE(env.count("COUNTRY", "CO_ISOID = 'AQ'"), 0);
    // A new database starts with no exchange rates.
    QCOMPARE(env.count("FXRATE"), 0);
}

void TestRefData::costRepartitionMatrix()
{
    TestEnv env;
    // Column positions in this SELECT are used below as element numbers. 0 is the service; 1 to 5
    // are international transmission and switching, national transmission and switching, and
    // network access; 14 is inefficiency.
    const auto rows = env.rows("SELECT CRM_SERVID, CRM_INTTRANS, CRM_INTSWITCH, CRM_NATTRAN, CRM_NATSWITCH, "
                               "CRM_NETACC, CRM_INVCAPCST, CRM_OTCOMCST, CRM_SPECINT, CRM_SPECFARINT, "
                               "CRM_SPECLOCCLI, CRM_SPECINTIN, CRM_ICXOUT, CRM_LOCOP, CRM_INEFCST "
                               "FROM COSTREPMAT ORDER BY CRM_SERVID");
    // Sixteen rows, and the loop requires their service ids to be 1 to 16 in order. That is what
    // lets rows[s - 1] stand for service s.
    QCOMPARE(rows.size(), 16);
    for (int s = 1; s <= 16; ++s) {
        const QVariantList& r = rows[s - 1];
        QCOMPARE(r[0].toInt(), s);
        // Columns 1 to 14 must all be present and not negative. A failure names service/column,
        // such as "3/5".
        for (int c = 1; c <= 14; ++c)
            QVERIFY2(!r[c].isNull() && r[c].toDouble() >= 0, qPrintable(QStringLiteral("%1/%2").arg(s).arg(c)));
        // Inefficiency is spread over every service.
        QCOMPARE(r[14].toDouble(), 1.0);
    }
    // The network elements whose unit costs services 1 to 3 carry.
    const QList<QList<int>> carried{{4, 5}, {3, 4, 5}, {1, 2, 3, 4, 5}};
    // Element numbers are the SELECT positions. Service 1 must carry national switching (4) and
    // network access (5); service 3 must carry elements 3 to 5; and so on.
    for (int s = 1; s <= 3; ++s)
        for (int e : carried[s - 1])
            QVERIFY2(rows[s - 1][e].toDouble() > 0, qPrintable(QStringLiteral("service %1, element %2").arg(s).arg(e)));
    // National transmission of services 3, 4 and 13 is scaled by a percentage.
    for (int s : {3, 4, 13})
        QCOMPARE(rows[s - 1][3].toDouble(), 1.0);
    // Row ids follow the services as well: readers by position get service order.
    QCOMPARE(env.scalar("SELECT GROUP_CONCAT(CRM_SERVID) FROM (SELECT CRM_SERVID FROM COSTREPMAT ORDER BY CRM_ID)")
                 .toString(),
             QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"));
    // The weights are real numbers: a division by them is never an integer one.
    QCOMPARE(env.scalar("SELECT CRM_NETACC / 4 FROM COSTREPMAT WHERE CRM_SERVID = 1").toDouble(), 0.5);
}

void TestRefData::baseSessionAndFirstLogin()
{
    TestEnv env;
    // Session 1 is the base session: no UID, the current year, accountancy 2, GCC 1.0, status 0,
    // and Switzerland as its country.
    const auto base = env.rows("SELECT SE_NAME, SE_UID, SE_YEAR, SE_ACCOUNTANCY, SE_GCC, SE_STATUS, CO_ISOID "
                               "FROM T_SESSION INNER JOIN COUNTRY ON CO_ID = SE_COUNTRYID WHERE SE_ID = 1");
    QCOMPARE(base.size(), 1);
    QCOMPARE(base[0][0].toString(), QStringLiteral("Base"));
    QVERIFY(base[0][1].isNull());
    QCOMPARE(base[0][2].toInt(), QDate::currentDate().year());
    QCOMPARE(base[0][3].toInt(), 2);
    QCOMPARE(base[0][4].toDouble(), 1.0);
    QCOMPARE(base[0][5].toInt(), 0);
    QCOMPARE(base[0][6].toString(), QStringLiteral("CH"));
    // One admin user, id 1, with both the admin and the responsible flag set.
    QCOMPARE(env.rows("SELECT U_ID, U_ADMIN, U_RESPONSIBLE FROM USERS WHERE U_NAME = 'admin'"),
             (QList<QVariantList>{{1, 1, 1}}));
    // The only language is English with id 1, which is why every query here filters on TE_LANGID =
    // 1.
    QCOMPARE(env.rows("SELECT LA_ID, LA_NAME FROM LANG"), (QList<QVariantList>{{1, "English"}}));
}

void TestRefData::termIdsLeaveMessagesAlone()
{
    // The id ranges by kind: messages 1000 to 1999, country names 2001 to 9999, GUI texts 10001 to
    // 78341, and 78342 on top.
    TestEnv env;
    // Ids 1000 to 1999 are messages only; the largest id is the Yes/No title,
    // so "largest plus 1" never lands on a message.
    QCOMPARE(env.count("TERM", "TE_ID BETWEEN 1000 AND 1999 AND TE_COMMENT <> 'MSG'"), 0);
    QCOMPARE(env.scalar("SELECT MAX(TE_ID) FROM TERM").toInt(), 78342);
    QCOMPARE(env.count("TERM", "TE_COMMENT = 'GUI' AND (TE_ID < 10001 OR TE_ID > 78341)"), 0);
    // Country names stay inside 2001 to 9999, so they never reach the GUI range.
    QCOMPARE(env.count("TERM", "TE_COMMENT = 'COUNTRY' AND (TE_ID < 2001 OR TE_ID > 9999)"), 0);
    // A new database holds texts in language 1 only.
    QCOMPARE(env.count("TERM", "TE_LANGID <> 1"), 0);
}

void TestRefData::sharedKeysAreThere()
{
    TestEnv env;
    // Keys shared by several texts: txtMethod must have indices 0 to 3 once each.
    for (int i = 0; i <= 3; ++i)
        QCOMPARE(env.count("TERM", QStringLiteral("TE_GUI = 'txtMethod' AND TE_INDEX = %1 AND TE_LANGID = 1").arg(i)),
                 1);
    // optCEAcc must have indices 1 and 2 once each.
    for (int i = 1; i <= 2; ++i)
        QCOMPARE(env.count("TERM", QStringLiteral("TE_GUI = 'optCEAcc' AND TE_INDEX = %1 AND TE_LANGID = 1").arg(i)),
                 1);
}

void TestRefData::tsvParsing()
{
    qorReferenceData::TsvFile f;
    QString error;
    // The input lines are: 1 a note, 2 blank, 3 header (with CRLF and spaces around "a"), 4 a row
    // with an escaped \n, 5 a note, 6 a row with one field, 7 a row with two empty fields. The
    // trailing newline adds no row.
    QVERIFY(qorReferenceData::ParseTsv("x.tsv", "# a note\r\n\r\n a \tb\tc\r\n1\ttwo\\nlines\n# skipped\n2\n3\t\t\n",
                                       &f, &error));
    // Header cells are trimmed: " a " becomes "a".
    QCOMPARE(f.header, (QStringList{"a", "b", "c"}));
    QCOMPARE(f.rows.size(), 3);
    QCOMPARE(f.rows[0], (QStringList{"1", "two\\nlines"})); // unescaped by the loader, per field
    QCOMPARE(f.rows[1], QStringList{"2"});
    // `lines` holds the 1-based file line of each row, skipping notes and blanks: 4, 6, 7.
    QCOMPARE(f.lines, (QList<int>{4, 6, 7}));

    QVERIFY(!qorReferenceData::ParseTsv("y.tsv", "a\tb\n1\t2\t3\n", &f, &error));
    QVERIFY(error.startsWith("y.tsv:2:"));
    // A file of only notes has no header and is refused.
    QVERIFY(!qorReferenceData::ParseTsv("z.tsv", "# only a note\n", &f, &error));

    // Traced: "\n" becomes a newline and "\t" a tab. "\\" becomes one backslash, so the following
    // n stays a letter, and an unknown escape "\x" is kept as written.
    QCOMPARE(qorReferenceData::Unescape("a\\nb\\tc\\\\n\\x"), QStringLiteral("a\nb\tc\\n\\x"));
}

void TestRefData::guiFilesGetIdsInFileOrder()
{
    QString error;
    QList<QVariantList> terms;
    // a.tsv has its columns in another order than b.tsv, and columns are matched by header name.
    // b.tsv's blank index on lblB must come out as 0.
    QVERIFY2(loadInto({{"gui/b.tsv", "gui\tindex\ttext\nlblB\t\tB\ncmdOK\t0\tOK\n"},
                       {"gui/a.tsv", "text\tgui\tindex\nA\tlblA\t0\n\toptA\t2\nOK\tCMDok\t0\n"}},
                      &error, &terms),
             qPrintable(error));
    // a.tsv before b.tsv; the empty text is one blank; the key two files
    // share with one text is stored once.
    QCOMPARE(
        terms,
        (QList<QVariantList>{
            {10001, "lblA", 0, "A"}, {10002, "optA", 2, " "}, {10003, "CMDok", 0, "OK"}, {10004, "lblB", 0, "B"}}));
}

// Each case gives one file, laid over the minimal ones, and a piece the load error must contain. A
// "file:2:" piece names the first data row after the header.
void TestRefData::badDataStopsTheLoad_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    // 2500 lies outside the message range 1000 to 1999 and is refused at its line.
    QTest::newRow("message id out of range") << "messages/x.tsv"
                                             << "id\ttext\n2500\tHello\n"
                                             << "messages/x.tsv:2:";
    // A text of one blank counts as no text.
    QTest::newRow("message without text") << "messages/x.tsv"
                                          << "id\ttext\n1001\t \n"
                                          << "message 1001 has no text";
    QTest::newRow("message twice") << "messages/x.tsv"
                                   << "id\ttext\n1001\tA\n1001\tB\n"
                                   << "already in";
    // A messages file needs a column named "text"; "message" is not accepted.
    QTest::newRow("header without text") << "messages/x.tsv"
                                         << "id\tmessage\n1001\tA\n"
                                         << "no column \"text\"";
    // Keys are compared without case, so cmdok repeats cmdOK. With a different text this is
    // refused, and the error names both lines.
    QTest::newRow("one key, two texts") << "gui/z.tsv"
                                        << "gui\tindex\ttext\ncmdOK\t0\tOk\ncmdok\t0\tOkay\n"
                                        << "gui/z.tsv:3: cmdok (0) already has the text \"Ok\" at gui/z.tsv:2";
    // An index may not be negative.
    QTest::newRow("negative index") << "gui/z.tsv"
                                    << "gui\tindex\ttext\nlblA\t-1\tA\n"
                                    << "gui/z.tsv:2:";
    // A file under tables/ is named after its table, so NOPE.tsv needs a table NOPE.
    QTest::newRow("unknown table") << "tables/NOPE.tsv"
                                   << "A\n1\n"
                                   << "there is no table NOPE";
    QTest::newRow("unknown column") << "tables/FXRATE.tsv"
                                    << "FX_COUNTRY\tFX_WHEN\n1\t2\n"
                                    << "has no column \"FX_WHEN\"";
    QTest::newRow("table row refused") << "tables/FXRATE.tsv"
                                       << "FX_COUNTRY\tFX_YEAR\tFX_RATE\n1\t2000\t1\n1\t2000\t2\n"
                                       << "tables/FXRATE.tsv:3:";
    // "C" is not a two-letter code.
    QTest::newRow("bad country code") << "countries.tsv"
                                      << "id\tiso2\tiso3\tcurrency\tname\n1\tC\tCHE\tCHF\tX\n"
                                      << "countries.tsv:2:";
    QTest::newRow("country code twice") << "countries.tsv"
                                        << "id\tiso2\tiso3\tcurrency\tname\n1\tCH\tCHE\tCHF\tX\n2\tCH\tCHE\tCHF\tY\n"
                                        << "listed twice";
    // A superseded text must belong to a key the other files ship. The blank index is read as 0,
    // as the "(0)" in the error shows.
    QTest::newRow("superseded key not shipped") << "superseded.tsv"
                                                << "gui\tindex\ttext\nMSG1999\t\tOld\n"
                                                << "superseded.tsv:2: MSG1999 (0) is not a text of the other files";
    // An earlier text equal to the current shipped one is refused.
    QTest::newRow("superseded text is the current one") << "superseded.tsv"
                                                        << "gui\tindex\ttext\ncntrCH\t0\tSwitzerland\n"
                                                        << "superseded.tsv:2: cntrCH (0): the earlier text is the one";
    QTest::newRow("superseded without text") << "superseded.tsv"
                                             << "gui\tindex\ttext\nSRV1\t\t\n"
                                             << "superseded.tsv:2: SRV1 (0) has no earlier text";
    QTest::newRow("service without name") << "services.tsv"
                                          << "id\tname\n1\t\n"
                                          << "id 1 has no name";
}

// The load must fail, and its error must contain the expected piece. On a mismatch the actual
// error is printed.
void TestRefData::badDataStopsTheLoad()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(QString, error);
    QString actual;
    QVERIFY(!loadInto({{file, text}}, &actual));
    QVERIFY2(actual.contains(error), qPrintable(actual));
}

// Sync adds what the files have and the database lacks, and changes nothing already present. That
// includes texts users edited and shipped texts the new files reword.
void TestRefData::syncAddsWhatIsMissingAndChangesNothing()
{
    QTemporaryDir dir;
    QMap<QString, QString> files = minimalFiles();
    files["messages/a.tsv"] = "id\ttext\n1500\tShipped text\n";
    files["gui/frmX.tsv"] = "gui\tindex\ttext\nfrmX\t0\tForm X\nlblA\t0\tLabel A\n";
    files["tables/COSTREPMAT.tsv"] = "CRM_ID\tCRM_SERVID\tCRM_NETACC\n1\t1\t2\n";
    writeFiles(dir.path(), files);
    MemoryDb m;
    QSqlDatabase db = m.db();
    QString error;
    QVERIFY2(qorReferenceData::Load(db, dir.path(), &error), qPrintable(error));
    // What users did since: an edited text, a language made by the term
    // editor (a blank per text) with a translation, a text the term editor
    // added with the largest id plus 1.
    QVERIFY(m.script("UPDATE TERM SET TE_TERM = 'Edited' WHERE TE_ID = 1500;"
                     "INSERT INTO LANG (LA_ID, LA_NAME) VALUES (1, 'English'), (2, 'Deutsch');"
                     "INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX, TE_COMMENT) "
                     "  SELECT TE_ID, 2, TE_GUI, ' ', TE_INDEX, TE_COMMENT FROM TERM WHERE TE_LANGID = 1;"
                     "UPDATE TERM SET TE_TERM = 'Etikett A' WHERE TE_GUI = 'lblA' AND TE_LANGID = 2;"
                     "INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX, TE_COMMENT) "
                     "  VALUES (90000, 1, 'txtOwn', 'Own', 0, 'GUI')"));

    // The next build ships changed texts, and new ones.
    files["messages/a.tsv"] = "id\ttext\n1500\tChanged text\n1501\tNew message\n";
    // The new files reword frmX and add LBLb with index 3.
    files["gui/frmX.tsv"] = "gui\tindex\ttext\nfrmX\t0\tForm X renamed\nlblA\t0\tLabel A\nLBLb\t3\tLabel B\n";
    // Service 1 is renamed and service 2 added.
    files["services.tsv"] = "id\tname\n1\tUrban changed\n2\tInterurban\n";
    // COSTREPMAT row 1 changes and row 2 is new.
    files["tables/COSTREPMAT.tsv"] = "CRM_ID\tCRM_SERVID\tCRM_NETACC\n1\t1\t5\n2\t2\t1\n";
    // Switzerland is renamed, and Germany and France are new.
    files["countries.tsv"] = "id\tiso2\tiso3\tcurrency\tname\n1\tCH\tCHE\tCHF\tSchweiz\n"
                             "2\tDE\tDEU\tEUR\tGermany\n3\tFR\tFRA\tEUR\tFrance\n";
    writeFiles(dir.path(), files);
    // The server sent France under an id of its own.
    QVERIFY(m.script("INSERT INTO COUNTRY (CO_ID, CO_ISOID, CO_NAMEID, CO_CCYISO) VALUES (7, 'FR', 90001, 'EUR');"
                     "INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_COMMENT) "
                     "  VALUES (90001, 1, 'cntrFR', 'France', 'COUNTRY')"));

    // Starts at -1 so a Sync that never sets the count fails the compare below.
    int added = -1;
    QVERIFY2(qorReferenceData::Sync(db, dir.path(), &added, &error), qPrintable(error));
    auto text = [&](qint64 id, int lang) {
        return m.scalar(QString("SELECT TE_TERM FROM TERM WHERE TE_ID = %1 AND TE_LANGID = %2").arg(id).arg(lang));
    };
    // Nothing that was there changed.
    QCOMPARE(text(1500, 1).toString(), QStringLiteral("Edited"));
    // The shipped rewording of frmX did not reach the database.
    QCOMPARE(m.scalar("SELECT TE_TERM FROM TERM WHERE TE_GUI = 'frmX' AND TE_LANGID = 1").toString(),
             QStringLiteral("Form X"));
    QCOMPARE(m.scalar("SELECT TE_TERM FROM TERM WHERE TE_GUI = 'lblA' AND TE_LANGID = 2").toString(),
             QStringLiteral("Etikett A"));
    // Service 1's name has id 101; service 2's below has 102.
    QCOMPARE(text(101, 1).toString(), QStringLiteral("Urban"));
    // Switzerland's name keeps id 2001 and its first text.
    QCOMPARE(text(2001, 1).toString(), QStringLiteral("Switzerland"));
    // Row 1 keeps its old weight of 2.
    QCOMPARE(m.scalar("SELECT CRM_NETACC FROM COSTREPMAT WHERE CRM_ID = 1").toDouble(), 2.0);
    // What was missing is there, with a blank in the other language.
    QCOMPARE(text(1501, 1).toString(), QStringLiteral("New message"));
    // A text added while two languages exist gets a row in each, the second holding one blank.
    QCOMPARE(text(1501, 2).toString(), QStringLiteral(" "));
    // LBLb takes 90002: the largest id was France's 90001, so 90001 plus 1. It keeps the file's
    // spelling and index.
    QCOMPARE(m.rows("SELECT TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX, TE_COMMENT FROM TERM WHERE TE_GUI = 'lblB' "
                    "ORDER BY TE_LANGID"),
             (QList<QVariantList>{{90002, 1, "LBLb", "Label B", 3, "GUI"}, {90002, 2, "LBLb", " ", 3, "GUI"}}));
    // The new service's name id is 102, following service 1's 101.
    QCOMPARE(m.rows("SELECT SR_TERMID FROM SERVICE WHERE SR_ID = 2"), (QList<QVariantList>{{102}}));
    QCOMPARE(text(102, 1).toString(), QStringLiteral("Interurban"));
    QCOMPARE(text(102, 2).toString(), QStringLiteral(" "));
    // The new COSTREPMAT row 2 is added with the file's values.
    QCOMPARE(m.rows("SELECT CRM_SERVID, CRM_NETACC FROM COSTREPMAT WHERE CRM_ID = 2"), (QList<QVariantList>{{2, 1.0}}));
    // France already exists under the server's id and name 90001. It is matched by its code and
    // not added again, so only Germany is new.
    QCOMPARE(m.rows("SELECT CO_ISOID, CO_NAMEID FROM COUNTRY ORDER BY CO_ID"),
             (QList<QVariantList>{{"CH", 2001}, {"DE", 2002}, {"FR", 90001}}));
    // Germany's name takes 2002, with a blank in language 2.
    QCOMPARE(text(2002, 2).toString(), QStringLiteral(" "));
    // No row 2003: France's file name was not added.
    QVERIFY(text(2003, 1).isNull());
    // 1501, lblB, service 2's name and Germany's, each in two languages;
    // the SERVICE, COSTREPMAT and COUNTRY rows.
    QCOMPARE(added, 11);

    // A second run finds nothing to add.
    QVERIFY(qorReferenceData::Sync(db, dir.path(), &added, &error));
    // Everything in the files is now present, so nothing is added.
    QCOMPARE(added, 0);
}

// Refresh compares the stored fingerprint with one computed from the files, and syncs only when
// they differ.
void TestRefData::refreshRunsOnlyWhenTheFilesChanged()
{
    QTemporaryDir dir;
    QMap<QString, QString> files = minimalFiles();
    files["messages/a.tsv"] = "id\ttext\n1500\tOne\n";
    writeFiles(dir.path(), files);
    MemoryDb m;
    QSqlDatabase db = m.db();
    QString error;
    QVERIFY(qorReferenceData::Load(db, dir.path(), &error));
    // Stores the fingerprint of the files just loaded, so the first Refresh below finds a match.
    QVERIFY(qorReferenceData::WriteFingerprint(db, dir.path(), &error));

    qorReferenceData::RefreshReport report;
    QVERIFY(qorReferenceData::Refresh(db, dir.path(), &report, &error));
    QVERIFY(report.fingerprintMatched);
    QCOMPARE(report.rowsAdded, 0);

    files["messages/a.tsv"] = "id\ttext\n1500\tOne\n1501\tTwo\n";
    writeFiles(dir.path(), files);
    // Computed right after the change, to compare with what Refresh stores under DBINFO key
    // REFERENCE.
    const QString changed = qorReferenceData::Fingerprint(dir.path());
    QVERIFY(qorReferenceData::Refresh(db, dir.path(), &report, &error));
    QVERIFY(!report.fingerprintMatched);
    // The one added row is message 1501.
    QCOMPARE(report.rowsAdded, 1);
    QCOMPARE(m.scalar("SELECT DI_VALUE FROM DBINFO WHERE DI_KEY = 'REFERENCE'").toString(), changed);
    QVERIFY(qorReferenceData::Refresh(db, dir.path(), &report, &error));
    QVERIFY(report.fingerprintMatched);

    // Whole or not at all: a bad file after a good one adds nothing and
    // keeps the old fingerprint, so the next start tries again.
    files["messages/a.tsv"] = "id\ttext\n1500\tOne\n1501\tTwo\n1502\tThree\n";
    files["gui/z.tsv"] = "gui\tindex\ttext\ncmdOK\t0\tOk\ncmdOK\t0\tOkay\n";
    writeFiles(dir.path(), files);
    // The good messages file is read along with the bad one. Row 1502 must still not land, and the
    // stored fingerprint must remain `changed`.
    QVERIFY(!qorReferenceData::Refresh(db, dir.path(), &report, &error));
    QVERIFY2(error.contains("gui/z.tsv:3:"), qPrintable(error));
    QCOMPARE(m.scalar("SELECT COUNT(*) FROM TERM WHERE TE_ID = 1502").toInt(), 0);
    QCOMPARE(m.scalar("SELECT DI_VALUE FROM DBINFO WHERE DI_KEY = 'REFERENCE'").toString(), changed);
}

// New text ids are numbered after every row the same sync has added, not just after the largest id
// found before it.
void TestRefData::syncNumbersNewTextsAfterWhatItAdded()
{
    QTemporaryDir dir;
    QMap<QString, QString> files = minimalFiles();
    writeFiles(dir.path(), files);
    MemoryDb m;
    QSqlDatabase db = m.db();
    QString error;
    QVERIFY(qorReferenceData::Load(db, dir.path(), &error));
    // After the minimal files, the largest id is Switzerland's name, 2001.
    QCOMPARE(m.scalar("SELECT MAX(TE_ID) FROM TERM").toInt(), 2001);
    // A new country's name takes 2002, the largest id: the new text after it
    // must not land on it.
    files["countries.tsv"] += "2\tDE\tDEU\tEUR\tGermany\n";
    // frmNew must take 2003, after Germany's 2002 added in the same run.
    files["gui/frmNew.tsv"] = "gui\tindex\ttext\nfrmNew\t0\tNew form\n";
    writeFiles(dir.path(), files);
    int added = 0;
    QVERIFY2(qorReferenceData::Sync(db, dir.path(), &added, &error), qPrintable(error));
    QCOMPARE(m.rows("SELECT TE_ID, TE_GUI FROM TERM WHERE TE_ID > 2001 ORDER BY TE_ID"),
             (QList<QVariantList>{{2002, "cntrDE"}, {2003, "frmNew"}}));
}

// A text listed in superseded.tsv is replaced by the current shipped one only where the stored
// text still equals an earlier wording.
void TestRefData::syncReplacesOnlyUneditedSupersededTexts()
{
    QTemporaryDir dir;
    QMap<QString, QString> files = minimalFiles();
    files["messages/a.tsv"] = "id\ttext\n1500\tFirst wording\n1501\tOther\n";
    files["gui/frmX.tsv"] = "gui\tindex\ttext\nlblA\t2\tLabel A\n";
    writeFiles(dir.path(), files);
    MemoryDb m;
    QSqlDatabase db = m.db();
    QString error;
    QVERIFY2(qorReferenceData::Load(db, dir.path(), &error), qPrintable(error));
    // Language 2 is a copy with the same texts. 1501 is edited in language 1, so it no longer
    // matches any earlier text.
    QVERIFY(m.script("INSERT INTO LANG (LA_ID, LA_NAME) VALUES (1, 'English'), (2, 'Deutsch');"
                     "INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX, TE_COMMENT) "
                     "  SELECT TE_ID, 2, TE_GUI, TE_TERM, TE_INDEX, TE_COMMENT FROM TERM WHERE TE_LANGID = 1;"
                     "UPDATE TERM SET TE_TERM = 'Edited' WHERE TE_ID = 1501 AND TE_LANGID = 1"));

    // The next build corrects three texts and keeps the earlier ones, the
    // service's twice over (two earlier builds, two wordings).
    files["messages/a.tsv"] = "id\ttext\n1500\tSecond wording %1\n1501\tOther, corrected\n";
    files["gui/frmX.tsv"] = "gui\tindex\ttext\nlblA\t2\tLabel A, corrected\n";
    files["services.tsv"] = "id\tname\n1\tUrban calls\n";
    // Keys are matched without case (MSG1500, msg1501, LBLA), and a blank index is 0. SRV1 has two
    // earlier wordings; the stored "Urban" matches the second.
    files["superseded.tsv"] = "# earlier texts\ngui\tindex\ttext\nMSG1500\t\tFirst wording\nmsg1501\t0\tOther\n"
                              "LBLA\t2\tLabel A\nSRV1\t\tUrban (old)\nSRV1\t\tUrban\n";
    writeFiles(dir.path(), files);
    int added = -1;
    int replaced = -1;
    QVERIFY2(qorReferenceData::Sync(db, dir.path(), &added, &error, &replaced), qPrintable(error));
    auto text = [&](qint64 id, int lang) {
        return m.scalar(QString("SELECT TE_TERM FROM TERM WHERE TE_ID = %1 AND TE_LANGID = %2").arg(id).arg(lang))
            .toString();
    };
    // Replaced: the stored "First wording" was an earlier text.
    QCOMPARE(text(1500, 1), QStringLiteral("Second wording %1"));
    // Kept: "Edited" matches no earlier text of 1501.
    QCOMPARE(text(1501, 1), QStringLiteral("Edited"));
    QCOMPARE(m.scalar("SELECT TE_TERM FROM TERM WHERE TE_GUI = 'lblA' AND TE_LANGID = 1").toString(),
             QStringLiteral("Label A, corrected"));
    QCOMPARE(text(101, 1), QStringLiteral("Urban calls"));
    // Other languages are translations: not touched.
    QCOMPARE(text(1500, 2), QStringLiteral("First wording"));
    QCOMPARE(text(101, 2), QStringLiteral("Urban"));
    // Traced: 1500, lblA and service 1's name make 3; 1501 is not counted.
    QCOMPARE(replaced, 3);
    QCOMPARE(added, 0);

    // Done once: a second run finds nothing to replace.
    QVERIFY(qorReferenceData::Sync(db, dir.path(), &added, &error, &replaced));
    // Stored texts now equal the shipped ones, so nothing matches an earlier wording.
    QCOMPARE(replaced, 0);
    QCOMPARE(text(1500, 1), QStringLiteral("Second wording %1"));
}

// A database that cannot write names no row of the files as bad: the rows
// are fine. A row refused for its values still names its place (see
// badDataStopsTheLoad).
void TestRefData::refusedWriteNamesNoRow()
{
    QTemporaryDir dir;
    QMap<QString, QString> files = minimalFiles();
    files["messages/a.tsv"] = "id\ttext\n1500\tOne\n";
    writeFiles(dir.path(), files);
    MemoryDb m;
    QSqlDatabase db = m.db();
    QString error;
    QVERIFY(qorReferenceData::Load(db, dir.path(), &error));
    files["messages/a.tsv"] = "id\ttext\n1500\tOne\n1501\tTwo\n";
    writeFiles(dir.path(), files);
    // SQLite's query_only refuses every write, while the rows themselves are valid.
    QVERIFY(m.script("PRAGMA query_only = 1"));
    int added = -1;
    const bool synced = qorReferenceData::Sync(db, dir.path(), &added, &error);
    // Turned back off right after the call, so the checks below run on a writable connection.
    QVERIFY(m.script("PRAGMA query_only = 0"));
    QVERIFY(!synced);
    // The error reports the database's refusal and names no .tsv file or line.
    QVERIFY2(error.startsWith("The database could not store the reference rows: attempt to write a readonly "
                              "database"),
             qPrintable(error));
    QVERIFY2(!error.contains(".tsv"), qPrintable(error));
    // Message 1501 is not added by the refused run.
    QCOMPARE(m.scalar("SELECT COUNT(*) FROM TERM WHERE TE_ID = 1501").toInt(), 0);
}

// Replacement needs the stored text to equal the earlier wording exactly.
void TestRefData::shippedSupersededTextReachesAnOldDatabase_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("as an earlier build shipped it") << "The session could not be imported from this file." << true;
    QTest::newRow("edited by an administrator") << "Import refused." << false;
    // A trailing blank is enough to count as an edit.
    QTest::newRow("earlier text with a trailing blank")
        << "The session could not be imported from this file. " << false;
}

void TestRefData::shippedSupersededTextReachesAnOldDatabase()
{
    QFETCH(QString, stored);
    QFETCH(bool, replaced);
    // A database made by this build, as an earlier build left it: message
    // 1100 without the place for the reason, the fingerprint of other files.
    MemoryDb m;
    QSqlDatabase db = m.db();
    QString error;
    // Loads the files shipped as resources. ShippedMessage gives message 1100's current text,
    // which must hold "%1".
    QVERIFY2(qorReferenceData::Load(db, ":/data/reference", &error), qPrintable(error));
    const QString shipped = qorReferenceData::ShippedMessage(1100);
    QVERIFY(shipped.contains("%1"));
    QSqlQuery q(db);
    QVERIFY(q.prepare("UPDATE TERM SET TE_TERM = ? WHERE TE_ID = 1100 AND TE_LANGID = 1"));
    q.addBindValue(stored);
    QVERIFY(q.exec());
    // A fingerprint that cannot match the shipped files, so the Refresh below syncs instead of
    // stopping at the comparison.
    QVERIFY(m.script("INSERT INTO DBINFO (DI_KEY, DI_VALUE) VALUES ('REFERENCE', 'an earlier build')"));

    qorReferenceData::RefreshReport report;
    QVERIFY2(qorReferenceData::Refresh(db, ":/data/reference", &report, &error), qPrintable(error));
    // One row is replaced only when the stored text is the earlier wording.
    QCOMPARE(report.rowsReplaced, replaced ? 1 : 0);
    QCOMPARE(m.scalar("SELECT TE_TERM FROM TERM WHERE TE_ID = 1100 AND TE_LANGID = 1").toString(),
             replaced ? shipped : stored);
    // The next start only reads the fingerprint.
    QVERIFY(qorReferenceData::Refresh(db, ":/data/reference", &report, &error));
    // The first Refresh stored the current fingerprint, so this one matches.
    QVERIFY(report.fingerprintMatched);
}

// A main without widgets: no test here opens a window.
QTEST_GUILESS_MAIN(TestRefData)
#include "tst_refdata.moc"
