/*
 * Rebuilds the report tables that the report commands read from the current session's model data,
 * and fills the name lists used for their labels. Each Prepare function hands its body to prepare.
 * That body runs in one transaction inside qorModel::Guarded: it empties its table, writes new
 * rows and returns an Outcome. A missing source row ends the body with a message, which is shown
 * after the commit. Launch picks a preparation by name from the launchers table, checks the
 * connection, and calls FillPrivArrays before or after the preparation, as the entry says.
 */
#include "qorReport.h"

#include "cConn.h"
#include "cStatement.h"
#include "modUtility.h"
#include "qorDB.h"
#include "qorModule_support.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorTrans.h"
#include "qorUI.h"
#include "reportsMessages.h"

#include <QHash>

#include <array>

namespace qorReport {

// QList's size constructor gives each list that many empty strings; FillPrivArrays later
// overwrites them by index.
QStringList gServiceNames(kServiceNames);
QStringList gElementNames(kElementNames);
QStringList gMethodNames(kMethodNames);

namespace {

using qorModel::Fail;
using qorModel::Failure;
using qorModel::Row;

int session()
{
    return qorSession::gSessionID;
}

QString source(const char* procedure)
{
    // Gives the error source text, e.g. source("PrepareTariffData") is
    // "qorReport.PrepareTariffData()".
    return QStringLiteral("qorReport.") + QLatin1String(procedure) + QStringLiteral("()");
}

// A figure read from the database. NULL counts as 0: columns default to 0,
// only an imported file can leave one empty.
double figure(const QVariant& value)
{
    return value.isNull() ? 0.0 : qorModel::Num(value);
}

// A figure as the report table keeps it: rounded as the number text rounds.
double stored(double value, int decimals)
{
    return qorModel::Stored(value, decimals);
}

// The name of a service read from the database (1 to 22).
QString serviceName(qint64 id)
{
    // Ids outside 1..kServiceNames go to Fail before at() is reached; id 3 reads index 2.
    if (id < 1 || id > kServiceNames)
        Fail(qorModel::kErrSubscript, QStringLiteral("Subscript out of range: service %1").arg(id));
    return gServiceNames.at(int(id) - 1);
}

void failStatement(const cStatement& st)
{
    // Throws the statement's error as a Failure, the one exception type prepare catches so it can
    // commit before rethrowing.
    throw Failure{st.LastError()};
}

// How a preparation ended.
struct Outcome {
    bool done = false; // the table was rebuilt completely
    long message = 0;  // what the session lacks, told to the user
};

// Runs a preparation's body in one transaction. Whatever the body wrote
// stays when it stops at a gap in the data or fails (the rows written so far
// are kept until the next preparation); only a cancel undoes it. The message
// is shown once the transaction is closed.
template <class Body>
bool prepare(const char* procedure, Body body)
{
    // Captured by reference. It keeps its default (not done, no message) when the body throws.
    Outcome outcome;
    const bool ran = qorModel::Guarded(source(procedure), [&] {
        cTransaction tx;
        if (!tx.IsActive())
            Fail(qorModel::kErrTransaction, QStringLiteral("A transaction could not be started."));
        try {
            outcome = body(tx);
        } catch (const Failure&) {
            // Rows written before the Failure are committed, then the Failure goes on to Guarded
            // to be reported. Only Failure is caught here.
            tx.Commit();
            throw;
        }
        // A body that rolled back leaves tx inactive, so no commit is tried.
        if (tx.IsActive() && !tx.Commit())
            Fail(qorModel::kErrTransaction, QStringLiteral("The transaction could not be committed."));
        return true;
    });
    // The message is shown only when Guarded reports the run, after the transaction has closed.
    if (ran && outcome.message != 0)
        qorTrans::ShowMessage(outcome.message);
    // True only for a body that returned done(). A lacking outcome, a cancel or a failure all give
    // false.
    return ran && outcome.done;
}

Outcome done()
{
    return Outcome{true, 0};
}

Outcome lacking(long message)
{
    return Outcome{false, message};
}

// A catalogue template with "?" in place of its numbers, to be bound.
QString bound(const QString& sqlTemplate, int placeholders)
{
    const QString q = QStringLiteral("?");
    const QString n = QStringLiteral("N");
    // Each slot gets the pair "?" and "N". Any count other than 1 or 2 gets three pairs.
    switch (placeholders) {
    case 1:
        return qorDB::QueryParam(sqlTemplate, q, n);
    case 2:
        return qorDB::QueryParam(sqlTemplate, q, n, q, n);
    default:
        return qorDB::QueryParam(sqlTemplate, q, n, q, n, q, n);
    }
}

// The names of a reference table in a language, by id.
QHash<int, QString> namesOf(const QString& sql, long langId)
{
    QHash<int, QString> names;
    // Keyed by column 0 through Key. For a duplicate id, the later row replaces the earlier one.
    for (const Row& row : qorModel::Select(sql, {qlonglong(langId)}))
        names.insert(qorModel::Key(row.at(0)), row.at(1).toString());
    return names;
}

// Fills `target` (index id - 1) from the names of the current language; a
// name not yet translated (empty, blank or missing) takes the language-1
// text; a name in neither keeps what it held.
void fillNames(QStringList& target, int count, const QString& sql)
{
    const long lang = qorModule::gLangID;
    const QHash<int, QString> names = namesOf(sql, lang);
    QHash<int, QString> master;
    // The language-1 names are read only when the current language differs, so a single query
    // suffices otherwise.
    if (lang != qorTrans::kMasterLangID)
        master = namesOf(sql, qorTrans::kMasterLangID);
    for (int id = 1; id <= count; ++id) {
        auto it = names.constFind(id);
        // An id found in neither language keeps the text the list already holds.
        if (it == names.constEnd() && !master.contains(id))
            continue;
        QString name = it == names.constEnd() ? QString() : *it;
        // E.g. current name "  " with a master name "Local" takes "Local". When both are blank,
        // the blank current name is written.
        if (qorTrans::IsBlank(name) && !qorTrans::IsBlank(master.value(id)))
            name = master.value(id);
        target[id - 1] = name;
    }
}

// RT_DATASETID receives the running row number n, not an id from the source.
const char* const kTicketInsert =
    "INSERT INTO RPTS_TICKETLIST(RT_DATASETID,RT_CURLOC,RT_DURATION,RT_CALLERLOC,RT_RECEIVLOC,RT_TIME,RT_SERVICE) "
    "VALUES (?,?,?,?,?,?,?)";

// Tickets between two looks at Cancel.
constexpr qint64 kTicketStep = 4096;

// The cost columns of COSTMAT in the order of the cost-distribution rows:
// row k is cost element k where the model stores it (element 6 "Other" in
// CM_INVCAPCST, element 7 the cost of capital in CM_OTCOMCST), row 15 the
// inefficiency component.
const char* const kCostMatByElement =
    "SELECT CM_INTTRANS,CM_INTSWITCH,CM_NATTRAN,CM_NATSWITCH,CM_NETACC,CM_INVCAPCST,CM_OTCOMCST,CM_SPECINT,"
    "CM_SPECFARINT,CM_SPECLOCCLI,CM_SPECINTIN,CM_ICXOUT,CM_LOCOP,CM_INEFCST,CM_INEFCOMP FROM COSTMAT "
    "WHERE CM_SERVID = ? AND CM_SESID = ?";

// The fourth column sums the three amounts with NULL as 0 and becomes AE_TOTAL.
const char* const kAccountancyElement =
    "SELECT AE_AMORTADJ,AE_AMOCURCADJ,AE_MARUCST,"
    "COALESCE(AE_AMORTADJ,0)+COALESCE(AE_AMOCURCADJ,0)+COALESCE(AE_MARUCST,0),AE_AAGR,AE_AMORTTIME,AE_AMORTTIMEREQ "
    "FROM ACCELEMENTS WHERE AE_SESID = ? AND AE_ACCTYPE = ? AND AE_CELID = ? ";
const char* const kAccountancyInsert =
    "INSERT INTO RPTS_ACCOUNTANCY (AE_ID,AE_COSTNAME,AE_AMORTADJ,AE_AMOCURCADJ,AE_MARUCST,AE_TOTAL,AE_AAGR,"
    "AE_AMORTTIME,AE_AMORTTIMEREQ) VALUES (?,?,?,?,?,?,?,?,?)";

// The third column is TA_CUR_AMOUNT minus TA_AMOUNT with NULL as 0, stored as TA_PL.
const char* const kTariffPL =
    "SELECT TA_SERVID,TA_AMOUNT,COALESCE(TA_CUR_AMOUNT,0)-COALESCE(TA_AMOUNT,0) FROM TARIFF WHERE TA_SESID = ?";

// A report's name, its preparation, and whether the name lists are refreshed after the preparation
// rather than before it.
struct Launcher {
    const char* name;
    bool (*prepare)();
    bool namesAfterPreparation;
};

const std::array<Launcher, 7>& launchers()
{
    // The order here is the order Launchers() gives.
    static const std::array<Launcher, 7> list{{
        {"TrafficReport", PrepareTrafficData, false},
        {"UnitCostsReport", PrepareUnitCostsData, false},
        {"TicketReport", PrepareTicketData, false},
        {"CDReport", PrepareCDData, false},
        {"ErlangReport", PrepareErlangData, true},
        {"CostEvalReport", PrepareAccountancyData, false},
        {"TariffReport", PrepareTariffData, false},
    }};
    return list;
}

} // namespace

void FillPrivArrays()
{
    qorModel::Guarded(source("FillPrivArrays"), [] {
        fillNames(gServiceNames, kServiceNames,
                  QStringLiteral("SELECT SERVICE.SR_ID, TERM.TE_TERM FROM TERM INNER JOIN SERVICE "
                                 "ON TERM.TE_ID = SERVICE.SR_TERMID WHERE TE_LANGID = ?"));
        // The element list is filled by id except for its last entry, which comes from the term
        // "grdCostDistrib15_0".
        fillNames(gElementNames, kElementNames - 1,
                  QStringLiteral("SELECT COSTELEMENTS.CE_ID, TERM.TE_TERM FROM TERM INNER JOIN COSTELEMENTS "
                                 "ON TERM.TE_ID = COSTELEMENTS.CE_TERMID WHERE TE_LANGID = ?"));
        const long lang = qorModule::gLangID;
        gElementNames[kElementNames - 1] = qorTrans::GetTermValue(gConn, lang, QStringLiteral("grdCostDistrib15_0"), 0);
        // Method names are 0-based here, the same indexes Key gives for a traffic row's method.
        for (int m = 0; m < kMethodNames; ++m)
            gMethodNames[m] = qorTrans::GetTermValue(gConn, lang, QStringLiteral("txtMethod"), m);
        return true;
    });
}

bool PrepareTrafficData()
{
    return prepare("PrepareTrafficData", [](cTransaction&) {
        // The table is emptied first. A session without traffic therefore leaves it empty, and
        // that delete is committed with the lacking outcome.
        qorModel::Exec(QStringLiteral("DELETE FROM RPTS_TRAFFICVOLUME"));
        const qorModel::Rows rows =
            qorModel::Select(bound(qorDB::sqlTrafficVolumeBySession, 2), {session(), qorSession::gTrafficMethod});
        if (rows.isEmpty())
            return lacking(reportsMsg::kNoTraffic);
        for (const Row& row : rows) {
            const int method = qorModel::Key(row.at(1));
            // The method index is checked before gMethodNames.at() is reached.
            if (method < 0 || method >= kMethodNames)
                Fail(qorModel::kErrSubscript, QStringLiteral("Subscript out of range: method %1").arg(method));
            // Volumes are stored with 0 decimals.
            qorModel::Exec(QStringLiteral("INSERT INTO RPTS_TRAFFICVOLUME(RT_SesName,RT_MethName,RT_ServiceName,"
                                          "RT_TrafficVol) VALUES (?,?,?,?)"),
                           {row.at(0).toString(), gMethodNames.at(method), serviceName(qorModel::Key(row.at(2))),
                            stored(figure(row.at(3)), 0)});
        }
        return done();
    });
}

bool PrepareTicketData()
{
    return prepare("PrepareTicketData", [](cTransaction& tx) {
        qorModel::Exec(QStringLiteral("DELETE FROM RPTS_TICKETLIST"));
        const auto count =
            qorModel::SelectRow(QStringLiteral("SELECT COUNT(*) FROM TRAFFICTICKETS WHERE TT_SESID = ?"), {session()});
        // A missing count row counts as no tickets.
        const qint64 total = count ? count->at(0).toLongLong() : 0;
        if (total == 0)
            return lacking(reportsMsg::kNoTickets);

        // Forward-only through the tickets, one prepared insert per row.
        cStatement read(gConn, bound(qorDB::sqlTicketList, 1));
        cStatement insert(gConn, QString::fromLatin1(kTicketInsert));
        if (!read.IsValid())
            failStatement(read);
        if (!insert.IsValid())
            failStatement(insert);
        // The session fills the statement's single slot.
        read.Bind(1, session());

        qorUI::ProgressScope progress(
            qorUI::AppTitle(), qorTrans::GetTermValue(gConn, qorModule::gLangID, QStringLiteral("repTicketCaption"), 0),
            total);
        // A ticket with service 0 gets this one-space text instead of a name.
        const QString unassigned = QStringLiteral(" ");
        qint64 n = 0;
        while (read.Next()) {
            ++n;
            // Column 5 holds the service id; column 4 is a fraction of a day, turned into a time
            // below.
            const qint64 service = read.ColumnInt(5);
            insert.Bind(1, n);
            insert.Bind(2, read.ColumnText(0));
            insert.Bind(3, read.ColumnDouble(1));
            insert.Bind(4, read.ColumnText(2));
            insert.Bind(5, read.ColumnText(3));
            insert.Bind(6, modUtility::DayFractionToTime(read.ColumnDouble(4)));
            insert.Bind(7, service == 0 ? unassigned : serviceName(service));
            if (!insert.Run())
                failStatement(insert);
            // Progress is stepped every kTicketStep rows and at the last row. For 10000 tickets
            // the steps are 4096, 8192 and 10000. Step returning false means the user cancelled.
            if ((n % kTicketStep == 0 || n == total) && !progress.Step(n)) {
                // Cancelled: nothing of this preparation stays, nothing opens.
                tx.Rollback();
                // Outcome{} means not done and no message. tx is already inactive, so prepare
                // skips the commit.
                return Outcome{};
            }
        }
        // A failed read after some inserts throws; prepare then commits the rows written so far.
        if (read.LastFailed())
            failStatement(read);
        return done();
    });
}

bool PrepareErlangData()
{
    return prepare("PrepareErlangData", [](cTransaction&) {
        const QString columns = QStringLiteral(
            "TEL_SESID,TEL_INTIN,TEL_INTOUT,TEL_INTTRANSIT,TEL_SSREGIN,TEL_SSREGOUT,TEL_CAPOV,TEL_REGOV,"
            "TEL_CAP2REGOV,TEL_REG2CAPOV,TEL_OLO2INT,TEL_INT2OLO,TEL_OLOINICX,TEL_OLOOUTICX,TEL_PINTCAP,TEL_PTTINT,"
            "TEL_PTD2INT,TEL_PTNATIN2CAP,TEL_PNAT2NAT,TEL_PCAPINPROV");
        qorModel::Exec(QStringLiteral("DELETE FROM RPTS_ERLANG"));
        // Only checks that the session has any row. The copy below moves all twenty columns
        // unchanged in one INSERT ... SELECT.
        if (!qorModel::SelectRow(QStringLiteral("SELECT TEL_SESID FROM TRAFFICERLANGS WHERE TEL_SESID = ?"),
                                 {session()}))
            return lacking(reportsMsg::kNoErlang);
        qorModel::Exec(QStringLiteral("INSERT INTO RPTS_ERLANG(") + columns + QStringLiteral(") SELECT ") + columns +
                           QStringLiteral(" FROM TRAFFICERLANGS WHERE TEL_SESID = ?"),
                       {session()});
        return done();
    });
}

bool PrepareUnitCostsData()
{
    return prepare("PrepareUnitCostsData", [](cTransaction&) {
        qorModel::Exec(QStringLiteral("DELETE FROM RPTS_UNITCOSTS"));
        const QString received = bound(qorDB::sqlSelectCostReceived, 2);
        const QString unitCost = bound(qorDB::sqlSelectUnitCost, 2);
        // Services 1 to 21.
        for (int s = 1; s <= 21; ++s) {
            QVariantList values{s, serviceName(s)};
            // A service without received costs still gets a row, with its four figures as 0.
            if (const auto row = qorModel::SelectRow(received, {session(), s})) {
                for (int c = 1; c <= 4; ++c) // mean price, mean of the 10 best, minimum, maximum
                    values << stored(figure(row->at(c)), 4);
            } else {
                values << 0.0 << 0.0 << 0.0 << 0.0;
            }
            qorModel::Exec(QStringLiteral("INSERT INTO RPTS_UNITCOSTS(UCR_SERVID,UCR_SERVICE,UCR_MEANPRICE,"
                                          "UCR_MEAN10BEST,UCR_MIN10BEST,UCR_MAX10BEST) VALUES (?,?,?,?,?,?)"),
                           values);
            const auto amount = qorModel::SelectRow(unitCost, {session(), s});
            // Ending here keeps the earlier services' rows, and this service's row without
            // UCR_AMOUNT.
            if (!amount)
                return lacking(reportsMsg::kNoUnitCosts);
            qorModel::Exec(QStringLiteral("UPDATE RPTS_UNITCOSTS SET UCR_AMOUNT = ? WHERE UCR_SERVID = ?"),
                           {stored(figure(amount->at(0)), 4), s});
        }
        return done();
    });
}

bool PrepareCDData()
{
    return prepare("PrepareCDData", [](cTransaction&) {
        // Per-element sums of the unrounded amounts over all services.
        std::array<double, kElementNames> totals{};
        qorModel::Exec(QStringLiteral("DELETE FROM RPTS_COSTDISTRIB"));
        // Service s fills column CM_SERV<s>. Service 1 inserts one row per element, and later
        // services update those rows, e.g. s = 3 sets CM_SERV3.
        for (int s = 1; s <= 16; ++s) {
            const auto row = qorModel::SelectRow(QString::fromLatin1(kCostMatByElement), {s, session()});
            // Missing data for a later service leaves the rows filled only up to the previous
            // service.
            if (!row)
                return lacking(reportsMsg::kNoCostDistribution);
            for (int k = 1; k <= kElementNames; ++k) {
                const double v = figure(row->at(k - 1));
                if (s == 1)
                    qorModel::Exec(QStringLiteral("INSERT INTO RPTS_COSTDISTRIB (CM_CEID,CM_COSTNAME,CM_SERV1) "
                                                  "VALUES (?,?,?)"),
                                   {k, gElementNames.at(k - 1), stored(v, 2)});
                else
                    qorModel::Exec(QStringLiteral("UPDATE RPTS_COSTDISTRIB SET CM_SERV%1 = ? WHERE CM_CEID = ?").arg(s),
                                   {stored(v, 2), k});
                // Rounding only the total: two amounts of 0.004 are each stored as 0.00, but their
                // total 0.008 is stored as 0.01.
                totals[k - 1] += v;
            }
        }
        // The total of the unrounded amounts, rounded once.
        for (int k = 1; k <= kElementNames; ++k)
            qorModel::Exec(QStringLiteral("UPDATE RPTS_COSTDISTRIB SET CM_SERVTOTAL = ? WHERE CM_CEID = ?"),
                           {stored(qorModel::Finite(totals[k - 1]), 2), k});
        return done();
    });
}

bool PrepareAccountancyData()
{
    return prepare("PrepareAccountancyData", [](cTransaction&) {
        // Sums of the first four columns (the three amounts and their total) over elements 1 to 5.
        std::array<double, 4> sums{};
        qorModel::Exec(QStringLiteral("DELETE FROM RPTS_ACCOUNTANCY"));
        const QString insert = QString::fromLatin1(kAccountancyInsert);
        for (int e = 1; e <= 5; ++e) {
            const auto row =
                qorModel::SelectRow(QString::fromLatin1(kAccountancyElement), {session(), qorSession::gAccountancy, e});
            if (!row)
                return lacking(reportsMsg::kNoAccountancy);
            // The rates and periods are numbers here (bound, 2 decimals): the
            // layout formats them, whatever the locale's separators.
            QVariantList values{e, gElementNames.at(e - 1)};
            for (int c = 0; c < 7; ++c) {
                const double v = figure(row->at(c));
                values << stored(v, 2);
                if (c < 4)
                    sums[c] += v;
            }
            qorModel::Exec(insert, values);
        }
        // The total row takes id 6 and the term "lblCITotal1" as its name.
        QVariantList total{6, qorTrans::GetTermValue(gConn, qorModule::gLangID, QStringLiteral("lblCITotal1"), 0)};
        for (double sum : sums)
            total << stored(qorModel::Finite(sum), 2);
        // Rate and periods are not summed; the total row leaves them NULL.
        total << QVariant() << QVariant() << QVariant();
        qorModel::Exec(insert, total);
        return done();
    });
}

bool PrepareTariffData()
{
    return prepare("PrepareTariffData", [](cTransaction&) {
        qorModel::Exec(QStringLiteral("DELETE FROM RPTS_TARIFF"));
        const qorModel::Rows rows = qorModel::Select(QString::fromLatin1(kTariffPL), {session()});
        if (rows.isEmpty())
            return lacking(reportsMsg::kNoTariffs);
        for (const Row& row : rows) {
            // serviceName sends an id outside the service range to Fail.
            const int service = qorModel::Key(row.at(0));
            qorModel::Exec(
                QStringLiteral("INSERT INTO RPTS_TARIFF(TA_SESID,TA_SERVID,TA_SERVICE,TA_AMOUNT,TA_PL) "
                               "VALUES (?,?,?,?,?)"),
                {session(), service, serviceName(service), stored(figure(row.at(1)), 4), stored(figure(row.at(2)), 4)});
        }
        return done();
    });
}

const QStringList& Launchers()
{
    // Built once, in the order of launchers().
    static const QStringList names = [] {
        QStringList out;
        for (const Launcher& l : launchers())
            out << QLatin1String(l.name);
        return out;
    }();
    return names;
}

bool Launch(const QString& launcher)
{
    const QString src = QStringLiteral("qorReport.") + launcher + QStringLiteral("()");
    const Launcher* found = nullptr;
    for (const Launcher& l : launchers())
        if (launcher == QLatin1String(l.name))
            found = &l;
    if (!found) {
        qorErrors::LogError(qorModel::kErrInvalidCall, QStringLiteral("No report is launched by that name."), src);
        return false;
    }
    if (!gConn.Connected()) {
        // The connection is checked before any names are read or tables rebuilt, since both go
        // through gConn.
        qorErrors::LogError(-2147467259, QStringLiteral("The database connection is not open."), src);
        return false;
    }
    // ErlangReport is the only entry that refreshes names after its preparation. The others
    // refresh first, because their preparations write names taken from the lists.
    if (!found->namesAfterPreparation)
        FillPrivArrays();
    // A failed preparation returns before the later FillPrivArrays.
    if (!found->prepare())
        return false;
    if (found->namesAfterPreparation)
        FillPrivArrays();
    return true;
}

} // namespace qorReport
