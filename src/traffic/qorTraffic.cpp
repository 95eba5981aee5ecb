/*
 * Holds the data side of the traffic methods: ticket import, upkeep of datasets and location
 * pairs, the count of tickets into yearly volumes, and normalisation. It also holds the
 * database-free arithmetic of the Erlang matrix, commercial data and mean international prices.
 * ImportTickets streams a file through LineReader and the qorTicketLine checks into one prepared
 * INSERT inside one transaction. CountTraffic then sums the session's assigned tickets into
 * TRAFFICVOLUME rows through ReplaceTrafficVolumes, and Normalise rescales those rows to a real
 * figure. Most database routines run their work inside Guarded and turn its boolean result into
 * outcome codes.
 */
#include "qorTraffic.h"

#include "cConn.h"
#include "cStatement.h"
#include "cp1252.h"
#include "modUtility.h"
#include "qorDB.h"
#include "qorErrors.h"
#include "qorModule.h"
#include "qorModule_support.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorTicketSets.h"
#include "qorTicketLine.h"
#include "qorTrans.h"
#include "qorUI.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <cstring>
#include <vector>

using namespace qorModel;

namespace qorTraffic {

namespace {

// --- Reading a file line by line -------------------------------------------------

// Lines of a file without their line ends, through one buffer that is reused
// from line to line: memory does not grow with the file.
class LineReader {
public:
    // A one-megabyte buffer, far longer than a line may be, so a whole line up to kMaxLineBytes
    // always fits after fill moves the partial line to the front.
    explicit LineReader(QFile& file) : m_file(file), m_buf(kChunk) {}

    // The next line (valid until the next call); false at the end of the
    // file or on a read error (Failed()). A line longer than kMaxLineBytes
    // comes back cut to that length with `tooLong` set.
    bool Next(std::string_view& line, bool& tooLong)
    {
        tooLong = false;
        for (;;) {
            const char* begin = m_buf.data() + m_begin;
            const size_t pending = m_end - m_begin;
            // A complete line in the buffer is handed out at once; the next call starts after its
            // line feed.
            if (const void* nl = std::memchr(begin, '\n', pending)) {
                const size_t len = size_t(static_cast<const char*>(nl) - begin);
                m_begin += len + 1;
                return take(std::string_view(begin, len), line, tooLong);
            }
            // The +1 leaves room for a line of exactly kMaxLineBytes bytes followed by "\r", which
            // take still accepts.
            if (pending > size_t(kMaxLineBytes) + 1) {
                // No line break within reach: the line is too long, whatever
                // follows.
                m_begin = m_end;
                m_eof = true; // nothing more is read after a refused line
                line = std::string_view(begin, kMaxLineBytes);
                tooLong = true;
                return true;
            }
            // Bytes after the last line feed form a final line without an end; an empty remainder
            // ends the file.
            if (m_eof) {
                if (pending == 0)
                    return false;
                m_begin = m_end;
                return take(std::string_view(begin, pending), line, tooLong);
            }
            // After reading more, the loop runs again and finds a line feed, the length limit or
            // the end.
            fill();
            if (m_failed)
                return false;
        }
    }

    bool Failed() const { return m_failed; }
    // The bytes of the file consumed so far.
    qint64 Consumed() const { return m_read - qint64(m_end - m_begin); }

private:
    static constexpr size_t kChunk = 1 << 20;

    bool take(std::string_view raw, std::string_view& line, bool& tooLong)
    {
        // One trailing "\r" is dropped, so CRLF and LF files read alike. A lone "\r" inside a line
        // stays, and HasControl refuses it.
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        // A line that ended inside the buffer may still be too long: it is cut to the limit and
        // flagged.
        if (raw.size() > size_t(kMaxLineBytes)) {
            raw = raw.substr(0, kMaxLineBytes);
            tooLong = true;
        }
        line = raw;
        return true;
    }

    void fill()
    {
        // The partial line moves to the front; the rest of the buffer is read.
        const size_t pending = m_end - m_begin;
        // Example: 300 bytes of an unfinished line at offset 1,048,276 move to offset 0, and the
        // read then fills the remaining 1,048,276 bytes.
        if (m_begin > 0 && pending > 0)
            std::memmove(m_buf.data(), m_buf.data() + m_begin, pending);
        m_begin = 0;
        m_end = pending;
        const qint64 n = m_file.read(m_buf.data() + m_end, qint64(m_buf.size() - m_end));
        if (n < 0) {
            m_failed = true;
            return;
        }
        // A read of zero bytes marks the end; Next then hands out whatever is left.
        if (n == 0)
            m_eof = true;
        m_end += size_t(n);
        // m_read counts every byte read; Consumed subtracts the bytes still waiting in the buffer
        // to give the progress position.
        m_read += n;
    }

