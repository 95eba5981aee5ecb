// Number text: reading numbers typed in the user's locale, rounding them, and
// writing them for SQL and for the screen.

#include "modUtility.h"
#include "qorMessages.h"

#include "qorErrors.h"
#include "qorSettings.h"
#include "qorTrans.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace modUtility {

namespace {

// Significant digits a number is taken at before it is rounded or written.
constexpr int kDigits = 15;
// The first magnitude whose whole part needs more than those digits.
constexpr double kLargestCarried = 1e15;

struct Separators {
    QChar dec;
    QChar thou;
};

// The locale's separators as read at start; a separator that is not a single
// character (a locale that gave none) falls back to "." and ",".
Separators separators()
{
    const QString& d = qorModule::gDecimalSep;
    const QString& t = qorModule::gThousandSep;
    Separators s;
    s.dec = d.size() == 1 ? d.at(0) : QLatin1Char('.');
    if (t.size() == 1 && t.at(0) != s.dec)
        s.thou = t.at(0);
    else
        s.thou = s.dec == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    return s;
}

bool isNoBreakSpace(QChar c)
{
    return c.unicode() == 0x00A0 || c.unicode() == 0x202F;
}

// A no-break space, which some locales use for grouping, is typed as a blank.
QString normalizeBlanks(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (isNoBreakSpace(c))
            c = QLatin1Char(' ');
    return out;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A decimal number: value = digits / 10^frac, digits without sign.
struct Decimal {
    bool negative = false;
    QByteArray digits = "0";
    int frac = 0;
};

void normalize(Decimal& d)
{
    while (d.frac > 0 && d.digits.size() > 1 && d.digits.endsWith('0')) {
        d.digits.chop(1);
        --d.frac;
    }
    if (d.frac > 0 && d.digits == "0")
        d.frac = 0;
    if (d.frac < 0) {
        d.digits.append(QByteArray(-d.frac, '0'));
        d.frac = 0;
    }
    int lead = 0;
    while (lead < d.digits.size() - 1 && d.digits.at(lead) == '0')
        ++lead;
    d.digits.remove(0, lead);
    if (d.digits == "0")
        d.negative = false;
}

// A finite double at 15 significant digits.
Decimal toDecimal(double value)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, kDigits - 1);
    const QByteArray text(buf, int(res.ptr - buf));
    Decimal d;
    int pos = 0;
    if (text.startsWith('-')) {
        d.negative = true;
        pos = 1;
    }
    const int ePos = text.indexOf('e');
    QByteArray mantissa = text.mid(pos, ePos - pos);
    mantissa.replace(".", "");
    const int exponent = text.mid(ePos + 1).toInt();
    d.digits = mantissa;
    d.frac = (kDigits - 1) - exponent;
    normalize(d);
    return d;
}

// Rounds half to even to `decimals` places.
void roundTo(Decimal& d, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    if (d.frac <= decimals)
        return;
    const int drop = d.frac - decimals;
    const int n = d.digits.size();
    QByteArray kept;
    bool up = false;
    if (drop > n) {
        kept = "0";
    } else {
        kept = d.digits.left(n - drop);
        const char first = d.digits.at(n - drop);
        bool restNonZero = false;
        for (int i = n - drop + 1; i < n; ++i)
            if (d.digits.at(i) != '0')
                restNonZero = true;
        const char last = kept.isEmpty() ? '0' : kept.back();
        up = first > '5' || (first == '5' && (restNonZero || (last - '0') % 2 == 1));
        if (kept.isEmpty())
            kept = "0";
    }
    if (up) {
        int i = kept.size() - 1;
        while (i >= 0 && kept.at(i) == '9') {
            kept[i] = '0';
            --i;
        }
        if (i < 0)
            kept.prepend('1');
        else
            kept[i] = char(kept.at(i) + 1);
    }
    d.digits = kept;
    d.frac = decimals;
    normalize(d);
}

