#include "qorErrors.h"

#include "qorInstallation.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The log is an XML document of one element per entry:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <errLog>
//       <error date="..." number="..." desc="..." source="..."/>
//   </errLog>
//
// The file stays open for the run. An entry is written over the closing tag,
// followed by the closing tag again, in one write: the cost of an entry does
// not grow with the log, the file is a whole document after every entry, and
// an entry written before a crash stays (the write has reached the system,
// only a power loss could take it).
const QByteArray kHead = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<errLog>\n");
const QByteArray kTail = QByteArrayLiteral("</errLog>\n");

struct LogState {
    bool open = false; // this run's log is in use (opened and not closed)
    QString path;
    QFile file;
    qint64 tailAt = -1; // where the closing tag begins; -1: no usable file
};

LogState& state()
{
    static LogState s;
    return s;
}

const QString kLogName = QStringLiteral("errLog.xml");

// Where the log goes when the folder it was meant for cannot have it.
QString dataFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return data;
}

// A folder the log may live in: one that can be written, with no symbolic
// link at the log's place. In a folder others can write to, a link planted
// there would have the log emptied and written wherever it points.
bool usableFolder(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || QFileInfo(QDir(folder).filePath(kLogName)).isSymLink())
        return false;
    // Permission bits are not the whole story (read-only mounts): try it,
    // with a file of a fresh name that only this can have made (never one
    // that exists, nor a link), removed when done.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".talven-write-probe-XXXXXX")));
    return probe.open();
}

// Opens the log's file for reading and writing, made when missing and
// emptied when asked: never through a symbolic link, and only a plain file.
bool openLogFile(QFile& file, const QString& path, bool empty)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (empty ? O_TRUNC : 0), 0666);
    if (fd < 0)
        return false;
    struct stat st {};
    // Unbuffered: each entry reaches the system in one write.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !file.open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

// An attribute value: the five markup characters escaped, line breaks and
// tabs kept as character references, and what XML cannot hold at all
// (other control characters, a lone surrogate) replaced, so that no text
// makes the file unreadable.
QByteArray attribute(const QString& text)
{
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        switch (u) {
        case u'&':
            out += QLatin1String("&amp;");
            continue;
        case u'<':
            out += QLatin1String("&lt;");
            continue;
        case u'>':
            out += QLatin1String("&gt;");
            continue;
        case u'"':
            out += QLatin1String("&quot;");
            continue;
        case u'\n':
            out += QLatin1String("&#10;");
            continue;
        case u'\r':
            out += QLatin1String("&#13;");
            continue;
        case u'\t':
            out += QLatin1String("&#9;");
            continue;
        default:
            break;
        }
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (u < 0x20 || c.isSurrogate() || u == 0xFFFE || u == 0xFFFF) {
            out += QChar(QChar::ReplacementCharacter);
        } else {
            out += c;
        }
    }
    return out.toUtf8();
}

// Writes `bytes` at the closing tag (the entry, then the tag again). A write
// that did not go through whole puts the closing tag back where it was.
bool writeAtTail(LogState& s, const QByteArray& bytes)
{
    if (!s.file.isOpen() || s.tailAt < 0 || !s.file.seek(s.tailAt))
        return false;
    if (s.file.write(bytes) == bytes.size()) {
        s.file.flush();
        return true;
    }
    if (s.file.seek(s.tailAt) && s.file.write(kTail) == kTail.size())
        s.file.resize(s.tailAt + kTail.size());
    s.file.flush();
    return false;
}

// Starts the file anew: an empty log. When its place cannot have it any more
// (a link put there since, the folder no longer writable), the log goes on
// in the per-user data folder.
void startFile(LogState& s)
{
    s.file.close();
    s.tailAt = -1;
    if (s.path.isEmpty())
        return;
    if (!openLogFile(s.file, s.path, true)) {
        const QString elsewhere = QDir(dataFolder()).filePath(kLogName);
        if (elsewhere == s.path || !openLogFile(s.file, elsewhere, true))
            return;
        s.path = elsewhere;
    }
    if (s.file.write(kHead + kTail) == kHead.size() + kTail.size())
        s.tailAt = kHead.size();
    s.file.flush();
}

// Opens the run's log again after it was closed, to go on at its end. A file
// that no longer ends with the closing tag is started anew.
void reopenFile(LogState& s)
{
    s.file.close();
    if (!openLogFile(s.file, s.path, false)) {
        startFile(s);
        return;
    }
    const qint64 size = s.file.size();
    if (size >= kHead.size() + kTail.size() && s.file.seek(size - kTail.size()) && s.file.read(kTail.size()) == kTail) {
        s.tailAt = size - kTail.size();
        return;
    }
    startFile(s);
}

} // namespace

