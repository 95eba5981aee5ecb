#include "costForms.h"

#include "qorModule_forms.h"

void OfferCostForms()
{
}
