#pragma once
// frmNumInf: the location information of a ticket dataset. Every caller and
// receiver location pair of the chosen dataset is listed with its service;
// choosing a pair shows its capital flags and service, and "Add / Modify"
// gives every ticket of the pair the chosen service and flags at once.

#include "TalvenForm.h"

#include <memory>
#include <optional>

namespace Ui {
class frmNumInf;
}

class frmNumInf : public TalvenForm {
    Q_OBJECT
public:
    explicit frmNumInf(QWidget* parent = nullptr);
    ~frmNumInf() override;

    void Form_Activate() override;
    // The grid's columns and their captions in the current language (run
    // again after a change of language).
    void StartGrid();
    // The dataset chosen in the list: its pairs, nothing selected.
    void FromChanges();
    void PopulateGrid();
    // A click in the pair column of a row selects that pair.
    void SelectedPair(int row, int column);
    void cmdNIAddM_Click();
    void cmdNIOK_Click();
    void cmdNICancel_Click();

private:
    void clearGrid();

    std::unique_ptr<Ui::frmNumInf> ui;
    std::optional<qint64> m_dataset; // the dataset whose pairs are shown
    int m_row = -1;                  // the grid row of the selected pair
    QString m_caller;
    QString m_receiver;
};
