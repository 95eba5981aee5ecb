#pragma once
// The cost model of qorModule: from a session's accountancy, cost-evaluation
// and traffic data to the asset distribution, equivalent traffic, the
// adjusted element figures, the 14 cost elements, the cost distribution
// matrix over the 16 services and the unit costs.
//
// Every procedure works on the current session (qorSession::gSessionID) and
// the shared connection. Each runs its writes in one transaction: when it
// fails (False), the session's rows are as they were before the call. A
// failure the user must act on is shown as a message by id; any other failure
// (a refused statement, a missing value, a division by zero, ...) is written
// to the error log with the procedure's source text.

#include <QList>
#include <QString>

namespace qorModule {

// --- Asset distribution and total row ---------------------------------------

// Rewrites the session's NETWDISTRIB (elements 1 to 6) as the percentages of
// the net fixed assets of accountancy type `accType` ("1" or "2"); an element
// without a row counts as 0. A negative asset keeps the previous rows.
bool ComputeDistribution(const QString& accType);
// Rewrites the total row (element 16) of the type from elements 1 to 6;
// message 1028 when the type has no element rows (the old row stays).
bool ComputeTotalCost(const QString& accType);
// The six stored percentages, position i for element i + 1. False, with
// `percentages` untouched, when an element has no row.
bool ReadDistribution(QList<double>& percentages);

// --- Equivalent traffic -----------------------------------------------------

// Recomputes TV_AMOUNT_EQ of the session's rows of one traffic method (-1:
// all) and one service (-1: all). Callers need not look at the result.
bool ComputeEquivalentTraffic(int method, int service);
// Gives the session its 16 zero rows of method 0. Fails (nothing inserted)
// when the session already has some of them.
bool CreateManualVolume();

// --- Adjustments ------------------------------------------------------------

// Amortisation and net fixed assets of elements 1 to 5 rescaled from the real
// to the required amortisation time; element 6 keeps its amortisation.
// Messages 1029 (an element row is missing) and 1063 (an element with a share
// of the assets has no required time).
bool Adjust(const QString& accType);
// Current-cost adjustment of one element (1 to 5) or, for any other number,
// of elements 1 to 5. Messages 1029 (a row is missing) and 1033 (an erosion
// rate of 100 percent or more).
bool AdjustCurrentCost(const QString& accType, int element);

// --- Cost elements ----------------------------------------------------------

// Elements 1 to 6 of OVNETCOSTS (message 1030 when an element row is
// missing); starts a new gOVNetTotal.
bool ComputeOVNetCosts(const QString& accType);
// Element 7, the capital cost (messages 1031: no cost-evaluation row, 1024:
// equity and net debt add up to 0).
bool ComputeCapitalCosts(const QString& accType);
// Elements 8 to 13 and, for the general accountancy, the maintenance and
// running cost of elements 1 to 6 (messages 1032: no cost-evaluation row,
// 1069: the specific items exceed the general expenses).
bool ComputeSpecificCosts(const QString& accType);

// The unrounded total of cost elements 1 to 7, the base of the inefficiency
// element. It is the total that ComputeOVNetCosts and ComputeCapitalCosts
// accumulated when both ran for the current session in this run of the
// program; otherwise (a new run, another session, a failed step) the sum of
// the session's stored OVNETCOSTS rows 1 to 7. Read it as a number:
//     double base = qorModule::gOVNetTotal;
class OVNetTotalValue {
public:
    operator double() const { return value(); }
    double value() const;
    // Whether the in-memory total of this run applies to the current session.
    bool computedForCurrentSession() const;
    // Forgets the in-memory total (a new run of the program, for tests).
    void reset();

private:
    friend struct OVNetTotalAccess;
    int m_session = -1;
    bool m_netDone = false;
    bool m_capitalDone = false;
    double m_net = 0.0;
    double m_capital = 0.0;
};
extern OVNetTotalValue gOVNetTotal;

// --- Distribution over the services and unit costs --------------------------

// Rewrites the session's COSTMAT: the 14 cost elements spread over the 16
// services. False (logged, the old matrix kept) on any failure; callers then
// must not compute unit costs.
bool computeCostDistrib();
// Rewrites CM_INEFCOMP of a session's COSTMAT rows from its stored cost of
// element 14 and its traffic, as computeCostDistrib writes that column: for a
// matrix that came without it (a session exchange file). False (logged, the
// rows kept) on any failure.
bool RebuildInefficiencyComponent(int sessionId);
// Rewrites the session's UNITCOST rows 1 to 21 from COSTMAT and traffic,
// marks the unit costs valid and raises the status to 3. A service whose
// costs add up to a negative amount shows messages 1105/1106, sends the user
// to the cost data (the GSM form for a wireless session, the inefficiency
// form otherwise) and writes nothing (False).
bool ComputeUnitCost();

// --- Traffic groups the accountancy forms check assets against -------------

// The sum of TV_AMOUNT of session `session` and traffic method `method` over
// the international services (3 to 10, 15, 16), or over the long-distance
// services (2, 5, 6, 8 to 10, 12); 0 when no row matches. False when the
// database refused the read (logged with `source`), `sum` then 0.
bool InternationalTraffic(int session, int method, double& sum, const QString& source);
bool LongDistanceTraffic(int session, int method, double& sum, const QString& source);

} // namespace qorModule
