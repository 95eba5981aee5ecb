// Equivalent traffic and the first traffic rows of a new session.

#include "qorModule.h"
#include "qorModule_support.h"

#include "modUtility.h"
#include "qorDB.h"
#include "qorSession.h"

using namespace qorModel;

namespace qorModule {

namespace {

// TV_AMOUNT of one service of one method, 0 when the row is missing.
double amountOf(int session, int method, int service)
{
    // The binds follow the placeholders, so service comes before method here.
    const auto row = SelectRow(QStringLiteral("Select TV_AMOUNT from TRAFFICVOLUME where TV_SESID=? AND TV_SERVID= ? "
                                              "AND TV_METHOD= ?"),
                               {session, service, method});
    return row ? Num(row->at(0)) : 0.0;
}

} // namespace

// A method or service of -1 drops that filter. Each matching row gets TV_AMOUNT_EQ, a mix in which
// part of the amount counts at face value and the rest is scaled by the session's GCC g; for
// example service 1 with a=1000, urban share u=60 and g=0.5 gives 600 + 400*0.5 = 800.
bool ComputeEquivalentTraffic(int method, int service)
{
    return Guarded(QStringLiteral("qorModule.ComputeEquivalentTraffic([integer],[integer])"), [&] {
        const int sid = qorSession::gSessionID;
        const double g = qorSession::GetGCC(sid);
        const double u = qorSession::GetPercUrb(sid);
        const double p = qorSession::getPercProv();

        QString sql = QStringLiteral("Select TV_AMOUNT,TV_SERVID,TV_METHOD from TRAFFICVOLUME where TV_SESID=?");
        QVariantList binds{sid};
        if (method != -1) {
            sql += QStringLiteral(" and TV_METHOD=?");
            binds << method;
        }
        if (service != -1) {
            sql += QStringLiteral(" and TV_SERVID=?");
            binds << service;
        }
        sql += QStringLiteral(" order by TV_SERVID");
        // Every row is read before the updates, which change only TV_AMOUNT_EQ and never the
        // amounts read here.
        const Rows rows = Select(sql, binds);

        Transaction tx;
        for (const Row& row : rows) {
            const double a = Num(row.at(0));
            const int s = Key(row.at(1));
            const int m = Key(row.at(2));
            double e;
            // Service 1 uses the urban percentage and services 3 to 6 the provincial one; 2 and 12
            // are fully scaled by g, 13 uses the share of service 12 in 11 plus 12, and any other
            // service keeps its amount.
            switch (s) {
            case 1:
                e = a * u / 100.0 + a * (1.0 - u / 100.0) * g;
                break;
            case 3:
            case 4:
            case 5:
            case 6:
                e = a * p / 100.0 + a * (1.0 - p / 100.0) * g;
                break;
            case 2:
            case 12:
                e = a * g;
                break;
            case 13: {
                const double a11 = amountOf(sid, m, 11);
                const double a12 = amountOf(sid, m, 12);
                // The share is 0 when services 11 and 12 have no traffic. With a11=300 and
                // a12=100, r=0.25, so a=400 and g=0.5 give 100 + 300*0.5 = 250.
                const double r = (a11 + a12 == 0.0) ? 0.0 : Div(a12, a11 + a12);
                e = a * r + a * (1.0 - r) * g;
                break;
            }
            default:
                e = a;
                break;
            }
            // Stored is given 0 decimals here, against 12 for the tariffs and 2 for the deficit.
            Exec(QStringLiteral("UPDATE TRAFFICVOLUME SET TV_AMOUNT_EQ = ? WHERE TV_SESID=? AND TV_SERVID= ? "
                                "AND TV_METHOD= ?"),
                 {Stored(e, 0), sid, s, m});
        }
        tx.Commit();
        return true;
    });
}

// Adds sixteen rows for the current session, one per service, all in one transaction; the text
// from QueryParam is closed by the appended "0,0)".
bool CreateManualVolume()
{
    return Guarded(QStringLiteral("qorModule.CreateManualVolume()"), [&] {
        const QString sid = QString::number(qorSession::gSessionID);
        Transaction tx;
        for (int s = 1; s <= 16; ++s)
            Exec(qorDB::QueryParam(qorDB::sqlInsertTrafficVolume, sid, QStringLiteral("N"), QStringLiteral("0"),
                                   QStringLiteral("N"), QString::number(s), QStringLiteral("N")) +
                 QStringLiteral("0,0)"));
        tx.Commit();
        return true;
    });
}

namespace {

// `services` is pasted into the SQL as a condition, not bound. sum is set to 0 before the query,
// so it stays 0 on failure, and a NULL sum (no matching rows) also gives 0.
bool trafficSum(const char* services, int session, int method, double& sum, const QString& source)
{
    sum = 0.0;
    QVariant v;
    const QString sql =
        QStringLiteral("SELECT SUM(TV_AMOUNT) FROM TRAFFICVOLUME WHERE TV_SESID = ? AND TV_METHOD = ? AND (") +
        QLatin1String(services) + QLatin1Char(')');
    if (!gConn.GetValue(sql, v, {session, method})) {
        qorErrors::LogError(gConn.LastError(), source);
        return false;
    }
    sum = v.isNull() ? 0.0 : v.toDouble();
    return true;
}

} // namespace

// Services 3 to 10 and 15 to 16.
bool InternationalTraffic(int session, int method, double& sum, const QString& source)
{
    return trafficSum("(TV_SERVID > 2 AND TV_SERVID < 11) OR (TV_SERVID > 14 AND TV_SERVID < 17)", session, method, sum,
                      source);
}

// Services 2, 5, 6, 8, 9, 10 and 12.
bool LongDistanceTraffic(int session, int method, double& sum, const QString& source)
{
    return trafficSum("(TV_SERVID > 4 AND TV_SERVID < 7) OR TV_SERVID = 2 OR TV_SERVID = 12 OR "
                      "(TV_SERVID > 7 AND TV_SERVID < 11)",
                      session, method, sum, source);
}

} // namespace qorModule
