#pragma once
// The loaders of qorModule: they copy the current session's stored figures
// into the main window's fields. Each first empties the fields it fills, so
// that a failure part-way never leaves another session's figures on screen.

#include <QString>

class QLineEdit;

namespace qorModule {

// The 16 traffic boxes from the session's rows of the method ("0" to "3");
// raises the status to 1 when exactly 16 rows were read; message 1078 once
// when an amount is negative.
void PopulateTraffic(const QString& method);
void FillTraffic(const QString& text, int id);
// The 14 cost boxes; raises the status to 2 when exactly 14 rows were read.
void PopulateCosts();
void FillCosts(const QString& text, int id);
// Columns 1 to 5 of the unit-cost grid: the unit costs and the benchmark
// prices received.
void PopulateUnitCosts();
// The tariff and profit-or-loss boxes of the 16 services.
void PopulateTariffs();
void FillTariffs(double tariff, const QString& plText, int id);
// The seven simulation parameters of the tariff tab, and the interurban
// price offered as ShowInterurbanPrice says.
void PopulateSimulParams();
// The tariff tab's interurban simulated price and its label: shown when the
// session's stored parameters count the interurban service in the access
// deficit and hold a current interurban price, hidden otherwise.
void ShowInterurbanPrice();
// Light red behind a negative value, otherwise the box's own look: locked
// for a box that cannot be typed into (the tariffs), white for another.
void NegativeColored(QLineEdit* box, double value);

// The grid row of unit-cost id 1 to 21 (the group rows 7, 12 and 19 left
// out); 0 for another id.
int UnitCostRow(int unitCostId);

} // namespace qorModule
