// TALVEN: costing studies of a telephone network.

#include "qorModule_startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Price Wright"));
    QApplication::setApplicationName(QStringLiteral("Price Wright"));
    QApplication::setApplicationVersion(
        QStringLiteral("%1.%2.SP%3").arg(TALVEN_VERSION_MAJOR).arg(TALVEN_VERSION_MINOR).arg(TALVEN_SERVICE_PACK));
    return qorModule::RunProgram(app);
}
