/*
 * Lists every stored login and edits the one chosen in the combo box, which is the key for all the
 * work. Choosing a login loads its Administrator and Responsible flags from USERS. The two update
 * buttons write those flags, or a hashed password, back by name after an administrator check.
 * Delete looks up the login's id and its private sessions first, and refuses or asks before
 * removing it. `chosenIsOwn` compares the chosen name with the session's user to lock the own
 * Administrator box and to guard self-deletion. OK and every reject path empty the list, so the
 * next `Initialize` starts afresh.
 */
#include "frmModLogin.h"
#include "ui_frmModLogin.h"

#include "cConn.h"
#include "modPassword.h"
#include "modUtility.h"
#include "qorErrors.h"
#include "qorLoginMessages.h"
#include "qorLogins.h"
#include "qorSession.h"
#include "qorTrans.h"
#include "qorVersion.h"

#include <QSqlQuery>

namespace {

// Title of this dialog's messages, also handed to `RequireAdministrator`.
const QString kBoxTitle = QStringLiteral("TALVEN - Manage Login");
// The password messages keep the creation dialog's title.
const QString kPasswordTitle = QStringLiteral("TALVEN - Create Login");
// A password holding this character is refused before anything is stored.
const QChar kQuote = QLatin1Char('\'');

// Builds the procedure name for the error log, e.g. source("Initialize") gives
// "frmModLogin.Initialize()".
QString source(const char* procedure)
{
    return QStringLiteral("frmModLogin.") + QLatin1String(procedure) + QStringLiteral("()");
}

} // namespace

frmModLogin::frmModLogin(QWidget* parent) : TalvenForm(parent), ui(std::make_unique<Ui::frmModLogin>())
{
    ui->setupUi(this);
    // `activated` fires only on a user's choice, not on `setCurrentIndex` or `removeItem`, so the
    // code that changes the selection itself calls `cbMLLogin_Click` directly.
    connect(ui->cbMLLogin, &QComboBox::activated, this, &frmModLogin::cbMLLogin_Click);
    // `toggled` also fires when `cbMLLogin_Click` sets the box from the stored row, so loading a
    // Responsible login ticks and locks Administrator.
    connect(ui->chkMLRespon, &QCheckBox::toggled, this, &frmModLogin::chkMLRespon_Click);
    connect(ui->cmdMLUpdStat, &QPushButton::clicked, this, &frmModLogin::cmdMLUpdStat_Click);
    connect(ui->cmdMLUpdPasswd, &QPushButton::clicked, this, &frmModLogin::cmdMLUpdPasswd_Click);
    connect(ui->cmdMLSupLogin, &QPushButton::clicked, this, &frmModLogin::cmdMLSupLogin_Click);
    connect(ui->cmdCLok, &QPushButton::clicked, this, &frmModLogin::cmdCLOK_Click);
}

frmModLogin::~frmModLogin() = default;

bool frmModLogin::chosenIsOwn() const
{
    // The index check keeps an empty list from comparing its empty text; the case-insensitive
    // match counts "Admin" and "admin" as the same login.
    return ui->cbMLLogin->currentIndex() >= 0 &&
           ui->cbMLLogin->currentText().compare(qorSession::gUserName, Qt::CaseInsensitive) == 0;
}

void frmModLogin::chkMLRespon_Click()
{
    // Responsible implies Administrator. Unticking Responsible leaves Administrator ticked and
    // only unlocks it for another login.
    if (ui->chkMLRespon->isChecked()) {
        ui->chkMLAdmin->setChecked(true);
        ui->chkMLAdmin->setEnabled(false);
    } else {
        // Nobody unlocks their own Administrator flag.
        ui->chkMLAdmin->setEnabled(!chosenIsOwn());
    }
}

void frmModLogin::Form_Activate()
{
    CenterForm();
    QLabel* label = ui->lblProductVersion1;
    // A label text that differs from what was last written is a fresh base. The major version is
    // then appended once, and a second activation does not produce "base N N".
    if (label->text() != m_versionShown)
        m_versionBase = label->text();
    m_versionShown = m_versionBase + QLatin1Char(' ') + QString::number(TALVEN_VERSION_MAJOR);
    label->setText(m_versionShown);
}

