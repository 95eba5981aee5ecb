#pragma once
// frmDeleteSession: the list of sessions the user may delete (all but the
// base session); the session command that shows it reads the choice (see
// SessionListDialog.h).

#include "SessionListDialog.h"

namespace Ui {
class frmDeleteSession;
}

class frmDeleteSession : public SessionListDialog {
    Q_OBJECT
public:
    explicit frmDeleteSession(QWidget* parent = nullptr);
    ~frmDeleteSession() override;

private:
    Ui::frmDeleteSession* ui;
};
