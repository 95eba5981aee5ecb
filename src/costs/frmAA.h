#pragma once
// frmAA: the analytical accountancy of the current session. Per network
// element its yearly amortisation, and for elements 1 to 5 the maintenance
// and running cost, the yearly growth rate and the amortisation period, plus
// the net fixed assets of the whole network. OK spreads the assets over the
// elements, stores the type-1 rows, has the total row computed and goes on to
// the cost evaluation (frmDISC in mode "1"). F4 or a double-click on a box
// opens the asset detail tool (frmAAT) for that figure. One instance serves
// the whole run: OK and Cancel hide it.

#include "TalvenForm.h"
#include "assetChecks.h"
#include "qorFieldBoxes.h"

#include <QList>
#include <QVariantList>

#include <array>

class QEvent;
class QLineEdit;
class jexTxtDbl;

namespace Ui {
class frmAA;
}

class frmAA : public TalvenForm {
    Q_OBJECT
    // True: every activation reloads the boxes from the database. The main
    // window sets it before showing the form, the detail tool clears it when
    // it closes; the form itself never changes it.
    Q_PROPERTY(bool Reload READ Reload WRITE setReload)
public:
    explicit frmAA(QWidget* parent = nullptr);
    ~frmAA() override;

    bool Reload() const { return m_reload; }
    void setReload(bool reload) { m_reload = reload; }

    // The net fixed assets of elements 1 to 6 (positions 0 to 5) as the last
    // spread made them; empty until a spread succeeded.
    const QList<double>& ElementNFA() const { return m_elementNFA; }

    void Form_Activate() override;
    // Fills the boxes from the session's type-1 rows ("0" where none). The
    // boxes that depend on elements 2 and 3 follow the loaded figures; no
    // question is asked (the asset checks question the analyst's edits and
    // OK only).
    void PopulateData();
    // Spreads the net fixed assets over the elements by amortisation times
    // period and rewrites the session's NETWDISTRIB. A negative figure is
    // refused before anything is written. False: nothing changed.
    bool DistributeNFA();
    // Writes the six type-1 rows from the boxes and ElementNFA, whole.
    bool SaveData();
    // Opens the detail tool for the box that has the focus (an amortisation,
    // growth-rate or period box: amortisation detail; a maintenance box:
    // maintenance detail); any other control opens nothing.
    void ShowPopUp();
    // Key released over the form: F4 opens the detail tool.
    void Form_KeyUp(int keyCode);

    // The checks that tie the amortisation of the international switch (2)
    // and of the national transmission (3) to the session's traffic
    // (assetChecks.h). True: the caller may go on. Any other element: False
    // at once.
    bool CheckAssetsAA(int element);
    // The session's yearly international and long-distance traffic of its
    // traffic method (0 when there is none, or when it cannot be read).
    double IsInternationalTraffic();
    double IsLongDistanceTraffic();

    void cmdAAOK_Click();
    void cmdAACancel_Click();

    // The boxes of element `i` (1 to 6; maintenance, rate and period 1 to 5).
    QLineEdit* txtAAAmm(int i) const { return m_amm.at(i); }
    QLineEdit* txtAAMaint(int i) const { return m_maint.at(i); }
    jexTxtDbl* jexAAGR(int i) const { return m_gr.at(i); }
    QLineEdit* txtAAPeriod(int i) const { return m_period.at(i); }
    QLineEdit* txtAANFA() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double SumAmortisation() const;
    double NFARatio() const;
    // The values of element i's row for an insert, in the column order of
    // the insert, and the assignments of an update with their values.
    QVariantList FieldValues(int element) const;
    QString FieldValues2Update(int element, QVariantList& values) const;

    void amortisationChanged(int element);
    // The form's side of the asset check of element 2 or 3.
    assetChecks::Subject assetSubject(int element);
    void lockBoxes(int element, bool locked);
    bool isPopUpBox(const QObject* o) const;

    Ui::frmAA* ui;
    qorFields::FieldBoxes m_boxes;
    std::array<QLineEdit*, 7> m_amm{};
    std::array<QLineEdit*, 6> m_maint{};
    std::array<jexTxtDbl*, 6> m_gr{};
    std::array<QLineEdit*, 6> m_period{};
    bool m_reload = false;
    QList<double> m_elementNFA;
};
