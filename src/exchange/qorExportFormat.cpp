/*
 * Writes and reads the record lines and the header of the session exchange file. A static table
 * maps each of the 18 tags to its table, session column and typed columns. AppendRecordLine writes
 * typed values through NumberText, TimeText and the code-page encoder. ParseRecordLine splits a
 * line into tokens, completes short layouts from kCompletions, then converts each token by its
 * column's kind. CreateInsert chains ParseRecordLine and InsertSql into a statement with its
 * binds, the session id or timestamp first, while HeaderText and ParseHeader handle the six
 * Key:value lines apart from the records.
 */
#include "qorExportFormat.h"

#include "cp1252.h"
#include "modUtility.h"
#include "qorErrors.h"

#include <QDate>

#include <array>
#include <charconv>
#include <cmath>

namespace qorExport {

namespace {

// N and T abbreviate the two kinds most columns use; the only Time column, TT_TIME, names its kind
// in full.
constexpr ColumnKind N = ColumnKind::Number;
constexpr ColumnKind T = ColumnKind::Text;

// The columns of each tag, in file order (after the session id).
constexpr FileColumn kSession[] = {
    {"SE_NAME", T},       {"SE_STATUS", N},  {"SE_YEAR", N},         {"SE_OPNAME", T},      {"SE_COUNTRYID", N},
    {"SE_GCC", N},        {"SE_TRAFFIC", N}, {"SE_REPART", N},       {"SE_ACCOUNTANCY", N}, {"SE_PERCURB", N},
    {"SE_PERCNATOUT", N}, {"SE_VALIDUC", N}, {"SE_PERCPROVINCE", N}, {"SE_PERCDBLTRAN", N}, {"SE_NORMINT", N},
    {"SE_NORMNAT", N},    {"SE_IsGSM", N}};
constexpr FileColumn kAADetailed[] = {{"AD_CELID", N},  {"AD_TYPE", N},     {"AD_TEQ", N},     {"AD_TEQCAGR", N},
                                      {"AD_TEQPER", N}, {"AD_EEQ", N},      {"AD_EEQCAGR", N}, {"AD_EEQPER", N},
                                      {"AD_BUIL", N},   {"AD_BUILCAGR", N}, {"AD_BUILPER", N}, {"AD_OI", N},
                                      {"AD_OICAGR", N}, {"AD_OIPER", N}};
constexpr FileColumn kAccElements[] = {{"AE_ACCTYPE", N},   {"AE_CELID", N},        {"AE_AMORT", N},
                                       {"AE_MARUCST", N},   {"AE_NFA", N},          {"AE_AAGR", N},
                                       {"AE_AMORTTIME", N}, {"AE_AMORTTIMEREQ", N}, {"AE_AMORTADJ", N},
                                       {"AE_NFAADJ", N},    {"AE_USEADJ", N},       {"AE_AMOCURCADJ", N}};
constexpr FileColumn kCogen[] = {
    {"CG_STOCK", N},   {"CG_TRANS", N}, {"CG_EXTSERVR", N}, {"CG_EXTSERVTT", N}, {"CG_TAX", N},
    {"CG_EMPL", N},    {"CG_OTH", N},   {"CG_FIN", N},      {"CG_AMODOT", N},    {"CG_PROV", N},
    {"CG_PERCSOT", N}, {"CG_NFA", N},   {"CG_AMO", N},      {"CG_AMOTIME", N},   {"CG_AMORT_INTANGIBLE", N}};
constexpr FileColumn kCostEvalData[] = {
    {"CED_NFDEBT", N},      {"CED_LMTDEBT", N},      {"CED_EQUITY", N},       {"CED_AVINTRATE", N},
    {"CED_CORPTAXRATE", N}, {"CED_EXPRETURN", N},    {"CED_EXTTIME", N},      {"CED_ANNGRRATE", N},
    {"CED_PROVCLIENT", N},  {"CED_PROVLOCOP", N},    {"CED_PROVINTOP", N},    {"CED_COSTLOCOP", N},
    {"CED_COSTINTOP", N},   {"CED_INTSERVREIC", N},  {"CED_INTTRANSIT", N},   {"CED_INTACCOUNT", N},
    {"CED_PRODDES", N},     {"CED_COMSH", N},        {"CED_ADV", N},          {"CED_BILLING", N},
    {"CED_COMINFO", N},     {"CED_RD", N},           {"CED_OTH", N},          {"CED_AVEROSRATE", N},
    {"CED_AVLOANTIME", N},  {"CED_EXPRETURNADJ", N}, {"CED_AVINTRATEADJ", N}, {"CED_USEADJ", N},
    {"CED_CURRCAP", N},     {"CED_USEDCAP", N},      {"CED_GSMBTS", N},       {"CED_GSMCHN", N},
    {"CED_GSMLOSS", N},     {"CED_GSMPSP", N},       {"CED_GSMPRP", N},       {"CED_GSMMSF", N},
    {"CED_GSMTMH", N},      {"CED_BETA", N}};
constexpr FileColumn kCostMat[] = {{"CM_SERVID", N},    {"CM_INTTRANS", N},   {"CM_INTSWITCH", N},  {"CM_NATTRAN", N},
                                   {"CM_NATSWITCH", N}, {"CM_NETACC", N},     {"CM_INVCAPCST", N},  {"CM_OTCOMCST", N},
                                   {"CM_SPECINT", N},   {"CM_SPECFARINT", N}, {"CM_SPECLOCCLI", N}, {"CM_SPECINTIN", N},
                                   {"CM_ICXOUT", N},    {"CM_LOCOP", N},      {"CM_INEFCST", N}};
constexpr FileColumn kCostsReceived[] = {
    {"UCR_SERVID", N}, {"UCR_MEANPRICE", N}, {"UCR_MEAN10BEST", N}, {"UCR_MIN10BEST", N}, {"UCR_MAX10BEST", N}};
constexpr FileColumn kNetwDistrib[] = {{"ND_ELEMENTID", N}, {"ND_PERC", N}};
constexpr FileColumn kOvNetCosts[] = {{"ONC_CELID", N}, {"ONC_COSTAMOUNT", N}};
constexpr FileColumn kPrices[] = {{"PR_URBNP", N},    {"PR_URBRP", N},    {"PR_IURBNP", N}, {"PR_IURBRP", N},
                                  {"PR_OLONP", N},    {"PR_OLORP", N},    {"PR_INTNP", N},  {"PR_INTRP", N},
                                  {"PR_REPTAXIN", N}, {"PR_REPTAXOUT", N}};
constexpr FileColumn kPricesEval[] = {{"IPE_OPER", T},      {"IPE_NORPRICE", N},   {"IPE_REDPRICE", N},
                                      {"IPE_TRAFFICIN", N}, {"IPE_TRAFFICOUT", N}, {"IPE_REPTAXIN", N},
                                      {"IPE_REPTAXOUT", N}, {"IPE_SERVID", N}};
constexpr FileColumn kSimulParameters[] = {{"SP_UNIVSERVPERC", N},   {"SP_UNIVSERVFUND", N}, {"SP_URBPRICECUR", N},
                                           {"SP_INTRURBRICECUR", N}, {"SP_CONTAX", N},       {"SP_MONTHFARE", N},
                                           {"SP_INEFFICIENCY", N}};
constexpr FileColumn kTariff[] = {{"TA_SERVID", N}, {"TA_AMOUNT", N}, {"TA_CUR_AMOUNT", N}};
constexpr FileColumn kTrafficErlangs[] = {
    {"TEL_INTIN", N},   {"TEL_INTOUT", N},      {"TEL_INTTRANSIT", N}, {"TEL_SSREGIN", N},   {"TEL_SSREGOUT", N},
    {"TEL_CAPOV", N},   {"TEL_REGOV", N},       {"TEL_CAP2REGOV", N},  {"TEL_REG2CAPOV", N}, {"TEL_OLO2INT", N},
    {"TEL_INT2OLO", N}, {"TEL_OLOINICX", N},    {"TEL_OLOOUTICX", N},  {"TEL_PINTCAP", N},   {"TEL_PTTINT", N},
    {"TEL_PTD2INT", N}, {"TEL_PTNATIN2CAP", N}, {"TEL_PNAT2NAT", N},   {"TEL_PCAPINPROV", N}};
constexpr FileColumn kTrafficGr[] = {{"TGR_NATOUTTRF", N},     {"TGR_INTOUTTRF", N}, {"TGR_PERCINTTRFNOR", N},
                                     {"TGR_PERCDOMTRFNOR", N}, {"TGR_URBTRFDOM", N}, {"TGR_CATRAFINTOUT", N},
                                     {"TGR_CATRAFNATOUT", N},  {"TGR_CATRAFDOM", N}, {"TGR_CATOT", N},
                                     {"TGR_URBVOL", N},        {"TGR_IURBVOL", N}};
constexpr FileColumn kTrafficTickets[] = {{"TT_DATASETID", N}, {"TT_CURLOC", T},     {"TT_DURATION", N},
                                          {"TT_CALLERLOC", T}, {"TT_RECEIVLOC", T},  {"TT_TIME", ColumnKind::Time},
                                          {"TT_SERVID", N},    {"TT_CAP_CALLER", N}, {"TT_CAP_CALLED", N}};
constexpr FileColumn kTrafficVolume[] = {{"TV_METHOD", N}, {"TV_SERVID", N}, {"TV_AMOUNT", N}, {"TV_AMOUNT_EQ", N}};
constexpr FileColumn kUnitCost[] = {{"UC_SERVID", N}, {"UC_AMOUNT", N}};

// Each entry's place in the array is its tag's number, XXQOR00 at 0 to XXQOR17 at 17, which
// TagIndex returns and the tag constants of the header name, so reordering would shift every
// index. The last field marks the tables holding at most one row per session.
constexpr std::array<FileTable, kTagCount> kTables = {{
    {"XXQOR00", "T_SESSION", "SE_ID", kSession, true},
    {"XXQOR01", "AADETAILED", "AD_SESID", kAADetailed, false},
    {"XXQOR02", "ACCELEMENTS", "AE_SESID", kAccElements, false},
    {"XXQOR03", "COGEN", "CG_SESID", kCogen, true},
    {"XXQOR04", "COSTEVALDATA", "CED_SESID", kCostEvalData, true},
    {"XXQOR05", "COSTMAT", "CM_SESID", kCostMat, false},
    {"XXQOR06", "COSTSRECEIVED", "UCR_SESID", kCostsReceived, false},
    {"XXQOR07", "NETWDISTRIB", "ND_SESID", kNetwDistrib, false},
    {"XXQOR08", "OVNETCOSTS", "ONC_SESID", kOvNetCosts, false},
    {"XXQOR09", "PRICES", "PR_SESID", kPrices, true},
    {"XXQOR10", "PRICESEVAL", "IPE_SESID", kPricesEval, false},
    {"XXQOR11", "SIMULPARAMETERS", "SP_SESID", kSimulParameters, true},
    {"XXQOR12", "TARIFF", "TA_SESID", kTariff, false},
    {"XXQOR13", "TRAFFICERLANGS", "TEL_SESID", kTrafficErlangs, true},
    {"XXQOR14", "TRAFFICGR", "TGR_SESID", kTrafficGr, true},
    {"XXQOR15", "TRAFFICTICKETS", "TT_SESID", kTrafficTickets, false},
    {"XXQOR16", "TRAFFICVOLUME", "TV_SESID", kTrafficVolume, false},
    {"XXQOR17", "UNITCOST", "UC_SESID", kUnitCost, false},
}};

// These counts tie the column lists to kCompletions: 16 session values plus 1 appended make 17,
// and 30 plus 8 or 37 plus 1 make the 38 of COSTEVALDATA; CheckRowValues reads TT_SERVID at place
// 6 of the 9 ticket values.
static_assert(std::size(kSession) == 17, "the session line carries 18 values with XXDATENOW");
static_assert(std::size(kCostEvalData) == 38);
static_assert(std::size(kTrafficTickets) == 9);

// Follows the session tag with no comma between; ParseRecordLine skips its length, sizeof minus
// the terminating zero, before reading values.
constexpr char kDateNow[] = "XXDATENOW";
constexpr int kTagLength = 7;
// Day zero of the day counts that TimeText writes and ReadTime returns: 1.0 is 1899-12-31.
const QDate kEpoch(1899, 12, 30);

// The completions of the layouts of earlier versions: tag, values found,
// values appended.
struct Completion {
    // tag is an index into kTables; found counts the values after the tag (for the session line,
    // not counting XXDATENOW); only the first appendCount entries of append are added, each as a
    // bare number token.
    int tag;
    int found;
    std::array<double, 8> append;
    int appendCount;
};
// ParseRecordLine tries every entry against the line's value count; once the 30-value entry has
// appended its 8 values the count is 38, so the 37-value entry no longer matches and each line is
// completed at most once.
constexpr Completion kCompletions[] = {
    {0, 16, {0}, 1},                      // without SE_IsGSM: a wireline session
    {4, 30, {0, 0, 0, 0, 0, 0, 0, 1}, 8}, // without the GSM columns and CED_BETA
    {4, 37, {1}, 1},                      // without CED_BETA (checked after the one above)
    {3, 14, {0}, 1},                      // without CG_AMORT_INTANGIBLE
};

// Only space and tab separate values; any other byte, a CR within the line included, is part of a
// bare word.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A value as written: quoted text or a bare word.
struct Token {
    // Keeps 'NULL' apart from the word NULL, and '' apart from an empty bare value, which
    // ParseRecordLine treats differently.
    bool quoted = false;
    QByteArray raw;   // the bytes as written (for messages)
    QByteArray bytes; // a quoted text's content with doubled quotes undone
};

// Bytes of the file become text only through the Windows-1252 decoder, both for values and for the
// bytes quoted in messages.
QString textOf(const QByteArray& bytes)
{
    return cp1252::Decode(bytes);
}

bool isNullWord(const QByteArray& word)
{
    // Exactly four bytes compared without case, so NULL, null and Null are all NULL, while NULLS
    // or a quoted 'NULL' are not.
    return word.size() == 4 && qstrnicmp(word.constData(), "NULL", 4) == 0;
}

} // namespace

std::span<const FileTable> FileTables()
{
    // A span over the static table, valid for the whole run.
    return kTables;
}

int TagIndex(QAnyStringView tag)
{
    // Any other length cannot match, so the loop is skipped; the comparison below is exact and
    // case-sensitive, so xxqor01 is not a tag.
    if (tag.size() != kTagLength)
        return -1;
    for (int i = 0; i < kTagCount; ++i)
        if (QAnyStringView::equal(tag, QLatin1String(kTables[i].tag)))
            return i;
    return -1;
}

QString DescribeError(const LineError& err, qorErrors::Quoting quoting)
{
    QString out;
    // With no value place (0) the message is the bare what; otherwise the place, column and quoted
    // text, each when present, come first, e.g. place 3, column SE_YEAR and no text give "value 3
    // (SE_YEAR): " before what. A text that is empty but not null is still quoted.
    if (err.value > 0) {
        out = QStringLiteral("value %1").arg(err.value);
        if (!err.column.isEmpty())
            out += QStringLiteral(" (%1)").arg(err.column);
        if (!err.text.isNull())
            out += QLatin1Char(' ') + qorErrors::QuoteText(err.text, quoting);
        out += QStringLiteral(": ");
    }
    return out + err.what;
}

// --- Numbers and times ---------------------------------------------------------------

QByteArray NumberText(double value, int decimals)
{
    if (!std::isfinite(value))
        return QByteArray();
    char buf[40];
    // Whole numbers, most of what a session holds, need no rounding.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        // Taken for whole values below 1e15, where the cast to long long is exact: 2003.0 gives
        // "2003", and -0.0 gives "0" since the cast drops the sign.
        const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
        return QByteArray(buf, int(res.ptr - buf));
    }
    // Other values are rounded first, e.g. 0.30000000000000004 rounded to 12 places is 0.3,
    // written "0.3".
    const double rounded = modUtility::RoundHalfEven(value, decimals);
    // A value such as -1e-13 rounds to zero at 12 places; the literal keeps the text "0", never
    // "-0".
    if (rounded == 0)
        return QByteArrayLiteral("0");
    // 'G' with 15 digits gives the shortest text of those digits, the
    // exponent form below 1E-04 and from 1E+15 on, written "1E-05".
    return QString::number(rounded, 'G', 15).toLatin1();
}

