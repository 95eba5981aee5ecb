#include "qorErrors.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QStandardPaths>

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

bool folderWritable(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // Permission bits are not the whole story (read-only mounts): try it.
    QFile probe(QDir(folder).filePath(QStringLiteral(".talven-write-probe")));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

QString defaultFolder()
{
    const QString appDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (folderWritable(appDir))
        return appDir;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return data;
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

// Starts the file anew: an empty log.
void startFile(LogState& s)
{
    s.file.close();
    s.tailAt = -1;
    if (s.path.isEmpty())
        return;
    s.file.setFileName(s.path);
    // Unbuffered: each entry reaches the system in one write.
    if (!s.file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
        return;
    if (s.file.write(kHead + kTail) == kHead.size() + kTail.size())
        s.tailAt = kHead.size();
    s.file.flush();
}

// Opens the run's log again after it was closed, to go on at its end. A file
// that no longer ends with the closing tag is started anew.
void reopenFile(LogState& s)
{
    s.file.close();
    s.file.setFileName(s.path);
    if (!s.file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        s.tailAt = -1;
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
    const QString dir = folder.isEmpty() ? defaultFolder() : folder;
    s.file.close();
    s.path = QDir(dir).filePath(QStringLiteral("errLog.xml"));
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