// Writes a decimal with at least `minFrac` decimals, the given decimal sign
// and, when `thou` is not null, digit grouping.
QString render(const Decimal& d, int minFrac, QChar dec, QChar thou)
{
    QByteArray digits = d.digits;
    int frac = d.frac;
    if (frac < minFrac) {
        digits.append(QByteArray(minFrac - frac, '0'));
        frac = minFrac;
    }
    if (digits.size() <= frac)
        digits.prepend(QByteArray(frac - digits.size() + 1, '0'));
    const QString intPart = QString::fromLatin1(digits.left(digits.size() - frac));
    QString out;
    if (d.negative)
        out += QLatin1Char('-');
    if (thou.isNull()) {
        out += intPart;
    } else {
        for (int i = 0; i < intPart.size(); ++i) {
            if (i > 0 && (intPart.size() - i) % 3 == 0)
                out += thou;
            out += intPart.at(i);
        }
    }
    if (frac > 0) {
        out += dec;
        out += QString::fromLatin1(digits.right(frac));
    }
    return out;
}

bool isDigitChar(char c)
{
    return c >= '0' && c <= '9';
}

// Reads a plain number whose decimal sign is `dec` (no thousands
// separators), by the one reader of plain numbers: the decimal sign becomes
// ".", any other character that is not plain ASCII (a "." when it is not the
// decimal sign) makes it no number.
bool readPlain(const QString& text, QChar dec, double& value)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == dec)
            bytes[i] = '.';
        else if (c.unicode() < 128 && c != QLatin1Char('.'))
            bytes[i] = char(c.unicode());
        else
            bytes[i] = '#';
    }
    return ReadPlainNumber(bytes, value);
}

// The text without its thousands separators and surrounding blanks, wherever
// they stand: the lenient reading of ConvText, which also takes the two signs
// typed the other way round.
QString withoutGrouping(const QString& text, const Separators& s)
{
    QString t = normalizeBlanks(text);
    t.remove(s.thou);
    int b = 0;
    int e = t.size();
    while (b < e && isBlank(t.at(b)))
        ++b;
    while (e > b && isBlank(t.at(e - 1)))
        --e;
    return t.mid(b, e - b);
}

// The text without its surrounding blanks and its grouping; a null text when
// a group separator stands where it does not group: grouping is one to three
// leading digits, then a separator before every three digits up to the
// decimal sign (or the exponent, or the end). "1,5" and "1,50" are no numbers
// when "," groups; "1,234,567.5" is.
QString ungrouped(const QString& text, const Separators& s)
{
    const QString t = normalizeBlanks(text);
    int b = 0;
    int e = t.size();
    while (b < e && isBlank(t.at(b)))
        ++b;
    while (e > b && isBlank(t.at(e - 1)))
        --e;
    int start = b;
    if (start < e && (t.at(start) == QLatin1Char('+') || t.at(start) == QLatin1Char('-')))
        ++start;
    int end = start;
    while (end < e && (isAsciiDigit(t.at(end)) || t.at(end) == s.thou))
        ++end;
    const QString intPart = t.mid(start, end - start);
    if (t.mid(end, e - end).contains(s.thou))
        return QString();
    if (!intPart.contains(s.thou))
        return t.mid(b, e - b);
    const QStringList groups = intPart.split(s.thou);
    if (groups.first().isEmpty() || groups.first().size() > 3)
        return QString();
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups.at(i).size() != 3)
            return QString();
    return t.mid(b, start - b) + groups.join(QString()) + t.mid(end, e - end);
}

// Whether a text is a number when separators may stand anywhere.
bool isLooseNumber(const QString& text, const Separators& s)
{
    double v = 0;
    return readPlain(withoutGrouping(text, s), s.dec, v);
}

// Significant digits of a plain number text (its mantissa without leading
// zeros, and without the zeros that end its decimals).
int significantDigits(const QString& plain, QChar dec)
{
    QString mantissa;
    for (const QChar c : plain) {
        if (c == QLatin1Char('e') || c == QLatin1Char('E'))
            break;
        if (isAsciiDigit(c) || c == dec)
            mantissa += c;
    }
    const int point = int(mantissa.indexOf(dec));
    if (point >= 0) {
        while (mantissa.endsWith(QLatin1Char('0')))
            mantissa.chop(1);
        mantissa.remove(point, 1);
    }
    int lead = 0;
    while (lead < mantissa.size() && mantissa.at(lead) == QLatin1Char('0'))
        ++lead;
    return int(mantissa.size()) - lead;
}

