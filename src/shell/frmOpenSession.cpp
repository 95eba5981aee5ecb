#include "frmOpenSession.h"
#include "ui_frmOpenSession.h"

frmOpenSession::frmOpenSession(QWidget* parent) : SessionListDialog(parent), ui(new Ui::frmOpenSession)
{
    ui->setupUi(this);
    setUp(ui->lblOSTitle, ui->lblOSHeader, ui->lstOSSessionList, ui->cmdOSOK, ui->cmdOSCancel);
    // Opening is harmless: a double-click on a row opens that session.
    OkOnDoubleClick();
}

frmOpenSession::~frmOpenSession()
{
    delete ui;
}
