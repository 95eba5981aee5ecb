#include "frmGSM.h"
#include "ui_frmGSM.h"

#include "costEntryMessages.h"
#include "costFormSupport.h"
#include "modUtility.h"
#include "qorMessages.h"
#include "qorSession.h"
#include "qorTrans.h"
#include "qorUI.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <climits>
#include <cmath>

using namespace qorModel;

namespace {

// Positions of the seven inputs in the boxes and in COSTEVALDATA.
enum Input { S, C, L, Q, Y, M, H };
const char* const kColumns[7] = {"CED_GSMBTS", "CED_GSMCHN", "CED_GSMLOSS", "CED_GSMPSP",
                                 "CED_GSMPRP", "CED_GSMMSF", "CED_GSMTMH"};
// Decimals each input is stored with; -1: as typed.
constexpr int kDecimals[7] = {-1, -1, 12, 0, 0, 4, 12};

// Halvings of the search interval before the search gives up: far more than
// a blocking within (0, 0.9] needs (about 40 for N = 1,000,000 channels).
constexpr int kMaxHalvings = 200;
constexpr double kTolerance = 0.001;

// A figure as the forms show it: grouped, with the decimals it has (a loss
// of 2.5 % or a traffic of 0.025 Erlang keeps them).
QString shownFigure(double value)
{
    const QString plain = modUtility::NumberText(value);
    int decimals = 0;
    for (int i = 0; i < plain.size(); ++i) {
        if (!plain.at(i).isDigit() && plain.at(i) != QLatin1Char('-')) {
            decimals = int(plain.size()) - i - 1;
            break;
        }
    }
    return modUtility::FormatNumber(value, decimals);
}

// Puts the user into the box at fault, its text selected.
void focusOn(QLineEdit* box)
{
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
}

} // namespace

frmGSM::frmGSM(QWidget* parent) : TalvenForm(parent), ui(new Ui::frmGSM), m_fields(this)
{
    ui->setupUi(this);
    m_boxes = {ui->maskGSMBTS, ui->maskGSMCHN, ui->maskGSMLOS, ui->maskGSMPSP,
               ui->maskGSMPRP, ui->maskGSMMSF, ui->maskGSMTMH};
    // Leaving a box shows its figure grouped; what is no number stays as
    // typed, for OK to point at.
    for (QLineEdit* box : m_boxes)
        m_fields.Add(box, [](QLineEdit* b) {
            bool ok = false;
            const double v = modUtility::ParseNumber(b->text(), &ok);
            if (ok)
                b->setText(shownFigure(v));
            return true;
        });
    connect(ui->OKButton, &QPushButton::clicked, this, &frmGSM::OKButton_Click);
    connect(ui->CancelButton, &QPushButton::clicked, this, &frmGSM::CancelButton_Click);
}

frmGSM::~frmGSM()
{
    delete ui;
}

double frmGSM::CalculeTrafic(double P, long N, bool* converged)
{
    if (converged)
        *converged = true;
    if (P <= 0 || N <= 0)
        return 0;
    double low = 0;
    double high = 100.0 * double(N);
    double a = 0;
    for (int halving = 0; halving < kMaxHalvings; ++halving) {
        a = (low + high) / 2;
        double b = 1;
        for (long k = 1; k <= N; ++k)
            b = a * b / (double(k) + a * b);
        const double e = (P - b) / P;
        if (std::fabs(e) <= kTolerance)
            return a;
        if (e >= 0)
            low = a;
        else
            high = a;
    }
    qorErrors::LogError(kErrOverflow,
                        QStringLiteral("The traffic of %1 channels at a blocking of %2 was not found").arg(N).arg(P),
                        QStringLiteral("frmGSM.CalculeTrafic([double],[long])"));
    if (converged)
        *converged = false;
    return a;
}

double frmGSM::AverageMSF(double Q, double Y, double M)
{
    return Q + Y == 0 ? 0.0 : Q * M / (Q + Y);
}

void frmGSM::Form_Activate()
{
    CenterForm();
    PopulateData();
}

void frmGSM::PopulateData()
{
    Guarded(QStringLiteral("frmGSM.PopulateData()"), [&] {
        const auto row = SelectRow(QStringLiteral("SELECT CED_GSMBTS, CED_GSMCHN, CED_GSMLOSS, CED_GSMPSP, CED_GSMPRP, "
                                                  "CED_GSMMSF, CED_GSMTMH FROM COSTEVALDATA WHERE CED_SESID = ?"),
                                   {qorSession::gSessionID});
        // Shown grouped with the decimals they were stored with; a column
        // never filled shows 0.
        qorFields::FieldBoxes::BusyScope busy(m_fields);
        for (int k = 0; k < 7; ++k)
            m_boxes.at(k)->setText(row && !row->at(k).isNull() ? shownFigure(row->at(k).toDouble())
                                                               : QStringLiteral("0"));
        return true;
    });
}

