#include "exchangeForms.h"

#include "frmExp.h"

#include "qorModule_forms.h"

void OfferExchangeForms()
{
    qorModule::AddFormFactory(QStringLiteral("frmExp"), [] { return new frmExp; });
}
