/*
 * Shared helpers for the model code: database access through gConn, checked arithmetic and paired
 * message boxes. Every failure, whether a failed statement, a bad value or an arithmetic fault, is
 * reported by throwing Failure with an error number and text, so callers write straight-line code
 * and leave the handling to whoever catches it. Select copies result rows into plain variant
 * lists, and ForEachKeyedRow and ReadTraffic build on it to place rows by a numbered key.
 */
#include "qorModule_support.h"

#include "modUtility.h"
#include "qorSession.h"
#include "qorTrans.h"
#include "qorUI.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace qorModel {

void Fail(qint64 number, const QString& description)
{
    throw Failure{ErrInfo{number, description}};
}

void FailLastStatement()
{
    throw Failure{gConn.LastError()};
}

// Every row and column is copied into memory before the query is finished; no rows gives an empty
// list.
Rows Select(const QString& sql, const QVariantList& binds)
{
    QSqlQuery rs;
    if (!gConn.GetDataset(rs, sql, binds))
        FailLastStatement();
    Rows rows;
    while (rs.next()) {
        const int n = rs.record().count();
        Row row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << rs.value(i);
        rows << row;
    }
    rs.finish();
    return rows;
}

// Only the first row is returned; any further rows are dropped.
std::optional<Row> SelectRow(const QString& sql, const QVariantList& binds)
{
    Rows rows = Select(sql, binds);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

void Exec(const QString& sql, const QVariantList& binds)
{
    // An Execute result of 0 is taken as failure of the statement.
    if (gConn.Execute(sql, binds) == 0)
        FailLastStatement();
}

Transaction::Transaction()
{
    // A transaction that is not active right after construction throws at once.
    if (!m_tx.IsActive())
        Fail(kErrTransaction, QStringLiteral("A transaction could not be started: %1").arg(m_tx.LastError()));
}

void Transaction::Commit()
{
    if (m_tx.Commit())
        return;
    // A full disk often shows only here, when the writes reach the file: the
    // user is told the database's reason, as for a statement that failed.
    if (!gConn.Quiet())
        qorUI::MsgBox(QStringLiteral("Execute: ") + m_tx.LastError(), QString(), qorUI::Icon::Critical);
    Fail(kErrTransaction, QStringLiteral("The transaction could not be committed: %1").arg(m_tx.LastError()));
}

// Null, non-numeric and non-finite values each throw with their own error number, so callers never
// receive a silent 0.
double Num(const QVariant& value)
{
    if (value.isNull())
        Fail(kErrInvalidNull, QStringLiteral("Invalid use of Null"));
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        Fail(kErrTypeMismatch, QStringLiteral("Type mismatch"));
    return Finite(d);
}

int Key(const QVariant& value)
{
    const double d = Num(value);
    // Only whole values within ±2147483647 pass; 2.5 or 3e9 throw a type mismatch.
    if (d != std::floor(d) || std::fabs(d) > 2147483647.0)
        Fail(kErrTypeMismatch, QStringLiteral("Type mismatch"));
    return static_cast<int>(d);
}

void ForEachKeyedRow(const QString& sql, const QVariantList& binds, int maxKey, const QString& what,
                     const std::function<void(int key, const Row& row)>& place)
{
    QList<bool> seen(maxKey + 1, false);
    for (const Row& row : Select(sql, binds)) {
        const int key = Key(row.at(0));
        // A key below 1, above maxKey or already seen throws, after earlier rows have been placed;
        // keys with no row are simply never placed.
        if (key < 1 || key > maxKey || seen.at(key))
            Fail(kErrSubscript, QStringLiteral("Subscript out of range: %1 %2").arg(what).arg(key));
        seen[key] = true;
        place(key, row);
    }
}

void ReadTraffic(ServiceValues& amount, ServiceValues* equivalent)
{
    ReadTraffic(qorSession::gSessionID, qorSession::gTrafficMethod, amount, equivalent);
}

void ReadTraffic(int session, int method, ServiceValues& amount, ServiceValues* equivalent)
{
    // The arrays are zeroed first, so a service without a row reads as traffic 0.
    amount.fill(0.0);
    if (equivalent)
        equivalent->fill(0.0);
    // Service numbers are limited to 1..16, and the equivalent column is read only when an array
    // for it was passed.
    ForEachKeyedRow(QStringLiteral("Select TV_SERVID,TV_AMOUNT,TV_AMOUNT_EQ from TRAFFICVOLUME where TV_SESID=? "
                                   "and TV_METHOD=? order by TV_SERVID"),
                    {session, method}, 16, QStringLiteral("traffic of service"), [&](int s, const Row& row) {
                        amount[s] = Num(row.at(1));
                        if (equivalent)
                            (*equivalent)[s] = Num(row.at(2));
                    });
}

double Finite(double value)
{
    if (!std::isfinite(value))
        Fail(kErrOverflow, QStringLiteral("Overflow"));
    return value;
}

double Div(double numerator, double denominator)
{
    if (denominator == 0.0)
        Fail(kErrDivisionByZero, QStringLiteral("Division by zero"));
    return Finite(numerator / denominator);
}

double Pow(double base, double exponent)
{
    // A negative base has a real power only for a whole exponent.
    if (base < 0.0 && exponent != std::floor(exponent))
        Fail(kErrInvalidCall, QStringLiteral("Invalid procedure call or argument"));
    if (base == 0.0 && exponent < 0.0)
        Fail(kErrDivisionByZero, QStringLiteral("Division by zero"));
    return Finite(std::pow(base, exponent));
}

double Stored(double value, int decimals)
{
    Finite(value);
    bool ok = false;
    // The value is rounded through ConvDouble's text and parsed back; text that does not parse
    // throws.
    const double d = modUtility::ConvDouble(value, decimals).toDouble(&ok);
    if (!ok)
        Fail(kErrTypeMismatch, QStringLiteral("Type mismatch"));
    return d;
}

int AccType(const QString& accType)
{
    bool ok = false;
    // Surrounding whitespace is ignored; any other non-numeric text throws.
    const int t = accType.trimmed().toInt(&ok);
    if (!ok)
        Fail(kErrTypeMismatch, QStringLiteral("Type mismatch"));
    return t;
}

void ShowMessagePair(long textId, long captionId)
{
    // The caption is the application title, a dash and the translated caption.
    qorUI::MsgBox(qorTrans::GetMessage(textId),
                  qorUI::AppTitle() + QStringLiteral(" - ") + qorTrans::GetMessage(captionId),
                  qorUI::Icon::Information);
}

bool AskMessagePair(long textId, long captionId)
{
    return qorUI::AskYesNo(qorTrans::GetMessage(textId),
                           qorUI::AppTitle() + QStringLiteral(" - ") + qorTrans::GetMessage(captionId), true);
}

} // namespace qorModel
