/*
 * Edits the session's PRICESEVAL rows through a grid and a set of entry boxes, and keeps the
 * session's share of international traffic at normal price in TRAFFICGR. Activation rebuilds the
 * captions, clears the fields and reloads the grid and the share. A click loads a row into the
 * fields and keeps its IPE_ID in m_selectedId, so the next Add updates that row; without an id,
 * Add appends a grid row, inserts it and writes the new id into the hidden column 0. m_row names
 * the grid row that writes and deletes act on. OK turns all stored rows into mean prices for the
 * commercial data form or the current tariffs form.
 */
#include "frmIPE.h"
#include "qorMessages.h"
#include "ui_frmIPE.h"

#include "cConn.h"
#include "jexTxtDbl.h"
#include "modUtility.h"
#include "modUtilityWidgets.h"
#include "qorDB.h"
#include "qorErrors.h"
#include "qorFieldBoxes.h"
#include "qorMainWindowPort.h"
#include "qorModule_help.h"
#include "qorModule_support.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorTraffic.h"
#include "qorTrans.h"
#include "qorTransForms.h"
#include "trafficFields.h"
#include "trafficMessages.h"

#include <QHeaderView>
#include <QLocale>

#include <optional>

using namespace qorModel;

namespace {

// The label handed to Guarded: source("SavePrices") gives "frmIPE.SavePrices()".
QString source(const char* procedure)
{
    return QStringLiteral("frmIPE.") + QLatin1String(procedure) + QStringLiteral("()");
}

// Hidden id column 0 plus eight visible columns; every per-column array and loop here is sized by
// it.
constexpr int kColumns = 9;
// Column widths (pixels at 96 dpi): the hidden id, the operator, two prices,
// two traffic figures, two settlement rates, the service.
constexpr int kWidths[kColumns] = {0, 130, 80, 80, 90, 90, 90, 90, 130};

// Items are enabled and selectable but not editable, so the grid changes only through the entry
// boxes and writeRow.
QTableWidgetItem* cell(const QString& text, Qt::Alignment align)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(align | Qt::AlignVCenter);
    return item;
}

// Columns 2 to 7 hold numbers and align right; the id, operator and service align left.
Qt::Alignment alignOf(int column)
{
    return column >= 2 && column <= 7 ? Qt::AlignRight : Qt::AlignLeft;
}

using trafficFields::WholeNumber;

// The session's share of international traffic at normal price; nothing
// when the session has no TRAFFICGR row. Inside a guard.
std::optional<double> storedShare(int session)
{
    const auto row =
        SelectRow(QStringLiteral("SELECT TGR_PERCINTTRFNOR FROM TRAFFICGR WHERE TGR_SESID = ?"), {session});
    // A missing row and a stored share of 0 differ here: shareLeft uses this to choose between
    // UPDATE and INSERT.
    if (!row)
        return std::nullopt;
    return row->at(0).toDouble();
}

} // namespace

