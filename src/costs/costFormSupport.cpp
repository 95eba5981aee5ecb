/*
 * Small helpers the cost forms share for the session, the connection and converting between box
 * text and stored numbers.
 */
#include "costFormSupport.h"

#include "cConn.h"
#include "modUtility.h"
#include "qorSession.h"

#include <QLocale>

namespace costForms {

int session()
{
    return qorSession::gSessionID;
}

bool connected()
{
    return gConn.Connected() || gConn.StartConn();
}

std::optional<double> storedNumber(const QString& text, int decimals)
{
    // Blank text skips the number test and goes on to the conversion; other text must be a number.
    if (!text.trimmed().isEmpty() && !modUtility::IsNumber(text))
        return std::nullopt;
    const QString sql = modUtility::ConvText(text, decimals);
    if (sql.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(sql, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

QString wholeText(const QVariant& value)
{
    return modUtility::FormatNumber(value.isNull() ? 0.0 : value.toDouble(), 0);
}

} // namespace costForms