bool usualPair(const Separators& s)
{
    return (s.dec == QLatin1Char(',') && s.thou == QLatin1Char('.')) ||
           (s.dec == QLatin1Char('.') && s.thou == QLatin1Char(','));
}

} // namespace

bool ReadPlainNumber(QByteArrayView text, double& value)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    qsizetype intStart = i;
    while (i < n && isDigitChar(text[i]))
        ++i;
    const qsizetype intDigits = i - intStart;
    qsizetype fracDigits = 0;
    qsizetype leadingFracZeros = 0;
    bool significant = false;
    if (i < n && text[i] == '.') {
        ++i;
        const qsizetype fracStart = i;
        while (i < n && isDigitChar(text[i])) {
            if (!significant && text[i] == '0')
                ++leadingFracZeros;
            else
                significant = true;
            ++i;
        }
        fracDigits = i - fracStart;
    }
    if (intDigits + fracDigits == 0)
        return false;
    long exponent = 0;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            negative = text[i] == '-';
            ++i;
        }
        const qsizetype expStart = i;
        while (i < n && isDigitChar(text[i]))
            ++i;
        if (i == expStart)
            return false;
        QByteArrayView digits = text.sliced(expStart, i - expStart);
        while (digits.size() > 1 && digits.front() == '0')
            digits = digits.sliced(1);
        exponent = digits.size() > 9 ? 1000000000L : QByteArray(digits.data(), digits.size()).toLong();
        if (negative)
            exponent = -exponent;
    }
    if (i != n)
        return false;

    // from_chars takes no "+" sign.
    QByteArrayView body = text;
    if (!body.isEmpty() && body.front() == '+')
        body = body.sliced(1);
    double v = 0;
    const auto res = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large is refused; too small reads as 0.
        qsizetype firstSignificant = -leadingFracZeros;
        QByteArrayView intPart = text.sliced(intStart, intDigits);
        while (!intPart.isEmpty() && intPart.front() == '0')
            intPart = intPart.sliced(1);
        if (!intPart.isEmpty())
            firstSignificant = intPart.size();
        if (long(firstSignificant) + exponent > 0)
            return false;
        value = 0;
        return true;
    }
    if (res.ec != std::errc() || res.ptr != body.data() + body.size() || !std::isfinite(v))
        return false;
    value = v == 0 ? 0.0 : v; // no negative zero
    return true;
}

bool IsNumber(const QString& text)
{
    bool ok = false;
    ParseNumber(text, &ok);
    return ok;
}

double ParseNumber(const QString& text, bool* ok)
{
    const Separators s = separators();
    double v = 0;
    const QString plain = ungrouped(text, s);
    const bool good = !plain.isNull() && readPlain(plain, s.dec, v);
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

bool CarriedExactly(double value)
{
    return std::isfinite(value) && std::fabs(value) < kLargestCarried;
}

EntryCheck CheckEntry(const QString& text, double* value)
{
    const Separators s = separators();
    const QString plain = ungrouped(text, s);
    double v = 0;
    if (plain.isNull() || !readPlain(plain, s.dec, v))
        return EntryCheck::NotANumber;
    if (!CarriedExactly(v) || significantDigits(plain, s.dec) > kDigits)
        return EntryCheck::OutOfRange;
    if (value)
        *value = v;
    return EntryCheck::Number;
}

QString Elimine1000(const QString& text)
{
    const QChar dec = separators().dec;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (isAsciiDigit(c) || c == dec || c == QLatin1Char('-') || c == QLatin1Char('E'))
            out += c;
        else if (c == QLatin1Char('e'))
            out += QLatin1Char('E');
    }
    return out;
}

QString ConvDouble(double value, int decimals)
{
    if (!std::isfinite(value)) {
        qorErrors::LogError(6, QStringLiteral("Overflow: the number is not finite."),
                            QStringLiteral("modUtility.ConvDouble([double],[integer])"));
        return QString();
    }
    Decimal d = toDecimal(value);
    roundTo(d, decimals);
    return render(d, 0, QLatin1Char('.'), QChar());
}