void frmGSM::OKButton_Click()
{
    Guarded(QStringLiteral("frmGSM.OKButton_Click()"), [&] {
        // Every input is read and checked before anything is stored; a
        // refusal puts the user into the box at fault.
        std::array<double, 7> v{};
        for (int k = 0; k < 7; ++k) {
            bool ok = false;
            v[k] = modUtility::ParseNumber(m_boxes.at(k)->text(), &ok);
            if (!ok || v[k] < 0) {
                qorTrans::ShowMessage(qorMsg::kFieldsNotNumbers);
                focusOn(m_boxes.at(k));
                return false;
            }
        }
        // A blocking outside (0, 90] % is refused: beyond it the search for
        // the traffic does not settle.
        if (v[L] <= 0 || v[L] > 90) {
            qorTrans::ShowMessage(costEntryMsg::kGsmLossOutOfRange);
            focusOn(m_boxes.at(L));
            return false;
        }
        if (v[H] == 0) {
            qorTrans::ShowMessage(costEntryMsg::kCapacityZero);
            focusOn(m_boxes.at(H));
            return false;
        }
        const double channels = v[S] != 0 ? std::floor(Div(v[C], v[S]) * 8) : 0.0;
        // The channel count is a 32-bit whole number, as it always was.
        if (channels > double(INT_MAX))
            Fail(kErrOverflow, QStringLiteral("Overflow: %1 channels").arg(channels));
        const long n = long(channels);
        bool converged = true;
        const double a = CalculeTrafic(v[L] / 100, n, &converged);
        if (!converged)
            return false;
        const double usedCapacity = modUtility::RoundHalfEven(Finite(v[Q] + v[Y]), 0);
        const double currentCapacity = v[S] * v[H] != 0 ? modUtility::RoundHalfEven(Div(v[S] * a, v[H]), 0) : 0.0;
        const double fee = modUtility::RoundHalfEven(Finite(AverageMSF(v[Q], v[Y], v[M])), 4);
        // More customers than the stations carry leaves no idle capacity to
        // price, and the inefficiency form keeps both capacities locked: the
        // figures are corrected here.
        if (usedCapacity > currentCapacity) {
            qorTrans::ShowMessage(costEntryMsg::kGsmUsedAboveCurrent, {modUtility::FormatNumber(usedCapacity, 0),
                                                                       modUtility::FormatNumber(currentCapacity, 0)});
            // The user goes to the figure at fault: a network without
            // stations or without a traffic channel carries nobody; else
            // the customers are more than it carries.
            focusOn(m_boxes.at(v[S] == 0 ? S : n == 0 ? C : Q));
            return false;
        }

        QString set;
        QVariantList binds;
        for (int k = 0; k < 7; ++k) {
            set += QString::fromLatin1(kColumns[k]) + QStringLiteral(" = ?, ");
            binds << (kDecimals[k] < 0 ? v[k] : modUtility::RoundHalfEven(v[k], kDecimals[k]));
        }
        set += QStringLiteral("CED_USEDCAP = ?, CED_CURRCAP = ?");
        binds << usedCapacity << currentCapacity;

        const int session = qorSession::gSessionID;
        Transaction tx;
        // A session without its cost-evaluation row gets one, so that the
        // inputs are kept.
        if (!SelectRow(QStringLiteral("SELECT 1 FROM COSTEVALDATA WHERE CED_SESID = ?"), {session}))
            Exec(QStringLiteral("INSERT INTO COSTEVALDATA (CED_SESID) VALUES (?)"), {session});
        Exec(QStringLiteral("UPDATE COSTEVALDATA SET ") + set + QStringLiteral(" WHERE CED_SESID = ?"),
             binds << session);
        // The fee lands in the tariff parameters once the current-tariffs
        // form has made them; the inputs it comes from are stored above.
        Exec(QStringLiteral("UPDATE SIMULPARAMETERS SET SP_MONTHFARE = ? WHERE SP_SESID = ?"), {fee, session});
        tx.Commit();

        hide();
        qorUI::ShowForm(QStringLiteral("frmInef"), QString(), true);
        return true;
    });
}

void frmGSM::CancelButton_Click()
{
    hide();
    // The next opening starts with a fresh form that loads from the database;
    // this one goes once the event that closed it is over.
    QPointer<frmGSM> self(this);
    QMetaObject::invokeMethod(
        qApp,
        [self] {
            if (self && qorForms::Existing(QStringLiteral("frmGSM")) == self)
                qorForms::Unload(QStringLiteral("frmGSM"));
        },
        Qt::QueuedConnection);
}

void frmGSM::reject()
{
    CancelButton_Click();
}
