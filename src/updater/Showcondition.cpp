#include "Showcondition.h"

#include "basUpdateTexts.h"
#include "qorUI.h"
#include "ui_Showcondition.h"

#include <QApplication>
#include <QPushButton>

Showcondition::Showcondition(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Showcondition>())
{
    ui->setupUi(this);
    connect(ui->Command1, &QPushButton::clicked, this, &Showcondition::Command1_Click);
}

Showcondition::~Showcondition() = default;

void Showcondition::ShowUpdated()
{
    setWindowTitle(QString::fromUtf8(basUpdate::texts::kUpdatedCaption));
    ui->Label1->setText(QString::fromUtf8(basUpdate::texts::kUpdatedLabel));
}

void Showcondition::Command1_Click()
{
    qorUI::EndProgram(0);
    close();
}

namespace basUpdate {

int RunUpdater(const Environment& env)
{
    const Result result = Run(env);
    if (result.outcome != Outcome::Updated)
        return result.exitCode;
    Showcondition form;
    form.ShowUpdated();
    form.show();
    QApplication::exec();
    return result.exitCode;
}

} // namespace basUpdate
