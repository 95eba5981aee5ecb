/*
 * Shows the about box: the product logo at 64 pixels, the version and the application title, with
 * OK to close it. A second button shows system information in a message box. That information
 * comes from a replaceable function object; when none is set, it is built from QSysInfo, the open
 * database and the settings file.
 */
#include "frmAbout.h"
#include "qorVersion.h"
#include "ui_frmAbout.h"

#include "ProductLogo.h"
#include "qorDatabase.h"
#include "qorSettings.h"
#include "qorUI.h"

#include <QLocale>
#include <QSysInfo>

namespace {

// Empty until SetSystemInfoSource sets it; while it is empty, SystemInformation uses systemInfo.
frmAbout::SystemInfoSource g_source;

QString systemInfo()
{
    const QString product = QSysInfo::prettyProductName();
    const QString kernel = QSysInfo::kernelType();
    // The information counts as unavailable only when Qt knows neither the product name nor the
    // kernel type; StartSysInfo then shows its note.
    if (product.isEmpty() && kernel.isEmpty())
        return QString();
    QStringList lines;
    lines << QStringLiteral("Operating system: %1").arg(product);
    lines << QStringLiteral("Kernel: %1 %2").arg(kernel, QSysInfo::kernelVersion());
    lines << QStringLiteral("Processor architecture: %1").arg(QSysInfo::currentCpuArchitecture());
    lines << QStringLiteral("Computer name: %1").arg(QSysInfo::machineHostName());
    lines << QStringLiteral("Qt version: %1").arg(QString::fromLatin1(qVersion()));
    lines << QStringLiteral("Locale: %1").arg(QLocale::system().name());
    // The database line appears only while a database is open.
    if (qorDatabase::IsOpen())
        lines << QStringLiteral("Database: %1").arg(qorDatabase::OpenFilePath());
    lines << QStringLiteral("Settings: %1").arg(qorSettings::SettingsFilePath());
    return lines.join(QLatin1Char('\n'));
}

} // namespace

frmAbout::frmAbout(QWidget* parent) : TalvenForm(parent), ui(std::make_unique<Ui::frmAbout>())
{
    ui->setupUi(this);
    ui->picIcon->setPixmap(ProductLogo(64));
    ui->lbtVersion->setText(VersionText());
    ui->lblTitle->setText(qorUI::AppTitle());
    connect(ui->cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);
}

frmAbout::~frmAbout() = default;

void frmAbout::Form_Activate()
{
    CenterForm();
}

QString frmAbout::VersionText()
{
    return QStringLiteral("Version ") + qorVersion::Text();
}

void frmAbout::SetSystemInfoSource(const SystemInfoSource& source)
{
    g_source = source;
}

QString frmAbout::SystemInformation()
{
    return g_source ? g_source() : systemInfo();
}

void frmAbout::StartSysInfo()
{
    const QString info = SystemInformation();
    if (info.isEmpty())
        qorUI::MsgBox(QStringLiteral("System Information Is Unavailable At This Time"), QString(),
                      qorUI::Icon::Information);
    else {
        // Titled with the button's caption, in the current language.
        QString title = ui->cmdSysInfo->text();
        // For a caption "&System Info...", the title becomes "System Info" once the ampersand and
        // the dots are removed and the text is trimmed.
        title.remove(QLatin1Char('&'));
        title.remove(QStringLiteral("..."));
        qorUI::MsgBox(info, title.trimmed(), qorUI::Icon::Information);
    }
}
