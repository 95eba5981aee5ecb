#pragma once
// A stand-in for the central server in tests: a QTcpServer on 127.0.0.1 at a
// free port. It has its own codec, written from the protocol and sharing no
// code with the client, reads the client's messages (the login unframed, the
// rest framed, every slice checked), records each document, and answers as the
// test scripts it: framed or not, in pieces, with pauses, or not at all.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

class TestPeer : public QObject {
    Q_OBJECT
public:
    explicit TestPeer(bool plain = false, QObject* parent = nullptr);
    quint16 port() const { return m_server.serverPort(); }

    bool plain;
    int connections = 0;
    QStringList documents;  // the client's documents, in order
    QStringList violations; // what broke the framing rules
    // The fourth key of the peer's scrambling; the fifth is 40, every filler
    // 77. At 40 (its step that of the fillers, its remainder by 13 that of
    // the fifth), a message whose text has a multiple of 3 characters also
    // reads as itself without its last byte.
    int fourthKey = 100;
    // Called with every document of the client.
    std::function<void(TestPeer& peer, const QString& document)> onDocument;

    // The peer's own codec.
    QByteArray scramble(const QString& text) const;
    static QString scrambleText(const QString& text);
    static QString decode(const QByteArray& bytes);
    static QByteArray encode(const QString& text);
    QString unscramble(const QByteArray& bytes) const;

    // Replies.
    void sendRaw(const QByteArray& bytes);
    void sendUnframed(const QString& xml) { sendRaw(scramble(xml)); }
    // The header and the slices, as the protocol frames them.
    QByteArray framed(const QString& xml) const;
    void sendFramed(const QString& xml) { sendRaw(framed(xml)); }
    // Bytes in pieces cut at `cuts`, each after a pause of `pauseMs`, after
    // whatever pieces still wait to be sent.
    void sendInPieces(const QByteArray& bytes, const QList<int>& cuts, int pauseMs);
    void closeClient();
    void abortClient();
    // Whether everything sent has left for the client.
    bool allWritten() const { return !m_client || m_client->bytesToWrite() == 0; }

signals:
    void documentReceived(const QString& document);

private:
    void onConnection();
    void onData();
    void take(const QString& document);
    void sendNextPiece();

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_in;
    qint64 m_remaining = 0; // payload bytes still to come
    qint64 m_sliceLeft = 0;
    bool m_firstSlice = true;
    bool m_needZero = false;
    QByteArray m_payload;
    struct Piece {
        QByteArray bytes;
        int pauseMs = 0; // after the piece before it
    };
    QList<Piece> m_pieces; // waiting to be sent, in order
};
