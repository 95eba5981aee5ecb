#include "frmCat.h"
#include "ui_frmCat.h"

#include "cServerSocket.h"
#include "exchangeMessages.h"
#include "qorCommFraming.h"
#include "qorSecurity.h"

#include "modUtility.h"
#include "qorErrors.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorTrans.h"

#include <QTimer>

namespace {

QString g_host = QLatin1String(frmCat::kDefaultHost);
quint16 g_port = frmCat::kDefaultPort;
int g_limitMs = 80000;
int g_pumpMs = 250;
int g_tickMs = 1000;
int g_graceMs = 3000;

QString source(const char* procedure)
{
    return QStringLiteral("frmCat.") + QLatin1String(procedure);
}

} // namespace

void frmCat::SetDefaultEndpoint(const QString& host, quint16 port)
{
    g_host = host;
    g_port = port;
}

void frmCat::SetWatchdogLimit(int ms)
{
    g_limitMs = ms;
}

void frmCat::SetTimerIntervals(int pumpMs, int watchdogMs)
{
    g_pumpMs = pumpMs;
    g_tickMs = watchdogMs;
}

void frmCat::SetReplyGrace(int ms)
{
    g_graceMs = ms;
}

void frmCat::ResetSeams()
{
    SetDefaultEndpoint(QLatin1String(kDefaultHost), kDefaultPort);
    SetWatchdogLimit(80000);
    SetTimerIntervals(250, 1000);
    SetReplyGrace(3000);
}

frmCat::frmCat(QWidget* parent)
    : TalvenForm(parent), ui(new Ui::frmCat), socQOR(new cServerSocket(this)), tmrBuffer(new QTimer(this)),
      timConn(new QTimer(this))
{
    ui->setupUi(this);
    qorForms::MakeArray(QStringLiteral("optCAT"), {ui->optCAT0, ui->optCAT1, ui->optCAT2}, 0);
    tmrBuffer->setObjectName(QStringLiteral("tmrBuffer"));
    timConn->setObjectName(QStringLiteral("timConn"));
    socQOR->setObjectName(QStringLiteral("socQOR"));
    m_clock.start();

    // Load: an empty queue of two slots, the first category.
    qorComm::ResetSendBuffers(2);
    m_category = QStringLiteral("T");

    int index = 0;
    for (QRadioButton* opt : {ui->optCAT0, ui->optCAT1, ui->optCAT2}) {
        connect(opt, &QRadioButton::clicked, this, [this, index] { optCAT_Click(index); });
        ++index;
    }
    connect(ui->cmdCATConn, &QPushButton::clicked, this, &frmCat::cmdCATConn_Click);
    connect(ui->cmdCATReq, &QPushButton::clicked, this, &frmCat::cmdCATReq_Click);
    connect(ui->cmdCATSend, &QPushButton::clicked, this, &frmCat::cmdCATSend_Click);
    connect(ui->cmdCATClose, &QPushButton::clicked, this, &frmCat::cmdCATClose_Click);
    connect(socQOR, &cServerSocket::Connected, this, &frmCat::socQOR_Connect);
    connect(socQOR, &cServerSocket::DataArrival, this, &frmCat::socQOR_DataArrival);
    // Not inside the socket's own error handler: the socket is closed there.
    connect(socQOR, &cServerSocket::ConnectFailed, this, &frmCat::socQOR_ConnectFailed, Qt::QueuedConnection);
    connect(socQOR, &cServerSocket::Broken, this, [this] {
        // Bytes still to be read are read first: the read of the last of them
        // settles the end.
        if (socQOR->BytesAvailable() > 0)
            return;
        connectionEnded();
    });
    connect(tmrBuffer, &QTimer::timeout, this, &frmCat::tmrBuffer_Timer);
    connect(timConn, &QTimer::timeout, this, &frmCat::timConn_Timer);
}

frmCat::~frmCat()
{
    socQOR->Close();
    delete ui;
}

int frmCat::exec()
{
    if (qorSession::gSessionID == 1) {
        qorTrans::ShowMessage(exchangeMsg::kBaseSession);
        return Rejected;
    }
    return TalvenForm::exec();
}

void frmCat::Form_Activate()
{
    CenterForm();
    if (qorSession::gSessionID == 1) {
        qorTrans::ShowMessage(exchangeMsg::kBaseSession);
        QTimer::singleShot(0, this, &frmCat::CloseForm);
        return;
    }
    ui->txtCATUser->setText(qorSettings::GetSetting(QLatin1String(qorSettings::kServerUser), QString()));
    ui->cmdCATSend->setEnabled(false);
    ui->cmdCATReq->setEnabled(false);
    m_awaiting = false;
    qorSecurity::IsSecure(); // the status bar tells whether messages are scrambled
}

void frmCat::optCAT_Click(int index)
{
    static const char* const categories[] = {"T", "R", "D"};
    if (index >= 0 && index < 3)
        m_category = QLatin1String(categories[index]);
}

