#include "frmGetSesName.h"
#include "shellMessages.h"
#include "ui_frmGetSesName.h"

#include "cConn.h"
#include "jexTxtDbl.h"
#include "modUtility.h"
#include "qorErrors.h"
#include "SessionNameBox.h"
#include "qorFieldBoxes.h"
#include "qorMainWindowPort.h"
#include "qorMessages.h"
#include "qorModule.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorTrans.h"

namespace {

const QString kNew = QStringLiteral("NEW");
const QString kUpdate = QStringLiteral("UPDATE");
const QString kBackFromGCC = QStringLiteral("GCC");

constexpr int kCoefficientDecimals = 4;
constexpr int kLastYear = 9999;

QString coefficientText(double value)
{
    return modUtility::FormatNumber(value, kCoefficientDecimals);
}

} // namespace

QString frmGetSesName::source(const char* procedure)
{
    return QStringLiteral("frmGetSesName.") + QLatin1String(procedure) + QStringLiteral("()");
}

frmGetSesName::frmGetSesName(QWidget* parent) : TalvenForm(parent), ui(new Ui::frmGetSesName)
{
    ui->setupUi(this);
    qorForms::MakeArray(QStringLiteral("optNS"), {ui->optNS_1, ui->optNS_2});
    qorFields::MakeSessionNameBox(ui->txtNSSesName);
    ui->jexNSRate->setPrecision(4);

    // Entering these boxes selects their text; leaving the rate asks whether
    // a changed rate is meant.
    m_boxes = new qorFields::FieldBoxes(this);
    m_boxes->Add(ui->txtNSSesName, [this](QLineEdit*) { return txtNSSesName_LostFocus(); });
    m_boxes->Add(ui->txtNSOperName);
    m_boxes->Add(ui->txtNSYear);
    m_boxes->Add(ui->jexNSRate, [this](QLineEdit*) { return jexNSRate_LostFocus(); });

    // The OK and Update buttons follow every field they need.
    for (QLineEdit* box : {ui->txtNSSesName, ui->txtNSOperName, ui->txtNSCurr})
        connect(box, &QLineEdit::textChanged, this, &frmGetSesName::CheckFields);
    for (QComboBox* list : {ui->cboNSCountry, ui->cboNSTraffic, ui->cboNSAccountancy})
        connect(list, &QComboBox::currentIndexChanged, this, &frmGetSesName::CheckFields);
    connect(ui->cboNSCountry, &QComboBox::activated, this, &frmGetSesName::cboNSCountry_Click);
    connect(ui->txtNSYear, &QLineEdit::textChanged, this, &frmGetSesName::txtNSYear_Change);
    connect(ui->txtNSGCC, &QLineEdit::textChanged, this, &frmGetSesName::txtNSGCC_Change);

    connect(ui->cmdNSOK, &QPushButton::clicked, this, &frmGetSesName::cmdNSOK_Click);
    connect(ui->cmdNSUpdate, &QPushButton::clicked, this, &frmGetSesName::cmdNSUpdate_Click);
    connect(ui->cmdNSCancel, &QPushButton::clicked, this, &frmGetSesName::reject);
    connect(ui->cmdNSGCC, &QPushButton::clicked, this, &frmGetSesName::cmdNSGCC_Click);
}

frmGetSesName::~frmGetSesName()
{
    delete ui;
}

// --- Lists -----------------------------------------------------------------------

void frmGetSesName::FillCombos()
{
    const long lang = qorModule::gLangID;
    ui->cboNSTraffic->clear();
    for (int method = 0; method <= 3; ++method)
        ui->cboNSTraffic->addItem(qorTrans::GetTermValue(gConn, lang, QStringLiteral("txtMethod"), method));
    ui->cboNSAccountancy->clear();
    for (int type = 1; type <= 2; ++type)
        ui->cboNSAccountancy->addItem(qorTrans::GetTermValue(gConn, lang, QStringLiteral("optCEAcc"), type));
}

int frmGetSesName::GetCountryIndex() const
{
    return ui->cboNSCountry->findData(qlonglong(qorSession::GetCountryIDfromSes(qorSession::gSessionID)));
}

long frmGetSesName::countryId() const
{
    return long(ui->cboNSCountry->currentData().toLongLong());
}

// --- Showing ---------------------------------------------------------------------------

