#include "qorExport.h"

#include "qorExportFormat.h"
#include "exchangeMessages.h"

#include "cConn.h"
#include "cStatement.h"
#include "cp1252.h"
#include "qorModule.h"
#include "qorErrors.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorTrans.h"
#include "qorUI.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <memory>
#include <optional>
#include <vector>

namespace qorExport {

namespace {

const QString kExportSource = QStringLiteral("qorExport.ExportSession([string],[long])");
const QString kImportSource = QStringLiteral("qorExport.ImportFile([string],[string])");

// Rows or lines between two reports of progress.
constexpr int kProgressEvery = 1000;
// Bytes gathered before they go to the file.
constexpr qsizetype kWriteChunk = 1 << 20;
// The longest line the reader takes; a longer one is not a line of this file.
constexpr qsizetype kMaxLineLength = 1 << 20;

QString progressText(const char* key)
{
    return qorTrans::GetTermValue(gTransConn, qorModule::gLangID, QLatin1String(key), 0);
}

bool ensureConnected()
{
    return gConn.Connected() || gConn.StartConn();
}

// A row's values of one table, read from a query in file order.
void readRow(const cStatement& q, const FileTable& t, std::vector<FileValue>& values)
{
    values.resize(t.columns.size());
    for (size_t i = 0; i < t.columns.size(); ++i) {
        FileValue& v = values[i];
        const int col = int(i);
        if (q.ColumnIsNull(col)) {
            v = FileValue::null();
        } else if (t.columns[i].kind == ColumnKind::Text) {
            v.type = FileValue::Text;
            v.text = q.ColumnText(col);
        } else {
            v.type = FileValue::Number;
            v.number = q.ColumnDouble(col);
            v.text.clear();
        }
    }
}

QString selectSql(const FileTable& t)
{
    QStringList cols;
    for (const FileColumn& c : t.columns)
        cols << QLatin1String(c.name);
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
        .arg(cols.join(QLatin1Char(',')), QLatin1String(t.table), QLatin1String(t.sessionColumn));
}

QString dbReason(const ErrInfo& err)
{
    return QStringLiteral("The database could not be read: %1").arg(err.description);
}

// A header value must stay on its line and fit the code page; the header only
// informs, so a character the code page lacks becomes "?".
QString headerValue(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (QChar& c : out)
        if (!cp1252::CanEncode(QString(c)))
            c = QLatin1Char('?');
    return out;
}

struct ExportOutcome {
    bool written = false;
    bool cancelled = false;
    qorErrors::Reason reason;
};

// A row that cannot be written: `what`, then why, its value as each place
// quotes it.
qorErrors::Reason unwritable(const QString& what, const LineError& err)
{
    return qorErrors::Reason::Told(
        [&](qorErrors::Quoting q) { return what + DescribeError(err, q) + QLatin1Char('.'); });
}

ExportOutcome writeSession(const QString& fileName, int sessionId)
{
    ExportOutcome out;
    if (!ensureConnected()) {
        out.reason = dbReason(gConn.LastError());
        return out;
    }
    const std::span<const FileTable> tables = FileTables();

    // The session row first: an unknown session writes nothing.
    std::vector<FileValue> session;
    {
        cStatement q(gConn, selectSql(tables[kSessionTag]));
        q.Bind(1, sessionId);
        if (!q.IsValid() || !q.Next()) {
            out.reason =
                q.LastFailed() ? dbReason(q.LastError()) : QStringLiteral("There is no session %1.").arg(sessionId);
            return out;
        }
        readRow(q, tables[kSessionTag], session);
    }
    LineError lineErr;
    QByteArray buffer;
    buffer.reserve(kWriteChunk + 4096);
    if (!AppendRecordLine(buffer, kSessionTag, session, lineErr)) {
        out.reason = unwritable(QStringLiteral("The session row cannot be written: "), lineErr);
        return out;
    }
    buffer += "\r\n";

    // Rows to come, for the progress.
    qint64 total = 1;
    for (int tag = 1; tag < kTagCount; ++tag) {
        const FileTable& t = tables[size_t(tag)];
        cStatement c(gConn, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=?")
                                .arg(QLatin1String(t.table), QLatin1String(t.sessionColumn)));
        c.Bind(1, sessionId);
        if (!c.IsValid() || !c.Next()) {
            out.reason = dbReason(c.LastError());
            return out;
        }
        total += c.ColumnInt(0);
    }

    FileHeader h;
    h.sessionName = session[0].type == FileValue::Text ? session[0].text : QString();
    h.countryId = session[4].type == FileValue::Number ? qint64(session[4].number) : 0;
    h.year = session[2].type == FileValue::Number ? int(session[2].number) : 0;
    h.countryName = headerValue(qorSession::GetCountryName(long(h.countryId)));
    h.operatorName = session[3].type == FileValue::Text ? session[3].text : QString();
    h.fxRateText = QString::fromLatin1(NumberText(qorSession::GetFXRate(long(h.countryId), h.year), 8));
    QByteArray header;
    // The name and operator passed the session line's checks.
    cp1252::Encode(HeaderText(h), header);

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        out.reason = QStringLiteral("The file cannot be written: %1").arg(file.errorString());
        return out;
    }
    auto flush = [&]() {
        if (file.write(buffer) != buffer.size())
            return false;
        buffer.clear();
        return true;
    };
    auto writeFailed = [&]() {
        out.reason = QStringLiteral("The file cannot be written: %1").arg(file.errorString());
        file.cancelWriting();
        return out;
    };
    if (file.write(header) != header.size())
        return writeFailed();

