#pragma once
// The seven report windows, one under each launcher's name.

// Offers the forms of this library to the start-up (qorModule_forms.h).
// main() calls it before the program runs.
void OfferReports();