void frmGetSesName::Form_Activate()
{
    CenterForm();
    // Back from the geographical correction form, the dialog goes on as it
    // was opened, with everything typed so far.
    const bool opening = Mode() == kNew || Mode() == kUpdate;
    SetFields();
    if (Mode() == kUpdate) {
        // The current session's network kind; a new session's is the user's
        // choice alone.
        setWireless(qorSession::GetIsGSM(qorSession::gSessionID) == 1);
        m_shown.wireless = wireless();
    }
    if (!opening) {
        bool ok = false;
        const double value = coefficient(&ok);
        if (ok) {
            const qorFields::FieldBoxes::BusyScope busy(*m_boxes);
            ui->txtNSGCC->setText(coefficientText(value));
        }
    }
    FormType();
    // GCC opens the geographical correction form, once it exists.
    ui->cmdNSGCC->setVisible(qorForms::IsRegistered(QStringLiteral("frmGCC")));
    CheckFields();
    qorSession::gNewSessionHeader.reset();
}

void frmGetSesName::SetFields()
{
    using namespace qorSession;
    // The boxes are written here, not typed: their change checks wait.
    const qorFields::FieldBoxes::BusyScope busy(*m_boxes);
    if (Mode() == kNew) {
        for (QComboBox* list : {ui->cboNSCountry, ui->cboNSTraffic, ui->cboNSAccountancy})
            list->setCurrentIndex(-1);
        for (QLineEdit* box : {ui->txtNSSesName, ui->txtNSOperName, ui->txtNSYear, ui->txtNSCurr})
            box->clear();
        ui->txtNSGCC->setText(coefficientText(1.0));
        // No year yet, so no rate.
        ui->jexNSRate->setRawValue(0.0);
        m_shown.rate = 0.0;
        ui->chkNSPrivate->setChecked(false);
        // Nothing of the last new session stays chosen.
        setWireless(false);
    } else if (Mode() == kUpdate) {
        ui->cboNSCountry->setCurrentIndex(GetCountryIndex());
        ui->cboNSTraffic->setCurrentIndex(gTrafficMethod);
        ui->cboNSAccountancy->setCurrentIndex(gAccountancy - 1);
        ui->txtNSSesName->setText(GetSessionName(gSessionID));
        ui->txtNSOperName->setText(GetOpName(gSessionID));
        const int storedYear = GetYear(gSessionID);
        ui->txtNSYear->setText(storedYear > 0 ? QString::number(storedYear) : QString());
        cboNSCountry_Click();
        ui->txtNSGCC->setText(coefficientText(GetGCC(gSessionID)));
        ui->chkNSPrivate->setChecked(GetPrivate(gSessionID));
        ui->jexNSRate->setRawValue(GetFXRate(countryId(), year()));
        m_shown.countryId = countryId();
        m_shown.year = ui->txtNSYear->text();
        m_shown.gcc = ui->txtNSGCC->text();
        m_shown.opName = ui->txtNSOperName->text();
        m_shown.rate = ui->jexNSRate->RawValue();
        m_shown.traffic = ui->cboNSTraffic->currentIndex();
        m_shown.accountancy = ui->cboNSAccountancy->currentIndex();
    }
}

void frmGetSesName::FormType()
{
    const bool isNew = Mode() == kNew;
    if (!isNew && Mode() != kUpdate)
        return;
    ui->txtNSSesName->setEnabled(isNew);
    // A session's name is given once: the settings show it, under a label
    // that asks for nothing.
    ui->lblNSSesName->setVisible(isNew);
    ui->lblNSSesNameSet->setVisible(!isNew);
    ui->cmdNSOK->setVisible(isNew);
    ui->cmdNSUpdate->setVisible(!isNew);
    ui->cmdNSOK->setDefault(isNew);
    ui->cmdNSUpdate->setDefault(!isNew);
    ui->lblNSTitle->setVisible(isNew);
    ui->lblNSTitleSet->setVisible(!isNew);
    setWindowTitle(QStringLiteral("TALVEN - ") + (isNew ? ui->lblNSTitle : ui->lblNSTitleSet)->text());
    // Only a Responsible user makes a private session; a session's owner is
    // not changed here.
    ui->chkNSPrivate->setVisible(isNew && qorSession::gUserResponsible);
}

