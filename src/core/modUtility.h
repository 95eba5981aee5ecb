#pragma once
// modUtility: small shared procedures of the core.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class cConn;

namespace modUtility {

// --- System access ---------------------------------------------------------
// The program's own settings are in qorSettings; these read what lies outside
// it. There is no registry here: the only values the program asks of it are
// the locale's separators, which come from the locale.

// Root keys, kept so that callers read like the rest of the program.
inline constexpr long HKEY_CURRENT_USER = 0x80000001L;
inline constexpr long HKEY_LOCAL_MACHINE = 0x80000002L;

// A system value: "sDecimal" and "sThousand" of "Control Panel\International"
// give the locale's separators; any other value cannot be read and gives an
// invalid QVariant.
QVariant QueryValue(long rootKey, const QString& keyPath, const QString& valueName);

// A value of an INI file (section, key), at most 254 characters, or
// "NotFound" when the file, the section or the key is missing.
QString GetPrivIni(const QString& fileName, const QString& section, const QString& key);

// The system folder in which GetPrivIni looks for a bare file name, ending
// with "/"; empty when the platform has none.
QString GetWindowsDir();

// --- Number text -----------------------------------------------------------
// Numbers go to SQL as text with a "." decimal point, in fixed notation,
// rounded to a given number of decimals (half to even); the locale's
// separators are qorModule::gDecimalSep and gThousandSep.

// Any number text, as typed in the user's locale, to SQL number text rounded
// to `decimals`: "0" for an empty text; an empty text (after message 1109)
// when the text is not a number.
QString ConvText(const QString& text, int decimals);
// A number to SQL number text, rounded as ConvText rounds.
QString ConvDouble(double value, int decimals);
// The rounding of ConvText, on a number.
double RoundHalfEven(double value, int decimals);
// Keeps the digits, the decimal separator, "-" and "E" of a text.
QString Elimine1000(const QString& text);

// --- Placeholders ----------------------------------------------------------

// Replaces "%1" to "%3" in one pass by values[0] to values[2]; a placeholder
// without a value stays as it is, and a value holding "%2" is never replaced
// again.
QString FillPlaceholders(const QString& text, const QStringList& values);

// --- Lists, keys, text -----------------------------------------------------

// The next key of a table: the largest value of `field` plus 1, as SQL number
// text; "1" for an empty table.
QString NextID(cConn& conn, const QString& table, const QString& field);

// Splits a text at a one-character separator; runs of blanks are reduced to
// one and every piece is trimmed.
QStringList SliceString(const QString& text, const QString& separator);

// "m:s" minutes and seconds to a time text "h:m:s" (no zero padding), or "-1".
QString MinutesToTime(const QString& text);

// --- Distributions ---------------------------------------------------------

// Spreads a total over percentages, rounded to `decimals`, the shares adding
// up to the total exactly. Empty after a negative percentage (with a message).
QList<double> DistributeValue(double total, const QList<double>& percentages, int decimals);
// Turns values into percentages rounded to `decimals`, adding up to 100.
// Empty after a negative value (with a message).
QList<double> ArrayDoubleToPercentage(const QList<double>& values, int decimals);

// --- Debug trace -----------------------------------------------------------

// In debug mode appends the text, on a line of its own, to the main window's
// trace box; does nothing otherwise.
void DebugMessage(const QString& text);

} // namespace modUtility
