#pragma once
// frmTAN: the normalisation of counted traffic (method "1", tickets, or "2",
// the Erlang matrix, as the form's Mode). The analyst gives the real yearly
// traffic of international or national outgoing calls; the reference service
// takes that figure and every other service of the method is scaled alike.
// Both figures are kept with the session. OK accepts the dialog (Normalised
// true); Cancel rejects it and changes nothing.

#include "TalvenForm.h"

#include <memory>

namespace Ui {
class frmTAN;
}
class QButtonGroup;

class frmTAN : public TalvenForm {
    Q_OBJECT
    Q_PROPERTY(bool Normalised READ Normalised WRITE setNormalised)
public:
    explicit frmTAN(QWidget* parent = nullptr);
    ~frmTAN() override;

    // True once OK normalised the traffic; false again at every activation.
    bool Normalised() const { return m_normalised; }
    void setNormalised(bool value) { m_normalised = value; }

    void Form_Activate() override;
    // One box shows the figure of the chosen option; switching keeps both.
    void optTANReal_Click(int index);
    void cmdTANOK_Click();
    void cmdTANCancel_Click();

private:
    bool modeIsValid() const;
    int chosen() const;

    std::unique_ptr<Ui::frmTAN> ui;
    QButtonGroup* m_options;
    // The real international and national outgoing traffic: as the session
    // holds them, or as typed since. The normalisation reads them in single
    // precision; the box shows them as they are.
    double m_realInt = 0;
    double m_realNat = 0;
    bool m_normalised = false;
};