QWidget* frmModLogin::EntryFocus() const
{
    return ui->cbMLLogin;
}

void frmModLogin::Initialize()
{
    // A second call (the menu chosen again while the dialog is open) must not
    // list every name twice.
    ui->cbMLLogin->clear();
    QSqlQuery rs;
    // On failure the list stays empty, because it was cleared above.
    if (!gConn.GetDataset(rs, QStringLiteral("SELECT U_NAME, U_ADMIN, U_RESPONSIBLE FROM USERS ORDER BY U_ID"))) {
        qorErrors::LogError(gConn.LastError(), source("Initialize"));
        return;
    }
    while (rs.next())
        ui->cbMLLogin->addItem(rs.value(0).toString());
    if (ui->cbMLLogin->count() > 0) {
        ui->cbMLLogin->setCurrentIndex(0);
        cbMLLogin_Click();
    }
}

void frmModLogin::cbMLLogin_Click()
{
    QSqlQuery rs;
    // If no row matches, for instance because the login was removed meanwhile, the boxes keep the
    // previous login's state.
    if (!gConn.GetDataset(rs, QStringLiteral("SELECT U_ADMIN, U_RESPONSIBLE FROM USERS WHERE U_NAME = ?"),
                          {ui->cbMLLogin->currentText()})) {
        qorErrors::LogError(gConn.LastError(), source("cbMLLogin_Click"));
        return;
    }
    if (rs.next()) {
        ui->chkMLAdmin->setChecked(rs.value(0).toInt() != 0);
        ui->chkMLRespon->setChecked(rs.value(1).toInt() != 0);
    }
    // Set again after the Responsible rule: the own Administrator box never
    // opens, another login's always does.
    ui->chkMLAdmin->setEnabled(!chosenIsOwn());
}

void frmModLogin::cmdMLUpdStat_Click()
{
    if (!qorLogins::RequireAdministrator(kBoxTitle))
        return;
    const QString name = ui->cbMLLogin->currentText();
    // A result other than 1 is logged as an error. Otherwise `loginWasChanged` reads the affected
    // rows and picks the message.
    if (gConn.Execute(QStringLiteral("UPDATE USERS SET U_ADMIN = ?, U_RESPONSIBLE = ? WHERE U_NAME = ?"),
                      {ui->chkMLAdmin->isChecked() ? 1 : 0, ui->chkMLRespon->isChecked() ? 1 : 0, name}) != 1)
        qorErrors::LogError(gConn.LastError(), source("cmdMLUpdStat_Click"));
    else if (loginWasChanged(name))
        qorTrans::ShowMessageTitled(loginMsg::kLoginChanged, kBoxTitle, {name});
}

bool frmModLogin::loginWasChanged(const QString& name) const
{
    // This reads the last statement's count, so it must run straight after the update, with no
    // query in between.
    if (gConn.RowsAffected() > 0)
        return true;
    // The statement ran and found no such login: say so, or the dialog
    // would seem to do nothing.
    qorTrans::ShowMessageTitled(loginMsg::kLoginGone, kBoxTitle, {name}, qorUI::Icon::Warning);
    return false;
}

void frmModLogin::cmdMLUpdPasswd_Click()
{
    if (!qorLogins::RequireAdministrator(kBoxTitle))
        return;
    const QString password = ui->txtMLPassword->text();
    // Unlike a mismatch, a refused quote leaves both boxes as typed.
    if (password.contains(kQuote)) {
        qorTrans::ShowMessage(loginMsg::kQuoteNotAllowed, {QString(kQuote)}, qorUI::Icon::None);
        return;
    }
    if (password != ui->txtMLPassword2->text()) {
        qorTrans::ShowMessageTitled(loginMsg::kPasswordsDiffer, kPasswordTitle, {QStringLiteral("\n")});
        ui->txtMLPassword->clear();
        ui->txtMLPassword2->clear();
        ui->txtMLPassword->setFocus();
        return;
    }
    const QString name = ui->cbMLLogin->currentText();
    // Only the hash of the password is stored.
    if (gConn.Execute(QStringLiteral("UPDATE USERS SET U_PASSWD = ? WHERE U_NAME = ?"),
                      {modPassword::HashPassword(password), name}) != 1)
        qorErrors::LogError(gConn.LastError(), source("cmdMLUpdPasswd_Click"));
    else if (loginWasChanged(name))
        qorTrans::ShowMessageTitled(loginMsg::kPasswordChanged, kPasswordTitle, {name});
    // Both boxes are emptied whatever the update's outcome.
    ui->txtMLPassword->clear();
    ui->txtMLPassword2->clear();
}