frmIPE::frmIPE(QWidget* parent) : TalvenForm(parent), ui(std::make_unique<Ui::frmIPE>())
{
    ui->setupUi(this);
    qorForms::MakeArray(QStringLiteral("optIPE"), {ui->optIPE_0, ui->optIPE_1}, 0);
    QTableWidget* g = ui->grdIPE;
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
    g->setColumnCount(kColumns);
    // Column 0 holds IPE_ID; its text is what tells a stored row from the blank one.
    g->setColumnHidden(0, true);
    g->horizontalHeader()->setStretchLastSection(true);
    // Row 0 exists from the start, so AddToGrid can always test its id item.
    g->setRowCount(1);
    blankRow(0);

    auto* boxes = new qorFields::FieldBoxes(this);
    boxes->Add(ui->txtIPEOper);
    for (QLineEdit* traffic : {ui->txtIPETraIn, ui->txtIPETraOut})
        boxes->Add(traffic, qorFields::CheckNumberBox);
    // The share is stored each time the box is left, whatever follows.
    boxes->Add(ui->jexIPEPerInt, [this](QLineEdit*) { return shareLeft(); });
    // Prices and settlement rates are never negative.
    for (jexTxtDbl* b : {ui->jexIPENorPri, ui->jexIPERedPri, ui->jexIPERepTIn, ui->jexIPERepTOut})
        qorFields::RefuseNegative(b, qorMsg::kNegativePrice);

    connect(g, &QTableWidget::cellClicked, this, [this](int row) { MoveToItems(row); });
    connect(ui->cmdIPEAdd, &QPushButton::clicked, this, &frmIPE::cmdIPEAdd_Click);
    connect(ui->cmdIPEDel, &QPushButton::clicked, this, &frmIPE::cmdIPEDel_Click);
    connect(ui->cmdIPEClear, &QPushButton::clicked, this, &frmIPE::cmdIPEClear_Click);
    // Enter in a box takes the box, then presses OK.
    ui->cmdIPEOK->setDefault(true);
    connect(ui->cmdIPEOK, &QPushButton::clicked, this, &frmIPE::cmdIPEOK_Click);
    connect(ui->cmdIPECancel, &QPushButton::clicked, this, &frmIPE::cmdIPECancel_Click);

    // A change of language can re-run StartGrid by the form's name; the cast skips any widget that
    // is not an frmIPE.
    qorTrans::RegisterRefresh(QStringLiteral("frmIPE"), QStringLiteral("StartGrid"), [](QWidget* form) {
        if (auto* f = qobject_cast<frmIPE*>(form))
            f->StartGrid();
    });
}

frmIPE::~frmIPE() = default;

void frmIPE::Form_Activate()
{
    CenterForm();
    StartGrid();
    CleanFields();
    PopulateGrid();
    PopulateData();
    qorModule::SetHelp(ui->wbIPE, QString());
    // Cleared last, so after activation the fields describe a new row and the next Add inserts.
    m_selectedId.clear();
}

void frmIPE::StartGrid()
{
    // The captions are all read before the grid changes: a caption that
    // cannot be read leaves the header as it was.
    Guarded(source("StartGrid"), [&] {
        // The captions are read through gConn, so the connection is opened on demand; a failure is
        // reported with the connection's own error.
        if (!gConn.Connected() && !gConn.StartConn())
            Fail(gConn.LastError().number, gConn.LastError().description);
        // The empty first caption belongs to the hidden id column, keeping caption and column
        // indexes equal.
        QStringList captions{QString()};
        for (int c = 1; c < kColumns; ++c) {
            const QString key = QStringLiteral("grdIPE0_%1").arg(c);
            const QString caption = qorTrans::GetTermValue(gConn, qorModule::gLangID, key, 0);
            // Only a caption that cannot be read fails; an empty but readable caption is accepted.
            if (caption.isNull())
                Fail(kErrInvalidCall, QStringLiteral("The grid caption %1 could not be read.").arg(key));
            captions << caption;
        }
        QTableWidget* g = ui->grdIPE;
        g->setColumnCount(kColumns);
        g->setHorizontalHeaderLabels(captions);
        for (int c = 1; c < kColumns; ++c)
            g->setColumnWidth(c, kWidths[c]);
        // Column 0 stays hidden and gets no width; kWidths applies to columns 1 to 8.
        g->setColumnHidden(0, true);
        return true;
    });
}

QString frmIPE::ServiceName(int service) const
{
    // The term key is built from the service id: service 3 reads "txtIPEGrid3".
    return qorTrans::GetTermValue(gConn, qorModule::gLangID, QStringLiteral("txtIPEGrid%1").arg(service), 0);
}

QString frmIPE::OptService() const
{
    // The first option stands for service 3, the second for 5; callers turn the text into a number
    // with toInt.
    return ui->optIPE_0->isChecked() ? QStringLiteral("3") : QStringLiteral("5");
}