    qorUI::ProgressScope progress(QString(), progressText("prgExpExport"), total);
    qint64 done = 1;
    std::vector<FileValue> values;
    for (int tag = 1; tag < kTagCount; ++tag) {
        const FileTable& t = tables[size_t(tag)];
        cStatement q(gConn, selectSql(t));
        q.Bind(1, sessionId);
        while (q.Next()) {
            readRow(q, t, values);
            if (!AppendRecordLine(buffer, tag, values, lineErr)) {
                out.reason =
                    unwritable(QStringLiteral("A row of %1 cannot be written: ").arg(QLatin1String(t.table)), lineErr);
                file.cancelWriting();
                return out;
            }
            buffer += "\r\n";
            if (++done % kProgressEvery == 0 && !progress.Step(done)) {
                out.cancelled = true;
                file.cancelWriting();
                return out;
            }
            if (buffer.size() >= kWriteChunk && !flush())
                return writeFailed();
        }
        if (!q.IsValid() || q.LastFailed()) {
            out.reason = dbReason(q.LastError());
            file.cancelWriting();
            return out;
        }
    }
    if (!flush() || !file.commit())
        return writeFailed();
    progress.Step(total);
    out.written = true;
    return out;
}

// Lines of a file read in large blocks; a line comes without its LF (a CR
// before it stays: the record reader and the header drop it).
class LineReader {
public:
    explicit LineReader(QIODevice& device) : m_device(device) {}

    // False at the end of the file, or when the file cannot be read or holds
    // a line too long to be one of this format (`error` set).
    bool next(QByteArray& line)
    {
        for (;;) {
            const qsizetype nl = m_buffer.indexOf('\n', m_pos);
            if (nl - m_pos > kMaxLineLength || (nl < 0 && m_buffer.size() - m_pos > kMaxLineLength)) {
                error = QStringLiteral("the line is longer than a line of this file can be");
                return false;
            }
            if (nl >= 0) {
                line = m_buffer.sliced(m_pos, nl - m_pos);
                m_pos = nl + 1;
                m_bytes += line.size() + 1;
                return true;
            }
            if (m_eof) {
                if (m_pos >= m_buffer.size())
                    return false;
                line = m_buffer.sliced(m_pos);
                m_bytes += line.size();
                m_pos = m_buffer.size();
                return true;
            }
            m_buffer.remove(0, m_pos);
            m_pos = 0;
            const qsizetype had = m_buffer.size();
            m_buffer.resize(had + kWriteChunk);
            const qint64 n = m_device.read(m_buffer.data() + had, kWriteChunk);
            if (n < 0) {
                error = QStringLiteral("the file cannot be read: %1").arg(m_device.errorString());
                m_buffer.resize(had);
                return false;
            }
            m_buffer.resize(had + n);
            if (n == 0)
                m_eof = true;
        }
    }

    qint64 bytesRead() const { return m_bytes; }

