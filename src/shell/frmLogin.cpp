/*
 * Logs a user in. CheckLogin looks up the typed name in USERS with a bound query, verifies the
 * password and counts each failure in m_failures; only on success does it fill qorSession's user
 * globals. cmdOK_Click then applies the admin role to the status bar and menus, picks the session
 * to reopen through SessionForUser, records the login time and shows the main window. The fourth
 * failure, Cancel, or Escape or close before login hides the dialog and ends the program. Once
 * logged in, or while the program ends, reject only closes the dialog.
 */
#include "frmLogin.h"
#include "qorVersion.h"
#include "ui_frmLogin.h"

#include "cConn.h"
#include "modPassword.h"
#include "modUtility.h"
#include "qorErrors.h"
#include "qorLoginMessages.h"
#include "qorModule_startup.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorTrans.h"

#include <QPainter>
#include <QSqlQuery>

namespace {

const QString kBoxTitle = QStringLiteral("TALVEN - Login");

// A 64 by 64 transparent picture of a key: a ring, a diagonal shaft and two short teeth drawn
// across it.
QPixmap keyPicture()
{
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x2c, 0x5f, 0x9e), 6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(8, 8, 26, 26));
    p.drawLine(QPointF(30, 30), QPointF(56, 56));
    p.drawLine(QPointF(46, 46), QPointF(54, 38));
    p.drawLine(QPointF(52, 52), QPointF(58, 46));
    return pm;
}

} // namespace

frmLogin::frmLogin(QWidget* parent) : TalvenForm(parent), ui(std::make_unique<Ui::frmLogin>())
{
    ui->setupUi(this);
    ui->Image1->setPixmap(keyPicture());
    connect(ui->cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);
}

frmLogin::~frmLogin() = default;

void frmLogin::Form_Activate()
{
    CenterForm();
    ui->txtUserName->setText(qorSettings::GetSetting(QLatin1String(qorSettings::kLastUser), QString()));
    // The caption as translated, followed by the version; built afresh at
    // every activation so that it never grows.
    QLabel* label = ui->lblProductVersion3;
    // A text other than the one last shown was put there by a translation, so it becomes the new
    // base. If the label still holds what was shown, the old base is kept and the version is not
    // appended twice.
    if (label->text() != m_versionShown)
        m_versionBase = label->text();
    m_versionShown = m_versionBase + QLatin1Char(' ') + qorVersion::Text();
    label->setText(m_versionShown);
}

QWidget* frmLogin::EntryFocus() const
{
    if (ui->txtUserName->text().isEmpty())
        return ui->txtUserName;
    return ui->txtPassword;
}

bool frmLogin::CheckLogin(const QString& user, const QString& password)
{
    const QString source = QStringLiteral("frmLogin.CheckLogin()");
    // A database that cannot be reached counts as a failed attempt, like a wrong password.
    if (!gConn.Connected() && !gConn.StartConn()) {
        ++m_failures;
        return false;
    }
    QSqlQuery rs;
    // The name is a bound value: whatever is typed, it is only ever compared.
    if (!gConn.GetDataset(
            rs, QStringLiteral("Select U_ID,U_NAME,U_PASSWD,U_ADMIN,U_RESPONSIBLE from USERS where U_NAME= ?"),
            {user})) {
        qorErrors::LogError(gConn.LastError(), source);
        ++m_failures;
        return false;
    }
    if (!rs.next()) {
        // An unknown name costs what a wrong password costs.
        modPassword::VerifyAgainstNothing(password);
        ++m_failures;
        return false;
    }
    // Column 2 is U_PASSWD, as ordered in the select above.
    if (!modPassword::VerifyPassword(password, rs.value(2).toString())) {
        ++m_failures;
        return false;
    }
    using namespace qorSession;
    // The globals are written only after every check has passed, so a refused login leaves the
    // previous user untouched.
    gUserID = rs.value(0).toLongLong();
    // The name as stored: names match without regard to case, and the
    // settings keep the last session under one spelling.
    gUserName = rs.value(1).toString();
    gUserAdmin = rs.value(3).toLongLong() != 0;
    gUserResponsible = rs.value(4).toLongLong() != 0;
    return true;
}

int frmLogin::SessionForUser(const QString& remembered, long userId)
{
    bool ok = false;
    // For example, " 7 " gives 7 when session 7 is visible to the user, while "abc", "0" or "-3"
    // give 1.
    const int id = remembered.trimmed().toInt(&ok);
    // Another user's private session is not reopened.
    if (!ok || id < 1 || !qorSession::SessionVisibleTo(id, userId))
        return 1;
    return id;
}

void frmLogin::cmdOK_Click()
{
    if (!CheckLogin(ui->txtUserName->text(), ui->txtPassword->text())) {
        // The counter is never reset, so the fourth refusal in a row ends the program.
        if (m_failures >= 4) {
            m_loggedIn = false;
            qorTrans::ShowMessageTitled(loginMsg::kTooManyAttempts, kBoxTitle, {}, qorUI::Icon::Critical);
            hide();
            qorModule::EndApplication();
            return;
        }
        qorTrans::ShowMessageTitled(loginMsg::kLoginRefused, kBoxTitle, {}, qorUI::Icon::Warning);
        ui->txtPassword->setFocus();
        ui->txtPassword->selectAll();
        return;
    }
    using namespace qorSession;
    const QDateTime when = QDateTime::currentDateTime();
    m_loggedIn = true;
    modUtility::setStatusBarBold(gUserAdmin);
    modUtility::setAdministrator(gUserAdmin);
    const QString remembered = qorSettings::GetSetting(qorSettings::LastSessionKey(gUserName),
                                                       QLatin1String(qorSettings::kDefaultLastSession));
    // The setting is keyed by the name as stored, so any spelling typed reaches the same session.
    gSessionID = SessionForUser(remembered, gUserID);
    SetSession(gSessionID);
    UpdateLastLogin(when);
    hide();
    if (QWidget* main = qorForms::Form(QStringLiteral("frmMain"))) {
        main->show();
        main->raise();
        main->activateWindow();
    }
}

void frmLogin::UpdateLastLogin(const QDateTime& when)
{
    // A failed update is only logged: the login has already succeeded.
    if (!gConn.Execute(QStringLiteral("update USERS set U_LASTLOGIN= ? where U_NAME = ?"),
                       {when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), qorSession::gUserName}))
        qorErrors::LogError(gConn.LastError(), QStringLiteral("frmLogin.UpdateLastLogin()"));
}

void frmLogin::cmdCancel_Click()
{
    m_loggedIn = false;
    hide();
    qorModule::EndApplication();
}

void frmLogin::reject()
{
    // The program closes its windows at its end: that is no Cancel.
    if (qorModule::Ending() || m_loggedIn) {
        TalvenForm::reject();
        return;
    }
    cmdCancel_Click();
}
