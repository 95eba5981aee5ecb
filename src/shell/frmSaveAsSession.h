#pragma once
// frmSaveAsSession: the name (and, for a Responsible user, the privacy) of a
// copy of the current session. Each showing starts empty and unticked. OK
// leaves qorSession::gNewSessionName and gNewSessionPrivate once the name is
// accepted (not empty, not the name of a session); a refused name keeps the
// dialog open. Cancel, Escape and the close button leave an empty name.

#include "TalvenForm.h"

namespace Ui {
class frmSaveAsSession;
}

class frmSaveAsSession : public TalvenForm {
    Q_OBJECT
public:
    explicit frmSaveAsSession(QWidget* parent = nullptr);
    ~frmSaveAsSession() override;

    void Form_Activate() override;

protected:
    void reject() override;

private:
    void cmdSaSOK_Click();

    Ui::frmSaveAsSession* ui;
};
