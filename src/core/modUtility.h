#pragma once
// modUtility: small shared procedures of the core.

#include <QByteArrayView>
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

// Why no file can be written at `path`, in words for a message: "/a/b is a
// file, not a folder", "the folder /a does not exist", "/a/b.pdf is a
// folder", or the system's reason when the file or its folder refuses to be
// written. Empty when nothing stands in the way. Leaves the disk as it was.
QString WhyNotWritable(const QString& path);

// --- Number text -----------------------------------------------------------
// Numbers go to SQL as text with a "." decimal point, in fixed notation,
// rounded to a given number of decimals (half to even); the locale's
// separators are qorModule::gDecimalSep and gThousandSep (a separator that is
// not one character falls back to "." and ",").
//
// Rounding works on decimal digits, not on the binary value: a number is
// first taken at 15 significant digits (every decimal text of up to 15
// digits reads back to those digits exactly, and the noise of binary
// arithmetic lies beyond them), and those digits are rounded half to even.
// So 0.125 gives 0.12 at 2 places and 1234.5 gives 1234 at 0, as typed; a
// computed 2.675 (binary 2.67499999...) gives 2.68 like the text "2.675".

// Any number text, as typed in the user's locale, to SQL number text rounded
// to `decimals`: "0" for an empty text; an empty text (after message 1109)
// when the text is not a number.
QString ConvText(const QString& text, int decimals);
// A number to SQL number text, rounded as ConvText rounds: ConvDouble(v, d)
// equals ConvText of v's text. Empty (and logged) for an infinite or NaN
// value, so that the statement fails rather than stores a wrong number.
QString ConvDouble(double value, int decimals);
// The rounding of ConvText, on a number.
double RoundHalfEven(double value, int decimals);
// Keeps the digits, the decimal separator, "-" and "E" of a text (a lower-case
// "e" is kept as "E").
QString Elimine1000(const QString& text);

// The locale-aware numeric test: an optional sign, digits with at most one
// decimal separator, and an optional exponent ("E" or "e"); blanks around are
// allowed. The whole part may be grouped by the thousands separator where it
// groups (one to three leading digits, then a separator before every three
// digits): "1,234,567.5" is a number, "1,5" and "1,50" are not when ","
// groups. A text too large for a Double is not a number.
bool IsNumber(const QString& text);
// Reads such a text by the locale's separators; 0 with *ok false when it is
// not a number.
double ParseNumber(const QString& text, bool* ok = nullptr);
// What a box makes of a typed text: a number, no number, or a number beyond
// what the model and the exchange file carry exactly (more than 15
// significant digits, or a magnitude of 1E15 or more).
enum class EntryCheck { Number, NotANumber, OutOfRange };
// *value is set only for a Number.
EntryCheck CheckEntry(const QString& text, double* value = nullptr);
// Whether a number is carried exactly: finite and below 1E15 in magnitude.
bool CarriedExactly(double value);
// Reads a plain number "[sign]digits[.digits][E[sign]digits]" (or ".5"),
// "." as its decimal sign, no grouping, no blanks. False for anything else
// (words, "1,5", "1.2.3", hex, NaN, infinities) and for a value too large
// for a Double; a value too small for one reads as 0; never "-0".
bool ReadPlainNumber(QByteArrayView text, double& value);

// A number as SQL number text at full precision (15 significant digits,
// fixed notation, no rounding to decimals); empty for an infinite or NaN value.
QString SqlText(double value);
// A number for the screen: rounded to `decimals`, shown with exactly that
// many decimals, the locale's decimal separator and digit grouping.
QString FormatNumber(double value, int decimals);
// The same without digit grouping (a report's "0,00").
QString FormatNumberPlain(double value, int decimals);
// A number for editing: full precision, the locale's decimal separator, no
// grouping, no exponent.
QString NumberText(double value);

// The check of a text box's text by its format code ("2", "2P", "2P-", "4",
// anything else 0 decimals); the widget-free part of CheckControl.
struct NumberCheck {
    bool isNumber = false; // the text (or 0 for an empty text) is a number
    QString text;          // the text to show: re-formatted when a number
    long rangeMessage = 0; // 1079 or 1091 when a percentage is out of range
    long refusal = 0;      // no number: 1109, or 1199 for one beyond what is carried
};
// Decimals shown for a format code.
int DecimalsOfCode(const QString& code);
NumberCheck CheckNumberText(const QString& text, const QString& code);

// --- Placeholders ----------------------------------------------------------

// Replaces "%1" to "%9" in one pass by values[0] to values[8]; a placeholder
// without a value stays as it is, and a value holding "%2" is never replaced
// again.
QString FillPlaceholders(const QString& text, const QStringList& values);

// --- Lists, keys, text -----------------------------------------------------

// The next key of a table: the largest value of `field` plus 1, as SQL number
// text; "1" for an empty table.
QString NextID(cConn& conn, const QString& table, const QString& field);

// Splits a text at a one-character separator; runs of blanks are reduced to
// one and every piece is trimmed of blanks (other white space stays).
QStringList SliceString(const QString& text, const QString& separator);

// "m:s" minutes and seconds to a time text "h:m:s" (no zero padding); "-1",
// logged, when the text is not whole minutes and seconds.
QString MinutesToTime(const QString& text);

// Call lengths are stored in TRAFFICTICKETS.TT_TIME as a fraction of a day.
// A time text "h:m:s" (as MinutesToTime gives it; minutes and seconds below
// 60, whole numbers) to that fraction; -1 when the text is not such a time.
double TimeToDayFraction(const QString& time);
// A fraction of a day to "hh:mm:ss", rounded to the second (the hours may
// pass 24); empty for a negative or non-finite value.
QString DayFractionToTime(double fraction);

// The values of one field of a query's rows, in row order (Null gives an
// empty text); *ok false when the query failed or has no such field, which is
// logged under `source` (by default this procedure's own). The widget-free
// part of FillList.
QStringList QueryList(cConn& conn, const QString& sql, const QString& field, bool* ok = nullptr,
                      const QString& source = QString());

// The term editor's list key: a letter, a term id, "|" and a language id, to
// the end of a term update whose text stops at "te_id = ":
// "<id> AND te_langid = <language>". Empty for a key not of that form.
QString keyID(const QString& key);

// --- Main window -----------------------------------------------------------

// The text of the first panel of the main window's status bar.
void setStatusBarLeftText(const QString& text);
// The status bar's font bold (an administrator is logged in) or not.
void setStatusBarBold(bool bold);
// Shows or hides the administrator menus of the main window.
void setAdministrator(bool admin);

// --- Distributions ---------------------------------------------------------

// Spreads a total over percentages, rounded to `decimals`, the shares adding
// up to the total exactly: the rounding difference goes to the first of the
// largest shares (by size) among the elements above 0 %. Empty after a
// negative percentage (with a message).
QList<double> DistributeValue(double total, const QList<double>& percentages, int decimals);
// Turns values into percentages rounded to `decimals`, adding up to 100.
// Empty after a negative value (with a message).
QList<double> ArrayDoubleToPercentage(const QList<double>& values, int decimals);

// --- Debug trace -----------------------------------------------------------

// In debug mode appends the text, on a line of its own, to the main window's
// trace box; does nothing otherwise. A text from outside in it comes as
// qorErrors::LogText keeps it.
void DebugMessage(const QString& text);

} // namespace modUtility