bool ReadNumber(QByteArrayView text, double& value)
{
    return modUtility::ReadPlainNumber(text, value);
}

QString TimeText(double dayFraction)
{
    // The upper limit of two million days keeps the seconds well inside qint64.
    if (!std::isfinite(dayFraction) || dayFraction < 0 || dayFraction > 2e6)
        return QString();
    // Rounding to whole seconds comes before the choice of form, so 0.999999999 rounds to 86400
    // seconds and is written "1899-12-31 00:00:00", not as a time of 24:00:00.
    const qint64 seconds = std::llround(dayFraction * 86400.0);
    if (seconds < 86400)
        return modUtility::DayFractionToTime(dayFraction);
    // e.g. 1.5 days: 129600 seconds, 1 whole day after the epoch and 43200 seconds over, giving
    // 1899-12-31 followed by the time of half a day.
    const qint64 rest = seconds % 86400;
    return kEpoch.addDays(seconds / 86400).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           modUtility::DayFractionToTime(double(rest) / 86400.0);
}

std::optional<double> ReadTime(const QString& input)
{
    QString text = input.trimmed();
    qint64 days = 0;
    // An ISO date first.
    if (text.size() >= 10 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')) {
        // A date is recognised only by dashes at places 4 and 7; an invalid date or one before
        // 1899-12-30 refuses the whole value.
        const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid() || date < kEpoch)
            return std::nullopt;
        days = kEpoch.daysTo(date);
        // A date alone is a whole day count, e.g. "1900-01-01" gives 2.0.
        if (text.size() == 10)
            return double(days);
        // A date followed by anything must have exactly a space after it, so "2003-01-01T10:00:00"
        // is refused.
        if (text.at(10) != QLatin1Char(' '))
            return std::nullopt;
        text = text.mid(11).trimmed();
    }
    int half = 0; // 1 AM, 2 PM
    // A suffix is the last two characters after a space three places from the end; any other pair
    // there, e.g. "10:00:00 XM", refuses the value.
    if (text.size() > 3 && text.at(text.size() - 3) == QLatin1Char(' ')) {
        const QString suffix = text.right(2).toUpper();
        if (suffix == QLatin1String("AM"))
            half = 1;
        else if (suffix == QLatin1String("PM"))
            half = 2;
        else
            return std::nullopt;
        text.chop(3);
    }
    // Exactly three parts: hours of one or two digits, minutes and seconds of exactly two; signs,
    // blanks and non-ASCII digits are refused before toInt, which therefore cannot fail.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return std::nullopt;
    int v[3];
    for (int i = 0; i < 3; ++i) {
        const QString& p = parts.at(i);
        const int minLength = i == 0 ? 1 : 2;
        if (p.size() < minLength || p.size() > 2)
            return std::nullopt;
        for (const QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        v[i] = p.toInt();
    }
    int hours = v[0];
    if (half != 0) {
        if (hours < 1 || hours > 12)
            return std::nullopt;
        // 12 AM becomes 0 and 12 PM stays 12; e.g. 1 PM gives 1 % 12 + 12 = 13.
        hours = hours % 12 + (half == 2 ? 12 : 0);
    }
    if (hours > 23 || v[1] > 59 || v[2] > 59)
        return std::nullopt;
    // e.g. "06:00:00" gives 21600 seconds, 0.25 of a day; a date adds its day count times 86400
    // before the division.
    const qint64 seconds = days * 86400 + hours * 3600 + v[1] * 60 + v[2];
    return double(seconds) / 86400.0;
}