void frmModLogin::cmdMLSupLogin_Click()
{
    // The index is kept so that the same entry can be removed after the deletion.
    const int index = ui->cbMLLogin->currentIndex();
    if (index < 0)
        return;
    if (!qorLogins::RequireAdministrator(kBoxTitle))
        return;
    const QString name = ui->cbMLLogin->currentText();
    const std::optional<long> id = qorLogins::LoginId(name);
    if (!id) {
        qorTrans::ShowMessageTitled(loginMsg::kLoginGone, kBoxTitle, {name}, qorUI::Icon::Warning);
        return;
    }
    // A negative count stops the deletion.
    const int owned = qorLogins::PrivateSessionCount(*id);
    if (owned < 0)
        return;
    const QString nl = QStringLiteral("\n");
    // Deleting the own login passes three guards and then a confirmation. Another login is
    // confirmed only when it owns private sessions; otherwise it is deleted at once.
    if (chosenIsOwn()) {
        // Deleting the last administrator's login would shut everyone out of
        // administration for good.
        QVariant others;
        // Other administrators are counted with the chosen name left out. With two administrators,
        // one deleting their own login finds 1 and may go on.
        if (!gConn.GetValue(QStringLiteral("SELECT COUNT(*) FROM USERS WHERE U_ADMIN <> 0 AND U_NAME <> ?"), others,
                            {name})) {
            qorErrors::LogError(gConn.LastError(), source("cmdMLSupLogin_Click"));
            return;
        }
        if (others.toLongLong() == 0) {
            qorTrans::ShowMessageTitled(loginMsg::kLastAdministrator, kBoxTitle, {name}, qorUI::Icon::Warning);
            return;
        }
        // Its private sessions would have no one left to see them.
        if (owned > 0) {
            qorTrans::ShowMessageTitled(loginMsg::kOwnLoginOwnsSessions, kBoxTitle, {name, QString::number(owned)},
                                        qorUI::Icon::Warning);
            return;
        }
        const QString text =
            modUtility::FillPlaceholders(qorTrans::GetMessage(loginMsg::kDeleteOwnLogin), {nl, nl, nl});
        if (!qorUI::AskYesNo(text, kBoxTitle, true))
            return;
    } else if (owned > 0) {
        // Its private sessions go to the administrator deleting it: nothing
        // is lost, and no later login can come upon them by its id.
        const QString text = modUtility::FillPlaceholders(qorTrans::GetMessage(loginMsg::kDeleteLoginWithSessions),
                                                          {name, QString::number(owned), nl});
        if (!qorUI::AskYesNo(text, kBoxTitle, false))
            return;
    }
    // The deleting user's id is passed along with the login's.
    if (!qorLogins::DeleteLogin(*id, qorSession::gUserID))
        return;
    qorTrans::ShowMessageTitled(loginMsg::kLoginChanged, kBoxTitle, {name});
    // After removal the combo selects a neighbour, and its flags are reloaded. If the list is now
    // empty the index is -1 and nothing loads.
    ui->cbMLLogin->removeItem(index);
    if (ui->cbMLLogin->currentIndex() >= 0)
        cbMLLogin_Click();
}

void frmModLogin::cmdCLOK_Click()
{
    // The list is cleared so that a later showing does not rely on stale names.
    ui->cbMLLogin->clear();
    hide();
}

void frmModLogin::reject()
{
    // Escape and the close button take the same path as OK before the base rejection.
    cmdCLOK_Click();
    TalvenForm::reject();
}
