#include "qorErrors.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QSqlError>
#include <QStandardPaths>
#include <QXmlStreamWriter>

namespace {

struct Entry {
    QString date;
    QString number;
    QString desc;
    QString source;
};

struct LogState {
    bool open = false;
    QString path;
    QList<Entry> entries;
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

// The whole document is rewritten at every entry. Writing through QSaveFile
// means a crash mid-write leaves the previous file, never a truncated one.
void save()
{
    LogState& s = state();
    if (s.path.isEmpty())
        return;
    QSaveFile f(s.path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    QXmlStreamWriter w(&f);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("errLog"));
    for (const Entry& e : s.entries) {
        w.writeEmptyElement(QStringLiteral("error"));
        w.writeAttribute(QStringLiteral("date"), e.date);
        w.writeAttribute(QStringLiteral("number"), e.number);
        w.writeAttribute(QStringLiteral("desc"), e.desc);
        w.writeAttribute(QStringLiteral("source"), e.source);
    }
    w.writeEndElement();
    w.writeEndDocument();
    f.commit();
}

} // namespace

namespace qorErrors {

void OpenErrLog(const QString& folder)
{
    LogState& s = state();
    const QString dir = folder.isEmpty() ? defaultFolder() : folder;
    s.path = QDir(dir).filePath(QStringLiteral("errLog.xml"));
    // The log holds one run's errors: whatever an earlier run left (entries,
    // a malformed or unreadable file) is replaced by an empty log.
    s.entries.clear();
    s.open = true;
    ClearErrLog(true);
}

void LogError(const ErrInfo& err, const QString& source)
{
    LogState& s = state();
    if (!s.open) {
        // After CloseErrLog the run's log is still the one to write to:
        // opening it anew would empty it.
        if (s.path.isEmpty())
            OpenErrLog();
        else
            s.open = true;
    }
    s.entries.append(Entry{QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                           QString::number(err.number), err.description, source});
    save();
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
    if (clear)
        s.entries.clear();
    save();
}

void CloseErrLog()
{
    LogState& s = state();
    if (!s.open)
        return;
    save();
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

} // namespace qorErrors
