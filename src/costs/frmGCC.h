#pragma once
// frmGCC: the geographical correction coefficient of a session, from the
// reference cost and the traffic in the capital and in the outlying area:
// how much dearer a unit of traffic is outside the capital. Opened by the
// session dialog (frmGetSesName); OK writes the coefficient, with four
// decimals, into the dialog's box txtNSGCC. The form stores nothing.

#include "TalvenForm.h"
#include "qorFieldBoxes.h"

namespace Ui {
class frmGCC;
}

class frmGCC : public TalvenForm {
    Q_OBJECT
public:
    explicit frmGCC(QWidget* parent = nullptr);
    ~frmGCC() override;

    // Every showing starts from four zeros.
    void Form_Activate() override;
    void cmdGCOK_Click();
    void cmdGCCancel_Click();

    // (Co x Tc) / (Cc x To), at least 1, into the session dialog. False when
    // the capital's cost or the outlying traffic is 0 (message 1060): the
    // dialog is left alone.
    bool ComputeGCC();

protected:
    // Escape and the window's close button mean Cancel.
    void reject() override;

private:
    Ui::frmGCC* ui;
    qorFields::FieldBoxes m_boxes;
};
