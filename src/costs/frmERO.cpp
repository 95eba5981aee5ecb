/*
 * Derives an average yearly erosion rate, in percent, from the currency's exchange rates at two
 * years, and writes it into the erosion box of the already open frmDISC form. Leaving a year box
 * fills the matching rate box with the rate stored for the session's country, but only while that
 * rate box still holds 0. OK first checks every box, then runs ComputeErosionRate. Both OK and
 * Cancel clear frmDISC's Reload property, so that form keeps what the analyst typed there. This
 * form's own code only reads from the database.
 */
#include "frmERO.h"
#include "ui_frmERO.h"

#include "cConn.h"
#include "costFormSupport.h"
#include "costsMessagesGA.h"
#include "jexTxtDbl.h"
#include "modUtility.h"
#include "modUtilityWidgets.h"
#include "qorErrors.h"
#include "qorMessages.h"
#include "qorSession.h"
#include "qorTrans.h"

#include <QDate>

#include <cmath>
#include <limits>

namespace {

// The earliest accepted year; LastYear() gives the upper bound.
constexpr int kFirstYear = 1980;

QString source(const char* procedure)
{
    return QStringLiteral("frmERO.") + QLatin1String(procedure);
}

// A year box as a whole number; nothing for a text that is no number or one
// too large for a year.
std::optional<int> yearIn(const QString& text)
{
    bool ok = false;
    const double v = modUtility::ParseNumber(text, &ok);
    if (!ok)
        return std::nullopt;
    // Half-even rounding turns "2020.5" into 2020. The range check keeps the int conversion
    // defined, so infinite, NaN or oversized values give nothing.
    const double rounded = modUtility::RoundHalfEven(v, 0);
    if (!std::isfinite(rounded) || std::fabs(rounded) > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(rounded);
}

} // namespace

frmERO::frmERO(QWidget* parent) : TalvenForm(parent), ui(new Ui::frmERO)
{
    ui->setupUi(this);
    m_boxes.Add(ui->txtEROYear1,
                [this](QLineEdit* box) { return yearLostFocus(box, ui->jexEROFX1, "txtEROYear1_LostFocus()"); });
    m_boxes.Add(ui->txtEROYear2,
                [this](QLineEdit* box) { return yearLostFocus(box, ui->jexEROFX2, "txtEROYear2_LostFocus()"); });
    // Enter in a box takes the box, then presses OK.
    ui->cmdEROOK->setDefault(true);
    connect(ui->cmdEROOK, &QPushButton::clicked, this, &frmERO::cmdEROOK_Click);
    connect(ui->cmdEROCancel, &QPushButton::clicked, this, &frmERO::cmdEROCancel_Click);
}

frmERO::~frmERO()
{
    delete ui;
}

void frmERO::Form_Activate()
{
    CenterForm();
    qorFields::FieldBoxes::BusyScope busy(m_boxes);
    // Each activation starts blank, with both rates at 0, so a year typed afterwards can fetch its
    // stored rate again.
    ui->txtEROYear1->clear();
    ui->txtEROYear2->clear();
    ui->jexEROFX1->setRawValue(0);
    ui->jexEROFX2->setRawValue(0);
}

bool frmERO::yearLostFocus(QLineEdit* year, jexTxtDbl* rate, const char* procedure)
{
    const QString text = year->text();
    // The handler always returns true, so focus always leaves the box. Bad input is cleared,
    // reported or logged instead.
    if (text.trimmed().isEmpty())
        return true;
    if (!modUtility::IsNumber(text)) {
        qorTrans::ShowMessage(qorMsg::kNotANumber, {}, qorUI::Icon::Information);
        year->clear();
        return true;
    }
    // A rate already there, typed or found, stays.
    if (rate->RawValue() != 0)
        return true;
    const auto y = yearIn(text);
    if (!y) {
        qorErrors::LogError(6, QStringLiteral("Overflow: the year \"%1\" is too large").arg(text), source(procedure));
        return true;
    }
    // The rates of the session's own country.
    QVariant country;
    if (!costForms::connected() || !gConn.GetValue(QStringLiteral("SELECT SE_COUNTRYID FROM T_SESSION WHERE SE_ID = ?"),
                                                   country, {costForms::session()})) {
        qorErrors::LogError(gConn.LastError(), source(procedure));
        return true;
    }
    // When no rate is stored for that year, the box stays at 0.
    if (const auto stored = qorSession::FindFXRate(country.toLongLong(), *y))
        rate->setRawValue(*stored);
    return true;
}

int frmERO::LastYear()
{
    return std::max(2025, QDate::currentDate().year());
}

double frmERO::ErosionRate(int year1, double rate1, int year2, double rate2)
{
    // The exponent 1/(year2 - year1) spreads the total change evenly over the years. For example,
    // 2000 at 1 and 2010 at 2 give 0.5^0.1 ≈ 0.933, which yields about 6.7. A rate1 of 0 gives
    // 100.
    return 100.0 * (1.0 - std::pow(rate1 / rate2, 1.0 / double(year2 - year1)));
}

bool frmERO::ComputeErosionRate()
{
    const QString src = source("ComputeErosionRate()");
    const double fx1 = ui->jexEROFX1->RawValue();
    const double fx2 = ui->jexEROFX2->RawValue();
    // fx2 is the divisor, so it is checked first. A zero fx1 passes.
    if (fx2 == 0) {
        qorTrans::ShowMessage(costsMsg::kRateYear2Missing);
        return false;
    }
    const auto y1 = yearIn(ui->txtEROYear1->text());
    const auto y2 = yearIn(ui->txtEROYear2->text());
    if (!y1 || !y2) {
        qorErrors::LogError(6, QStringLiteral("Overflow: a year is no whole number of a year"), src);
        qorTrans::ShowMessage(costsMsg::kYearOutOfRange);
        return false;
    }
    // Equal years would make the exponent divide by zero.
    if (*y1 == *y2) {
        qorTrans::ShowMessage(costsMsg::kSameYears);
        return false;
    }
    const int last = LastYear();
    if (*y1 < kFirstYear || *y2 < kFirstYear || *y1 > last || *y2 > last) {
        qorTrans::ShowMessage(costsMsg::kYearOutOfRange);
        return false;
    }
    if (fx1 < 0 || fx2 < 0) {
        qorTrans::ShowMessage(costsMsg::kRateNegative);
        return false;
    }
    // The result has nowhere to go unless frmDISC already exists. In that case the failure is only
    // logged, and the user sees no message.
    QWidget* disc = qorForms::Existing(QStringLiteral("frmDISC"));
    auto* box = disc ? qorForms::ControlAs<jexTxtDbl>(disc, QStringLiteral("jexDIAvErRa")) : nullptr;
    if (!box) {
        qorErrors::LogError(91, QStringLiteral("Object variable not set: no cost evaluation form"), src);
        return false;
    }
    box->setRawValue(ErosionRate(*y1, fx1, *y2, fx2));
    return true;
}

void frmERO::cmdEROOK_Click()
{
    if (!modUtility::CheckFormControls(this)) {
        qorTrans::ShowMessage(qorMsg::kFieldsNotNumbers);
        return;
    }
    if (!ComputeErosionRate())
        return;
    // The rate just written survives the cost evaluation form's activation.
    qorForms::SetProperty(qorForms::Existing(QStringLiteral("frmDISC")), "Reload", false);
    hide();
}

void frmERO::cmdEROCancel_Click()
{
    // The cost evaluation form comes back as the analyst left it: its next
    // activation must not reload what is not stored yet.
    if (QWidget* disc = qorForms::Existing(QStringLiteral("frmDISC")))
        qorForms::SetProperty(disc, "Reload", false);
    hide();
}

void frmERO::reject()
{
    // Routing through Cancel means every way out clears the Reload flag.
    cmdEROCancel_Click();
}
