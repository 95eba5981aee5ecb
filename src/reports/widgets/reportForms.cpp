#include "reportForms.h"

#include "ReportWindow.h"
#include "qorModule_forms.h"
#include "qorReport.h"

void OfferReports()
{
    // One window under each launcher's name; every showing makes a new one.
    for (const QString& name : qorReport::Launchers())
        qorModule::AddFormFactory(name, [name]() -> QWidget* { return new ReportWindow(name); });
}
