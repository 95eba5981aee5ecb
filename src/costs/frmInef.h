#pragma once
// frmInef: the inefficiency costs of the current session, cost element 14.
// From the current and used capacity, the compound yearly growth of the
// traffic and the extension time it computes the share of the current
// capacity still idle at the end of the extension, and stores that share of
// the session's overhead network costs (elements 1 to 7) as element 14. OK
// then rebuilds the cost distribution matrix. Every showing recomputes
// element 14 from the stored inputs, once the form is on screen. Shown by
// name with nothing set; the two capacity boxes are locked for a wireless
// session, whose capacities the GSM form computes.

#include "TalvenForm.h"
#include "qorFieldBoxes.h"

class QLineEdit;
class jexTxtDbl;

namespace Ui {
class frmInef;
}

class frmInef : public TalvenForm {
    Q_OBJECT
public:
    explicit frmInef(QWidget* parent = nullptr);
    ~frmInef() override;

    void Form_Activate() override;
    // Loads the four inputs of the session (0 where none).
    void PopulateData();
    // False when the used capacity exceeds the current one.
    bool CheckValidation();
    // Stores the inputs and element 14, whole. False, with nothing written,
    // for a current capacity of 0 (message 1096) or a result that cannot be
    // computed (logged, said, and the caption no longer shows a share).
    bool SaveData();

    void cmdINOK_Click();
    void cmdINTest_Click();
    void cmdINCancel_Click();

    // The idle share of the last successful computation, in percent.
    double Percentage() const { return m_percentage; }

    QLineEdit* txtINCurCap() const;
    QLineEdit* txtINUseCap() const;
    QLineEdit* txtINExtTime() const;
    jexTxtDbl* jexINAnnGrow() const;

protected:
    // Escape and the window's close button mean Cancel.
    void reject() override;

private:
    void showPercentage();
    // The form's own caption again, with no share in it.
    void clearPercentage();

    Ui::frmInef* ui;
    qorFields::FieldBoxes m_boxes;
    double m_growth = 0;  // the growth as a fraction
    double m_extTime = 0; // years
    double m_percentage = 0;
    bool m_computePending = false; // an activation's computation waits for the form to be on screen
};