void frmIPE::blankRow(int row)
{
    // Every column, the hidden id included, gets an empty item, so item() on this row is never
    // null.
    for (int c = 0; c < kColumns; ++c)
        ui->grdIPE->setItem(row, c, cell(QString(), alignOf(c)));
}

void frmIPE::PopulateGrid()
{
    QTableWidget* g = ui->grdIPE;
    // The grid shrinks to one blank row before the query, so a refused Select leaves an empty
    // grid; m_row is reset because the old index means nothing after the reload.
    g->clearContents();
    g->setRowCount(1);
    blankRow(0);
    m_row = -1;
    Guarded(source("PopulateGrid"), [&] {
        const Rows rows =
            Select(qorDB::QueryParam(qorDB::sqlSelectPricesEval, QStringLiteral("?"), QStringLiteral("N")) +
                       QStringLiteral(" ORDER BY IPE_ID"),
                   {qorSession::gSessionID});
        // At most gMaxGridRows rows are listed; ComputeMeanPrices still reads every row of the
        // session.
        const int n = int(std::min<qsizetype>(rows.size(), qorModule::gMaxGridRows));
        if (n == 0)
            return true;
        g->setRowCount(n);
        for (int r = 0; r < n; ++r) {
            const Row& row = rows.at(r);
            // Prices and rates show two decimals, traffic whole numbers, and the service its
            // translated name.
            const QString texts[kColumns] = {
                row.at(0).toString(),
                row.at(1).toString(),
                modUtility::FormatNumber(row.at(2).toDouble(), 2),
                modUtility::FormatNumber(row.at(3).toDouble(), 2),
                modUtility::FormatNumber(row.at(4).toDouble(), 0),
                modUtility::FormatNumber(row.at(5).toDouble(), 0),
                modUtility::FormatNumber(row.at(6).toDouble(), 2),
                modUtility::FormatNumber(row.at(7).toDouble(), 2),
                ServiceName(row.at(8).toInt()),
            };
            for (int c = 0; c < kColumns; ++c)
                g->setItem(r, c, cell(texts[c], alignOf(c)));
        }
        return true;
    });
}

void frmIPE::PopulateData()
{
    Guarded(source("PopulateData"), [&] {
        ui->jexIPEPerInt->setRawValue(storedShare(qorSession::gSessionID).value_or(0.0));
        return true;
    });
}

void frmIPE::CleanFields()
{
    ui->txtIPEOper->clear();
    ui->txtIPETraIn->setText(QStringLiteral("0"));
    ui->txtIPETraOut->setText(QStringLiteral("0"));
    for (jexTxtDbl* b : {ui->jexIPENorPri, ui->jexIPERedPri, ui->jexIPERepTIn, ui->jexIPERepTOut})
        b->setRawValue(0);
    // The service option keeps its state.
}

void frmIPE::MoveToItems(int row)
{
    QTableWidget* g = ui->grdIPE;
    if (row < 0 || row >= g->rowCount())
        return;
    m_row = row;
    const QString id = g->item(row, 0) ? g->item(row, 0)->text() : QString();
    if (id.isEmpty())
        return; // the blank row
    Guarded(source("MoveToItems"), [&] {
        // The row is read again by id and session, so the fields get the stored values rather than
        // the grid's formatted text.
        const auto r =
            SelectRow(qorDB::QueryParam(qorDB::sqlSelectPricesEval, QStringLiteral("?"), QStringLiteral("N")) +
                          QStringLiteral(" AND IPE_ID = ?"),
                      {qorSession::gSessionID, id});
        // A row that is no longer found leaves the fields unchanged.
        if (!r)
            return true;
        m_selectedId = r->at(0).toString();
        ui->txtIPEOper->setText(r->at(1).toString());
        ui->jexIPENorPri->setRawValue(r->at(2).toDouble());
        ui->jexIPERedPri->setRawValue(r->at(3).toDouble());
        ui->txtIPETraIn->setText(modUtility::FormatNumber(r->at(4).toDouble(), 0));
        ui->txtIPETraOut->setText(modUtility::FormatNumber(r->at(5).toDouble(), 0));
        ui->jexIPERepTIn->setRawValue(r->at(6).toDouble());
        ui->jexIPERepTOut->setRawValue(r->at(7).toDouble());
        (r->at(8).toInt() == 3 ? ui->optIPE_0 : ui->optIPE_1)->setChecked(true);
        return true;
    });
}

