// The database schema: tables, physical column order where writers insert
// without naming columns, declared types, defaults and case-blind names.

#include "TestEnv.h"
#include "cConn.h"

#include <QtTest>

// Each private slot is one test case that QTest runs in the order declared here; every case builds
// its own TestEnv and issues its SQL through the global connection gConn.
class TestSchema : public QObject {
    Q_OBJECT
private slots:
    void everyTableExists();
    // QTest calls this before positionalColumnOrder and runs that test once per newRow, each time
    // with the row's table name and expected column list.
    void positionalColumnOrder_data();
    void positionalColumnOrder();
    void positionalInsertsLandInTheirColumns();
    void amountsAreRealsAndDivideAsFractions();
    void defaultsOfLeftOutColumns();
    void namesAreComparedWithoutCase();
    void baseRowsAreThere();
};

void TestSchema::everyTableExists()
{
    // Execute returns 1 for a statement that ran and 0 for one that was refused, as
    // namesAreComparedWithoutCase shows with a duplicate insert.
    TestEnv env;
    const QStringList tables = {"T_SESSION",
                                "USERS",
                                "LANG",
                                "TERM",
                                "COUNTRY",
                                "FXRATE",
                                "SERVICE",
                                "COSTELEMENTS",
                                "COSTREPMAT",
                                "AADETAILED",
                                "ACCELEMENTS",
                                "COGEN",
                                "COSTEVALDATA",
                                "NETWDISTRIB",
                                "PRICES",
                                "PRICESEVAL",
                                "SIMULPARAMETERS",
                                "TARIFF",
                                "TRAFFICERLANGS",
                                "TRAFFICGR",
                                "TRAFFICTICKETS",
                                "TRAFFICVOLUME",
                                "OVNETCOSTS",
                                "COSTMAT",
                                "UNITCOST",
                                "COSTSRECEIVED",
                                "CURRENTPRICES",
                                "NTWSEGCONTRIB",
                                "SERVICESCOST",
                                "RPTS_TRAFFICVOLUME",
                                "RPTS_TICKETLIST",
                                "RPTS_UNITCOSTS",
                                "RPTS_ERLANG",
                                "RPTS_COSTDISTRIB",
                                "RPTS_ACCOUNTANCY",
                                "RPTS_TARIFF",
                                "tests"};
    // The query uses the lowercased name while env.columns gets the name as listed, so each table
    // must be found under both spellings; SQLite matches table names without regard to case.
    for (const QString& t : tables) {
        // Table names are written in both cases by the program.
        QVERIFY2(gConn.Execute("SELECT COUNT(*) FROM " + t.toLower()) == 1, qPrintable(t));
        QVERIFY2(!env.columns(t).isEmpty(), qPrintable(t));
    }
    // No check may have raised a message box, so a failed query cannot hide behind a passing
    // comparison.
    QCOMPARE(env.ui.count("MsgBox"), 0);
}

