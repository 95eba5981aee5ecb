/*
 * Edits the session's cost evaluation inputs for the accountancy type that Mode gives ("1" or
 * "2"). Twenty-four boxes map by index to the COSTEVALDATA columns in kColumns, and five more hold
 * the required amortisation periods of elements 1 to 5 in ACCELEMENTS. populate fills both sets,
 * and SaveData checks every box before it writes both in one transaction and then reloads. The
 * adjust button turns the stored erosion rate, loan time, interest and return into adjusted
 * interest and return rates. OK saves, runs the cost computations in order and opens frmCI; the
 * beta is kept as a full-precision value behind a two-decimal text.
 */
#include "frmDISC.h"
#include "ui_frmDISC.h"

#include "cConn.h"
#include "costFormSupport.h"
#include "costsMessagesGA.h"
#include "jexTxtDbl.h"
#include "modUtility.h"
#include "modUtilityWidgets.h"
#include "qorErrors.h"
#include "qorMessages.h"
#include "qorModule.h"
#include "qorModule_help.h"
#include "qorSession.h"
#include "qorTrans.h"
#include "qorUI.h"

#include <QEvent>
#include <QSqlQuery>

#include <cmath>

using namespace costForms;

namespace {

// The COSTEVALDATA column of each box, by the box's index 1 to 24.
const char* const kColumns[25] = {
    nullptr,           "CED_NFDEBT",     "CED_LMTDEBT",      "CED_EQUITY",       "CED_CORPTAXRATE",
    "CED_PROVCLIENT",  "CED_PROVLOCOP",  "CED_PROVINTOP",    "CED_COSTLOCOP",    "CED_COSTINTOP",
    "CED_INTSERVREIC", "CED_INTTRANSIT", "CED_INTACCOUNT",   "CED_PRODDES",      "CED_COMSH",
    "CED_ADV",         "CED_BILLING",    "CED_COMINFO",      "CED_RD",           "CED_OTH",
    "CED_AVEROSRATE",  "CED_AVLOANTIME", "CED_EXPRETURNADJ", "CED_AVINTRATEADJ", "CED_BETA"};

// Indices into kColumns and m_box: 4, 20, 22 and 23 are percent boxes read through RawValue, 24 is
// the beta, and 21, the loan time, is a plain number box.
constexpr int kCorporationTax = 4;
constexpr int kErosion = 20;
constexpr int kReturn = 22;
constexpr int kInterest = 23;
constexpr int kBeta = 24;
// The international costs, locked while the international switch has no
// assets.
constexpr int kInternational[5] = {7, 9, 10, 11, 12};

// FillFields and FieldValues cast these four boxes to jexTxtDbl, so each index here must hold one.
bool isPercent(int index)
{
    return index == kCorporationTax || index == kErosion || index == kReturn || index == kInterest;
}

QString source(const char* procedure)
{
    return QStringLiteral("frmDISC.") + QLatin1String(procedure);
}

// The 24 columns in box order; the selects and the insert use it, so result column i - 1 and bind
// i line up with box i.
QString selectColumns()
{
    QStringList columns;
    for (int i = 1; i <= 24; ++i)
        columns << QLatin1String(kColumns[i]);
    return columns.join(QStringLiteral(", "));
}

} // namespace

