// frmMain: the unit-cost tab. The grid of unit costs and benchmark prices,
// its report and the benchmarking exchange.

#include "frmMain.h"
#include "ui_frmMain.h"

#include "cConn.h"
#include "qorSettings.h"
#include "qorTrans.h"

#include <QTableWidget>

namespace {

// Column widths of the unit-cost grid (pixels at 96 dpi) and the rows whose
// label is a group caption.
constexpr int kGridWidths[6] = {167, 93, 107, 107, 140, 140};
bool isGroupRow(int row)
{
    return row == 7 || row == 12 || row == 19;
}

} // namespace

void frmMain::setUpUnitCostTab()
{
    // The unit-cost grid: one fixed row and one fixed column.
    QTableWidget* g = ui->grdMain;
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setFocusPolicy(Qt::NoFocus);
    // Compact rows; the header row holds captions of two lines.
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
    g->setRowHeight(0, 2 * g->fontMetrics().height() + 10);
    for (int r = 0; r < g->rowCount(); ++r)
        for (int c = 0; c < g->columnCount(); ++c) {
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled);
            if (r == 0 || c == 0)
                item->setBackground(palette().brush(QPalette::Button));
            g->setItem(r, c, item);
        }

    connect(ui->cmdUCPR, &QPushButton::clicked, this, &frmMain::cmdUCPR_Click);
    connect(ui->cmdUCBench, &QPushButton::clicked, this, &frmMain::cmdUCBench_Click);
}

void frmMain::StartGrid()
{
    QTableWidget* g = ui->grdMain;
    for (int c = 0; c < 6; ++c) {
        g->setColumnWidth(c, kGridWidths[c]);
        const Qt::Alignment align = c == 0 ? (Qt::AlignRight | Qt::AlignVCenter) : Qt::AlignCenter;
        for (int r = 0; r < g->rowCount(); ++r)
            g->item(r, c)->setTextAlignment(align);
    }
    const long lang = qorModule::gLangID;
    auto key = [](int r, int c) { return QStringLiteral("grdMain%1_%2").arg(r).arg(c); };
    for (int c = 1; c <= 5; ++c) {
        QTableWidgetItem* item = g->item(0, c);
        item->setText(qorTrans::GetTermValue(gConn, lang, key(0, c), 0));
        item->setTextAlignment(Qt::AlignCenter);
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
    }
    for (int r = 1; r <= 24; ++r) {
        QTableWidgetItem* item = g->item(r, 0);
        item->setText(qorTrans::GetTermValue(gConn, lang, key(r, 0), 0));
        QFont f = item->font();
        f.setBold(isGroupRow(r));
        item->setFont(f);
    }
    qorModule::gUntranslated = 0;
}

QTableWidget* frmMain::UnitCostGrid() const
{
    return ui->grdMain;
}

void frmMain::cmdUCPR_Click()
{
    qorUI::ShowForm(QStringLiteral("UnitCostsReport"), QString(), true);
}

void frmMain::cmdUCBench_Click()
{
    // Sends the session's benchmarking dataset and receives the prices.
    qorUI::ShowForm(QStringLiteral("frmCat"), QStringLiteral("DATASET"), true);
}
