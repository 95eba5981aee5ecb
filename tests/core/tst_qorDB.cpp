// The SQL template catalogue: filling placeholders, quoting text values, and
// every template running against the real schema.

#include "TestEnv.h"
#include "cConn.h"
#include "qorDB.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace qorDB;

namespace {

// Returns the addresses of the global template strings rather than copies, so a caller reads
// whatever FillConst last assigned; the order fixes the template numbers used in
// everyTemplateRuns, with the first entry being number 1.
QList<QString*> allTemplates()
{
    return {&sqlLangNames,
            &sqlTermGuiKeys,
            &sqlTermLangJoin,
            &sqlOtherLangIds,
            &sqlLangsInUse,
            &sqlFillMissingTerms,
            &sqlTermByGuiIndex,
            &sqlCountryNames,
            &sqlTicketDatasets,
            &sqlTicketPairsUnassigned,
            &sqlTicketPairsWithService,
            &sqlServiceNames,
            &sqlTicketVolumeByService,
            &sqlInsertTrafficVolume,
            &sqlDeleteTrafficVolume,
            &sqlScaleOtherTrafficVolumes,
            &sqlScaleEquivalentTraffic,
            &sqlSetTrafficVolume,
            &sqlTermById,
            &sqlSelectPricesEval,
            &sqlPricesEvalMean,
            &sqlSelectAccElement,
            &sqlSelectAccElementAdj,
            &sqlDeleteAccElement,
            &sqlInsertNetwDistrib,
            &sqlDeleteNetwDistrib,
            &sqlSelectCostRepMat,
            &sqlSelectCostMat,
            &sqlAccElementCostAdj,
            &sqlAccElementCost,
            &sqlDeleteOvNetCost,
            &sqlInsertOvNetCost,
            &sqlInsertCostReceived,
            &sqlDeleteCostReceived,
            &sqlUpdateCostReceived,
            &sqlTrafficVolumeBySession,
            &sqlMeanPricesService3,
            &sqlMeanPricesService5,
            &sqlTicketList,
            &sqlSelectCostReceived,
            &sqlSelectUnitCost,
            &sqlTariffPL};
}

// Runs a filled template: a query through GetDataset (all rows read), any
// other statement through Execute.
bool runSql(const QString& sql, QList<QVariantList>* rows = nullptr)
{
    // Any text that starts with SELECT, after leading spaces and in any case, is treated as a
    // query; everything else, such as INSERT, UPDATE or DELETE, goes to Execute.
    if (sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) {
        QSqlQuery rs;
        if (!gConn.GetDataset(rs, sql))
            return false;
        // Every row and column is read even when rows is null, so the whole result is walked
        // either way; with a list, each row is appended in order as a QVariantList.
        while (rs.next()) {
            QVariantList row;
            for (int i = 0; i < rs.record().count(); ++i)
                row << rs.value(i);
            if (rows)
                rows->append(row);
        }
        return true;
    }
    // A statement counts as run only when Execute returns 1, the same value
    // fillMissingTermsSkipsUnmatchableRows expects.
    return gConn.Execute(sql) == 1;
}

} // namespace

class TestQorDB : public QObject {
    Q_OBJECT
private slots:
    // QTest calls init before each test, so a template that a test overwrites, as
    // fillConstRestoresTheTexts does, is back to its text for the next test.
    void init() { FillConst(); }
    void catalogueHoldsFortyTwoTemplates();
    void fillConstRestoresTheTexts();
    void queryParam_data();
    void queryParam();
    void quotedTextCannotChangeTheStatement();
    void queryTransl();
    void everyTemplateRuns_data();
    void everyTemplateRuns();
    void meanPricesUseTheFractionOfAWholePercentage_data();
    void meanPricesUseTheFractionOfAWholePercentage();
    void joinedTicketTextsSurviveNull();
    void fillMissingTermsSkipsUnmatchableRows();
};

