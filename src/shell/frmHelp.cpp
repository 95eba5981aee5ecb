#include "frmHelp.h"
#include "ui_frmHelp.h"

#include "qorModule_help.h"

#include <QTextBrowser>

frmHelp::frmHelp(QWidget* parent) : TalvenForm(parent), ui(new Ui::frmHelp)
{
    ui->setupUi(this);
    // A window of its own beside the main window, which can be made larger.
    setWindowFlag(Qt::WindowMinMaxButtonsHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Links lead to the pages as the guide panes find them.
    qorModule::FollowHelpLinks(ui->wbHelp);
    ui->cmdHelpBack->setEnabled(false);
    ui->cmdHelpForward->setEnabled(false);
    connect(ui->wbHelp, &QTextBrowser::backwardAvailable, ui->cmdHelpBack, &QPushButton::setEnabled);
    connect(ui->wbHelp, &QTextBrowser::forwardAvailable, ui->cmdHelpForward, &QPushButton::setEnabled);
    connect(ui->cmdHelpBack, &QPushButton::clicked, ui->wbHelp, &QTextBrowser::backward);
    connect(ui->cmdHelpForward, &QPushButton::clicked, ui->wbHelp, &QTextBrowser::forward);
    connect(ui->cmdHelpContents, &QPushButton::clicked, this, [this] { ui->wbHelp->setSource(m_contents); });
}

frmHelp::~frmHelp()
{
    delete ui;
}

void frmHelp::setContents(const QUrl& url)
{
    m_contents = url;
    // A new opening starts at the contents, with no history of an earlier
    // one.
    ui->wbHelp->setSource(url);
    ui->wbHelp->clearHistory();
}

QTextBrowser* frmHelp::Browser() const
{
    return ui->wbHelp;
}

void frmHelp::Form_Activate()
{
    CenterForm();
}