void frmIPE::writeRow(int row)
{
    QTableWidget* g = ui->grdIPE;
    // Traffic goes through WholeNumber, as in the INSERT and UPDATE, so the grid shows the value
    // that is stored.
    const QString texts[kColumns] = {
        QString(),
        ui->txtIPEOper->text(),
        modUtility::FormatNumber(ui->jexIPENorPri->RawValue(), 2),
        modUtility::FormatNumber(ui->jexIPERedPri->RawValue(), 2),
        modUtility::FormatNumber(WholeNumber(ui->txtIPETraIn), 0),
        modUtility::FormatNumber(WholeNumber(ui->txtIPETraOut), 0),
        modUtility::FormatNumber(ui->jexIPERepTIn->RawValue(), 2),
        modUtility::FormatNumber(ui->jexIPERepTOut->RawValue(), 2),
        ServiceName(OptService().toInt()),
    };
    // Column 0 is left alone, so a stored id survives an update of its row.
    for (int c = 1; c < kColumns; ++c) {
        if (!g->item(row, c))
            g->setItem(row, c, cell(QString(), alignOf(c)));
        g->item(row, c)->setText(texts[c]);
    }
}

void frmIPE::AddToGrid()
{
    QTableWidget* g = ui->grdIPE;
    // The single blank row takes the new row; otherwise one is appended.
    if (g->item(0, 0) && !g->item(0, 0)->text().isEmpty()) {
        // With three stored rows the grid grows to four and m_row becomes 3.
        g->setRowCount(g->rowCount() + 1);
        m_row = g->rowCount() - 1;
        blankRow(m_row);
    } else {
        m_row = 0;
    }
    // A mark until the row is stored and has its id.
    g->item(m_row, 0)->setText(QStringLiteral("1"));
    writeRow(m_row);
}

void frmIPE::UpdateGrid()
{
    // Only a valid current row is rewritten; otherwise the database changes but the grid does not.
    if (m_row >= 0 && m_row < ui->grdIPE->rowCount())
        writeRow(m_row);
}

bool frmIPE::SavePrices()
{
    const bool saved = Guarded(source("SavePrices"), [&] {
        Exec(QStringLiteral("INSERT INTO PRICESEVAL (IPE_SESID, IPE_OPER ,IPE_NORPRICE ,IPE_REDPRICE,IPE_TRAFFICIN,"
                            "IPE_TRAFFICOUT ,IPE_REPTAXIN ,IPE_REPTAXOUT,IPE_SERVID) VALUES (?,?,?,?,?,?,?,?,?)"),
             {qorSession::gSessionID, ui->txtIPEOper->text(), ui->jexIPENorPri->RawValue(),
              ui->jexIPERedPri->RawValue(), WholeNumber(ui->txtIPETraIn), WholeNumber(ui->txtIPETraOut),
              ui->jexIPERepTIn->RawValue(), ui->jexIPERepTOut->RawValue(), OptService().toInt()});
        // The id of the row just written, not the largest of the session.
        ui->grdIPE->item(m_row, 0)->setText(gConn.LastInsertId().toString());
        return true;
    });
    // The row's "1" mark makes it look stored, so after a refused INSERT it is taken off the grid
    // only.
    if (!saved)
        DeleteValue(false);
    return saved;
}

