#pragma once
// Tariffs: cost-oriented tariffs from the unit costs (mode "C"), their
// simulation with the prices typed on the main window's tariff tab (mode
// "S"), the access deficit spread over the services, and the rebalancing that
// proposes a lower rental or connection charge when tariffs turn negative.
//
// The parameters come from the main window's tariff tab through
// TariffTabPort; the current-tariffs form is opened through the user-
// interaction seam ("frmCurTar", property Reload) and its YES/NO answer is
// gUSOAnswerYes.

#include <QString>

#include <array>

namespace qorSimulation {

// The values of the last computation, shared by the tariff computation and
// the rebalancing; arrays are indexed by service 1 to 16 (index 0 unused).
struct SimulationValues {
    // Capital data: equity, adjusted return on equity (percent), tax rate as
    // a fraction, average lines in service over the year, new lines.
    double E = 0.0, R = 0.0, t = 0.0, K1 = 0.0, K2 = 0.0;
    std::array<double, 17> Tv{};   // yearly minutes of the session's method
    std::array<double, 17> UC{};   // unit costs
    std::array<double, 17> INEF{}; // inefficiency component per service
    double f = 0.0;                // 1 when the interurban service shares the access deficit
    double IO = 0.0;               // inefficiency offset of the deficit
    // The tariff tab's boxes (c as a fraction) and the current tariffs of
    // services 1 and 2.
    double c = 0.0, Rec = 0.0, ConTax = 0.0, Fare = 0.0, PriUrb = 0.0, PriInt = 0.0;
    double CurUrb = 0.0, CurInt = 0.0;
    // Totals.
    double C = 0.0, Tx = 0.0, USF = 0.0, Rsub = 0.0, Cret = 0.0, Crest = 0.0;
    // Per-service shares, cost-oriented tariff, surcharge and tariff to store.
    std::array<double, 17> TaxShare{}, UsfShare{}, SubsShare{}, P{}, Sur{}, Tar{};
    bool TarComputed = false;
    double D = 0.0; // access deficit
};

extern SimulationValues gSimValues;
// The mode of the computation under way ("C" or "S").
extern QString gMode;
// The reason of the last failure, to be shown by the caller. Cleared when a
// computation starts; empty after a failure only when the user has already
// been told in a message box, or has just been shown the current-tariffs
// form by the rebalancing.
extern QString gSimError;
// The answer of the current-tariffs form to whether the urban and interurban
// prices are imposed by the universal-service policy maker (YES by default).
extern bool gUSOAnswerYes;

// Computes and saves the tariffs; mode "C" or "S". False with the reason in
// gSimError (or after a message box of its own: status not 3, message 1064).
// Incomplete current tariffs open the current-tariffs form: its OK completes
// them and computes the cost-based tariffs, which in mode "C" is the result
// and in mode "S" lets the simulation go on; cancelled, or left incomplete,
// the reason is message 1112.
bool ComputeTariffs(const QString& mode);
// Reads the tariff tab's boxes and the current urban and interurban tariffs;
// False when the current tariffs are incomplete.
bool ReadFromFields();
// True when every service but 7 to 10 has a current tariff, non-zero where
// the service has traffic.
bool RebalanceT();
// Stores the computed tariffs (TA_AMOUNT, 12 decimals) and the access deficit
// (SP_INEFFICIENCY, 2 decimals).
bool SaveTariffs();
// Recomputes the tariffs without the access deficit: stores them when none is
// negative; otherwise stores nothing and puts the proposed rental or
// connection charge into gSimError. Incomplete current tariffs open the
// current-tariffs form; completed by its OK, the rebalancing goes on.
bool RebalanceTariffs();

// Puts the model's run values (simulation values, mode, last failure, the
// universal-service answer, the computed network total) back to their start
// values.
void ResetState();

} // namespace qorSimulation
