/*
 * Shows either the session's cost distribution matrix or the shared repartition flags in a
 * read-only QTableWidget, whose header items act as row 0 and column 0. Form_Activate writes the
 * captions through StartGrid, then FillGrid rebuilds every cell. FillGrid reads the service-keyed
 * rows from COSTMAT or COSTREPMAT, writes each service's column and the row totals, and in REPMAT
 * mode overwrites row 3 with weights from the session's percentages. cell() maps the 1-based
 * caption-key coordinates onto the widget's 0-based items.
 */
#include "frmMatrix.h"
#include "ui_frmMatrix.h"

#include "cConn.h"
#include "modUtility.h"
#include "qorModule_support.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorTrans.h"
#include "qorUI.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>
#include <array>

using namespace qorModel;

namespace {

constexpr int kServices = 16;
// 16 service columns plus the total, which is also the widget's column count.
constexpr int kTotalColumn = 17;
// Column widths in pixels (2500 and 1700 twips at 96 dpi).
constexpr int kCaptionWidth = 167;
constexpr int kColumnWidth = 113;

// The element k of the matrix in row k: element 6 ("other") is stored in
// the *_INVCAPCST column, element 7 (the cost of capital) in *_OTCOMCST.
const QString kCostMatColumns = QStringLiteral(
    "CM_INTTRANS,CM_INTSWITCH,CM_NATTRAN,CM_NATSWITCH,CM_NETACC,CM_INVCAPCST,CM_OTCOMCST,CM_SPECINT,CM_SPECFARINT,"
    "CM_SPECLOCCLI,CM_SPECINTIN,CM_ICXOUT,CM_LOCOP,CM_INEFCST,CM_INEFCOMP");
// Only 14 columns, as the repartition has no inefficiency row 15. Column k after the service id
// feeds row k.
const QString kRepMatColumns = QStringLiteral(
    "CRM_INTTRANS,CRM_INTSWITCH,CRM_NATTRAN,CRM_NATSWITCH,CRM_NETACC,CRM_INVCAPCST,CRM_OTCOMCST,CRM_SPECINT,"
    "CRM_SPECFARINT,CRM_SPECLOCCLI,CRM_SPECINTIN,CRM_ICXOUT,CRM_LOCOP,CRM_INEFCST");

// The caption key of a grid position. For example, term(0, 3) reads "grdCostDistrib0_3", the
// header of service column 3.
QString term(int row, int column)
{
    return qorTrans::GetTermValue(gConn, qorModule::gLangID, QStringLiteral("grdCostDistrib%1_%2").arg(row).arg(column),
                                  0);
}

} // namespace

frmMatrix::frmMatrix(QWidget* parent) : TalvenForm(parent), ui(std::make_unique<Ui::frmMatrix>())
{
    ui->setupUi(this);
    QTableWidget* g = ui->grdCostDistrib;
    g->setColumnCount(kTotalColumn);
    // Starts with 14 rows; FillGrid later sets 14 or 15 according to the mode.
    g->setRowCount(14);
    for (int c = 0; c < kTotalColumn; ++c)
        g->setHorizontalHeaderItem(c, new QTableWidgetItem);
    QHeaderView* top = g->horizontalHeader();
    // Service names take two or three lines.
    top->setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
    // Room for three wrapped lines of a service name plus 8 px.
    top->setMinimumHeight(3 * fontMetrics().height() + 8);
    top->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* left = g->verticalHeader();
    left->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    left->setFixedWidth(kCaptionWidth);
    // Nothing to select or edit: no cell takes the focus.
    g->setFocusPolicy(Qt::NoFocus);
    left->setSectionResizeMode(QHeaderView::Fixed);
    left->setDefaultSectionSize(fontMetrics().height() + 8);
    connect(ui->cmdMAOK, &QPushButton::clicked, this, &frmMatrix::cmdMAOK_Click);
    connect(ui->cmdMAPrint, &QPushButton::clicked, this, &frmMatrix::cmdMAPrint_Click);
}

frmMatrix::~frmMatrix() = default;

// Any mode other than "REPMAT", including an empty one, shows costs. Print appears only for
// exactly "COSTMAT".
bool frmMatrix::costMatrix() const
{
    return Mode() != QLatin1String("REPMAT");
}

// The row count FillGrid last set, or 14 before the first fill.
int frmMatrix::LastRow() const
{
    return ui->grdCostDistrib->rowCount();
}

// Row 0 with columns 1 to 17 maps to the column headers, and column 0 with rows 1 onward to the
// row headers. (0, 0) and anything outside the grid give nullptr. For example, cell(3, 17) is
// item(2, 16).
QTableWidgetItem* frmMatrix::cell(int row, int column) const
{
    QTableWidget* g = ui->grdCostDistrib;
    if (row == 0 && column >= 1 && column <= kTotalColumn)
        return g->horizontalHeaderItem(column - 1);
    if (column == 0 && row >= 1 && row <= g->rowCount())
        return g->verticalHeaderItem(row - 1);
    if (row >= 1 && row <= g->rowCount() && column >= 1 && column <= kTotalColumn)
        return g->item(row - 1, column - 1);
    return nullptr;
}

QString frmMatrix::CellText(int row, int column) const
{
    const QTableWidgetItem* item = cell(row, column);
    return item ? item->text() : QString();
}

void frmMatrix::Form_Activate()
{
    CenterForm();
    ui->cmdMAPrint->setVisible(Mode() == QLatin1String("COSTMAT"));
    // StartGrid captions only the rows that exist now. FillGrid may add row 15 and writes its
    // caption itself.
    StartGrid();
    FillGrid();
}

