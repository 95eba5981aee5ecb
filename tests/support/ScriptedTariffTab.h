#pragma once
// The tests' stand-in for the main window's tariff tab: answers with the
// values a test sets, records what the model writes back, and installs itself
// for its lifetime.

#include "TariffTabPort.h"

#include <QStringList>

class ScriptedTariffTab final : public qorSimulation::TariffTabPort {
public:
    ScriptedTariffTab() { qorSimulation::SetTariffTab(this); }
    ~ScriptedTariffTab() override { qorSimulation::SetTariffTab(nullptr); }
    ScriptedTariffTab(const ScriptedTariffTab&) = delete;
    ScriptedTariffTab& operator=(const ScriptedTariffTab&) = delete;

    qorSimulation::TariffFields fields;
    int reads = 0;
    QStringList accessDeficits;       // every text shown in the access-deficit box
    QList<bool> interurbanVisibility; // every show (true) or hide (false)

    qorSimulation::TariffFields ReadFields() override
    {
        ++reads;
        return fields;
    }
    void ShowAccessDeficit(const QString& text) override { accessDeficits << text; }
    void SetInterurbanPriceVisible(bool visible) override { interurbanVisibility << visible; }
};