void frmCat::cmdCATConn_Click()
{
    // What the protocol cannot carry is caught before anything is sent.
    if (!qorComm::CanCarryIdentity(UserName(), Password(), qorSession::gSessionID)) {
        showBox([] { qorTrans::ShowMessage(exchangeMsg::kCannotCarry, {}, qorUI::Icon::Warning); });
        return;
    }
    StartTime.start();
    m_awaiting = true;
    tmrBuffer->start(g_pumpMs);
    timConn->start(g_tickMs);
    if (socQOR->state() <= 0) {
        // A new exchange starts clean: nothing queued or half received from
        // an earlier one.
        qorComm::ResetSendBuffers(2);
        m_decoder.Reset();
        m_waiting.Clear();
        m_decoder.SetGraceMs(g_graceMs);
        m_redirects = 0;
        ConnectToServer();
        setCursor(Qt::WaitCursor);
    }
}

void frmCat::ConnectToServer()
{
    socQOR->SetSocket(g_host, g_port);
    socQOR->Connect();
}

void frmCat::ServerDisconnect()
{
    socQOR->Close();
}

void frmCat::socQOR_Connect()
{
    // The login leaves at once, whole: no header, no queue.
    const std::optional<QString> login = qorComm::ConnectString(UserName(), Password());
    const QByteArray bytes = login ? qorSecurity::Encipher(*login) : QByteArray();
    if (bytes.isEmpty()) {
        qorErrors::LogError(6, QStringLiteral("The login cannot be scrambled."), source("socQOR_Connect()"));
        return;
    }
    m_loginUser = UserName();
    socQOR->write(bytes);
}

void frmCat::socQOR_DataArrival()
{
    noticeWaiting();
    // Data that come while a reply is being handled or a box is open wait
    // for it; the server has answered, all the same.
    if (m_busy > 0) {
        m_readLater = true;
        m_awaiting = false;
        return;
    }
    m_heldSince = -1;
    // One piece at a time, the event loop turning before the next (showBox
    // asks for it): a pile of megabytes holds the window no longer than a
    // piece does, and the time spent on a piece is no pause of the server's.
    const QByteArray bytes = socQOR->Read(qorComm::FrameDecoder::kFeedPiece);
    const qint64 came = m_waiting.Take(bytes.size(), m_clock.elapsed());
    if (!bytes.isEmpty()) {
        m_awaiting = false;
        readReplies(m_decoder.Feed(bytes, came));
    }
    // The last piece of a connection that ended has been read.
    const int state = socQOR->state();
    if ((state == 8 || state == 9) && socQOR->BytesAvailable() == 0)
        connectionEnded();
}

void frmCat::noticeWaiting()
{
    // Bytes that came while a box was open (or a reply was being handled)
    // came, at the latest, when it opened: a box left open a while is no
    // pause of the server's.
    m_waiting.Notice(socQOR->BytesAvailable(), m_heldSince >= 0 ? m_heldSince : m_clock.elapsed());
}

void frmCat::connectionEnded()
{
    // The end of the connection tells where its last replies end; one it
    // ended in the middle of leaves nothing half read for the next one.
    readReplies(m_decoder.Settle(qorComm::FrameDecoder::kEnded));
    if (isVisible() && m_decoder.HasPartial())
        replyUnfinished(QStringLiteral("The connection ended in the middle of a reply."));
}

void frmCat::readReplies(const QList<qorComm::FrameDecoder::Result>& results)
{
    showBox([&] {
        for (const auto& r : results) {
            if (r.error)
                replyUnreadable(r.unfinished ? QStringLiteral("A reply stayed unfinished.")
                                             : QStringLiteral("Bytes that make no reply."),
                                r.bytes);
            else
                qorComm::ServerResponse(r, *this);
            if (!isVisible())
                break;
        }
    });
}

void frmCat::showBox(const std::function<void()>& box)
{
    if (m_busy++ == 0)
        m_heldSince = m_clock.elapsed();
    box();
    if (--m_busy > 0)
        return;
    // The socket does not announce bytes that came while its own
    // announcement was being handled or a box was open: they are read now.
    if (!m_readLater && !(isVisible() && socQOR->BytesAvailable() > 0)) {
        m_heldSince = -1;
        return;
    }
    m_readLater = false;
    QTimer::singleShot(0, this, &frmCat::socQOR_DataArrival);
}

void frmCat::socQOR_ConnectFailed()
{
    if (!isVisible())
        return;
    const QString host = socQOR->RemoteHost();
    const QString port = QString::number(socQOR->RemotePort());
    const QString why = socQOR->ErrorString();
    // Nothing to wait for: the watchdog stops and the form stays open for
    // another try.
    socQOR->Close();
    tmrBuffer->stop();
    timConn->stop();
    m_awaiting = false;
    StartTime.invalidate();
    unsetCursor();
    ui->cmdCATSend->setEnabled(false);
    ui->cmdCATReq->setEnabled(false);
    // The host may be a server's redirect: kept as its texts are.
    qorErrors::LogError(6, QStringLiteral("%1:%2: %3").arg(qorErrors::LogText(host, u"", u""), port, why),
                        source("socQOR_ConnectFailed()"));
    showBox([&] {
        qorTrans::ShowMessage(exchangeMsg::kServerUnreachable, {qorErrors::MessageText(host, u"", u""), port, why},
                              qorUI::Icon::Warning);
    });
}

