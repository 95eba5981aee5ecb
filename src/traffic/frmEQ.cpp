/*
 * A read-only table of equivalent traffic: one row per service 1 to 16, one column per traffic
 * method 0 to 3, filled from TV_AMOUNT_EQ in the session's TRAFFICVOLUME rows. The constructor
 * creates every cell once. Each activation sets the captions in the current language, sizes the
 * columns and the grid, and then fills the numbers. OK only closes the dialog.
 */
#include "frmEQ.h"
#include "ui_frmEQ.h"

#include "cConn.h"
#include "modUtility.h"
#include "qorModule_support.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorTrans.h"

#include <QHeaderView>

using namespace qorModel;

namespace {

QString source(const char* procedure)
{
    return QStringLiteral("frmEQ.") + QLatin1String(procedure) + QStringLiteral("()");
}

constexpr int kRows = 17;   // the caption row and services 1 to 16
constexpr int kColumns = 5; // the caption column and methods 0 to 3
constexpr int kWidth = 107; // a column of numbers (pixels at 96 dpi)

} // namespace

frmEQ::frmEQ(QWidget* parent) : TalvenForm(parent), ui(std::make_unique<Ui::frmEQ>())
{
    ui->setupUi(this);
    QTableWidget* g = ui->grdEQ;
    g->setRowCount(kRows);
    g->setColumnCount(kColumns);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setFocusPolicy(Qt::NoFocus);
    // Each row is the font's height plus 6 pixels.
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
    // The first row and column are captions.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            // Only ItemIsEnabled is set, so no cell can be selected or edited.
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled);
            if (r == 0 || c == 0)
                item->setBackground(palette().brush(QPalette::Button));
            g->setItem(r, c, item);
        }
    connect(ui->cmdEQOK, &QPushButton::clicked, this, &frmEQ::cmdEQOK_Click);
}

frmEQ::~frmEQ() = default;

void frmEQ::Form_Activate()
{
    StartGrid();
    FillGrid();
    CenterForm();
}

void frmEQ::StartGrid()
{
    QTableWidget* g = ui->grdEQ;
    const int lang = qorModule::gLangID;
    for (int m = 0; m <= 3; ++m) {
        QTableWidgetItem* item = g->item(0, m + 1);
        // Column m + 1 gets entry m of the txtMethod term, for methods 0 to 3.
        item->setText(qorTrans::GetTermValue(gConn, lang, QStringLiteral("txtMethod"), m));
        item->setTextAlignment(Qt::AlignCenter);
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
    }
    for (int s = 1; s <= 16; ++s) {
        QTableWidgetItem* item = g->item(s, 0);
        item->setText(qorTrans::GetTermValue(gConn, lang, QStringLiteral("grdCostDistrib0_%1").arg(s), 0));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int s = 1; s <= 16; ++s)
        for (int c = 1; c < kColumns; ++c)
            g->item(s, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The service names are longer than a column of numbers.
    g->resizeColumnToContents(0);
    // The service column is its content width plus 12, but never narrower than kWidth.
    g->setColumnWidth(0, std::max(g->columnWidth(0) + 12, kWidth));
    for (int c = 1; c < kColumns; ++c) {
        const QFontMetrics caption(g->item(0, c)->font());
        // A caption 120 pixels wide gives a column of 140; a shorter caption keeps 107.
        g->setColumnWidth(c, std::max(kWidth, caption.horizontalAdvance(g->item(0, c)->text()) + 20));
    }
    // The grid is fixed to the sum of its columns and rows plus the frame on both sides, so every
    // cell shows at once and adjustSize fits the dialog around it.
    int width = 2 * g->frameWidth();
    for (int c = 0; c < kColumns; ++c)
        width += g->columnWidth(c);
    int height = 2 * g->frameWidth();
    for (int r = 0; r < kRows; ++r)
        height += g->rowHeight(r);
    g->setFixedSize(width, height);
    adjustSize();
}

void frmEQ::FillGrid()
{
    QTableWidget* g = ui->grdEQ;
    // Zeros go in first, so a service without a row, or a failed query, shows 0 rather than an
    // earlier session's figures.
    for (int s = 1; s <= 16; ++s)
        for (int c = 1; c < kColumns; ++c)
            g->item(s, c)->setText(QStringLiteral("0"));
    Guarded(source("FillGrid"), [&] {
        const Rows rows = Select(QStringLiteral("SELECT TV_METHOD, TV_SERVID, TV_AMOUNT_EQ FROM TRAFFICVOLUME "
                                                "WHERE TV_SESID = ?"),
                                 {qorSession::gSessionID});
        for (const Row& row : rows) {
            const int m = row.at(0).toInt();
            const int s = row.at(1).toInt();
            // Ids outside the grid are skipped, so no such row reaches a cell that does not exist.
            if (m < 0 || m > 3 || s < 1 || s > 16)
                continue;
            // When two rows have the same method and service, the later row's amount is the one
            // shown.
            g->item(s, m + 1)->setText(modUtility::FormatNumber(row.at(2).toDouble(), 0));
        }
        return true;
    });
}

void frmEQ::cmdEQOK_Click()
{
    accept();
}
