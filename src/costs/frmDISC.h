#pragma once
// frmDISC: the cost evaluation of the current session, the second step of
// cost entry after an accountancy form. It holds the financing (debt, equity,
// corporation tax), fifteen indirect and special costs, the erosion inputs
// with the adjusted return and interest rate and the beta, and the required
// amortisation period of the five network elements. OK saves and runs the
// cost model for the accountancy type of the form's mode ("1" analytical,
// "2" general), then opens the cost results.
//
// A save checks every value first and writes in one transaction: a box that
// holds no number writes nothing (message 1109).

#include "TalvenForm.h"
#include "qorFieldBoxes.h"

#include <QString>

#include <array>
#include <optional>

class QLineEdit;
class jexTxtDbl;

namespace Ui {
class frmDISC;
}

class frmDISC : public TalvenForm {
    Q_OBJECT
    // Set by the accountancy forms before they show this one: every
    // activation then reloads the boxes. The erosion rate tool clears it,
    // whether it hands over a rate or is cancelled, so that what was typed
    // here stays.
    Q_PROPERTY(bool Reload READ Reload WRITE setReload)
public:
    explicit frmDISC(QWidget* parent = nullptr);
    ~frmDISC() override;

    bool Reload() const { return m_reload; }
    void setReload(bool value) { m_reload = value; }

    void Form_Activate() override;

    // Fills every box from the store; the required periods start from the
    // elements' real periods.
    void PopulateData();
    // Puts one value into box `index` (1 to 24).
    void FillFields(double value, int index);
    // Writes every box; false (nothing written) when a box holds no number
    // or the database refused a statement. The boxes then show what was
    // stored, the required periods as saved.
    bool SaveData();

    void mskBeta_LostFocus();
    void cmdDIAvErRa_Click();
    void cmdDICancel_Click();
    void cmdDIAdjust_Click();
    void cmdDIOK_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The stored value of box `index` (1 to 24), or nothing when the box
    // holds no number. `afterTax`: the return is converted with the tax rate.
    std::optional<double> FieldValues(int index, bool afterTax) const;
    // The accountancy type of the mode, or nothing (logged under `source`).
    std::optional<int> accType(const QString& source) const;
    void populate(bool periodsFromReal);
    void enableAdjust();
    void showBeta(double value);
    std::optional<double> betaValue() const;

    Ui::frmDISC* ui;
    qorFields::FieldBoxes m_boxes{this};
    // Box of index 1 to 24 that are line edits (the numeric boxes are in
    // m_percent); index 0 unused.
    std::array<QLineEdit*, 25> m_box{};
    std::array<QLineEdit*, 6> m_period{};

    bool m_reload = false;
    // The beta, and the text shown for it while the box is not being edited.
    double m_beta = 0;
    QString m_betaShown;
};