bool frmIPE::UpdatePrices()
{
    return Guarded(source("UpdatePrices"), [&] {
        // IPE_SERVID comes before IPE_REPTAXOUT in SET, and the values follow the same order.
        Exec(QStringLiteral("UPDATE PRICESEVAL SET IPE_OPER = ?, IPE_NORPRICE = ? ,IPE_REDPRICE = ? ,IPE_TRAFFICIN = ? "
                            ",IPE_TRAFFICOUT = ? ,IPE_REPTAXIN = ? ,IPE_SERVID = ? ,IPE_REPTAXOUT = ? "
                            "WHERE IPE_ID = ? AND IPE_SESID = ?"),
             {ui->txtIPEOper->text(), ui->jexIPENorPri->RawValue(), ui->jexIPERedPri->RawValue(),
              WholeNumber(ui->txtIPETraIn), WholeNumber(ui->txtIPETraOut), ui->jexIPERepTIn->RawValue(),
              OptService().toInt(), ui->jexIPERepTOut->RawValue(), m_selectedId, qorSession::gSessionID});
        return true;
    });
}

void frmIPE::DeleteValue(bool inDatabase)
{
    QTableWidget* g = ui->grdIPE;
    // Without a valid current row that holds an id, nothing is deleted; the blank row is skipped
    // this way.
    if (m_row < 0 || m_row >= g->rowCount() || !g->item(m_row, 0) || g->item(m_row, 0)->text().isEmpty())
        return;
    if (inDatabase) {
        const bool deleted = Guarded(source("DeleteValue"), [&] {
            Exec(QStringLiteral("DELETE FROM PRICESEVAL WHERE IPE_ID = ? AND IPE_SESID = ?"),
                 {g->item(m_row, 0)->text(), qorSession::gSessionID});
            return true;
        });
        // After a refused DELETE the grid row stays, matching the database.
        if (!deleted)
            return;
    }
    // With several rows the current one is removed and m_row reset; the last row is blanked
    // instead, and m_row stays 0 so AddToGrid reuses it.
    if (g->rowCount() > 1) {
        g->removeRow(m_row);
        m_row = -1;
    } else {
        // The grid keeps one row, blank.
        blankRow(0);
        m_row = 0;
    }
}

void frmIPE::cmdIPEAdd_Click()
{
    // Without an operator name, Add does nothing.
    if (ui->txtIPEOper->text().isEmpty())
        return;
    // Numbers typed but not yet taken by their boxes count as typed.
    for (jexTxtDbl* b : {ui->jexIPENorPri, ui->jexIPERedPri, ui->jexIPERepTIn, ui->jexIPERepTOut})
        if (!b->CheckValue())
            return;
    // A loaded row is updated in place instead of inserted a second time.
    if (!m_selectedId.isEmpty()) {
        // A refused update keeps the row loaded: the next Add tries again.
        if (UpdatePrices()) {
            UpdateGrid();
            m_selectedId.clear();
            CleanFields();
        }
        return;
    }
    // The grid row comes first, so SavePrices has an item in column 0 of m_row for the new id.
    AddToGrid();
    if (SavePrices())
        CleanFields();
}

void frmIPE::cmdIPEDel_Click()
{
    // Deletes the current row from the database and the grid, then forgets any loaded row.
    DeleteValue(true);
    m_selectedId.clear();
    CleanFields();
}

void frmIPE::cmdIPEClear_Click()
{
    CleanFields();
    m_selectedId.clear();
    ui->txtIPEOper->setFocus();
}

bool frmIPE::shareLeft()
{
    // Leaving the box stores the share whether a TRAFFICGR row exists yet or not.
    Guarded(source("jexIPEPerInt_LostFocus"), [&] {
        const int sid = qorSession::gSessionID;
        const double share = ui->jexIPEPerInt->RawValue();
        if (storedShare(sid))
            Exec(QStringLiteral("UPDATE TRAFFICGR SET TGR_PERCINTTRFNOR = ? WHERE TGR_SESID = ?"), {share, sid});
        else
            Exec(QStringLiteral("INSERT INTO TRAFFICGR (TGR_SESID,TGR_PERCINTTRFNOR) VALUES (?,?)"), {sid, share});
        return true;
    });
    // True whether or not the write succeeded, so the box can always be left.
    return true;
}