void frmMatrix::StartGrid()
{
    QTableWidget* g = ui->grdCostDistrib;
    for (int c = 1; c <= kTotalColumn; ++c) {
        g->setColumnWidth(c - 1, kColumnWidth);
        // The constructor created all 17 header items, so none is null here.
        g->horizontalHeaderItem(c - 1)->setText(term(0, c));
    }
    for (int r = 1; r <= g->rowCount(); ++r) {
        if (!g->verticalHeaderItem(r - 1))
            g->setVerticalHeaderItem(r - 1, new QTableWidgetItem);
        g->verticalHeaderItem(r - 1)->setText(term(r, 0));
    }
    // The captions are not marked: a fallback text is shown as it is.
    qorModule::gUntranslated = 0;
    fitCaptions();
}

// The width never falls below kCaptionWidth. For example, a 200 px caption with an average
// character of 7 px needs 200 + 14 + 8 = 222 px.
void frmMatrix::fitCaptions()
{
    // The column of the row captions is as wide as its longest caption.
    QTableWidget* g = ui->grdCostDistrib;
    QHeaderView* left = g->verticalHeader();
    const QFontMetrics fm(left->font());
    int width = kCaptionWidth;
    for (int r = 0; r < g->rowCount(); ++r)
        if (const QTableWidgetItem* item = g->verticalHeaderItem(r))
            width = std::max(width, fm.horizontalAdvance(item->text()) + 2 * fm.averageCharWidth() + 8);
    left->setFixedWidth(width);
}

void frmMatrix::FillGrid()
{
    QTableWidget* g = ui->grdCostDistrib;
    const bool costs = costMatrix();
    const int lastRow = costs ? 15 : 14;
    const int decimals = costs ? 2 : 0;
    const Qt::Alignment align = costs ? (Qt::AlignRight | Qt::AlignVCenter) : Qt::AlignCenter;

    // Nothing of an earlier display stays: every cell starts empty, so a
    // failure below shows no figure of another session or mode.
    g->setRowCount(lastRow);
    for (int r = 1; r <= lastRow; ++r) {
        if (!g->verticalHeaderItem(r - 1))
            g->setVerticalHeaderItem(r - 1, new QTableWidgetItem(term(r, 0)));
        for (int c = 1; c <= kTotalColumn; ++c) {
            // setItem deletes the item already in the cell, so refills do not pile up items.
            auto* item = new QTableWidgetItem;
            // Enabled only: the cells can be neither selected nor edited.
            item->setFlags(Qt::ItemIsEnabled);
            item->setTextAlignment(c == kTotalColumn ? (Qt::AlignRight | Qt::AlignVCenter) : align);
            g->setItem(r - 1, c - 1, item);
        }
    }
    // The caption of row 15 is rewritten even when its header item already existed, so it follows
    // the current language.
    if (costs)
        g->verticalHeaderItem(14)->setText(term(15, 0));
    qorModule::gUntranslated = 0;
    fitCaptions();

    Guarded(QStringLiteral("frmMatrix.FillGrid()"), [&] {
        // values[s][r]: service s, row r; a service without a row stays empty.
        std::array<std::array<double, 16>, kServices + 1> values{};
        std::array<bool, kServices + 1> present{};
        const QString sql =
            costs ? QStringLiteral("SELECT CM_SERVID,") + kCostMatColumns +
                        QStringLiteral(" FROM COSTMAT WHERE CM_SESID = ?")
                  : QStringLiteral("SELECT CRM_SERVID,") + kRepMatColumns + QStringLiteral(" FROM COSTREPMAT");
        // The repartition has no session filter; its flags are the same for all sessions.
        const QVariantList binds = costs ? QVariantList{qorSession::gSessionID} : QVariantList{};
        ForEachKeyedRow(sql, binds, kServices,
                        costs ? QStringLiteral("matrix row of service") : QStringLiteral("repartition row of service"),
                        [&](int s, const Row& row) {
                            present[s] = true;
                            for (int r = 1; r <= lastRow; ++r)
                                values[s][r] = Num(row.at(r));
                        });
        double p = 0, q = 0;
        if (!costs) {
            p = qorSession::getPercProv();
            q = qorSession::getPercDblTran();
        }

        // Totals add only the services that had a row, and they show no decimals even where the
        // cells show two.
        std::array<double, 16> totals{};
        for (int s = 1; s <= kServices; ++s) {
            if (!present[s])
                continue;
            for (int r = 1; r <= lastRow; ++r) {
                cell(r, s)->setText(modUtility::FormatNumber(values[s][r], decimals));
                totals[r] += values[s][r];
            }
        }
        for (int r = 1; r <= lastRow; ++r)
            cell(r, kTotalColumn)->setText(modUtility::FormatNumber(totals[r], 0));
        if (!costs) {
            // National transmission weighs the traffic of the provinces and
            // of double transit; the totals stay those of the stored flags.
            const auto weight = [&](int column, double value) {
                // Writes row 3 whether or not that service had a row, after the totals were taken.
                // For example, p = 20 gives 0.2000 in columns 3 and 4 and 1.2000 in columns 5 and
                // 6.
                cell(3, column)->setText(modUtility::FormatNumber(value, 4));
            };
            weight(3, p / 100.0);
            weight(4, p / 100.0);
            weight(5, p / 100.0 + 1.0);
            weight(6, p / 100.0 + 1.0);
            weight(13, q / 100.0);
        }
        return true;
    });
}

void frmMatrix::cmdMAOK_Click()
{
    accept();
}

void frmMatrix::cmdMAPrint_Click()
{
    // Opens the CDReport form; the Print button is visible only in "COSTMAT" mode.
    qorUI::ShowForm(QStringLiteral("CDReport"), QString(), true);
}
