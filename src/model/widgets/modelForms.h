#pragma once
// The model's forms: cost results, current tariffs, cost matrix.

// Offers the forms of this library to the start-up (qorModule_forms.h).
// main() calls it before the program runs.
void OfferModelForms();
