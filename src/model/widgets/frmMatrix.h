#pragma once
// frmMatrix: the grid of the 14 cost elements (rows) over the 16 services
// (columns) and their total, in one of two modes set by the caller:
// "COSTMAT", the session's cost distribution matrix (2 decimals, a row 15
// for the inefficiency component, and Print); "REPMAT", the shipped
// repartition flags with the national-transmission weights of the session's
// percentages. Read-only in both. Row 0 and column 0 of the grid are its
// header items, kept in view while it scrolls.

#include "TalvenForm.h"

#include <memory>

class QTableWidget;
class QTableWidgetItem;

namespace Ui {
class frmMatrix;
}

class frmMatrix : public TalvenForm {
    Q_OBJECT
public:
    explicit frmMatrix(QWidget* parent = nullptr);
    ~frmMatrix() override;

    void Form_Activate() override;
    // Lays the grid out and writes its captions in the current language (the
    // translation calls it after a change of language, as
    // "frmMatrix.StartGrid").
    Q_INVOKABLE void StartGrid();

    void cmdMAOK_Click();
    void cmdMAPrint_Click();

    // The text of the grid at (row, column), numbered as the captions' keys
    // number it: row 0 and column 0 are the captions, rows 1 to 15 the cost elements,
    // columns 1 to 16 the services and 17 the total. "" outside the grid.
    QString CellText(int row, int column) const;
    // Rows 1 to this one are shown: 15 in "COSTMAT", 14 in "REPMAT".
    int LastRow() const;

private:
    void FillGrid();
    bool costMatrix() const;
    void fitCaptions();
    QTableWidgetItem* cell(int row, int column) const;

    std::unique_ptr<Ui::frmMatrix> ui;
};
