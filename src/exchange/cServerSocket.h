#pragma once
// cServerSocket: the client's TCP socket, with the state numbers the client's
// code tests: 0 closed, 4 resolving the host, 6 connecting, 7 connected,
// 8 closing (also once the peer has closed, until Close), 9 error (until
// Close).

#include "qorCommFraming.h"

#include <QObject>
#include <QTcpSocket>

class cServerSocket : public QObject, public qorComm::SocketPort {
    Q_OBJECT
public:
    explicit cServerSocket(QObject* parent = nullptr);

    int state() const override;
    void write(const QByteArray& bytes) override;

    // The endpoint of the next Connect.
    void SetSocket(const QString& host, quint16 port);
    QString RemoteHost() const { return m_host; }
    quint16 RemotePort() const { return m_port; }
    void Connect();
    // Closes at once and forgets a closing or error state: state() reads 0.
    void Close();
    // At most `maxSize` of the bytes received; the rest wait for the next read.
    QByteArray Read(qint64 maxSize) { return m_socket.read(maxSize); }
    // Why the last connection failed or broke, as the socket layer says it.
    QString ErrorString() const { return m_socket.errorString(); }
    qint64 BytesAvailable() const { return m_socket.bytesAvailable(); }

signals:
    void Connected();
    void DataArrival();
    // The peer closed, or the connection failed.
    void Broken();
    // The connection could not be made (the host unknown, nothing listening,
    // the network unreachable); follows Broken.
    void ConnectFailed();

private:
    QTcpSocket m_socket;
    QString m_host;
    quint16 m_port = 0;
    int m_sticky = 0;
    bool m_closing = false;
    bool m_wasConnected = false;
};
