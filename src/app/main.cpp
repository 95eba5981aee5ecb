// TALVEN: costing studies of a telephone network.

#include "qorVersion.h"
#include "costForms.h"
#include "exchangeForms.h"
#include "modelForms.h"
#include "qorModule_startup.h"
#include "reportForms.h"
#include "trafficForms.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Price Wright"));
    QApplication::setApplicationName(QStringLiteral("Price Wright"));
    QApplication::setApplicationVersion(qorVersion::Text());
    // Each library offers its forms; the start-up registers what was offered.
    OfferModelForms();
    OfferCostForms();
    OfferTrafficForms();
    OfferReports();
    OfferExchangeForms();
    return qorModule::RunProgram(app);
}
