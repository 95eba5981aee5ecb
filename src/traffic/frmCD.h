#pragma once
// frmCD: the commercial data of traffic method 3. From the operator's
// outgoing traffic, turnover, shares and mean retail prices it derives the
// revenues and the yearly urban and interurban traffic (services 1 and 2 of
// method 3); the other fourteen services of method 3 are typed on the main
// window. The international prices are the means of the international price
// evaluation, which the form asks for at every activation.

#include "TalvenForm.h"

#include <memory>

namespace Ui {
class frmCD;
}

class frmCD : public TalvenForm {
    Q_OBJECT
public:
    explicit frmCD(QWidget* parent = nullptr);
    ~frmCD() override;

    void Form_Activate() override;
    // Fills the boxes from the session's rows (the main window calls it by
    // name before showing the form).
    Q_INVOKABLE void PopulateData();
    // Derives the revenues and the two volumes from the boxes and stores
    // them. Message 1019 (nothing stored) when the mean domestic price is 0.
    Q_INVOKABLE void ComputeRevenues();
    // Stores the inputs: the session's TRAFFICGR and PRICES rows. False
    // (logged, nothing stored) when the database refused them.
    bool SaveData();

    void cmdCDOK_Click();
    void cmdCDCancel_Click();
    void cmdCDAvPri_Click();

private:
    void askMeanPrices();
    // Says that the international prices form is not there to be opened.
    void pricesFormMissing();

    std::unique_ptr<Ui::frmCD> ui;
};
