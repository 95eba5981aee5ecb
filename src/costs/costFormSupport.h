#pragma once
// What the cost forms share: the current session and the shared connection,
// the number a box's text is stored as and the text a stored amount is shown
// with. The model's ground rules for a procedure that reads and writes the
// store (Guarded, Fail, Exec, Transaction, ...) come with it, so that no form
// needs the model's own internals.

#include "qorModelProcedure.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace costForms {

// The current session's id.
int session();
// The shared connection, opened first when it is not open; false when it
// cannot be.
bool connected();
// The number a box's text is stored as, rounded to `decimals` as the number
// text rounds; an empty text is 0; nothing (and no message) for a text that
// is no number.
std::optional<double> storedNumber(const QString& text, int decimals);
// A stored amount as a box shows it: whole, grouped; NULL shows as 0.
QString wholeText(const QVariant& value);

} // namespace costForms
