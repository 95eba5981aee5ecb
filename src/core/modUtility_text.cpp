/*
 * Replaces %1 to %9 with values in one pass, so inserted values are never scanned again.
 */
#include "modUtility.h"

namespace modUtility {

QString FillPlaceholders(const QString& text, const QStringList& values)
{
    QString out;
    out.reserve(text.size());
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // One digit only: with values {"x"}, "%10" becomes "x0"; %0, a digit past values.size()
        // and a trailing % stay.
        if (c == QLatin1Char('%') && i + 1 < n) {
            const int k = text.at(i + 1).digitValue();
            if (k >= 1 && k <= values.size()) {
                out += values.at(k - 1);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace modUtility
