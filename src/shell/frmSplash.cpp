#include "frmSplash.h"
#include "qorVersion.h"
#include "ui_frmSplash.h"

#include "ProductLogo.h"
#include "qorErrors.h"
#include "qorSettings.h"

#include <QShowEvent>
#include <QSysInfo>

namespace {

// Shared by every splash; 2000 ms unless set.
int g_interval = 2000;

} // namespace

frmSplash::frmSplash(QWidget* parent) : TalvenForm(parent), ui(std::make_unique<Ui::frmSplash>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    ui->picLogo->setPixmap(ProductLogo(96));
    Timer1.setSingleShot(true);
    // The interval is copied here, so a later `SetInterval` does not change this timer.
    Timer1.setInterval(g_interval);
    connect(&Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
}

frmSplash::~frmSplash() = default;

void frmSplash::SetInterval(int milliseconds)
{
    // Negative values clamp to 0; e.g. -5 becomes 0, and the timer fires on the next pass of the
    // event loop.
    g_interval = milliseconds < 0 ? 0 : milliseconds;
}

int frmSplash::Interval()
{
    return g_interval;
}

void frmSplash::showEvent(QShowEvent* event)
{
    TalvenForm::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore. `m_loaded` keeps the load
    // and timer start to the first real show.
    if (event->spontaneous() || m_loaded)
        return;
    m_loaded = true;
    Form_Load();
    Timer1.start();
}

void frmSplash::Form_Load()
{
    ui->lblVersion->setText(QStringLiteral("Version ") + qorVersion::Text(false));
    ui->lblProductName->setText(QStringLiteral("TALVEN"));
    langs();
    // A fixed width, and the height the wrapped notices need at it.
    constexpr int width = 520;
    setFixedWidth(width);
    // Activating the layout first makes `heightForWidth` reflect the label texts just set.
    layout()->activate();
    const int height = hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
    // The height never drops below the size hint.
    setFixedHeight(qMax(height, sizeHint().height()));
    CenterForm();
}

QStringList frmSplash::Notices(long langId)
{
    // Language id 3 gets French text, 4 Spanish, and any other English.
    switch (langId) {
    case 3:
        return {QStringLiteral("Ce programme et sa documentation sont protégés par le droit d'auteur."),
                QStringLiteral("Cette copie est concédée sous licence à l'utilisateur de cette installation."),
                QStringLiteral("Toute reproduction ou diffusion non autorisée de ce programme, en tout ou en partie, "
                               "est interdite et peut entraîner des poursuites.")};
    case 4:
        return {QStringLiteral("Este programa y su documentación están protegidos por derechos de autor."),
                QStringLiteral("Esta copia se concede bajo licencia al usuario de esta instalación."),
                QStringLiteral("Queda prohibida la reproducción o distribución no autorizada de este programa, total "
                               "o parcial, que podrá ser perseguida.")};
    default:
        return {QStringLiteral("This program and its documentation are protected by copyright."),
                QStringLiteral("This copy is licensed to the user of this installation."),
                QStringLiteral("Unauthorised copying or distribution of this program, in whole or in part, is "
                               "prohibited and may be prosecuted.")};
    }
}

void frmSplash::langs()
{
    const QStringList texts = Notices(qorModule::gLangID);
    // `value` gives an empty string for a missing entry rather than failing.
    ui->lblOwnership->setText(texts.value(0));
    ui->lblCompany->setText(texts.value(1));
    ui->lblWarning->setText(texts.value(2));
    ui->lblPlatform->setText(QSysInfo::prettyProductName());
}