void TestSchema::positionalColumnOrder_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("order");
    // Seventeen columns, matching the seventeen values that positionalInsertsLandInTheirColumns
    // inserts without naming columns.
    QTest::newRow("COSTMAT") << "COSTMAT"
                             << QStringList{"CM_SESID",     "CM_SERVID",    "CM_INTTRANS",   "CM_INTSWITCH",
                                            "CM_NATTRAN",   "CM_NATSWITCH", "CM_NETACC",     "CM_INVCAPCST",
                                            "CM_OTCOMCST",  "CM_SPECINT",   "CM_SPECFARINT", "CM_SPECLOCCLI",
                                            "CM_SPECINTIN", "CM_ICXOUT",    "CM_LOCOP",      "CM_INEFCST",
                                            "CM_INEFCOMP"};
    // Sixteen columns: the key is CRM_ID rather than a session id, and there is no counterpart of
    // CM_INEFCOMP.
    QTest::newRow("COSTREPMAT") << "COSTREPMAT"
                                << QStringList{"CRM_ID",        "CRM_SERVID",    "CRM_INTTRANS",   "CRM_INTSWITCH",
                                               "CRM_NATTRAN",   "CRM_NATSWITCH", "CRM_NETACC",     "CRM_INVCAPCST",
                                               "CRM_OTCOMCST",  "CRM_SPECINT",   "CRM_SPECFARINT", "CRM_SPECLOCCLI",
                                               "CRM_SPECINTIN", "CRM_ICXOUT",    "CRM_LOCOP",      "CRM_INEFCST"};
    QTest::newRow("UNITCOST") << "UNITCOST" << QStringList{"UC_SESID", "UC_SERVID", "UC_AMOUNT"};
    QTest::newRow("TARIFF") << "TARIFF" << QStringList{"TA_SESID", "TA_SERVID", "TA_AMOUNT", "TA_CUR_AMOUNT"};
    // SP_IntUrbInDeficit keeps its mixed case because the list comparison is exact.
    QTest::newRow("SIMULPARAMETERS") << "SIMULPARAMETERS"
                                     << QStringList{"SP_SESID",       "SP_UNIVSERVPERC",   "SP_UNIVSERVFUND",
                                                    "SP_URBPRICECUR", "SP_INTRURBRICECUR", "SP_CONTAX",
                                                    "SP_MONTHFARE",   "SP_INEFFICIENCY",   "SP_IntUrbInDeficit"};
    QTest::newRow("TRAFFICERLANGS") << "TRAFFICERLANGS"
                                    << QStringList{
                                           "TEL_SESID",     "TEL_INTIN",       "TEL_INTOUT",   "TEL_INTTRANSIT",
                                           "TEL_SSREGIN",   "TEL_SSREGOUT",    "TEL_CAPOV",    "TEL_REGOV",
                                           "TEL_CAP2REGOV", "TEL_REG2CAPOV",   "TEL_OLO2INT",  "TEL_INT2OLO",
                                           "TEL_OLOINICX",  "TEL_OLOOUTICX",   "TEL_PINTCAP",  "TEL_PTTINT",
                                           "TEL_PTD2INT",   "TEL_PTNATIN2CAP", "TEL_PNAT2NAT", "TEL_PCAPINPROV"};
    QTest::newRow("TRAFFICVOLUME") << "TRAFFICVOLUME"
                                   << QStringList{"TV_SESID", "TV_METHOD", "TV_SERVID", "TV_AMOUNT", "TV_AMOUNT_EQ"};
    QTest::newRow("TRAFFICTICKETS") << "TRAFFICTICKETS"
                                    << QStringList{"TT_SESID",      "TT_DATASETID", "TT_CURLOC", "TT_DURATION",
                                                   "TT_CALLERLOC",  "TT_RECEIVLOC", "TT_TIME",   "TT_SERVID",
                                                   "TT_CAP_CALLER", "TT_CAP_CALLED"};
    QTest::newRow("T_SESSION") << "T_SESSION"
                               << QStringList{"SE_ID",         "SE_TIMESTAMP", "SE_NAME",         "SE_STATUS",
                                              "SE_YEAR",       "SE_OPNAME",    "SE_COUNTRYID",    "SE_GCC",
                                              "SE_TRAFFIC",    "SE_REPART",    "SE_ACCOUNTANCY",  "SE_PERCURB",
                                              "SE_PERCNATOUT", "SE_VALIDUC",   "SE_PERCPROVINCE", "SE_PERCDBLTRAN",
                                              "SE_NORMINT",    "SE_NORMNAT",   "SE_IsGSM",        "SE_UID"};
    // The report table repeats the TRAFFICERLANGS column names one for one.
    QTest::newRow("RPTS_ERLANG") << "RPTS_ERLANG"
                                 << QStringList{"TEL_SESID",     "TEL_INTIN",       "TEL_INTOUT",   "TEL_INTTRANSIT",
                                                "TEL_SSREGIN",   "TEL_SSREGOUT",    "TEL_CAPOV",    "TEL_REGOV",
                                                "TEL_CAP2REGOV", "TEL_REG2CAPOV",   "TEL_OLO2INT",  "TEL_INT2OLO",
                                                "TEL_OLOINICX",  "TEL_OLOOUTICX",   "TEL_PINTCAP",  "TEL_PTTINT",
                                                "TEL_PTD2INT",   "TEL_PTNATIN2CAP", "TEL_PNAT2NAT", "TEL_PCAPINPROV"};
}

void TestSchema::positionalColumnOrder()
{
    QFETCH(QString, table);
    QFETCH(QStringList, order);
    TestEnv env;
    // A QStringList comparison is sensitive to order and case, so a moved, added or renamed column
    // fails here.
    QCOMPARE(env.columns(table), order);
}

