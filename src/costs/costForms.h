#pragma once
// The cost data-entry forms.

// Offers the forms of this library to the start-up (qorModule_forms.h).
// main() calls it before the program runs.
void OfferCostForms();
