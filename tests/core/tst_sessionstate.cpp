// The session store's state: getters with their defaults, setters and the
// cache, making a session current and clearing the main window's header.

#include "TestEnv.h"
#include "cConn.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorTrans.h"

#include <QtTest>

#include <functional>

using namespace qorSession;

namespace {

// A country of our own, named in language 1.
void addCountry(const TestEnv& env, int id, const QString& name, const QString& iso3, const QString& currency)
{
    // CO_ISOID takes the first two letters of iso3, and CO_NAMEID points at the TERM row inserted
    // next. For id 901 that is TE_ID 990901 with the key "cntrTest901".
    QVERIFY(env.exec("INSERT INTO COUNTRY (CO_ID, CO_ISOID, CO_NAMEID, CO_CCYISO, CO_ISO3) VALUES (?,?,?,?,?)",
                     {id, iso3.left(2), 990000 + id, currency, iso3}));
    // The name is stored as a language-1 term. A later test adds a language-2 row with the same
    // TE_ID to test the fallback.
    QVERIFY(env.exec("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX, TE_COMMENT) "
                     "VALUES (?, 1, ?, ?, 0, 'COUNTRY')",
                     {990000 + id, "cntrTest" + QString::number(id), name}));
}

// A session whose every field holds a value of its own, private to user 1.
void addFullSession(const TestEnv& env, int id, int countryId)
{
    // Each literal here is what gettersReadTheRow and the SetSession tests expect back. For
    // example, traffic 3 becomes gTrafficMethod 3, status 2 becomes gStatus 2, and norm 1200 is
    // read back as 1200.0. SE_UID 1 matches the gUserID of 1 that init sets.
    QVERIFY(env.exec("INSERT INTO T_SESSION (SE_ID, SE_TIMESTAMP, SE_NAME, SE_STATUS, SE_YEAR, SE_OPNAME, "
                     "SE_COUNTRYID, SE_GCC, SE_TRAFFIC, SE_REPART, SE_ACCOUNTANCY, SE_PERCURB, SE_PERCNATOUT, "
                     "SE_VALIDUC, SE_PERCPROVINCE, SE_PERCDBLTRAN, SE_NORMINT, SE_NORMNAT, SE_IsGSM, SE_UID) "
                     "VALUES (?, '2021-03-04 05:06:07', 'Full', 2, 2019, 'Telco', ?, 1.75, 3, 1, 1, 41.5, 7, "
                     "1, 12.25, 8.5, 1200, 3400, 1, 1)",
                     {id, countryId}));
}

// A session whose nullable fields are all Null.
void addNullSession(const TestEnv& env, int id)
{
    // Only SE_ID and SE_NAME hold values, so each getter is shown reading Null as its default, the
    // same as for a missing row.
    QVERIFY(env.exec("INSERT INTO T_SESSION (SE_ID, SE_TIMESTAMP, SE_NAME, SE_STATUS, SE_YEAR, SE_OPNAME, "
                     "SE_COUNTRYID, SE_GCC, SE_TRAFFIC, SE_REPART, SE_ACCOUNTANCY, SE_PERCURB, SE_PERCNATOUT, "
                     "SE_VALIDUC, SE_PERCPROVINCE, SE_PERCDBLTRAN, SE_NORMINT, SE_NORMNAT, SE_IsGSM, SE_UID) "
                     "VALUES (?, NULL, 'Empty', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                     "NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
                     {id}));
}

// Fills all six cached session values with one number. A getter that leaves a value alone then
// shows that number rather than the value it should have loaded.
void setCache(int value)
{
    // The chained assignment gives every global the same value, for example 7 in
    // gettersOfNullValues.
    gTrafficMethod = gAccountancy = gRepartition = gValidUC = gStatus = gIsGSM = value;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies the rows for the slot
// of the same name without the suffix.
class TestSessionState : public QObject {
    Q_OBJECT
private slots:
    void init();
    void gettersOfAMissingSession();
    void gettersOfNullValues();
    void gettersReadTheRow();
    void countryNameInALanguage_data();
    void countryNameInALanguage();
    void currentGettersOfAMissingRow();
    void accountancyOfAMissingRowComesFromTheNewSessionDialog();
    void exchangeRates();
    void settersWriteTheRowAndTheCache_data();
    void settersWriteTheRowAndTheCache();
    void failingUpdateLeavesTheCache();
    void percentageSettersWriteNumbersOnly_data();
    void percentageSettersWriteNumbersOnly();
    void normSettersStoreWholeUnits();
    void setIsGSMWritesOneOrZero();
    void setSessionOfAnUnknownIdMakesTheBaseCurrent();
    void setSessionLoadsTheCacheAndRefreshesInOrder();
    void setSessionLoadsEachFieldBeforeTheWindowShowsIt();
    void setSessionCachesTheWirelessFlag();
    void clearAllDataEmptiesTheHeaderAndReloads();
};

// Qt Test calls init before every test. The session store is global, so any value a test changes
// would otherwise carry into the next one.
void TestSessionState::init()
{
    gSessionID = 1;
    setCache(0);
    gUserName = QStringLiteral("admin");
    gUserID = 1;
    // Without the reset, a header left by an earlier test would feed getAccountancy for a missing
    // row.
    gNewSessionHeader.reset();
}

// A missing row yields each getter's default: an empty string, 0, false, or 1.0 for the GCC.
void TestSessionState::gettersOfAMissingSession()
{
    TestEnv env;
    const int missing = 999;
    QCOMPARE(GetSessionName(missing), QString());
    QCOMPARE(GetCountryNamefromSes(missing), QString());
    QCOMPARE(GetCountryCode(missing), QString());
    QCOMPARE(GetYear(missing), 0);
    QCOMPARE(GetOpName(missing), QString());
    QCOMPARE(GetGCC(missing), 1.0);
    QCOMPARE(GetPercUrb(missing), 0.0);
    QCOMPARE(GetPrivate(missing), false);
    QCOMPARE(GetIsGSM(missing), 0);
    // CheckSesID falls back to 1 for an unknown id, while an existing id comes back as itself (see
    // 5 and 6 below).
    QCOMPARE(CheckSesID(missing), 1);
    QCOMPARE(GetCountryIDfromSes(missing), 0L);
    QCOMPARE(GetCountryName(99999), QString());
    QCOMPARE(getCurrency(99999), QString());
    // A missing row is no failure: nothing shown, nothing logged.
    QCOMPARE(env.ui.count("MsgBox"), 0);
    QCOMPARE(env.errLogEntries().size(), 0);
    // The session connection is closed again after each read.
    QVERIFY(!gSessionConn.Connected());
}

// Null columns read the same defaults as a missing row, but the row still exists, so CheckSesID
// keeps its id.
void TestSessionState::gettersOfNullValues()
{
    TestEnv env;
    addNullSession(env, 5);
    QCOMPARE(GetSessionName(5), QStringLiteral("Empty"));
    QCOMPARE(GetCountryNamefromSes(5), QString());
    QCOMPARE(GetCountryCode(5), QString());
    QCOMPARE(GetYear(5), 0);
    QCOMPARE(GetOpName(5), QString());
    QCOMPARE(GetGCC(5), 1.0);
    QCOMPARE(GetPercUrb(5), 0.0);
    QCOMPARE(GetPrivate(5), false);
    QCOMPARE(GetIsGSM(5), 0);
    QCOMPARE(CheckSesID(5), 5);

    gSessionID = 5;
    // Starting at 7 shows that each getter writes 0 rather than leaving the cache untouched.
    setCache(7);
    getTraffic();
    getStatus();
    getRepartition();
    getValidUC();
    getAccountancy();
    QCOMPARE(gTrafficMethod, 0);
    QCOMPARE(gStatus, 0);
    QCOMPARE(gRepartition, 0);
    QCOMPARE(gValidUC, 0);
    QCOMPARE(gAccountancy, 0);
    QCOMPARE(getPercProv(), 0.0);
    QCOMPARE(getPercDblTran(), 0.0);
    QCOMPARE(GetNormInt(), 0.0);
    QCOMPARE(GetNormNat(), 0.0);
    QCOMPARE(env.ui.count("MsgBox"), 0);
}

// Every value read here comes from the literals in addFullSession and addCountry.
void TestSessionState::gettersReadTheRow()
{
    TestEnv env;
    addCountry(env, 901, QStringLiteral("Testland"), QStringLiteral("TST"), QStringLiteral("TSD"));
    addFullSession(env, 6, 901);
    QCOMPARE(GetSessionName(6), QStringLiteral("Full"));
    QCOMPARE(GetCountryNamefromSes(6), QStringLiteral("Testland"));
    QCOMPARE(GetCountryCode(6), QStringLiteral("TST"));
    QCOMPARE(getCurrency(901), QStringLiteral("TSD"));
    QCOMPARE(GetCountryName(901), QStringLiteral("Testland"));
    QCOMPARE(GetCountryIDfromSes(6), 901L);
    QCOMPARE(GetYear(6), 2019);
    QCOMPARE(GetOpName(6), QStringLiteral("Telco"));
    QCOMPARE(GetGCC(6), 1.75);
    QCOMPARE(GetPercUrb(6), 41.5);
    // The full session has SE_UID 1 and reads as private, while the null session, with SE_UID
    // Null, does not.
    QCOMPARE(GetPrivate(6), true);
    QCOMPARE(GetIsGSM(6), 1);
    QCOMPARE(CheckSesID(6), 6);

    gSessionID = 6;
    getTraffic();
    getStatus();
    getRepartition();
    getValidUC();
    getAccountancy();
    QCOMPARE(gTrafficMethod, 3);
    QCOMPARE(gStatus, 2);
    QCOMPARE(gRepartition, 1);
    QCOMPARE(gValidUC, 1);
    QCOMPARE(gAccountancy, 1);
    QCOMPARE(getPercProv(), 12.25);
    QCOMPARE(getPercDblTran(), 8.5);
    QCOMPARE(GetNormInt(), 1200.0);
    QCOMPARE(GetNormNat(), 3400.0);

    // A language without a name of its own for the country shows the
    // language-1 name.
    const int lang = qorModule::gLangID;
    // gLangID is saved and put back so that later tests still look names up in language 1.
    qorModule::gLangID = 2;
    QCOMPARE(GetCountryName(901), QStringLiteral("Testland"));
    qorModule::gLangID = lang;
}

// Whatever language 2 holds, only text with something other than blanks replaces the language-1
// name.
void TestSessionState::countryNameInALanguage_data()
{
    QTest::addColumn<QVariant>("text"); // language 2's text, null for no row
    QTest::addColumn<QString>("shown");
    QTest::newRow("translated") << QVariant(QStringLiteral("Testlandia")) << QStringLiteral("Testlandia");
    QTest::newRow("one blank") << QVariant(QStringLiteral(" ")) << QStringLiteral("Testland");
    // A non-null empty string, which stays apart from the null QVariant of the "no row" case.
    QTest::newRow("empty") << QVariant(QString(QLatin1String(""))) << QStringLiteral("Testland");
    QTest::newRow("blanks and a tab") << QVariant(QStringLiteral("  \t ")) << QStringLiteral("Testland");
    QTest::newRow("no row") << QVariant() << QStringLiteral("Testland");
}

void TestSessionState::countryNameInALanguage()
{
    QFETCH(QVariant, text);
    QFETCH(QString, shown);
    TestEnv env;
    addCountry(env, 902, QStringLiteral("Testland"), QStringLiteral("TST"), QStringLiteral("TSD"));
    // The language-2 term reuses TE_ID 990902 from addCountry and differs only in TE_LANGID, so
    // both languages share one name id.
    if (!text.isNull())
        QVERIFY(env.exec("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX, TE_COMMENT) "
                         "VALUES (990902, 2, 'cntrTest902', ?, 0, 'COUNTRY')",
                         {text}));
    const int lang = qorModule::gLangID;
    qorModule::gLangID = 2;
    QCOMPARE(GetCountryName(902), shown);
    qorModule::gLangID = lang;
    // Back in language 1, the original name shows again whatever the language-2 row held.
    QCOMPARE(GetCountryName(902), QStringLiteral("Testland"));
    QCOMPARE(env.ui.count("MsgBox"), 0);
}

// Starting at 3 shows that a missing current row sets each cached value to 0 instead of keeping
// the stale one.
void TestSessionState::currentGettersOfAMissingRow()
{
    TestEnv env;
    gSessionID = 999;
    setCache(3);
    getTraffic();
    getStatus();
    getRepartition();
    getValidUC();
    QCOMPARE(gTrafficMethod, 0);
    QCOMPARE(gStatus, 0);
    QCOMPARE(gRepartition, 0);
    QCOMPARE(gValidUC, 0);
    QCOMPARE(getPercProv(), 0.0);
    QCOMPARE(getPercDblTran(), 0.0);
    QCOMPARE(GetNormInt(), 0.0);
    QCOMPARE(GetNormNat(), 0.0);
    QCOMPARE(env.ui.count("MsgBox"), 0);
}

// For a missing current row, getAccountancy takes its value from gNewSessionHeader if one is set,
// and 0 if not.
void TestSessionState::accountancyOfAMissingRowComesFromTheNewSessionDialog()
{
    TestEnv env;
    gSessionID = 999;
    gAccountancy = 5;
    getAccountancy();
    QCOMPARE(gAccountancy, 0); // no dialog has chosen one

    NewSessionHeader h;
    h.accountancy = 2;
    gNewSessionHeader = h;
    getAccountancy();
    QCOMPARE(gAccountancy, 2);

    // Session 1 exists in the test base, and its stored accountancy is used even though the header
    // still holds 2.
    gSessionID = 1; // a row wins over the dialog
    getAccountancy();
    QCOMPARE(gAccountancy, env.scalar("SELECT SE_ACCOUNTANCY FROM T_SESSION WHERE SE_ID = 1").toInt());
    QVERIFY(gAccountancy != 0);
}

// Three rows for one country: a rate, a Null rate and a zero rate.
void TestSessionState::exchangeRates()
{
    TestEnv env;
    QVERIFY(env.exec("INSERT INTO FXRATE (FX_COUNTRY, FX_YEAR, FX_RATE) VALUES (901, 2019, 2.5)"));
    QVERIFY(env.exec("INSERT INTO FXRATE (FX_COUNTRY, FX_YEAR, FX_RATE) VALUES (901, 2020, NULL)"));
    QVERIFY(env.exec("INSERT INTO FXRATE (FX_COUNTRY, FX_YEAR, FX_RATE) VALUES (901, 2021, 0)"));

    QCOMPARE(GetFXRate(901, 2019), 2.5);
    QCOMPARE(FindFXRate(901, 2019), std::optional<double>(2.5));
    // No row and a Null rate read as 1, and as "no rate" to those who ask.
    QCOMPARE(GetFXRate(901, 2018), 1.0);
    QCOMPARE(FindFXRate(901, 2018), std::optional<double>());
    QCOMPARE(GetFXRate(901, 2020), 1.0);
    QCOMPARE(FindFXRate(901, 2020), std::optional<double>());
    // A stored 0 is a rate.
    QCOMPARE(GetFXRate(901, 2021), 0.0);
    QCOMPARE(FindFXRate(901, 2021), std::optional<double>(0.0));
}

// Each value is nonzero, so after the column has been preset to 0 a write is visible.
void TestSessionState::settersWriteTheRowAndTheCache_data()
{
    QTest::addColumn<QString>("setter");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("value");
    QTest::newRow("traffic") << "setTraffic"
                             << "SE_TRAFFIC" << 2;
    QTest::newRow("repartition") << "setRepartition"
                                 << "SE_REPART" << 1;
    QTest::newRow("status") << "setStatus"
                            << "SE_STATUS" << 3;
    QTest::newRow("valid unit costs") << "setValidUC"
                                      << "SE_VALIDUC" << 1;
}

namespace {
// Pairs a setter with the global it should update, so one data-driven test covers all four.
struct CachedSetter {
    std::function<void(int)> set;
    int* cache;
};
// Any name other than the first three falls through to setValidUC.
CachedSetter cachedSetter(const QString& name)
{
    if (name == QLatin1String("setTraffic"))
        return {setTraffic, &gTrafficMethod};
    if (name == QLatin1String("setRepartition"))
        return {setRepartition, &gRepartition};
    if (name == QLatin1String("setStatus"))
        return {setStatus, &gStatus};
    return {setValidUC, &gValidUC};
}
} // namespace

void TestSessionState::settersWriteTheRowAndTheCache()
{
    QFETCH(QString, setter);
    QFETCH(QString, column);
    QFETCH(int, value);
    TestEnv env;
    addNullSession(env, 7);
    // Both sessions start at 0, so a value in session 1 afterwards would show that the wrong row
    // was written.
    QVERIFY(env.exec("UPDATE T_SESSION SET " + column + " = 0 WHERE SE_ID IN (1, 7)"));
    gSessionID = 7;
    const CachedSetter s = cachedSetter(setter);
    s.set(value);
    QCOMPARE(*s.cache, value);
    QCOMPARE(env.scalar("SELECT " + column + " FROM T_SESSION WHERE SE_ID = 7").toInt(), value);
    // Only the current session is written.
    QCOMPARE(env.scalar("SELECT " + column + " FROM T_SESSION WHERE SE_ID = 1").toInt(), 0);
    QCOMPARE(env.ui.count("MsgBox"), 0);
}

// An abort trigger makes every UPDATE on T_SESSION fail. The cache is first brought in line with
// row 1, so any change to a cached value would come only from a setter.
void TestSessionState::failingUpdateLeavesTheCache()
{
    TestEnv env;
    QVERIFY(env.exec("UPDATE T_SESSION SET SE_STATUS = 1, SE_TRAFFIC = 1, SE_REPART = 0, SE_VALIDUC = 1 "
                     "WHERE SE_ID = 1"));
    gSessionID = 1;
    gStatus = 1;
    gTrafficMethod = 1;
    gRepartition = 0;
    gValidUC = 1;
    // A TEMP trigger lives only in this connection's temp schema.
    QVERIFY(env.exec("CREATE TEMP TRIGGER refuse_session_update BEFORE UPDATE ON T_SESSION "
                     "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));

    // Each new value differs from its preset, so a cache written before the failed update would
    // show here.
    setStatus(3);
    setTraffic(2);
    setRepartition(1);
    setValidUC(0);

    QCOMPARE(gStatus, 1);
    QCOMPARE(gTrafficMethod, 1);
    QCOMPARE(gRepartition, 0);
    QCOMPARE(gValidUC, 1);
    QCOMPARE(env.scalar("SELECT SE_STATUS FROM T_SESSION WHERE SE_ID = 1").toInt(), 1);
    // The database's refusal is shown and logged, once per setter.
    QCOMPARE(env.ui.count("MsgBox"), 4);
    // The message text begins with "Execute: ".
    QVERIFY(env.ui.messages().first().startsWith("Execute: "));
    const auto log = env.errLogEntries();
    QCOMPARE(log.size(), 4);
    // Each log row holds the error text in column 1 and the failing call with its argument type in
    // column 2, in the order the setters ran.
    QCOMPARE(log.at(0).at(2), QStringLiteral("qorSession.setStatus([integer])"));
    QCOMPARE(log.at(1).at(2), QStringLiteral("qorSession.setTraffic([integer])"));
    QVERIFY(log.at(0).at(1).contains("refused by the test"));
}

void TestSessionState::percentageSettersWriteNumbersOnly_data()
{
    QTest::addColumn<QString>("column");
    QTest::newRow("urban") << "SE_PERCURB";
    QTest::newRow("province") << "SE_PERCPROVINCE";
    QTest::newRow("double transit") << "SE_PERCDBLTRAN";
}

// The percentage setters take text and write it only when it parses as a number.
void TestSessionState::percentageSettersWriteNumbersOnly()
{
    QFETCH(QString, column);
    TestEnv env;
    gSessionID = 1;
    // Picks the setter whose column is under test.
    const std::function<void(const QString&)> set = column == "SE_PERCURB"        ? setPercUrb
                                                    : column == "SE_PERCPROVINCE" ? setPercProv
                                                                                  : setPercDblTran;
    set(QStringLiteral("37.125"));
    QCOMPARE(env.scalar("SELECT " + column + " FROM T_SESSION WHERE SE_ID = 1").toDouble(), 37.125);
    QCOMPARE(env.ui.count("MsgBox"), 0);

    // Text that is no SQL number never reaches the row.
    set(QStringLiteral("12; DELETE FROM T_SESSION"));
    set(QStringLiteral("inf"));
    set(QString());
    QCOMPARE(env.scalar("SELECT " + column + " FROM T_SESSION WHERE SE_ID = 1").toDouble(), 37.125);
    QCOMPARE(env.count("T_SESSION"), 1);
    QCOMPARE(env.ui.messages(), QStringList(3, qorTrans::GetMessage(1109)));
    QCOMPARE(env.errLogEntries().size(), 3);
}

// Norms are rounded to the nearest whole unit: 1234.6 is stored as 1235 and 99.4 as 99.
void TestSessionState::normSettersStoreWholeUnits()
{
    TestEnv env;
    gSessionID = 1;
    setNormInt(QStringLiteral("1234.6"));
    setNormNat(QStringLiteral("99.4"));
    QCOMPARE(GetNormInt(), 1235.0);
    QCOMPARE(GetNormNat(), 99.0);
    QCOMPARE(env.ui.count("MsgBox"), 0);

    // Text that does not parse keeps the previous 1235 and raises message 1109 once.
    setNormInt(QStringLiteral("abc"));
    QCOMPARE(GetNormInt(), 1235.0);
    QCOMPARE(env.ui.messages(), QStringList{qorTrans::GetMessage(1109)});
}

// SetIsGSM writes 1 or 0 to the given session and updates gIsGSM only when that session is the
// current one.
void TestSessionState::setIsGSMWritesOneOrZero()
{
    TestEnv env;
    addNullSession(env, 8);
    gSessionID = 8;
    gIsGSM = 0;
    SetIsGSM(8, true);
    QCOMPARE(env.scalar("SELECT SE_IsGSM FROM T_SESSION WHERE SE_ID = 8").toInt(), 1);
    QCOMPARE(gIsGSM, 1);
    SetIsGSM(8, false);
    QCOMPARE(env.scalar("SELECT SE_IsGSM FROM T_SESSION WHERE SE_ID = 8").toInt(), 0);
    QCOMPARE(gIsGSM, 0);

    // Another session's flag leaves the cache of the current one alone.
    SetIsGSM(1, true);
    QCOMPARE(env.scalar("SELECT SE_IsGSM FROM T_SESSION WHERE SE_ID = 1").toInt(), 1);
    QCOMPARE(gIsGSM, 0);
    // Like the getters, SetIsGSM closes the session connection after writing.
    QVERIFY(!gSessionConn.Connected());
}

// An id with no row makes session 1 current and loads its cached values from row 1.
void TestSessionState::setSessionOfAnUnknownIdMakesTheBaseCurrent()
{
    TestEnv env;
    QVERIFY(env.exec("UPDATE T_SESSION SET SE_STATUS = 2, SE_TRAFFIC = 1, SE_ACCOUNTANCY = 2, SE_REPART = 1, "
                     "SE_VALIDUC = 1 WHERE SE_ID = 1"));
    // Starting from 0 shows that the 1 afterwards was set by SetSession.
    gSessionID = 0;
    SetSession(4711);
    QCOMPARE(gSessionID, 1);
    QCOMPARE(gStatus, 2);
    QCOMPARE(gTrafficMethod, 1);
    QCOMPARE(gAccountancy, 2);
    QCOMPARE(gRepartition, 1);
    QCOMPARE(gValidUC, 1);
    QCOMPARE(env.ui.count("MsgBox"), 0);
}

void TestSessionState::setSessionLoadsTheCacheAndRefreshesInOrder()
{
    TestEnv env;
    addCountry(env, 903, QStringLiteral("Orderland"), QStringLiteral("ORD"), QStringLiteral("ORC"));
    addFullSession(env, 9, 903);
    gUserName = QStringLiteral("alice");
    // The user name is included in the status-bar text as "user - session name".
    gUserID = 1; // the session's owner
    SetSession(9);

    QCOMPARE(gSessionID, 9);
    QCOMPARE(gStatus, 2);
    QCOMPARE(gTrafficMethod, 3);
    QCOMPARE(gAccountancy, 1);
    QCOMPARE(gRepartition, 1);
    QCOMPARE(gValidUC, 1);

    // The window calls come in this fixed order, with the status bar set before the session info
    // and the populate calls.
    const QStringList expected{"MethodChange",    "AccChange",     "SetStatusBarLeftText", "FillSessInfo",
                               "PopulateTariffs", "PopulateCosts", "PopulateUnitCosts",    "PopulateSimulParams"};
    QCOMPARE(env.ui.mainWindowCalls(), expected);
    for (const UIEvent& e : env.ui.events)
        if (e.kind == "SetStatusBarLeftText")
            QCOMPARE(e.text, QStringLiteral("alice - Full"));
}

// SetSession loads gIsGSM along with the other cached values, and switching to session 1 loads
// that row's 0.
void TestSessionState::setSessionCachesTheWirelessFlag()
{
    TestEnv env;
    addCountry(env, 903, QStringLiteral("Orderland"), QStringLiteral("ORD"), QStringLiteral("ORC"));
    addFullSession(env, 9, 903);
    QVERIFY(env.exec("UPDATE T_SESSION SET SE_ISGSM = 1 WHERE SE_ID = 9"));
    gUserID = 1; // the session's owner
    SetSession(9);
    QCOMPARE(gIsGSM, 1);
    SetSession(1);
    QCOMPARE(gIsGSM, 0);
}

namespace {
// A main window that notes what the session store held when it was called.
class WatchingWindow : public qorUI::MainWindowPort {
public:
    // Each override records the global that its refresh depends on, so the test can see what the
    // store held at the moment of the call. The other calls keep MainWindowPort's own behaviour.
    QStringList seen;
    void MethodChange() override { seen << QStringLiteral("MethodChange %1").arg(gTrafficMethod); }
    void AccChange() override { seen << QStringLiteral("AccChange %1").arg(gAccountancy); }
    void SetStatusBarLeftText(const QString& text) override
    {
        seen << QStringLiteral("Status %1 %2 %3").arg(gRepartition).arg(gValidUC).arg(text);
    }
    void FillSessInfo() override { seen << QStringLiteral("FillSessInfo %1").arg(gSessionID); }
    void PopulateTariffs() override { seen << QStringLiteral("PopulateTariffs %1").arg(gStatus); }
};
} // namespace

// Country 0 has no row. The test checks only the order of loading and refresh, not the country
// name.
void TestSessionState::setSessionLoadsEachFieldBeforeTheWindowShowsIt()
{
    TestEnv env;
    addFullSession(env, 9, 0);
    WatchingWindow window;
    // The watching window replaces env.ui only during SetSession and is restored straight after,
    // before it goes out of scope.
    qorUI::SetMainWindow(&window);
    gUserName = QStringLiteral("bob");
    gUserID = 1; // the session's owner
    SetSession(9);
    qorUI::SetMainWindow(&env.ui);
    // Each entry already shows the new session's value, for example MethodChange sees 3, not the 0
    // set by init, so every field is loaded before the window is called.
    const QStringList expected{"MethodChange 3", "AccChange 1", "Status 1 1 bob - Full", "FillSessInfo 9",
                               "PopulateTariffs 2"};
    QCOMPARE(window.seen, expected);
}

// clearAllData empties the header and then reloads every table of the main window in this order.
void TestSessionState::clearAllDataEmptiesTheHeaderAndReloads()
{
    TestEnv env;
    gTrafficMethod = 2;
    clearAllData();
    const QStringList expected{"ClearSessionHeader", "PopulateTraffic", "PopulateCosts",
                               "PopulateUnitCosts",  "PopulateTariffs", "PopulateSimulParams"};
    QCOMPARE(env.ui.mainWindowCalls(), expected);
    // The second event, PopulateTraffic, receives the current gTrafficMethod as text, here "2".
    QCOMPARE(env.ui.events.at(1).text, QStringLiteral("2")); // the traffic of the session's method
    QCOMPARE(env.ui.count("MsgBox"), 0);
}

// QTEST_GUILESS_MAIN runs the tests with no GUI application. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSessionState)
#include "tst_sessionstate.moc"
