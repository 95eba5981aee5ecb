#pragma once
// What the parts of the general accountancy form (frmGA.cpp, its data and
// its dispatch) share.

#include "costFormSupport.h"
#include "modUtility.h"
#include "qorErrors.h"

#include <QString>

namespace frmGAParts {

inline const QString kGeneral = QStringLiteral("2");
inline const QString kN = QStringLiteral("N");

inline QString source(const char* procedure)
{
    return QStringLiteral("frmGA.") + QLatin1String(procedure);
}

// Amounts, assets and periods are shown whole, grouped.
inline QString shown(double value)
{
    return modUtility::FormatNumber(value, 0);
}

inline QString num(int value)
{
    return QString::number(value);
}

inline void logNotANumber(const QString& what, const QString& src)
{
    qorErrors::LogError(13, QStringLiteral("Type mismatch: ") + what + QStringLiteral(" holds no number"), src);
}

} // namespace frmGAParts