    QFile& m_file;
    std::vector<char> m_buf;
    size_t m_begin = 0;
    size_t m_end = 0;
    qint64 m_read = 0;
    bool m_eof = false;
    bool m_failed = false;
};

QString decode(std::string_view bytes, bool utf8)
{
    // Each line is decoded in its own encoding: UTF-8 when it is valid UTF-8, Windows-1252
    // otherwise.
    return utf8 ? QString::fromUtf8(bytes.data(), qsizetype(bytes.size()))
                : cp1252::Decode(bytes.data(), qsizetype(bytes.size()));
}

// A line refused for a control character, as the log shows it: each C0
// character and DEL by its picture (U+2400 on), a C1 character as U+FFFD,
// so that the log shows where it was and stays text.
QString withVisibleControls(QString text)
{
    // Example: a tab (U+0009) becomes U+2409 and DEL becomes U+2421, the Unicode control pictures.
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20)
            c = QChar(char16_t(0x2400 + u));
        else if (u == 0x7F)
            c = QChar(char16_t(0x2421));
        else if (u >= 0x80 && u < 0xA0)
            c = QChar(char16_t(0xFFFD));
    }
    return text;
}

QString quoted(const QString& text)
{
    QString t = text;
    // Doubling the quotes makes an SQL literal: O'Hara becomes 'O''Hara'.
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

const QString kInsertTicket = QStringLiteral(
    "INSERT INTO TRAFFICTICKETS (TT_DATASETID,TT_CURLOC,TT_DURATION,TT_SESID,TT_CALLERLOC,TT_RECEIVLOC,TT_TIME) "
    "VALUES (?,?,?,?,?,?,?)");

// How many lines are stored between two reports of progress.
constexpr int kLinesPerStep = 1024;

} // namespace

QString TicketStatementText(qint64 datasetId, const QString& location, const QString& days, int session,
                            const QString& caller, const QString& receiver, const QString& time)
{
    // The statement text is built for the log only, with the values written in. The days go in
    // unquoted as the header's text, for example 7.5.
    return QStringLiteral("INSERT INTO TRAFFICTICKETS (TT_DATASETID, TT_CURLOC,TT_DURATION,TT_SESID,TT_CALLERLOC,"
                          "TT_RECEIVLOC,TT_TIME)  VALUES (") +
           QString::number(datasetId) + QLatin1Char(',') + quoted(location) + QLatin1Char(',') + days +
           QLatin1Char(',') + QString::number(session) + QLatin1Char(',') + quoted(caller) + QLatin1Char(',') +
           quoted(receiver) + QLatin1Char(',') + quoted(time) + QLatin1Char(')');
}

