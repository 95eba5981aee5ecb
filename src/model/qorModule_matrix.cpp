// The cost distribution matrix (14 cost elements over 16 services) and the
// unit costs per minute.

#include "modelMessages.h"
#include "qorModule.h"
#include "qorModule_support.h"

#include "modUtility.h"
#include "qorDB.h"
#include "qorSession.h"
#include "qorMainWindowPort.h"
#include "qorUI.h"

#include <array>
#include <cmath>

using namespace qorModel;

namespace qorModule {

namespace {

// Spreads each session's network cost elements over the services and turns the result into unit
// costs per minute. computeCostDistrib reads the element costs from OVNETCOSTS, the plain and
// equivalent traffic, and the per-service flags from COSTREPMAT, then rewrites the session's
// COSTMAT rows. ComputeUnitCost reads COSTMAT back and rewrites UNITCOST, so it relies on the
// distribution having been stored first. RebuildInefficiencyComponent recomputes only the
// CM_INEFCOMP column for a given session. Each write runs inside a Transaction committed after all
// rows are written, and a failed check throws before that commit.
constexpr int kServices = 16;
// Service numbers run 1..16 and element numbers 1..14, with element 14 the inefficiency cost; the
// arrays below are one larger and leave index 0 unused so they are indexed by these numbers
// directly.
constexpr int kElements = 14;

// The repartition flag columns, in the order of the cost elements they
// spread (element 6, "other", with CRM_INVCAPCST; element 7, the capital
// cost, with CRM_OTCOMCST).
const char* const kFlagColumns[kElements] = {
    "CRM_INTTRANS", "CRM_INTSWITCH",  "CRM_NATTRAN",    "CRM_NATSWITCH", "CRM_NETACC", "CRM_INVCAPCST", "CRM_OTCOMCST",
    "CRM_SPECINT",  "CRM_SPECFARINT", "CRM_SPECLOCCLI", "CRM_SPECINTIN", "CRM_ICXOUT", "CRM_LOCOP",     "CRM_INEFCST"};

// The inefficiency component of a service: its share, by its traffic, of
// the inefficiency cost. Not weighted by the repartition flags.
double inefficiencyComponent(double cost, double traffic, double totalTraffic)
{
    // Zero total traffic gives a zero share instead of a division by zero; e.g. cost 1000 and
    // traffic 25 out of 200 give 125.
    return totalTraffic == 0.0 ? 0.0 : Div(cost * traffic, totalTraffic);
}

} // namespace

// Recomputes the inefficiency column of the given session's cost matrix, using that session's own
// traffic method rather than the current session's, and leaves the other columns as they are.
bool RebuildInefficiencyComponent(int sessionId)
{
    return Guarded(QStringLiteral("qorModule.RebuildInefficiencyComponent([long])"), [&] {
        const auto session = SelectRow(QStringLiteral("SELECT SE_TRAFFIC FROM T_SESSION WHERE SE_ID = ?"), {sessionId});
        // A missing session row or a null SE_TRAFFIC falls back to traffic method 0.
        const int method = session && !session->at(0).isNull() ? Key(session->at(0)) : 0;
        const auto cost =
            SelectRow(QStringLiteral("SELECT ONC_COSTAMOUNT FROM OVNETCOSTS WHERE ONC_SESID = ? AND ONC_CELID = ?"),
                      {sessionId, kElements});
        // Without a stored cost for element 14 the inefficiency is 0, so every component written
        // becomes 0.
        const double inefficiency = cost ? Num(cost->at(0)) : 0.0;
        ServiceValues t{};
        ReadTraffic(sessionId, method, t);
        double total = 0.0;
        for (int s = 1; s <= kServices; ++s)
            total = total + t[s];
        // An overflowing total throws here, before any row is changed.
        Finite(total);
        Transaction tx;
        for (int s = 1; s <= kServices; ++s)
            Exec(QStringLiteral("UPDATE COSTMAT SET CM_INEFCOMP = ? WHERE CM_SESID = ? AND CM_SERVID = ?"),
                 {Stored(inefficiencyComponent(inefficiency, t[s], total), 2), sessionId, s});
        tx.Commit();
        return true;
    });
}

// Rebuilds the whole cost matrix of the current session: a service's share of an element is cost ×
// weight × traffic divided by the sum over all services, and a zero sum gives zero for every
// service.
bool computeCostDistrib()
{
    return Guarded(QStringLiteral("qorModule.computeCostDistrib()"), [&] {
        const int sid = qorSession::gSessionID;

        std::array<double, kElements + 1> cost{};
        // Element numbers outside 1..14 or repeated ones throw; an element with no row keeps cost
        // 0.
        ForEachKeyedRow(QStringLiteral("Select ONC_CELID,ONC_COSTAMOUNT from OVNETCOSTS where ONC_SESID=? "
                                       "order by ONC_CELID"),
                        {sid}, kElements, QStringLiteral("cost element"),
                        [&](int e, const Row& row) { cost[e] = Num(row.at(1)); });

        ServiceValues t{}, teq{};
        // Fills both plain and equivalent traffic for the current session and traffic method;
        // services without a row stay 0.
        ReadTraffic(t, &teq);

        const double percProv = qorSession::getPercProv();
        const double percDblTran = qorSession::getPercDblTran();

        // The flags are selected in kFlagColumns order after the service number, so column e of a
        // row holds the flag of element e.
        QString flagSql = QStringLiteral("Select CRM_SERVID");
        for (const char* column : kFlagColumns)
            flagSql += QLatin1Char(',') + QLatin1String(column);
        flagSql += QStringLiteral(" from COSTREPMAT order by CRM_SERVID");
        // flags[s][e]: a service without a row carries no element.
        std::array<std::array<double, kElements + 1>, kServices + 1> flags{};
        ForEachKeyedRow(flagSql, {}, kServices, QStringLiteral("repartition row of service"),
                        [&](int s, const Row& row) {
                            for (int e = 1; e <= kElements; ++e)
                                flags[s][e] = Num(row.at(e));
                        });

        // m[e][s], e = 1..15 (15: the inefficiency component).
        std::array<std::array<double, kServices + 1>, kElements + 2> m{};
        for (int e = 1; e <= kElements; ++e) {
            // Elements 1 to 5 and 7 are spread by equivalent traffic, all others by plain traffic.
            const bool equivalentBasis = e <= 5 || e == 7;
            std::array<double, kServices + 1> w{};
            double d = 0.0;
            for (int s = 1; s <= kServices; ++s) {
                w[s] = flags[s][e];
                // Element 3 adjusts the weights: services 3 and 4 keep percProv percent of their
                // flag, services 5 and 6 get 1 + percProv/100 whatever their flag, and service 13
                // keeps percDblTran percent. With percProv 20 and flags of 1, services 3 and 4
                // weigh 0.2 and services 5 and 6 weigh 1.2.
                if (e == 3) {
                    if (s == 3 || s == 4)
                        w[s] = w[s] * percProv / 100.0;
                    else if (s == 5 || s == 6)
                        w[s] = 1.0 + percProv / 100.0;
                    else if (s == 13)
                        w[s] = w[s] * percDblTran / 100.0;
                }
                // The denominator uses the signed weight on equivalent traffic, unweighted plain
                // traffic for element 14, and the absolute weight for the rest, while the
                // numerator below always uses the signed weight.
                if (equivalentBasis)
                    d = d + w[s] * teq[s];
                else if (e == kElements)
                    d = d + t[s];
                else
                    d = d + std::fabs(w[s]) * t[s];
            }
            Finite(d);
            for (int s = 1; s <= kServices; ++s) {
                // Row 15 is the inefficiency component: for element 14, d is the plain total
                // traffic, so this matches RebuildInefficiencyComponent, whereas row 14 itself is
                // still weighted by the flags.
                if (e == kElements)
                    m[kElements + 1][s] = inefficiencyComponent(cost[e], t[s], d);
                if (d == 0.0) {
                    m[e][s] = 0.0;
                    continue;
                }
                // E.g. cost 1000 and two services of weight 1 with traffic 30 and 70 give d = 100
                // and shares 300 and 700.
                m[e][s] = Div(cost[e] * w[s] * (equivalentBasis ? teq[s] : t[s]), d);
            }
        }

        Transaction tx;
        // Old rows go first so each service ends with exactly one row for the session; the delete
        // and the 16 inserts commit together.
        Exec(QStringLiteral("delete from COSTMAT where CM_SESID=?"), {sid});
        const QString insert = QStringLiteral(
            "Insert into COSTMAT (CM_SESID,CM_SERVID,CM_INTTRANS,CM_INTSWITCH,CM_NATTRAN,CM_NATSWITCH,CM_NETACC,"
            "CM_INVCAPCST,CM_OTCOMCST,CM_SPECINT,CM_SPECFARINT,CM_SPECLOCCLI,CM_SPECINTIN,CM_ICXOUT,CM_LOCOP,"
            "CM_INEFCST,CM_INEFCOMP) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        for (int s = 1; s <= kServices; ++s) {
            QVariantList values{sid, s};
            // Values 1..15 follow the insert's column list, ending with CM_INEFCOMP, each rounded
            // to two decimals.
            for (int e = 1; e <= kElements + 1; ++e)
                values << Stored(m[e][s], 2);
            Exec(insert, values);
        }
        tx.Commit();
        return true;
    });
}

// Derives the unit cost per minute of each service and of network elements 1 to 5 from the stored
// matrix and rewrites UNITCOST; returns false with nothing written when a service's costs run
// negative.
bool ComputeUnitCost()
{
    return Guarded(QStringLiteral("qorModule.ComputeUnitCost()"), [&] {
        const int sid = qorSession::gSessionID;

        ServiceValues t{};
        ReadTraffic(t);

        // c[s][j], j = 1..14 in the catalogue's column order (CM_OTCOMCST
        // before CM_INVCAPCST); a service without a row costs nothing.
        std::array<std::array<QVariant, kElements + 1>, kServices + 1> c;
        for (int s = 1; s <= kServices; ++s) {
            const auto row =
                SelectRow(qorDB::QueryParam(qorDB::sqlSelectCostMat, QString::number(s), QStringLiteral("N")) +
                              QStringLiteral(" AND CM_SESID = ?"),
                          {sid});
            // Column 0 of the row is skipped; columns 1..14 are read as the element amounts.
            for (int j = 1; j <= kElements; ++j)
                c[s][j] = row ? row->at(j) : QVariant(0.0);
        }

        // Slots 1..16 hold the services' unit costs and 17..21 those of network elements 1..5;
        // slot 0 is unused.
        std::array<double, 22> u{};
        for (int s = 1; s <= kServices; ++s) {
            // A service without traffic keeps unit cost 0 and its costs are not checked.
            if (t[s] == 0.0)
                continue;
            double sum = 0.0;
            for (int j = 1; j <= kElements; ++j) {
                sum = sum + Num(c[s][j]);
                // The check is on the running total, so it fires as soon as the sum so far drops
                // below zero, even if later elements would raise it again.
                if (sum < 0.0) {
                    // The user goes back to the cost data; nothing is stored.
                    ShowMessagePair(modelMsg::kNegativeServiceCost, modelMsg::kNegativeServiceCostTitle);
                    qorUI::MainWindow().Return_To_CostElements();
                    const auto gsm = SelectRow(QStringLiteral("SELECT SE_ISGSM FROM T_SESSION WHERE SE_ID=?"), {sid});
                    // Only an SE_ISGSM of exactly 1 counts as wireless; a missing row or null
                    // value opens frmInef.
                    const bool wireless = gsm && !gsm->at(0).isNull() && Num(gsm->at(0)) == 1.0;
                    qorUI::ShowForm(wireless ? QStringLiteral("frmGSM") : QStringLiteral("frmInef"), QString(), true);
                    return false;
                }
            }
            // E.g. costs summing to 600 over 200 minutes give a unit cost of 3.
            u[s] = Div(sum, t[s]);
        }

        // The network elements' unit costs from a reference group of services.
        QList<int> group;
        int refService = 0, firstElement = 0;
        double divisor = 0.0;
        // The reference group is services 3 and 4 when they carry traffic, else service 2, else
        // service 1; each fallback covers fewer elements (3..5, then 4..5), and with no traffic in
        // any of them the element unit costs stay 0.
        if (t[3] + t[4] != 0.0) {
            group = {3, 4};
            refService = 3;
            firstElement = 1;
            divisor = t[3] + t[4];
        } else if (t[2] != 0.0) {
            group = {2};
            refService = 2;
            firstElement = 3;
            divisor = t[2];
        } else if (t[1] != 0.0) {
            group = {1};
            refService = 1;
            firstElement = 4;
            divisor = t[1];
        }
        if (!group.isEmpty()) {
            std::array<double, kElements + 1> e{};
            // x collects the group's elements 6..14, which are then spread over elements 1..5 in
            // proportion to those elements' totals.
            double x = 0.0;
            for (int s : group)
                for (int j = 1; j <= kElements; ++j) {
                    const double v = Num(c[s][j]);
                    e[j] = e[j] + v;
                    if (j >= 6)
                        x = x + v;
                }
            const QList<double> p = modUtility::ArrayDoubleToPercentage({e[1], e[2], e[3], e[4], e[5]}, 8);
            if (p.size() != 5)
                Fail(kErrSubscript,
                     QStringLiteral("Subscript out of range: no percentages for a negative element total"));
            const QList<double> d = modUtility::DistributeValue(Finite(x), p, 0);
            if (d.size() != 5)
                Fail(kErrSubscript, QStringLiteral("Subscript out of range: no shares of the other costs"));
            const auto flags = SelectRow(
                QStringLiteral("SELECT CRM_INTTRANS,CRM_INTSWITCH,CRM_NATTRAN,CRM_NATSWITCH,CRM_NETACC from costrepmat "
                               "where CRM_SERVID=?"),
                {refService});
            if (!flags)
                Fail(kErrNoCurrentRecord,
                     QStringLiteral("No current record: repartition row of service %1").arg(refService));
            // Each element's unit cost is its own cost plus its share of x, over the group's
            // traffic times the reference service's flag; e.g. 500 plus a share of 100, over
            // traffic 100 and flag 1, gives 6. A zero flag gives 0, and flags->at(el - 1) is used
            // because the query returns only these five columns.
            for (int el = firstElement; el <= 5; ++el) {
                const double f = Num(flags->at(el - 1));
                u[16 + el] = f != 0.0 ? Div(e[el] + d.at(el - 1), divisor * f) : 0.0;
            }
        }

        Transaction tx;
        bool changed = false;
        for (int s = 1; s <= 21; ++s) {
            // Rounding to eight decimals before the comparison checks against exactly what will be
            // stored.
            const double value = Stored(u[s], 8);
            const auto stored = SelectRow(
                QStringLiteral("SELECT UC_AMOUNT FROM UNITCOST WHERE UC_SESID = ? AND UC_SERVID = ?"), {sid, s});
            // A missing or null stored amount also counts as a change.
            if (!stored || stored->at(0).isNull() || stored->at(0).toDouble() != value)
                changed = true;
            // Every slot 1..21 is rewritten, including those whose value did not change.
            Exec(QStringLiteral("DELETE FROM UNITCOST WHERE UC_SESID = ? AND UC_SERVID = ?"), {sid, s});
            Exec(QStringLiteral("INSERT INTO UNITCOST (UC_SESID,UC_SERVID,UC_AMOUNT) VALUES(?,?,?)"), {sid, s, value});
        }
        // Benchmarks received for other unit costs no longer apply.
        if (changed)
            Exec(QStringLiteral("UPDATE COSTSRECEIVED SET UCR_MEANPRICE=0,UCR_MEAN10BEST=0,UCR_MIN10BEST=0,"
                                "UCR_MAX10BEST=0 WHERE UCR_SESID = ?"),
                 {sid});
        tx.Commit();
        // Unit costs are marked valid and the status set to 3 only after the commit succeeded.
        qorSession::setValidUC(1);
        qorSession::setStatus(3);
        return true;
    });
}

} // namespace qorModule
