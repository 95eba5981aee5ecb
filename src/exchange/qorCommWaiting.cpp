/*
 * Dates waiting bytes as piles in arrival order: Notice appends the growth since the last count,
 * and Take consumes piles from the front.
 */
#include "qorCommWaiting.h"

namespace qorComm {

void WaitingBytes::Notice(qint64 available, qint64 seenMs)
{
    // A smaller count means bytes were dropped, so the old piles no longer match the socket.
    if (available < m_known)
        Clear();
    if (available > m_known) {
        m_seen.append(Seen{available - m_known, seenMs});
        m_known = available;
    }
}

qint64 WaitingBytes::Take(qint64 bytes, qint64 nowMs)
{
    qint64 came = nowMs;
    if (bytes > m_known) {
        // Some of them were never seen waiting: they came now.
        Clear();
        return came;
    }
    // Taking 5 from piles of 3 and 4 empties the first pile and leaves 2 in the second; the result
    // is the second pile's time.
    while (bytes > 0) {
        Seen& first = m_seen.first();
        came = first.atMs;
        const qint64 taken = qMin(bytes, first.bytes);
        first.bytes -= taken;
        bytes -= taken;
        m_known -= taken;
        if (first.bytes == 0)
            m_seen.removeFirst();
    }
    return came;
}

void WaitingBytes::Clear()
{
    m_seen.clear();
    m_known = 0;
}

} // namespace qorComm
