#pragma once
// The send side of the central-server client: a message is scrambled, cut
// into packages behind a length header, and queued; a timer pumps one package
// per socket per tick. The socket is an interface, so the pump runs in tests
// without one.

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace qorComm {

// What the queue needs of a socket: its state as the client's code numbers
// it (0 closed, 4 resolving, 6 connecting, 7 connected, 8 closing, 9 error)
// and a way to send bytes.
class SocketPort {
public:
    virtual ~SocketPort() = default;
    virtual int state() const = 0;
    virtual void write(const QByteArray& bytes) = 0;
    // The socket's place in an array of sockets; -1 for a socket of its own.
    virtual int index() const { return -1; }
};

inline constexpr int kSliceFirst = 4096; // the first slice, no trailer
inline constexpr int kSliceNext = 4095;  // each later slice, then one 0x00

// The packages of a scrambled message whose highest index is n: the scrambled
// header "<feedback type='ordinal' qty='n'/>", then bytes 0 to min(n, 4095),
// then each next 4095 bytes followed by one 0x00. Empty for an empty message
// (or when the header cannot be scrambled).
QList<QByteArray> SplitPackage(const QByteArray& bytes);

// One outgoing message: its packages and the socket they leave on.
class cBuffer {
public:
    qint16 Index = 0;
    bool active = false;

    void Load(const QList<QByteArray>& packages, SocketPort* socket);
    // Hands the next package to the socket when it is connected (state 7);
    // otherwise the package waits. Nothing is written for an exhausted
    // buffer, which is deactivated instead.
    void SendData();
    void Reset();

private:
    QByteArray GiveNext();

    SocketPort* m_socket = nullptr;
    QList<QByteArray> m_packages;
};

// The send queue: slots in order, each empty or holding a buffer.
extern std::vector<std::unique_ptr<cBuffer>> gSendBuffers;
// Empties the queue to `slotCount` empty slots.
void ResetSendBuffers(int slotCount = 2);
void RegisterBuffer(std::unique_ptr<cBuffer> buffer);
// One tick of the pump: one package of the oldest active buffer per socket.
void FlushData();
// Scrambles, cuts and queues a message for `socket`. False (nothing queued)
// for an empty message or one that cannot be scrambled.
bool SendToServer(const QString& text, SocketPort* socket);

} // namespace qorComm
