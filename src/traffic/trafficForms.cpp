/*
 * Registers seven traffic forms with qorModule, each under its class name, with a factory that
 * builds a new form on every call.
 */
#include "trafficForms.h"

#include "frmCD.h"
#include "frmEQ.h"
#include "frmERL.h"
#include "frmIPE.h"
#include "frmNumInf.h"
#include "frmTA.h"
#include "frmTAN.h"
#include "qorModule_forms.h"

void OfferTrafficForms()
{
    // Each form is created with `new` and no parent, so whatever receives it from the factory
    // decides how long it lives.
    qorModule::AddFormFactory(QStringLiteral("frmTA"), [] { return new frmTA; });
    qorModule::AddFormFactory(QStringLiteral("frmNumInf"), [] { return new frmNumInf; });
    qorModule::AddFormFactory(QStringLiteral("frmTAN"), [] { return new frmTAN; });
    qorModule::AddFormFactory(QStringLiteral("frmERL"), [] { return new frmERL; });
    qorModule::AddFormFactory(QStringLiteral("frmCD"), [] { return new frmCD; });
    qorModule::AddFormFactory(QStringLiteral("frmIPE"), [] { return new frmIPE; });
    qorModule::AddFormFactory(QStringLiteral("frmEQ"), [] { return new frmEQ; });
}
