#pragma once
// frmIPE: the international price evaluation of the session. One row per
// partner operator and evaluated service (international or sub-regional
// outgoing): retail prices, traffic both ways and settlement rates; and the
// session's share of international traffic at normal price. Rows are written
// at once by Add / Modify and Delete.
//
// ComputeMeanPrices condenses the rows into mean prices and writes them into
// the boxes of the form named by Mode: "CD" the commercial data form, any
// other mode the current tariffs form (which calls it by name).

#include "TalvenForm.h"

#include <memory>

namespace Ui {
class frmIPE;
}

class frmIPE : public TalvenForm {
    Q_OBJECT
public:
    explicit frmIPE(QWidget* parent = nullptr);
    ~frmIPE() override;

    // The IPE_ID of the row loaded into the fields for a change; empty when
    // the fields describe a new row.
    QString SelectedID() const { return m_selectedId; }

    void Form_Activate() override;
    // The grid's column widths and captions in the current language.
    void StartGrid();
    // Reloads the grid from the session's rows.
    void PopulateGrid();
    // The mean prices for the form of Mode; works without the form shown.
    Q_INVOKABLE void ComputeMeanPrices();

    void cmdIPEAdd_Click();
    void cmdIPEDel_Click();
    void cmdIPEClear_Click();
    void cmdIPEOK_Click();
    void cmdIPECancel_Click();
    // A click on a row loads it into the fields.
    void MoveToItems(int row);

private:
    void PopulateData();
    void CleanFields();
    void AddToGrid();
    void UpdateGrid();
    bool SavePrices();
    bool UpdatePrices();
    void DeleteValue(bool inDatabase);
    QString OptService() const;
    QString ServiceName(int service) const;
    void writeRow(int row);
    void blankRow(int row);
    bool shareLeft();

    std::unique_ptr<Ui::frmIPE> ui;
    QString m_selectedId;
    // The grid's current row: the one last clicked, added or written (the
    // keyboard moving the cell cursor does not change it).
    int m_row = -1;
};