void frmCat::replyUnreadable(const QString& why, const QByteArray& bytes)
{
    // The bytes as received, so that the log shows what could not be read.
    const QString trace = bytes.isEmpty() ? QString() : QLatin1Char('\n') + qorComm::ReceivedTrace(bytes);
    qorErrors::LogError(5, why + trace, QStringLiteral("qorComm.ServerResponse([string])"));
    showBox([] { qorTrans::ShowMessage(exchangeMsg::kReplyUnreadable, {}, qorUI::Icon::Warning); });
}

void frmCat::replyUnfinished(const QString& why)
{
    const QByteArray bytes = m_decoder.Unfinished();
    m_decoder.Reset();
    replyUnreadable(why, bytes);
}

void frmCat::timConn_Timer()
{
    // Nothing is decided under an open box: the next tick after it looks.
    if (m_busy > 0)
        return;
    if (StartTime.isValid() && StartTime.elapsed() > g_limitMs && m_awaiting) {
        showBox([] { qorTrans::ShowMessage(exchangeMsg::kServerSilent, {}, qorUI::Icon::Warning); });
        CloseForm();
        return;
    }
    // Bytes still waiting are read first, a piece at a time: closing would
    // drop them, and the time they take is no pause of the server's.
    if (socQOR->BytesAvailable() > 0)
        return;
    const int state = socQOR->state();
    if (state == 8 || state == 9) {
        socQOR->Close();
        ui->cmdCATSend->setEnabled(false);
        ui->cmdCATReq->setEnabled(false);
    }
    // A pause tells where a reply ends when only what follows it could;
    // what is left unfinished after that has waited too long.
    const QList<qorComm::FrameDecoder::Result> settled = m_decoder.Settle(m_clock.elapsed());
    if (!settled.isEmpty()) {
        readReplies(settled);
        if (!isVisible())
            return;
    }
    if (m_decoder.Stale(m_clock.elapsed()))
        replyUnfinished(QStringLiteral("A reply stayed unfinished."));
}

void frmCat::tmrBuffer_Timer()
{
    qorComm::FlushData();
}

void frmCat::cmdCATSend_Click()
{
    if (qorSession::gValidUC != 1) {
        qorTrans::ShowMessage(exchangeMsg::kUnitCostsNotValid);
        return;
    }
    modUtility::DebugMessage(QStringLiteral("SOCstate ") + QString::number(socQOR->state()));
    const std::optional<QString> dataset = qorComm::CreateDataset(m_category);
    if (!dataset) {
        CloseForm();
        return;
    }
    modUtility::DebugMessage(QStringLiteral("createdataset: ") + *dataset);
    Queue(*dataset);
}

void frmCat::cmdCATReq_Click()
{
    if (const std::optional<QString> request = qorComm::RequestForRepartition(m_category))
        Queue(*request);
}

void frmCat::cmdCATClose_Click()
{
    CloseForm();
}

QString frmCat::UserName() const
{
    return ui->txtCATUser->text();
}

QString frmCat::Password() const
{
    return ui->txtCATPasswd->text();
}

int frmCat::SocketState() const
{
    return socQOR->state();
}

void frmCat::Queue(const QString& message)
{
    if (!qorComm::SendToServer(message, socQOR))
        qorErrors::LogError(6, QStringLiteral("A message cannot be scrambled."),
                            QStringLiteral("SendToServer([string])"));
}

void frmCat::Redirect(const QString& host, int port)
{
    if (++m_redirects > kMaxRedirects) {
        qorTrans::ShowMessage(exchangeMsg::kUnknownReply, {}, qorUI::Icon::Warning);
        CloseForm();
        return;
    }
    // Not inside the socket's own handler: the reconnect is queued.
    QTimer::singleShot(0, this, [this, host, port] {
        if (!isVisible())
            return;
        socQOR->Close();
        m_decoder.Reset();
        socQOR->SetSocket(host, quint16(port));
        StartTime.start();
        m_awaiting = true; // the new server's silence is watched too
        socQOR->Connect();
    });
}

void frmCat::ResetReception()
{
    m_decoder.Reset();
}

void frmCat::CloseForm()
{
    ServerDisconnect();
    setMode(QString());
    m_awaiting = false;
    qorSettings::SaveSetting(QLatin1String(qorSettings::kServerUser), ui->txtCATUser->text());
    unsetCursor();
    hide();
    tmrBuffer->stop();
    timConn->stop();
}

void frmCat::RepartitionReceived()
{
    QWidget* ga = qorForms::Existing(QStringLiteral("frmGA"));
    if (!ga)
        return;
    if (ga->metaObject()->indexOfProperty("RepartitionReceived") < 0) {
        qorErrors::LogError(438, QStringLiteral("Object doesn't support this property or method: RepartitionReceived"),
                            source("RepartitionReceived()"));
        return;
    }
    ga->setProperty("RepartitionReceived", true);
}
