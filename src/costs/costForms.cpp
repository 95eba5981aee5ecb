#include "costForms.h"

#include "frmAA.h"
#include "frmAAT.h"
#include "qorModule_forms.h"

void OfferCostForms()
{
    qorModule::AddFormFactory(QStringLiteral("frmAA"), [] { return new frmAA; });
    qorModule::AddFormFactory(QStringLiteral("frmAAT"), [] { return new frmAAT; });
}
