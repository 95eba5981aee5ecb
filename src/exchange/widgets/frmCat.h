#pragma once
// frmCat: the communication form of the central-server client. The user
// picks a category, types a server login and presses Connect; the form
// connects, logs in, and on the server's "ok" sends what its mode names
// ("DATASET": the session's unit costs, assets and traffic; "REQUEST": a
// repartition request). It owns the socket and two timers: the watchdog
// (1 s) and the send pump (250 ms). A reply that is stored, a refusal or the
// watchdog closes it.

#include "TalvenForm.h"
#include "qorComm.h"
#include "qorCommReceive.h"
#include "qorCommWaiting.h"

#include <QElapsedTimer>

#include <functional>

class QTimer;
class cServerSocket;

namespace Ui {
class frmCat;
}

class frmCat : public TalvenForm, public qorComm::CommHost {
    Q_OBJECT
    Q_PROPERTY(QString Category READ Category WRITE setCategory)
    Q_PROPERTY(bool AwaitingReply READ AwaitingReply WRITE setAwaitingReply)
public:
    explicit frmCat(QWidget* parent = nullptr);
    ~frmCat() override;

    // --- Seams: where the default server is, and how long things take ----------
    static constexpr const char* kDefaultHost = "localhost";
    static constexpr quint16 kDefaultPort = 1001;
    static constexpr int kMaxRedirects = 5;
    static void SetDefaultEndpoint(const QString& host, quint16 port);
    // No data within this time after Connect closes the form (80 s).
    static void SetWatchdogLimit(int ms);
    // The pump's and the watchdog's ticks (250 ms and 1000 ms).
    static void SetTimerIntervals(int pumpMs, int watchdogMs);
    // How long a reply may stay unfinished between two pieces (3 s).
    static void SetReplyGrace(int ms);
    static void ResetSeams();

    QString Category() const override { return m_category; }
    void setCategory(const QString& c) { m_category = c; }
    bool AwaitingReply() const { return m_awaiting; }
    void setAwaitingReply(bool v) { m_awaiting = v; }
    QElapsedTimer StartTime;

    // The base session is never exchanged: message 1076 and no showing.
    int exec() override;
    void Form_Activate() override;

    void optCAT_Click(int index);
    void cmdCATConn_Click();
    void cmdCATReq_Click();
    void cmdCATSend_Click();
    void cmdCATClose_Click();
    void socQOR_Connect();
    void socQOR_DataArrival();
    void socQOR_ConnectFailed();
    void timConn_Timer();
    void tmrBuffer_Timer();

    // The connection procedures.
    void ConnectToServer();
    void ServerDisconnect();

    // CommHost
    QString Mode() const override { return ActivatableForm::Mode(); }
    QString UserName() const override;
    QString Password() const override;
    QString LoginUser() const override { return m_loginUser; }
    int SocketState() const override;
    void Queue(const QString& message) override;
    void Redirect(const QString& host, int port) override;
    void ResetReception() override;
    void CloseForm() override;
    void RepartitionReceived() override;

    cServerSocket* socket() const { return socQOR; }

private:
    // Handles the replies the decoder gave, in order, as one box: their
    // messages shown, bytes that came meanwhile read after it; stops once
    // one has closed the form.
    void readReplies(const QList<qorComm::FrameDecoder::Result>& results);
    // Logs why, with the bytes received, and says so (1036).
    void replyUnreadable(const QString& why, const QByteArray& bytes = QByteArray());
    // A reply left unfinished (the connection ended, or it waited too long):
    // forgotten, logged with what came of it, and said so.
    void replyUnfinished(const QString& why);
    // Shows one of the form's boxes; a reply that arrives while any is open
    // is read once the last one has closed, and so is the next piece of
    // bytes that wait.
    void showBox(const std::function<void()>& box);
    // The connection ended and its bytes are read: settles its last replies.
    void connectionEnded();
    // Records when the bytes that came to the socket since it was last
    // looked at came, at the latest.
    void noticeWaiting();

    Ui::frmCat* ui;
    cServerSocket* socQOR;
    QTimer* tmrBuffer;
    QTimer* timConn;
    qorComm::FrameDecoder m_decoder;
    QElapsedTimer m_clock;
    QString m_category = QStringLiteral("T");
    bool m_awaiting = false;
    int m_busy = 0; // a reply being handled or a box open, nested
    bool m_readLater = false;
    qint64 m_heldSince = -1;         // when the outermost box opened, while bytes wait for it
    qorComm::WaitingBytes m_waiting; // what waits in the socket, by when it came
    int m_redirects = 0;
    QString m_loginUser; // of the login sent on this connection
};
