#pragma once
// frmCI: the cost results of one accountancy type of the current session:
// per network element the required and real amortisation time, the adjusted
// amortisation, the current-cost adjustment, the maintenance and running
// costs and their total, the net fixed assets, and the annual asset growth
// rate, the one figure changed here. A new rate is stored with the
// element's current-cost adjustment, both or neither. OK computes the
// overhead network and capital costs and goes on to the GSM form (wireless
// sessions) or the inefficiency form. Escape or the close button leave
// without computing.

#include "TalvenForm.h"

#include <array>
#include <memory>

class QLineEdit;
class jexTxtDbl;

namespace Ui {
class frmCI;
}

namespace qorFields {
class FieldBoxes;
}

class frmCI : public TalvenForm {
    Q_OBJECT
    // The accountancy type shown, "1" analytical or "2" general; the caller
    // sets it before showing the form.
    Q_PROPERTY(QString AccType READ AccType WRITE setAccType)
public:
    explicit frmCI(QWidget* parent = nullptr);
    ~frmCI() override;

    QString AccType() const { return m_accType; }
    void setAccType(const QString& accType) { m_accType = accType; }

    // Centres the form and reads every figure again.
    void Form_Activate() override;
    void cmdCIOK_Click();

protected:
    // The figures are for reading: a showing starts on OK, and no growth
    // rate opens in edit mode.
    QWidget* EntryFocus() const override;

private:
    void PopulateData();
    // Stores the growth rate of element e (1 to 5) and recomputes its
    // current-cost adjustment in one transaction; False (the old rate kept)
    // when the adjustment fails. The form shows the stored figures after.
    bool RecomputeCCA(int element);
    void jexCIAAGR_LostFocus(int element);
    void clearFigures();

    std::unique_ptr<Ui::frmCI> ui;
    QString m_accType;
    qorFields::FieldBoxes* m_boxes = nullptr;
    // Control arrays by element (index 0 unused).
    std::array<QLineEdit*, 6> m_timeReq{}, m_time{}, m_adj{}, m_rm{}, m_total{};
    std::array<QLineEdit*, 7> m_amm{};
    std::array<jexTxtDbl*, 6> m_aagr{};
    // The growth rates as last read from the database.
    std::array<double, 6> m_storedAagr{};
    std::array<bool, 6> m_hasRow{};
};
