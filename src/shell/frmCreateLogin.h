#pragma once
// frmCreateLogin: an administrator adds a login with its password and roles.
// Shown modeless from the main window's administration menu; closed by
// hiding. Responsible implies Administrator (the box is ticked and locked).

#include "TalvenForm.h"

#include <memory>

namespace Ui {
class frmCreateLogin;
}

class frmCreateLogin : public TalvenForm {
    Q_OBJECT
public:
    explicit frmCreateLogin(QWidget* parent = nullptr);
    ~frmCreateLogin() override;

    void Form_Activate() override;
    void cmdCLOK_Click();
    void cmdCLCancel_Click();

protected:
    // Escape and the window's close button mean Cancel.
    void reject() override;

private:
    void chkCLResp_Click();
    void clearAndHide();

    std::unique_ptr<Ui::frmCreateLogin> ui;
    QString m_versionBase;
    QString m_versionShown;
};
