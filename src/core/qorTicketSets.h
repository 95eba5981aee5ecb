#pragma once
// The data sets of a session's call tickets, found without reading the
// tickets: a walk that seeks from one (data set, location) to the next
// through the index on (session, data set, location), a few look-ups per data
// set whatever the number of tickets. The ticket lists, Save As and Delete
// read them from here.

#include "cConn.h"

#include <QList>
#include <QVariant>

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

} // namespace qorTicketSets
