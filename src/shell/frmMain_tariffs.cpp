// frmMain: the tariff tab. The tariffs and profit or loss per service (filled
// by the loaders), the simulation parameters the tariff computation reads
// through the tariff-tab port, and the buttons that compute, simulate and
// rebalance the tariffs.

#include "frmMain.h"
#include "ui_frmMain.h"

#include "jexTxtDbl.h"
#include "qorMessages.h"
#include "qorModule_loaders.h"
#include "qorSession.h"
#include "qorSimulation.h"
#include "qorTrans.h"

void frmMain::setUpTariffTab()
{
    connect(ui->cmdTSCompTar, &QPushButton::clicked, this, &frmMain::cmdTSCompTar_Click);
    connect(ui->cmdTSSim, &QPushButton::clicked, this, &frmMain::cmdTSSim_Click);
    connect(ui->cmdTSRebalance, &QPushButton::clicked, this, &frmMain::cmdTSRebalance_Click);
    connect(ui->cmdTSCurPrice, &QPushButton::clicked, this, &frmMain::cmdTSCurPrice_Click);
    connect(ui->cmdTSReport, &QPushButton::clicked, this, &frmMain::cmdTSReport_Click);
    // The simulated prices and charges are never negative.
    for (jexTxtDbl* box : {ui->jexTSFare, ui->jexTSPriUrb, ui->jexTSPriInt})
        box->setNegativeMessage(int(qorMsg::kNegativePrice));
}

void frmMain::showSimError()
{
    if (!qorSimulation::gSimError.isEmpty())
        qorUI::MsgBox(qorSimulation::gSimError);
}

void frmMain::runTariffsOfTab()
{
    using namespace qorSimulation;
    if (!gUSOAnswerYes) {
        // The prices are not imposed: rebalance, and say nothing when it
        // cannot be done.
        if (!RebalanceTariffs())
            return;
    } else {
        gSimError.clear();
        if (!ComputeTariffs(QStringLiteral("C"))) {
            showSimError();
            return;
        }
    }
    // The interurban price is typed only when the interurban service shares
    // the access deficit and has a current price: the current session's
    // stored choice, not what the current-tariffs form last showed (it may
    // have shown another session).
    qorModule::ShowInterurbanPrice();
}

bool frmMain::tariffsMayRun()
{
    // Checked here first, so that the model's own gate never speaks again.
    if (qorSession::gStatus == 3)
        return true;
    qorTrans::ShowMessage(qorMsg::kUnitCostsMissing, {}, qorUI::Icon::None);
    return false;
}

void frmMain::cmdTSCompTar_Click()
{
    using namespace qorSimulation;
    if (!tariffsMayRun())
        return;
    // The cost-oriented tariffs use the stored parameters, not what was
    // typed since.
    qorModule::PopulateSimulParams();
    if (!ComputeTariffs(QStringLiteral("C"))) {
        showSimError();
        return;
    }
    if (!gUSOAnswerYes && !RebalanceTariffs())
        showSimError();
}

void frmMain::cmdTSSim_Click()
{
    using namespace qorSimulation;
    if (!tariffsMayRun())
        return;
    // A box that refused what was typed (it said so) holds no value to
    // simulate with: the stored tariffs stay.
    for (const jexTxtDbl* box :
         {ui->jexTSFare, ui->jexTSConTax, ui->jexTSContr, ui->jexTSRec, ui->jexTSPriUrb, ui->jexTSPriInt})
        if (box->Model().ErrorPending())
            return;
    if (!ComputeTariffs(QStringLiteral("S"))) {
        showSimError();
        return;
    }
    // The rebalancing that follows a simulation reports nothing.
    if (!gUSOAnswerYes)
        RebalanceTariffs();
}

void frmMain::cmdTSRebalance_Click()
{
    // No gate of its own: the rebalancing has one.
    if (!qorSimulation::RebalanceTariffs())
        showSimError();
}

void frmMain::cmdTSCurPrice_Click()
{
    qorUI::ShowForm(QStringLiteral("frmCurTar"), QString(), true, {{QStringLiteral("Reload"), true}});
}

void frmMain::cmdTSReport_Click()
{
    qorUI::ShowForm(QStringLiteral("TariffReport"), QString(), true);
}

// --- The fields ---------------------------------------------------------------

QLineEdit* frmMain::TariffBox(int service) const
{
    QLineEdit* boxes[] = {ui->txtTSTarUrb1,   ui->txtTSTarInterurban1, ui->txtTSTarIntOut1,
                          ui->txtTSTarIntIn1, ui->txtTSTarSregOut1,    ui->txtTSTarSregIn1,
                          ui->txtTSInt2Int,   ui->txtTSInt2Sreg,       nullptr,
                          ui->txtTSSreg2Sreg, ui->txtTSNatInS,         ui->txtTSNatInD,
                          ui->txtTSNatOut,    ui->txtTSNat2Nat,        ui->txtTSInt2Nat,
                          ui->txtTSNat2Int};
    return service >= 1 && service <= 16 ? boxes[service - 1] : nullptr;
}

QLineEdit* frmMain::ProfitLossBox(int service) const
{
    QLineEdit* boxes[] = {ui->txtTSPLUrban1,
                          ui->txtTSPLInterurban1,
                          ui->txtTSPLIntOut1,
                          ui->txtTSPLIntIn1,
                          ui->txtTSPLSregOut1,
                          ui->txtTSPLSregIn1,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr,
                          ui->txtTSPLNatInS,
                          ui->txtTSPLNatInD,
                          ui->txtTSPLNatOut,
                          ui->txtTSPLNat2Nat,
                          ui->txtTSPLInt2Nat,
                          ui->txtTSPLNat2Int};
    return service >= 1 && service <= 16 ? boxes[service - 1] : nullptr;
}

QLineEdit* frmMain::AccessDeficitBox() const
{
    return ui->txtTSAccDef;
}

jexTxtDbl* frmMain::ParameterBox(const QString& name) const
{
    return findChild<jexTxtDbl*>(name);
}

// --- The tariff-tab port --------------------------------------------------------

qorSimulation::TariffFields frmMain::ReadFields()
{
    qorSimulation::TariffFields f;
    f.Contr = ui->jexTSContr->RawValue();
    f.Rec = ui->jexTSRec->RawValue();
    f.ConTax = ui->jexTSConTax->RawValue();
    f.Fare = ui->jexTSFare->RawValue();
    f.PriUrb = ui->jexTSPriUrb->RawValue();
    f.PriInt = ui->jexTSPriInt->RawValue();
    return f;
}

void frmMain::ShowAccessDeficit(const QString& text)
{
    ui->txtTSAccDef->setText(text);
}

void frmMain::SetInterurbanPriceVisible(bool visible)
{
    ui->jexTSPriInt->setVisible(visible);
    ui->lblTSPriInt->setVisible(visible);
}
