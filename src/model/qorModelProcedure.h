#pragma once
// The ground rules of a procedure that computes from the store, for the
// model and for the forms that work the same way:
//
// - A failed statement, a missing value (NULL) where a number is needed, a
//   division by zero, a fractional power of a negative base or any other
//   non-finite intermediate result is a failure: it throws Failure, the
//   procedure's Guarded() wrapper writes one entry to the error log with the
//   procedure's source text and the procedure returns False.
// - Reads are materialised before anything is written, so that every write
//   of a procedure can run in one Transaction on the shared connection.
// - Stored amounts are rounded the way the number text rounds them (Stored).

#include "cConn.h"
#include "qorErrors.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>

namespace qorModel {

// Error numbers of the log entries that are not database errors (the
// run-time error numbers the program has always logged for them).
inline constexpr qint64 kErrInvalidCall = 5;
inline constexpr qint64 kErrOverflow = 6;
inline constexpr qint64 kErrSubscript = 9;
inline constexpr qint64 kErrDivisionByZero = 11;
inline constexpr qint64 kErrTypeMismatch = 13;
inline constexpr qint64 kErrInvalidNull = 94;
inline constexpr qint64 kErrNoCurrentRecord = 3021;
inline constexpr qint64 kErrTransaction = 3034;

struct Failure {
    ErrInfo err;
};

[[noreturn]] void Fail(qint64 number, const QString& description);
// The failure of the statement the shared connection ran last.
[[noreturn]] void FailLastStatement();

using Row = QVariantList;
using Rows = QList<Row>;

// Every row of a query on the shared connection, read whole.
Rows Select(const QString& sql, const QVariantList& binds = {});
// The first row of a query, or nothing when there is none.
std::optional<Row> SelectRow(const QString& sql, const QVariantList& binds = {});
// Runs a statement on the shared connection.
void Exec(const QString& sql, const QVariantList& binds = {});

// A number read from the database: NULL or a text that is not a number is a
// failure.
double Num(const QVariant& value);
// A whole number read from the database (a key).
int Key(const QVariant& value);

// Arithmetic that fails instead of giving an infinite or undefined result.
double Finite(double value);
double Div(double numerator, double denominator);
double Pow(double base, double exponent);

// The value a number takes once stored with `decimals` places: the number
// text's rounding, read back as the database reads it.
double Stored(double value, int decimals);

// The transaction of a procedure's writes: a failure to start or to commit
// it is a failure; without Commit() everything is undone.
class Transaction {
public:
    Transaction();
    void Commit();
    void Rollback() { m_tx.Rollback(); }

private:
    cTransaction m_tx;
};

// Runs a procedure's body; a Failure is logged with `source` and gives False.
template <class Body>
bool Guarded(const QString& source, Body&& body)
{
    try {
        return body();
    } catch (const Failure& f) {
        qorErrors::LogError(f.err, source);
        return false;
    }
}

// The same, also handing the failure's description to the caller.
template <class Body>
bool Guarded(const QString& source, QString* reason, Body&& body)
{
    try {
        return body();
    } catch (const Failure& f) {
        qorErrors::LogError(f.err, source);
        if (reason)
            *reason = f.err.description;
        return false;
    }
}

} // namespace qorModel
