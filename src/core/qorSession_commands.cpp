// The session commands: create, save as (copy), open, delete, the name check
// and the storing of an exchange rate.

#include "qorMessages.h"
#include "qorSession.h"
#include "qorSession_p.h"

#include "cConn.h"
#include "cStatement.h"
#include "modUtility.h"
#include "qorErrors.h"
#include "qorSettings.h"
#include "qorTicketSets.h"
#include "qorTrans.h"
#include "qorUI.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlQuery>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>

namespace qorSession {

using namespace detail;

namespace {

// Messages of the commands.
// The session commands title their boxes with the product's name.
const QString kCommandTitle = QStringLiteral("TALVEN");

// Every per-session table with its session column, in the order in which a
// session's rows are deleted; the header comes last.
struct SessionTable {
    const char* table;
    const char* column;
};
constexpr SessionTable kSessionTables[] = {
    {"AADETAILED", "AD_SESID"},      {"ACCELEMENTS", "AE_SESID"},     {"COGEN", "CG_SESID"},
    {"COSTEVALDATA", "CED_SESID"},   {"COSTSRECEIVED", "UCR_SESID"},  {"COSTMAT", "CM_SESID"},
    {"CURRENTPRICES", "CP_SESID"},   {"NETWDISTRIB", "ND_SESID"},     {"NTWSEGCONTRIB", "NSC_SESID"},
    {"OVNETCOSTS", "ONC_SESID"},     {"PRICES", "PR_SESID"},          {"PRICESEVAL", "IPE_SESID"},
    {"SERVICESCOST", "SC_SESID"},    {"SIMULPARAMETERS", "SP_SESID"}, {"TARIFF", "TA_SESID"},
    {"TRAFFICERLANGS", "TEL_SESID"}, {"TRAFFICGR", "TGR_SESID"},      {"TRAFFICTICKETS", "TT_SESID"},
    {"TRAFFICVOLUME", "TV_SESID"},   {"UNITCOST", "UC_SESID"},
};

constexpr const char* kTicketTable = "TRAFFICTICKETS";
constexpr const char* kDatasetColumn = "TT_DATASETID";

// Logs why a batch failed: the database's text when a statement failed, else
// `what`.
void logFailure(const QString& source, const QString& what)
{
    if (gSessionConn.LastFailed())
        qorErrors::LogError(gSessionConn.LastError(), source);
    else
        qorErrors::LogError(5, what, source);
}

QString nowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The columns of a table in their physical order, without `skip` and without
// an automatic key (an INTEGER PRIMARY KEY is the row's own id: copies get new
// ones). False when the schema cannot be read.
bool copyableColumns(const QString& table, const QStringList& skip, QStringList& out)
{
    QSqlQuery rs;
    if (!gSessionConn.GetDataset(rs, QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?) ORDER BY cid"),
                                 {table}))
        return false;
    QStringList names;
    QString autoKey;
    int keyColumns = 0;
    while (rs.next()) {
        const QString name = rs.value(0).toString();
        names << name;
        if (rs.value(2).toInt() > 0) {
            ++keyColumns;
            if (rs.value(1).toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                autoKey = name;
        }
    }
    if (names.isEmpty())
        return false;
    out.clear();
    for (const QString& name : std::as_const(names)) {
        if (skip.contains(name, Qt::CaseInsensitive))
            continue;
        if (keyColumns == 1 && name == autoKey)
            continue;
        out << name;
    }
    return true;
}

// How a long session command ended. Refused: the user may not do it (told
// by the command, not logged).
enum class Outcome { Done, Failed, Cancelled, Refused };

// A text of the session commands' progress window, in the user's language.
QString progressText(const char* key)
{
    return qorTrans::GetTermValue(gTransConn, qorModule::gLangID, QLatin1String(key), 0);
}

// The progress of Save As and Delete, as long work shows it (a window with
// Cancel once the work lasts). It opens before the session's tickets are
// counted, which takes long in a big session too, and steps once per chunk
// of tickets counted (gTicketChunk) with nothing done yet; once they are
// counted, one step per table and one per chunk of tickets, whatever data
// sets they are in.
class CommandProgress {
public:
    // `textKey`: the text of the window; none shows no window.
    explicit CommandProgress(const char* textKey) : m_chunk(std::max<qint64>(1, gTicketChunk))
    {
        if (textKey)
            m_scope.emplace(QString(), progressText(textKey), 0);
    }
    // How many tickets the chunk under way still takes.
    qint64 ChunkLeft() const { return m_chunk - m_tickets % m_chunk; }
    // `tickets` more counted: a step when they end a chunk. False once the
    // user cancelled.
    bool Counted(qint64 tickets)
    {
        m_tickets += tickets;
        return m_tickets % m_chunk != 0 || !m_scope || m_scope->Step(0);
    }
    // Every ticket counted: how many there are. The work's steps are known
    // from here on.
    qint64 CountDone()
    {
        const qint64 tickets = m_tickets;
        m_tickets = 0;
        if (m_scope)
            m_scope->SetMaximum(qint64(std::size(kSessionTables)) + (tickets + m_chunk - 1) / m_chunk);
        return tickets;
    }
    // A table done. False once the user cancelled.
    bool Step() { return !m_scope || m_scope->Step(++m_done); }
    // `tickets` more tickets done: a step when they end a chunk. Every few
    // chunks the pages changed so far are written out (still undone by a
    // rollback): else the big cache would leave them all to the commit, one
    // long stretch without a step.
    bool Tickets(qint64 tickets)
    {
        m_tickets += tickets;
        if (m_tickets % m_chunk != 0)
            return true;
        if ((m_tickets / m_chunk) % kFlushChunks == 0)
            cStatement::FlushCache(); // what stays unwritten is left to the commit
        return Step();
    }
    // Every ticket done: a step for the last chunk when it was not whole.
    bool TicketsDone() { return m_tickets % m_chunk == 0 || Step(); }
    // The user cancelled: the window says so, and is painted, before the
    // work is undone, which holds the program a while in a big session.
    void Cancelling()
    {
        if (m_scope)
            m_scope->SetText(progressText("prgCancelling"));
    }

private:
    static constexpr qint64 kFlushChunks = 10;

