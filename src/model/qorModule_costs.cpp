// Asset distribution, the total row, the adjustments of the network elements
// and the cost elements 1 to 13.

#include "qorMessages.h"
#include "modelMessages.h"
#include "qorModule.h"
#include "qorModule_support.h"

#include "modUtility.h"
#include "qorDB.h"
#include "qorSession.h"
#include "qorTrans.h"
#include "qorUI.h"

using namespace qorModel;

namespace qorModule {

// The in-memory total behind gOVNetTotal; only OVNetTotalAccess writes it, from ComputeOVNetCosts
// (start, then netDone) and ComputeCapitalCosts (capitalDone).
OVNetTotalValue gOVNetTotal;

// A friend of OVNetTotalValue, so the private parts change only through these three steps.
struct OVNetTotalAccess {
    // Called at the start of every ComputeOVNetCosts, before it can fail, so a failed network step
    // leaves both parts undone and value() falls back to the stored rows.
    static void start(int session)
    {
        gOVNetTotal.m_session = session;
        gOVNetTotal.m_netDone = false;
        gOVNetTotal.m_capitalDone = false;
        gOVNetTotal.m_net = 0.0;
        gOVNetTotal.m_capital = 0.0;
    }
    // A session that differs from the one start() recorded leaves the total alone.
    static void netDone(int session, double total)
    {
        if (gOVNetTotal.m_session != session)
            return;
        gOVNetTotal.m_net = total;
        gOVNetTotal.m_netDone = true;
    }
    static void capitalDone(int session, double capital)
    {
        // The capital cost completes the total only after the network costs
        // of the same session; alone it replaces the earlier capital part.
        if (gOVNetTotal.m_session != session || !gOVNetTotal.m_netDone)
            return;
        // The capital part may be set again by a later ComputeCapitalCosts without rerunning the
        // network step; the newest capital is the one that counts.
        gOVNetTotal.m_capital = capital;
        gOVNetTotal.m_capitalDone = true;
    }
};

namespace {

const QString kN = QStringLiteral("N");

QString num(long long value)
{
    return QString::number(value);
}

// Read at each call; ComputeOVNetCosts and ComputeCapitalCosts capture it once in sid so that
// start(), the queries and the done step all use the same session.
int session()
{
    return qorSession::gSessionID;
}

// Replaces one element of the session's OVNETCOSTS with an amount rounded to
// whole units.
void replaceCost(int element, double amount)
{
    // A non-finite amount throws before the delete, so the old row stays; the insert stores the
    // amount rounded to 0 decimals by ConvDouble.
    Finite(amount);
    Exec(qorDB::QueryParam(qorDB::sqlDeleteOvNetCost, num(session()), kN, num(element), kN));
    Exec(qorDB::QueryParam(qorDB::sqlInsertOvNetCost, num(session()), kN, num(element), kN,
                           modUtility::ConvDouble(amount, 0), kN));
}

// The asset distribution renormalised over elements 1 to 5 (element 6 gets
// no weight), with `size` positions (the extra ones 0).
QList<double> networkWeights(const QList<double>& p, int size)
{
    // Example: p = {20, 20, 20, 20, 10, 10} gives rest = 90 and weights 22.2…, 22.2…, 22.2…,
    // 22.2…, 11.1…, then 0 for every extra position. If element 6 holds 100 percent, rest is 0 and
    // Div fails with a division by zero.
    QList<double> w(size, 0.0);
    const double rest = 100.0 - p.at(5);
    for (int i = 0; i <= 4; ++i)
        w[i] = Div(100.0 * p.at(i), rest);
    return w;
}

// Splits the total by the weights with DistributeValue at `decimals` places. A result whose length
// differs from the weights', or any non-finite share, is a failure.
QList<double> distribute(double total, const QList<double>& weights, int decimals)
{
    const QList<double> shares = modUtility::DistributeValue(Finite(total), weights, decimals);
    if (shares.size() != weights.size())
        Fail(kErrSubscript, QStringLiteral("Subscript out of range"));
    for (double s : shares)
        Finite(s);
    return shares;
}

} // namespace

// --- gOVNetTotal -------------------------------------------------------------

bool OVNetTotalValue::computedForCurrentSession() const
{
    // Both steps must have finished for the current session; one alone never makes the in-memory
    // total apply.
    return m_session == qorSession::gSessionID && m_netDone && m_capitalDone;
}

// The fallback counts the rows first because SUM over no rows gives NULL, which Num would refuse.
// Then the total is 0. A failed read is logged and also gives 0.
double OVNetTotalValue::value() const
{
    if (computedForCurrentSession())
        return m_net + m_capital;
    double total = 0.0;
    Guarded(QStringLiteral("qorModule.gOVNetTotal()"), [&] {
        const auto row = SelectRow(QStringLiteral("SELECT COUNT(*), SUM(ONC_COSTAMOUNT) FROM OVNETCOSTS "
                                                  "WHERE ONC_SESID = ? AND ONC_CELID BETWEEN 1 AND 7"),
                                   {qorSession::gSessionID});
        if (row && row->at(0).toInt() > 0)
            total = Num(row->at(1));
        return true;
    });
    return total;
}

void OVNetTotalValue::reset()
{
    *this = OVNetTotalValue();
}

// --- Asset distribution --------------------------------------------------------

bool ComputeDistribution(const QString& accType)
{
    // All six reads happen before the transaction; a missing element row counts as a zero asset
    // rather than a failure.
    return Guarded(QStringLiteral("qorModule.ComputeDistribution([string])"), [&] {
        const int t = AccType(accType);
        QList<double> values;
        for (int e = 1; e <= 6; ++e) {
            const auto row = SelectRow(qorDB::QueryParam(
                QStringLiteral(
                    "SELECT AE_NFA FROM ACCELEMENTS WHERE AE_SESID = %1 AND AE_ACCTYPE = %2 AND AE_CELID = %3"),
                num(session()), kN, num(t), kN, num(e), kN));
            values << (row ? Num(row->at(0)) : 0.0);
        }
        const QList<double> perc = modUtility::ArrayDoubleToPercentage(values, 8);
        // A negative asset: the routine has said so; the previous distribution stays.
        if (perc.size() != 6)
            Fail(kErrSubscript,
                 QStringLiteral("Subscript out of range: no percentages for a negative net fixed asset"));

        // The old rows are deleted and six new ones inserted in one transaction. A failure in any
        // insert leaves the previous distribution in place.
        Transaction tx;
        Exec(qorDB::QueryParam(qorDB::sqlDeleteNetwDistrib, num(session()), kN));
        for (int e = 1; e <= 6; ++e)
            Exec(qorDB::QueryParam(qorDB::sqlInsertNetwDistrib, num(session()), kN, num(e), kN,
                                   modUtility::ConvDouble(Finite(perc.at(e - 1)), 8), kN));
        tx.Commit();
        return true;
    });
}

// The unadjusted sums are stored as summed, and the adjusted ones rounded to whole units.
// AE_USEADJ becomes 1 when the elements' flags add up to more than 0, else 0.
bool ComputeTotalCost(const QString& accType)
{
    return Guarded(QStringLiteral("qorModule.ComputeTotalCost([string])"), [&] {
        const int t = AccType(accType);
        // A sum query always returns a row: the element rows are counted.
        const auto row = SelectRow(
            QStringLiteral("SELECT COUNT(*), SUM(AE_AMORT),SUM(AE_MARUCST),SUM(AE_NFA),SUM(AE_AMORTADJ),SUM(AE_NFAADJ),"
                           "SUM(AE_USEADJ) FROM ACCELEMENTS WHERE AE_CELID < 7 AND AE_SESID = ? AND AE_ACCTYPE = ?"),
            {session(), t});
        if (!row || row->at(0).toInt() == 0) {
            qorTrans::ShowMessage(modelMsg::kNoElementRows);
            return false;
        }
        const double amort = Num(row->at(1));
        const double marucst = Num(row->at(2));
        const double nfa = Num(row->at(3));
        const double amortAdj = Stored(Num(row->at(4)), 0);
        const double nfaAdj = Stored(Num(row->at(5)), 0);
        const int flag = Num(row->at(6)) > 0 ? 1 : 0;

        Transaction tx;
        Exec(QStringLiteral("DELETE FROM ACCELEMENTS WHERE AE_CELID =16 AND AE_SESID = ? AND AE_ACCTYPE = ?"),
             {session(), t});
        Exec(QStringLiteral("INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_AMORT,AE_MARUCST,AE_NFA,"
                            "AE_AMORTADJ,AE_NFAADJ,AE_USEADJ)  VALUES (?,?,16,?,?,?,?,?,?)"),
             {session(), t, amort, marucst, nfa, amortAdj, nfaAdj, flag});
        tx.Commit();
        return true;
    });
}

// Percentages are collected locally and copied out only after all six rows are read. A missing row
// returns false without a log entry, while a NULL percentage throws and is logged.
bool ReadDistribution(QList<double>& percentages)
{
    return Guarded(QStringLiteral("qorModule.ReadDistribution([variant])"), [&] {
        QList<double> p;
        for (int i = 0; i <= 5; ++i) {
            const auto row =
                SelectRow(QStringLiteral("SELECT ND_PERC FROM NETWDISTRIB WHERE ND_SESID = ? AND ND_ELEMENTID = ?"),
                          {session(), i + 1});
            if (!row)
                return false;
            p << Num(row->at(0));
        }
        percentages = p;
        return true;
    });
}

// --- Adjustments -----------------------------------------------------------------

bool Adjust(const QString& accType)
{
    // ReadDistribution runs in its own Guarded, so its failure only gives false here. For each
    // element, a missing row (1029) is reported before an incomplete distribution is reported as a
    // type mismatch.
    return Guarded(QStringLiteral("qorModule.Adjust([string])"), [&] {
        const int t = AccType(accType);
        QList<double> p;
        const bool haveDistribution = ReadDistribution(p);

        Transaction tx;
        for (int e = 1; e <= 5; ++e) {
            const auto row =
                SelectRow(QStringLiteral("SELECT AE_AMORT ,AE_NFA,AE_AMORTTIMEREQ,AE_AMORTTIME FROM ACCELEMENTS "
                                         "WHERE AE_CELID = ? AND AE_SESID = ? AND AE_ACCTYPE = ?"),
                          {e, session(), t});
            if (!row) {
                tx.Rollback();
                qorTrans::ShowMessage(modelMsg::kEvaluationOrElementMissing);
                return false;
            }
            // q is the required amortisation time, and r (below) is the real one.
            const double q = Num(row->at(2));
            // Without a complete distribution the element's share is unknown.
            if (!haveDistribution)
                Fail(kErrTypeMismatch, QStringLiteral("Type mismatch: the asset distribution is incomplete"));
            if (q == 0.0 && p.at(e - 1) != 0.0) {
                tx.Rollback();
                qorTrans::ShowMessage(modelMsg::kRequiredTimeZero);
                return false;
            }
            // Example: a = 100, r = 10, q = 20 gives amortAdj = 50 and nfaAdj = n + 50. An element
            // with q = 0 and no asset share is skipped, and its adjusted values stay as stored.
            if (q != 0.0) {
                const double a = Num(row->at(0));
                const double n = Num(row->at(1));
                const double r = Num(row->at(3));
                const double amortAdj = Div(a * r, q);
                const double nfaAdj = Finite(n + a * (1.0 - Div(r, q)));
                Exec(QStringLiteral("UPDATE ACCELEMENTS SET AE_AMORTADJ = ?, AE_NFAADJ = ? "
                                    "WHERE AE_CELID = ? AND AE_SESID = ? AND AE_ACCTYPE = ?"),
                     {Stored(amortAdj, 0), Stored(nfaAdj, 0), e, session(), t});
            }
        }
        // Element 6 takes its unadjusted amortisation as is; its AE_NFAADJ is not touched here.
        Exec(QStringLiteral("UPDATE ACCELEMENTS SET AE_AMORTADJ = AE_AMORT  WHERE AE_CELID = 6 AND AE_SESID = ? "
                            "AND AE_ACCTYPE = ?"),
             {session(), t});
        tx.Commit();
        return true;
    });
}

bool AdjustCurrentCost(const QString& accType, int element)
{
    return Guarded(QStringLiteral("qorModule.AdjustCurrentCost([string],[integer])"), [&] {
        const int t = AccType(accType);
        const auto ced =
            SelectRow(QStringLiteral("SELECT CED_AVEROSRATE FROM COSTEVALDATA WHERE CED_SESID = ?"), {session()});
        if (!ced) {
            qorTrans::ShowMessage(modelMsg::kEvaluationOrElementMissing);
            return false;
        }
        const double erosion = Num(ced->at(0)) / 100.0;
        // Any element number outside 1 to 5 selects the whole range 1 to 5.
        const int first = (element >= 1 && element <= 5) ? element : 1;
        const int last = (element >= 1 && element <= 5) ? element : 5;

        Transaction tx;
        for (int e = first; e <= last; ++e) {
            const auto row = SelectRow(QStringLiteral("SELECT AE_AMORTADJ ,AE_AMORTTIMEREQ,AE_AAGR FROM ACCELEMENTS "
                                                      "WHERE AE_CELID = ? AND AE_SESID = ? AND AE_ACCTYPE = ?"),
                                       {e, session(), t});
            if (!row) {
                tx.Rollback();
                qorTrans::ShowMessage(modelMsg::kEvaluationOrElementMissing);
                return false;
            }
            // n is half the required amortisation time, and g the growth rate as a fraction.
            const double n = Num(row->at(1)) / 2.0;
            const double g = Num(row->at(2)) / 100.0;
            // An erosion of 100 percent or more leaves no currency value to
            // revalue against.
            if (erosion >= 1.0) {
                tx.Rollback();
                qorTrans::ShowMessage(modelMsg::kErosionHundred);
                return false;
            }
            // Example: AE_AMORTADJ = 1000, required time 10 (n = 5), g = 0.02 and no erosion give
            // 1000 × (1.02^5 − 1) ≈ 104, stored as 104.
            const double c = Num(row->at(0)) * (Div(Pow(1.0 + g, n), Pow(1.0 - erosion, n)) - 1.0);
            Exec(QStringLiteral("UPDATE ACCELEMENTS SET AE_AMOCURCADJ = ? WHERE AE_CELID = ? AND AE_SESID = ? "
                                "AND AE_ACCTYPE = ?"),
                 {Stored(c, 0), e, session(), t});
        }
        tx.Commit();
        return true;
    });
}

// --- Cost elements -----------------------------------------------------------------

bool ComputeOVNetCosts(const QString& accType)
{
    const int sid = session();
    OVNetTotalAccess::start(sid);
    double total = 0.0;
    const bool ok = Guarded(QStringLiteral("qorModule.ComputeOVNetCosts([string])"), [&] {
        const int t = AccType(accType);
        QList<double> p;
        if (!ReadDistribution(p))
            return false;
        // A session without a COSTEVALDATA row distributes zeros instead of failing.
        double rd = 0.0, adv = 0.0, oth = 0.0;
        if (const auto ced = SelectRow(
                QStringLiteral("SELECT CED_RD,CED_ADV,CED_OTH FROM COSTEVALDATA WHERE CED_SESID = ?"), {sid})) {
            rd = Num(ced->at(0));
            adv = Num(ced->at(1));
            oth = Num(ced->at(2));
        }
        const QList<double> w = networkWeights(p, 6);
        // For any type but 1, the three items are cut by the CG_PERCSOT percentage; without a
        // COGEN row the factor stays 1.
        if (t != 1) {
            double k = 1.0;
            if (const auto cg = SelectRow(QStringLiteral("SELECT CG_PERCSOT FROM COGEN WHERE CG_SESID = ?"), {sid}))
                k = 1.0 - Num(cg->at(0)) / 100.0;
            rd = rd * k;
            adv = adv * k;
            oth = oth * k;
        }
        // Research and development is spread over elements 1 to 5 by the network weights (element
        // 6 weighs 0). Advertising and other costs then go whole to element 6.
        QList<double> d = distribute(rd, w, 0);
        d[5] = d[5] + adv + oth;

        Transaction tx;
        // The template is picked from the text "1" itself, not from the number AccType gives.
        const QString& tmpl = accType == QLatin1String("1") ? qorDB::sqlAccElementCost : qorDB::sqlAccElementCostAdj;
        for (int e = 1; e <= 5; ++e) {
            const auto row = SelectRow(qorDB::QueryParam(tmpl, num(sid), kN, num(t), kN, num(e), kN));
            if (!row) {
                tx.Rollback();
                qorTrans::ShowMessage(qorMsg::kYearMissing);
                return false;
            }
            // The total adds the unrounded amounts, while replaceCost stores them rounded; this is
            // why gOVNetTotal can differ from the sum of the stored rows.
            const double amount = Finite(Num(row->at(0)) + d[e - 1]);
            replaceCost(e, amount);
            total = total + amount;
        }
        replaceCost(6, d[5]);
        total = total + d[5];
        tx.Commit();
        return true;
    });
    // Only a successful run records its total; a failed one leaves the total that start() cleared.
    if (ok)
        OVNetTotalAccess::netDone(sid, total);
    return ok;
}

bool ComputeCapitalCosts(const QString& /*accType*/)
{
    const int sid = session();
    double capital = 0.0;
    const bool ok = Guarded(QStringLiteral("qorModule.ComputeCapitalCosts([string])"), [&] {
        const auto ced = SelectRow(
            QStringLiteral("SELECT CED_LMTDEBT,CED_EQUITY,CED_AVINTRATEADJ,CED_CORPTAXRATE,CED_EXPRETURNADJ,CED_NFDEBT "
                           "FROM COSTEVALDATA WHERE CED_SESID = ?"),
            {sid});
        if (!ced) {
            qorTrans::ShowMessage(modelMsg::kEvaluationMissing);
            return false;
        }
        const double q = Num(ced->at(1));
        const double n = Num(ced->at(5));
        const double i = Num(ced->at(2));
        const double x = Num(ced->at(3)) / 100.0;
        const double r = Num(ced->at(4));
        if (n + q == 0.0) {
            qorTrans::ShowMessage(modelMsg::kEquityAndDebtZero);
            return false;
        }
        // The expression reduces to (i/100)(1 − x)n + (r/100)q. Example: debt 600, equity 400, i =
        // 5, tax 25 percent and r = 10 give 22.5 + 40 = 62.5.
        const double k = (q + n) * (Div((i / 100.0) * (1.0 - x) * n, n + q) + Div((r / 100.0) * q, q + n));
        Transaction tx;
        replaceCost(7, k);
        tx.Commit();
        capital = k;
        return true;
    });
    // This counts towards gOVNetTotal only after ComputeOVNetCosts succeeded for the same session.
    if (ok)
        OVNetTotalAccess::capitalDone(sid, capital);
    return ok;
}

bool ComputeSpecificCosts(const QString& accType)
{
    return Guarded(QStringLiteral("qorModule.ComputeSpecificCosts([string])"), [&] {
        const int t = AccType(accType);
        const int sid = session();
        QList<double> p;
        if (!ReadDistribution(p))
            return false;
        const QList<double> w = networkWeights(p, 7);

        const auto ced = SelectRow(
            QStringLiteral("SELECT CED_PROVCLIENT,CED_RD,CED_OTH,CED_COSTINTOP,CED_INTTRANSIT ,CED_INTACCOUNT, "
                           "  CED_INTSERVREIC,CED_COMSH,CED_ADV,CED_BILLING,CED_COMINFO,CED_PRODDES, CED_PROVLOCOP,"
                           "CED_COSTLOCOP,CED_PROVINTOP   FROM COSTEVALDATA WHERE CED_SESID = ?"),
            {sid});
        if (!ced) {
            qorTrans::ShowMessage(modelMsg::kEvaluationMissingCapital);
            return false;
        }
        // The positions follow the SELECT's column order; a NULL in any of the 15 columns is a
        // failure.
        double v[15];
        for (int j = 0; j < 15; ++j)
            v[j] = Num(ced->at(j));
        const double provClient = v[0], rd = v[1], oth = v[2], costIntOp = v[3], intTransit = v[4], intAccount = v[5],
                     intServReic = v[6], comSh = v[7], adv = v[8], billing = v[9], comInfo = v[10], prodDes = v[11],
                     provLocOp = v[12], costLocOp = v[13], provIntOp = v[14];
        // s leaves out the three provision items (client, local and international operators); they
        // go into elements 10, 12 and 11 below.
        const double s = rd + oth + costIntOp + intTransit + intAccount + intServReic + comSh + adv + billing +
                         comInfo + prodDes + costLocOp;

        double k = 1.0;
        Transaction tx;
        // Only the general accountancy ("2") derives the maintenance and running cost of elements
        // 1 to 6 and scales elements 8 to 13; for any other type k stays 1.
        if (accType == QLatin1String("2")) {
            double g = 0.0, share = 0.0;
            if (const auto cg = SelectRow(
                    QStringLiteral(
                        "SELECT CG_STOCK + CG_TRANS + CG_EXTSERVR + CG_TAX + CG_EMPL + CG_OTH - CG_EXTSERVTT, "
                        "CG_PERCSOT FROM COGEN WHERE CG_SESID = ?"),
                    {sid})) {
                g = Num(cg->at(0));
                share = Num(cg->at(1)) / 100.0;
            }
            k = 1.0 - share;
            const auto a6row = SelectRow(QStringLiteral("SELECT AE_AMORT FROM ACCELEMENTS WHERE AE_SESID = ? "
                                                        "AND AE_ACCTYPE = 2 AND AE_CELID=6"),
                                         {sid});
            if (!a6row)
                Fail(kErrNoCurrentRecord, QStringLiteral("No current record: element 6 of the general accountancy"));
            const double a6 = Num(a6row->at(0));
            // What remains of the general expenses after the specific items, plus the scaled
            // amortisation of element 6. Example: g = 1000, s = 700, a6 = 100, a 20 percent share
            // (k = 0.8) give m = 380, and 304 to distribute.
            const double m = Finite((g - s) + a6 * k);
            if (m < 0.0) {
                tx.Rollback();
                qorUI::MsgBox(modUtility::FillPlaceholders(qorTrans::GetMessage(modelMsg::kSpecificCostsExceedExpenses),
                                                           {QStringLiteral("\n")}) +
                              QStringLiteral("\n") + modUtility::FormatNumber(s, 0) + QStringLiteral(" > ") +
                              modUtility::FormatNumber(g, 0) + QStringLiteral("."));
                return false;
            }
            // The weights have seven positions, so element 6 (position 5) receives a share of
            // weight 0. All six AE_MARUCST rows are rewritten.
            const QList<double> d = distribute(k * m, w, 0);
            for (int i = 0; i <= 5; ++i)
                Exec(qorDB::QueryParam(QStringLiteral("UPDATE ACCELEMENTS SET AE_MARUCST = ") +
                                           modUtility::ConvDouble(d.at(i), 0) +
                                           QStringLiteral(" WHERE AE_SESID = %1 AND AE_ACCTYPE = %2 AND AE_CELID = %3"),
                                       num(sid), kN, num(t), kN, num(i + 1), kN));
        }
        // Each element of 8 to 13 takes its group of cost-evaluation items, scaled by k, inside
        // the same transaction as the AE_MARUCST updates.
        replaceCost(11, k * provIntOp);
        replaceCost(8, k * (costIntOp + intAccount));
        replaceCost(9, k * (intServReic + intTransit));
        replaceCost(10, k * (provClient + prodDes + comSh + billing + comInfo));
        replaceCost(13, k * costLocOp);
        replaceCost(12, k * provLocOp);
        tx.Commit();
        return true;
    });
}

} // namespace qorModule
