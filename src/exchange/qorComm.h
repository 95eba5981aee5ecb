#pragma once
// qorComm: the messages of the central-server client and what it does with
// the server's replies. The builders read the current session; the replies
// are dispatched to the communication form through CommHost, and the data
// they carry are stored here, one transaction per reply.

#include "qorCommReceive.h"

#include <QString>

#include <optional>

namespace qorComm {

// What the dispatch asks of the communication form.
class CommHost {
public:
    virtual ~CommHost() = default;
    virtual QString Mode() const = 0;     // "DATASET", "REQUEST", or ""
    virtual QString Category() const = 0; // "T", "R" or "D"
    virtual QString UserName() const = 0;
    virtual QString Password() const = 0;
    // The user of the login sent on this connection (the user box may have
    // changed since).
    virtual QString LoginUser() const = 0;
    virtual int SocketState() const = 0;
    // Queues a message for the server (scrambled, framed).
    virtual void Queue(const QString& message) = 0;
    // Connects again to another server (queued, not inside the socket's handler).
    virtual void Redirect(const QString& host, int port) = 0;
    // Forgets the reply being received.
    virtual void ResetReception() = 0;
    // Closes the form: socket closed, timers off, user name kept.
    virtual void CloseForm() = 0;
    // Tells the general accountancy form that the stored percentages came
    // from the server.
    virtual void RepartitionReceived() = 0;
};

// --- Messages to the server ----------------------------------------------------------

// Whether the identity fields of a login can be scrambled: the user, the
// password, and the session's country code and operator.
bool CanCarryIdentity(const QString& user, const QString& password, int sessionId);

// The login, the repartition request and the dataset of the current
// session. Nothing when a field cannot be carried. CreateDataset shows why
// it gives nothing: 1056 (unit costs not valid), 1165 (no positive stored
// exchange rate), 1037, 1038 or 1039 (no rows to send).
std::optional<QString> ConnectString(const QString& user, const QString& password);
std::optional<QString> RequestForRepartition(const QString& category);
std::optional<QString> CreateDataset(const QString& category);

// The stored exchange rate of the current session's country and year when it
// is positive; otherwise nothing, after message 1165.
std::optional<double> SessionRate();

// --- Replies ---------------------------------------------------------------------------

// Acts on one reply: the feedback table, the data replies stored, unknown
// roots refused (1047), replies that cannot be read refused (1036). The
// reply as the frame decoder gave it, traced first in a debug run as the
// bytes it came in (ReceivedTrace); or a document's text, read here. A debug
// run traces the document as "server response:" and its text (its first
// 64 KiB, its size noted when longer, as LogText keeps it).
void ServerResponse(const FrameDecoder::Result& received, CommHost& host);
void ServerResponse(const QString& xml, CommHost& host);

// The bytes a reply came in, one character per byte, as a debug run traces
// every reply and the log keeps bytes that make no reply: "decryptXML
// pdata:", the bytes (their first 64 KiB, their size noted when longer), "|".
QString ReceivedTrace(QByteArrayView bytes);

// What storing a reply gave. Failed: the database refused the reply's values
// (told as a reply that cannot be read). NotWritten: the database could not
// write for a cause of its own (full, read-only, locked), which
// NotWrittenReason() gives; message 1167 says so.
enum class Stored { Done, Invalid, NoRate, Refused, Failed, NotWritten };
Stored SynchronizeDB(const Reply& reply);
Stored ReceiveAssets(const Reply& reply);
Stored ReceiveCosts(const Reply& reply);
QString NotWrittenReason();

// The services prices may be received for (SERVICE ids).
QSet<int> ServiceIds();

} // namespace qorComm
