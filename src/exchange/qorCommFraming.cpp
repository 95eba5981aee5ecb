/*
 * Queues enciphered messages for the server and pumps them out. SendToServer enciphers a text,
 * SplitPackage cuts it behind an enciphered length header, and a cBuffer holding the packages
 * joins gSendBuffers. Each FlushData call hands packages to the sockets. An exhausted buffer is
 * deactivated, and the next pass frees its slot.
 */
#include "qorCommFraming.h"

#include "qorSecurity.h"

#include <climits>

namespace qorComm {

std::vector<std::unique_ptr<cBuffer>> gSendBuffers(2);

QList<QByteArray> SplitPackage(const QByteArray& bytes)
{
    QList<QByteArray> out;
    if (bytes.isEmpty())
        return out;
    const qsizetype n = bytes.size() - 1;
    const QByteArray header = qorSecurity::Encipher(QStringLiteral("<feedback type='ordinal' qty='%1'/>").arg(n));
    if (header.isEmpty())
        return out;
    out << header;
    out << bytes.first(qMin<qsizetype>(bytes.size(), kSliceFirst));
    // Example: for 10000 bytes the header says qty 9999. The slices are bytes 0–4095, then
    // 4096–8190 plus 0x00, then 8191–9999 plus 0x00.
    for (qsizetype pos = kSliceFirst; pos < bytes.size(); pos += kSliceNext) {
        QByteArray slice = bytes.sliced(pos, qMin<qsizetype>(kSliceNext, bytes.size() - pos));
        slice += '\0';
        out << slice;
    }
    return out;
}

void cBuffer::Load(const QList<QByteArray>& packages, SocketPort* socket)
{
    m_socket = socket;
    // A socket of its own, or none, gives Index -1.
    Index = qint16(socket ? socket->index() : -1);
    m_packages = packages;
    active = true;
}

QByteArray cBuffer::GiveNext()
{
    for (QByteArray& p : m_packages) {
        if (!p.isEmpty()) {
            QByteArray out;
            out.swap(p);
            return out;
        }
    }
    Reset();
    return QByteArray();
}

void cBuffer::SendData()
{
    if (!m_socket || m_socket->state() != 7)
        return;
    const QByteArray package = GiveNext();
    // An exhausted buffer writes nothing: the peer never sees an empty package.
    if (!package.isEmpty())
        m_socket->write(package);
}

void cBuffer::Reset()
{
    m_packages.clear();
    Index = 0;
    active = false;
}

void ResetSendBuffers(int slotCount)
{
    gSendBuffers.clear();
    gSendBuffers.resize(size_t(qMax(1, slotCount)));
}

void RegisterBuffer(std::unique_ptr<cBuffer> buffer)
{
    gSendBuffers.push_back(std::move(buffer));
}

void FlushData()
{
    int lastServed = INT_MIN;
    for (auto& slot : gSendBuffers) {
        if (!slot)
            continue;
        if (!slot->active) {
            slot.reset();
            continue;
        }
        // Serving stops at the first buffer whose socket index equals the one just served. A
        // second message to the same socket therefore waits until the one before it is exhausted
        // and freed.
        if (slot->Index == lastServed)
            break;
        slot->SendData();
        lastServed = slot->Index;
    }
    // Once the queue has grown to 12 slots or more and every slot is empty, it is cut back to one
    // empty slot.
    if (gSendBuffers.size() >= 12) {
        bool empty = true;
        for (const auto& slot : gSendBuffers)
            empty = empty && !slot;
        if (empty)
            ResetSendBuffers(1);
    }
}

bool SendToServer(const QString& text, SocketPort* socket)
{
    if (text.isEmpty())
        return false;
    const QByteArray bytes = qorSecurity::Encipher(text);
    const QList<QByteArray> packages = SplitPackage(bytes);
    if (packages.isEmpty())
        return false;
    auto buffer = std::make_unique<cBuffer>();
    buffer->Load(packages, socket);
    RegisterBuffer(std::move(buffer));
    return true;
}

} // namespace qorComm
