/*
 * Fills the main window's traffic, cost, unit-cost, tariff and simulation-parameter fields from
 * the rows of the current session, qorSession::gSessionID. Each Populate function runs its body
 * inside guarded. The helpers that throw LoaderError end that body early; guarded logs the error
 * under the function's source string, and fields already written stay as they are. Each loader
 * first resets its fields to zero or blank, so values from another session do not stay on screen,
 * and then writes what the query returns. Traffic and costs also raise the session status when
 * they find a full set of rows.
 */
#include "qorModule_loaders.h"
#include "shellMessages.h"

#include "cConn.h"
#include "frmMain.h"
#include "jexTxtDbl.h"
#include "modUtility.h"
#include "qorErrors.h"
#include "qorFieldBoxes.h"
#include "qorSession.h"
#include "qorTrans.h"

#include <QLineEdit>
#include <QPalette>
#include <QSqlQuery>
#include <QTableWidget>

namespace qorModule {

namespace {

const QString kSrcTraffic = QStringLiteral("qorModule.PopulateTraffic([string])");
const QString kSrcCosts = QStringLiteral("qorModule.PopulateCosts()");
const QString kSrcUnitCosts = QStringLiteral("qorModule.PopulateUnitCosts()");
const QString kSrcTariffs = QStringLiteral("qorModule.PopulateTariffs()");
const QString kSrcSimul = QStringLiteral("qorModule.PopulateSimulParams()");
const QString kSrcInterurban = QStringLiteral("qorModule.ShowInterurbanPrice()");

// A loader's error trap: what it could not do is logged, and it stops.
struct LoaderError {
    ErrInfo info;
};

[[noreturn]] void failDb()
{
    throw LoaderError{gConn.LastError()};
}

[[noreturn]] void failNull(const QString& what)
{
    throw LoaderError{ErrInfo{94, QStringLiteral("Invalid use of Null: %1").arg(what)}};
}

frmMain* mainWindow()
{
    frmMain* m = frmMain::Instance();
    if (!m)
        throw LoaderError{ErrInfo{91, QStringLiteral("Object variable not set: no main window")}};
    return m;
}

// A null column or one that does not read as a number throws, so one bad value stops the rest of
// the loader.
double number(const QVariant& v, const QString& what)
{
    if (v.isNull())
        failNull(what);
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw LoaderError{ErrInfo{13, QStringLiteral("Type mismatch: %1").arg(what)}};
    return d;
}

// Only LoaderError is caught here; any other exception passes on to the caller.
template <typename Fn>
void guarded(const QString& source, Fn fn)
{
    try {
        fn();
    } catch (const LoaderError& e) {
        qorErrors::LogError(e.info, source);
    }
}

// A missing cell is created enabled, centred and without the editable flag; a cell that already
// exists is returned unchanged.
QTableWidgetItem* cell(QTableWidget* grid, int row, int col)
{
    QTableWidgetItem* item = grid->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled);
        item->setTextAlignment(Qt::AlignCenter);
        grid->setItem(row, col, item);
    }
    return item;
}

} // namespace

// Maps service ids 1..21 to grid rows, leaving rows 7, 12 and 19 empty. For example, k = 11 falls
// in 11..16 and goes to row 13. Ids outside 1..21 give 0.
int UnitCostRow(int k)
{
    if (k >= 1 && k <= 6)
        return k;
    if (k >= 7 && k <= 10)
        return k + 1;
    if (k >= 11 && k <= 16)
        return k + 2;
    if (k >= 17 && k <= 21)
        return k + 3;
    return 0;
}

void FillTraffic(const QString& text, int id)
{
    // Without a main window or a box for `id` the text is dropped without a message.
    if (frmMain* m = frmMain::Instance())
        if (QLineEdit* box = m->TrafficBox(id))
            box->setText(text);
}

