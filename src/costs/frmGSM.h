#pragma once
// frmGSM: the radio-network figures of a wireless session. From the number
// of base stations and frequency channels, the blocking allowed on their
// trunks, the post-paid and pre-paid customers, the post-paid monthly fee and
// the busy-hour traffic per customer it stores the used capacity (customers),
// the current capacity (the customers the stations carry at that blocking,
// by an inverse Erlang B computation) and the average monthly fee, then
// opens the inefficiency form (frmInef). Figures that put more customers on
// the network than it carries are refused here, before anything is stored.
// Shown by name with nothing set.

#include "TalvenForm.h"
#include "qorFieldBoxes.h"

#include <array>

class QLineEdit;

namespace Ui {
class frmGSM;
}

class frmGSM : public TalvenForm {
    Q_OBJECT
public:
    explicit frmGSM(QWidget* parent = nullptr);
    ~frmGSM() override;

    // The traffic in Erlang that N channels carry at the blocking P (0 < P
    // <= 0.9), by bisection on the Erlang B recursion; 0 when P or N is 0 or
    // less. The search always ends: after a fixed number of halvings without
    // reaching the blocking it is logged, and *converged (when given) is
    // false.
    static double CalculeTrafic(double P, long N, bool* converged = nullptr);
    // The average monthly fee: Q x M / (Q + Y), 0 when there are no customers.
    static double AverageMSF(double Q, double Y, double M);

    void Form_Activate() override;
    void OKButton_Click();
    void CancelButton_Click();

    // The seven boxes, in the order S, C, L, Q, Y, M, H.
    QLineEdit* Box(int k) const { return m_boxes.at(k); }

protected:
    // Escape and the window's close button mean Cancel.
    void reject() override;

private:
    void PopulateData();

    Ui::frmGSM* ui;
    std::array<QLineEdit*, 7> m_boxes{};
    qorFields::FieldBoxes m_fields;
};
