#pragma once
// frmEQ: the equivalent traffic of the current session, read only: one row
// per service, one column per traffic method.

#include "TalvenForm.h"

#include <memory>

namespace Ui {
class frmEQ;
}

class frmEQ : public TalvenForm {
    Q_OBJECT
public:
    explicit frmEQ(QWidget* parent = nullptr);
    ~frmEQ() override;

    void Form_Activate() override;
    // Widths, alignment and the captions of the services and methods.
    void StartGrid();
    // The 64 cells: the equivalent traffic of each service and method,
    // "0" where the session has no row.
    void FillGrid();
    void cmdEQOK_Click();

private:
    std::unique_ptr<Ui::frmEQ> ui;
};
