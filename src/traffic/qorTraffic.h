#pragma once
// qorTraffic: the traffic computations and the ticket-file reading, free of
// widgets. The forms of this library show what these return; nothing here
// shows a message box (progress goes through the user-interaction seam).
//
// Statements run on the shared connection; each operation that writes does
// so in one transaction: it lands whole or leaves the database as it was.
// Ticket statements always name the session as well as the dataset, since a
// dataset number may exist in several sessions (session files, copies).

#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <optional>

namespace qorTraffic {

// --- Call-ticket import ----------------------------------------------------

struct ImportResult {
    enum Outcome {
        Imported,      // every call line stored (possibly none: a header-only file)
        Empty,         // the file holds no line
        BadLine,       // a line does not fit the format; nothing stored
        RowRefused,    // the database refused a line's row by a rule of its own (a
                       // constraint, a trigger); nothing stored
        Cancelled,     // the user cancelled the progress; nothing stored
        FileError,     // the file could not be opened or read; nothing stored
        DatabaseError, // the database could not write (full, read-only, locked): no line is
                       // to blame; nothing stored
    };
    Outcome outcome = Imported;
    qint64 datasetId = 0; // the number the dataset got (or would have got)
    qint64 rows = 0;      // call lines stored
    qint64 totalSeconds = 0;
    // BadLine and RowRefused: the line's number (the header is 1), its text
    // as read, and the statement built for it (empty when it was refused
    // before one could be).
    qint64 lineNumber = 0;
    QString line;
    QString statement;
    // RowRefused: the database's reason.
    QString refusal;
    // Why it failed, for the error log (and the FileError and DatabaseError
    // messages: the database's own reason for the latter).
    QString reason;
};

// Reads a call-ticket file and stores its calls as a new dataset of
// `session`. Lines are read one at a time (UTF-8 when a line is valid UTF-8,
// else Windows-1252; a UTF-8 byte order mark on line 1 is dropped; "\r"
// before the line break is dropped). The first bad line (one that does not
// fit, or holds a control character), a row the database refuses, a write
// the database cannot make, a read error or Cancel stops it and nothing of
// the file stays. The
// dataset number (largest over all sessions plus 1) is taken inside the
// transaction. Progress: the file's bytes.
ImportResult ImportTickets(const QString& path, int session);

// The INSERT text of one call line as it would have been written, quoted and
// with its quotes doubled: what the log shows for a refused row.
QString TicketStatementText(qint64 datasetId, const QString& location, const QString& days, int session,
                            const QString& caller, const QString& receiver, const QString& time);

// --- Datasets and location pairs ---------------------------------------------

// The session's datasets as listed: "<number> - <location>", by number
// (tickets without one first) then location; read without reading the
// tickets, so it comes at once whatever their number.
QStringList DatasetList(int session);
// The dataset number of a list entry: the text up to its first "-", trimmed,
// when that is a whole number.
std::optional<qint64> DatasetNumber(const QString& entry);

// Copies a dataset of the session under a new location name as a new dataset
// (pairs unassigned, capital flags 0). The new number, or nothing (logged
// under `source`) when it failed.
std::optional<qint64> CopyDataset(int session, qint64 dataset, const QString& location, const QString& source);
// Removes a dataset of the session. False (logged) when it failed.
bool DeleteDataset(int session, qint64 dataset, const QString& source);

struct LocationPair {
    QString caller;
    QString receiver;
    QString service; // the service's name in the language, empty when unassigned
};
// The dataset's pairs, by caller and receiver, at most `maxRows`; `ok` false
// (logged) when the query failed.
QList<LocationPair> DatasetPairs(int session, qint64 dataset, int langId, int maxRows, bool* ok, const QString& source);

struct PairState {
    bool sourceInCapital = false;
    bool destinationInCapital = false;
    int service = 0; // 0: not assigned
};
// The flags and service of a pair (read from its first ticket).
std::optional<PairState> ReadPair(int session, qint64 dataset, const QString& caller, const QString& receiver,
                                  const QString& source);
// Gives every ticket of a pair the service and the capital flags.
bool AssignPair(int session, qint64 dataset, const QString& caller, const QString& receiver, const PairState& state,
                const QString& source);

// --- Traffic count -----------------------------------------------------------

struct CountResult {
    enum Outcome { Counted, BadDuration, DatabaseError };
    Outcome outcome = Counted;
    // BadDuration: the first dataset whose counted tickets have no number of
    // days above 0, as listed ("12 - Capital").
    QString dataset;
    QString reason;
    // Counted: the yearly minutes stored, by service (index 1 to 16).
    std::array<double, 17> amounts{};
};
// Counts the session's assigned tickets of every dataset into yearly minutes
// per service and rewrites the session's method-1 traffic rows (a row for
// every service below 17, 4 decimals, equivalent traffic 0). On failure the
// old rows stay. The valid-unit-costs flag is cleared when the session's
// method is 1.
CountResult CountTraffic(int session);

// --- Traffic volumes ---------------------------------------------------------

// Rewrites traffic rows of `method` of the session: the rows of the services
// in `amounts` (service -> amount), or with `wholeMethod` every row of the
// method, are deleted, then one row per service of `amounts` is written with
// equivalent traffic 0 (recomputed later). Runs inside the caller's guard and
// transaction: a refused statement throws qorModel's Failure.
void ReplaceTrafficVolumes(int session, int method, const QMap<int, double>& amounts, bool wholeMethod);

// --- Normalisation -----------------------------------------------------------

struct NormaliseResult {
    enum Outcome { Normalised, BothZero, NoReference, ReferenceZero, Failed };
    Outcome outcome = Normalised;
    int referenceService = 0;
    float factor = 0;
};
// Scales the session's traffic of `method` so that the reference service has
// the real figure: service 3 with the international figure when it is not 0
// and `international` is chosen, else service 13 with the national figure.
// Values are single precision, as the real figures are kept. The two updates,
// the equivalent traffic and the two figures of the session are written in
// one transaction.
NormaliseResult Normalise(int session, int method, float realInternational, float realNational, bool international);

// --- Erlang matrix -----------------------------------------------------------

// The 19 inputs by the form's index (1 to 19; index 0 unused).
enum ErlangField {
    IntIn = 1,
    IntOut,
    IntTransit,
    SregIn,
    SregOut,
    CapOv,
    RegOv,
    Cap2RegOv,
    Reg2CapOv,
    Olo2Int,
    Int2Olo,
    OloInIcx,
    OloOutIcx,
    PIntCap,
    PTtInt,
    PTd2Int,
    PTNatIn2Cap,
    PNat2Nat,
    PCapInProv
};
inline constexpr int kErlangFields = 19;
using ErlangInputs = std::array<double, kErlangFields + 1>;
// What each index is: its column of TRAFFICERLANGS, the form's control, and
// whether it is a percentage (a numeric box) or a measure in erlangs.
struct ErlangFieldInfo {
    const char* column;
    const char* control;
    bool percentage;
};
// The field of an index from 1 to 19.
const ErlangFieldInfo& ErlangField(int index);
// The volumes of services 1 to 16 (index 0 unused), in erlangs, unrounded.
std::array<double, 17> ErlangVolumes(const ErlangInputs& in);

// --- Commercial data ---------------------------------------------------------

struct CommercialInputs {
    double natOut = 0, intOut = 0, turnover = 0;
    double percInt = 0, percDom = 0, percUrb = 0; // percent
    double norUrb = 0, redUrb = 0, norInterurb = 0, redInterurb = 0;
    double norOther = 0, redOther = 0, norInt = 0, redInt = 0;
};
struct CommercialResult {
    double intRevenue = 0, natOutRevenue = 0, domRevenue = 0;
    double normalDomPrice = 0, reducedDomPrice = 0, meanDomPrice = 0;
    double urban = 0, interurban = 0; // 0 when the mean domestic price is 0
};
CommercialResult CommercialVolumes(const CommercialInputs& in);

// --- Mean international prices -----------------------------------------------

struct PriceRow {
    double normal = 0, reduced = 0, trafficIn = 0, trafficOut = 0, rateIn = 0, rateOut = 0;
    int service = 0; // 3 or 5
};
struct MeanPricesResult {
    bool noTraffic = false; // rows exist but their traffic adds up to 0
    double normal = 0, reduced = 0;
    double in3 = 0, out3 = 0, in5 = 0, out5 = 0;
};
// The traffic-weighted means of the evaluation rows; `percNormal` is the
// share (percent) of international traffic at normal price, `rate` the
// exchange rate that turns the settlement rates into the local currency. A
// service without rows, or whose incoming or outgoing traffic adds up to 0,
// gives 0 for that mean.
MeanPricesResult MeanPrices(const QList<PriceRow>& rows, double percNormal, double rate);

} // namespace qorTraffic