void TestQorDB::catalogueHoldsFortyTwoTemplates()
{
    const QList<QString*> all = allTemplates();
    // Both the count and the distinct count must be 42, so no template is listed twice and no two
    // templates share a text.
    QCOMPARE(all.size(), 42);
    QSet<QString> distinct;
    for (const QString* t : all) {
        QVERIFY(!t->isEmpty());
        QVERIFY2(!t->contains(QLatin1Char('\n')), qPrintable(*t)); // every template is one line
        distinct.insert(*t);
    }
    QCOMPARE(distinct.size(), 42);
    // Texts callers depend on as they stand.
    QCOMPARE(sqlTermById, QStringLiteral("SELECT TE_TERM FROM TERM WHERE TE_LANGID = %1 AND TE_ID = %2"));
    // The texts are compared character for character, trailing and doubled spaces included,
    // because callers append to or fill these texts as they stand.
    QCOMPARE(sqlDeleteTrafficVolume,
             QStringLiteral("DELETE FROM TRAFFICVOLUME WHERE TV_SESID = %1 AND TV_METHOD = %2 "));
    QCOMPARE(sqlUpdateCostReceived,
             QStringLiteral("UPDATE COSTSRECEIVED SET %1  WHERE UCR_SESID = %2 AND UCR_SERVID = %3 "));
    // Templates that end open for the caller to complete.
    QVERIFY(sqlInsertTrafficVolume.endsWith(QLatin1String("VALUES (%1,%2,%3,")));
    QVERIFY(sqlScaleOtherTrafficVolumes.endsWith(QLatin1String("AND TV_SERVID <> ")));
    QVERIFY(sqlSetTrafficVolume.endsWith(QLatin1String("AND TV_SERVID = ")));
    // The matrix of one service in every session: callers add the session.
    QVERIFY(sqlSelectCostMat.endsWith(QLatin1String("FROM COSTMAT WHERE CM_SERVID = %1")));
    // The language id %1 appears twice in this template, so a single QueryParam value fills both
    // places.
    QCOMPARE(sqlFillMissingTerms.count(QLatin1String("%1")), 2);
}

void TestQorDB::fillConstRestoresTheTexts()
{
    const QString original = sqlTariffPL;
    sqlTariffPL = QStringLiteral("changed");
    sqlLangNames.clear();
    // FillConst assigns every template afresh, restoring both an overwritten template and a
    // cleared one.
    FillConst();
    QCOMPARE(sqlTariffPL, original);
    QCOMPARE(sqlLangNames, QStringLiteral("SELECT la_name FROM lang order by la_id"));
}

