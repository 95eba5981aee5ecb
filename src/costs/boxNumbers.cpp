/*
 * Turns box text into numbers: Number and DbNumber report a failure through qorModel::Fail when no
 * number is there, NumberOrEmpty returns nothing instead, and Stored rounds Number's result to the
 * stored places.
 */
#include "boxNumbers.h"

#include "costFormSupport.h"
#include "jexTxtDbl.h"
#include "modUtility.h"

#include <QLineEdit>

namespace boxNumbers {

double Number(const QLineEdit* box)
{
    bool ok = false;
    // A null box leaves ok false, so it fails like a box of text.
    const double value = box ? modUtility::ParseNumber(box->text(), &ok) : 0.0;
    if (!ok)
        qorModel::Fail(qorModel::kErrTypeMismatch,
                       QStringLiteral("Type mismatch: %1 holds no number").arg(box ? box->objectName() : QString()));
    return qorModel::Finite(value);
}

std::optional<double> NumberOrEmpty(const QLineEdit* box)
{
    if (!box)
        return std::nullopt;
    // Blank or whitespace-only text counts as 0, before parsing is tried.
    if (box->text().trimmed().isEmpty())
        return 0.0;
    bool ok = false;
    const double value = modUtility::ParseNumber(box->text(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

double Stored(const QLineEdit* box, int decimals)
{
    return qorModel::Finite(modUtility::RoundHalfEven(Number(box), decimals));
}

double DbNumber(const jexTxtDbl* box)
{
    bool ok = false;
    const double value = box ? box->DbValue().toDouble(&ok) : 0.0;
    if (!ok)
        qorModel::Fail(qorModel::kErrTypeMismatch, QStringLiteral("Type mismatch: a numeric box holds no number"));
    return qorModel::Finite(value);
}

} // namespace boxNumbers