    // Lines taken so far; a failure of `next` is within the line after.
    int lineNumber = 0;
    QString error;

private:
    QIODevice& m_device;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qint64 m_bytes = 0;
    bool m_eof = false;
};

// Why the reader stopped, naming the line it was within.
QString readerReason(const LineReader& reader)
{
    return QStringLiteral("Line %1: %2.").arg(reader.lineNumber + 1).arg(reader.error);
}

bool isBlankLine(const QByteArray& line)
{
    for (const char c : line)
        if (c != ' ' && c != '\t' && c != '\r')
            return false;
    return true;
}

void bindValue(cStatement& st, int index, const FileValue& v)
{
    switch (v.type) {
    case FileValue::Null:
        st.BindNull(index);
        break;
    case FileValue::Number:
        st.Bind(index, v.number);
        break;
    case FileValue::Text:
        st.Bind(index, v.text);
        break;
    }
}

struct ImportOutcome {
    qint64 newId = 0;
    bool cancelled = false;
    qorErrors::Reason reason;
};

ImportOutcome readSession(const QString& fileName, const QString& newName)
{
    ImportOutcome out;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        out.reason = QStringLiteral("The file cannot be read: %1").arg(file.errorString());
        return out;
    }
    if (!ensureConnected()) {
        out.reason = dbReason(gConn.LastError());
        return out;
    }
    // A failing statement shows its own box only in a debug run; the import
    // tells the user the outcome itself.
    std::optional<cQuietScope> quiet;
    if (!qorModule::IsDebug())
        quiet.emplace(gConn);

    const std::span<const FileTable> tables = FileTables();
    LineReader reader(file);
    QByteArray line;
    auto lineFailure = [&](int tag, const qorErrors::Reason& what) {
        QString where = QStringLiteral("Line %1").arg(reader.lineNumber);
        if (tag >= 0)
            where += QStringLiteral(", %1 (%2)")
                         .arg(QLatin1String(tables[size_t(tag)].tag), QLatin1String(tables[size_t(tag)].table));
        where += QStringLiteral(": ");
        out.reason = {where + what.message + QLatin1Char('.'), where + what.log + QLatin1Char('.')};
        out.newId = 0;
        return out;
    };
    // A line refused for a value: the value as each place quotes it.
    auto valueFailure = [&](int tag, const LineError& err) {
        return lineFailure(tag, qorErrors::Reason::Told([&](qorErrors::Quoting q) { return DescribeError(err, q); }));
    };
    auto readFailure = [&]() {
        out.reason = readerReason(reader);
        out.newId = 0;
        return out;
    };

    // The six header lines only inform the dialog.
    for (int i = 0; i < kHeaderLines; ++i) {
        if (!reader.next(line)) {
            if (!reader.error.isEmpty())
                return readFailure();
            out.reason = i == 0 ? QStringLiteral("The file is empty.")
                                : QStringLiteral("The file ends after %1 lines, within its header.").arg(i);
            return out;
        }
        ++reader.lineNumber;
    }

    cTransaction tx;
    if (!tx.IsActive()) {
        out.reason = QStringLiteral("The database cannot start the import: %1.").arg(tx.LastError());
        return out;
    }
    qorUI::ProgressScope progress(QString(), progressText("prgExpImport"), qMax<qint64>(1, file.size()));

