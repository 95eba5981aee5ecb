#pragma once
// Reading the number a form's box holds, for the cost forms' computations
// and saves. A box is read as the user typed it, in the locale's form (the
// program's own digit grouping included). Inside a qorModel::Guarded body a
// box that holds no number is a failure (logged by the guard, the procedure
// returns False), so that no text ever reaches a statement.

#include <QString>

#include <optional>

class QLineEdit;
class jexTxtDbl;

namespace boxNumbers {

// The number in the box; a failure (type mismatch) when it holds none.
double Number(const QLineEdit* box);
// The number in the box, 0 for an empty box, nothing for any other text
// that is no number.
std::optional<double> NumberOrEmpty(const QLineEdit* box);
// The number in the box as it is stored with `decimals` places (the number
// text's rounding).
double Stored(const QLineEdit* box, int decimals);
// The number of a numeric box as its SQL text gives it, unrounded.
double DbNumber(const jexTxtDbl* box);

} // namespace boxNumbers