namespace qorErrors {

void OpenErrLog(const QString& folder)
{
    LogState& s = state();
    QString dir = folder.isEmpty() ? qorInstallation::TalvenFolder() : folder;
    if (!usableFolder(dir))
        dir = dataFolder();
    s.file.close();
    s.path = QDir(dir).filePath(kLogName);
    // The log holds one run's errors: whatever an earlier run left (entries,
    // a malformed or unreadable file) is replaced by an empty log.
    s.open = true;
    startFile(s);
}

void LogError(const ErrInfo& err, const QString& source)
{
    LogState& s = state();
    if (!s.open) {
        // After CloseErrLog the run's log is still the one to write to:
        // opening it anew would empty it.
        if (s.path.isEmpty()) {
            OpenErrLog();
        } else {
            s.open = true;
            reopenFile(s);
        }
    }
    QByteArray entry;
    entry.reserve(160 + err.description.size() + source.size());
    entry += "    <error date=\"";
    entry += QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
    entry += "\" number=\"";
    entry += QByteArray::number(err.number);
    entry += "\" desc=\"";
    entry += attribute(err.description);
    entry += "\" source=\"";
    entry += attribute(source);
    entry += "\"/>\n";
    if (writeAtTail(s, entry + kTail))
        s.tailAt += entry.size();
}

void LogError(qint64 number, const QString& description, const QString& source)
{
    LogError(ErrInfo{number, description}, source);
}

void LogError(const QSqlError& err, const QString& source)
{
    LogError(ErrInfo{DbErrorNumber(err), err.text()}, source);
}

namespace {

// How much of `text`'s start keeps at most `limit` characters: a character of
// two halves is kept whole or not at all.
qsizetype keptLength(QStringView text, qsizetype limit)
{
    qsizetype keep = qMin(text.size(), limit);
    if (keep < text.size() && keep > 0 && text.at(keep - 1).isHighSurrogate() && text.at(keep).isLowSurrogate())
        --keep;
    return keep;
}

QString quoted(QStringView kept, qsizetype whole, const char* unit, QStringView open, QStringView close)
{
    QString out;
    out.reserve(open.size() + kept.size() + close.size() + 48);
    out += open;
    out += kept;
    out += close;
    if (whole > kept.size())
        out += QStringLiteral(" (the first %1 of %2 %3)").arg(kept.size()).arg(whole).arg(QLatin1String(unit));
    return out;
}

} // namespace

QString QuoteText(QStringView text, Quoting quoting, QStringView open, QStringView close)
{
    const qsizetype limit = quoting == Quoting::Message ? kMessageTextLength : kLogTextLength;
    return quoted(text.first(keptLength(text, limit)), text.size(), "characters", open, close);
}

QString LogText(QStringView text, QStringView open, QStringView close)
{
    return QuoteText(text, Quoting::Log, open, close);
}

QString MessageText(QStringView text, QStringView open, QStringView close)
{
    return QuoteText(text, Quoting::Message, open, close);
}

QString LogText(QByteArrayView bytes, QStringView open, QStringView close)
{
    return quoted(QString::fromLatin1(bytes.first(qMin(bytes.size(), kLogTextLength))), bytes.size(), "bytes", open,
                  close);
}

void ClearErrLog(bool clear)
{
    LogState& s = state();
    // Every entry is on disk as soon as it is written: only emptying is left.
    if (clear) {
        startFile(s);
        if (!s.open)
            s.file.close();
    }
}

void CloseErrLog()
{
    LogState& s = state();
    if (!s.open)
        return;
    s.file.close();
    s.open = false;
}

QString ErrLogPath()
{
    return state().path;
}

qint64 DbErrorNumber(const QSqlError& err)
{
    bool ok = false;
    const qint64 code = err.nativeErrorCode().toLongLong(&ok);
    return (ok && code != 0) ? -code : -1;
}

bool IsDataRefusal(qint64 number)
{
    // SQLite's result codes, extended ones carry the primary in their low
    // byte: TOOBIG, CONSTRAINT, MISMATCH, RANGE.
    if (number >= 0 || number < -0xFFFF)
        return false;
    switch (int(-number) & 0xFF) {
    case 18:
    case 19:
    case 20:
    case 25:
        return true;
    default:
        return false;
    }
}

} // namespace qorErrors