void frmGetSesName::CheckFields()
{
    bool filled = true;
    for (const QLineEdit* box : {ui->txtNSCurr, ui->txtNSGCC, ui->txtNSYear, ui->txtNSOperName, ui->txtNSSesName})
        filled = filled && !box->text().isEmpty();
    for (const QComboBox* list : {ui->cboNSCountry, ui->cboNSTraffic, ui->cboNSAccountancy})
        filled = filled && list->currentIndex() >= 0;
    ui->cmdNSOK->setEnabled(filled);
    ui->cmdNSUpdate->setEnabled(filled);
}

// --- The fields ----------------------------------------------------------------------

bool frmGetSesName::wireless() const
{
    return ui->optNS_2->isChecked();
}

void frmGetSesName::setWireless(bool wireless)
{
    (wireless ? ui->optNS_2 : ui->optNS_1)->setChecked(true);
}

int frmGetSesName::year() const
{
    const QString text = ui->txtNSYear->text().trimmed();
    if (text.isEmpty())
        return 0;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    const int value = text.toInt();
    return value >= 1 && value <= kLastYear ? value : 0;
}

double frmGetSesName::coefficient(bool* ok) const
{
    return modUtility::ParseNumber(ui->txtNSGCC->text(), ok);
}

double frmGetSesName::storedRate() const
{
    using namespace qorSession;
    const int y = year();
    return y > 0 ? GetFXRate(countryId(), y) : 0.0;
}

void frmGetSesName::cboNSCountry_Click()
{
    using namespace qorSession;
    const long country = countryId();
    ui->txtNSCurr->setText(getCurrency(country));
    const int y = year();
    ui->jexNSRate->setRawValue(y > 0 ? GetFXRate(country, y) : 0.0);
    // The rate of the country chosen is the one the user sees as stored.
    m_shown.rate = ui->jexNSRate->RawValue();
    CheckFields();
}

void frmGetSesName::txtNSYear_Change()
{
    if (m_boxes->Busy())
        return;
    if (ui->txtNSYear->text().isEmpty()) {
        // No year, no rate: nothing stored is shown for it.
        ui->jexNSRate->setRawValue(0.0);
        m_shown.rate = 0.0;
        CheckFields();
        return;
    }
    const int y = year();
    if (y == 0) {
        // A year is a whole number from 1 to 9999.
        qorTrans::ShowMessage(qorMsg::kNotANumber);
        ui->txtNSYear->clear();
        return;
    }
    // As a country choice does: the rate of the country and year now shown
    // is the one the analyst starts from.
    ui->jexNSRate->setRawValue(qorSession::GetFXRate(countryId(), y));
    m_shown.rate = ui->jexNSRate->RawValue();
    CheckFields();
}

void frmGetSesName::txtNSGCC_Change()
{
    if (m_boxes->Busy())
        return;
    if (ui->txtNSGCC->text().isEmpty()) {
        CheckFields();
        return;
    }
    bool ok = false;
    coefficient(&ok);
    if (!ok) {
        qorTrans::ShowMessage(qorMsg::kNotANumber);
        ui->txtNSGCC->clear();
        return;
    }
    CheckFields();
}

bool frmGetSesName::txtNSSesName_LostFocus()
{
    // A name typed or pasted, perhaps cut at its maximum length, keeps no
    // blank at either end.
    const QString typed = ui->txtNSSesName->text();
    const QString name = qorSession::SessionNameOf(typed);
    if (name != typed)
        ui->txtNSSesName->setText(name);
    // Blanks alone are no name: said at once, not left to a disabled OK.
    if (name.isEmpty() && !typed.isEmpty()) {
        qorTrans::ShowMessage(qorMsg::kNameEmpty);
        return false;
    }
    return true;
}

bool frmGetSesName::jexNSRate_LostFocus()
{
    CheckFields();
    // The rate of a country and year is shared by every session of them:
    // only a rate the analyst typed, other than the stored one, is asked
    // about. No puts back the rate the box held before the typing.
    const double typed = ui->jexNSRate->RawValue();
    if (typed == m_shown.rate)
        return true;
    if (typed == storedRate() || qorTrans::AskMessage(shellMsg::kRateDiffers, false))
        m_shown.rate = typed;
    else
        ui->jexNSRate->setRawValue(m_shown.rate);
    return true;
}

void frmGetSesName::storeRate(long countryId, int year)
{
    // The box differs from the stored rate only when the analyst typed a
    // rate and kept it: a stored rate is never written over otherwise.
    const double rate = ui->jexNSRate->RawValue();
    if (rate != qorSession::GetFXRate(countryId, year))
        qorSession::UpdateFXRateInDB(qorSession::gSessionID, rate, countryId, year);
}