void TestQorDB::queryParam_data()
{
    QTest::addColumn<QString>("tpl");
    // The six strings map to QueryParam's three value and type pairs; an empty string marks an
    // unused pair.
    QTest::addColumn<QStringList>("args"); // value1, type1, value2, type2, value3, type3
    QTest::addColumn<QString>("expected");

    FillConst();
    QTest::newRow("numbers bare") << sqlTermById << QStringList{"2", "N", "1045", "N", "", ""}
                                  << "SELECT TE_TERM FROM TERM WHERE TE_LANGID = 2 AND TE_ID = 1045";
    // Only the type N, in upper case, inserts the value bare; S, an empty type and lower-case n
    // all wrap it in single quotes.
    QTest::newRow("text quoted") << "x = %1" << QStringList{"abc", "S", "", "", "", ""} << "x = 'abc'";
    QTest::newRow("empty type quotes") << "x = %1" << QStringList{"abc", "", "", "", "", ""} << "x = 'abc'";
    QTest::newRow("only N is bare") << "x = %1" << QStringList{"abc", "n", "", "", "", ""} << "x = 'abc'";
    QTest::newRow("same value bare") << "x = %1" << QStringList{"abc", "N", "", "", "", ""} << "x = abc";
    // An empty first value returns the template unchanged, even though the later values are given.
    QTest::newRow("empty first value") << sqlTermByGuiIndex << QStringList{"", "S", "1", "N", "0", "N"}
                                       << sqlTermByGuiIndex;
    // Filling stops at the first empty value: 3 is given, but %3 stays because the second value is
    // empty.
    QTest::newRow("empty second value stops")
        << "a %1 b %2 c %3" << QStringList{"1", "N", "", "N", "3", "N"} << "a 1 b %2 c %3";
    QTest::newRow("all three")
        << sqlTermByGuiIndex << QStringList{"txtGAPay", "S", "1", "N", "0", "N"}
        << "SELECT TE_TERM FROM TERM WHERE TE_GUI = 'txtGAPay' AND TE_LANGID = 1 AND TE_INDEX = 0 ";
    QTest::newRow("placeholder twice") << "%1 and %1" << QStringList{"7", "N", "", "", "", ""} << "7 and 7";
    // A single quote inside a text value is doubled, so the value stays one SQL string literal.
    QTest::newRow("quote doubled") << "x = %1" << QStringList{"O'Brien", "S", "", "", "", ""} << "x = 'O''Brien'";
    // Text inserted for one placeholder is not scanned again: the %2 inside x%2y stays, and only
    // the template's own %2 receives 9.
    QTest::newRow("value holding %2") << "a %1 b %2" << QStringList{"x%2y", "S", "9", "N", "", ""} << "a 'x%2y' b 9";
    // A third value is ignored when the template has no %3, and '%3' given as a value is left as
    // written.
    QTest::newRow("value holding %3") << "a %1 b %2" << QStringList{"1", "N", "%3", "S", "Z", "N"} << "a 1 b '%3'";
    QTest::newRow("third value") << "%3%2%1" << QStringList{"a", "N", "b", "N", "c", "N"} << "cba";
}

void TestQorDB::queryParam()
{
    QFETCH(QString, tpl);
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    QCOMPARE(QueryParam(tpl, args[0], args[1], args[2], args[3], args[4], args[5]), expected);
}

void TestQorDB::quotedTextCannotChangeTheStatement()
{
    TestEnv env;
    QVERIFY(env.exec("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX) VALUES (?, 1, ?, ?, 0)",
                     {990001, "it's", "with quote"}));
    // This second row gives a widened condition something to return, so an empty result shows that
    // the quote stayed inside the string.
    QVERIFY(env.exec("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX) VALUES (?, 1, ?, ?, 0)",
                     {990002, "plain", "other"}));
    QVariant v;
    // The key it's is quoted as 'it''s', so the row is found by its exact key.
    QVERIFY(gConn.GetValue(QueryParam(sqlTermByGuiIndex, "it's", "S", "1", "N", "0", "N"), v));
    QCOMPARE(v.toString(), QStringLiteral("with quote"));
    // A text built to widen the condition is only a name that matches nothing.
    QList<QVariantList> rows;
    QVERIFY(runSql(QueryParam(sqlTermByGuiIndex, "x' OR '1'='1", "S", "1", "N", "0", "N"), &rows));
    QVERIFY(rows.isEmpty());
    // No message reached the recorded UI, so the statement parsed and ran instead of failing.
    QVERIFY(env.ui.messages().isEmpty());
}

