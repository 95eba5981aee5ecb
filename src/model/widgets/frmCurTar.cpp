/*
 * Shows and stores the session's current tariff for each service and the universal-service
 * parameters. Form_Activate syncs the YES/NO answer with qorSimulation::gUSOAnswerYes and reloads
 * from TARIFF and SIMULPARAMETERS only while m_reload is set. It then asks the registered
 * international prices form to write its mean prices, and finally zeroes and disables the boxes
 * whose network element has no net fixed assets. OK checks the fields, saves the tariffs and
 * parameters in one transaction, rebalances, refreshes the main window's parameters and computes
 * the tariffs. Cancel, Escape and the close button all return to the traffic.
 */
#include "frmCurTar.h"
#include "qorFieldBoxes.h"
#include "ui_frmCurTar.h"

#include "TariffTabPort.h"
#include "jexTxtDbl.h"
#include "modUtilityWidgets.h"
#include "modelMessages.h"
#include "qorMainWindowPort.h"
#include "qorMessages.h"
#include "qorModule_support.h"
#include "qorSession.h"
#include "qorSimulation.h"
#include "qorTrans.h"
#include "qorUI.h"

using namespace qorModel;

namespace {

// The registered name of the international prices form, used both to compute the mean prices and
// to open the form from the average prices button.
const QString kIPE = QStringLiteral("frmIPE");

// Services with a box, in id order.
constexpr int kServices[] = {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16};

} // namespace

frmCurTar::frmCurTar(QWidget* parent) : TalvenForm(parent), ui(std::make_unique<Ui::frmCurTar>())
{
    ui->setupUi(this);
    // Tariff boxes take four decimals, while the four parameter boxes below take two.
    for (int id : kServices) {
        // TariffBox gives a box for every id in kServices, so no null check is needed here.
        jexTxtDbl* box = TariffBox(id);
        box->setPrecision(4);
        box->setMessage(QStringLiteral("Enter number"));
    }
    for (jexTxtDbl* box : {ui->jexCTContr, ui->jexCTRec, ui->jexCTConTax, ui->jexCTFare}) {
        box->setPrecision(2);
        box->setMessage(QStringLiteral("Enter number"));
    }
    ui->jexCTContr->setBehavior(QStringLiteral("2P"));
    // Prices are never negative.
    for (int id : kServices)
        qorFields::RefuseNegative(TariffBox(id), qorMsg::kNegativePrice);
    qorFields::RefuseNegative(ui->jexCTFare, qorMsg::kNegativePrice);
    // The two answers are one option array: YES index 1, NO index 2.
    ui->optCTYES->setProperty("index", 1);
    ui->optCTNO->setProperty("index", 2);

    // toggled also fires when YES is unchecked, so the global follows a move to NO as well as a
    // move to YES.
    connect(ui->optCTYES, &QRadioButton::toggled, this, [](bool yes) { qorSimulation::gUSOAnswerYes = yes; });
    // A change of value, by a click or by loading, as the tariff computation
    // must learn of both.
    connect(ui->IntUrbInDeficit, &QCheckBox::toggled, this, [this] { IntUrbInDeficit_Click(); });
    connect(ui->cmdCTOK, &QPushButton::clicked, this, &frmCurTar::cmdCTOK_Click);
    connect(ui->cmdCTCancel, &QPushButton::clicked, this, &frmCurTar::cmdCTCancel_Click);
    connect(ui->cmdCTAvPri, &QPushButton::clicked, this, &frmCurTar::cmdCTAvPri_Click);
}

frmCurTar::~frmCurTar() = default;

// The mapping from service id to box. Transit ids 7 to 10 and any other id give nullptr, and
// FillFields and FieldValue rely on that to skip or read 0.
jexTxtDbl* frmCurTar::TariffBox(int id) const
{
    switch (id) {
    case 1:
        return ui->jexCTUrban;
    case 2:
        return ui->jexCTInterurban;
    case 3:
        return ui->jexCTIntOut;
    case 4:
        return ui->jexCTIntIn;
    case 5:
        return ui->jexCTSregOut;
    case 6:
        return ui->jexCTSregIn;
    case 11:
        return ui->jexCTNatInS;
    case 12:
        return ui->jexCTNatInD;
    case 13:
        return ui->jexCTNatOut;
    case 14:
        return ui->jexCTNat2Nat;
    case 15:
        return ui->jexCTInt2Nat;
    case 16:
        return ui->jexCTNat2Int;
    default:
        return nullptr;
    }
}

// The order matters because later writes win. Loaded figures come first, the mean prices of
// computeMeanPrices overwrite the international boxes, and applyAssets zeroes last, over both.
void frmCurTar::Form_Activate()
{
    CenterForm();
    // The answer is the model's: show it as it stands.
    ui->optCTYES->setChecked(qorSimulation::gUSOAnswerYes);
    ui->optCTNO->setChecked(!qorSimulation::gUSOAnswerYes);
    // This file never sets m_reload back to true; openers do.
    if (m_reload)
        PopulateData();
    computeMeanPrices();
    applyAssets();
}

