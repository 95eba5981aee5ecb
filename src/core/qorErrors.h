#pragma once
// The run's error log: an XML file "errLog.xml" holding one <error> element per
// error a procedure caught. It is emptied at every start; each entry reaches
// the file as it is logged, at a cost that does not grow with the log, and the
// file is a whole XML document after every entry, so a crash keeps what was
// logged before it.

#include <QByteArrayView>
#include <QString>

#include <utility>

class QSqlError;

// What a procedure's error trap hands to the log: an error number (negative for
// database errors) and its description.
struct ErrInfo {
    qint64 number = 0;
    QString description;
};

namespace qorErrors {

// Opens the log at start and empties it. The file lives in the program's
// folder (`folder` stands for it in tests) when that can be written and holds
// no symbolic link at the log's place, else in the per-user data folder; the
// log is never written through a symbolic link. A missing, unreadable or
// malformed file is created anew. Never throws.
void OpenErrLog(const QString& folder = QString());

// Appends one entry (date, number, description, source) to the file.
// Safe to call before OpenErrLog (the log is then opened first). Never throws.
void LogError(const ErrInfo& err, const QString& source);
void LogError(qint64 number, const QString& description, const QString& source);
void LogError(const QSqlError& err, const QString& source);

// The most of a text from outside (a server's reply, a value in it, the bytes
// it came in) that an entry keeps: one reply of megabytes makes no entry of
// megabytes.
inline constexpr qsizetype kLogTextLength = 64 * 1024;

// A text from outside as an entry quotes it: `open`, its first kLogTextLength
// characters, `close`; when it was longer, its whole size follows, as in
// "abc..." (the first 65536 of 300000 characters).
QString LogText(QStringView text, QStringView open = u"\"", QStringView close = u"\"");
// Bytes as received, one character per byte, quoted the same way; their size
// is counted in bytes.
QString LogText(QByteArrayView bytes, QStringView open, QStringView close);

// The most of a text from outside that a message box quotes: a box lays out
// a long line in a time that grows faster than the line, so that a value of
// megabytes would hold the window for minutes.
inline constexpr qsizetype kMessageTextLength = 256;

// A text from outside as a message box quotes it: as LogText does, but
// only its first kMessageTextLength characters, as in
// "abc..." (the first 256 of 900000 characters).
QString MessageText(QStringView text, QStringView open = u"\"", QStringView close = u"\"");

// Where a text from outside is quoted: a message box (MessageText), or the
// error log and the debug trace (LogText).
enum class Quoting { Message, Log };
QString QuoteText(QStringView text, Quoting quoting, QStringView open = u"\"", QStringView close = u"\"");

// Why something failed, as a message box and the log tell it: the same
// words, each text from outside in them quoted as the place allows. A
// reason that quotes nothing from outside is one text for both.
struct Reason {
    QString message;
    QString log;

    Reason() = default;
    Reason(const QString& text) : message(text), log(text) {}
    Reason(QString messageText, QString logText) : message(std::move(messageText)), log(std::move(logText)) {}
    // The words `tell` gives for each place (a function of Quoting).
    template <class Tell>
    static Reason Told(Tell tell)
    {
        return Reason(tell(Quoting::Message), tell(Quoting::Log));
    }
    bool isEmpty() const { return message.isEmpty() && log.isEmpty(); }
};

// With True removes every entry; with False leaves the log as it is (every
// entry is on disk already).
void ClearErrLog(bool clear);

// Releases the log file (the last step of the program's end). An error
// logged after it still goes to the end of this run's log.
void CloseErrLog();

// The file the log is written to (empty before OpenErrLog).
QString ErrLogPath();

// Error number given to a database failure: the driver's native code, negated.
qint64 DbErrorNumber(const QSqlError& err);

// True when the database refused a statement for the values it was given (a
// constraint, a type, a size), an error number as DbErrorNumber gives it. Any
// other failure (a full disk, a read-only, locked or busy file, an input or
// output error) is the database's own: an import then blames no line of its
// file, and says what the database said.
bool IsDataRefusal(qint64 number);

} // namespace qorErrors
