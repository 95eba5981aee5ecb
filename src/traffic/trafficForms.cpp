#include "trafficForms.h"

#include "qorModule_forms.h"

void OfferTrafficForms()
{
}