void frmCurTar::computeMeanPrices()
{
    // The international prices evaluation writes its mean prices into the
    // four international boxes of this form; a build without it leaves them.
    if (!qorForms::IsRegistered(kIPE))
        return;
    QWidget* ipe = qorForms::Form(kIPE);
    if (!ipe)
        return;
    // The mode "CT" goes through setMode when the form is an ActivatableForm, otherwise as a
    // dynamic "Mode" property.
    if (auto* form = dynamic_cast<ActivatableForm*>(ipe))
        form->setMode(QStringLiteral("CT"));
    else
        ipe->setProperty("Mode", QStringLiteral("CT"));
    // The call is by method name, so a form without ComputeMeanPrices leaves the boxes as they
    // are.
    qorForms::Invoke(ipe, "ComputeMeanPrices");
}

void frmCurTar::applyAssets()
{
    // Services that need an element without assets have no price: the
    // international switch (element 2) and the national transmission
    // (element 3), each read by its own id.
    Guarded(QStringLiteral("frmCurTar.Form_Activate()"), [&] {
        // Only elements 2 and 3 of this session and accountancy type are read. An element with no
        // row leaves its boxes as an earlier activation set them.
        const Rows rows = Select(QStringLiteral("SELECT AE_CELID, AE_NFA FROM ACCELEMENTS WHERE AE_SESID = ? "
                                                "AND AE_CELID IN (2,3) AND AE_ACCTYPE = ?"),
                                 {qorSession::gSessionID, qorSession::gAccountancy});
        for (const Row& row : rows) {
            const int element = Key(row.at(0));
            // Only a net fixed assets value of exactly 0 counts as none.
            const bool none = Num(row.at(1)) == 0.0;
            if (element == 2) {
                if (none)
                    for (jexTxtDbl* box : {ui->jexCTIntIn, ui->jexCTIntOut, ui->jexCTSregIn, ui->jexCTSregOut,
                                           ui->jexCTNat2Int, ui->jexCTInt2Nat})
                        box->setRawValue(0);
                // When there are assets the boxes are enabled again, which undoes a disable left
                // by an earlier activation. The other four international boxes are zeroed but
                // never disabled.
                for (QWidget* w : {static_cast<QWidget*>(ui->cmdCTAvPri), static_cast<QWidget*>(ui->jexCTNat2Int),
                                   static_cast<QWidget*>(ui->jexCTInt2Nat)})
                    w->setEnabled(!none);
            } else if (element == 3) {
                if (none) {
                    ui->jexCTInterurban->setRawValue(0);
                    ui->jexCTNatInD->setRawValue(0);
                }
                ui->jexCTInterurban->setEnabled(!none);
                ui->jexCTNatInD->setEnabled(!none);
            }
        }
        return true;
    });
}

void frmCurTar::FillFields(double value, int id)
{
    if (jexTxtDbl* box = TariffBox(id))
        box->setRawValue(value);
}

double frmCurTar::FieldValue(int id) const
{
    const jexTxtDbl* box = TariffBox(id);
    return box ? box->RawValue() : 0.0;
}

// The array has 17 slots so that the service id indexes it directly. A service without a TARIFF
// row shows 0, and a missing parameter row leaves all four parameters at 0 and the box unchecked.
void frmCurTar::PopulateData()
{
    Guarded(QStringLiteral("frmCurTar.PopulateData()"), [&] {
        const int sid = qorSession::gSessionID;
        std::array<double, 17> current{};
        ForEachKeyedRow(QStringLiteral("SELECT TA_SERVID, TA_CUR_AMOUNT FROM TARIFF WHERE TA_SESID = ?"), {sid}, 16,
                        QStringLiteral("current tariff of service"),
                        [&](int id, const Row& row) { current[id] = Num(row.at(1)); });
        double contr = 0, rec = 0, conTax = 0, fare = 0;
        bool deficit = false;
        if (const auto sp = SelectRow(QStringLiteral("SELECT SP_UNIVSERVPERC,SP_UNIVSERVFUND,SP_CONTAX,SP_MONTHFARE, "
                                                     "SP_IntUrbInDeficit FROM SIMULPARAMETERS WHERE SP_SESID = ?"),
                                      {sid})) {
            contr = Num(sp->at(0));
            rec = Num(sp->at(1));
            conTax = Num(sp->at(2));
            fare = Num(sp->at(3));
            deficit = Num(sp->at(4)) != 0.0;
        }
        for (int id : kServices)
            FillFields(current[id], id);
        ui->jexCTContr->setRawValue(contr);
        ui->jexCTRec->setRawValue(rec);
        ui->jexCTConTax->setRawValue(conTax);
        ui->jexCTFare->setRawValue(fare);
        // A change of value tells the user, as a click does.
        ui->IntUrbInDeficit->setChecked(deficit);
        return true;
    });
}