    std::optional<qorUI::ProgressScope> m_scope;
    qint64 m_chunk;
    qint64 m_done = 0;
    qint64 m_tickets = 0;
};

// What the work of a session command is given: the (data set, location)
// pairs of the session's tickets, its progress, and the database's reason
// when a statement of its own (not one of gSessionConn's) failed.
struct CommandContext {
    QList<qorTicketSets::Dataset> ticketSets;
    CommandProgress& progress;
    std::optional<ErrInfo> failure;

    Outcome Fail(const ErrInfo& error)
    {
        failure = error;
        return Outcome::Failed;
    }
};

using CommandWork = std::function<Outcome(CommandContext& context)>;
using RunWork = std::function<Outcome(const qorTicketSets::TicketRun& run)>;

// The page cache a command on `tickets` tickets is given: enough for the
// ticket indexes that one big data set writes in random order, within
// reason (cCacheScope never gives less than the connection has).
qint64 cacheKibFor(qint64 tickets)
{
    constexpr qint64 kBytesPerTicket = 96;
    constexpr qint64 kMaxKib = 512 * 1024;
    return std::min(tickets * kBytesPerTicket / 1024, kMaxKib);
}

// Calls `onRun` for each run of the session's tickets, none beyond the end
// of the chunk under way; any outcome but Done from it stops the walk.
Outcome eachTicketRun(int sessionId, CommandContext& c, const RunWork& onRun)
{
    qorTicketSets::TicketRuns runs(gSessionConn, sessionId, c.ticketSets);
    qorTicketSets::TicketRun run;
    while (runs.Next(c.progress.ChunkLeft(), run)) {
        const Outcome o = onRun(run);
        if (o != Outcome::Done)
            return o;
    }
    return runs.Failed() ? c.Fail(runs.Error()) : Outcome::Done;
}

// Counts the session's tickets run by run, as the work will go through them,
// with a step after each chunk: a single count would hold the program as
// long as it reads the whole index.
Outcome countTickets(int sessionId, CommandContext& c)
{
    return eachTicketRun(sessionId, c, [&](const qorTicketSets::TicketRun& run) {
        return c.progress.Counted(run.tickets) ? Outcome::Done : Outcome::Cancelled;
    });
}

// Runs a session command in one transaction with its progress (`progressKey`,
// or none): committed when the work is done, undone when it failed, was
// refused or was cancelled. A failure is logged under `source`, with `what`
// when no statement failed. The memory the command took is given back on
// every way out.
Outcome runCommand(int sessionId, const char* progressKey, const QString& source, const QString& what,
                   const CommandWork& work)
{
    SessionConnScope conn;
    // The tickets are found in the transaction too: nothing written between
    // their reading and the work escapes it.
    cTransaction tx;
    if (!tx.IsActive()) {
        qorErrors::LogError(5, tx.LastError(), source);
        return Outcome::Failed;
    }
    CommandProgress progress(progressKey);
    cCacheScope cache;
    cQuietScope quiet(gSessionConn);
    CommandContext context{{}, progress, std::nullopt};
    ErrInfo error;
    if (!qorTicketSets::SessionDatasets(gSessionConn, sessionId, context.ticketSets, &error))
        context.Fail(error);
    Outcome outcome = context.failure ? Outcome::Failed : countTickets(sessionId, context);
    if (outcome == Outcome::Done) {
        cache.Raise(cacheKibFor(progress.CountDone()));
        outcome = work(context);
    }
    if (outcome == Outcome::Done && !tx.Commit())
        outcome = Outcome::Failed;
    if (outcome == Outcome::Cancelled)
        progress.Cancelling();
    if (outcome != Outcome::Done)
        tx.Rollback();
    if (outcome == Outcome::Failed) {
        if (context.failure)
            qorErrors::LogError(*context.failure, source);
        else
            logFailure(source, what);
    }
    return outcome;
}

// Runs `st` once for each run of the session's tickets (no more than the
// chunk under way), the run's condition bound from parameter `runParam` on,
// and steps the progress by its tickets. `beforeRun`, when given, binds what
// a run needs besides; any outcome but Done from it stops the walk.
Outcome walkTicketRuns(int sessionId, cStatement& st, int runParam, CommandContext& c, const RunWork& beforeRun = {})
{
    if (!st.IsValid())
        return c.Fail(st.LastError());
    const Outcome o = eachTicketRun(sessionId, c, [&](const qorTicketSets::TicketRun& run) {
        if (beforeRun) {
            const Outcome b = beforeRun(run);
            if (b != Outcome::Done)
                return b;
        }
        qorTicketSets::TicketRuns::BindRun(st, runParam, sessionId, run);
        if (!st.Run())
            return c.Fail(st.LastError());
        return c.progress.Tickets(run.tickets) ? Outcome::Done : Outcome::Cancelled;
    });
    if (o != Outcome::Done)
        return o;
    return c.progress.TicketsDone() ? Outcome::Done : Outcome::Cancelled;
}

// Copies the tickets of the source session data set by data set, each under a
// new data-set id (the largest in use plus 1), so that work on the copy's
// tickets, which is done by data-set id, never reaches the source's. Tickets
// without a data set stay without one. The tickets are read in runs through
// the index on (session, data set, location): each is read once, and no
// statement copies more than a chunk of them.
Outcome copyTickets(int newId, int sourceId, const QStringList& columns, CommandContext& c)
{
    const QString list = columns.join(QLatin1Char(','));
    cStatement copy(gSessionConn,
                    QStringLiteral("INSERT INTO TRAFFICTICKETS (TT_SESID,TT_DATASETID,%1) SELECT ?,?,%1 FROM "
                                   "TRAFFICTICKETS WHERE ")
                            .arg(list) +
                        qorTicketSets::TicketRuns::RunCondition());
    std::optional<QVariant> dataset; // the data set under way
    return walkTicketRuns(sourceId, copy, 3, c, [&](const qorTicketSets::TicketRun& run) {
        if (dataset && run.dataset == *dataset)
            return Outcome::Done;
        dataset = run.dataset;
        QVariant target = NullValue();
        if (!run.dataset.isNull()) {
            bool ok = false;
            target = modUtility::NextID(gSessionConn, QLatin1String(kTicketTable), QLatin1String(kDatasetColumn))
                         .toLongLong(&ok);
            if (!ok)
                return Outcome::Failed;
        }
        copy.Bind(1, qint64(newId));
        copy.Bind(2, target);
        return Outcome::Done;
    });
}

// The rows of every per-session table of `sourceId`, copied to `newId`.
// Stops at the first failure or cancel; the caller's transaction undoes the
// rest.
Outcome copyRows(int newId, int sourceId, CommandContext& c)
{
    for (const SessionTable& t : kSessionTables) {
        const QString table = QLatin1String(t.table);
        const QString column = QLatin1String(t.column);
        const bool tickets = table == QLatin1String(kTicketTable);
        QStringList skip{column};
        if (tickets)
            skip << QLatin1String(kDatasetColumn);
        QStringList columns;
        if (!copyableColumns(table, skip, columns))
            return Outcome::Failed;
        if (tickets) {
            const Outcome o = copyTickets(newId, sourceId, columns, c);
            if (o != Outcome::Done)
                return o;
        } else {
            QString sql;
            if (columns.isEmpty())
                sql = QStringLiteral("INSERT INTO %1 (%2) SELECT ? FROM %1 WHERE %2=?").arg(table, column);
            else
                sql = QStringLiteral("INSERT INTO %1 (%2,%3) SELECT ?,%3 FROM %1 WHERE %2=?")
                          .arg(table, column, columns.join(QLatin1Char(',')));
            if (gSessionConn.Execute(sql, {newId, sourceId}) != 1)
                return Outcome::Failed;
        }
        if (!c.progress.Step())
            return Outcome::Cancelled;
    }
    return Outcome::Done;
}

// Deletes the tickets of a session in runs through the index on (session,
// data set, location), no more than a chunk a statement.
Outcome deleteTickets(int id, CommandContext& c)
{
    cStatement del(gSessionConn,
                   QStringLiteral("DELETE FROM TRAFFICTICKETS WHERE ") + qorTicketSets::TicketRuns::RunCondition());
    return walkTicketRuns(id, del, 1, c);
}

// Deletes the rows of a session in every per-session table, the tickets in
// runs, then its header. Stops at the first failure or cancel; the caller's
// transaction undoes the rest.
Outcome deleteRows(int id, CommandContext& c)
{
    for (const SessionTable& t : kSessionTables) {
        if (qstrcmp(t.table, kTicketTable) == 0) {
            const Outcome o = deleteTickets(id, c);
            if (o != Outcome::Done)
                return o;
        }
        const QString sql =
            QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(QLatin1String(t.table), QLatin1String(t.column));
        if (gSessionConn.Execute(sql, {id}) != 1)
            return Outcome::Failed;
        if (!c.progress.Step())
            return Outcome::Cancelled;
    }
    return gSessionConn.Execute(QStringLiteral("DELETE FROM T_SESSION WHERE SE_ID=?"), {id}) == 1 ? Outcome::Done
                                                                                                  : Outcome::Failed;
}

// Message 1259: the logged-in user's login no longer exists.
void tellOwnLoginGone()
{
    qorTrans::ShowMessageTitled(qorMsg::kOwnLoginGone, kCommandTitle, {gUserName}, qorUI::Icon::Warning);
}

// A copy of the current session's header under a new name and timestamp,
// owned by the user when private. The new id; 0 on a failure; -1 when it was
// to be private and the user's login no longer exists (nothing written).
int copyHeader(const QString& name, bool isPrivate)
{
    if (isPrivate) {
        const std::optional<bool> login = OwnLoginExists();
        if (!login)
            return 0;
        if (!*login)
            return -1;
    }
    QStringList columns;
    if (!copyableColumns(QStringLiteral("T_SESSION"),
                         {QStringLiteral("SE_ID"), QStringLiteral("SE_TIMESTAMP"), QStringLiteral("SE_NAME"),
                          QStringLiteral("SE_UID")},
                         columns))
        return 0;
    const QString list = columns.join(QLatin1Char(','));
    const QString sql = QStringLiteral("INSERT INTO T_SESSION (SE_TIMESTAMP,SE_NAME,SE_UID,%1) SELECT ?,?,?,%1 "
                                       "FROM T_SESSION WHERE SE_ID=?")
                            .arg(list);
    const QVariant owner = isPrivate ? QVariant(qlonglong(gUserID)) : NullValue();
    if (gSessionConn.Execute(sql, {nowText(), name, owner, gSessionID}) != 1)
        return 0;
    if (gSessionConn.RowsAffected() != 1) // the current session no longer exists
        return 0;
    return gSessionConn.LastInsertId().toInt();
}

// The sessions the user may see: the public ones and the user's private ones,
// newest first; without the base session for deleting.
bool listSessions(bool withoutBase, QList<SessionListItem>& out, const char* procedure)
{
    SessionConnScope conn;
    QString sql = QStringLiteral("SELECT SE_NAME, SE_TIMESTAMP, SE_ID from T_SESSION WHERE ");
    if (withoutBase)
        sql += QStringLiteral("SE_ID <> 1 AND ");
    sql += VisibleSessionSql();
    sql += QStringLiteral(" ORDER BY SE_TIMESTAMP DESC, SE_ID DESC");
    QSqlQuery rs;
    if (!gSessionConn.GetDataset(rs, sql, {qlonglong(gUserID)})) {
        qorErrors::LogError(gSessionConn.LastError(), Source(procedure));
        return false;
    }
    out.clear();
    while (rs.next())
        out << SessionListItem{rs.value(2).toInt(), SessionListText(rs.value(0).toString(), rs.value(1).toString())};
    return true;
}

// Shows the Open or Delete dialog over a list; the chosen row, or -1.
int chooseSession(const QString& form, const QList<SessionListItem>& items)
{
    gSessionList = items;
    gSelectedIndex = items.isEmpty() ? -1 : 0;
    gDialogOK = false;
    qorUI::ShowForm(form, QString(), true);
    const bool accepted = gDialogOK;
    const int index = gSelectedIndex;
    gSessionList.clear();
    gSelectedIndex = -1;
    if (!accepted || index < 0 || index >= items.size())
        return -1;
    return items.at(index).id;
}

// What a failed Open or Save As leaves current: the current session while it
// exists, else the base session.
int sessionToKeep()
{
    return gSessionID > 0 ? CheckSesID(gSessionID) : 1;
}

} // namespace

// --- Commands ----------------------------------------------------------------------

int CreateNewSession()
{
    gSessionCreated = true;
    gNewSessionHeader.reset();
    qorUI::ShowForm(QStringLiteral("frmGetSesName"), QStringLiteral("NEW"), true);
    if (!gNewSessionHeader)
        return 0;
    const NewSessionHeader h = *gNewSessionHeader;
    const QString name = SessionNameOf(h.name);
    if (name.isEmpty())
        return 0;

    const QString source = Source("CreateNewSession()");
    SessionConnScope conn;
    // The owner's login is read in the same transaction as the header is
    // written: a login deleted meanwhile owns nothing.
    cTransaction tx;
    if (!tx.IsActive()) {
        qorErrors::LogError(5, tx.LastError(), source);
        return 0;
    }
    if (h.isPrivate) {
        const std::optional<bool> login = OwnLoginExists();
        if (!login) {
            qorErrors::LogError(gSessionConn.LastError(), source);
            return 0;
        }
        if (!*login) {
            tx.Rollback();
            tellOwnLoginGone();
            return 0;
        }
    }
    const QVariant owner = h.isPrivate ? QVariant(qlonglong(gUserID)) : NullValue();
    if (gSessionConn.Execute(QStringLiteral("INSERT INTO T_SESSION(SE_TIMESTAMP,SE_NAME,SE_STATUS,SE_COUNTRYID,"
                                            "SE_YEAR,SE_OPNAME,SE_GCC,SE_TRAFFIC,SE_ACCOUNTANCY,SE_UID,SE_ISGSM) "
                                            "VALUES (?,?,0,?,?,?,?,?,?,?,?)"),
                             {nowText(), name, qlonglong(h.countryId), h.year, h.opName,
                              modUtility::RoundHalfEven(h.gcc, 4), h.traffic, h.accountancy, owner, h.isGSM}) != 1) {
        qorErrors::LogError(gSessionConn.LastError(), source);
        return 0;
    }
    const int id = gSessionConn.LastInsertId().toInt();
    if (!tx.Commit()) {
        qorErrors::LogError(5, tx.LastError(), source);
        return 0;
    }
    return id;
}

int SaveAsSession()
{
    if (!MayUseSession(gSessionID))
        return -1;
    gNewSessionName.clear();
    gNewSessionPrivate = false;
    qorUI::ShowForm(QStringLiteral("frmSaveAsSession"), QString(), true);
    const QString name = SessionNameOf(gNewSessionName);
    const bool isPrivate = gNewSessionPrivate;
    gNewSessionPrivate = false;
    if (name.isEmpty())
        return -1;

    int newId = 0;
    const Outcome outcome =
        runCommand(gSessionID, "prgSaSCopy", Source("SaveAsSession()"),
                   QStringLiteral("Session %1 could not be copied.").arg(gSessionID), [&](CommandContext& context) {
                       newId = copyHeader(name, isPrivate);
                       if (newId < 0)
                           return Outcome::Refused;
                       return newId > 0 ? copyRows(newId, gSessionID, context) : Outcome::Failed;
                   });
    // A cancelled or refused copy leaves everything as it was, the current
    // session too.
    if (outcome == Outcome::Refused)
        tellOwnLoginGone();
    if (outcome == Outcome::Cancelled || outcome == Outcome::Refused)
        return -1;
    if (outcome != Outcome::Done) {
        qorTrans::ShowMessageTitled(qorMsg::kCopyFailed, kCommandTitle, {}, qorUI::Icon::Warning);
        return sessionToKeep();
    }
    return newId;
}

bool CopySessioninDB(int newId, int sourceId)
{
    if (!MayUseSession(sourceId) || !MayUseSession(newId))
        return false;
    return runCommand(sourceId, nullptr, Source("CopySessioninDB([integer],[integer])"),
                      QStringLiteral("Session %1 could not be copied.").arg(sourceId),
                      [&](CommandContext& context) { return copyRows(newId, sourceId, context); }) == Outcome::Done;
}

int OpenSession()
{
    QList<SessionListItem> items;
    if (!listSessions(false, items, "OpenSession()")) {
        qorTrans::ShowMessageTitled(qorMsg::kListFailed, kCommandTitle, {}, qorUI::Icon::Warning);
        return sessionToKeep();
    }
    return chooseSession(QStringLiteral("frmOpenSession"), items);
}

int DeleteSession()
{
    QList<SessionListItem> items;
    if (!listSessions(true, items, "DeleteSession()")) {
        qorTrans::ShowMessageTitled(qorMsg::kListFailed, kCommandTitle, {}, qorUI::Icon::Warning);
        return 0;
    }
    if (items.isEmpty())
        return 0;
    return chooseSession(QStringLiteral("frmDeleteSession"), items);
}

bool DeleteSessioninDB(const QString& sessionId)
{
    const QString source = Source("DeleteSessioninDB([string])");
    bool isNumber = false;
    const int id = sessionId.trimmed().toInt(&isNumber);
    if (!isNumber) {
        qorErrors::LogError(13, QStringLiteral("Not a session id: \"%1\"").arg(sessionId), source);
        return false;
    }
    if (id == 1) {
        qorErrors::LogError(5, QStringLiteral("The base session is never deleted."), source);
        return false;
    }
    if (!MayUseSession(id))
        return false;

    const Outcome outcome =
        runCommand(id, "prgDelSession", source, QStringLiteral("Session %1 could not be deleted.").arg(id),
                   [&](CommandContext& context) { return deleteRows(id, context); });
    // A cancelled delete leaves the session whole, and nothing to tell.
    if (outcome == Outcome::Failed)
        qorTrans::ShowMessageTitled(qorMsg::kDeleteFailed, kCommandTitle, {}, qorUI::Icon::Warning);
    return outcome == Outcome::Done;
}

QString SessionNameOf(const QString& typed)
{
    return typed.trimmed().left(kMaxSessionNameLength).trimmed();
}

bool checkSessionName(const QString& name)
{
    const QString stored = SessionNameOf(name);
    if (stored.isEmpty()) {
        qorTrans::ShowMessageTitled(qorMsg::kNameEmpty, kCommandTitle);
        return false;
    }
    bool exists = false;
    {
        SessionConnScope conn;
        QSqlQuery rs;
        if (!gSessionConn.GetDataset(rs, QStringLiteral("SELECT SE_NAME from T_SESSION"))) {
            qorErrors::LogError(gSessionConn.LastError(), Source("checkSessionName([string])"));
            return false;
        }
        // Compared here rather than in SQL, whose case-blind comparison knows
        // only the Latin letters.
        while (!exists && rs.next())
            exists = QString::compare(SessionNameOf(rs.value(0).toString()), stored, Qt::CaseInsensitive) == 0;
    }
    if (exists) {
        qorTrans::ShowMessageTitled(qorMsg::kNameExists, kCommandTitle, {stored, QStringLiteral("\n")});
        return false;
    }
    return true;
}

bool UpdateFXRateInDB(int /*sessionId*/, double rate, long countryId, int year)
{
    const QString source = Source("UpdateFXRateInDB([integer],[double],[integer])");
    if (year < 1) {
        qorTrans::ShowMessageTitled(qorMsg::kYearMissing, kCommandTitle);
        return false;
    }
    const QString rateText = modUtility::ConvDouble(rate, 12);
    if (rateText.isEmpty()) {
        qorErrors::LogError(13, QStringLiteral("Not a valid exchange rate."), source);
        return false;
    }
    const double stored = QLocale::c().toDouble(rateText);

    SessionConnScope conn;
    QVariant count;
    if (!gSessionConn.GetValue(QStringLiteral("SELECT COUNT(*) FROM FXRATE WHERE FX_COUNTRY=? AND FX_YEAR=?"), count,
                               {qlonglong(countryId), year})) {
        qorErrors::LogError(gSessionConn.LastError(), source);
        return false;
    }
    const int done =
        count.toInt() != 0
            ? gSessionConn.Execute(QStringLiteral("UPDATE FXRATE SET FX_RATE=? WHERE FX_COUNTRY=? AND FX_YEAR=?"),
                                   {stored, qlonglong(countryId), year})
            : gSessionConn.Execute(QStringLiteral("INSERT INTO FXRATE (FX_COUNTRY, FX_YEAR, FX_RATE) VALUES (?,?,?)"),
                                   {qlonglong(countryId), year, stored});
    if (done != 1) {
        qorErrors::LogError(gSessionConn.LastError(), source);
        return false;
    }
    return true;
}

} // namespace qorSession