// --- The buttons -------------------------------------------------------------------------

void frmGetSesName::cmdNSOK_Click()
{
    using namespace qorSession;
    txtNSSesName_LostFocus();
    const QString name = ui->txtNSSesName->text();
    if (!checkSessionName(name)) {
        ui->txtNSSesName->setFocus(Qt::OtherFocusReason);
        ui->txtNSSesName->selectAll();
        return;
    }
    NewSessionHeader h;
    h.name = name;
    h.opName = ui->txtNSOperName->text();
    h.countryId = countryId();
    h.year = year();
    h.gcc = modUtility::RoundHalfEven(coefficient(), kCoefficientDecimals);
    h.traffic = ui->cboNSTraffic->currentIndex();
    h.accountancy = ui->cboNSAccountancy->currentIndex() + 1;
    h.isPrivate = gUserResponsible && ui->chkNSPrivate->isChecked();
    h.isGSM = wireless() ? 1 : 0;
    gIsGSM = h.isGSM;
    gNewSessionName = h.name;
    storeRate(h.countryId, h.year);
    gNewSessionHeader = h;
    accept();
}

void frmGetSesName::cmdNSUpdate_Click()
{
    using namespace qorSession;
    // Only the columns that changed, as bound values.
    QStringList columns;
    QVariantList values;
    bool coefficientChanged = false;
    const long country = countryId();
    const int y = year();
    if (country != m_shown.countryId) {
        columns << QStringLiteral("SE_COUNTRYID = ?");
        values << qlonglong(country);
    }
    if (ui->txtNSYear->text() != m_shown.year) {
        columns << QStringLiteral("SE_YEAR = ?");
        values << y;
    }
    if (ui->txtNSGCC->text() != m_shown.gcc) {
        columns << QStringLiteral("SE_GCC = ?");
        values << modUtility::RoundHalfEven(coefficient(), kCoefficientDecimals);
        coefficientChanged = true;
    }
    if (ui->txtNSOperName->text() != m_shown.opName) {
        columns << QStringLiteral("SE_OPNAME = ?");
        values << ui->txtNSOperName->text();
    }
    const int traffic = ui->cboNSTraffic->currentIndex();
    const int accountancy = ui->cboNSAccountancy->currentIndex();
    // Unit costs of another method or accountancy are no longer valid.
    bool unitCostsVoided = false;
    if (traffic != m_shown.traffic) {
        columns << QStringLiteral("SE_TRAFFIC = ?");
        values << traffic;
        unitCostsVoided = true;
    }
    if (accountancy != m_shown.accountancy) {
        columns << QStringLiteral("SE_ACCOUNTANCY = ?");
        values << accountancy + 1;
        unitCostsVoided = true;
    }
    if (!columns.isEmpty()) {
        values << gSessionID;
        if (!gConn.Connected())
            gConn.StartConn();
        if (!gConn.Execute(QStringLiteral("UPDATE T_SESSION SET ") + columns.join(QStringLiteral(", ")) +
                               QStringLiteral(" WHERE SE_ID = ?"),
                           values)) {
            qorErrors::LogError(gConn.LastError(), source("cmdNSUpdate_Click"));
            return;
        }
        if (unitCostsVoided)
            setValidUC(0);
    }
    // The network kind is stored with the rest, never the base session's.
    if (wireless() != m_shown.wireless && CheckSesID(gSessionID) != 1)
        SetIsGSM(gSessionID, wireless());
    storeRate(country, y);
    qorUI::MainWindowPort& main = qorUI::MainWindow();
    if (!columns.isEmpty()) {
        getAccountancy();
        main.AccChange();
        getTraffic();
        main.MethodChange();
        if (coefficientChanged)
            qorModule::ComputeEquivalentTraffic(-1, -1);
    }
    main.FillSessInfo();
    accept();
}

void frmGetSesName::cmdNSGCC_Click()
{
    // Whatever the correction form answers, the dialog comes back to what
    // was typed.
    setMode(kBackFromGCC);
    qorUI::ShowForm(QStringLiteral("frmGCC"), QString(), true);
}

void frmGetSesName::reject()
{
    ui->txtNSSesName->clear();
    qorSession::gNewSessionName.clear();
    qorSession::gNewSessionHeader.reset();
    TalvenForm::reject();
}
