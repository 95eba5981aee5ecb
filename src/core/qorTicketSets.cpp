#include "qorTicketSets.h"

#include "cStatement.h"
#include "modUtility.h"
#include "qorUI.h"

#include <array>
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
