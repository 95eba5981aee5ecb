/*
 * Shows the finished-update dialog with its caption, a label, and where the new database and the
 * kept old one lie, each path in native separators. RunUpdater runs the update and, only on an
 * Updated outcome, fills and shows this dialog and enters the event loop. Either way it returns
 * the update's own exit status.
 */
#include "Showcondition.h"

#include "basUpdateTexts.h"
#include "qorOutsideText.h"
#include "qorUI.h"
#include "ui_Showcondition.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>

Showcondition::Showcondition(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Showcondition>())
{
    ui->setupUi(this);
    connect(ui->Command1, &QPushButton::clicked, this, &Showcondition::Command1_Click);
}

Showcondition::~Showcondition() = default;

void Showcondition::ShowUpdated(const QString& database, const QString& kept)
{
    namespace T = basUpdate::texts;
    setWindowTitle(QString::fromUtf8(T::kUpdatedCaption));
    ui->Label1->setText(QString::fromUtf8(T::kUpdatedLabel));
    QStringList where;
    if (!database.isEmpty())
        where << QString::fromUtf8(T::kUpdatedDatabase).arg(QDir::toNativeSeparators(database));
    if (!kept.isEmpty())
        where << QString::fromUtf8(T::kUpdatedKept).arg(QDir::toNativeSeparators(kept));
    // A path of any length: the form stays within the screen.
    qorForms::ShowOutsideText(ui->Label2, where.join(QStringLiteral("\n\n")));
    // With both paths empty, the second label is hidden rather than left as a blank gap.
    ui->Label2->setVisible(!where.isEmpty());
    adjustSize();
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
    // Any outcome but Updated returns its exit code without creating the dialog.
    if (result.outcome != Outcome::Updated)
        return result.exitCode;
    Showcondition form;
    form.ShowUpdated(result.database, result.keptDatabase);
    form.show();
    QApplication::exec();
    return result.exitCode;
}

} // namespace basUpdate
