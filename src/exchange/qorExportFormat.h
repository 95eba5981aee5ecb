#pragma once
// The session exchange file (".qor"), line by line, free of the database and
// of widgets: which tables and columns each record tag carries, how a value is
// written, and how one record line is read back into typed values (layouts of
// earlier versions completed). Other installations read and write this file:
// every separator, quote and column position here binds.
//
// A file is Windows-1252 text, CR LF line ends (a bare LF is read too): six
// "Key:value" header lines, then one record line per row, e.g.
//     XXQOR00XXDATENOW,'Study A',2,2003,'Op''s',12,1.2345,1,0,2,50,40,0,30,20,1,1,0)
//     XXQOR07,3,25.5)

#include "qorErrors.h"

#include <QByteArray>
#include <QList>
#include <QAnyStringView>
#include <QString>

#include <optional>
#include <span>

namespace qorExport {

// --- The tags --------------------------------------------------------------------

enum class ColumnKind {
    Number, // written by NumberText, NULL as "NULL"
    Text,   // quoted with quotes doubled, NULL as ''
    Time,   // a day fraction written as a quoted time text, NULL as ''
};

struct FileColumn {
    const char* name;
    ColumnKind kind;
};

struct FileTable {
    const char* tag;                     // "XXQOR00" .. "XXQOR17"
    const char* table;                   // the table the tag's rows belong to
    const char* sessionColumn;           // its session column ("SE_ID" for T_SESSION)
    std::span<const FileColumn> columns; // the values of a line, in file order
    bool oneRow;                         // at most one row per session
};

inline constexpr int kTagCount = 18;
inline constexpr int kSessionTag = 0;         // T_SESSION
inline constexpr int kCostMatTag = 5;         // COSTMAT
inline constexpr int kTicketTag = 15;         // TRAFFICTICKETS
inline constexpr int kTicketDatasetValue = 0; // TT_DATASETID's place in a ticket line
inline constexpr int kTrafficVolumeTag = 16;  // TRAFFICVOLUME

// The 18 tags in file order. The session line carries "XXDATENOW" (the
// timestamp, which is not carried) before its columns.
std::span<const FileTable> FileTables();
// The tag's index (0 to 17), or -1 when `tag` is not one of them.
int TagIndex(QAnyStringView tag);

// --- Values ------------------------------------------------------------------------

struct FileValue {
    enum Type { Null, Number, Text };
    Type type = Null;
    double number = 0;
    QString text;

    static FileValue null() { return {}; }
    static FileValue num(double v) { return {Number, v, {}}; }
    static FileValue str(const QString& s) { return {Text, 0, s}; }
    bool operator==(const FileValue& o) const = default;
};

// What is wrong with a line or a value, for the user.
struct LineError {
    QString what;   // what is wrong
    int value = 0;  // the value's place from 1; 0 when the line as a whole is wrong
    QString column; // the value's column, when known
    QString text;   // the value as written, when there is one
};
// "value 2 (ND_PERC) "abc": not a number" and the like; the value as a
// message box or the log quotes it (it may be as long as a line).
QString DescribeError(const LineError& err, qorErrors::Quoting quoting = qorErrors::Quoting::Log);

// A number as the file writes it: rounded to `decimals` places (half to even,
// as the program's number text rounds), then at most 15 significant digits,
// the shortest form, "." whatever the locale, the exponent form for very
// small and very large values ("1E-05", "1.5E-07", "1E+15"), never "-0".
// Empty for a value that is not finite.
QByteArray NumberText(double value, int decimals = 12);
// Reads a number of the file: "[sign]digits[.digits][E[sign]digits]", or
// ".5". Refuses words, "1,5", "1.2.3", hex, NaN, infinities and values too
// large for a double (a value too small for one reads as 0).
bool ReadNumber(QByteArrayView text, double& value);

// A call length (a fraction of a day) as the file writes it: "hh:mm:ss"
// below one day, else "yyyy-MM-dd hh:mm:ss" counted from 1899-12-30. Empty
// for a negative or non-finite value.
QString TimeText(double dayFraction);
// Reads "h:mm:ss" or "hh:mm:ss", optionally followed by " AM"/" PM" and
// optionally preceded by an ISO date "yyyy-MM-dd " (from 1899-12-30 on), or an
// ISO date alone; nothing when it is not such a time.
std::optional<double> ReadTime(const QString& text);

// --- Lines -------------------------------------------------------------------------

// Appends the record line of a row of table `tag` (without its line end) to
// `out` as Windows-1252 bytes. `values` are the tag's columns in file order
// (for the session line: from SE_NAME on). False, `out` unchanged and `err`
// set, when a value cannot be written: a count that does not match, a text
// holding a line break or a character outside the code page, a number that
// is not finite, a number in a text column or a text in a number column.
bool AppendRecordLine(QByteArray& out, int tag, std::span<const FileValue> values, LineError& err);
QByteArray RecordLine(int tag, std::span<const FileValue> values, LineError& err);

struct ParsedLine {
    int tag = -1;
    QList<FileValue> values; // the tag's columns in file order, completed
};

// Reads one record line (Windows-1252 bytes, without its line end; a final
// CR is ignored). Lines of the layouts of earlier versions are completed:
// a session line of 17 values gets SE_IsGSM 0, a COGEN line of 14 values
// CG_AMORT_INTANGIBLE 0, a COSTEVALDATA line of 30 values the seven GSM
// values 0 and CED_BETA 1, one of 37 values CED_BETA 1. Values are counted
// after the line is read, so a comma inside a quoted text never counts.
// A time value '' reads as NULL. False, with `err` set, for anything else
// than exactly one well-formed line of a known tag.
bool ParseRecordLine(QByteArrayView line, ParsedLine& out, LineError& err);
// The same for a line held as text (it must fit the code page).
bool ParseRecordLine(const QString& line, ParsedLine& out, LineError& err);

// Whether a row read holds only what a session may: the traffic's rows name a
// service of the traffic, 1 to 16, or, for a ticket pair, 0 while it has none
// (a row of another service would be left out of the traffic matrix without
// a word). False with `err` naming the value.
bool CheckRowValues(const ParsedLine& row, LineError& err);

// The statement that inserts a row of table `tag`: a fixed text with one "?"
// per value. For T_SESSION the values are the timestamp, then the line's;
// for every other table the new session's id, then the line's.
QString InsertSql(int tag);

// One line to one insert of that row: the statement and its values in bind
// order, the session id (or, for the session line, the timestamp `now`)
// first. Nothing, with the reason logged under "qorExport.CreateInsert([string])",
// when the line is not a record line of a known tag.
struct Insert {
    QString sql;
    QList<FileValue> binds;
};
std::optional<Insert> CreateInsert(const QString& line, qint64 sessionId, const QString& now);

// --- Header ------------------------------------------------------------------------

inline constexpr int kHeaderLines = 6;

// The six header lines, as the dialog shows them.
struct FileHeader {
    QString sessionName;
    qint64 countryId = 0;
    QString countryName;
    QString operatorName;
    int year = 0;
    double fxRate = 0;
    QString fxRateText; // as written in the file ("." decimal point)
};

// The header lines of a session (values written as they are, no quoting).
QString HeaderText(const FileHeader& header);

// Reads the header from the first six lines (Windows-1252 text, line ends
// already removed). Each value is everything after the line's first colon,
// trimmed. False, with `reason` set, when a line is missing, does not carry
// its key, or the country id, year or rate is not a number (the value
// quoted as a message box and the log quote it).
bool ParseHeader(const QList<QByteArray>& lines, FileHeader& header, qorErrors::Reason& reason);

} // namespace qorExport