ImportResult ImportTickets(const QString& path, int session)
{
    ImportResult r;
    auto fileError = [&r](const QString& why) {
        r.outcome = ImportResult::FileError;
        // An empty error string from Qt is replaced, so the message never lacks a reason.
        r.reason = why.isEmpty() ? QStringLiteral("The file cannot be read.") : why;
        return r;
    };
    auto badLine = [&r, &path](qint64 number, const QString& text, const QString& why) {
        r.outcome = ImportResult::BadLine;
        r.lineNumber = number;
        r.line = text;
        r.reason = QStringLiteral("%1, line %2: %3").arg(QDir::toNativeSeparators(path)).arg(number).arg(why);
        return r;
    };
    // Stored as it stands, a control character would make a name that reads
    // like another (a NUL even cuts the text where it is read back).
    auto controlLine = [&badLine](qint64 number, std::string_view line, bool utf8) {
        return badLine(number, withVisibleControls(decode(line, utf8)),
                       QStringLiteral("the line holds a control character."));
    };

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fileError(file.errorString());
    LineReader reader(file);

    // Line 1: the location and the number of days the sample covers.
    std::string_view line;
    bool tooLong = false;
    if (!reader.Next(line, tooLong)) {
        if (reader.Failed())
            return fileError(file.errorString());
        r.outcome = ImportResult::Empty;
        return r;
    }
    if (line.substr(0, kUtf8Bom.size()) == kUtf8Bom)
        line.remove_prefix(kUtf8Bom.size());
    // The header's encoding is judged on the header line alone, before the length and control
    // checks, so the log shows the line decoded correctly.
    const bool headerUtf8 = IsUtf8(line);
    if (tooLong)
        return badLine(1, decode(line, headerUtf8),
                       QStringLiteral("the line is longer than %1 bytes.").arg(kMaxLineBytes));
    if (HasControl(line, headerUtf8))
        return controlLine(1, line, headerUtf8);
    LineSplitter split;
    // Pieces beyond the second are allowed in the header and ignored.
    if (split.Split(line) < 2)
        return badLine(1, decode(line, headerUtf8), QStringLiteral("the header holds no location and number of days."));
    double days = 0;
    if (!ParseDays(split.Piece(1), &days))
        return badLine(1, decode(line, headerUtf8), QStringLiteral("the number of days is not a number above 0."));
    // The location and the days text are decoded once and reused for every row and for the log
    // statement.
    const QString location = decode(split.Piece(0), headerUtf8);
    const QString daysText = decode(split.Piece(1), headerUtf8);

    // Everything of the file lands in one transaction, or nothing does.
    cQuietScope quiet(gConn);
    cTransaction tx;
    if (!tx.IsActive()) {
        r.outcome = ImportResult::DatabaseError;
        r.reason = tx.LastError();
        return r;
    }
    // The text NextID gives must parse as an integer; otherwise the import ends before any row is
    // stored.
    const QString next = modUtility::NextID(gConn, QStringLiteral("TRAFFICTICKETS"), QStringLiteral("TT_DATASETID"));
    bool idOk = false;
    r.datasetId = next.toLongLong(&idOk);
    cStatement ins(gConn, kInsertTicket);
    if (!idOk || !ins.IsValid()) {
        r.outcome = ImportResult::DatabaseError;
        r.reason = idOk ? ins.LastError().description : gConn.LastError().description;
        return r;
    }
    // Columns 1 to 4 are the same for every row and are bound once; columns 5 to 7 are bound again
    // for each line.
    ins.Bind(1, r.datasetId);
    ins.Bind(2, location);
    // The days go in as the parsed double, not as the header text.
    ins.Bind(3, days);
    ins.Bind(4, qint64(session));

    qorUI::ProgressScope progress(
        QString(), qorTrans::GetTermValue(gConn, qorModule::gLangID, QStringLiteral("txtTAProgress"), 0), file.size());
    qint64 number = 1;
    int sinceStep = 0;
    while (reader.Next(line, tooLong)) {
        ++number;
        // Each line judges its own encoding, so one file may mix UTF-8 and Windows-1252 lines; a
        // pure ASCII line counts as UTF-8.
        const bool utf8 = IsUtf8(line);
        if (tooLong)
            return badLine(number, decode(line, utf8),
                           QStringLiteral("the line is longer than %1 bytes.").arg(kMaxLineBytes));
        if (HasControl(line, utf8))
            return controlLine(number, line, utf8);
        // A fourth piece or more is ignored; only caller, receiver and time are read.
        if (split.Split(line) < 3)
            return badLine(number, decode(line, utf8), QStringLiteral("the line holds fewer than three pieces."));
        const long seconds = CallSeconds(split.Piece(2));
        if (seconds < 0)
            return badLine(number, decode(line, utf8),
                           QStringLiteral("\"%1\" is not a call time (minutes:seconds, less than a day).")
                               .arg(decode(split.Piece(2), utf8)));
        // A UTF-8 line's pieces are bound straight from the buffer's bytes, without a QString per
        // piece. Run uses them before the next reader.Next replaces the buffer's content.
        if (utf8) {
            ins.BindUtf8(5, split.Piece(0).data(), int(split.Piece(0).size()));
            ins.BindUtf8(6, split.Piece(1).data(), int(split.Piece(1).size()));
        } else {
            ins.Bind(5, decode(split.Piece(0), false));
            ins.Bind(6, decode(split.Piece(1), false));
        }
        // The length is stored as a fraction of a day: 187 seconds become 187 / 86400 ≈ 0.002164.
        ins.Bind(7, double(seconds) / double(kSecondsPerDay));
        if (!ins.Run()) {
            // A full disk or a file that cannot be written is no fault of
            // the line: only a row refused for its values names it.
            if (!qorErrors::IsDataRefusal(ins.LastError().number)) {
                r.outcome = ImportResult::DatabaseError;
                r.reason = ins.LastError().description;
                return r;
            }
            // Called for its line number, line text and reason; its outcome is then replaced by
            // RowRefused.
            badLine(number, decode(line, utf8),
                    QStringLiteral("the database refused the row: ") + ins.LastError().description);
            // A rule of the database, not the line's reading: its own reason.
            r.outcome = ImportResult::RowRefused;
            r.refusal = ins.LastError().description;
            // The statement rebuilds the refused row's values, with the time piece turned back
            // into a time text by MinutesToTime.
            r.statement = TicketStatementText(r.datasetId, location, daysText, session, decode(split.Piece(0), utf8),
                                              decode(split.Piece(1), utf8),
                                              modUtility::MinutesToTime(decode(split.Piece(2), utf8)));
            return r;
        }
        ++r.rows;
        r.totalSeconds += seconds;
        // Progress is reported every 1024 stored rows, in bytes consumed against file.size() as
        // the total.
        if (++sinceStep == kLinesPerStep) {
            sinceStep = 0;
            // A cancel in the progress dialog returns before the Commit.
            if (!progress.Step(reader.Consumed())) {
                r.outcome = ImportResult::Cancelled;
                return r;
            }
        }
    }
    // A read error ends the loop just as the end of the file does; it is told apart here, before
    // the Commit.
    if (reader.Failed())
        return fileError(file.errorString());
    // This last step brings the bar to the end. Its cancel result is ignored once every line is
    // stored.
    progress.Step(reader.Consumed());
    if (!tx.Commit()) {
        r.outcome = ImportResult::DatabaseError;
        r.reason = tx.LastError();
        return r;
    }
    r.outcome = ImportResult::Imported;
    return r;
}

