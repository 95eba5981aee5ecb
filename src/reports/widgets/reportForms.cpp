#include "reportForms.h"

#include "qorModule_forms.h"

void OfferReports()
{
}
