#pragma once
// frmERO: derives the average yearly erosion rate of the session's currency
// from its exchange rate against the DTS at two years. Leaving a year offers
// the rate stored for the session's country; OK writes the rate into the
// cost evaluation form's erosion box. OK and Cancel alike leave what was
// typed in that form over its next activation. Nothing is written to the
// database here.

#include "TalvenForm.h"
#include "qorFieldBoxes.h"

#include <optional>

namespace Ui {
class frmERO;
}

class QLineEdit;
class jexTxtDbl;

class frmERO : public TalvenForm {
    Q_OBJECT
public:
    explicit frmERO(QWidget* parent = nullptr);
    ~frmERO() override;

    void Form_Activate() override;

    // The checks in their order (messages 1080, 1097, 1085, 1081) and the
    // rate; true once the rate is in the cost evaluation form.
    bool ComputeErosionRate();

    void cmdEROOK_Click();
    void cmdEROCancel_Click();

    // The latest year accepted: 2025, or the current year when later.
    static int LastYear();
    // The erosion rate in percent from the rates of two years.
    static double ErosionRate(int year1, double rate1, int year2, double rate2);

protected:
    // Escape and the window's close button mean Cancel.
    void reject() override;

private:
    bool yearLostFocus(QLineEdit* year, jexTxtDbl* rate, const char* procedure);

    Ui::frmERO* ui;
    qorFields::FieldBoxes m_boxes{this};
};
