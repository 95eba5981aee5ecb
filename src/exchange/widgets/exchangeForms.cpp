#include "exchangeForms.h"

#include "qorModule_forms.h"

void OfferExchangeForms()
{
}
