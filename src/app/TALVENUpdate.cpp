// TALVENUpdate: brings an installed TALVEN to Service Pack 2 from the folder
// "Components" beside this program.

#include "QtUserInteraction.h"
#include "Showcondition.h"
#include "qorUI.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TALVENUpdate"));
    QtUserInteraction ui;
    qorUI::SetUserInteraction(&ui);
    const int status = basUpdate::RunUpdater(basUpdate::DefaultEnvironment(QCoreApplication::applicationDirPath()));
    qorUI::SetUserInteraction(nullptr);
    return status;
}
