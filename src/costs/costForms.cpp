#include "costForms.h"

#include "frmDISC.h"
#include "frmERO.h"
#include "frmGA.h"
#include "qorModule_forms.h"

void OfferCostForms()
{
    qorModule::AddFormFactory(QStringLiteral("frmGA"), [] { return new frmGA; });
    qorModule::AddFormFactory(QStringLiteral("frmDISC"), [] { return new frmDISC; });
    qorModule::AddFormFactory(QStringLiteral("frmERO"), [] { return new frmERO; });
}
