/*
 * Reads a whole number from a form's text box, rounding half to even, and gives 0 otherwise.
 */
#include "trafficFields.h"

#include "modUtility.h"

#include <QLineEdit>

namespace trafficFields {

double WholeNumber(const QLineEdit* box)
{
    bool ok = false;
    const double v = box ? modUtility::ParseNumber(box->text(), &ok) : 0.0;
    return ok ? modUtility::RoundHalfEven(v, 0) : 0.0;
}

} // namespace trafficFields