frmDISC::frmDISC(QWidget* parent) : TalvenForm(parent), ui(new Ui::frmDISC)
{
    ui->setupUi(this);
    // Tab moves on from the help pane.
    ui->wbDISC->setTabChangesFocus(true);
    // Slot 0 is null so m_box[i] matches kColumns[i]; this order fixes which box each column
    // fills.
    m_box = {nullptr,          ui->txtDINetFinDebt, ui->txtDILonMeaDeb,  ui->txtDIEquity,   ui->jexDICorTax,
             ui->txtDICProCli, ui->txtDICProLoc,    ui->txtDICProInt,    ui->txtDICCosLoc,  ui->txtDICCosInt,
             ui->txtDICIntSer, ui->txtDICIntFees,   ui->txtDICIntAcCos,  ui->txtDICProDes,  ui->txtDICComSho,
             ui->txtDICAdv,    ui->txtDICBilCos,    ui->txtDICComInfSys, ui->txtDICRaD,     ui->txtDICOther,
             ui->jexDIAvErRa,  ui->txtDIAvLoTi,     ui->jexDIAdReCa,     ui->jexDIAdAvInRa, ui->mskBeta};
    m_period = {nullptr, ui->txtDIDTR_1, ui->txtDIDTR_2, ui->txtDIDTR_3, ui->txtDIDTR_4, ui->txtDIDTR_5};
    qorForms::MakeArray(QStringLiteral("txtDIDTR"), {m_period.begin() + 1, m_period.end()});
    qorForms::MakeArray(QStringLiteral("labelPerc"),
                        {ui->labelPerc_1, ui->labelPerc_2, ui->labelPerc_3, ui->labelPerc_4});

    // The beta box stands for a masked box showing "#,##0.00": the form
    // reads its value itself, the form check leaves it alone.
    ui->mskBeta->setProperty(modUtility::kMaskedProperty, true);
    // The beta starts at 0 and the percent boxes at a raw 0 before any load.
    showBeta(0);
    for (jexTxtDbl* box : {ui->jexDICorTax, ui->jexDIAvErRa, ui->jexDIAdReCa, ui->jexDIAdAvInRa})
        box->setRawValue(0);

    // The number check covers indices 1 to 3 and 5 to 19; the loan time and beta are added below,
    // and the percent boxes get no check.
    for (int i = 1; i <= 24; ++i)
        if (!isPercent(i) && i != kBeta && i != 21)
            m_boxes.Add(m_box[i], qorFields::CheckNumberBox);
    for (int e = 1; e <= 5; ++e)
        m_boxes.Add(m_period[e], qorFields::CheckNumberBox);
    // The specific costs are never negative.
    for (int i = 5; i <= 19; ++i)
        qorFields::RefuseNegative(m_box[i], qorMsg::kNegativeCost);
    // Moving into one of the erosion inputs makes the adjustment possible
    // again.
    const auto enable = [this](QLineEdit*) { enableAdjust(); };
    // The loan time gets the number check plus the enable callback; the three rate boxes get only
    // the callback.
    m_boxes.Add(ui->txtDIAvLoTi, qorFields::CheckNumberBox, enable);
    for (jexTxtDbl* box : {ui->jexDIAdAvInRa, ui->jexDIAdReCa, ui->jexDIAvErRa})
        m_boxes.Add(box, {}, enable);
    // The beta's check runs mskBeta_LostFocus, which itself saves, and always passes.
    m_boxes.Add(
        ui->mskBeta,
        [this](QLineEdit*) {
            mskBeta_LostFocus();
            return true;
        },
        [this](QLineEdit* box) {
            // Editing shows the beta at full precision.
            if (box->text() == m_betaShown) {
                // With 1.23456 stored, "1.23" becomes "1.23456"; m_betaShown follows, so betaValue
                // still returns the stored value if nothing more is typed.
                m_betaShown = modUtility::NumberText(m_beta);
                box->setText(m_betaShown);
            }
        });
    // Focus moving into the erosion-rate button, like a click on the tax box, also re-enables
    // adjusting.
    ui->cmdDIAvErRa->installEventFilter(this);
    connect(ui->chkDIWithTax, &QCheckBox::clicked, this, &frmDISC::enableAdjust);

    connect(ui->cmdDIAvErRa, &QPushButton::clicked, this, &frmDISC::cmdDIAvErRa_Click);
    connect(ui->cmdDIAdjust, &QPushButton::clicked, this, &frmDISC::cmdDIAdjust_Click);
    // Enter in a box takes the box, then presses OK.
    ui->cmdDIOK->setDefault(true);
    connect(ui->cmdDIOK, &QPushButton::clicked, this, &frmDISC::cmdDIOK_Click);
    connect(ui->cmdDICancel, &QPushButton::clicked, this, &frmDISC::cmdDICancel_Click);
}

frmDISC::~frmDISC()
{
    delete ui;
}

