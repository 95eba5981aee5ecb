#pragma once
// frmERL: the Erlang traffic matrix of traffic method 2. Thirteen flows in
// erlangs and six percentages are kept as the session's one TRAFFICERLANGS
// row; OK stores them, derives the 16 service volumes (method 2, in erlangs)
// from the stored row, has them normalised and shows them on the main window.

#include "TalvenForm.h"

#include <memory>

namespace Ui {
class frmERL;
}
class QLineEdit;

class frmERL : public TalvenForm {
    Q_OBJECT
public:
    explicit frmERL(QWidget* parent = nullptr);
    ~frmERL() override;

    void Form_Activate() override;
    // Fills the 19 boxes from the session's row (zeros without one).
    void PopulateErlangs();
    // Box `index` (1 to 19) shows `value`.
    void FillErlang(int index, double value);
    // The number box `index` stands for, as it is stored.
    double FieldValue(int index) const;
    // Stores the 19 values as the session's row. False (logged, the old row
    // kept) when the database refused it.
    bool SaveErlangs();
    // Derives the 16 method-2 volumes from the stored row and rewrites them.
    // False when the session has no row (message 1015) or the database
    // refused a statement (logged); the old volumes are kept then.
    bool CountErlTraffic();

    void cmdERLOK_Click();
    void cmdERLCancel_Click();

private:
    QLineEdit* box(int index) const;

    std::unique_ptr<Ui::frmERL> ui;
};