// --- Writing -------------------------------------------------------------------------

bool AppendRecordLine(QByteArray& out, int tag, std::span<const FileValue> values, LineError& err)
{
    // Cleared first so a success leaves no message from an earlier call.
    err = LineError();
    if (tag < 0 || tag >= kTagCount) {
        err.what = QStringLiteral("not a record tag");
        return false;
    }
    const FileTable& t = kTables[tag];
    // The count is checked before anything is appended, so this failure needs no truncation.
    if (values.size() != t.columns.size()) {
        err.what = QStringLiteral("%1 values where %2 has %3")
                       .arg(values.size())
                       .arg(QLatin1String(t.table))
                       .arg(t.columns.size());
        return false;
    }
    // Every later failure cuts out back to its size at entry, so a partial line never remains; the
    // value's place counts from 1 and is one higher for the session line, whose XXDATENOW takes
    // place 1.
    const qsizetype start = out.size();
    auto fail = [&](int index, const QString& what) {
        out.truncate(start);
        err.value = index + 1 + (tag == kSessionTag ? 1 : 0);
        err.column = QLatin1String(t.columns[index].name);
        err.what = what;
        return false;
    };
    out += t.tag;
    // XXDATENOW follows the session tag with no comma; every value below, the first included, is
    // preceded by a comma.
    if (tag == kSessionTag)
        out += kDateNow;
    for (size_t i = 0; i < values.size(); ++i) {
        const FileValue& v = values[i];
        const ColumnKind kind = t.columns[i].kind;
        out += ',';
        // A NULL is written by the column's kind: NULL bare for numbers, an empty quoted text for
        // texts and times.
        if (v.type == FileValue::Null) {
            out += kind == ColumnKind::Number ? QByteArrayLiteral("NULL") : QByteArrayLiteral("''");
            continue;
        }
        switch (kind) {
        case ColumnKind::Number: {
            if (v.type != FileValue::Number)
                return fail(int(i), QStringLiteral("a text where a number belongs"));
            const QByteArray number = NumberText(v.number);
            if (number.isEmpty())
                return fail(int(i), QStringLiteral("the number is not finite"));
            out += number;
            break;
        }
        case ColumnKind::Time: {
            if (v.type != FileValue::Number)
                return fail(int(i), QStringLiteral("a text where a time belongs"));
            const QString time = TimeText(v.number);
            if (time.isEmpty())
                return fail(int(i), QStringLiteral("not a time: %1").arg(v.number));
            out += '\'';
            out += time.toLatin1();
            out += '\'';
            break;
        }
        case ColumnKind::Text: {
            if (v.type != FileValue::Text)
                return fail(int(i), QStringLiteral("a number where a text belongs"));
            // A line break would split the record across two lines of the file; simplified() keeps
            // the message on one line.
            if (v.text.contains(QLatin1Char('\r')) || v.text.contains(QLatin1Char('\n')))
                return fail(int(i), QStringLiteral("the text \"%1\" holds a line break, which the file cannot carry")
                                        .arg(v.text.simplified()));
            QByteArray bytes;
            qsizetype bad = -1;
            // bad receives the place of the first character the code page lacks, used to name it
            // in the message.
            if (!cp1252::Encode(v.text, bytes, &bad))
                return fail(int(i), QStringLiteral("the text \"%1\" holds the character \"%2\", which the file "
                                                   "cannot carry")
                                        .arg(v.text, v.text.mid(bad, 1)));
            out += '\'';
            // Quotes are doubled, e.g. Op's is written 'Op''s', which ParseRecordLine reads back
            // as one quote.
            if (bytes.contains('\''))
                bytes.replace("'", "''");
            out += bytes;
            out += '\'';
            break;
        }
        }
    }
    // The closing parenthesis ends the record; the line end is left to the caller.
    out += ')';
    return true;
}