void TestSchema::positionalInsertsLandInTheirColumns()
{
    TestEnv env;
    // A cost-matrix row of 17 values, a unit-cost row of 3, a tariff of 4 and
    // the nine simulation parameters, as their writers insert them.
    QCOMPARE(gConn.Execute("INSERT INTO COSTMAT VALUES (1,5,1,2,3,4,5,6,7,8,9,10,11,12,13,14,0.5)"), 1);
    // CM_OTCOMCST is the ninth column. It gets the ninth value, 7, only if the physical order
    // matches the list above.
    QCOMPARE(env.scalar("SELECT CM_OTCOMCST FROM COSTMAT WHERE CM_SERVID = 5").toDouble(), 7.0);
    // The last value lands in the last column, so no column is missing or extra.
    QCOMPARE(env.scalar("SELECT CM_INEFCOMP FROM COSTMAT WHERE CM_SERVID = 5").toDouble(), 0.5);
    QCOMPARE(gConn.Execute("INSERT INTO UNITCOST VALUES (1,21,0.12345678)"), 1);
    // TA_AMOUNT gets 0 and TA_CUR_AMOUNT gets 0.25; reading 0.25 back proves the fourth column is
    // the current amount.
    QCOMPARE(gConn.Execute("INSERT INTO TARIFF VALUES (1,3,0,0.25)"), 1);
    QCOMPARE(env.scalar("SELECT TA_CUR_AMOUNT FROM TARIFF WHERE TA_SERVID = 3").toDouble(), 0.25);
    // Positions: SESID 1, UNIVSERVPERC 10, UNIVSERVFUND 20, URBPRICECUR 0.05, INTRURBRICECUR 0.12,
    // CONTAX 3, MONTHFARE 15, INEFFICIENCY 0, IntUrbInDeficit 1.
    QCOMPARE(gConn.Execute("INSERT INTO SIMULPARAMETERS VALUES (1,10,20,0.05,0.12,3,15,0,1)"), 1);
    QCOMPARE(env.scalar("SELECT SP_MONTHFARE FROM SIMULPARAMETERS").toDouble(), 15.0);
    QCOMPARE(env.scalar("SELECT SP_IntUrbInDeficit FROM SIMULPARAMETERS").toInt(), 1);
}

void TestSchema::amountsAreRealsAndDivideAsFractions()
{
    TestEnv env;
    // Whole numbers written into amount columns stay reals.
    QCOMPARE(gConn.Execute("INSERT INTO TRAFFICVOLUME VALUES (1, 0, 1, 5, 2)"), 1);
    // SQLite reports 'real' for the integer literal 5 only when the column has REAL affinity and
    // converts the value on storage.
    QCOMPARE(env.scalar("SELECT typeof(TV_AMOUNT) FROM TRAFFICVOLUME").toString(), QStringLiteral("real"));
    // With real storage 5.0/2.0 gives 2.5. Integer columns would give SQLite's integer division,
    // 5/2 = 2.
    QCOMPARE(env.scalar("SELECT TV_AMOUNT / TV_AMOUNT_EQ FROM TRAFFICVOLUME").toDouble(), 2.5);
    QCOMPARE(gConn.Execute("INSERT INTO FXRATE VALUES (1, 2020, 3)"), 1);
    // A rate stored as the integer 3 would make 1/3 evaluate to 0; a real rate gives one third.
    QCOMPARE(env.scalar("SELECT 1 / FX_RATE FROM FXRATE").toDouble(), 1.0 / 3.0);
    // A call of 5 minutes 30 seconds, as a fraction of a day, gives its minutes
    // back through the traffic count's formula.
    QCOMPARE(gConn.Execute("INSERT INTO TRAFFICTICKETS (TT_DATASETID, TT_CURLOC, TT_DURATION, TT_SESID, "
                           "TT_CALLERLOC, TT_RECEIVLOC, TT_TIME) VALUES (1, 'A', 365, 1, 'A', 'B', ?)",
                           {5.5 / 1440.0}),
             1);
    // Worked through: TT_TIME = 5.5/1440 of a day, divided by TT_DURATION 365 and multiplied by
    // 1440*365, gives back 5.5 minutes.
    QCOMPARE(env.scalar("SELECT SUM(TT_TIME/TT_DURATION)*1440*365 FROM TRAFFICTICKETS").toDouble(), 5.5);
}