void PopulateTraffic(const QString& method)
{
    guarded(kSrcTraffic, [&] {
        // Called only so that a missing main window stops the loader.
        mainWindow();
        for (int id = 1; id <= 16; ++id)
            FillTraffic(QStringLiteral("0"), id);
        bool ok = false;
        // The method must read as an integer once trimmed. Otherwise the boxes keep the zeros just
        // written and the error is logged.
        const int m = method.trimmed().toInt(&ok);
        if (!ok)
            throw LoaderError{ErrInfo{13, QStringLiteral("Type mismatch: traffic method \"%1\"").arg(method)}};
        QSqlQuery rs;
        if (!gConn.GetDataset(rs,
                              QStringLiteral("SELECT TV_SERVID, TV_AMOUNT FROM TRAFFICVOLUME WHERE TV_SESID = ? AND "
                                             "TV_METHOD = ?"),
                              {qorSession::gSessionID, m}))
            failDb();
        int rows = 0;
        bool negative = false;
        while (rs.next()) {
            const double amount = number(rs.value(1), QStringLiteral("TV_AMOUNT"));
            // TV_SERVID chooses the box; the amount is shown with no decimals.
            FillTraffic(modUtility::FormatNumber(amount, 0), rs.value(0).toInt());
            if (amount < 0)
                negative = true;
            ++rows;
        }
        // The status rises to 1 only when exactly 16 rows were read, and it is never lowered here.
        if (rows == 16 && qorSession::gStatus < 1)
            qorSession::setStatus(1);
        // The warning comes once, after every row has been shown.
        if (negative)
            qorTrans::ShowMessage(shellMsg::kNegativeTraffic);
    });
}

void FillCosts(const QString& text, int id)
{
    if (frmMain* m = frmMain::Instance())
        if (QLineEdit* box = m->CostBox(id))
            box->setText(text);
}

void PopulateCosts()
{
    guarded(kSrcCosts, [&] {
        mainWindow();
        for (int id = 1; id <= 14; ++id)
            FillCosts(modUtility::FormatNumber(0, 0), id);
        QSqlQuery rs;
        if (!gConn.GetDataset(rs, QStringLiteral("SELECT ONC_COSTAMOUNT,ONC_CELID FROM OVNETCOSTS WHERE ONC_SESID = ?"),
                              {qorSession::gSessionID}))
            failDb();
        int rows = 0;
        while (rs.next()) {
            FillCosts(modUtility::FormatNumber(number(rs.value(0), QStringLiteral("ONC_COSTAMOUNT")), 0),
                      rs.value(1).toInt());
            ++rows;
        }
        // The same rule as for traffic: exactly 14 cost rows raise the status to 2.
        if (rows == 14 && qorSession::gStatus < 2)
            qorSession::setStatus(2);
    });
}

void PopulateUnitCosts()
{
    guarded(kSrcUnitCosts, [&] {
        QTableWidget* grid = mainWindow()->UnitCostGrid();
        // Rows 1..24 and columns 1..5 are blanked, including the rows UnitCostRow never fills.
        for (int r = 1; r <= 24; ++r)
            for (int c = 1; c <= 5; ++c)
                cell(grid, r, c)->setText(QString());
        const int sid = qorSession::gSessionID;
        for (int k = 1; k <= 21; ++k) {
            const int r = UnitCostRow(k);
            QSqlQuery rs;
            if (!gConn.GetDataset(rs,
                                  QStringLiteral("SELECT UC_AMOUNT FROM UNITCOST WHERE UC_SESID = ? AND UC_SERVID = ?"),
                                  {sid, k}))
                failDb();
            // A service with no unit-cost row shows 0.0000.
            const double uc = rs.next() ? number(rs.value(0), QStringLiteral("UC_AMOUNT")) : 0.0;
            cell(grid, r, 1)->setText(modUtility::FormatNumber(uc, 4));
            QSqlQuery bench;
            if (!gConn.GetDataset(bench,
                                  QStringLiteral("SELECT UCR_MEANPRICE,UCR_MEAN10BEST,UCR_MIN10BEST,UCR_MAX10BEST FROM "
                                                 "COSTSRECEIVED WHERE UCR_SESID = ? AND UCR_SERVID = ?"),
                                  {sid, k}))
                failDb();
            // Without a COSTSRECEIVED row, columns 2..5 stay blank. Otherwise its four values fill
            // them in query order.
            if (bench.next())
                for (int j = 0; j < 4; ++j)
                    cell(grid, r, j + 2)
                        ->setText(modUtility::FormatNumber(number(bench.value(j), QStringLiteral("COSTSRECEIVED")), 4));
        }
    });
}

void NegativeColored(QLineEdit* box, double value)
{
    if (!box)
        return;
    // A value of zero or more gets back the normal colour that matches the box's read-only state.
    if (value >= 0) {
        qorFields::SetLockColour(box, box->isReadOnly());
        return;
    }
    QPalette p = box->palette();
    // All three colour groups get the light red, so it stays visible when the box is inactive or
    // disabled.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::Base, QColor(255, 192, 192));
    box->setPalette(p);
}

