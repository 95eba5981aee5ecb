/*
 * Registers factories that build a new frmExp or frmCat form, each under its own class name.
 */
#include "exchangeForms.h"

#include "frmCat.h"
#include "frmExp.h"

#include "qorModule_forms.h"

void OfferExchangeForms()
{
    qorModule::AddFormFactory(QStringLiteral("frmExp"), [] { return new frmExp; });
    qorModule::AddFormFactory(QStringLiteral("frmCat"), [] { return new frmCat; });
}
