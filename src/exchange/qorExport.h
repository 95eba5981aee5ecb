#pragma once
// qorExport: a whole session to a session exchange file and back
// (qorExportFormat.h holds the file's lines).
//
// The export writes the file whole or not at all; the import adds the whole
// session in one transaction or, with a message saying what is wrong and
// where, changes nothing. Both stream the file and report through the seam's
// progress; Cancel undoes the import and writes no file.

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

namespace qorExport {

// Writes session `sessionId` to `fileName`, replacing the file only when the
// whole session has been written. False, with a message saying why (an
// unknown session, a file that cannot be written, a text the file cannot
// carry, a database error) and one log entry, or after Cancel (silent); an
// existing file is then unchanged.
bool ExportSession(const QString& fileName, int sessionId);

// Whether session `sessionId` counts interurban in the access deficit
// (SP_IntUrbInDeficit): a choice the file does not carry, so that a session
// imported from it does not have it.
bool CountsInterurbanInDeficit(int sessionId);

// Imports the session of `fileName` as a new public session named `newName`
// (checked by the caller), timestamped now; ticket datasets get fresh ids.
// Message 1099 and the new session's id; or message 1100 naming the line,
// the table, the value and what is wrong, one log entry, nothing changed and
// 0. Cancel undoes the import and shows nothing (0).
int ImportFile(const QString& fileName, const QString& newName);

// The header lines of a session exchange file (at most kHeaderLines), read
// by the rule the import reads every line with: LF ends a line, a CR before
// it stays, and a line longer than the import takes is refused. True, with
// fewer lines at the end of the file; false with the reason ("Line N: ...")
// when the file cannot be read or a line is too long.
bool ReadHeaderLines(QIODevice& device, QList<QByteArray>& lines, QString& reason);

} // namespace qorExport
