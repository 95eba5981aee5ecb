#pragma once
// frmModLogin: an administrator changes the roles or the password of a login,
// or deletes it. Shown modeless from the main window's administration menu,
// which then calls Initialize(); the OK button empties the list and hides.
// Nobody changes their own Administrator flag, and the last administrator
// cannot delete their own login.

#include "TalvenForm.h"

#include <memory>

namespace Ui {
class frmModLogin;
}

class frmModLogin : public TalvenForm {
    Q_OBJECT
public:
    explicit frmModLogin(QWidget* parent = nullptr);
    ~frmModLogin() override;

    // Fills the login list and selects the first login.
    Q_INVOKABLE void Initialize();

    void Form_Activate() override;
    void cbMLLogin_Click();
    void cmdMLUpdStat_Click();
    void cmdMLUpdPasswd_Click();
    void cmdMLSupLogin_Click();
    void cmdCLOK_Click();

protected:
    void reject() override;
    // The work starts by choosing a login: each showing puts the focus on
    // the list, not on the password box that comes first among the boxes.
    QWidget* EntryFocus() const override;

private:
    void chkMLRespon_Click();
    bool chosenIsOwn() const;
    // True when the last update changed the login's row; else says that the
    // login is no longer stored.
    bool loginWasChanged(const QString& name) const;

    std::unique_ptr<Ui::frmModLogin> ui;
    QString m_versionBase;
    QString m_versionShown;
};
