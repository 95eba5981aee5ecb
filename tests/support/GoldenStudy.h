/*
 * Holds the hand-worked inputs and expected results of one session as constant tables, plus inline
 * loaders that write them into a TestEnv database and set qorSession's globals to match.
 * loadInputs creates the base rows and leaves the session at status 2. Each later loader writes
 * one stage's expected output (distribution, equivalent traffic, costs, cost matrix, unit costs,
 * adjusted elements, first tariffs), so a test can start that stage from known data. loadUnitCosts
 * also raises both the stored and the global status to 3. The at overloads turn stored and
 * expected numbers into fixed-decimal strings for comparison.
 */
#pragma once
// The golden study: a small but complete wireline session (session 2,
// general accountancy, traffic method 0) whose distribution, equivalent
// traffic, element costs, cost distribution matrix, unit costs and tariffs
// were worked out by hand from the formulas. Each stage's expected rows can
// also be loaded as the next stage's input, so that every stage is tested on
// its own.

#include "TestEnv.h"

#include "qorDB.h"
#include "qorSession.h"

#include <QString>
#include <QStringList>
#include <QtTest>

namespace golden {

// Every row the loaders write carries this session id, and makeCurrent sets the global session to
// it.
inline constexpr int kSession = 2;
// Used only to link the COUNTRY row to the T_SESSION row.
inline constexpr int kCountry = 9001;

// --- Inputs ------------------------------------------------------------------

inline const double kTraffic[16] = {420000000, 150000000, 21000000, 33000000, 6000000,  7000000, 1100000,  600000,
                                    700000,    300000,    42000000, 12000000, 51000000, 9000000, 13000000, 11000000};

// COSTREPMAT of the study: per service the 14 flags in the table's column
// order (CRM_INTTRANS ... CRM_INEFCST).
inline const int kRepMat[16][14] = {
    {0, 0, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 1, 1, 1, 1, 1, 0, 0, 1, 0, 0, 0, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 1},
    {1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 0, 0, 1}, {1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1},
    {1, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0},
    {1, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0},
    {0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1}, {0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1},
    {0, 0, 1, 1, 1, 1, 1, 0, 0, 1, 0, 1, 0, 1}, {0, 0, 1, 1, 0, 1, 1, 0, 0, 0, 0, 1, 1, 1},
    {1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 0, 0, 1}, {1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1}};

// ACCELEMENTS per element 1 to 6: AE_AMORT, AE_NFA, AE_AMORTTIME, AE_AMORTTIMEREQ, AE_AAGR.
inline const double kElements[6][5] = {{2000000, 12000000, 10, 15, 2.0},  {3000000, 15000000, 8, 10, 3.0},
                                       {8000000, 48000000, 12, 20, 1.5},  {6000000, 30000000, 8, 12, 2.5},
                                       {10000000, 80000000, 20, 25, 4.0}, {1500000, 15000000, 5, 5, 0.0}};
// AE_MARUCST as entered for the analytical accountancy (variant B).
inline const double kMaruCstAnalytical[6] = {1000000, 2000000, 4000000, 5000000, 12000000, 500000};

// Written to TA_CUR_AMOUNT by loadInputs; services 7 to 10 have a current tariff of 0.
inline const double kCurrentTariffs[16] = {0.05, 0.12, 0.80, 0.30, 0.50, 0.25, 0,    0,
                                           0,    0,    0.03, 0.05, 0.06, 0.02, 0.04, 0.09};

// --- Expected results ----------------------------------------------------------

inline const double kDistribution[6] = {6, 7.5, 24, 15, 40, 7.5};
// Services 7 to 11 and 14 to 16 keep their input volume unchanged; service 1 goes from 420000000
// to 470400000.
inline const double kTrafficEq[16] = {470400000, 180000000, 24360000, 38280000, 6960000,  8120000, 1100000,  600000,
                                      700000,    300000,    42000000, 14400000, 58933333, 9000000, 13000000, 11000000};
// ACCELEMENTS of the general accountancy after the cost chain: AE_AMORTADJ,
// AE_NFAADJ, AE_AMOCURCADJ, AE_MARUCST per element 1 to 6.
inline const double kAdjusted[6][4] = {{1333333, 12666667, 610468, 1622919},    {2400000, 15600000, 839953, 2028649},
                                       {4800000, 51200000, 2754128, 6491676},   {4000000, 32000000, 1568943, 4057297},
                                       {8000000, 82000000, 11114373, 10819459}, {1500000, 0, 0, 0}};
// OVNETCOSTS 1 to 14 (14 is an input: the inefficiency form writes it).
inline const double kCosts[14] = {3636774, 5356170, 14326020, 9801375, 30400859, 1350000, 14520000,
                                  1125000, 675000,  1575000,  225000,  180000,   810000,  15057533};
// Equals the sum of the first seven entries of kCosts, not of all fourteen: 3636774 + 5356170 +
// 14326020 + 9801375 + 30400859 + 1350000 + 14520000 = 79391198.
inline constexpr double kOVNetTotal = 79391198.0;
// Variant B (analytical accountancy): OVNETCOSTS 1 to 13 and the total.
inline const double kCostsAnalytical[13] = {3688306, 5937250, 15065479, 12763538, 33633292, 1500000, 14520000,
                                            1250000, 750000,  1750000,  250000,   200000,   900000};
// Likewise the sum of the first seven entries of kCostsAnalytical: 3688306 + 5937250 + 15065479 +
// 12763538 + 33633292 + 1500000 + 14520000 = 87107865.
inline constexpr double kOVNetTotalAnalytical = 87107865.0;

// COSTMAT, one row per service, the 15 amounts in the table's physical column order.
inline const double kCostMat[16][15] = {
    {0.00, 0.00, 0.00, 5260481.79, 16954778.07, 729072.91, 7769074.79, 0.00, 0.00, 1020833.33, 0.00, 0.00, 0.00,
     8131881.01, 8131881.01},
    {0.00, 0.00, 8042034.12, 2012939.46, 6487797.73, 260383.18, 2972860.25, 0.00, 0.00, 364583.33, 0.00, 0.00, 0.00,
     2904243.22, 2904243.22},
    {848418.07, 1249533.63, 217671.06, 272417.81, 878015.29, 36453.65, 402327.09, 292750.93, 250000.00, 51041.67, 0.00,
     0.00, 0.00, 406594.05, 406594.05},
    {1333228.39, 1963552.84, 342054.52, 428085.13, 1379738.32, 57284.30, 632228.28, 460037.17, 392857.14, 0.00,
     140094.34, 0.00, 0.00, 638933.51, 638933.51},
    {242405.16, 357009.61, 373150.38, 77833.66, 250861.51, 10415.33, 114950.60, 0.00, 0.00, 14583.33, 0.00, 0.00, 0.00,
     116169.73, 116169.73},
    {282806.02, 416511.21, 435342.11, 90805.94, 292671.76, 12151.22, 134109.03, 0.00, 0.00, 0.00, 29716.98, 0.00, 0.00,
     135531.35, 135531.35},
    {38311.16, 56423.93, 0.00, 0.00, 0.00, 1909.48, 18167.48, 15334.57, 13095.24, 0.00, 0.00, 0.00, 0.00, 0.00,
     21297.78},
    {20897.00, 30776.69, 0.00, 0.00, 0.00, 1041.53, 9909.53, 8364.31, 7142.86, 0.00, 0.00, 0.00, 0.00, 0.00, 11616.97},
    {24379.83, 35906.14, 0.00, 0.00, 0.00, 1215.12, 11561.12, 9758.36, 8333.33, 0.00, 0.00, 0.00, 0.00, 0.00, 13553.14},
    {10448.50, 15388.35, 0.00, 0.00, 0.00, 520.77, 4954.77, 4182.16, 3571.43, 0.00, 0.00, 0.00, 0.00, 0.00, 5808.49},
    {0.00, 0.00, 1876474.63, 469685.87, 1513819.47, 72907.29, 693667.39, 0.00, 0.00, 0.00, 0.00, 0.00, 540000.00,
     813188.10, 813188.10},
    {0.00, 0.00, 643362.73, 161035.16, 519023.82, 20830.65, 237828.82, 0.00, 0.00, 0.00, 0.00, 0.00, 154285.71,
     232339.46, 232339.46},
    {0.00, 0.00, 921557.53, 659051.29, 2124153.02, 88530.28, 973336.46, 0.00, 0.00, 123958.33, 0.00, 153000.00, 0.00,
     987442.69, 987442.69},
    {0.00, 0.00, 402101.71, 100646.97, 0.00, 15622.99, 148643.01, 0.00, 0.00, 0.00, 0.00, 27000.00, 115714.29,
     174254.59, 174254.59},
    {452768.26, 666828.29, 580813.58, 145378.96, 0.00, 22566.54, 214706.57, 181226.77, 0.00, 0.00, 55188.68, 0.00, 0.00,
     251701.08, 251701.08},
    {383111.61, 564239.32, 491457.64, 123012.97, 0.00, 19094.77, 181674.79, 153345.72, 0.00, 0.00, 0.00, 0.00, 0.00,
     212977.84, 212977.84},
};

// UNITCOST rows 1 to 21.
inline const double kUnitCost[21] = {0.09491934, 0.15363228, 0.23358206, 0.23539679, 0.25956322, 0.26137795,
                                     0.13021987, 0.13021987, 0.13021986, 0.13021993, 0.14237483, 0.16405886,
                                     0.11825548, 0.10933151, 0.19778298, 0.19353770, 0.05744747, 0.08460751,
                                     0.01473879, 0.01844576, 0.05945153};

// The only tariff table a loader writes, into TA_AMOUNT through loadTariffsT1.
inline const double kTariffT1[16] = {0.079000679191, 0.127867033901, 0.194408656727, 0.252579405149,
                                     0.216032588016, 0.280457040770, 0.139725173411, 0.139725173411,
                                     0.139725162681, 0.139725237791, 0.152767375756, 0.176034215540,
                                     0.098423179492, 0.117312082972, 0.212220002817, 0.207664841733};
// This table and the two after it are never written by a loader here; they are only compared
// against what the code computes.
inline const double kTariffT2[16] = {0.050000000000, 0.135788729643, 0.206452779290, 0.264717100098,
                                     0.229416369436, 0.293934394575, 0.146439661992, 0.146439661992,
                                     0.146439650746, 0.146439729465, 0.160108606938, 0.184493533937,
                                     0.104520751775, 0.122949511234, 0.222418228024, 0.217644168825};
inline const double kTariffT3[16] = {0.040000000000, 0.146703004583, 0.223046810336, 0.281440052371,
                                     0.247856142297, 0.312503088664, 0.155690683091, 0.155690683091,
                                     0.155690671135, 0.155690754827, 0.170223135207, 0.196148529257,
                                     0.112921804092, 0.130716590911, 0.236469037022, 0.231393386561};
inline const double kTariffT4[16] = {0.040000000000, 0.100000000000, 0.249601361498, 0.308200909362,
                                     0.277364336571, 0.342217588767, 0.170494603393, 0.170494603393,
                                     0.170494590300, 0.170494681950, 0.186408880411, 0.214799402494,
                                     0.126365564258, 0.143145838157, 0.258953804308, 0.253395533286};

// --- Building the study ----------------------------------------------------------

// Makes session 2 the current session, as after opening it.
inline void makeCurrent(int status = 2, int accountancy = 2)
{
    // Sets the globals only and leaves the database untouched, so the caller must keep T_SESSION
    // in step. gIsGSM and gValidUC are always reset to 0, matching the row loadInputs writes.
    qorSession::gSessionID = kSession;
    qorSession::gTrafficMethod = 0;
    qorSession::gAccountancy = accountancy;
    qorSession::gStatus = status;
    qorSession::gIsGSM = 0;
    qorSession::gValidUC = 0;
}

inline void loadRepMat(const TestEnv& env, bool negativeFlag = false)
{
    // Deletes every COSTREPMAT row of any session, so a reload always starts from an empty table.
    QVERIFY(env.exec("DELETE FROM COSTREPMAT"));
    for (int s = 1; s <= 16; ++s) {
        // Both CRM_ID and CRM_SERVID take the service number.
        QVariantList values{s, s};
        for (int e = 0; e < 14; ++e)
            values << ((negativeFlag && s == 4 && e == 8) ? -1 : kRepMat[s - 1][e]);
        // A failing QVERIFY returns only from this helper; the calling test carries on unless it
        // checks QTest::currentTestFailed().
        QVERIFY(env.exec("INSERT INTO COSTREPMAT (CRM_ID,CRM_SERVID,CRM_INTTRANS,CRM_INTSWITCH,CRM_NATTRAN,"
                         "CRM_NATSWITCH,CRM_NETACC,CRM_INVCAPCST,CRM_OTCOMCST,CRM_SPECINT,CRM_SPECFARINT,"
                         "CRM_SPECLOCCLI,CRM_SPECINTIN,CRM_ICXOUT,CRM_LOCOP,CRM_INEFCST) "
                         "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                         values));
    }
}

// The session and every input of the study. `accType` 2 (general) or 1
// (analytical, with its maintenance and running costs as entered).
inline void loadInputs(const TestEnv& env, int accType = 2)
{
    qorDB::FillConst();
    QVERIFY(env.exec(
        "INSERT INTO COUNTRY (CO_ID, CO_ISOID, CO_NAMEID, CO_CCYISO, CO_ISO3) VALUES (?, 'ZZ', 0, 'CUR', 'ZZZ')",
        {kCountry}));
    // Status 2 and traffic method 0 match makeCurrent's defaults; SE_ACCOUNTANCY takes accType.
    QVERIFY(env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_STATUS, SE_YEAR, SE_COUNTRYID, SE_GCC, SE_TRAFFIC, "
                     "SE_ACCOUNTANCY, SE_PERCURB, SE_PERCPROVINCE, SE_PERCDBLTRAN, SE_IsGSM, SE_VALIDUC) "
                     "VALUES (?, 'Golden', 2, 2004, ?, 1.2, 0, ?, 40, 20, 35, 0, 0)",
                     {kSession, kCountry, accType}));
    // Clears COSTREPMAT before refilling it from kRepMat.
    loadRepMat(env);
    // TV_AMOUNT_EQ starts at 0 until loadTrafficEq writes the expected values.
    for (int s = 1; s <= 16; ++s)
        QVERIFY(env.exec(
            "INSERT INTO TRAFFICVOLUME (TV_SESID,TV_METHOD,TV_SERVID,TV_AMOUNT,TV_AMOUNT_EQ) VALUES (?,0,?,?,0)",
            {kSession, s, kTraffic[s - 1]}));
    // Every element gets AE_USEADJ 1. AE_MARUCST comes from kMaruCstAnalytical only when accType
    // is 1; any other accType stores 0.
    for (int e = 1; e <= 6; ++e) {
        const double* r = kElements[e - 1];
        QVERIFY(env.exec(
            "INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_AMORT,AE_NFA,AE_AMORTTIME,"
            "AE_AMORTTIMEREQ,AE_AAGR,AE_USEADJ,AE_MARUCST) VALUES (?,?,?,?,?,?,?,?,1,?)",
            {kSession, accType, e, r[0], r[1], r[2], r[3], r[4], accType == 1 ? kMaruCstAnalytical[e - 1] : 0.0}));
    }
    QVERIFY(env.exec("INSERT INTO COGEN (CG_SESID,CG_STOCK,CG_TRANS,CG_EXTSERVR,CG_EXTSERVTT,CG_TAX,CG_EMPL,CG_OTH,"
                     "CG_PERCSOT) VALUES (?,4000000,1000000,6000000,2000000,1500000,20000000,3000000,10)",
                     {kSession}));
    QVERIFY(env.exec("INSERT INTO COSTEVALDATA (CED_SESID,CED_NFDEBT,CED_LMTDEBT,CED_EQUITY,CED_AVINTRATEADJ,"
                     "CED_CORPTAXRATE,CED_EXPRETURNADJ,CED_AVEROSRATE,CED_RD,CED_ADV,CED_OTH,CED_PROVCLIENT,"
                     "CED_PROVLOCOP,CED_PROVINTOP,CED_COSTLOCOP,CED_COSTINTOP,CED_INTSERVREIC,CED_INTTRANSIT,"
                     "CED_INTACCOUNT,CED_PRODDES,CED_COMSH,CED_BILLING,CED_COMINFO,CED_CURRCAP,CED_USEDCAP,"
                     "CED_ANNGRRATE,CED_EXTTIME) VALUES (?,60000000,20000000,100000000,6,30,12,3,1200000,800000,"
                     "700000,300000,200000,250000,900000,1100000,400000,350000,150000,250000,450000,600000,150000,"
                     "1000000,700000,5,3)",
                     {kSession}));
    // TA_AMOUNT starts at 0, and only the current tariff is filled.
    for (int s = 1; s <= 16; ++s)
        QVERIFY(env.exec("INSERT INTO TARIFF (TA_SESID,TA_SERVID,TA_AMOUNT,TA_CUR_AMOUNT) VALUES (?,?,0,?)",
                         {kSession, s, kCurrentTariffs[s - 1]}));
    QVERIFY(env.exec("INSERT INTO SIMULPARAMETERS (SP_SESID,SP_UNIVSERVPERC,SP_UNIVSERVFUND,SP_URBPRICECUR,"
                     "SP_INTRURBRICECUR,SP_CONTAX,SP_MONTHFARE,SP_INEFFICIENCY,SP_IntUrbInDeficit) "
                     "VALUES (?,2,1000000,0.05,0.12,50,2,0,0)",
                     {kSession}));
    // The globals are set to status 2 and the same accType, so they agree with the T_SESSION row
    // inserted above.
    makeCurrent(2, accType);
}

// Stage inputs taken from the expected results of the stage before.
inline void loadDistribution(const TestEnv& env)
{
    // The six shares, 6 + 7.5 + 24 + 15 + 40 + 7.5, add up to 100.
    for (int e = 1; e <= 6; ++e)
        QVERIFY(env.exec("INSERT OR REPLACE INTO NETWDISTRIB (ND_SESID,ND_ELEMENTID,ND_PERC) VALUES (?,?,?)",
                         {kSession, e, kDistribution[e - 1]}));
}

inline void loadTrafficEq(const TestEnv& env)
{
    // Updates only the method-0 rows that loadInputs created; without them, nothing changes.
    for (int s = 1; s <= 16; ++s)
        QVERIFY(
            env.exec("UPDATE TRAFFICVOLUME SET TV_AMOUNT_EQ = ? WHERE TV_SESID = ? AND TV_METHOD = 0 AND TV_SERVID = ?",
                     {kTrafficEq[s - 1], kSession, s}));
}

inline void loadCosts(const TestEnv& env)
{
    for (int e = 1; e <= 14; ++e)
        QVERIFY(env.exec("INSERT OR REPLACE INTO OVNETCOSTS (ONC_SESID,ONC_CELID,ONC_COSTAMOUNT) VALUES (?,?,?)",
                         {kSession, e, kCosts[e - 1]}));
}

inline void loadCostMat(const TestEnv& env)
{
    // Only this session's rows are removed, so loadCostMat may run again, or through
    // loadUnitCosts, without duplicating rows.
    QVERIFY(env.exec("DELETE FROM COSTMAT WHERE CM_SESID = ?", {kSession}));
    for (int s = 1; s <= 16; ++s) {
        QVariantList values{kSession, s};
        for (int c = 0; c < 15; ++c)
            values << kCostMat[s - 1][c];
        // The statement has no column list: 17 placeholders (session, service and 15 amounts) must
        // match the table's columns exactly, in order.
        QVERIFY(env.exec("INSERT INTO COSTMAT VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", values));
    }
}

// The state in which tariffs may run: matrix and unit costs stored, status 3.
inline void loadUnitCosts(const TestEnv& env)
{
    // The cost matrix is reloaded first, replacing any earlier copy.
    loadCostMat(env);
    // Writes 21 unit-cost rows, more than the 16 services the other tables cover.
    for (int s = 1; s <= 21; ++s)
        QVERIFY(env.exec("INSERT OR REPLACE INTO UNITCOST (UC_SESID,UC_SERVID,UC_AMOUNT) VALUES (?,?,?)",
                         {kSession, s, kUnitCost[s - 1]}));
    // The row and the globals are raised together, so code reading either one sees status 3 and
    // valid unit costs.
    QVERIFY(env.exec("UPDATE T_SESSION SET SE_STATUS = 3, SE_VALIDUC = 1 WHERE SE_ID = ?", {kSession}));
    qorSession::gStatus = 3;
    qorSession::gValidUC = 1;
}

// The general accountancy's element rows as the cost chain leaves them
// (adjusted amortisation, net fixed assets, current-cost adjustment,
// maintenance and running cost of elements 1 to 6).
inline void loadAdjusted(const TestEnv& env, int accType = 2)
{
    // Only rows of the accType given to loadInputs exist; another accType updates nothing.
    for (int e = 1; e <= 6; ++e) {
        const double* r = kAdjusted[e - 1];
        QVERIFY(env.exec("UPDATE ACCELEMENTS SET AE_AMORTADJ = ?, AE_NFAADJ = ?, AE_AMOCURCADJ = ?, AE_MARUCST = ? "
                         "WHERE AE_SESID = ? AND AE_ACCTYPE = ? AND AE_CELID = ?",
                         {r[0], r[1], r[2], r[3], kSession, accType, e}));
    }
}

// The computed tariffs of the first simulation (inefficiency 0), beside the
// current tariffs the inputs hold.
inline void loadTariffsT1(const TestEnv& env)
{
    // Sets only TA_AMOUNT; the current tariffs in TA_CUR_AMOUNT are kept.
    for (int s = 1; s <= 16; ++s)
        QVERIFY(env.exec("UPDATE TARIFF SET TA_AMOUNT = ? WHERE TA_SESID = ? AND TA_SERVID = ?",
                         {kTariffT1[s - 1], kSession, s}));
}

// --- Comparing ---------------------------------------------------------------------

// A stored value and an expected one compared at the stored precision.
inline QString at(const QVariant& value, int decimals)
{
    // A null value gives "NULL", which never equals a formatted number, so a missing value fails
    // the comparison; a stored 0.094919341 at 8 decimals gives "0.09491934".
    return value.isNull() ? QStringLiteral("NULL") : QString::number(value.toDouble(), 'f', decimals);
}
// Formats an expected value the same way: at(kUnitCost[0], 8) gives "0.09491934", so equal strings
// mean the two values agree after rounding to that many decimals.
inline QString at(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

} // namespace golden
