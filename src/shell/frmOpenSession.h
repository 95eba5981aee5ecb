#pragma once
// frmOpenSession: the list of sessions the user may open; the session command
// that shows it reads the choice (see SessionListDialog.h).

#include "SessionListDialog.h"

namespace Ui {
class frmOpenSession;
}

class frmOpenSession : public SessionListDialog {
    Q_OBJECT
public:
    explicit frmOpenSession(QWidget* parent = nullptr);
    ~frmOpenSession() override;

private:
    Ui::frmOpenSession* ui;
};
