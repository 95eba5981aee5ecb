#include "trafficForms.h"

#include "frmNumInf.h"
#include "frmTA.h"
#include "frmTAN.h"
#include "qorModule_forms.h"

void OfferTrafficForms()
{
    qorModule::AddFormFactory(QStringLiteral("frmTA"), [] { return new frmTA; });
    qorModule::AddFormFactory(QStringLiteral("frmNumInf"), [] { return new frmNumInf; });
    qorModule::AddFormFactory(QStringLiteral("frmTAN"), [] { return new frmTAN; });
}
