#pragma once
// The data sets of a session's call tickets, found without reading the
// tickets: a walk that seeks from one (data set, location) to the next
// through the index on (session, data set, location), a few look-ups per data
// set whatever the number of tickets. The ticket lists, Save As and Delete
// read them from here, and walk the tickets themselves in runs of a bounded
// size through the same index.

#include "cConn.h"

#include <QList>
#include <QVariant>

#include <memory>

class cStatement;

namespace qorTicketSets {

struct Dataset {
    QVariant id;       // as stored; null for tickets without a data set
    QVariant location; // the data set's location (TT_CURLOC) as stored
};

// Each distinct (data set, location) of the session's tickets once, by data
// set (tickets without one first) then location, without regard to case as
// the location column compares. False when a look-up failed: the user is
// shown the database's text as for any failed read, and `error` holds it.
bool SessionDatasets(cConn& conn, int session, QList<Dataset>& out, ErrInfo* error = nullptr);

// The distinct data sets of the session's tickets in the same order (a null
// id for tickets without one).
bool SessionDatasetIds(cConn& conn, int session, QVariantList& out, ErrInfo* error = nullptr);

// A run of tickets of one (data set, location) of a session: those whose
// rowid lies from `from` to `upTo`, `tickets` of them.
struct TicketRun {
    QVariant dataset;
    QVariant location;
    qint64 from = 0;
    qint64 upTo = 0;
    qint64 tickets = 0;
};

// The tickets of a session in the order of the index on (session, data set,
// location): (data set, location) after (data set, location) as
// SessionDatasets lists them, each by rowid, in runs of at most a given
// number of tickets. Each run is found by one look-up that reads no more
// index entries than the run holds, so a command that runs one statement per
// run never holds the program for long, however big one data set is. The
// session's tickets may be deleted as the walk goes (each run starts after
// the last one), or copied to another session.
class TicketRuns {
public:
    TicketRuns(cConn& conn, int session, QList<Dataset> sets);
    ~TicketRuns();
    TicketRuns(const TicketRuns&) = delete;
    TicketRuns& operator=(const TicketRuns&) = delete;

    // The next run of at most `limit` (> 0) tickets into `run`, never an
    // empty one; false at the end of the tickets or on a failure (Failed();
    // nothing is shown).
    bool Next(qint64 limit, TicketRun& run);
    bool Failed() const { return m_failed; }
    const ErrInfo& Error() const { return m_error; }

    // The condition that selects a run's tickets, with its five "?" bound by
    // BindRun from parameter `first` on: session, data set, location, from,
    // up to.
    static QString RunCondition();
    static void BindRun(cStatement& st, int first, int session, const TicketRun& run);

private:
    cConn& m_conn;
    int m_session;
    QList<Dataset> m_sets;
    qsizetype m_set = 0;
    qint64 m_from = 0;
    std::unique_ptr<cStatement> m_find;
    bool m_failed = false;
    ErrInfo m_error;
};

} // namespace qorTicketSets