void TestQorDB::queryTransl()
{
    FillConst();
    // FillConst has just restored sqlTermLangJoin; QueryTransl appends a WHERE clause with the
    // quoted key and the bare index.
    QCOMPARE(QueryTransl("cmdOK", "0"), sqlTermLangJoin + QStringLiteral(" WHERE t.te_gui = 'cmdOK' AND te_index = 0"));

    TestEnv env;
    QVERIFY(env.exec("INSERT INTO LANG (LA_ID, LA_NAME) VALUES (2, 'Deutsch')"));
    QVERIFY(env.exec("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX) VALUES "
                     "(990010, 1, 'lbl''s', 'Label', 3), (990010, 2, 'lbl''s', 'Beschriftung', 3), "
                     "(990011, 1, 'lbl''s', 'Other index', 4)"));
    QList<QVariantList> rows;
    // The quoted key matches both languages at index 3, the row at index 4 is left out, and column
    // 1 of each row holds the term.
    QVERIFY(runSql(QueryTransl("lbl's", "3"), &rows));
    QCOMPARE(rows.size(), 2);
    QStringList terms;
    for (const QVariantList& r : rows)
        terms << r.at(1).toString();
    // The terms are sorted so that the comparison does not depend on row order.
    terms.sort();
    QCOMPARE(terms, (QStringList{"Beschriftung", "Label"}));
    // An index that is not a number cannot change the statement either.
    rows.clear();
    // The extra text after 3 yields neither rows nor an error message, so it did not widen the
    // condition.
    QVERIFY(runSql(QueryTransl("lbl's", "3 OR 1=1"), &rows));
    QVERIFY(rows.isEmpty());
    QVERIFY(env.ui.messages().isEmpty());
}

void TestQorDB::everyTemplateRuns_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("tail"); // what a caller appends to an open template

    const QStringList none{"", "", "", "", "", ""};
    // Row i holds the arguments and tail for template number i: 14, 16 and 18 get the values their
    // open ends lack, 15 gets an extra condition after its trailing space, 28 gets the session,
    // and 35 passes a whole SET clause as a bare value.
    const QList<QPair<QStringList, QString>> cases = {
        {none, ""},                                              // 1
        {none, ""},                                              // 2
        {none, ""},                                              // 3
        {none, ""},                                              // 4
        {none, ""},                                              // 5
        {{"2", "N", "", "", "", ""}, ""},                        // 6
        {{"txtGAPay", "S", "1", "N", "0", "N"}, ""},             // 7
        {{"1", "N", "", "", "", ""}, ""},                        // 8
        {{"2", "N", "", "", "", ""}, ""},                        // 9
        {{"5", "N", "", "", "", ""}, ""},                        // 10
        {{"5", "N", "1", "N", "", ""}, ""},                      // 11
        {{"1", "N", "", "", "", ""}, ""},                        // 12
        {{"1", "N", "2", "N", "", ""}, ""},                      // 13
        {{"2", "N", "1", "N", "3", "N"}, "100.5,200)"},          // 14
        {{"2", "N", "1", "N", "", ""}, " AND TV_SERVID < 3 "},   // 15
        {{"1.5", "N", "2", "N", "1", "N"}, "3"},                 // 16
        {{"1.5", "N", "2", "N", "1", "N"}, ""},                  // 17
        {{"10", "N", "2", "N", "1", "N"}, "3"},                  // 18
        {{"1", "N", "1045", "N", "", ""}, ""},                   // 19
        {{"2", "N", "", "", "", ""}, ""},                        // 20
        {{"0.5", "N", "3", "N", "2", "N"}, ""},                  // 21
        {{"2", "N", "1", "N", "3", "N"}, ""},                    // 22
        {{"2", "N", "1", "N", "3", "N"}, ""},                    // 23
        {{"2", "N", "1", "N", "3", "N"}, ""},                    // 24
        {{"2", "N", "1", "N", "12.5", "N"}, ""},                 // 25
        {{"2", "N", "", "", "", ""}, ""},                        // 26
        {{"1", "N", "", "", "", ""}, ""},                        // 27
        {{"1", "N", "", "", "", ""}, " AND CM_SESID = 2"},       // 28
        {{"2", "N", "1", "N", "3", "N"}, ""},                    // 29
        {{"2", "N", "1", "N", "3", "N"}, ""},                    // 30
        {{"2", "N", "3", "N", "", ""}, ""},                      // 31
        {{"2", "N", "3", "N", "1234", "N"}, ""},                 // 32
        {{"2", "N", "1", "N", "0.0123", "N"}, ""},               // 33
        {{"2", "N", "1", "N", "", ""}, ""},                      // 34
        {{"UCR_MEAN10BEST = 0.5", "N", "2", "N", "1", "N"}, ""}, // 35
        {{"2", "N", "1", "N", "", ""}, ""},                      // 36
        {{"60", "N", "2", "N", "1.2", "N"}, ""},                 // 37
        {{"60", "N", "2", "N", "1.2", "N"}, ""},                 // 38
        {{"2", "N", "", "", "", ""}, ""},                        // 39
        {{"2", "N", "1", "N", "", ""}, ""},                      // 40
        {{"2", "N", "1", "N", "", ""}, ""},                      // 41
        {{"2", "N", "", "", "", ""}, ""},                        // 42
    };
    // A missing or extra row would shift every later template onto the wrong arguments.
    QCOMPARE(cases.size(), 42);
    for (int i = 0; i < cases.size(); ++i)
        QTest::addRow("template %d", i + 1) << i + 1 << cases[i].first << cases[i].second;
}

