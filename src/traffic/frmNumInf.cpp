#include "frmNumInf.h"
#include "ui_frmNumInf.h"

#include "cConn.h"
#include "qorModule_help.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorTraffic.h"
#include "qorTrans.h"
#include "qorTransForms.h"
#include "trafficMessages.h"

#include <QHeaderView>
#include <QSignalBlocker>

namespace {

QString source(const char* procedure)
{
    return QStringLiteral("frmNumInf.") + QLatin1String(procedure) + QStringLiteral("()");
}

// Column widths of the pairs grid (pixels at 96 dpi): the pair, its two
// locations, the service.
constexpr int kWidths[4] = {190, 110, 110, 190};

QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

frmNumInf::frmNumInf(QWidget* parent) : TalvenForm(parent), ui(std::make_unique<Ui::frmNumInf>())
{
    ui->setupUi(this);
    ui->grdNIRel->verticalHeader()->hide();
    ui->grdNIRel->verticalHeader()->setDefaultSectionSize(ui->grdNIRel->fontMetrics().height() + 6);
    ui->grdNIRel->setColumnCount(4);
    ui->grdNIRel->horizontalHeader()->setStretchLastSection(true);
    ui->grdNIRel->setSelectionBehavior(QAbstractItemView::SelectItems);
    ui->cmdNIAddM->setEnabled(false);
    clearGrid();

    connect(ui->cboNIFrom, &QComboBox::currentIndexChanged, this, [this] { FromChanges(); });
    // A click and the keyboard's move to another cell both select; selecting
    // the same pair again changes nothing.
    connect(ui->grdNIRel, &QTableWidget::cellClicked, this, &frmNumInf::SelectedPair);
    connect(ui->grdNIRel, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { SelectedPair(row, column); });
    connect(ui->cmdNIAddM, &QPushButton::clicked, this, &frmNumInf::cmdNIAddM_Click);
    connect(ui->cmdNIOK, &QPushButton::clicked, this, &frmNumInf::cmdNIOK_Click);
    connect(ui->cmdNICancel, &QPushButton::clicked, this, &frmNumInf::cmdNICancel_Click);

    // A change of language refills the service list (qorTrans) and the
    // grid's captions.
    qorTrans::RegisterRefresh(QStringLiteral("frmNumInf"), QStringLiteral("StartGrid"), [](QWidget* form) {
        if (auto* f = qobject_cast<frmNumInf*>(form))
            f->StartGrid();
    });
}

frmNumInf::~frmNumInf() = default;

void frmNumInf::Form_Activate()
{
    CenterForm();
    {
        const QSignalBlocker block(ui->cboNIFrom);
        ui->cboNIFrom->clear();
        ui->cboNIFrom->addItems(qorTraffic::DatasetList(qorSession::gSessionID));
        ui->cboNIFrom->setCurrentIndex(ui->cboNIFrom->count() > 0 ? 0 : -1);
    }
    // The service list in id order and the grid's captions.
    qorTrans::RefreshForm(QStringLiteral("frmNumInf"), this);
    FromChanges();
    qorModule::SetHelp(ui->wbNI, QString());
}

void frmNumInf::StartGrid()
{
    QTableWidget* g = ui->grdNIRel;
    g->setColumnCount(4);
    QStringList captions;
    for (int c = 0; c < 4; ++c) {
        g->setColumnWidth(c, kWidths[c]);
        captions << qorTrans::GetTermValue(gConn, qorModule::gLangID, QStringLiteral("grdNIRel0_%1").arg(c), 0);
    }
    g->setHorizontalHeaderLabels(captions);
}

void frmNumInf::clearGrid()
{
    QTableWidget* g = ui->grdNIRel;
    const QSignalBlocker block(g);
    g->clearContents();
    // The grid keeps one (blank) row.
    g->setRowCount(1);
    for (int c = 0; c < 4; ++c)
        g->setItem(0, c, cell(QString()));
    m_row = -1;
}

void frmNumInf::FromChanges()
{
    m_dataset = qorTraffic::DatasetNumber(ui->cboNIFrom->currentText());
    if (m_dataset)
        PopulateGrid();
    else
        clearGrid(); // no pairs of another dataset or session stay listed
    ui->chkNISouCap->setChecked(false);
    ui->chkNIDesCap->setChecked(false);
    ui->cmdNIAddM->setEnabled(false);
    ui->txtNITo->clear();
    m_caller.clear();
    m_receiver.clear();
}

void frmNumInf::PopulateGrid()
{
    clearGrid();
    if (!m_dataset)
        return;
    bool ok = false;
    const QList<qorTraffic::LocationPair> pairs = qorTraffic::DatasetPairs(
        qorSession::gSessionID, *m_dataset, qorModule::gLangID, qorModule::gMaxGridRows, &ok, source("PopulateGrid"));
    if (!ok || pairs.isEmpty())
        return;
    QTableWidget* g = ui->grdNIRel;
    const QSignalBlocker block(g);
    g->setRowCount(int(pairs.size()));
    for (int r = 0; r < pairs.size(); ++r) {
        const qorTraffic::LocationPair& p = pairs.at(r);
        g->setItem(r, 0, cell(p.caller + QStringLiteral("->") + p.receiver));
        g->setItem(r, 1, cell(p.caller));
        g->setItem(r, 2, cell(p.receiver));
        g->setItem(r, 3, cell(p.service));
    }
}

void frmNumInf::SelectedPair(int row, int column)
{
    QTableWidget* g = ui->grdNIRel;
    // Only the pair column selects, and only a row that holds a pair. The
    // locations come from their own columns: a name may hold "->".
    if (column != 0 || row < 0 || row >= g->rowCount() || !m_dataset)
        return;
    const QTableWidgetItem* pair = g->item(row, 0);
    if (!pair || pair->text().isEmpty())
        return;
    const QString caller = g->item(row, 1)->text();
    const QString receiver = g->item(row, 2)->text();
    const auto state =
        qorTraffic::ReadPair(qorSession::gSessionID, *m_dataset, caller, receiver, source("SelectedPair"));
    if (!state)
        return;
    ui->chkNISouCap->setChecked(state->sourceInCapital);
    ui->chkNIDesCap->setChecked(state->destinationInCapital);
    // The service list is in id order.
    if (state->service != 0 && state->service - 1 < ui->cboNIType->count())
        ui->cboNIType->setCurrentIndex(state->service - 1);
    m_row = row;
    m_caller = caller;
    m_receiver = receiver;
    ui->txtNITo->setText(pair->text());
    ui->cmdNIAddM->setEnabled(true);
}

void frmNumInf::cmdNIAddM_Click()
{
    if (ui->txtNITo->text().isEmpty() || !m_dataset || m_row < 0)
        return;
    const QString name = ui->cboNIType->currentText();
    // The service chosen, by its id: two services may show the same text
    // while a language is being translated.
    bool known = false;
    const int service = ui->cboNIType->currentData().toInt(&known);
    if (!known || service <= 0) {
        qorTrans::ShowMessage(trafficMsg::kServiceUnknown, {name});
        return;
    }
    const qorTraffic::PairState state{ui->chkNISouCap->isChecked(), ui->chkNIDesCap->isChecked(), service};
    if (!qorTraffic::AssignPair(qorSession::gSessionID, *m_dataset, m_caller, m_receiver, state,
                                source("cmdNIAddM_Click")))
        return;
    ui->chkNISouCap->setChecked(false);
    ui->chkNIDesCap->setChecked(false);
    if (QTableWidgetItem* item = ui->grdNIRel->item(m_row, 3))
        item->setText(name);
    ui->cmdNIAddM->setEnabled(false);
    ui->txtNITo->clear();
}

void frmNumInf::cmdNIOK_Click()
{
    accept();
}

void frmNumInf::cmdNICancel_Click()
{
    reject();
}
