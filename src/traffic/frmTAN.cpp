/*
 * Runs the normalisation dialog: one box shows either the international or the national
 * real-traffic figure, chosen by two option buttons, and OK hands both figures to
 * qorTraffic::Normalise. From activation on, the two figures live in m_realInt and m_realNat.
 * Whenever the option changes, the box is parsed back into the figure of the option being left; on
 * OK it is parsed into the chosen one. The form's Mode, which must be "1" or "2", is the traffic
 * method passed on.
 */
#include "frmTAN.h"
#include "ui_frmTAN.h"

#include "modUtility.h"
#include "modUtilityWidgets.h"
#include "qorErrors.h"
#include "qorFieldBoxes.h"
#include "qorModule_help.h"
#include "qorSession.h"
#include "qorTraffic.h"
#include "qorTrans.h"
#include "trafficMessages.h"

#include <QButtonGroup>
#include <QSignalBlocker>

namespace {

QString source(const char* procedure)
{
    return QStringLiteral("frmTAN.") + QLatin1String(procedure) + QStringLiteral("()");
}

} // namespace

frmTAN::frmTAN(QWidget* parent)
    : TalvenForm(parent), ui(std::make_unique<Ui::frmTAN>()), m_options(new QButtonGroup(this))
{
    ui->setupUi(this);
    qorForms::MakeArray(QStringLiteral("optTANReal"), {ui->optTANReal_0, ui->optTANReal_1}, 0);
    m_options->addButton(ui->optTANReal_0, 0);
    m_options->addButton(ui->optTANReal_1, 1);
    // Only a change of option swaps the figures: clicking the chosen one
    // again must not store the shown figure as the other.
    connect(m_options, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // idToggled fires for the button turned off as well as for the one turned on; only the one
        // turned on is acted on.
        if (checked)
            optTANReal_Click(id);
    });
    auto* boxes = new qorFields::FieldBoxes(this);
    boxes->Add(ui->txtTANRealTraffic, qorFields::CheckNumberBox);
    // Enter in a box takes the box, then presses OK.
    ui->cmdTANOK->setDefault(true);
    connect(ui->cmdTANOK, &QPushButton::clicked, this, &frmTAN::cmdTANOK_Click);
    connect(ui->cmdTANCancel, &QPushButton::clicked, this, &frmTAN::cmdTANCancel_Click);
}

frmTAN::~frmTAN() = default;

bool frmTAN::modeIsValid() const
{
    return Mode() == QLatin1String("1") || Mode() == QLatin1String("2");
}

int frmTAN::chosen() const
{
    return ui->optTANReal_1->isChecked() ? 1 : 0;
}

void frmTAN::Form_Activate()
{
    CenterForm();
    // Reset so that a Cancel after an earlier OK does not read as normalised.
    m_normalised = false;
    // An invalid mode is only logged here and the form still opens; OK refuses it later.
    if (!modeIsValid())
        qorErrors::LogError(5, QStringLiteral("Invalid traffic method to normalise: \"%1\"").arg(Mode()),
                            source("Form_Activate"));
    // The stored figures as stored: their single-precision value would
    // show other digits (1234568000 as 1,234,567,936).
    m_realInt = qorSession::GetNormInt();
    m_realNat = qorSession::GetNormNat();
    // Option 0 is international, so its figure is shown when that option is checked.
    ui->txtTANRealTraffic->setText(modUtility::FormatNumber(chosen() == 0 ? m_realInt : m_realNat, 0));
    qorModule::SetHelp(ui->wbTAN, QString());
}

void frmTAN::optTANReal_Click(int index)
{
    // The box showed the figure of the other option.
    bool ok = false;
    // Example: international is shown, the user types 2,000,000 and picks national (index 1).
    // m_realInt becomes 2000000 and the box shows m_realNat. Text that does not parse leaves the
    // figure being left unchanged.
    const double shown = modUtility::ParseNumber(ui->txtTANRealTraffic->text(), &ok);
    if (index == 0) {
        if (ok)
            m_realNat = shown;
        ui->txtTANRealTraffic->setText(modUtility::FormatNumber(m_realInt, 0));
    } else {
        if (ok)
            m_realInt = shown;
        ui->txtTANRealTraffic->setText(modUtility::FormatNumber(m_realNat, 0));
    }
}

void frmTAN::cmdTANOK_Click()
{
    if (!modeIsValid()) {
        qorErrors::LogError(5, QStringLiteral("Invalid traffic method to normalise: \"%1\"").arg(Mode()),
                            source("cmdTANOK_Click"));
        return;
    }
    bool ok = false;
    const double typed = modUtility::ParseNumber(ui->txtTANRealTraffic->text(), &ok);
    if (!ok) {
        qorErrors::LogError(13, QStringLiteral("Type mismatch: \"%1\"").arg(ui->txtTANRealTraffic->text()),
                            source("cmdTANOK_Click"));
        return;
    }
    // The box holds the chosen option's figure; the other figure keeps its value from the last
    // switch.
    if (chosen() == 0)
        m_realInt = typed;
    else
        m_realNat = typed;
    using qorTraffic::NormaliseResult;
    const NormaliseResult r =
        qorTraffic::Normalise(qorSession::gSessionID, Mode().toInt(), float(m_realInt), float(m_realNat), chosen() == 0);
    switch (r.outcome) {
    case NormaliseResult::BothZero:
        qorTrans::ShowMessage(trafficMsg::kNoRealTraffic);
        return;
    case NormaliseResult::NoReference:
        qorTrans::ShowMessage(trafficMsg::kNoReferenceRow);
        return;
    case NormaliseResult::ReferenceZero:
        qorTrans::ShowMessage(trafficMsg::kReferenceZero);
        return;
    case NormaliseResult::Failed:
        return; // logged where it failed; nothing changed
    case NormaliseResult::Normalised:
        break;
    }
    // Set only after a Normalised outcome, so the caller reads true only when the traffic was
    // changed.
    m_normalised = true;
    accept();
}

void frmTAN::cmdTANCancel_Click()
{
    reject();
}