void TestSchema::defaultsOfLeftOutColumns()
{
    TestEnv env;
    // Only SE_NAME is given, so every other column takes its declared default.
    QCOMPARE(gConn.Execute("INSERT INTO T_SESSION (SE_NAME) VALUES ('bare')"), 1);
    const auto r = env.rows("SELECT SE_STATUS, SE_REPART, SE_VALIDUC, SE_PERCPROVINCE, SE_PERCDBLTRAN, "
                            "SE_NORMINT, SE_NORMNAT, SE_IsGSM, SE_UID FROM T_SESSION WHERE SE_NAME = 'bare'");
    QCOMPARE(r.size(), 1);
    // The first eight selected columns, SE_STATUS through SE_IsGSM, must read as zero.
    for (int i = 0; i < 8; ++i)
        QCOMPARE(r[0][i].toDouble(), 0.0);
    QVERIFY(r[0][8].isNull()); // public

    QCOMPARE(gConn.Execute("INSERT INTO TRAFFICTICKETS (TT_DATASETID, TT_CURLOC, TT_DURATION, TT_SESID, "
                           "TT_CALLERLOC, TT_RECEIVLOC, TT_TIME) VALUES (1, 'A', 1, 1, 'A', 'B', 0.01)"),
             1);
    // The three columns left out of the ticket insert must default to zero.
    QCOMPARE(env.rows("SELECT TT_SERVID, TT_CAP_CALLER, TT_CAP_CALLED FROM TRAFFICTICKETS"),
             (QList<QVariantList>{{0, 0, 0}}));
    // TE_INDEX is left out and must default to 0; the row is found again by its TE_ID.
    QCOMPARE(gConn.Execute("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM) VALUES (99999, 1, 'x', 'y')"), 1);
    QCOMPARE(env.scalar("SELECT TE_INDEX FROM TERM WHERE TE_ID = 99999").toInt(), 0);
}

void TestSchema::namesAreComparedWithoutCase()
{
    TestEnv env;
    // The first name is accepted, and the next insert differs from it only in case.
    QCOMPARE(gConn.Execute("INSERT INTO T_SESSION (SE_NAME) VALUES ('Study')"), 1);
    // The refused insert runs between PropErr(true) and PropErr(false), so the setting is back to
    // false for every later call.
    gConn.PropErr(true);
    // A 0 result means the name column treats 'STUDY' as a duplicate of 'Study'.
    QCOMPARE(gConn.Execute("INSERT INTO T_SESSION (SE_NAME) VALUES ('STUDY')"), 0);
    gConn.PropErr(false);
    // The lowercase literal matches the stored 'Study', and the count of 1 confirms the second
    // insert added no row.
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM T_SESSION WHERE SE_NAME = 'study'").toInt(), 1);
    // The base user is named 'admin' (see baseRowsAreThere), so the match in upper case proves
    // U_NAME compares without case as well.
    QCOMPARE(env.scalar("SELECT COUNT(*) FROM USERS WHERE U_NAME = 'ADMIN'").toInt(), 1);
}

void TestSchema::baseRowsAreThere()
{
    // These rows are present before the test inserts anything.
    TestEnv env;
    QCOMPARE(env.scalar("SELECT LA_NAME FROM LANG WHERE LA_ID = 1").toString(), QStringLiteral("English"));
    // Session 1 is the base session; each column is checked by its position in this select.
    const auto base = env.rows("SELECT SE_NAME, SE_STATUS, SE_UID, SE_GCC, SE_ACCOUNTANCY, SE_YEAR "
                               "FROM T_SESSION WHERE SE_ID = 1");
    QCOMPARE(base.size(), 1);
    QCOMPARE(base[0][0].toString(), QStringLiteral("Base"));
    QCOMPARE(base[0][1].toInt(), 0);
    // Like a session inserted bare, the base session has a NULL SE_UID.
    QVERIFY(base[0][2].isNull());
    QCOMPARE(base[0][3].toDouble(), 1.0);
    // The accountancy value may be either 1 or 2; any other value fails.
    QVERIFY(base[0][4].toInt() == 1 || base[0][4].toInt() == 2);
    // SE_YEAR must equal the current year at the time the test runs.
    QCOMPARE(base[0][5].toInt(), QDate::currentDate().year());
    // The base user is both administrator and responsible, with both flags at 1.
    QCOMPARE(env.rows("SELECT U_ADMIN, U_RESPONSIBLE FROM USERS WHERE U_NAME = 'admin'"),
             (QList<QVariantList>{{1, 1}}));
}

// This runs the slots under a QCoreApplication without a GUI. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
