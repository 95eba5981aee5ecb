// Small shared procedures: keys, text splitting, call lengths, distributions
// of a total, the term editor's list keys and the main window's status bar.

#include "modUtility.h"

#include "cConn.h"
#include "qorErrors.h"
#include "qorMainWindowPort.h"
#include "qorUI.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace modUtility {

namespace {

// Only ASCII letters, digits and underscores, not starting with a digit: the only names NextID
// splices into its statement.
bool isIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// One or more ASCII digits, no sign and no blanks; an empty text fails.
bool isWholeNumber(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]+$"));
    return re.match(text).hasMatch();
}

// Binary noise of a sum or a difference removed: the value at 15 significant
// digits.
double clean(double value)
{
    // 400 decimals lie beyond any double taken at 15 significant digits, so no rounding happens
    // and only the 15-digit value remains: 0.1 + 0.2 gives 0.3.
    return RoundHalfEven(value, 400);
}

} // namespace

QString NextID(cConn& conn, const QString& table, const QString& field)
{
    const QString source = QStringLiteral("modUtility.NextID([cConn],[string],[string])");
    // Table and field are the program's own names, never a user's text; they
    // are checked all the same since they cannot be bound.
    if (!isIdentifier(table) || !isIdentifier(field)) {
        qorErrors::LogError(5, QStringLiteral("Invalid table or field name: %1.%2").arg(table, field), source);
        return QString();
    }
    QVariant max;
    // Returns empty on a bad name or a failed query, so callers must test for an empty key.
    if (!conn.GetValue(QStringLiteral("SELECT MAX(") + field + QStringLiteral(") AS ID FROM ") + table, max)) {
        qorErrors::LogError(conn.LastError(), source);
        return QString();
    }
    // MAX over an empty table is Null.
    if (max.isNull())
        return QStringLiteral("1");
    // Rounded half to even at 0 decimals: a largest value of 4.5 gives "6".
    return ConvDouble(max.toDouble() + 1, 0);
}

QStringList SliceString(const QString& text, const QString& separator)
{
    QString t = text;
    // Repeated until no pair is left, so "a    b" becomes "a b".
    while (t.contains(QLatin1String("  ")))
        t.replace(QLatin1String("  "), QLatin1String(" "));
    // Only blanks are trimmed, as the text itself may carry other white space.
    auto trimBlanks = [](const QString& s) {
        int b = 0;
        int e = s.size();
        while (b < e && s.at(b) == QLatin1Char(' '))
            ++b;
        while (e > b && s.at(e - 1) == QLatin1Char(' '))
            --e;
        return s.mid(b, e - b);
    };
    if (separator.isEmpty())
        return {trimBlanks(t)};
    // Only the first character of the separator is used; adjacent separators give empty pieces: "
    // a :: b :" gives "a", "", "b", "".
    const QChar sep = separator.at(0);
    QStringList out;
    int start = 0;
    for (int pos = t.indexOf(sep, start); pos >= 0; pos = t.indexOf(sep, start)) {
        out << trimBlanks(t.mid(start, pos - start));
        start = pos + 1;
    }
    out << trimBlanks(t.mid(start));
    return out;
}

QString MinutesToTime(const QString& text)
{
    const QString failed = QStringLiteral("-1");
    const QStringList parts = SliceString(text, QStringLiteral(":"));
    // Minutes and seconds, both whole numbers; anything else is a bad line.
    if (parts.size() != 2 || !isWholeNumber(parts.at(0)) || !isWholeNumber(parts.at(1)) || parts.at(0).size() > 9) {
        qorErrors::LogError(13, QStringLiteral("Type mismatch: \"%1\" is not minutes and seconds.").arg(text),
                            QStringLiteral("modUtility.MinutesToTime([string])"));
        return failed;
    }
    const QString& m = parts.at(0);
    const QString& s = parts.at(1);
    const long minutes = m.toLong();
    // Below an hour the minutes and seconds stay as typed: "5:07" gives "00:5:07"; the seconds are
    // not checked against 60.
    if (minutes < 60)
        return QStringLiteral("00:") + m + QLatin1Char(':') + s;
    // "125:30" gives h 2, r 5, so "2:5:30".
    const long h = minutes / 60;
    const long r = minutes - 60 * h;
    return QString::number(h) + QLatin1Char(':') + QString::number(r) + QLatin1Char(':') + s;
}

double TimeToDayFraction(const QString& time)
{
    const QStringList parts = time.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 3)
        return -1;
    qint64 v[3];
    for (int i = 0; i < 3; ++i) {
        const QString p = parts.at(i).trimmed();
        // Nine digits per part keeps the sum of seconds well within qint64.
        if (!isWholeNumber(p) || p.size() > 9)
            return -1;
        v[i] = p.toLongLong();
    }
    if (v[1] >= 60 || v[2] >= 60)
        return -1;
    // "1:30:00" is 5400 seconds, 5400 / 86400 = 0.0625.
    return double(v[0] * 3600 + v[1] * 60 + v[2]) / 86400.0;
}

QString DayFractionToTime(double fraction)
{
    if (!std::isfinite(fraction) || fraction < 0)
        return QString();
    // Rounded to the nearest second; 0.0625 gives 5400, "01:30:00"; a width of 2 is a minimum, so
    // 30 hours show as "30".
    const qint64 seconds = std::llround(fraction * 86400.0);
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds % 3600) / 60;
    const qint64 s = seconds % 60;
    return QStringLiteral("%1:%2:%3")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'));
}