double RoundHalfEven(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    Decimal d = toDecimal(value);
    roundTo(d, decimals);
    const QByteArray text = render(d, 0, QLatin1Char('.'), QChar()).toLatin1();
    double out = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), out);
    return out;
}

QString SqlText(double value)
{
    if (!std::isfinite(value))
        return QString();
    return render(toDecimal(value), 0, QLatin1Char('.'), QChar());
}

QString FormatNumber(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString();
    if (decimals < 0)
        decimals = 0;
    const Separators s = separators();
    Decimal d = toDecimal(value);
    roundTo(d, decimals);
    return render(d, decimals, s.dec, s.thou);
}

QString FormatNumberPlain(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString();
    if (decimals < 0)
        decimals = 0;
    Decimal d = toDecimal(value);
    roundTo(d, decimals);
    return render(d, decimals, separators().dec, QChar());
}

QString NumberText(double value)
{
    if (!std::isfinite(value))
        return QString();
    return render(toDecimal(value), 0, separators().dec, QChar());
}

QString ConvText(const QString& input, int decimals)
{
    const QString source = QStringLiteral("modUtility.ConvText([string],[integer])");
    const Separators s = separators();
    QString text = normalizeBlanks(input);
    if (text.trimmed().isEmpty())
        return QStringLiteral("0");

    if (isLooseNumber(text, s)) {
        if (usualPair(s)) {
            // A last thousands sign after the last decimal sign that does not
            // group three digits means the two signs were typed the other way
            // round ("1,234.5" in a decimal-comma locale): exchange them.
            const int lastThou = text.lastIndexOf(s.thou);
            const int lastDec = text.lastIndexOf(s.dec);
            if (lastThou >= 0 && lastThou > lastDec && text.size() - lastThou - 1 != 3) {
                QString before = text.left(lastThou);
                before.replace(s.dec, s.thou);
                QString rest = text.mid(lastThou);
                rest.replace(s.thou, s.dec);
                text = before + rest;
                if (!isLooseNumber(text, s)) {
                    qorTrans::ShowMessage(qorMsg::kNotANumber);
                    return QString();
                }
            }
        }
        text = Elimine1000(text);
    } else {
        // Not a number as typed: take a "." or else a "," as the decimal sign.
        for (const QChar sign : {QLatin1Char('.'), QLatin1Char(',')}) {
            if (!text.contains(sign))
                continue;
            if (s.dec == sign)
                text = Elimine1000(text);
            else
                text.replace(sign, s.dec);
            break;
        }
        text = Elimine1000(text);
        if (!isLooseNumber(text, s)) {
            qorTrans::ShowMessage(qorMsg::kNotANumber);
            return QString();
        }
    }

    bool ok = false;
    const double value = ParseNumber(text, &ok);
    if (!ok) {
        qorErrors::LogError(13, QStringLiteral("Type mismatch: \"%1\" is not a number.").arg(text), source);
        return QString();
    }
    return ConvDouble(value, decimals);
}

int DecimalsOfCode(const QString& code)
{
    if (code == QLatin1String("2") || code == QLatin1String("2P") || code == QLatin1String("2P-"))
        return 2;
    if (code == QLatin1String("4"))
        return 4;
    return 0;
}

NumberCheck CheckNumberText(const QString& text, const QString& code)
{
    const int decimals = DecimalsOfCode(code);
    NumberCheck r;
    r.text = text.trimmed().isEmpty() ? FormatNumber(0, decimals) : text;
    double value = 0;
    const EntryCheck entry = CheckEntry(r.text, &value);
    r.isNumber = entry == EntryCheck::Number;
    if (!r.isNumber) {
        r.text = text;
        r.refusal = entry == EntryCheck::OutOfRange ? qorMsg::kOutOfRange : qorMsg::kNotANumber;
        return r;
    }
    r.text = FormatNumber(value, decimals);
    // The range applies to the number as shown.
    const double shown = RoundHalfEven(value, decimals);
    if (code == QLatin1String("2P") && (shown < 0 || shown > 100))
        r.rangeMessage = qorMsg::kPercentRange;
    else if (code == QLatin1String("2P-") && (shown < -100 || shown > 100))
        r.rangeMessage = qorMsg::kSignedPercentRange;
    return r;
}

} // namespace modUtility