// Each of the ids 1 to 16 is replaced by a delete then an insert. Transit services 7 to 10 get 0
// through FieldValue.
bool frmCurTar::SaveData()
{
    return Guarded(QStringLiteral("frmCurTar.SaveData()"), [&] {
        const int sid = qorSession::gSessionID;
        Transaction tx;
        for (int id = 1; id <= 16; ++id) {
            Exec(QStringLiteral("DELETE FROM TARIFF WHERE TA_SESID = ? AND TA_SERVID = ?"), {sid, id});
            Exec(QStringLiteral("INSERT INTO TARIFF (TA_SESID,TA_SERVID,TA_AMOUNT,TA_CUR_AMOUNT) VALUES (?,?,0,?)"),
                 {sid, id, FieldValue(id)});
        }
        // Commit happens only after both parts succeed; a false from SaveParam leaves the
        // transaction uncommitted.
        if (!SaveParam())
            return false;
        tx.Commit();
        return true;
    });
}

// The whole parameter row is replaced. SP_INEFFICIENCY is written as 0, and the urban and
// interurban current prices are copied from boxes 1 and 2.
bool frmCurTar::SaveParam()
{
    return Guarded(QStringLiteral("frmCurTar.SaveParam()"), [&] {
        const int sid = qorSession::gSessionID;
        Exec(QStringLiteral("DELETE FROM SIMULPARAMETERS WHERE SP_SESID = ?"), {sid});
        // The check box as 1 or 0: the tariff formulas use it as a number.
        Exec(QStringLiteral("INSERT INTO SIMULPARAMETERS (SP_SESID,SP_UNIVSERVPERC,SP_UNIVSERVFUND,SP_URBPRICECUR,"
                            "SP_INTRURBRICECUR,SP_CONTAX,SP_MONTHFARE,SP_INEFFICIENCY,SP_IntUrbInDeficit) "
                            "VALUES (?,?,?,?,?,?,?,0,?)"),
             {sid, ui->jexCTContr->RawValue(), ui->jexCTRec->RawValue(), ui->jexCTUrban->RawValue(),
              ui->jexCTInterurban->RawValue(), ui->jexCTConTax->RawValue(), ui->jexCTFare->RawValue(),
              ui->IntUrbInDeficit->isChecked() ? 1 : 0});
        return true;
    });
}

void frmCurTar::cmdCTOK_Click()
{
    // A field that is not a number stops the save before anything is stored.
    if (!modUtility::CheckFormControls(this)) {
        qorTrans::ShowMessage(qorMsg::kFieldsNotNumbers, {}, qorUI::Icon::None);
        return;
    }
    if (!SaveData())
        return;
    // The tariffs are already committed at this point. A failed rebalance keeps the form open with
    // the incomplete message, and no tariffs are computed.
    if (!qorSimulation::RebalanceT()) {
        qorTrans::ShowMessage(modelMsg::kCurrentTariffsSavedIncomplete, {}, qorUI::Icon::None);
        return;
    }
    qorUI::MainWindow().PopulateSimulParams();
    const bool computed = qorSimulation::ComputeTariffs(QStringLiteral("C"));
    // The form closes before any error box, so the message appears over the main window.
    accept();
    // The tariffs were just reset to 0: a computation that failed must say
    // why, or the tariff tab would show zeros as if they were the result.
    if (!computed && !qorSimulation::gSimError.isEmpty())
        qorUI::MsgBox(qorSimulation::gSimError);
}

void frmCurTar::cmdCTCancel_Click()
{
    reject();
}

// Every way out without OK passes through here, so each one returns to the traffic.
void frmCurTar::reject()
{
    qorUI::MainWindow().Return_to_traffic();
    TalvenForm::reject();
}

void frmCurTar::cmdCTAvPri_Click()
{
    m_reload = false;
    qorUI::ShowForm(kIPE, QStringLiteral("CT"), true);
}

// The price counts as in deficit only when the box is checked and the interurban tariff is
// non-zero. For example, checked with an interurban tariff of 0 gives the "not in deficit" message
// and hides the tariff tab's box.
void frmCurTar::IntUrbInDeficit_Click()
{
    const bool shown = ui->IntUrbInDeficit->isChecked() && ui->jexCTInterurban->RawValue() != 0.0;
    qorTrans::ShowMessage(shown ? modelMsg::kInterurbanInDeficit : modelMsg::kInterurbanNotInDeficit, {},
                          qorUI::Icon::Information);
    qorSimulation::TariffTab().SetInterurbanPriceVisible(shown);
}
