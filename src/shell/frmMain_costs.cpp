// frmMain: the cost tab. The accountancy options, the fourteen cost-element
// boxes (filled by the loaders) and the buttons to the accountancy forms, the
// cost distribution and its report.

#include "frmMain.h"
#include "ui_frmMain.h"

#include "qorErrors.h"
#include "qorFieldBoxes.h"
#include "qorMessages.h"
#include "qorSession.h"
#include "qorTrans.h"

void frmMain::setUpCostTab()
{
    m_optAcc[1] = ui->optCEAcc_1;
    m_optAcc[2] = ui->optCEAcc_2;
    qorForms::MakeArray(QStringLiteral("optCEAcc"), {ui->optCEAcc_1, ui->optCEAcc_2});
    // The accountancy options show the session's type; the user does not
    // change it here.
    for (int i = 1; i <= 2; ++i)
        m_optAcc[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The fourteen costs are the model's results: shown, never typed.
    for (int e = 1; e <= 14; ++e)
        qorFields::SetDisplayOnly(CostBox(e));

    connect(ui->cmdCEValidate, &QPushButton::clicked, this, &frmMain::cmdCEValidate_Click);
    connect(ui->cmdCECDM, &QPushButton::clicked, this, &frmMain::cmdCECDM_Click);
    connect(ui->cmdCEReport, &QPushButton::clicked, this, &frmMain::cmdCEReport_Click);
    connect(ui->cmdCECom, &QPushButton::clicked, this, &frmMain::cmdCECom_Click);
}

void frmMain::AccChange(int acc)
{
    if (acc == 0)
        return;
    if (acc != 1 && acc != 2) {
        qorErrors::LogError(9, QStringLiteral("Subscript out of range: accountancy %1").arg(acc), source("AccChange"));
        return;
    }
    const int other = acc == 1 ? 2 : 1;
    m_optAcc[acc]->setEnabled(true);
    static_cast<QRadioButton*>(m_optAcc[acc])->setChecked(true);
    m_optAcc[other]->setEnabled(false);
    // Compute opens the form of the selected option.
    UpdateMenus();
}

QLineEdit* frmMain::CostBox(int costElement) const
{
    QLineEdit* boxes[] = {ui->txtCEIntTransm, ui->txtCEIntSwitch, ui->txtCENatTransm, ui->txtCENatSwitch,
                          ui->txtCEAccNet,    ui->txtCEOther,     ui->txtCEInvCap,    ui->txtCEIntTraf,
                          ui->txtCEFarInt,    ui->txtCELocCli,    ui->txtCEIntInTraf, ui->txtCEIcxOut,
                          ui->txtCELocOpe,    ui->txtCEIneff};
    return costElement >= 1 && costElement <= 14 ? boxes[costElement - 1] : nullptr;
}

QString frmMain::computeForm() const
{
    return ui->optCEAcc_1->isChecked() ? QStringLiteral("frmAA") : QStringLiteral("frmGA");
}

void frmMain::cmdCEValidate_Click()
{
    qorUI::ShowForm(QStringLiteral("frmMatrix"), QStringLiteral("COSTMAT"), true);
}

void frmMain::cmdCECDM_Click()
{
    qorUI::ShowForm(QStringLiteral("frmMatrix"), QStringLiteral("REPMAT"), true);
}

void frmMain::cmdCEReport_Click()
{
    qorUI::ShowForm(QStringLiteral("CDReport"), QString(), true);
}

void frmMain::cmdCECom_Click()
{
    // The costs are distributed over the traffic: it comes first.
    if (qorSession::gStatus < 1) {
        qorTrans::ShowMessage(qorMsg::kTrafficIncomplete, {}, qorUI::Icon::None);
        return;
    }
    // The option on screen decides; AccChange keeps it the session's type.
    qorUI::ShowForm(computeForm(), QString(), true, {{QStringLiteral("Reload"), true}});
}
