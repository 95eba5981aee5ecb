#pragma once
// The bytes that wait in the central-server client's socket, by when they
// came: free of sockets, so that the dating is tested without one.

#include <QList>
#include <QtGlobal>

namespace qorComm {

// Bytes waiting to be read from a socket, by when each was first seen there.
// A reader that takes a pile a piece at a time dates each piece by when its
// bytes came, at the latest, not by when it was read: the time spent on the
// pieces before is no pause of the server's, and bytes that came meanwhile
// keep their own time.
class WaitingBytes {
public:
    // `available` bytes wait now; those not seen before were seen at `seenMs`.
    // Fewer than were seen: the socket dropped them, and they are forgotten.
    void Notice(qint64 available, qint64 seenMs);
    // Takes `bytes` read from the front: when they came, at the latest, the
    // time their last byte was first seen; `nowMs` for bytes never seen.
    qint64 Take(qint64 bytes, qint64 nowMs);
    void Clear();

private:
    struct Seen {
        qint64 bytes = 0;
        qint64 atMs = 0;
    };
    QList<Seen> m_seen; // in the order they came
    qint64 m_known = 0; // the bytes of m_seen
};

} // namespace qorComm