void frmIPE::cmdIPEOK_Click()
{
    // The mean prices read the share stored in TRAFFICGR, not the box itself; leaving the box
    // stores it first.
    ComputeMeanPrices();
    // The commercial data form shows the share too, whichever form asked.
    if (QWidget* cd = qorForms::Form(QStringLiteral("frmCD")))
        if (auto* box = qorForms::ControlAs<jexTxtDbl>(cd, QStringLiteral("jexCDPerInt")))
            box->setRawValue(ui->jexIPEPerInt->RawValue());
    accept();
}

void frmIPE::cmdIPECancel_Click()
{
    reject();
}

// --- Mean prices -------------------------------------------------------------------

void frmIPE::ComputeMeanPrices()
{
    const QString src = source("ComputeMeanPrices");
    Guarded(src, [&] {
        const int sid = qorSession::gSessionID;
        // A session without a TRAFFICGR row counts its share as 0.
        const double p = storedShare(sid).value_or(0.0);
        QList<qorTraffic::PriceRow> rows;
        // Every row of the session is read, without the grid's row limit.
        for (const Row& r : Select(QStringLiteral("SELECT IPE_NORPRICE, IPE_REDPRICE, IPE_TRAFFICIN, IPE_TRAFFICOUT, "
                                                  "IPE_REPTAXIN, IPE_REPTAXOUT, IPE_SERVID FROM PRICESEVAL "
                                                  "WHERE IPE_SESID = ?"),
                                   {sid}))
            rows << qorTraffic::PriceRow{r.at(0).toDouble(), r.at(1).toDouble(), r.at(2).toDouble(), r.at(3).toDouble(),
                                         r.at(4).toDouble(), r.at(5).toDouble(), r.at(6).toInt()};
        // The exchange rate of the main window's header turns settlement
        // rates into the local currency.
        bool ok = false;
        // The C locale reads the rate with a point as decimal separator whatever the user's
        // locale: " 1.5 " gives 1.5, "1,5" fails.
        const double rate = QLocale::c().toDouble(qorUI::MainWindow().ExchangeRate().trimmed(), &ok);
        if (!ok)
            Fail(kErrTypeMismatch,
                 QStringLiteral("The exchange rate is not a number: ") + qorUI::MainWindow().ExchangeRate());
        const qorTraffic::MeanPricesResult m = qorTraffic::MeanPrices(rows, p, rate);
        // Without traffic only the message shows; no box is written.
        if (m.noTraffic) {
            qorTrans::ShowMessage(trafficMsg::kEvaluationWithoutTraffic);
            return true;
        }
        // Mode "CD" writes to the commercial data form; any other mode to the current tariffs
        // form.
        const bool commercial = Mode() == QLatin1String("CD");
        const QString target = commercial ? QStringLiteral("frmCD") : QStringLiteral("frmCurTar");
        // The target form must be registered before it is fetched; otherwise nothing is written.
        if (!qorForms::IsRegistered(target))
            Fail(kErrInvalidCall,
                 QStringLiteral("No form %1 in this build: the mean prices are not written.").arg(target));
        QWidget* form = qorForms::Form(target);
        // A box that is missing or not a jexTxtDbl is skipped without a message.
        auto put = [form](const char* name, double value) {
            if (auto* box = qorForms::ControlAs<jexTxtDbl>(form, QLatin1String(name)))
                box->setRawValue(value);
        };
        if (commercial) {
            put("jexCDNorInt", m.normal);
            put("jexCDRedInt", m.reduced);
        } else {
            // in3 and out3 belong to service 3, in5 and out5 to service 5, the two choices of the
            // service option.
            put("jexCTIntIn", m.in3);
            put("jexCTIntOut", m.out3);
            put("jexCTSregIn", m.in5);
            put("jexCTSregOut", m.out5);
        }
        return true;
    });
}
