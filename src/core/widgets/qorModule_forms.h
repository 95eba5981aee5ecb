#pragma once
// The forms a build offers, and their registration at start-up. Every form
// library (the shell, the model's forms, costs, traffic, reports, exchange)
// offers its forms here before the program starts, so that none of them has to
// link the shell; the start-up then registers them with qorForms in one order.

#include "TalvenForm.h"

#include <QString>
#include <QStringList>

namespace qorModule {

// The forms of the program in the order they are registered (and so
// translated and closed); forms that do not exist in this build are skipped.
const QStringList& FormOrder();

// Offers a form to the registration. Offering a name again replaces its
// factory.
void AddFormFactory(const QString& name, const qorForms::Factory& factory);

// Whether a form of that name has been offered.
bool IsOffered(const QString& name);

// Registers the forms offered with qorForms: those of FormOrder first, in that
// order, then any other offered form in the order offered.
void RegisterOfferedForms();

} // namespace qorModule
