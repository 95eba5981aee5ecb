#include "frmSaveAsSession.h"
#include "ui_frmSaveAsSession.h"

#include "SessionNameBox.h"
#include "qorSession.h"

frmSaveAsSession::frmSaveAsSession(QWidget* parent) : TalvenForm(parent), ui(new Ui::frmSaveAsSession)
{
    ui->setupUi(this);
    // A session name holds at most 15 characters after its leading blanks
    // as it is typed or pasted (OK cuts it again).
    qorFields::MakeSessionNameBox(ui->txtSaSSesName);
    // What was typed or pasted loses its blanks at both ends as the box is
    // left: a cut name must not end in a blank.
    connect(ui->txtSaSSesName, &QLineEdit::editingFinished, this, [this] {
        const QString name = qorSession::SessionNameOf(ui->txtSaSSesName->text());
        if (name != ui->txtSaSSesName->text())
            ui->txtSaSSesName->setText(name);
    });
    connect(ui->cmdSaSOK, &QPushButton::clicked, this, &frmSaveAsSession::cmdSaSOK_Click);
    connect(ui->cmdSaSCancel, &QPushButton::clicked, this, &frmSaveAsSession::reject);
}

frmSaveAsSession::~frmSaveAsSession()
{
    delete ui;
}

void frmSaveAsSession::Form_Activate()
{
    CenterForm();
    setWindowTitle(QStringLiteral("TALVEN - ") + ui->lblSaSTitle->text());
    ui->txtSaSSesName->clear();
    // Only a Responsible user makes private sessions.
    ui->chkSAPrivate->setChecked(false);
    ui->chkSAPrivate->setVisible(qorSession::gUserResponsible);
}

void frmSaveAsSession::cmdSaSOK_Click()
{
    using namespace qorSession;
    QLineEdit* box = ui->txtSaSSesName;
    const QString name = SessionNameOf(box->text());
    if (name != box->text())
        box->setText(name);
    if (!checkSessionName(name)) {
        // The check told why; the user corrects the name.
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        return;
    }
    gNewSessionName = name;
    gNewSessionPrivate = gUserResponsible && ui->chkSAPrivate->isChecked();
    box->clear();
    accept();
}

void frmSaveAsSession::reject()
{
    ui->txtSaSSesName->clear();
    qorSession::gNewSessionName.clear();
    TalvenForm::reject();
}