QStringList QueryList(cConn& conn, const QString& sql, const QString& field, bool* ok, const QString& source)
{
    const QString src = source.isEmpty() ? QStringLiteral("modUtility.QueryList([cConn],[string],[string])") : source;
    QStringList out;
    // Set false first, so every early return reports failure.
    if (ok)
        *ok = false;
    QSqlQuery rs;
    if (!conn.GetDataset(rs, sql)) {
        qorErrors::LogError(conn.LastError(), src);
        return out;
    }
    const int column = rs.record().indexOf(field);
    if (column < 0) {
        qorErrors::LogError(3265, QStringLiteral("Item cannot be found in the collection: %1").arg(field), src);
        return out;
    }
    while (rs.next())
        out << rs.value(column).toString();
    if (ok)
        *ok = true;
    return out;
}

QString keyID(const QString& key)
{
    const int bar = key.indexOf(QLatin1Char('|'));
    // Refuses a key with no "|" or with "|" first; the leading letter itself is skipped unchecked:
    // "T12|3" gives "12 AND te_langid = 3".
    if (bar < 1) {
        qorErrors::LogError(5, QStringLiteral("Invalid list key: %1").arg(key),
                            QStringLiteral("modUtility.keyID([string])"));
        return QString();
    }
    const QString id = key.mid(1, bar - 1);
    const QString lang = key.mid(bar + 1);
    // The fragment goes into SQL as it stands: both parts must be numbers.
    if (!isWholeNumber(id) || !isWholeNumber(lang)) {
        qorErrors::LogError(5, QStringLiteral("Invalid list key: %1").arg(key),
                            QStringLiteral("modUtility.keyID([string])"));
        return QString();
    }
    return id + QStringLiteral(" AND te_langid = ") + lang;
}

void setStatusBarLeftText(const QString& text)
{
    // These three forward to the main window port returned by qorUI::MainWindow.
    qorUI::MainWindow().SetStatusBarLeftText(text);
}

void setStatusBarBold(bool bold)
{
    qorUI::MainWindow().SetStatusBarBold(bold);
}

void setAdministrator(bool admin)
{
    qorUI::MainWindow().SetAdministrator(admin);
}

QList<double> DistributeValue(double total, const QList<double>& percentages, int decimals)
{
    for (const double p : percentages) {
        if (p < 0) {
            qorUI::MsgBox(QStringLiteral("DistributeValue: ") + QStringLiteral("value of input array negative."));
            return {};
        }
    }
    QList<double> shares;
    shares.reserve(percentages.size());
    // Each share is rounded on its own, so their sum can miss the total by a few units of the last
    // decimal.
    for (const double p : percentages)
        shares << RoundHalfEven(total * p / 100.0, decimals);
    if (shares.isEmpty())
        return shares;

    // The rounding difference goes to the first of the largest shares. An
    // element with 0 % never receives it (unless every element has 0 %), and
    // "largest" is by size, so a negative total is treated like a positive one.
    int largest = -1;
    for (int i = 0; i < shares.size(); ++i) {
        if (percentages.at(i) <= 0)
            continue;
        // Strict comparison keeps the first of equal shares; only elements above 0 % are
        // candidates.
        if (largest < 0 || std::fabs(shares.at(i)) > std::fabs(shares.at(largest)))
            largest = i;
    }
    if (largest < 0)
        largest = 0;
    double sum = 0;
    // Cleaned after each addition so that binary noise cannot make an exact sum differ from the
    // total.
    for (const double s : shares)
        sum = clean(sum + s);
    // Total 100 at 33.33, 33.33, 33.34 % and 0 decimals: shares 33, 33, 33 sum to 99, so the first
    // gets 34. Percentages not adding to 100 still give shares adding to the total, the whole gap
    // on one share.
    if (sum != total)
        shares[largest] = clean(shares.at(largest) + (total - sum));
    return shares;
}

QList<double> ArrayDoubleToPercentage(const QList<double>& values, int decimals)
{
    for (const double v : values) {
        if (v < 0) {
            qorUI::MsgBox(QStringLiteral("ArrayDoubleToPercentage: ") +
                          QStringLiteral("value of input array negative."));
            return {};
        }
    }
    double sum = 0;
    for (const double v : values)
        sum += v;
    // All zeros, or an empty list, come back as given, not as percentages.
    if (sum == 0)
        return values;

    QList<double> out;
    out.reserve(values.size());
    double running = 0;
    int largest = 0;
    double largestValue = 0;
    for (int i = 0; i < values.size(); ++i) {
        double p = 0;
        // Once 100 is reached, every later element gets 0.
        if (running < 100) {
            // The ratio is first rounded to decimals + 2 places, then scaled and rounded again: 1,
            // 1, 1 at 0 decimals give 0.33, so 33 each.
            p = RoundHalfEven(RoundHalfEven(values.at(i) / sum, decimals + 2) * 100.0, decimals);
            if (clean(running + p) > 100)
                p = clean(100 - running);
            running = clean(running + p);
        }
        out << p;
        if (p > largestValue) {
            largestValue = p;
            largest = i;
        }
    }
    // The shortfall goes to the first largest percentage: 33, 33, 33 become 34, 33, 33.
    if (running < 100 && !out.isEmpty())
        out[largest] = clean(out.at(largest) + (100 - running));
    return out;
}

} // namespace modUtility