QByteArray RecordLine(int tag, std::span<const FileValue> values, LineError& err)
{
    QByteArray out;
    // On failure the result is empty, never a partial line.
    if (!AppendRecordLine(out, tag, values, err))
        return QByteArray();
    return out;
}

// --- Reading -------------------------------------------------------------------------

bool ParseRecordLine(QByteArrayView line, ParsedLine& out, LineError& err)
{
    // The outputs are reset first so a failure never leaves an earlier line's tag or values
    // behind.
    err = LineError();
    out.tag = -1;
    out.values.clear();
    // Only one final CR is dropped, which covers a CR LF file split on LF.
    if (line.endsWith('\r'))
        line.chop(1);
    const qsizetype n = line.size();
    // The prefix test rejects any non-record line before TagIndex looks for the full tag.
    if (n < kTagLength || !line.startsWith("XXQOR")) {
        err.what = QStringLiteral("the line does not begin with a record tag");
        return false;
    }
    const int tag = TagIndex(QLatin1String(line.first(kTagLength).data(), kTagLength));
    if (tag < 0) {
        err.what = QStringLiteral("unknown tag \"%1\"").arg(textOf(line.first(kTagLength).toByteArray()));
        return false;
    }
    const FileTable& t = kTables[tag];
    qsizetype pos = kTagLength;
    // The session tag must be followed immediately by XXDATENOW; pos then points past it, at the
    // first comma.
    if (tag == kSessionTag) {
        if (!line.sliced(pos).startsWith(kDateNow)) {
            err.what = QStringLiteral("the session line lacks \"XXDATENOW\" after its tag");
            return false;
        }
        pos += qsizetype(sizeof kDateNow) - 1;
    }

    QList<Token> tokens;
    auto skipBlanks = [&] {
        while (pos < n && isBlank(line[pos]))
            ++pos;
    };
    // Each round reads one comma and the value after it, until a closing parenthesis; blanks are
    // allowed around commas and values.
    for (;;) {
        skipBlanks();
        if (pos >= n) {
            err.what = QStringLiteral("the line ends without its closing \")\"");
            return false;
        }
        if (line[pos] == ')') {
            ++pos;
            break;
        }
        // err.value is the count of values read so far, the place of the last good value; with
        // none read, the byte after the tag is not a comma, and the message says so instead.
        if (line[pos] != ',') {
            err.value = int(tokens.size());
            err.what = QStringLiteral("\",\" or \")\" expected, found \"%1\"")
                           .arg(textOf(line.sliced(pos, std::min<qsizetype>(n - pos, 12)).toByteArray()));
            if (err.value == 0)
                err.what = QStringLiteral("\",\" expected after the tag");
            return false;
        }
        ++pos;
        skipBlanks();
        Token tok;
        const qsizetype start = pos;
        // A quoted value runs to a quote not followed by another; a doubled quote adds one quote
        // to bytes, e.g. 'Op''s' gives Op's. Commas and parentheses inside quotes are data.
        if (pos < n && line[pos] == '\'') {
            tok.quoted = true;
            ++pos;
            bool closed = false;
            while (pos < n) {
                if (line[pos] == '\'') {
                    if (pos + 1 < n && line[pos + 1] == '\'') {
                        tok.bytes += '\'';
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    closed = true;
                    break;
                }
                tok.bytes += line[pos];
                ++pos;
            }
            if (!closed) {
                err.value = int(tokens.size()) + 1;
                err.what = QStringLiteral("a text without its closing quote");
                return false;
            }
        } else {
            // A bare value runs to the next comma, parenthesis or blank, so "1 2" leaves 2 to be
            // refused as not a comma.
            while (pos < n && line[pos] != ',' && line[pos] != ')' && !isBlank(line[pos]))
                ++pos;
        }
        // raw keeps the quotes of a quoted value, for messages and the NULL test.
        tok.raw = line.sliced(start, pos - start).toByteArray();
        // An empty bare value, as in ",," or ",)", is refused; a quoted '' is an empty value and
        // is kept.
        if (!tok.quoted && tok.raw.isEmpty()) {
            err.value = int(tokens.size()) + 1;
            err.what = QStringLiteral("an empty value");
            return false;
        }
        tokens.append(std::move(tok));
    }
    // Only blanks may follow the closing parenthesis.
    skipBlanks();
    if (pos != n) {
        err.what = QStringLiteral("text after the closing \")\": \"%1\"")
                       .arg(textOf(line.sliced(pos, std::min<qsizetype>(n - pos, 20)).toByteArray()));
        return false;
    }

    // Layouts of earlier versions, found by counting values.
    for (const Completion& c : kCompletions) {
        // e.g. a COGEN line of 14 values gets a bare 0 token, read below as the number 0 for
        // CG_AMORT_INTANGIBLE.
        if (c.tag == tag && tokens.size() == c.found) {
            for (int k = 0; k < c.appendCount; ++k) {
                Token tok;
                tok.raw = NumberText(c.append[size_t(k)]);
                tokens.append(tok);
            }
        }
    }
    const qsizetype expected = qsizetype(t.columns.size());
    // The counts in the message add 1 for the session line so they match the places users see,
    // XXDATENOW being place 1.
    if (tokens.size() != expected) {
        err.what = QStringLiteral("%1 values where %2 has %3")
                       .arg(tokens.size() + (tag == kSessionTag ? 1 : 0))
                       .arg(QLatin1String(t.table))
                       .arg(expected + (tag == kSessionTag ? 1 : 0));
        return false;
    }

    out.values.reserve(expected);
    for (qsizetype i = 0; i < expected; ++i) {
        const Token& tok = tokens.at(i);
        const FileColumn& col = t.columns[size_t(i)];
        // Any bad value empties out.values, so a failure never returns a partial row.
        auto bad = [&](const QString& what) {
            err.value = int(i) + 1 + (tag == kSessionTag ? 1 : 0);
            err.column = QLatin1String(col.name);
            err.text = textOf(tok.raw);
            err.what = what;
            out.values.clear();
            return false;
        };
        // A bare NULL is NULL in a column of any kind; a quoted 'NULL' in a text column is the
        // text NULL.
        if (!tok.quoted && isNullWord(tok.raw)) {
            out.values.append(FileValue::null());
            continue;
        }
        switch (col.kind) {
        case ColumnKind::Number: {
            if (tok.quoted)
                return bad(QStringLiteral("a quoted text where a number belongs"));
            double v = 0;
            if (!ReadNumber(tok.raw, v))
                return bad(QStringLiteral("not a number"));
            out.values.append(FileValue::num(v));
            break;
        }
        // Text columns take the quoted content with quotes undone; '' gives an empty text, not
        // NULL.
        case ColumnKind::Text:
            if (!tok.quoted)
                return bad(QStringLiteral("a text must be quoted"));
            out.values.append(FileValue::str(textOf(tok.bytes)));
            break;
        case ColumnKind::Time: {
            if (!tok.quoted)
                return bad(QStringLiteral("a time must be quoted"));
            // A blank quoted time, as written for a NULL time, reads back as NULL.
            if (tok.bytes.trimmed().isEmpty()) {
                out.values.append(FileValue::null());
                break;
            }
            const std::optional<double> v = ReadTime(textOf(tok.bytes));
            if (!v)
                return bad(QStringLiteral("not a time"));
            out.values.append(FileValue::num(*v));
            break;
        }
        }
    }
    // The tag is set last, so it stays -1 after every failure.
    out.tag = tag;
    return true;
}

bool ParseRecordLine(const QString& line, ParsedLine& out, LineError& err)
{
    QByteArray bytes;
    qsizetype bad = -1;
    // The text must encode to Windows-1252 before it is parsed as bytes; bad names the first
    // character that does not.
    if (!cp1252::Encode(line, bytes, &bad)) {
        out = ParsedLine();
        err = LineError();
        err.what = QStringLiteral("the character \"%1\" is not of the file's code page").arg(line.mid(bad, 1));
        return false;
    }
    return ParseRecordLine(QByteArrayView(bytes), out, err);
}

bool CheckRowValues(const ParsedLine& row, LineError& err)
{
    // The service columns of the traffic: their place in the line, and the
    // lowest service they may name.
    static const struct {
        int tag;
        int value;
        int lowest;
        const char* what;
    } kServices[] = {
        {kTrafficVolumeTag, 1, 1, "not a service of the traffic (1 to 16)"},
        {kTicketTag, 6, 0, "not a service of the traffic (1 to 16, or 0 for a pair not given one yet)"},
    };
    // A row of another tag, or one too short to hold the place, passes.
    for (const auto& c : kServices) {
        if (c.tag != row.tag || c.value >= row.values.size())
            continue;
        const FileValue& v = row.values.at(c.value);
        // NULL passes; a number passes only when whole and within lowest to 16, e.g. TV_SERVID 17
        // or 2.5 is refused, while a ticket's TT_SERVID 0 is accepted.
        if (v.type != FileValue::Number || (v.number == std::trunc(v.number) && v.number >= c.lowest && v.number <= 16))
            continue;
        err = LineError();
        // Neither tag is the session's, so the place is the index plus 1 with no XXDATENOW offset.
        err.value = c.value + 1;
        err.column = QLatin1String(kTables[size_t(c.tag)].columns[size_t(c.value)].name);
        err.text = QString::fromLatin1(NumberText(v.number));
        err.what = QLatin1String(c.what);
        return false;
    }
    return true;
}

QString InsertSql(int tag)
{
    if (tag < 0 || tag >= kTagCount)
        return QString();
    const FileTable& t = kTables[tag];
    // The session table gets SE_TIMESTAMP in place of its id column, matching the timestamp
    // CreateInsert binds first; e.g. tag 7 yields INSERT INTO NETWDISTRIB
    // (ND_SESID,ND_ELEMENTID,ND_PERC) VALUES (?,?,?).
    QString columns = QLatin1String(tag == kSessionTag ? "SE_TIMESTAMP" : t.sessionColumn);
    QString marks = QStringLiteral("?");
    for (const FileColumn& c : t.columns) {
        columns += QLatin1Char(',') + QLatin1String(c.name);
        marks += QStringLiteral(",?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(QLatin1String(t.table), columns, marks);
}

std::optional<Insert> CreateInsert(const QString& line, qint64 sessionId, const QString& now)
{
    ParsedLine parsed;
    LineError err;
    if (!ParseRecordLine(line, parsed, err)) {
        qorErrors::LogError(5, DescribeError(err), QStringLiteral("qorExport.CreateInsert([string])"));
        return std::nullopt;
    }
    Insert ins;
    ins.sql = InsertSql(parsed.tag);
    ins.binds.reserve(parsed.values.size() + 1);
    // The first bind fills the first column of InsertSql: the timestamp text for T_SESSION, else
    // the session id as a number; the parsed values follow, one per remaining mark.
    ins.binds << (parsed.tag == kSessionTag ? FileValue::str(now) : FileValue::num(double(sessionId)));
    ins.binds << parsed.values;
    return ins;
}

// --- Header ------------------------------------------------------------------------

namespace {

// The keys in the order the six header lines must appear; ParseHeader expects line i to carry key
// i.
constexpr const char* kHeaderKeys[kHeaderLines] = {"SessionName", "CountryID", "CountryName",
                                                   "Operator",    "Year",      "FXRate"};

bool wholeNumber(const QString& text, qint64& value)
{
    // At most 12 characters, so the value fits qint64; only ASCII digits with an optional leading
    // minus are taken, e.g. "-" alone or "+5" is refused.
    if (text.isEmpty() || text.size() > 12)
        return false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && c == QLatin1Char('-') && text.size() > 1))
            return false;
    }
    value = text.toLongLong();
    return true;
}

} // namespace

