#include "frmDeleteSession.h"
#include "ui_frmDeleteSession.h"

#include "qorMessages.h"
#include "qorTrans.h"

frmDeleteSession::frmDeleteSession(QWidget* parent) : SessionListDialog(parent), ui(new Ui::frmDeleteSession)
{
    ui->setupUi(this);
    setUp(ui->lblDSTitle, ui->lblDSHeader, ui->lstDSSessionList, ui->cmdDSOK, ui->cmdDSCancel);
}

frmDeleteSession::~frmDeleteSession()
{
    delete ui;
}

bool frmDeleteSession::confirmChoice(const QString& name)
{
    // A deleted session cannot be brought back: the row preselected and
    // Enter pressed at once must not be enough.
    return qorTrans::AskMessage(qorMsg::kConfirmDelete, false, {name});
}
