#pragma once
// frmGetSesName: the header of a session. Opened in Mode "NEW" (the new
// session's header, empty at first; OK leaves it in qorSession's
// gNewSessionHeader for CreateNewSession to insert) or "UPDATE" (the current
// session's header; Update writes what changed and refreshes the main
// window). The geographical correction form sets Mode "GCC" when it hands
// back a coefficient: the dialog then keeps what was typed and goes on as
// it was opened. Cancel, Escape and the close button change nothing.

#include "TalvenForm.h"

#include <QString>

namespace qorFields {
class FieldBoxes;
}

namespace Ui {
class frmGetSesName;
}

class frmGetSesName : public TalvenForm {
    Q_OBJECT
public:
    explicit frmGetSesName(QWidget* parent = nullptr);
    ~frmGetSesName() override;

    // Fills the traffic-method and accountancy lists in the current language.
    void FillCombos();
    // The row of the current session's country in the country list, -1 when
    // it is not there.
    int GetCountryIndex() const;

    void Form_Activate() override;

protected:
    void reject() override;

private:
    void SetFields();
    void FormType();
    void CheckFields();
    void cboNSCountry_Click();
    void txtNSYear_Change();
    void txtNSGCC_Change();
    bool txtNSSesName_LostFocus();
    bool jexNSRate_LostFocus();
    void cmdNSOK_Click();
    void cmdNSUpdate_Click();
    void cmdNSGCC_Click();

    bool wireless() const;
    void setWireless(bool wireless);
    // The country chosen (its id, kept with the list's entry), 0 when none.
    long countryId() const;
    // The year typed, 0 when the box holds no year from 1 to 9999.
    int year() const;
    // The coefficient typed, read with the program's separators.
    double coefficient(bool* ok = nullptr) const;
    static QString source(const char* procedure);
    // The stored rate of the country and year on screen (0 without a year).
    double storedRate() const;
    // Stores the rate in the box for the country and year when it is not
    // the stored one.
    void storeRate(long countryId, int year);

    Ui::frmGetSesName* ui;
    qorFields::FieldBoxes* m_boxes = nullptr;
    // The header as an "UPDATE" opening showed it, to find what changed.
    struct Shown {
        long countryId = 0;
        QString year, gcc, opName;
        // The rate the analyst starts from: the stored one of the country
        // and year last chosen, or one typed and kept since.
        double rate = 0.0;
        int traffic = -1;
        int accountancy = -1;
        bool wireless = false;
    } m_shown;
};