QString HeaderText(const FileHeader& h)
{
    // Joined, not filled in turn: a name holding "%2" stays as it is.
    const QString values[kHeaderLines] = {h.sessionName,  QString::number(h.countryId), h.countryName,
                                          h.operatorName, QString::number(h.year),      h.fxRateText};
    QString out;
    for (int i = 0; i < kHeaderLines; ++i)
        out += QLatin1String(kHeaderKeys[i]) + QLatin1Char(':') + values[i] + QStringLiteral("\r\n");
    return out;
}

bool ParseHeader(const QList<QByteArray>& lines, FileHeader& header, qorErrors::Reason& reason)
{
    // A value of the file is quoted as each place allows.
    auto refuse = [&reason](const char* pattern, const QString& value) {
        // The reason is built when it is shown, with the value quoted for the place that shows it.
        reason = qorErrors::Reason::Told(
            [&](qorErrors::Quoting q) { return QString::fromLatin1(pattern).arg(qorErrors::QuoteText(value, q)); });
        return false;
    };
    QString values[kHeaderLines];
    for (int i = 0; i < kHeaderLines; ++i) {
        // A missing line is reported by how many lines the file has: none, or fewer than six.
        if (i >= lines.size()) {
            reason = lines.isEmpty()
                         ? QStringLiteral("The file is empty.")
                         : QStringLiteral("The file ends after %1 lines, within its header.").arg(lines.size());
            return false;
        }
        QByteArray raw = lines.at(i);
        if (raw.endsWith('\r'))
            raw.chop(1);
        // The key is compared trimmed and without case, and the value is everything after the
        // first colon, so a session name may hold colons.
        const QString line = cp1252::Decode(raw);
        const int colon = line.indexOf(QLatin1Char(':'));
        const QString key = QLatin1String(kHeaderKeys[i]);
        if (colon < 0 || line.left(colon).trimmed().compare(key, Qt::CaseInsensitive) != 0) {
            reason = QStringLiteral("Line %1 is not the header line \"%2:\".").arg(i + 1).arg(key);
            return false;
        }
        values[i] = line.mid(colon + 1).trimmed();
    }
    FileHeader h;
    h.sessionName = values[0];
    if (!wholeNumber(values[1], h.countryId))
        return refuse("Line 2: the country id %1 is not a whole number.", values[1]);
    h.countryName = values[2];
    h.operatorName = values[3];
    qint64 year = 0;
    // The year must be a whole number from 0 to 9999 before it is narrowed to int.
    if (!wholeNumber(values[4], year) || year < 0 || year > 9999)
        return refuse("Line 5: the year %1 is not a year.", values[4]);
    h.year = int(year);
    const QByteArray rate = values[5].toLatin1();
    // The rate is read as a file number, with "." as its decimal point; its text is kept as
    // written so HeaderText writes it back unchanged.
    if (!ReadNumber(rate, h.fxRate) || values[5].size() != rate.size())
        return refuse("Line 6: the exchange rate %1 is not a number.", values[5]);
    h.fxRateText = values[5];
    // header is assigned only after every check passes, so on failure it keeps its former content.
    header = h;
    return true;
}

} // namespace qorExport
