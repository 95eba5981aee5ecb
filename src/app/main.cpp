// TALVEN: costing studies of a telephone network.

#include "QtUserInteraction.h"
#include "cConn.h"
#include "qorErrors.h"
#include "qorSettings.h"
#include "qorUI.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Price Wright"));
    QApplication::setApplicationName(QStringLiteral("Price Wright"));

    QtUserInteraction ui;
    qorUI::SetUserInteraction(&ui);

    qorErrors::OpenErrLog();
    qorModule::ReadGlobalSettings();
    if (!gConn.StartConn())
        return app.exec();
    qorModule::ReadInternationalSettings();

    QMainWindow main;
    main.setObjectName(QStringLiteral("frmMain"));
    main.setWindowTitle(QStringLiteral("TALVEN"));
    main.setCentralWidget(new QLabel(QStringLiteral("TALVEN"), &main));
    main.resize(800, 600);
    main.show();

    const int rc = app.exec();
    gConn.EndConn();
    qorErrors::CloseErrLog();
    qorUI::SetUserInteraction(nullptr);
    return rc;
}