void TestQorDB::everyTemplateRuns()
{
    QFETCH(int, number);
    QFETCH(QStringList, args);
    QFETCH(QString, tail);
    // Each row gets a fresh TestEnv; the inserts below give rows for session 2, dataset 5,
    // language 2 and services 1, 2 and 3, which the arguments use.
    TestEnv env;
    // A little of everything the templates read, so that joins meet rows.
    QVERIFY(env.script(
        "INSERT INTO LANG (LA_ID, LA_NAME) VALUES (2, 'Second');"
        "INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX) VALUES (990020, 1, 'txtGAPay', 'Pay', 0);"
        "INSERT INTO T_SESSION (SE_ID, SE_NAME) VALUES (2, 'Study');"
        "INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID, TT_CURLOC, TT_DURATION, TT_CALLERLOC, TT_RECEIVLOC, "
        "TT_TIME, TT_SERVID) "
        "  VALUES (2, 5, 'Here', 1, 'A', 'B', 0.01, 1);"
        "INSERT INTO TRAFFICVOLUME (TV_SESID, TV_METHOD, TV_SERVID, TV_AMOUNT, TV_AMOUNT_EQ) VALUES (2, 1, 2, 10, 10);"
        "INSERT INTO PRICESEVAL (IPE_SESID, IPE_OPER, IPE_NORPRICE, IPE_REDPRICE, IPE_TRAFFICIN, IPE_TRAFFICOUT, "
        "  IPE_REPTAXIN, IPE_REPTAXOUT, IPE_SERVID) VALUES (2, 'Op', 1, 2, 3, 4, 5, 6, 3);"));
    // number counts from 1, while the list index counts from 0.
    const QString tpl = *allTemplates().at(number - 1);
    const QString sql = QueryParam(tpl, args[0], args[1], args[2], args[3], args[4], args[5]) + tail;
    // No %1, %2 or %3 may be left, so every placeholder the template holds must have received a
    // value.
    QVERIFY2(!sql.contains(QRegularExpression("%[1-3]")), qPrintable(sql));
    // On failure the SQL and any recorded UI messages are printed; success also requires the
    // message list to stay empty.
    QVERIFY2(runSql(sql), qPrintable(sql + " -> " + env.ui.messages().join(" | ")));
    QVERIFY(env.ui.messages().isEmpty());
}

void TestQorDB::meanPricesUseTheFractionOfAWholePercentage_data()
{
    QTest::addColumn<int>("service");
    QTest::newRow("service 3") << 3;
    QTest::newRow("service 5") << 5;
}

