/*
 * Computes a coefficient from two costs and two traffics, writes it with four decimals into the
 * session-name dialog's txtNSGCC box, sets that dialog's Mode and hides. Each activation resets
 * the four boxes to 0. OK first checks the form's controls, then computes. Cancel, and rejecting
 * the dialog, only set the dialog's Mode and hide, so no coefficient reaches the session dialog.
 */
#include "frmGCC.h"
#include "ui_frmGCC.h"

#include "boxNumbers.h"
#include "costEntryMessages.h"
#include "costFormSupport.h"
#include "modUtility.h"
#include "modUtilityWidgets.h"
#include "qorMessages.h"
#include "qorTrans.h"

#include <QLineEdit>
#include <QPushButton>

using namespace qorModel;

namespace {

const QString kSessionDialog = QStringLiteral("frmGetSesName");
// The dialog's mode in which its next activation keeps what was typed.
const QString kKeepFields = QStringLiteral("GCC");

} // namespace

frmGCC::frmGCC(QWidget* parent) : TalvenForm(parent), ui(new Ui::frmGCC), m_boxes(this)
{
    ui->setupUi(this);
    for (QLineEdit* box : {ui->txtGCCapCost, ui->txtGCCapTraf, ui->txtGCOutCost, ui->txtGCOutTraf})
        m_boxes.Add(box, qorFields::CheckNumberBox);
    // Only the two cost boxes get the negative-value check; all four boxes are checked as numbers.
    for (QLineEdit* box : {ui->txtGCCapCost, ui->txtGCOutCost})
        qorFields::RefuseNegative(box, qorMsg::kNegativeCost);
    connect(ui->cmdGCOK, &QPushButton::clicked, this, &frmGCC::cmdGCOK_Click);
    connect(ui->cmdGCCancel, &QPushButton::clicked, this, &frmGCC::cmdGCCancel_Click);
}

frmGCC::~frmGCC()
{
    delete ui;
}

void frmGCC::Form_Activate()
{
    CenterForm();
    // Every activation starts again from 0, so nothing typed earlier survives a new showing.
    for (QLineEdit* box : {ui->txtGCCapCost, ui->txtGCCapTraf, ui->txtGCOutCost, ui->txtGCOutTraf})
        box->setText(QStringLiteral("0"));
}

bool frmGCC::ComputeGCC()
{
    return Guarded(QStringLiteral("frmGCC.ComputeGCC()"), [&] {
        const double cc = boxNumbers::Number(ui->txtGCCapCost);
        const double tc = boxNumbers::Number(ui->txtGCCapTraf);
        const double co = boxNumbers::Number(ui->txtGCOutCost);
        const double to = boxNumbers::Number(ui->txtGCOutTraf);
        // A zero capital cost or output traffic stops before dividing, with a message and no
        // coefficient.
        if (cc == 0 || to == 0) {
            qorTrans::ShowMessage(costEntryMsg::kGccInputsZero);
            return false;
        }
        // Example: output cost 300, capital traffic 200, capital cost 100, output traffic 400 give
        // (300 × 200) / (100 × 400) = 1.5.
        double gcc = Div(co * tc, cc * to);
        // Below 1 the coefficient is raised to 1 after the message; above 3 the message is only a
        // warning and the value is kept.
        if (gcc < 1) {
            qorTrans::ShowMessage(costEntryMsg::kGccBelowOne);
            gcc = 1;
        } else if (gcc > 3) {
            qorTrans::ShowMessage(costEntryMsg::kGccAboveThree);
        }
        QWidget* dialog = qorForms::Form(kSessionDialog);
        auto* box = qorForms::ControlAs<QLineEdit>(dialog, QStringLiteral("txtNSGCC"));
        // Fail is called when either the box is not found or the Mode property cannot be set.
        if (!box || !qorForms::SetProperty(dialog, "Mode", kKeepFields))
            Fail(91, QStringLiteral("Object variable not set: the session dialog's coefficient"));
        box->setText(modUtility::FormatNumber(gcc, 4));
        hide();
        return true;
    });
}

void frmGCC::cmdGCOK_Click()
{
    if (!modUtility::CheckFormControls(this)) {
        qorTrans::ShowMessage(qorMsg::kFieldsNotNumbers);
        return;
    }
    ComputeGCC();
}

void frmGCC::cmdGCCancel_Click()
{
    // The dialog keeps what the analyst typed there when it is activated
    // again: no coefficient comes back, but the mode does.
    if (QWidget* dialog = qorForms::Existing(kSessionDialog))
        qorForms::SetProperty(dialog, "Mode", kKeepFields);
    hide();
}

// Closing the dialog any other way takes the same path as Cancel.
void frmGCC::reject()
{
    cmdGCCancel_Click();
}