std::optional<int> frmDISC::accType(const QString& src) const
{
    // Mode picks the accountancy type for ACCELEMENTS rows and the cost computations; anything but
    // "1" or "2" is logged with 5 and stops the caller.
    if (Mode() == QLatin1String("1"))
        return 1;
    if (Mode() == QLatin1String("2"))
        return 2;
    qorErrors::LogError(5, QStringLiteral("Invalid procedure call: the mode \"%1\" is no accountancy type").arg(Mode()),
                        src);
    return std::nullopt;
}

bool frmDISC::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->cmdDIAvErRa && event->type() == QEvent::FocusIn)
        enableAdjust();
    return TalvenForm::eventFilter(watched, event);
}

void frmDISC::enableAdjust()
{
    ui->cmdDIAdjust->setEnabled(true);
    ui->mskBeta->setEnabled(true);
}

// --- Activation and loading --------------------------------------------------------

void frmDISC::Form_Activate()
{
    const QString src = source("Form_Activate()");
    CenterForm();
    if (!accType(src) || !connected())
        return;
    // The boxes reload only when m_reload is set; otherwise they keep what they last showed.
    if (m_reload)
        populate(true);
    // The international costs exist only while the international switch of
    // the session's accountancy has assets.
    QVariant switchAssets;
    // Read with qorSession::gAccountancy, not Mode. A failed read is logged, and a NULL (no row)
    // leaves the international boxes as they are; 0 sets them to 0, disables and colours them, any
    // other amount enables them.
    if (!gConn.GetValue(QStringLiteral("SELECT AE_NFA FROM ACCELEMENTS WHERE AE_SESID = ? AND AE_CELID = 2 AND "
                                       "AE_ACCTYPE = ?"),
                        switchAssets, {session(), qorSession::gAccountancy})) {
        qorErrors::LogError(gConn.LastError(), src);
    } else if (!switchAssets.isNull()) {
        const bool locked = switchAssets.toDouble() == 0;
        for (int i : kInternational) {
            if (locked)
                m_box[i]->setText(QStringLiteral("0"));
            m_box[i]->setEnabled(!locked);
            qorFields::SetLockColour(m_box[i], locked);
        }
    }
    qorModule::SetHelp(ui->wbDISC, QString());
}

void frmDISC::PopulateData()
{
    populate(true);
}

// periodsFromReal true shows each element's AE_AMORTTIME, false its required AE_AMORTTIMEREQ.
void frmDISC::populate(bool periodsFromReal)
{
    const QString src = source("PopulateData()");
    const auto type = accType(src);
    if (!type || !connected())
        return;
    qorFields::FieldBoxes::BusyScope busy(m_boxes);
    QSqlQuery rs;
    if (!gConn.GetDataset(rs,
                          QStringLiteral("SELECT ") + selectColumns() +
                              QStringLiteral(", CED_USEADJ FROM COSTEVALDATA WHERE CED_SESID = ?"),
                          {session()})) {
        qorErrors::LogError(gConn.LastError(), src);
        return;
    }
    // Without a COSTEVALDATA row every box shows 0, the beta included.
    const bool haveRow = rs.next();
    for (int i = 1; i <= 24; ++i)
        FillFields(haveRow ? rs.value(i - 1).toDouble() : 0.0, i);
    // The required periods start from each element's real period when the
    // form is opened; after a save they show what was saved.
    for (int e = 1; e <= 5; ++e) {
        QSqlQuery el;
        if (!gConn.GetDataset(el,
                              QStringLiteral("SELECT AE_AMORTTIMEREQ, AE_AMORTTIME, AE_USEADJ FROM ACCELEMENTS "
                                             "WHERE AE_SESID = ? AND AE_CELID = ? AND AE_ACCTYPE = ?"),
                              {session(), e, *type})) {
            // A failed read or a missing element row is logged, and that period box keeps its
            // previous text.
            qorErrors::LogError(gConn.LastError(), src);
            continue;
        }
        if (!el.next()) {
            qorErrors::LogError(3021, QStringLiteral("No current record: element %1 has no row").arg(e), src);
            continue;
        }
        m_period[e]->setText(modUtility::NumberText(el.value(periodsFromReal ? 1 : 0).toDouble()));
    }
    // Unticked after each load, so the tax conversion applies only when the box is ticked again.
    ui->chkDIWithTax->setChecked(false);
}

