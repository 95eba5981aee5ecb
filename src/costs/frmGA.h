#pragma once
// frmGA: the general accountancy of the current session. The analyst types
// the yearly cost totals, the net fixed assets and amortisation of the six
// network elements (or global figures dispatched over them by distribution
// percentages) and the share of costs of other services. Leaving an element
// box saves; OK checks the assets against the traffic, saves, computes the
// asset distribution and the total row, and opens the cost evaluation form.
//
// Every save checks all its values first and writes in one transaction: a
// box holding no number writes nothing (message 1109), a refused statement
// leaves the rows as they were. The recalculations that replace figures run
// for a box the analyst changed, never for one only tabbed through.
//
// The form is written in three files: frmGA.cpp (controls, handlers,
// buttons, asset checks), frmGA_data.cpp (loading and saving) and
// frmGA_dispatch.cpp (dispatch and totals, whose arithmetic is gaDispatch's).

#include "TalvenForm.h"
#include "qorFieldBoxes.h"

#include <QString>

#include <array>
#include <optional>

class QCheckBox;
class QLineEdit;
class jexTxtDbl;

namespace Ui {
class frmGA;
}

class frmGA : public TalvenForm {
    Q_OBJECT
    // Set by the main window before it shows the form: every activation then
    // refills the form from the store (and changes nothing stored). Get
    // Repartition clears it, so that the form comes back from the server's
    // form as it was left.
    Q_PROPERTY(bool Reload READ Reload WRITE setReload)
    // Set by the server client once it stored repartition percentages: the
    // next dispatch of net fixed assets marks the session as dispatched by
    // them.
    Q_PROPERTY(bool RepartitionReceived READ RepartitionReceived WRITE setRepartitionReceived)
public:
    explicit frmGA(QWidget* parent = nullptr);
    ~frmGA() override;

    bool Reload() const { return m_reload; }
    void setReload(bool value) { m_reload = value; }
    bool RepartitionReceived() const { return m_repartitionReceived; }
    void setRepartitionReceived(bool value) { m_repartitionReceived = value; }

    void Form_Activate() override;

    // --- Data and persistence -------------------------------------------------
    // Fills the element and cost boxes from the store, then the total and the
    // distribution.
    void PopulateData();
    // The six percentages from the store; the Dispatch buttons follow whether
    // element 6 has a row.
    void PopulateDistrib();
    // Writes the six element rows and the cost row, then reloads the form.
    // False (nothing written, the boxes as typed) when a box holds no number
    // (message 1109) or the database refused a statement.
    bool SaveData();
    // Rewrites the six stored percentages from their boxes.
    bool SavePerc();
    void SumCosts();

    // --- Dispatch of net fixed assets and amortisation ---------------------------
    void EnableNFAFields(bool enabled);
    // 1 shows the element boxes (the repartition is known), anything else the
    // global figure.
    void SetNFAFields(int mode);
    void SetAmoFields(int mode);
    // The global net fixed assets over the six elements by the stored
    // percentages. Saves nothing.
    void DispatchNFA(bool& ok);
    // The global amortisation over the elements by the stored percentages,
    // saved, then RedistributeAmo. A save the database refuses in either
    // stage undoes both: false, the boxes showing what is stored.
    void DispatchAmo(bool& ok);
    // The global amortisation again, by asset share over amortisation period,
    // saved. False when there is nothing to redistribute (no global
    // amortisation) or it cannot be computed, and when the save was refused
    // (the boxes then show what is stored).
    void RedistributeAmo(bool& ok);

    // --- Asset checks --------------------------------------------------------
    // The session's traffic of its traffic method over the international and
    // the long-distance services (0 when there is none).
    double IsInternationalTraffic();
    double IsLongDistanceTraffic();
    // Element 2 or 3 may have no assets only while the session has no traffic
    // that needs them; otherwise the user is asked whether to go back to the
    // traffic. True: the caller may go on.
    bool funCheckAssets(long& element);

    // --- Buttons -------------------------------------------------------------------
    void cmdGAOK_Click();
    void cmdGACancel_Click();
    void cmdGANFAGetRep_Click();
    void cmdGANFADis_Click();
    void cmdGANFADisp2_Click();
    void cmdGADamDis_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool dispatchNFAFromButton();
    // Dispatches the amortisations and, once stored, shows them by element.
    bool dispatchAndShowElements();
    enum class Redistribution { Done, NotDone, SaveRefused };
    Redistribution redistribute();
    // The amortisations and periods of the elements as stored (0 without a
    // row), after a refused save.
    void showStoredAmortisation();
    // The values of one element's row, rounded as they are stored.
    struct ElementValues {
        double amort = 0;
        double nfa = 0;
        double period = 0; // elements 1 to 5: the box; element 6: computed for a new row
    };
    std::optional<ElementValues> FieldValues(int element) const;
    // The stored value of cost box `index` (1 to 15), or nothing when the box
    // holds no number.
    std::optional<double> CostsValues(int index) const;
    void FillCosts(const QString& text, int index);

    void SumNFA();
    void SumAmo();
    void SumPercantages(int index);
    void DamDotChange();
    void Amort_Incorporel_Change();

    void chkGANFARep_Click();
    void chkGADRep_Click();
    bool txtGANFA_LostFocus(int element);
    bool txtGANFANFA_LostFocus();
    bool txtGAD_LostFocus(QLineEdit* box);
    bool txtGADT_LostFocus(QLineEdit* box);
    void txtGANFA_Change(int element);
    // Whether the box's text is another number (or text) than when the
    // analyst entered it.
    bool changedSinceEntry(const QLineEdit* box) const;

    bool checkAssets(int element, const QString& source);
    // Locks International Transmission ("0", disabled, yellow) or frees it.
    void lockInternationalTransmission(bool locked);
    void setNFADispatchButtons(bool enabled);
    void unloadLater();

    Ui::frmGA* ui;
    qorFields::FieldBoxes m_boxes{this};

    // Index 1 to 6 (periods 1 to 5); index 0 unused.
    std::array<QLineEdit*, 7> m_nfa{};
    std::array<QLineEdit*, 7> m_amo{};
    std::array<QLineEdit*, 6> m_period{};
    std::array<jexTxtDbl*, 7> m_perc{};
    // The cost boxes by their index 1 to 15 (11, the percentage, is a numeric
    // box of its own).
    std::array<QLineEdit*, 16> m_cost{};

    bool m_reload = false;
    bool m_repartitionReceived = false;
    // The net fixed assets as last loaded or dispatched: a save that finds
    // another value marks the assets as changed by hand.
    std::array<QString, 7> m_nfaTexts{};
    // International Transmission is locked while the switch has no assets.
    bool m_intTransLocked = false;
    // Set once OK hands over to the cost evaluation: the form goes.
    bool m_unloading = false;
};