void FillTariffs(double tariff, const QString& plText, int id)
{
    frmMain* m = frmMain::Instance();
    if (!m)
        return;
    QLineEdit* box = m->TariffBox(id);
    if (!box)
        return;
    box->setText(modUtility::FormatNumber(tariff, 4));
    NegativeColored(box, tariff);
    if (QLineEdit* pl = m->ProfitLossBox(id))
        pl->setText(plText);
}

void PopulateTariffs()
{
    guarded(kSrcTariffs, [&] {
        frmMain* m = mainWindow();
        for (int i = 1; i <= 16; ++i) {
            if (QLineEdit* box = m->TariffBox(i)) {
                box->clear();
                // Passing 0 undoes any red left over from another session.
                NegativeColored(box, 0);
            }
            if (QLineEdit* pl = m->ProfitLossBox(i))
                pl->clear();
        }
        for (int i = 1; i <= 16; ++i) {
            QSqlQuery rs;
            if (!gConn.GetDataset(
                    rs,
                    QStringLiteral("SELECT TA_AMOUNT,TA_CUR_AMOUNT-TA_AMOUNT FROM TARIFF WHERE TA_SESID = ? "
                                   "AND TA_SERVID = ?"),
                    {qorSession::gSessionID, i}))
                failDb();
            // The profit/loss text is TA_CUR_AMOUNT minus TA_AMOUNT, computed in the query.
            if (rs.next())
                FillTariffs(number(rs.value(0), QStringLiteral("TA_AMOUNT")),
                            modUtility::FormatNumber(number(rs.value(1), QStringLiteral("TA_CUR_AMOUNT")), 4), i);
            else
                FillTariffs(0, modUtility::FormatNumber(0, 4), i);
        }
    });
}

void PopulateSimulParams()
{
    guarded(kSrcSimul, [&] {
        frmMain* m = mainWindow();
        // Column order of the query, then the access deficit.
        const QStringList boxes{QStringLiteral("jexTSContr"),
                                QStringLiteral("jexTSRec"),
                                QStringLiteral("jexTSConTax"),
                                QStringLiteral("jexTSFare"),
                                QString(),
                                QStringLiteral("jexTSPriUrb"),
                                QStringLiteral("jexTSPriInt")};
        // The empty entry stands for SP_INEFFICIENCY, the fifth column, which goes to the
        // access-deficit box rather than to a parameter box.
        for (const QString& name : boxes)
            if (jexTxtDbl* box = name.isEmpty() ? nullptr : m->ParameterBox(name))
                box->setRawValue(0);
        m->AccessDeficitBox()->setText(modUtility::FormatNumber(0, 2));
        QSqlQuery rs;
        if (!gConn.GetDataset(
                rs,
                QStringLiteral("SELECT SP_UNIVSERVPERC,SP_UNIVSERVFUND,SP_CONTAX,SP_MONTHFARE,SP_INEFFICIENCY,"
                               "SP_URBPRICECUR,SP_INTRURBRICECUR FROM SIMULPARAMETERS WHERE SP_SESID = ?"),
                {qorSession::gSessionID}))
            failDb();
        // A session with no parameter row keeps the zeros just written.
        if (!rs.next())
            return;
        for (int i = 0; i < boxes.size(); ++i) {
            const double v = number(rs.value(i), QStringLiteral("SIMULPARAMETERS"));
            if (boxes[i].isEmpty())
                m->AccessDeficitBox()->setText(modUtility::FormatNumber(v, 2));
            else if (jexTxtDbl* box = m->ParameterBox(boxes[i]))
                box->setRawValue(v);
        }
    });
    // This runs even when the loader above failed, since guarded has already caught and logged
    // that failure.
    ShowInterurbanPrice();
}

void ShowInterurbanPrice()
{
    guarded(kSrcInterurban, [&] {
        frmMain* m = mainWindow();
        // Hidden until the session's row says otherwise: another session's
        // choice never stays on screen.
        m->SetInterurbanPriceVisible(false);
        QSqlQuery rs;
        if (!gConn.GetDataset(rs,
                              QStringLiteral("SELECT SP_IntUrbInDeficit, SP_INTRURBRICECUR FROM SIMULPARAMETERS "
                                             "WHERE SP_SESID = ?"),
                              {qorSession::gSessionID}))
            failDb();
        if (!rs.next())
            return;
        // The check box's value as the tariff computation reads it: anything
        // but 0 is ticked.
        const bool deficit = rs.value(0).toDouble() != 0.0;
        m->SetInterurbanPriceVisible(deficit && rs.value(1).toDouble() != 0.0);
    });
}

} // namespace qorModule
