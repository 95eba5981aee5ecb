#include "frmDeleteSession.h"
#include "ui_frmDeleteSession.h"

frmDeleteSession::frmDeleteSession(QWidget* parent) : SessionListDialog(parent), ui(new Ui::frmDeleteSession)
{
    ui->setupUi(this);
    setUp(ui->lblDSTitle, ui->lblDSHeader, ui->lstDSSessionList, ui->cmdDSOK, ui->cmdDSCancel);
}

frmDeleteSession::~frmDeleteSession()
{
    delete ui;
}
