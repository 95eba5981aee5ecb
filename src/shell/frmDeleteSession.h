#pragma once
// frmDeleteSession: the list of sessions the user may delete (all but the
// base session); the session command that shows it reads the choice (see
// SessionListDialog.h). OK first asks whether the session named is to be
// deleted (No the default): No deletes nothing and keeps the dialog open.

#include "SessionListDialog.h"

namespace Ui {
class frmDeleteSession;
}

class frmDeleteSession : public SessionListDialog {
    Q_OBJECT
public:
    explicit frmDeleteSession(QWidget* parent = nullptr);
    ~frmDeleteSession() override;

protected:
    bool confirmChoice(const QString& name) override;

private:
    Ui::frmDeleteSession* ui;
};