void TestQorDB::meanPricesUseTheFractionOfAWholePercentage()
{
    QFETCH(int, service);
    TestEnv env;
    // Normal price 10 for 60 % of the calls, reduced price 20 for the rest;
    // settlement 0.5 out, 1 in, at exchange rate 2.
    QVERIFY(env.exec(
        "INSERT INTO PRICESEVAL (IPE_SESID, IPE_OPER, IPE_NORPRICE, IPE_REDPRICE, IPE_TRAFFICIN, "
        "IPE_TRAFFICOUT, IPE_REPTAXIN, IPE_REPTAXOUT, IPE_SERVID) VALUES (2, 'A', 10, 20, 100, 100, 1, 0.5, ?)",
        {service}));
    // The two services have separate templates with the same parameters, so both are run against
    // the same row.
    const QString& tpl = service == 3 ? sqlMeanPricesService3 : sqlMeanPricesService5;
    QList<QVariantList> rows;
    // The whole percentage 60 must act as 0.6, and its remainder as 0.4, as the worked sum below
    // shows.
    QVERIFY(runSql(QueryParam(tpl, "60", "N", "2", "N", "2", "N"), &rows));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toDouble(), 2.0);
    // 10 * 0.6 + 20 * 0.4 - 0.5 * 2 = 13 (integer division would give -1).
    QCOMPARE(rows[0][1].toDouble(), 13.0);
}

void TestQorDB::joinedTicketTextsSurviveNull()
{
    TestEnv env;
    // Current location and receiving location are NULL; the joined texts must still come out as
    // strings, with nothing where the NULL was.
    QVERIFY(env.exec(
        "INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID, TT_CURLOC, TT_CALLERLOC, TT_RECEIVLOC, TT_SERVID) "
        "VALUES (2, 7, NULL, 'A', NULL, 0)"));
    QList<QVariantList> rows;
    QVERIFY(runSql(QueryParam(sqlTicketDatasets, "2", "N"), &rows));
    QCOMPARE(rows.size(), 1);
    // Dataset 7, the separator, and an empty current location.
    QCOMPARE(rows[0][0].toString(), QStringLiteral("7 - "));
    rows.clear();
    QVERIFY(runSql(QueryParam(sqlTicketPairsUnassigned, "7", "N"), &rows));
    QCOMPARE(rows.size(), 1);
    // Caller A, the arrow, and nothing for the NULL receiver.
    QCOMPARE(rows[0][0].toString(), QStringLiteral("A->"));
    rows.clear();
    QVERIFY(runSql(QueryParam(sqlTicketList, "2", "N"), &rows));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toString(), QStringLiteral("7 - "));
}

void TestQorDB::fillMissingTermsSkipsUnmatchableRows()
{
    TestEnv env;
    // Language 3 already has term 990031, whose NULL key cannot be matched; 990030 has a key but
    // only a language 1 row.
    QVERIFY(env.script(
        "INSERT INTO LANG (LA_ID, LA_NAME) VALUES (3, 'Third');"
        "INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX) VALUES (990030, 1, 'lblA', 'A', 0);"
        "INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX) VALUES (990031, 1, NULL, 'No key', 0);"
        "INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX) VALUES (990031, 3, NULL, 'Kein', 0);"));
    // Counted before the run so the check afterwards can show that rows were added.
    const int before = env.count("TERM", "TE_LANGID = 3");
    const QString sql = QueryParam(sqlFillMissingTerms, "3", "N");
    QCOMPARE(gConn.Execute(sql), 1);
    // The keyed row is added once, blank; the row without a key is left alone.
    QCOMPARE(env.scalar("SELECT TE_TERM FROM TERM WHERE TE_ID = 990030 AND TE_LANGID = 3").toString(),
             QStringLiteral(" "));
    QCOMPARE(env.scalar("SELECT TE_TERM FROM TERM WHERE TE_ID = 990031 AND TE_LANGID = 3").toString(),
             QStringLiteral("Kein"));
    const int after = env.count("TERM", "TE_LANGID = 3");
    QVERIFY(after > before);
    // A second run adds nothing, because the rows the first run added now exist for language 3, so
    // the count stays.
    QCOMPARE(gConn.Execute(sql), 1);
    QCOMPARE(env.count("TERM", "TE_LANGID = 3"), after);
    QVERIFY(env.ui.messages().isEmpty());
}

QTEST_GUILESS_MAIN(TestQorDB)
#include "tst_qorDB.moc"
