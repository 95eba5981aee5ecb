#pragma once
// The session export and import dialog and the communication form.

// Offers the forms of this library to the start-up (qorModule_forms.h).
// main() calls it before the program runs.
void OfferExchangeForms();