    // Statements prepared once, on first use of their tag.
    std::unique_ptr<cStatement> statements[kTagCount];
    bool seen[kTagCount] = {};
    // Ticket datasets get fresh ids, the table's largest plus 1, 2, ... in
    // the order the file first names them, so that this session's datasets
    // never share an id with another session's. A ticket of no dataset (NULL)
    // stays without one.
    qint64 nextDataset = 1;
    {
        QVariant largest;
        if (!gConn.GetValue(QStringLiteral("SELECT MAX(TT_DATASETID) FROM TRAFFICTICKETS"), largest)) {
            out.reason = dbReason(gConn.LastError());
            return out;
        }
        nextDataset = largest.isNull() ? 1 : largest.toLongLong() + 1;
    }
    QHash<QByteArray, qint64> datasets;
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));

    ParsedLine parsed;
    LineError err;
    while (reader.next(line)) {
        ++reader.lineNumber;
        if (reader.lineNumber % kProgressEvery == 0 && !progress.Step(reader.bytesRead())) {
            out.cancelled = true;
            return out;
        }
        if (isBlankLine(line))
            continue;
        if (!ParseRecordLine(QByteArrayView(line), parsed, err)) {
            // The tag, when the line has a known one, helps to find the place.
            const int tag = line.size() >= 7 ? TagIndex(QString::fromLatin1(line.left(7))) : -1;
            return valueFailure(tag, err);
        }
        const int tag = parsed.tag;
        const FileTable& t = tables[size_t(tag)];
        if (!CheckRowValues(parsed, err))
            return valueFailure(tag, err);
        if (out.newId == 0 && tag != kSessionTag)
            return lineFailure(tag, QStringLiteral("the session line (XXQOR00) must come first"));
        if (seen[tag] && t.oneRow)
            return lineFailure(tag, tag == kSessionTag
                                        ? QStringLiteral("a second session line")
                                        : QStringLiteral("a second row of a table that holds one row per session"));
        seen[tag] = true;

        std::unique_ptr<cStatement>& st = statements[tag];
        if (!st) {
            st = std::make_unique<cStatement>(gConn, InsertSql(tag));
            if (!st->IsValid())
                return lineFailure(
                    tag, QStringLiteral("the database refused the statement: %1").arg(st->LastError().description));
        }
        if (tag == kSessionTag) {
            st->Bind(1, now);
            parsed.values[0] = FileValue::str(newName); // the name chosen for the new session
        } else {
            st->Bind(1, out.newId);
        }
        if (tag == kTicketTag && parsed.values[kTicketDatasetValue].type != FileValue::Null) {
            FileValue& ds = parsed.values[kTicketDatasetValue];
            const QByteArray key = QByteArray::number(ds.number, 'g', 17);
            auto it = datasets.find(key);
            if (it == datasets.end())
                it = datasets.insert(key, nextDataset++);
            ds = FileValue::num(double(*it));
        }
        for (qsizetype i = 0; i < parsed.values.size(); ++i)
            bindValue(*st, int(i) + 2, parsed.values.at(i));
        if (!st->Run()) {
            // A database that cannot write (full, read-only, locked) is no
            // fault of the line: only a row refused for its values names it.
            if (!qorErrors::IsDataRefusal(st->LastError().number)) {
                out.reason =
                    QStringLiteral("The database could not store the session: %1.").arg(st->LastError().description);
                out.newId = 0;
                return out;
            }
            return lineFailure(tag,
                               QStringLiteral("the database refused the row: %1").arg(st->LastError().description));
        }
        if (tag == kSessionTag)
            out.newId = st->LastInsertId();
    }
    if (!reader.error.isEmpty())
        return readFailure();
    if (out.newId == 0) {
        out.reason = QStringLiteral("The file has no session line (XXQOR00) after its header.");
        return out;
    }
    for (auto& st : statements)
        st.reset();
    // The file does not carry the matrix's inefficiency component: it is
    // rebuilt from the new session's costs and traffic, as the cost
    // computation writes it, before anything reads the session. A failure is
    // logged and leaves the rows as the file gave them.
    if (seen[kCostMatTag])
        qorModule::RebuildInefficiencyComponent(int(out.newId));
    if (!tx.Commit()) {
        out.reason = QStringLiteral("The database could not store the session: %1.").arg(tx.LastError());
        out.newId = 0;
        return out;
    }
    progress.Step(qMax<qint64>(1, file.size()));
    return out;
}

} // namespace

bool ReadHeaderLines(QIODevice& device, QList<QByteArray>& lines, QString& reason)
{
    lines.clear();
    LineReader reader(device);
    QByteArray line;
    while (lines.size() < kHeaderLines) {
        if (!reader.next(line)) {
            if (reader.error.isEmpty())
                return true;
            reason = readerReason(reader);
            return false;
        }
        ++reader.lineNumber;
        lines << line;
    }
    return true;
}

bool ExportSession(const QString& fileName, int sessionId)
{
    if (!qorSession::MayUseSession(sessionId))
        return false;
    const ExportOutcome out = writeSession(fileName, sessionId);
    if (!out.written && !out.cancelled) {
        qorErrors::LogError(5, out.reason.log, kExportSource);
        qorTrans::ShowMessage(exchangeMsg::kExportFailed, {out.reason.message}, qorUI::Icon::Warning);
    }
    return out.written;
}

bool CountsInterurbanInDeficit(int sessionId)
{
    QVariant ticked;
    return ensureConnected() &&
           gConn.GetValue(QStringLiteral("SELECT SP_IntUrbInDeficit FROM SIMULPARAMETERS WHERE SP_SESID = ?"), ticked,
                          {sessionId}) &&
           ticked.toInt() != 0;
}

int ImportFile(const QString& fileName, const QString& newName)
{
    const ImportOutcome out = readSession(fileName, newName);
    if (out.cancelled)
        return 0;
    if (out.newId <= 0) {
        qorErrors::LogError(5, out.reason.log, kImportSource);
        qorTrans::ShowMessage(exchangeMsg::kImportFailed, {out.reason.message}, qorUI::Icon::Warning);
        return 0;
    }
    qorTrans::ShowMessage(exchangeMsg::kImportDone);
    return int(out.newId);
}

} // namespace qorExport
