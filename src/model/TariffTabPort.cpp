/*
 * Keeps the installed tariff-tab port and hands out a do-nothing default while none is installed.
 */
#include "TariffTabPort.h"

namespace qorSimulation {

namespace {
TariffTabPort g_default;
TariffTabPort* g_port = nullptr;
} // namespace

TariffTabPort& TariffTab()
{
    return g_port ? *g_port : g_default;
}

void SetTariffTab(TariffTabPort* port)
{
    g_port = port;
}

} // namespace qorSimulation