void frmDISC::FillFields(double value, int index)
{
    // Indices outside 1 to 24 are ignored.
    if (index < 1 || index > 24)
        return;
    if (index == kBeta)
        showBeta(value);
    else if (isPercent(index))
        static_cast<jexTxtDbl*>(m_box[index])->setRawValue(value);
    else
        m_box[index]->setText(modUtility::FormatNumber(value, 0));
}

void frmDISC::showBeta(double value)
{
    // m_beta keeps the full value and m_betaShown the exact text put in the box: 1.23456 shows as
    // "1.23".
    m_beta = value;
    m_betaShown = modUtility::FormatNumber(value, 2);
    ui->mskBeta->setText(m_betaShown);
}

std::optional<double> frmDISC::betaValue() const
{
    const QString text = ui->mskBeta->text();
    // What is shown is the beta at two decimals: the value stands behind it.
    if (text == m_betaShown)
        return m_beta;
    // An empty box counts as 0; text that does not parse gives no value, which SaveData treats as
    // a box without a number.
    if (text.trimmed().isEmpty())
        return 0.0;
    bool ok = false;
    const double v = modUtility::ParseNumber(text, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// --- Saving ------------------------------------------------------------------------------

std::optional<double> frmDISC::FieldValues(int index, bool afterTax) const
{
    // No value here blocks the whole save.
    if (index < 1 || index > 24)
        return std::nullopt;
    if (index == kBeta) {
        const auto beta = betaValue();
        // The beta is stored at four decimals, rounding half to even.
        return beta ? std::optional<double>(modUtility::RoundHalfEven(*beta, 4)) : std::nullopt;
    }
    if (!isPercent(index))
        return storedNumber(m_box[index]->text(), 0);
    const auto* box = static_cast<const jexTxtDbl*>(m_box[index]);
    // An empty percent box passes and stores its RawValue; text that is no number gives no value.
    if (!box->text().trimmed().isEmpty() && !modUtility::IsNumber(box->text()))
        return std::nullopt;
    const double value = box->RawValue();
    // The erosion rate is stored at four decimals.
    if (index == kErosion)
        return modUtility::RoundHalfEven(value, 4);
    // With the tax box ticked the return is stored after tax: 12 with a corporation tax of 25
    // becomes 12 * (1 - 25 / 100) = 9.
    if (index == kReturn && afterTax)
        return value * (1.0 - ui->jexDICorTax->RawValue() / 100.0);
    return value;
}

bool frmDISC::SaveData()
{
    const QString src = source("SaveData()");
    const auto type = accType(src);
    if (!type || !connected())
        return false;
    // Every value first: a box that holds no number writes nothing at all.
    const bool afterTax = ui->chkDIWithTax->isChecked();
    // Slot 0 of both arrays stays unused so the indices match the boxes.
    std::array<double, 25> values{};
    std::array<double, 6> periods{};
    bool valid = true;
    for (int i = 1; i <= 24; ++i) {
        if (const auto v = FieldValues(i, afterTax))
            values[i] = *v;
        else
            valid = false;
    }
    for (int e = 1; e <= 5; ++e) {
        if (const auto p = storedNumber(m_period[e]->text(), 2))
            periods[e] = *p;
        else
            valid = false;
    }
    if (!valid) {
        qorTrans::ShowMessage(qorMsg::kNotANumber);
        qorErrors::LogError(13, QStringLiteral("Type mismatch: a box holds no number"), src);
        return false;
    }

    cTransaction tx;
    // Reads the connection's error before rolling back, then logs it; each failing step below ends
    // the save this way.
    const auto refused = [&] {
        const ErrInfo err = gConn.LastError();
        tx.Rollback();
        qorErrors::LogError(err, src);
        return false;
    };
    QVariant exists;
    // A NULL result, meaning no row, tells that the session has no COSTEVALDATA row yet.
    if (!gConn.GetValue(QStringLiteral("SELECT 1 FROM COSTEVALDATA WHERE CED_SESID = ?"), exists, {session()}))
        return refused();
    QVariantList binds;
    QString sql;
    if (exists.isNull()) {
        // The other columns of the row (capacity, growth, GSM and unadjusted
        // rates) keep their defaults.
        sql = QStringLiteral("INSERT INTO COSTEVALDATA (CED_SESID, ") + selectColumns() +
              QStringLiteral(") VALUES (?") + QStringLiteral(",?").repeated(24) + QLatin1Char(')');
        binds << session();
        for (int i = 1; i <= 24; ++i)
            binds << values[i];
    } else {
        QStringList assignments;
        for (int i = 1; i <= 24; ++i) {
            assignments << QLatin1String(kColumns[i]) + QStringLiteral(" = ?");
            binds << values[i];
        }
        sql = QStringLiteral("UPDATE COSTEVALDATA SET ") + assignments.join(QStringLiteral(", ")) +
              QStringLiteral(" WHERE CED_SESID = ?");
        // The session binds last, for the WHERE clause.
        binds << session();
    }
    // Exactly one row must be written; any other count, a failure included, rolls the save back.
    if (gConn.Execute(sql, binds) != 1)
        return refused();
    // Each element's required period is stored with AE_USEADJ set to 1; an element row that is not
    // found also rolls the save back.
    for (int e = 1; e <= 5; ++e)
        if (gConn.Execute(QStringLiteral("UPDATE ACCELEMENTS SET AE_AMORTTIMEREQ = ?, AE_USEADJ = 1 WHERE "
                                         "AE_SESID = ? AND AE_CELID = ? AND AE_ACCTYPE = ?"),
                          {periods[e], session(), e, *type}) != 1)
            return refused();
    if (!tx.Commit())
        return refused();
    // The return is after tax now: converted once per tick.
    if (afterTax) {
        ui->jexDIAdReCa->setRawValue(values[kReturn]);
        ui->chkDIWithTax->setChecked(false);
    }
    // Reloads with the required periods, so the period boxes show what was stored rather than the
    // real periods.
    populate(false);
    return true;
}

// --- Handlers ------------------------------------------------------------------------------

void frmDISC::mskBeta_LostFocus()
{
    const QString text = ui->mskBeta->text();
    // Text other than the shown one that is no number resets the beta to 1 and saves nothing.
    if (text != m_betaShown && !modUtility::IsNumber(text)) {
        qorTrans::ShowMessage(qorMsg::kNotANumber);
        m_beta = 1;
        m_betaShown = QStringLiteral("1");
        ui->mskBeta->setText(m_betaShown);
        return;
    }
    // The typed text becomes the shown text, so the parsed value stands behind it until the next
    // load.
    if (const auto beta = betaValue()) {
        m_beta = *beta;
        m_betaShown = text;
    }
    // Each accepted beta is saved at once with every other box; a box without a number makes this
    // save show its message and write nothing.
    SaveData();
}

void frmDISC::cmdDIAvErRa_Click()
{
    qorUI::ShowForm(QStringLiteral("frmERO"), QString(), true);
}

void frmDISC::cmdDICancel_Click()
{
    hide();
}

void frmDISC::cmdDIAdjust_Click()
{
    const QString src = source("cmdDIAdjust_Click()");
    // Pressed once per move into the inputs: a second press would adjust the
    // adjusted rates again.
    ui->cmdDIAdjust->setEnabled(false);
    ui->mskBeta->setEnabled(false);
    // The inputs are stored first and read back, so the adjustment works from what is stored, not
    // from the boxes.
    if (!SaveData())
        return;
    QSqlQuery rs;
    if (!gConn.GetDataset(rs,
                          QStringLiteral("SELECT CED_AVLOANTIME, CED_AVEROSRATE, CED_AVINTRATEADJ, "
                                         "CED_EXPRETURNADJ, CED_BETA FROM COSTEVALDATA WHERE CED_SESID = ?"),
                          {session()})) {
        qorErrors::LogError(gConn.LastError(), src);
        return;
    }
    if (!rs.next())
        return;
    const double years = rs.value(0).toDouble();
    // The erosion and interest rates are stored in percent and turned into fractions; the return
    // stays in percent.
    const double erosion = rs.value(1).toDouble() / 100.0;
    const double interest = rs.value(2).toDouble() / 100.0;
    const double ret = rs.value(3).toDouble();
    const double beta = rs.value(4).toDouble();
    rs.finish();
    // Erosion 0 divides by zero, -1 makes 1 + erosion zero, and 0 years makes a equal 1 and the
    // denominator years - (1 - a) / erosion zero.
    if (erosion == 0 || erosion == -1 || years == 0) {
        qorTrans::ShowMessage(costsMsg::kAdjustRefused);
        return;
    }
    // Example: erosion 0.1, 1 year, interest 0.05: a = 0.90909, numerator 0.90909 + 0.1 * 1.05 - 1
    // = 0.01409, denominator 1 - 0.90909 = 0.09091, x = 0.155.
    const double a = 1.0 / std::pow(1.0 + erosion, years);
    const double x =
        (a + erosion * years * (1.0 + interest * (years + 1.0) / 2.0) - 1.0) / (years - (1.0 - a) / erosion);
    // A rate the formula cannot give (a zero denominator, a power of a
    // negative base) is refused like the inputs that lead to it.
    if (!std::isfinite(x)) {
        qorTrans::ShowMessage(costsMsg::kAdjustRefused);
        qorErrors::LogError(6, QStringLiteral("Overflow: the adjusted rate is not a number"), src);
        return;
    }
    // The boxes show the stored rates (the save above reloaded them); the
    // adjusted ones replace them only once stored.
    const double storedReturn = ui->jexDIAdReCa->RawValue();
    const double storedInterest = ui->jexDIAdAvInRa->RawValue();
    // With x = 0.155, interest 0.05, beta 1 and a stored return of 8, the return becomes 8 + 100 *
    // (0.155 - 0.05) = 18.5 and the interest 15.5.
    ui->jexDIAdReCa->setRawValue(ret + 100.0 * beta * (x - interest));
    ui->jexDIAdAvInRa->setRawValue(100.0 * x);
    // The beta is written back rounded to four decimals, as SaveData stores it.
    if (gConn.Execute(QStringLiteral("UPDATE COSTEVALDATA SET CED_EXPRETURNADJ = ?, CED_AVINTRATEADJ = ?, "
                                     "CED_BETA = ? WHERE CED_SESID = ?"),
                      {ui->jexDIAdReCa->RawValue(), ui->jexDIAdAvInRa->RawValue(), modUtility::RoundHalfEven(beta, 4),
                       session()}) != 1) {
        // Refused (the connection told the user): the stored rates stay.
        qorErrors::LogError(gConn.LastError(), src);
        ui->jexDIAdReCa->setRawValue(storedReturn);
        ui->jexDIAdAvInRa->setRawValue(storedInterest);
        return;
    }
    // The box shows the beta read back, at two decimals, with the full value behind it.
    showBeta(beta);
}

void frmDISC::cmdDIOK_Click()
{
    const QString src = source("cmdDIOK_Click()");
    // A box failing its check stops OK before anything is saved.
    if (!modUtility::CheckFormControls(this)) {
        qorTrans::ShowMessage(qorMsg::kFieldsNotNumbers);
        return;
    }
    const auto type = accType(src);
    if (!type || !SaveData())
        return;
    // The computations take the type as the mode string "1" or "2".
    const QString mode = QString::number(*type);
    // Each computation reads what the ones before wrote: the chain stops at
    // the first that fails, which has told the user.
    if (!qorModule::Adjust(mode))
        return;
    if (!qorModule::AdjustCurrentCost(mode, 0))
        return;
    if (!qorModule::ComputeSpecificCosts(mode))
        return;
    if (!qorModule::ComputeTotalCost(mode))
        return;
    if (!qorModule::ComputeOVNetCosts(mode))
        return;
    // Both flags are reset between the net costs and the capital costs; the repartition only for
    // type 1.
    qorSession::setValidUC(0);
    if (*type == 1)
        qorSession::setRepartition(0);
    if (!qorModule::ComputeCapitalCosts(mode))
        return;
    hide();
    // frmCI opens with AccType set to the same mode; this form is hidden only after every step
    // succeeded.
    qorUI::ShowForm(QStringLiteral("frmCI"), QString(), true, {{QStringLiteral("AccType"), mode}});
}
