#pragma once
// frmCurTar: the current tariffs of the session (the price of one minute of
// each service the operator charges today) and the universal-service
// parameters. OK stores them (TARIFF, SIMULPARAMETERS) in one transaction,
// checks that every service with traffic has a current tariff and computes
// the cost-based tariffs. The international prices come from the
// international prices evaluation (frmIPE) when this build has it. The
// YES/NO answer to whether the urban and interurban prices are imposed is the
// model's qorSimulation::gUSOAnswerYes. Escape and the close button are
// Cancel: back to the traffic, nothing stored.

#include "TalvenForm.h"

#include <memory>

class jexTxtDbl;

namespace Ui {
class frmCurTar;
}

class frmCurTar : public TalvenForm {
    Q_OBJECT
    // True: the next activation reloads the form from the database. Openers
    // set it; the form clears it before it opens the international prices
    // evaluation, so that the activation after that keeps what was typed.
    Q_PROPERTY(bool Reload READ Reload WRITE setReload)
public:
    explicit frmCurTar(QWidget* parent = nullptr);
    ~frmCurTar() override;

    bool Reload() const { return m_reload; }
    void setReload(bool reload) { m_reload = reload; }

    void Form_Activate() override;
    void cmdCTOK_Click();
    void cmdCTCancel_Click();
    void cmdCTAvPri_Click();

    // The box of service `id` (1 to 6, 11 to 16); nullptr for the others.
    jexTxtDbl* TariffBox(int id) const;

protected:
    void reject() override;

private:
    void PopulateData();
    // The current tariffs (TARIFF rows 1 to 16, with TA_AMOUNT 0) and the
    // parameter row, in one transaction; False (nothing stored) on failure.
    bool SaveData();
    bool SaveParam();
    void FillFields(double value, int id);
    // The number of service `id`'s box; 0 for the transit services 7 to 10.
    double FieldValue(int id) const;
    void IntUrbInDeficit_Click();
    void computeMeanPrices();
    void applyAssets();

    std::unique_ptr<Ui::frmCurTar> ui;
    bool m_reload = false;
};
