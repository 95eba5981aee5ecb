/*
 * Wraps a QTcpSocket and maps Qt's states to the numbers in the header. A break is remembered in
 * m_sticky, so state() keeps reporting it until Connect or Close resets it.
 */
#include "cServerSocket.h"

cServerSocket::cServerSocket(QObject* parent) : QObject(parent)
{
    connect(&m_socket, &QTcpSocket::connected, this, [this] {
        m_wasConnected = true;
        emit Connected();
    });
    connect(&m_socket, &QTcpSocket::readyRead, this, &cServerSocket::DataArrival);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (m_closing)
            return;
        // A peer close reads 8; any other error reads 9.
        m_sticky = error == QAbstractSocket::RemoteHostClosedError ? 8 : 9;
        emit Broken();
        // Only a socket that never reached the connected state reports a failed connection.
        if (!m_wasConnected)
            emit ConnectFailed();
    });
    connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
        if (m_closing)
            return;
        // A disconnect that follows an error keeps the 9.
        if (m_sticky == 0)
            m_sticky = 8;
        emit Broken();
    });
}

int cServerSocket::state() const
{
    if (m_sticky != 0)
        return m_sticky;
    switch (m_socket.state()) {
    case QAbstractSocket::HostLookupState:
        return 4;
    case QAbstractSocket::ConnectingState:
        return 6;
    case QAbstractSocket::ConnectedState:
        return 7;
    case QAbstractSocket::ClosingState:
        return 8;
    default:
        return 0;
    }
}

void cServerSocket::write(const QByteArray& bytes)
{
    // Empty writes never reach the socket.
    if (!bytes.isEmpty())
        m_socket.write(bytes);
}

void cServerSocket::SetSocket(const QString& host, quint16 port)
{
    m_host = host;
    m_port = port;
}

void cServerSocket::Connect()
{
    m_sticky = 0;
    m_wasConnected = false;
    m_socket.connectToHost(m_host, m_port);
}

void cServerSocket::Close()
{
    // Set around abort so that the signals it raises report no break.
    m_closing = true;
    m_socket.abort();
    m_closing = false;
    m_sticky = 0;
}
