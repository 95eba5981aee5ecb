/*
 * Lets an administrator add a login. OK checks, in turn, the administrator right, quotes in the
 * fields, an empty login, an existing name and the repeated password. It then stores the hashed
 * password and the two role boxes through qorLogins::CreateLogin. A failed check returns with the
 * form still open. Success, an empty login, Cancel, Escape and the close button clear the three
 * text fields and hide the form.
 */
#include "frmCreateLogin.h"
#include "ui_frmCreateLogin.h"

#include "cConn.h"
#include "modPassword.h"
#include "qorErrors.h"
#include "qorLoginMessages.h"
#include "qorLogins.h"
#include "qorTrans.h"
#include "qorVersion.h"

namespace {

const QString kBoxTitle = QStringLiteral("TALVEN - Create Login");
const QChar kQuote = QLatin1Char('\'');

// Gives the error-log source, for example "frmCreateLogin.cmdCLOK_Click()".
QString source(const char* procedure)
{
    return QStringLiteral("frmCreateLogin.") + QLatin1String(procedure) + QStringLiteral("()");
}

} // namespace

frmCreateLogin::frmCreateLogin(QWidget* parent) : TalvenForm(parent), ui(std::make_unique<Ui::frmCreateLogin>())
{
    ui->setupUi(this);
    connect(ui->cmdCLok, &QPushButton::clicked, this, &frmCreateLogin::cmdCLOK_Click);
    connect(ui->cmdCLcancel, &QPushButton::clicked, this, &frmCreateLogin::cmdCLCancel_Click);
    // The rule follows every change of the box, the program's own included.
    connect(ui->chkCLResp, &QCheckBox::toggled, this, &frmCreateLogin::chkCLResp_Click);
}

frmCreateLogin::~frmCreateLogin() = default;

void frmCreateLogin::chkCLResp_Click()
{
    if (ui->chkCLResp->isChecked()) {
        ui->chkCLAdmin->setChecked(true);
        // Responsible thus always comes with Administrator; unticking Responsible enables the box
        // again but leaves it ticked.
        ui->chkCLAdmin->setEnabled(false);
    } else {
        ui->chkCLAdmin->setEnabled(true);
    }
}

void frmCreateLogin::Form_Activate()
{
    CenterForm();
    // The translated caption followed by the version, built afresh each time.
    QLabel* label = ui->lblProductVersion2;
    // While the label still shows what this method last wrote, the stored base is kept. Any other
    // text, such as a new translation, becomes the base, so the version is never appended twice.
    if (label->text() != m_versionShown)
        m_versionBase = label->text();
    m_versionShown = m_versionBase + QLatin1Char(' ') + qorVersion::Text(false);
    label->setText(m_versionShown);
}

void frmCreateLogin::clearAndHide()
{
    ui->txtLogin->clear();
    ui->txtPassword->clear();
    ui->txtPassword2->clear();
    hide();
}

void frmCreateLogin::cmdCLOK_Click()
{
    if (!qorLogins::RequireAdministrator(kBoxTitle))
        return;
    const QString login = ui->txtLogin->text();
    const QString password = ui->txtPassword->text();
    // The quote check comes before the empty-login check, so a quote in the password is reported
    // even when the login is empty.
    if (login.contains(kQuote) || password.contains(kQuote)) {
        qorTrans::ShowMessage(loginMsg::kQuoteNotAllowed, {QString(kQuote)}, qorUI::Icon::None);
        return;
    }
    // An empty login closes the form, with nothing created and no message.
    if (login.isEmpty()) {
        clearAndHide();
        return;
    }
    QVariant existing;
    // Because of NOCASE, "Admin" and "admin" count as the same login.
    if (!gConn.GetValue(QStringLiteral("SELECT COUNT(*) FROM USERS WHERE U_NAME = ? COLLATE NOCASE"), existing,
                        {login})) {
        qorErrors::LogError(gConn.LastError(), source("cmdCLOK_Click"));
        return;
    }
    if (existing.toLongLong() > 0) {
        qorTrans::ShowMessageTitled(loginMsg::kLoginExists, kBoxTitle, {login, QStringLiteral("\n")});
        ui->txtLogin->setFocus();
        ui->txtLogin->selectAll();
        return;
    }
    if (password != ui->txtPassword2->text()) {
        qorTrans::ShowMessageTitled(loginMsg::kPasswordsDiffer, kBoxTitle, {QStringLiteral("\n")});
        // On a mismatch only the two password fields are cleared; the login stays.
        ui->txtPassword->clear();
        ui->txtPassword2->clear();
        ui->txtPassword->setFocus();
        return;
    }
    const bool inserted = qorLogins::CreateLogin(login, modPassword::HashPassword(password),
                                                 ui->chkCLAdmin->isChecked(), ui->chkCLResp->isChecked()) > 0;
    if (!inserted) {
        // The connection has shown the database's reason; what was typed stays.
        qorErrors::LogError(gConn.LastError(), source("cmdCLOK_Click"));
        return;
    }
    qorTrans::ShowMessageTitled(loginMsg::kLoginCreated, kBoxTitle, {login});
    clearAndHide();
}

void frmCreateLogin::cmdCLCancel_Click()
{
    clearAndHide();
}

void frmCreateLogin::reject()
{
    cmdCLCancel_Click();
    TalvenForm::reject();
}
