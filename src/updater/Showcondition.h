#pragma once
// Showcondition: TALVENUpdate's only form. It appears once an update has
// finished and says so; "Finish" (Command1) ends the program. RunUpdater is
// the whole program: the update, then the form until Finish.

#include "basUpdate.h"

#include <QDialog>
#include <memory>

namespace Ui {
class Showcondition;
}

class Showcondition : public QDialog {
    Q_OBJECT
public:
    explicit Showcondition(QWidget* parent = nullptr);
    ~Showcondition() override;

    // The caption and label after a finished update, and where TALVEN's new
    // database and the one it replaced are (none shown when empty).
    void ShowUpdated(const QString& database = QString(), const QString& kept = QString());

private:
    void Command1_Click();

    std::unique_ptr<Ui::Showcondition> ui;
};

namespace basUpdate {

// Runs the update in `env`; when it finished, shows the form and runs the
// event loop until Finish. Gives the program's exit status.
int RunUpdater(const Environment& env);

} // namespace basUpdate
