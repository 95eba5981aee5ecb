#pragma once
// frmCL: the user switches the interface to another language that has texts.
// Shown modeless from the main window's language menu; OK and Cancel hide it.

#include "TalvenForm.h"

#include <memory>

namespace Ui {
class frmCL;
}

class frmCL : public TalvenForm {
    Q_OBJECT
public:
    explicit frmCL(QWidget* parent = nullptr);
    ~frmCL() override;

    void Form_Activate() override;
    void cmdCLOK_Click();
    void cmdCLCancel_Click();

private:
    std::unique_ptr<Ui::frmCL> ui;
};

namespace qorModule {
// Switches the application to the language `langId`: every form, list and
// grid re-translated, the setting LangID saved, and the main window's country
// and guide page shown in the new language.
void SwitchLanguage(long langId);
} // namespace qorModule
