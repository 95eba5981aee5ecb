#include "modelForms.h"

#include "frmCI.h"
#include "frmCurTar.h"
#include "frmMatrix.h"
#include "qorModule_forms.h"
#include "qorTransForms.h"

void OfferModelForms()
{
    qorModule::AddFormFactory(QStringLiteral("frmMatrix"), [] { return new frmMatrix; });
    qorModule::AddFormFactory(QStringLiteral("frmCurTar"), [] { return new frmCurTar; });
    qorModule::AddFormFactory(QStringLiteral("frmCI"), [] { return new frmCI; });
    // The matrix's captions follow a change of language even while it is
    // hidden.
    qorTrans::RegisterRefresh(QStringLiteral("frmMatrix"), QStringLiteral("StartGrid"), [](QWidget* form) {
        if (auto* matrix = qobject_cast<frmMatrix*>(form))
            matrix->StartGrid();
    });
}
