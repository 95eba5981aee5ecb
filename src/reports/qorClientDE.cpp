/*
 * Maps each report command name to its fixed SELECT and reads that SELECT's rows through a
 * cStatement on the shared connection gConn. CommandText is the single lookup. RowCount and
 * Recordset both start from it: RowCount wraps the SELECT in a COUNT(*), and Recordset prepares
 * the SELECT once at construction and then steps forward with Next. A Recordset keeps a failure
 * flag and an ErrInfo, set when the command is unknown or refused, or when a step fails rather
 * than reaching the end.
 */
#include "qorClientDE.h"

#include "cConn.h"
#include "cStatement.h"

#include <QHash>

namespace qorClientDE {

namespace {

const QHash<QString, QString>& commandTexts()
{
    // Built on first use and kept. value() gives an empty QString for an unknown key, which
    // callers read as "no such command".
    static const QHash<QString, QString> texts{
        {QStringLiteral("TrafficReport"), QString::fromLatin1(kTrafficReport)},
        {QStringLiteral("TicketRep"), QString::fromLatin1(kTicketRep)},
        {QStringLiteral("CDRep"), QString::fromLatin1(kCDRep)},
        {QStringLiteral("UnitReport"), QString::fromLatin1(kUnitReport)},
        {QStringLiteral("ErlangRep"), QString::fromLatin1(kErlangRep)},
        {QStringLiteral("AccRep"), QString::fromLatin1(kAccRep)},
        {QStringLiteral("TariffRep"), QString::fromLatin1(kTariffRep)},
    };
    return texts;
}

} // namespace

const QStringList& Commands()
{
    // QHash iterates in no fixed order, so the names are listed here in a set order, matching the
    // keys of commandTexts.
    static const QStringList names{QStringLiteral("TrafficReport"), QStringLiteral("TicketRep"),
                                   QStringLiteral("CDRep"),         QStringLiteral("UnitReport"),
                                   QStringLiteral("ErlangRep"),     QStringLiteral("AccRep"),
                                   QStringLiteral("TariffRep")};
    return names;
}

QString CommandText(const QString& command)
{
    return commandTexts().value(command);
}

qint64 RowCount(const QString& command)
{
    const QString sql = CommandText(command);
    if (sql.isEmpty())
        return -1;
    // The SELECT becomes a subquery, so the count is of exactly the rows it would give, e.g.
    // "SELECT COUNT(*) FROM (select ... order by rt_id)".
    cStatement count(gConn, QStringLiteral("SELECT COUNT(*) FROM (") + sql + QStringLiteral(")"));
    if (!count.IsValid() || !count.Next())
        return -1;
    return count.ColumnInt(0);
}

Recordset::Recordset(const QString& command)
{
    const QString sql = CommandText(command);
    if (sql.isEmpty()) {
        m_failed = true;
        m_error = ErrInfo{5, QStringLiteral("No report command %1.").arg(command)};
        // m_stmt stays null here, so IsOpen is false and every column reader returns its empty
        // value.
        return;
    }
    m_stmt = std::make_unique<cStatement>(gConn, sql);
    if (!m_stmt->IsValid()) {
        m_failed = true;
        m_error = m_stmt->LastError();
    }
}

Recordset::~Recordset() = default;

bool Recordset::IsOpen() const
{
    return m_stmt && m_stmt->IsValid();
}

bool Recordset::Next()
{
    if (!IsOpen())
        return false;
    if (m_stmt->Next())
        return true;
    // Only a failed step sets m_failed, so after a read loop Failed() tells a failure apart from
    // the end of the rows.
    if (m_stmt->LastFailed()) {
        m_failed = true;
        m_error = m_stmt->LastError();
    }
    return false;
}

bool Recordset::IsNull(int column) const
{
    // A closed recordset reports every column as NULL.
    return !IsOpen() || m_stmt->ColumnIsNull(column);
}

double Recordset::Number(int column) const
{
    return IsOpen() ? m_stmt->ColumnDouble(column) : 0.0;
}

QString Recordset::Text(int column) const
{
    return IsOpen() ? m_stmt->ColumnText(column) : QString();
}

} // namespace qorClientDE
