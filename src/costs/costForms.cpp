/*
 * Registers a factory for each cost form under its form name; every call of a factory builds a new
 * form.
 */
#include "costForms.h"

#include "frmAA.h"
#include "frmAAT.h"
#include "frmGCC.h"
#include "frmGSM.h"
#include "frmInef.h"
#include "qorModule_forms.h"

void OfferCostForms()
{
    qorModule::AddFormFactory(QStringLiteral("frmAA"), [] { return new frmAA; });
    qorModule::AddFormFactory(QStringLiteral("frmAAT"), [] { return new frmAAT; });
    qorModule::AddFormFactory(QStringLiteral("frmGCC"), [] { return new frmGCC; });
    qorModule::AddFormFactory(QStringLiteral("frmGSM"), [] { return new frmGSM; });
    qorModule::AddFormFactory(QStringLiteral("frmInef"), [] { return new frmInef; });
}
