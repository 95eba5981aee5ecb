#pragma once
// A session with one row or two in every table the exchange file carries
// (session 5 "Study A"), the picture of the database an import must leave as
// it was after a failure, and files written by hand.

#include "TestEnv.h"

#include "cp1252.h"
#include "qorExportFormat.h"

#include <QFile>
#include <QtTest>

namespace exfix {

inline constexpr int kSession = 5;
inline constexpr int kCountry = 12; // Aruba in the shipped countries

// Session 5: the example session line of the format, and one or two rows per
// table, with a NULL number, a NULL operator, a NULL call time, tiny and huge
// numbers, quotes, commas and characters of the code page above ASCII. It is
// the private session of user 1, who is logged in.
inline void loadSession(const TestEnv& env)
{
    env.logIn(1);
    const char* const sql[] = {
        "INSERT INTO FXRATE (FX_COUNTRY, FX_YEAR, FX_RATE) VALUES (12, 2003, 1.2345)",
        "INSERT INTO T_SESSION (SE_ID, SE_TIMESTAMP, SE_NAME, SE_STATUS, SE_YEAR, SE_OPNAME, SE_COUNTRYID, SE_GCC, "
        "SE_TRAFFIC, SE_REPART, SE_ACCOUNTANCY, SE_PERCURB, SE_PERCNATOUT, SE_VALIDUC, SE_PERCPROVINCE, "
        "SE_PERCDBLTRAN, SE_NORMINT, SE_NORMNAT, SE_IsGSM, SE_UID) VALUES (5, '2003-05-01 10:00:00', 'Study A', 2, "
        "2003, 'Op''s', 12, 1.2345, 1, 0, 2, 50, 40, 0, 30, 20, 1, 1, 0, 1)",
        "INSERT INTO AADETAILED (AD_SESID, AD_CELID, AD_TYPE, AD_TEQ, AD_TEQCAGR) VALUES (5, 1, 2, 0.00001, NULL)",
        "INSERT INTO ACCELEMENTS (AE_SESID, AE_ACCTYPE, AE_CELID, AE_AMORT, AE_MARUCST) VALUES (5, 2, 1, -2.5, 1e15)",
        "INSERT INTO COGEN (CG_SESID, CG_STOCK) VALUES (5, 4000000)",
        "INSERT INTO COSTEVALDATA (CED_SESID, CED_BETA) VALUES (5, 1)",
        "INSERT INTO COSTMAT (CM_SESID, CM_SERVID, CM_INTTRANS, CM_INEFCOMP) VALUES (5, 1, 0.125, 99)",
        "INSERT INTO COSTSRECEIVED VALUES (5, 3, 0.5, 0.25, 0.1, 0.75)",
        "INSERT INTO NETWDISTRIB VALUES (5, 3, 25.5)",
        "INSERT INTO OVNETCOSTS VALUES (5, 14, 15057533)",
        "INSERT INTO PRICES (PR_SESID, PR_URBNP) VALUES (5, 0.05)",
        "INSERT INTO PRICESEVAL (IPE_SESID, IPE_OPER, IPE_NORPRICE, IPE_REDPRICE, IPE_TRAFFICIN, IPE_TRAFFICOUT, "
        "IPE_REPTAXIN, IPE_REPTAXOUT, IPE_SERVID) VALUES (5, 'Op''s', 0.1, 0.2, 1000, 2000, 0.3, 0.4, 3)",
        "INSERT INTO PRICESEVAL (IPE_SESID, IPE_OPER, IPE_SERVID) VALUES (5, NULL, 5)",
        "INSERT INTO SIMULPARAMETERS VALUES (5, 2, 1000000, 0.05, 0.12, 50, 2, 0, 1)",
        "INSERT INTO TARIFF VALUES (5, 1, 0.079, 0.05)",
        "INSERT INTO TRAFFICERLANGS (TEL_SESID, TEL_INTIN) VALUES (5, 1.5)",
        "INSERT INTO TRAFFICGR (TGR_SESID, TGR_NATOUTTRF) VALUES (5, 3)",
        "INSERT INTO TRAFFICVOLUME VALUES (5, 1, 1, 420000000, 470400000)",
        "INSERT INTO UNITCOST VALUES (5, 1, 0.09491934)",
    };
    for (const char* s : sql)
        QVERIFY2(env.exec(QString::fromUtf8(s)), s);
    QVERIFY(env.exec(
        "INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID, TT_CURLOC, TT_DURATION, TT_CALLERLOC, "
        "TT_RECEIVLOC, TT_TIME, TT_SERVID, TT_CAP_CALLER, TT_CAP_CALLED) VALUES (5, 7, ?, 30, ?, ?, ?, 1, 0, 0)",
        {QStringLiteral("Genève"), QStringLiteral("Zürich"), QStringLiteral("€ city, (x)"), 205.0 / 86400.0}));
    QVERIFY(env.exec(
        "INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID, TT_CURLOC, TT_DURATION, TT_CALLERLOC, "
        "TT_RECEIVLOC, TT_TIME, TT_SERVID, TT_CAP_CALLER, TT_CAP_CALLED) VALUES (5, 7, ?, 30, 'A', 'B', NULL, 2, 1, 1)",
        {QStringLiteral("Genève")}));
}

// Every table an import writes, the tables a session deletion empties and
// the key counters, as one text.
inline QString snapshot(const TestEnv& env)
{
    QStringList tables;
    for (const qorExport::FileTable& t : qorExport::FileTables())
        tables << QLatin1String(t.table);
    tables << QStringLiteral("CURRENTPRICES") << QStringLiteral("NTWSEGCONTRIB") << QStringLiteral("SERVICESCOST")
           << QStringLiteral("sqlite_sequence") << QStringLiteral("FXRATE");
    QString out;
    for (const QString& t : tables) {
        const auto rows = env.rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(t));
        out += QStringLiteral("%1 (%2 rows)\n").arg(t).arg(rows.size());
        for (const QVariantList& r : rows) {
            QStringList cells;
            for (const QVariant& v : r)
                cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            out += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }
    return out;
}

// Writes `text` to `path` as the file would hold it: Windows-1252, each "\n"
// written as CR LF unless `lfOnly`.
inline bool writeFile(const QString& path, const QString& text, bool lfOnly = false)
{
    QByteArray bytes;
    if (!cp1252::Encode(lfOnly ? text : QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n")), bytes))
        return false;
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline const QString kHeader =
    QStringLiteral("SessionName:Study A\nCountryID:12\nCountryName:Aruba\nOperator:Op's\nYear:2003\nFXRate:1.2345\n");

} // namespace exfix
