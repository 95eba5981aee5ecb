#include "costForms.h"

#include "frmGA.h"
#include "qorModule_forms.h"

void OfferCostForms()
{
    qorModule::AddFormFactory(QStringLiteral("frmGA"), [] { return new frmGA; });
}
