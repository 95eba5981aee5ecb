#pragma once
// The model's view of the main window's tariff tab: the six parameters the
// tariff computation reads from its boxes, and what the model writes back
// there (the access deficit, whether the interurban price box is shown). The
// main window installs its implementation; until then reading gives zeros and
// writing does nothing.

#include <QString>

namespace qorSimulation {

// The six boxes' values, as the boxes hold them (the contribution in percent).
struct TariffFields {
    double Contr = 0.0;  // contribution for universal service, percent
    double Rec = 0.0;    // received for universal service
    double ConTax = 0.0; // connection charge
    double Fare = 0.0;   // monthly rental
    double PriUrb = 0.0; // simulated urban price
    double PriInt = 0.0; // simulated interurban price
};

class TariffTabPort {
public:
    virtual ~TariffTabPort() = default;
    virtual TariffFields ReadFields() { return {}; }
    // The access deficit as the tab shows it (2 decimals, the locale's form).
    virtual void ShowAccessDeficit(const QString& /*text*/) {}
    // Shows or hides the interurban price box and its label.
    virtual void SetInterurbanPriceVisible(bool /*visible*/) {}
};

// The installed implementation (not owned); nullptr restores the default.
TariffTabPort& TariffTab();
void SetTariffTab(TariffTabPort* port);

} // namespace qorSimulation