// --- Datasets and pairs ------------------------------------------------------------

QStringList DatasetList(int session)
{
    QStringList out;
    Guarded(QStringLiteral("qorTraffic.DatasetList([integer])"), [&] {
        // Seeks from one data set to the next: the list opens at once
        // however many tickets the session holds.
        QList<qorTicketSets::Dataset> sets;
        ErrInfo error;
        if (!qorTicketSets::SessionDatasets(gConn, session, sets, &error))
            Fail(error.number, error.description);
        // Each entry reads "id - location", the form that DatasetNumber reads back.
        for (const qorTicketSets::Dataset& d : std::as_const(sets))
            out << d.id.toString() + QStringLiteral(" - ") + d.location.toString();
        return true;
    });
    return out;
}

std::optional<qint64> DatasetNumber(const QString& entry)
{
    // Only the text before the first "-" counts, so a location holding "-" does no harm: "12 -
    // North-East" gives 12.
    const QString number = entry.section(QLatin1Char('-'), 0, 0).trimmed();
    if (number.isEmpty())
        return std::nullopt;
    // Only digits are accepted, so a sign or a blank inside the number is refused. A number too
    // large for qint64 fails toLongLong and gives nothing.
    for (const QChar c : number)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 n = number.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<qint64> CopyDataset(int session, qint64 dataset, const QString& location, const QString& source)
{
    std::optional<qint64> made;
    Guarded(source, [&] {
        Transaction tx;
        const QString next =
            modUtility::NextID(gConn, QStringLiteral("TRAFFICTICKETS"), QStringLiteral("TT_DATASETID"));
        bool ok = false;
        const qint64 id = next.toLongLong(&ok);
        if (!ok)
            Fail(kErrInvalidNull, QStringLiteral("No dataset number could be taken."));
        // The chosen dataset's rows in this session are copied under the new number and location,
        // keeping duration, caller, receiver and time. Columns not listed, such as the service and
        // the capital flags, are not copied.
        Exec(QStringLiteral("INSERT INTO TRAFFICTICKETS (TT_DATASETID, TT_CURLOC,TT_DURATION,TT_SESID,TT_CALLERLOC,"
                            "TT_RECEIVLOC,TT_TIME) SELECT ?, ?, TT_DURATION, TT_SESID, TT_CALLERLOC, TT_RECEIVLOC, "
                            "TT_TIME FROM TRAFFICTICKETS WHERE TT_DATASETID = ? AND TT_SESID = ?"),
             {id, location, dataset, session});
        tx.Commit();
        // Set only after the commit line, so the caller gets a number only for a copy that got
        // that far.
        made = id;
        return true;
    });
    return made;
}

bool DeleteDataset(int session, qint64 dataset, const QString& source)
{
    return Guarded(source, [&] {
        // Only this session's rows of the dataset are deleted; the same number in another session
        // is left.
        Exec(QStringLiteral("DELETE FROM TRAFFICTICKETS WHERE TT_DATASETID = ? AND TT_SESID = ?"), {dataset, session});
        return true;
    });
}

QList<LocationPair> DatasetPairs(int session, qint64 dataset, int langId, int maxRows, bool* ok, const QString& source)
{
    QList<LocationPair> out;
    const bool done = Guarded(source, [&] {
        // Assigned pairs carry their service name; unassigned ones (service 0) carry an empty
        // name. ORDER BY 1, 2 sorts by caller, then receiver, and LIMIT caps the list at maxRows.
        // The text has five placeholders of its own, so langId, bound first, fills the one that
        // the NameSql expression in the select list supplies.
        const Rows rows = Select(
            QStringLiteral("SELECT DISTINCT T.TT_CALLERLOC, T.TT_RECEIVLOC, %1 FROM TRAFFICTICKETS T "
                           "INNER JOIN SERVICE S ON T.TT_SERVID = S.SR_ID "
                           "WHERE T.TT_DATASETID = ? AND T.TT_SESID = ? AND T.TT_SERVID <> 0 "
                           "UNION SELECT DISTINCT TT_CALLERLOC, TT_RECEIVLOC, '' FROM TRAFFICTICKETS "
                           "WHERE TT_DATASETID = ? AND TT_SESID = ? AND TT_SERVID = 0 ORDER BY 1, 2 LIMIT ?")
                .arg(qorTrans::NameSql(QStringLiteral("S.SR_TERMID"))),
            {langId, dataset, session, dataset, session, maxRows});
        for (const Row& row : rows)
            out << LocationPair{row.at(0).toString(), row.at(1).toString(), row.at(2).toString()};
        return true;
    });
    // ok tells a failed query apart from a dataset without pairs.
    if (ok)
        *ok = done;
    return out;
}

std::optional<PairState> ReadPair(int session, qint64 dataset, const QString& caller, const QString& receiver,
                                  const QString& source)
{
    std::optional<PairState> state;
    Guarded(source, [&] {
        // The first ticket of the pair stands for the whole pair, since AssignPair gives every
        // ticket of a pair the same values.
        const auto row = SelectRow(QStringLiteral("SELECT TT_CAP_CALLER, TT_CAP_CALLED, TT_SERVID FROM TRAFFICTICKETS "
                                                  "WHERE TT_DATASETID = ? AND TT_SESID = ? AND TT_CALLERLOC = ? "
                                                  "AND TT_RECEIVLOC = ? LIMIT 1"),
                                   {dataset, session, caller, receiver});
        // No row gives no state; any nonzero flag reads as true.
        if (row)
            state = PairState{row->at(0).toInt() != 0, row->at(1).toInt() != 0, row->at(2).toInt()};
        return true;
    });
    return state;
}

bool AssignPair(int session, qint64 dataset, const QString& caller, const QString& receiver, const PairState& state,
                const QString& source)
{
    return Guarded(source, [&] {
        // Every ticket of the pair in this dataset and session gets the flags, as 1 or 0, and the
        // service at once.
        Exec(QStringLiteral("UPDATE TRAFFICTICKETS SET TT_CAP_CALLER = ?, TT_CAP_CALLED = ?, TT_SERVID = ? "
                            "WHERE TT_DATASETID = ? AND TT_SESID = ? AND TT_CALLERLOC = ? AND TT_RECEIVLOC = ?"),
             {state.sourceInCapital ? 1 : 0, state.destinationInCapital ? 1 : 0, state.service, dataset, session,
              caller, receiver});
        return true;
    });
}

// --- Count -------------------------------------------------------------------------

CountResult CountTraffic(int session)
{
    CountResult r;
    const QString source = QStringLiteral("frmTA.CountTraffic()");
    const bool done = Guarded(source, &r.reason, [&] {
        // Service ids below 17 from SERVICE are the ones that get a volume row.
        const Rows services = Select(QStringLiteral("SELECT SR_ID FROM SERVICE WHERE SR_ID < 17 ORDER BY SR_ID"));
        // One pass over the session's assigned tickets: the days of each
        // ticket's dataset divide its length; a ticket whose dataset has no
        // days above 0 would be dropped by the division, so it is counted.
        const Rows sums = Select(QStringLiteral("SELECT TT_SERVID, SUM(TT_TIME / TT_DURATION), "
                                                "SUM(CASE WHEN TT_DURATION > 0 THEN 0 ELSE 1 END) FROM TRAFFICTICKETS "
                                                "WHERE TT_SESID = ? AND TT_SERVID BETWEEN 1 AND 16 GROUP BY TT_SERVID"),
                                 {session});
        // Indexed by service id. Index 0 stays unused, and a service without tickets keeps 0.
        std::array<double, 17> perDay{};
        qint64 bad = 0;
        for (const Row& row : sums) {
            bad += row.at(2).toLongLong();
            // Each row's sum is the days of calls per observed day for that service.
            if (!row.at(1).isNull())
                perDay[size_t(Key(row.at(0)))] = Num(row.at(1));
        }
        if (bad > 0) {
            const auto first =
                SelectRow(QStringLiteral("SELECT TT_DATASETID, TT_CURLOC FROM TRAFFICTICKETS WHERE TT_SESID = ? "
                                         "AND TT_SERVID BETWEEN 1 AND 16 AND (TT_DURATION IS NULL OR TT_DURATION <= 0) "
                                         "ORDER BY TT_DATASETID LIMIT 1"),
                          {session});
            // The dataset with the lowest number is named. The lambda returns false, so done is
            // false, and this outcome is kept below.
            r.outcome = CountResult::BadDuration;
            if (first)
                r.dataset = first->at(0).toString() + QStringLiteral(" - ") + first->at(1).toString();
            // Its location came from a file, of any length.
            r.reason = QStringLiteral("The dataset %1 has tickets without a number of days above 0.")
                           .arg(qorErrors::LogText(r.dataset, u"", u""));
            return false;
        }
        QMap<int, double> amounts;
        for (const Row& row : services) {
            const int s = Key(row.at(0));
            // Days per day times 1440 minutes times 365 days gives yearly minutes. Example: one
            // ticket of 187 s in a 7-day dataset gives 187 / 86400 / 7 × 1440 × 365 ≈ 162.51,
            // rounded half-even to four decimals.
            const double amount = modUtility::RoundHalfEven(Finite(perDay[size_t(s)] * 1440.0 * 365.0), 4);
            amounts.insert(s, amount);
            r.amounts[size_t(s)] = amount;
        }
        Transaction tx;
        // With wholeMethod true, every method-1 volume row of the session is deleted before the
        // new amounts go in.
        ReplaceTrafficVolumes(session, 1, amounts, true);
        tx.Commit();
        return true;
    });
    if (!done) {
        if (r.outcome != CountResult::BadDuration)
            r.outcome = CountResult::DatabaseError;
        return r;
    }
    // setValidUC(0) is called only when the counted session is the current one and uses method 1.
    if (qorSession::gTrafficMethod == 1 && session == qorSession::gSessionID)
        qorSession::setValidUC(0);
    r.outcome = CountResult::Counted;
    return r;
}

// --- Traffic volumes ---------------------------------------------------------------

void ReplaceTrafficVolumes(int session, int method, const QMap<int, double>& amounts, bool wholeMethod)
{
    const QString sid = QString::number(session);
    const QString m = QString::number(method);
    const QString n = QStringLiteral("N");
    // The delete statement comes from a template filled with the session and method numbers.
    QString del = qorDB::QueryParam(qorDB::sqlDeleteTrafficVolume, sid, n, m, n);
    // With wholeMethod false, only the services present in amounts are deleted, and an empty map
    // changes nothing. With wholeMethod true, an empty map still empties the method.
    if (!wholeMethod) {
        if (amounts.isEmpty())
            return;
        QStringList services;
        for (auto it = amounts.cbegin(); it != amounts.cend(); ++it)
            services << QString::number(it.key());
        del += QStringLiteral(" AND TV_SERVID IN (%1)").arg(services.join(QLatin1Char(',')));
    }
    Exec(del);
    // One insert per service, in ascending service order, with the amount bound as the template's
    // last value.
    for (auto it = amounts.cbegin(); it != amounts.cend(); ++it)
        Exec(qorDB::QueryParam(qorDB::sqlInsertTrafficVolume, sid, n, m, n, QString::number(it.key()), n) +
                 QStringLiteral("?,0)"),
             {it.value()});
}

// --- Normalisation -----------------------------------------------------------------

namespace {

// A single-precision value as SQL receives it: at most seven significant
// digits.
double single(float value)
{
    // Example: 0.1f reaches double as 0.100000001490116, but its seven-digit text is 0.1, the
    // value SQL is given.
    return QString::number(double(value), 'g', 7).toDouble();
}

} // namespace

NormaliseResult Normalise(int session, int method, float realInternational, float realNational, bool international)
{
    NormaliseResult r;
    // With both figures 0 there is nothing to scale to.
    if (realInternational == 0.0f && realNational == 0.0f) {
        r.outcome = NormaliseResult::BothZero;
        return r;
    }
    // International is the reference only when it is chosen and not 0; otherwise service 13 is
    // used with the national figure. Example: international chosen but 0, with national 600000,
    // gives service 13 and 600000.
    const bool useInt = realInternational != 0.0f && international;
    r.referenceService = useInt ? 3 : 13;
    const float real = useInt ? realInternational : realNational;
    const QString source = QStringLiteral("frmTAN.cmdTANOK_Click()");
    const bool done = Guarded(source, [&] {
        const auto row = SelectRow(QStringLiteral("SELECT TV_SERVID, TV_AMOUNT FROM TRAFFICVOLUME WHERE TV_SESID = ? "
                                                  "AND TV_METHOD = ? AND TV_SERVID = ?"),
                                   {session, method, r.referenceService});
        if (!row) {
            r.outcome = NormaliseResult::NoReference;
            return true;
        }
        const float counted = float(Num(row->at(1)));
        // A counted 0 would make the factor infinite.
        if (counted == 0.0f) {
            r.outcome = NormaliseResult::ReferenceZero;
            return true;
        }
        // Example: counted 500000 and real 600000 give the factor 1.2. The reference row is set to
        // 600000, and the method's other services are scaled by 1.2.
        r.factor = real / counted;
        const QString sid = QString::number(session);
        const QString m = QString::number(method);
        const QString n = QStringLiteral("N");
        Transaction tx;
        Exec(qorDB::QueryParam(qorDB::sqlSetTrafficVolume, QStringLiteral("?"), n, sid, n, m, n) +
                 QString::number(r.referenceService),
             {single(real)});
        Exec(qorDB::QueryParam(qorDB::sqlScaleOtherTrafficVolumes, QStringLiteral("?"), n, sid, n, m, n) +
                 QString::number(r.referenceService),
             {single(r.factor)});
        // Equivalent traffic is recomputed inside the same transaction, after the rescaling. If it
        // fails, Fail is reached before the Commit.
        if (!qorModule::ComputeEquivalentTraffic(method, -1))
            Fail(kErrInvalidCall, QStringLiteral("The equivalent traffic could not be computed."));
        // The session keeps both figures in whole units, from the same
        // seven-digit text the service rows received.
        const double storedInt = single(realInternational);
        const double storedNat = single(realNational);
        qorSession::setNormInt(modUtility::NumberText(storedInt));
        qorSession::setNormNat(modUtility::NumberText(storedNat));
        // Reading back checks that the session holds each figure rounded half-even to whole units.
        if (qorSession::GetNormInt() != modUtility::RoundHalfEven(storedInt, 0) ||
            qorSession::GetNormNat() != modUtility::RoundHalfEven(storedNat, 0))
            Fail(kErrInvalidCall, QStringLiteral("The real traffic figures could not be stored with the session."));
        tx.Commit();
        r.outcome = NormaliseResult::Normalised;
        return true;
    });
    if (!done)
        r.outcome = NormaliseResult::Failed;
    return r;
}

// --- Erlang matrix -----------------------------------------------------------------

const ErlangFieldInfo& ErlangField(int index)
{
    // Index 0 is an empty entry, returned for any index outside 1 to kErlangFields. The six
    // entries with TEL_P names carry true.
    static const ErlangFieldInfo fields[kErlangFields + 1] = {
        {nullptr, nullptr, false},
        {"TEL_INTIN", "txtERLIntIn", false},
        {"TEL_INTOUT", "txtERLIntOut", false},
        {"TEL_INTTRANSIT", "txtERLIntTra", false},
        {"TEL_SSREGIN", "txtERLSregIn", false},
        {"TEL_SSREGOUT", "txtERLSregOut", false},
        {"TEL_CAPOV", "txtERLCapOv", false},
        {"TEL_REGOV", "txtERLRegOv", false},
        {"TEL_CAP2REGOV", "txtERLCap2Reg", false},
        {"TEL_REG2CAPOV", "txtERLReg2Cap", false},
        {"TEL_OLO2INT", "txtERLLoc2Int", false},
        {"TEL_INT2OLO", "txtERLInt2Loc", false},
        {"TEL_OLOINICX", "txtERLLocInIcx", false},
        {"TEL_OLOOUTICX", "txtERLLocOutIcx", false},
        {"TEL_PINTCAP", "jexERLP3", true},
        {"TEL_PTTINT", "jexERLP1", true},
        {"TEL_PTD2INT", "jexERLP2", true},
        {"TEL_PTNATIN2CAP", "jexERLP4", true},
        {"TEL_PNAT2NAT", "jexERLP5", true},
        {"TEL_PCAPINPROV", "jexERLP6", true},
    };
    return fields[index >= 1 && index <= kErlangFields ? index : 0];
}

std::array<double, 17> ErlangVolumes(const ErlangInputs& v)
{
    const double intIn = v[IntIn], intOut = v[IntOut], transit = v[IntTransit];
    const double sregIn = v[SregIn], sregOut = v[SregOut], capOv = v[CapOv], regOv = v[RegOv];
    const double cap2Reg = v[Cap2RegOv], reg2Cap = v[Reg2CapOv], olo2Int = v[Olo2Int], int2Olo = v[Int2Olo];
    const double oloIn = v[OloInIcx], oloOut = v[OloOutIcx];
    // The six percentage inputs become fractions: 40 gives 0.4.
    const double a = v[PTtInt] / 100.0, b = v[PTd2Int] / 100.0, c = v[PIntCap] / 100.0;
    const double d = v[PTNatIn2Cap] / 100.0, e = v[PNat2Nat] / 100.0, f = v[PCapInProv] / 100.0;

    // The net figures take transit and the int2Olo or olo2Int input out of the international and
    // sreg sums.
    const double inNet = intIn + sregIn - transit - int2Olo;
    const double outNet = intOut + sregOut - transit - olo2Int;
    const double inCap = inNet * c;
    const double inReg = inNet * (1 - c);
    const double outReg = outNet * (1 - c);
    const double capIn = inCap + oloIn * d + reg2Cap * f;
    const double regIn = inNet + reg2Cap + oloIn - capIn;
    const double capOut = outNet + cap2Reg + oloOut - regIn;
    const double natA = intIn - oloIn * d - intIn * e;
    const double natB = oloOut - intIn * e - oloOut * d - int2Olo;
    const double rest = regIn - intIn * e - natA - natB - inCap * (1 - c) - outReg;

    std::array<double, 17> s{};
    s[1] = (capOv - capIn - capOut) + (regOv - reg2Cap - cap2Reg);
    s[2] = cap2Reg - natA - inReg + reg2Cap * f + rest;
    // When a share total is zero, both of its split services are set to 0 instead of dividing by
    // zero.
    const bool outZero = intOut + sregOut == 0;
    const bool inZero = intIn + sregIn == 0;
    // Example: intOut 30, sregOut 10 and outNet 20 give s[3] = 15 and s[5] = 5.
    s[3] = outZero ? 0 : outNet * intOut / (intOut + sregOut);
    s[4] = inZero ? 0 : inNet * intIn / (intIn + sregIn);
    s[5] = outZero ? 0 : outNet - s[3];
    s[6] = inZero ? 0 : inNet - s[4];
    // The four transit services split transit by a and b and sum back to it: transit 100, a 0.6
    // and b 0.5 give 30, 30, 20 and 20.
    s[7] = transit * a * b;
    s[8] = transit * a * (1 - b);
    s[9] = transit * (1 - a) * b;
    s[10] = transit * (1 - a) * (1 - b);
    s[11] = (oloIn + natA) * d;
    s[12] = (oloIn + natA) * (1 - d - e);
    s[13] = oloOut - oloIn * e;
    s[14] = oloIn * e;
    s[15] = int2Olo;
    s[16] = olo2Int;
    // Index 0 stays 0; indices 1 to 16 are the service ids.
    return s;
}

// --- Commercial data ---------------------------------------------------------------

CommercialResult CommercialVolumes(const CommercialInputs& in)
{
    const double pInt = in.percInt / 100.0;
    const double pDom = in.percDom / 100.0;
    const double pUrb = in.percUrb / 100.0;
    CommercialResult r;
    // Each revenue mixes the normal and reduced price by its share. Example: pInt 0.7, norInt 2,
    // redInt 1 and intOut 100 give 140 + 30 = 170.
    r.intRevenue = pInt * (in.norInt * in.intOut) + (1 - pInt) * (in.redInt * in.intOut);
    // The national-out revenue splits by the domestic share: there is no
    // share of its own.
    r.natOutRevenue = pDom * (in.norOther * in.natOut) + (1 - pDom) * (in.redOther * in.natOut);
    // Domestic revenue is what the turnover leaves after the two computed revenues.
    r.domRevenue = in.turnover - r.intRevenue - r.natOutRevenue;
    r.normalDomPrice = in.norUrb * pUrb + in.norInterurb * (1 - pUrb);
    r.reducedDomPrice = in.redUrb * pUrb + in.redInterurb * (1 - pUrb);
    r.meanDomPrice = pDom * r.normalDomPrice + (1 - pDom) * r.reducedDomPrice;
    // A mean price of 0 leaves urban and interurban unset here.
    if (r.meanDomPrice != 0) {
        r.urban = r.domRevenue * pUrb / r.meanDomPrice;
        r.interurban = r.domRevenue * (1 - pUrb) / r.meanDomPrice;
    }
    return r;
}

// --- Mean international prices -----------------------------------------------------

MeanPricesResult MeanPrices(const QList<PriceRow>& rows, double percNormal, double rate)
{
    MeanPricesResult r;
    if (!rows.isEmpty()) {
        double total = 0;
        for (const PriceRow& p : rows)
            total += p.trafficIn + p.trafficOut;
        // When no row carries any traffic, noTraffic is set and the function returns before the
        // per-service figures.
        if (total == 0) {
            r.noTraffic = true;
            return r;
        }
        double normal = 0, reduced = 0;
        for (const PriceRow& p : rows) {
            // Prices are weighted by each row's share of all traffic, in plus out.
            normal += p.normal * (p.trafficIn + p.trafficOut) / total;
            reduced += p.reduced * (p.trafficIn + p.trafficOut) / total;
        }
        r.normal = normal;
        r.reduced = reduced;
    }
    // Figures for one service. Incoming is the rate times rateIn, weighted by incoming traffic.
    // Outgoing is the normal and reduced price mixed by percNormal, less rateOut times the rate,
    // weighted by outgoing traffic. A side without traffic gets 0.
    auto service = [&](int k, double& in, double& out) {
        double sumIn = 0, sumOut = 0, weightedIn = 0, weightedOut = 0;
        for (const PriceRow& p : rows) {
            if (p.service != k)
                continue;
            sumIn += p.trafficIn;
            sumOut += p.trafficOut;
            weightedIn += p.trafficIn * p.rateIn * rate;
            weightedOut +=
                (p.normal * percNormal / 100.0 + p.reduced * (100.0 - percNormal) / 100.0 - p.rateOut * rate) *
                p.trafficOut;
        }
        in = sumIn == 0 ? 0 : weightedIn / sumIn;
        out = sumOut == 0 ? 0 : weightedOut / sumOut;
    };
    // Only services 3 and 5 get these figures. With no rows, their figures are 0 and normal and
    // reduced keep their initial values.
    service(3, r.in3, r.out3);
    service(5, r.in5, r.out5);
    return r;
}

} // namespace qorTraffic
