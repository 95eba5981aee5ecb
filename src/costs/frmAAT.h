#pragma once
// frmAAT: the asset detail tool. Builds one figure of the analytical
// accountancy form (frmAA) from four asset groups (telecommunication
// equipment, energy equipment, buildings, other investments): for an
// amortisation each group has a value, a growth rate and a period, for a
// maintenance and running cost a value only. OK stores the detail row of
// (session, Element, DetailType) and writes the total (for an amortisation
// also the value-weighted rate and period) into frmAA's boxes through the
// form registry, as typing would.

#include "TalvenForm.h"
#include "qorFieldBoxes.h"

#include <array>

class QLabel;
class QLineEdit;
class jexTxtDbl;

namespace Ui {
class frmAAT;
}

class frmAAT : public TalvenForm {
    Q_OBJECT
    // The network element (1 to 6) and the kind of detail (1 amortisation,
    // 2 maintenance and running cost) the caller sets before showing the
    // tool. Any other value is logged and the tool stays empty.
    Q_PROPERTY(int Element READ Element WRITE setElement)
    Q_PROPERTY(int DetailType READ DetailType WRITE setDetailType)
public:
    explicit frmAAT(QWidget* parent = nullptr);
    ~frmAAT() override;

    int Element() const { return m_element; }
    void setElement(int element) { m_element = element; }
    int DetailType() const { return m_detailType; }
    void setDetailType(int detailType) { m_detailType = detailType; }

    void Form_Activate() override;
    // Frame caption, layout and help ids by the kind of detail.
    void ShowFields();
    // Fills the boxes from the stored detail row ("0" where none).
    void PopulateData();
    // Replaces the stored detail row by the boxes, whole.
    bool SaveData();
    // Writes the totals into frmAA's boxes.
    void ComputeValues();

    void cmdAATOK_Click();
    void cmdAATCancel_Click();

    QLineEdit* txtAATValue(int i) const { return m_value.at(i); }
    jexTxtDbl* jexAATGR(int i) const { return m_gr.at(i); }
    QLineEdit* txtAATPeriod(int i) const { return m_period.at(i); }

protected:
    // Escape and the window's close button mean Cancel.
    void reject() override;

private:
    bool Amortisation() const { return m_detailType == 1; }
    // Whether Element and DetailType name a figure of frmAA (logged when not).
    bool validFigure(const QString& source) const;

    Ui::frmAAT* ui;
    qorFields::FieldBoxes m_boxes;
    std::array<QLineEdit*, 5> m_value{};
    std::array<jexTxtDbl*, 5> m_gr{};
    std::array<QLineEdit*, 5> m_period{};
    std::array<QLabel*, 5> m_label{};
    std::array<QLabel*, 5> m_perc{};
    int m_element = 0;
    int m_detailType = 0;
};
