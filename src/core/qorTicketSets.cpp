#include "qorTicketSets.h"

#include "cStatement.h"
#include "modUtility.h"
#include "qorUI.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

namespace qorTicketSets {

namespace {

// The look-ups of the walk. Each reads the first index entry after a point,
// so none reads more than one ticket of the index. NULL sorts first in the
// index: a data set or a location that is NULL is left through "IS NOT
// NULL", which the index takes as a range too.
enum Seek { First, NextLocation, LocationAfterNull, NextDataset, DatasetAfterNull, kSeeks };

QString seekSql(Seek seek)
{
    static const std::array<const char*, kSeeks> conditions{
        "",
        " AND TT_DATASETID IS ? AND TT_CURLOC > ? ORDER BY TT_CURLOC",
        " AND TT_DATASETID IS ? AND TT_CURLOC IS NOT NULL ORDER BY TT_CURLOC",
        " AND TT_DATASETID > ? ORDER BY TT_DATASETID, TT_CURLOC",
        " AND TT_DATASETID IS NOT NULL ORDER BY TT_DATASETID, TT_CURLOC",
    };
    QString sql = QStringLiteral("SELECT TT_DATASETID, TT_CURLOC FROM TRAFFICTICKETS WHERE TT_SESID = ?");
    sql += seek == First ? QStringLiteral(" ORDER BY TT_DATASETID, TT_CURLOC") : QLatin1String(conditions[seek]);
    return sql + QStringLiteral(" LIMIT 1");
}

class Walk {
public:
    Walk(cConn& conn, int session) : m_conn(conn), m_session(session) {}

    // The entry that `seek` finds after `from` into `found`; false at the
    // end of the session's tickets or on a failure (Failed()).
    bool Find(Seek seek, const Dataset& from, Dataset& found)
    {
        std::unique_ptr<cStatement>& st = m_statements[seek];
        if (!st)
            st = std::make_unique<cStatement>(m_conn, seekSql(seek));
        if (!st->IsValid())
            return fail(*st, seek);
        st->Reset();
        st->Bind(1, qint64(m_session));
        switch (seek) {
        case NextLocation:
            st->Bind(2, from.id);
            st->Bind(3, from.location);
            break;
        case LocationAfterNull:
        case NextDataset:
            st->Bind(2, from.id);
            break;
        default:
            break;
        }
        if (!st->Next())
            return st->LastFailed() ? fail(*st, seek) : false;
        found = Dataset{st->ColumnValue(0), st->ColumnValue(1)};
        st->Reset();
        return true;
    }

    bool Failed() const { return m_failed; }
    const ErrInfo& Error() const { return m_error; }
    const QString& FailedSql() const { return m_failedSql; }

private:
    bool fail(const cStatement& st, Seek seek)
    {
        m_failed = true;
        m_error = st.LastError();
        m_failedSql = seekSql(seek);
        return false;
    }

    cConn& m_conn;
    int m_session;
    std::array<std::unique_ptr<cStatement>, kSeeks> m_statements;
    bool m_failed = false;
    ErrInfo m_error;
    QString m_failedSql;
};

} // namespace

bool SessionDatasets(cConn& conn, int session, QList<Dataset>& out, ErrInfo* error)
{
    out.clear();
    Walk walk(conn, session);
    Dataset at;
    bool more = walk.Find(First, at, at);
    while (more) {
        out << at;
        // The next location of the same data set, else the next data set.
        Dataset next;
        more = walk.Find(at.location.isNull() ? LocationAfterNull : NextLocation, at, next);
        if (!more && !walk.Failed())
            more = walk.Find(at.id.isNull() ? DatasetAfterNull : NextDataset, at, next);
        at = next;
    }
    if (walk.Failed()) {
        // Told as any other read that failed.
        modUtility::DebugMessage(walk.FailedSql());
        qorUI::MsgBox(QStringLiteral("GetDataset: ") + walk.Error().description, QString(), qorUI::Icon::Critical);
        out.clear();
        if (error)
            *error = walk.Error();
        return false;
    }
    return true;
}

bool SessionDatasetIds(cConn& conn, int session, QVariantList& out, ErrInfo* error)
{
    out.clear();
    QList<Dataset> sets;
    if (!SessionDatasets(conn, session, sets, error))
        return false;
    for (const Dataset& d : std::as_const(sets))
        if (out.isEmpty() || out.constLast() != d.id)
            out << d.id;
    return true;
}

} // namespace qorTicketSets

namespace qorTicketSets {

QString TicketRuns::RunCondition()
{
    return QStringLiteral("TT_SESID = ? AND TT_DATASETID IS ? AND TT_CURLOC IS ? AND rowid BETWEEN ? AND ?");
}

void TicketRuns::BindRun(cStatement& st, int first, int session, const TicketRun& run)
{
    st.Bind(first, qint64(session));
    st.Bind(first + 1, run.dataset);
    st.Bind(first + 2, run.location);
    st.Bind(first + 3, run.from);
    st.Bind(first + 4, run.upTo);
}

TicketRuns::TicketRuns(cConn& conn, int session, QList<Dataset> sets)
    : m_conn(conn), m_session(session), m_sets(std::move(sets)), m_from(std::numeric_limits<qint64>::min())
{
}

TicketRuns::~TicketRuns() = default;

bool TicketRuns::Next(qint64 limit, TicketRun& run)
{
    if (m_failed)
        return false;
    if (!m_find) {
        // The run's last ticket and how many it holds, from no more index
        // entries than that; the location compares as its column does,
        // without regard to case, as SessionDatasets lists it.
        m_find = std::make_unique<cStatement>(
            m_conn, QStringLiteral("SELECT COUNT(*), MAX(r) FROM (SELECT rowid AS r FROM TRAFFICTICKETS WHERE "
                                   "TT_SESID = ? AND TT_DATASETID IS ? AND TT_CURLOC IS ? AND rowid >= ? "
                                   "ORDER BY rowid LIMIT ?)"));
    }
    if (!m_find->IsValid()) {
        m_failed = true;
        m_error = m_find->LastError();
        return false;
    }
    while (m_set < m_sets.size()) {
        const Dataset& set = m_sets.at(m_set);
        m_find->Reset();
        m_find->Bind(1, qint64(m_session));
        m_find->Bind(2, set.id);
        m_find->Bind(3, set.location);
        m_find->Bind(4, m_from);
        m_find->Bind(5, std::max<qint64>(1, limit));
        if (!m_find->Next()) {
            m_failed = true;
            m_error = m_find->LastError();
            return false;
        }
        const qint64 count = m_find->ColumnInt(0);
        const qint64 last = m_find->ColumnInt(1);
        m_find->Reset();
        if (count > 0) {
            run = TicketRun{set.id, set.location, m_from, last, count};
            // A short run is the last of its (data set, location).
            if (count < limit || last == std::numeric_limits<qint64>::max()) {
                ++m_set;
                m_from = std::numeric_limits<qint64>::min();
            } else {
                m_from = last + 1;
            }
            return true;
        }
        ++m_set;
        m_from = std::numeric_limits<qint64>::min();
    }
    return false;
}

} // namespace qorTicketSets
