#pragma once
// The golden study with everything the seven reports list: unit costs, the
// adjusted accountancy, the first tariffs, call tickets and an Erlang row.

#include "GoldenStudy.h"

#include "qorSession.h"

namespace reportstudy {

// 19 distinct Erlang figures: flows 1000.25, 2000.25, ... (shown as whole
// numbers), then percentages 21.5 to 27.5 ... (shown with two decimals).
inline double erlangValue(int column)
{
    return column <= 13 ? 1000.0 * column + 0.25 : 1.5 * column;
}

inline void erlangRow(const TestEnv& env, int session)
{
    QVariantList values{session};
    for (int c = 1; c <= 19; ++c)
        values << erlangValue(c);
    QVERIFY(env.exec("INSERT INTO TRAFFICERLANGS VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", values));
}

// `count` tickets of the study in datasets of 100; ticket i lasts
// (i * 65) mod 3600 seconds, ticket 3 195 s.
inline void tickets(const TestEnv& env, int count)
{
    QVERIFY(env.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                     "INSERT INTO TRAFFICTICKETS (TT_SESID,TT_DATASETID,TT_CURLOC,TT_DURATION,TT_CALLERLOC,"
                     "TT_RECEIVLOC,TT_TIME,TT_SERVID) SELECT ?, 1 + i / 100, CASE WHEN i < 100 THEN 'Paris' "
                     "ELSE 'L''Aquila' END, 7, 'Caller ' || substr('000' || i, -4), 'Receiver ' || (i % 7), "
                     "((i * 65) % 3600) / 86400.0, i % 17 FROM n",
                     {count - 1, golden::kSession}));
}

inline void load(TestEnv& env, int ticketCount = 12)
{
    golden::loadInputs(env);
    golden::loadUnitCosts(env);
    golden::loadAdjusted(env);
    golden::loadTariffsT1(env);
    tickets(env, ticketCount);
    erlangRow(env, golden::kSession);
    qorSession::gUserName = QStringLiteral("analyst");
}

} // namespace reportstudy
