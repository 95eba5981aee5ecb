#include "modelForms.h"

#include "qorModule_forms.h"

void OfferModelForms()
{
}
