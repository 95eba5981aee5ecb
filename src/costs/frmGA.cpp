#include "frmGA.h"
#include "frmGA_p.h"
#include "ui_frmGA.h"

#include "assetChecks.h"
#include "boxNumbers.h"
#include "cConn.h"
#include "costFormSupport.h"
#include "jexTxtDbl.h"
#include "modUtility.h"
#include "modUtilityWidgets.h"
#include "qorErrors.h"
#include "qorMainWindowPort.h"
#include "qorMessages.h"
#include "qorModule.h"
#include "qorModule_help.h"
#include "qorSession.h"
#include "qorTrans.h"
#include "qorUI.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QPointer>
#include <QTimer>

using namespace costForms;
using namespace frmGAParts;

frmGA::frmGA(QWidget* parent) : TalvenForm(parent), ui(new Ui::frmGA)
{
    ui->setupUi(this);
    // Tab moves on from the help pane.
    ui->wbGA->setTabChangesFocus(true);

    m_nfa = {nullptr, ui->txtGANFA_1, ui->txtGANFA_2, ui->txtGANFA_3, ui->txtGANFA_4, ui->txtGANFA_5, ui->txtGANFA_6};
    m_amo = {nullptr, ui->txtGAD_1, ui->txtGAD_2, ui->txtGAD_3, ui->txtGAD_4, ui->txtGAD_5, ui->txtGAD_6};
    m_period = {nullptr, ui->txtGADT_1, ui->txtGADT_2, ui->txtGADT_3, ui->txtGADT_4, ui->txtGADT_5};
    m_perc = {nullptr,           ui->jexGANFAPer_1, ui->jexGANFAPer_2, ui->jexGANFAPer_3,
              ui->jexGANFAPer_4, ui->jexGANFAPer_5, ui->jexGANFAPer_6};
    m_cost = {nullptr,         ui->txtGAPur,    ui->txtGATra,    ui->txtGAExtSer, ui->txtGAPay,    ui->txtGATax,
              ui->txtGAEmp,    ui->txtGAOthCos, ui->txtGAFinCos, ui->txtGADamDot, ui->txtGAProDot, nullptr,
              ui->txtGANFANFA, ui->txtGADAll,   ui->txtGADTAll,  ui->txtGAAmort};

    qorForms::MakeArray(QStringLiteral("txtGANFA"), {m_nfa.begin() + 1, m_nfa.end()});
    qorForms::MakeArray(QStringLiteral("txtGAD"), {m_amo.begin() + 1, m_amo.end()});
    qorForms::MakeArray(QStringLiteral("txtGADT"), {m_period.begin() + 1, m_period.end()});
    qorForms::MakeArray(QStringLiteral("jexGANFAPer"), {m_perc.begin() + 1, m_perc.end()});
    qorForms::MakeArray(QStringLiteral("labelPerc"),
                        {ui->labelPerc_1, ui->labelPerc_2, ui->labelPerc_3, ui->labelPerc_4, ui->labelPerc_5,
                         ui->labelPerc_6, ui->labelPerc_7});

    // The text-box family: entering selects, leaving checks (and saves where
    // the box's figure feeds others).
    for (QLineEdit* box : {ui->txtGAPur, ui->txtGATra, ui->txtGAExtSer, ui->txtGAPay, ui->txtGATax, ui->txtGAEmp,
                           ui->txtGAOthCos, ui->txtGAFinCos, ui->txtGAProDot, ui->txtGADAll, ui->txtGADTAll})
        m_boxes.Add(box, qorFields::CheckNumberBox);
    // The recalculations that replace the amortisations run for a changed
    // box only: tabbing through a box keeps what the analyst typed elsewhere.
    m_boxes.Add(ui->txtGADamDot, [this](QLineEdit* box) {
        if (!modUtility::CheckControl(box, true))
            return false;
        if (changedSinceEntry(box))
            DamDotChange();
        return true;
    });
    m_boxes.Add(ui->txtGAAmort, [this](QLineEdit* box) {
        if (!modUtility::CheckControl(box, true))
            return false;
        if (changedSinceEntry(box))
            Amort_Incorporel_Change();
        return true;
    });
    m_boxes.Add(ui->jexGACPerOther, [this](QLineEdit* box) {
        if (changedSinceEntry(box))
            DamDotChange();
        return true;
    });
    for (int e = 1; e <= 6; ++e) {
        m_boxes.Add(m_nfa[e], [this, e](QLineEdit*) { return txtGANFA_LostFocus(e); });
        m_boxes.Add(m_amo[e], [this](QLineEdit* box) { return txtGAD_LostFocus(box); });
        m_boxes.Add(m_perc[e], [this, e](QLineEdit*) {
            SumPercantages(e);
            return true;
        });
    }
    for (int e = 1; e <= 5; ++e)
        m_boxes.Add(m_period[e], [this](QLineEdit* box) { return txtGADT_LostFocus(box); });
    m_boxes.Add(ui->txtGANFANFA, [this](QLineEdit*) { return txtGANFANFA_LostFocus(); });
    // Amounts are never negative: each kind of box says so in its own words.
    for (QLineEdit* box : {ui->txtGAPur, ui->txtGATra, ui->txtGAExtSer, ui->txtGAPay, ui->txtGATax, ui->txtGAEmp,
                           ui->txtGAOthCos, ui->txtGAFinCos, ui->txtGAProDot, ui->txtGADamDot})
        qorFields::RefuseNegative(box, qorMsg::kNegativeCost);
    for (QLineEdit* box : {ui->txtGADAll, ui->txtGAAmort})
        qorFields::RefuseNegative(box, qorMsg::kNegativeAmortisation);
    qorFields::RefuseNegative(ui->txtGANFANFA, qorMsg::kNegativeAsset);
    for (int e = 1; e <= 6; ++e) {
        qorFields::RefuseNegative(m_nfa[e], qorMsg::kNegativeAsset);
        qorFields::RefuseNegative(m_amo[e], qorMsg::kNegativeAmortisation);
    }

    // The total follows every box it adds up (and the terminal payments box,
    // whose change is harmless).
    for (QLineEdit* box : {ui->txtGAPur, ui->txtGATra, ui->txtGAExtSer, ui->txtGAPay, ui->txtGATax, ui->txtGAEmp,
                           ui->txtGAOthCos, ui->txtGAFinCos, ui->txtGAProDot, ui->txtGADamDot, ui->txtGAAmort})
        connect(box, &QLineEdit::textChanged, this, &frmGA::SumCosts);
    for (int e = 1; e <= 6; ++e) {
        connect(m_nfa[e], &QLineEdit::textChanged, this, [this, e] { txtGANFA_Change(e); });
        // A new session checks the assets only once the mouse passed over
        // them.
        m_nfa[e]->setMouseTracking(true);
        m_nfa[e]->installEventFilter(this);
    }

    // A check box set by the form's own code runs its handler too.
    connect(ui->chkGANFARep, &QCheckBox::toggled, this, &frmGA::chkGANFARep_Click);
    connect(ui->chkGADRep, &QCheckBox::toggled, this, &frmGA::chkGADRep_Click);
    // Enter in a box takes the box, then presses OK.
    ui->cmdGAOK->setDefault(true);
    connect(ui->cmdGAOK, &QPushButton::clicked, this, &frmGA::cmdGAOK_Click);
    connect(ui->cmdGACancel, &QPushButton::clicked, this, &frmGA::cmdGACancel_Click);
    connect(ui->cmdGANFAGetRep, &QPushButton::clicked, this, &frmGA::cmdGANFAGetRep_Click);
    connect(ui->cmdGANFADis, &QPushButton::clicked, this, &frmGA::cmdGANFADis_Click);
    connect(ui->cmdGANFADisp2, &QPushButton::clicked, this, &frmGA::cmdGANFADisp2_Click);
    connect(ui->cmdGADamDis, &QPushButton::clicked, this, &frmGA::cmdGADamDis_Click);

    qorFields::SetDisplayOnly(ui->txtGATotal);
    // Numeric boxes show their 0 until the store fills them.
    ui->jexGACPerOther->setRawValue(0);
    ui->jexGANFAPerSum->setRawValue(0);
    for (int e = 1; e <= 6; ++e)
        m_perc[e]->setRawValue(0);
    SetNFAFields(0);
    SetAmoFields(0);
}

frmGA::~frmGA()
{
    delete ui;
}

// --- Activation ----------------------------------------------------------------

void frmGA::Form_Activate()
{
    // Once OK handed over to the cost evaluation, the form only goes.
    if (m_unloading)
        return;
    const QString src = source("Form_Activate()");
    if (!connected())
        return;
    // Back from a tool that cleared the flag (Get Repartition), the form is
    // as the analyst left it: nothing is reloaded.
    const bool reload = m_reload;
    {
        qorFields::FieldBoxes::BusyScope busy(m_boxes);
        for (QLineEdit* box : findChildren<QLineEdit*>()) {
            if (!qobject_cast<jexTxtDbl*>(box) && !modUtility::IsNumber(box->text()))
                box->setText(QStringLiteral("0"));
        }
        // International transmission assets exist only while the international
        // switch has some.
        QVariant switchAssets;
        if (gConn.GetValue(QStringLiteral("SELECT AE_NFA FROM ACCELEMENTS WHERE AE_SESID = ? AND AE_ACCTYPE = 2 "
                                          "AND AE_CELID = 2"),
                           switchAssets, {session()})) {
            if (!switchAssets.isNull())
                lockInternationalTransmission(switchAssets.toDouble() == 0);
        } else {
            qorErrors::LogError(gConn.LastError(), src);
        }
        // The stored period of element 6 is computed on its first save only;
        // from then on it is 10 years.
        if (gConn.Execute(QStringLiteral("UPDATE ACCELEMENTS SET AE_AMORTTIME = 10 WHERE AE_SESID = ? AND "
                                         "AE_ACCTYPE = 2 AND AE_CELID = 6"),
                          {session()}) != 1)
            qorErrors::LogError(gConn.LastError(), src);
        if (reload) {
            // Opened anew by the main window: a repartition received for an
            // earlier opening does not mark this one's dispatch.
            m_repartitionReceived = false;
            PopulateData();
        }
    }
    SetNFAFields(ui->chkGANFARep->isChecked() ? 1 : 0);
    SetAmoFields(ui->chkGADRep->isChecked() ? 1 : 0);
    qorModule::SetHelp(ui->wbGA, QString());
    const QString period = ui->txtGADTAll->text().trimmed();
    if (period.isEmpty() || period == QLatin1String("0"))
        ui->txtGADTAll->setText(QStringLiteral("10"));
    // Opening shows what is stored: the amortisations the analyst typed stay
    // as they are until a figure they are dispatched from changes or
    // Dispatch is pressed.
}

// --- Modes ---------------------------------------------------------------------------

void frmGA::EnableNFAFields(bool enabled)
{
    for (int e = 1; e <= 6; ++e)
        m_nfa[e]->setEnabled(enabled && !(e == 1 && m_intTransLocked));
}

void frmGA::SetNFAFields(int mode)
{
    const bool known = mode == 1;
    const QList<QWidget*> elementControls{
        ui->lblGANFAIntTra, ui->lblGANFAIntSwi, ui->lblGANFANatTra, ui->lblGANFANatSwi,
        ui->lblGANFANetAcc, ui->lblGANFAOther,  ui->labelPerc_1,    ui->labelPerc_2,
        ui->labelPerc_3,    ui->labelPerc_4,    ui->labelPerc_5,    ui->labelPerc_6,
        ui->labelPerc_7,    ui->lblGANFADis,    ui->cmdGANFADisp2,  ui->jexGANFAPerSum};
    for (QWidget* w : elementControls)
        w->setVisible(known);
    for (int e = 1; e <= 6; ++e) {
        m_nfa[e]->setVisible(known);
        m_perc[e]->setVisible(known);
    }
    for (QWidget* w : {static_cast<QWidget*>(ui->lblGANFANFA), static_cast<QWidget*>(ui->txtGANFANFA),
                       static_cast<QWidget*>(ui->cmdGANFADis)})
        w->setVisible(!known);
    // Repartitions come from the server: the button shows only where the
    // server's form is part of the program.
    ui->cmdGANFAGetRep->setVisible(!known && qorForms::IsRegistered(QStringLiteral("frmCat")));
}

void frmGA::SetAmoFields(int mode)
{
    const bool known = mode == 1;
    for (QWidget* w :
         {ui->lblGADIntTra, ui->lblGADIntSwi, ui->lblGADNatTra, ui->lblGADNatSwi, ui->lblGADNetAcc, ui->lblGADOther})
        w->setVisible(known);
    for (int e = 1; e <= 6; ++e)
        m_amo[e]->setVisible(known);
    for (int e = 1; e <= 5; ++e)
        m_period[e]->setVisible(known);
    for (QWidget* w : {static_cast<QWidget*>(ui->lblGADGlobalAmo), static_cast<QWidget*>(ui->cmdGADamDis),
                       static_cast<QWidget*>(ui->txtGADAll), static_cast<QWidget*>(ui->txtGADTAll)})
        w->setVisible(!known);
}

void frmGA::chkGANFARep_Click()
{
    const int value = ui->chkGANFARep->isChecked() ? 1 : 0;
    SetNFAFields(value);
    if (value == 1)
        EnableNFAFields(true);
}

void frmGA::chkGADRep_Click()
{
    SetAmoFields(ui->chkGADRep->isChecked() ? 1 : 0);
}

void frmGA::lockInternationalTransmission(bool locked)
{
    m_intTransLocked = locked;
    QLineEdit* box = m_nfa[1];
    if (locked) {
        qorFields::FieldBoxes::BusyScope busy(m_boxes);
        box->setText(QStringLiteral("0"));
    }
    box->setEnabled(!locked);
    qorFields::SetLockColour(box, locked);
}

void frmGA::setNFADispatchButtons(bool enabled)
{
    ui->cmdGANFADisp2->setEnabled(enabled);
    ui->cmdGANFADis->setEnabled(enabled);
}

// --- Box handlers ----------------------------------------------------------------------

bool frmGA::txtGANFA_LostFocus(int element)
{
    if (!modUtility::CheckControl(m_nfa[element], true))
        return false;
    if (!changedSinceEntry(m_nfa[element]))
        return true;
    SumNFA();
    if (!SaveData())
        return true;
    qorModule::ComputeDistribution(kGeneral);
    PopulateDistrib();
    bool ok = false;
    DispatchAmo(ok);
    return true;
}

bool frmGA::txtGANFANFA_LostFocus()
{
    const bool numeric = modUtility::CheckControl(ui->txtGANFANFA, true);
    const auto global = boxNumbers::NumberOrEmpty(ui->txtGANFANFA);
    // A global figure to dispatch frees the Dispatch buttons, as the totals
    // of the assets and of the percentages do.
    setNFADispatchButtons(numeric && global && *global != 0);
    return numeric;
}

bool frmGA::txtGAD_LostFocus(QLineEdit* box)
{
    // Only a number is saved: a refused check keeps the user in the box.
    if (!modUtility::CheckControl(box, true))
        return false;
    // Tabbing through keeps a depreciation typed since the last sum.
    if (!changedSinceEntry(box))
        return true;
    SumAmo();
    SaveData();
    return true;
}

bool frmGA::txtGADT_LostFocus(QLineEdit* box)
{
    if (!modUtility::CheckControl(box, true))
        return false;
    if (changedSinceEntry(box) && !ui->txtGADAll->text().isEmpty()) {
        bool ok = false;
        RedistributeAmo(ok);
    }
    return true;
}

bool frmGA::changedSinceEntry(const QLineEdit* box) const
{
    const QString before = m_boxes.TextOnEntry(box);
    const QString now = box->text();
    if (before == now)
        return false;
    // The box's own check may have regrouped what was typed: the same number
    // is no change.
    bool wasNumber = false;
    bool isNumber = false;
    const double was = modUtility::ParseNumber(before, &wasNumber);
    const double is = modUtility::ParseNumber(now, &isNumber);
    return !(wasNumber && isNumber && was == is);
}

void frmGA::txtGANFA_Change(int element)
{
    // The form's own loading, a new session before the mouse passed over the
    // boxes, and a text that is no number yet run no check.
    if (m_boxes.Busy() || qorSession::gSessionCreated || m_unloading)
        return;
    if (!modUtility::IsNumber(m_nfa[element]->text()))
        return;
    checkAssets(element, source("txtGANFA_Change()"));
}

bool frmGA::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        for (int e = 1; e <= 6; ++e)
            if (watched == m_nfa[e])
                qorSession::gSessionCreated = false;
    }
    return TalvenForm::eventFilter(watched, event);
}

// --- Asset checks --------------------------------------------------------------------

double frmGA::IsInternationalTraffic()
{
    double sum = 0;
    return assetChecks::Traffic(2, sum, source("IsInternationalTraffic()")) ? sum : 0.0;
}

double frmGA::IsLongDistanceTraffic()
{
    double sum = 0;
    return assetChecks::Traffic(3, sum, source("IsLongDistanceTraffic()")) ? sum : 0.0;
}

bool frmGA::funCheckAssets(long& element)
{
    return checkAssets(int(element), source("funCheckAssets()"));
}

bool frmGA::checkAssets(int element, const QString& src)
{
    if (element != 2 && element != 3)
        return false;
    assetChecks::Subject s;
    s.form = this;
    s.box = m_nfa[element];
    s.boxes = &m_boxes;
    s.accType = 2;
    s.column = QStringLiteral("AE_NFA");
    // Only the international transmission depends on an element here: it
    // has assets only while the international switch has some.
    if (element == 2)
        s.lock = [this](bool locked) { lockInternationalTransmission(locked); };
    s.shown = shown;
    return assetChecks::Check(element, s, src);
}

// --- Buttons ---------------------------------------------------------------------------

void frmGA::cmdGAOK_Click()
{
    const QString src = source("cmdGAOK_Click()");
    for (int element : {2, 3}) {
        const auto value = boxNumbers::NumberOrEmpty(m_nfa[element]);
        if (value && *value == 0 && modUtility::IsNumber(m_nfa[element]->text()) && !checkAssets(element, src))
            return;
    }
    if (!modUtility::CheckFormControls(this)) {
        qorTrans::ShowMessage(qorMsg::kFieldsNotNumbers);
        return;
    }
    if (!SaveData())
        return;
    // The cost evaluation starts from the real periods as just saved.
    if (gConn.Execute(QStringLiteral("UPDATE ACCELEMENTS SET AE_AMORTTIMEREQ = AE_AMORTTIME WHERE AE_SESID = ? AND "
                                     "AE_ACCTYPE = 2 AND AE_CELID BETWEEN 1 AND 5"),
                      {session()}) != 1) {
        qorErrors::LogError(gConn.LastError(), src);
        return;
    }
    if (!qorModule::ComputeDistribution(kGeneral))
        return;
    if (!qorModule::ComputeTotalCost(kGeneral))
        return;
    m_unloading = true;
    // Handed over: the form steps aside before the next one shows.
    hide();
    qorUI::ShowForm(QStringLiteral("frmDISC"), kGeneral, true, {{QStringLiteral("Reload"), true}});
    unloadLater();
}

void frmGA::unloadLater()
{
    // Never deleted under its own handler: the registry lets it go once the
    // click is over.
    QPointer<frmGA> self(this);
    QTimer::singleShot(0, qApp, [self] {
        const QString name = QStringLiteral("frmGA");
        if (self && qorForms::Existing(name) == self)
            qorForms::Unload(name);
    });
}

void frmGA::cmdGACancel_Click()
{
    hide();
}

void frmGA::cmdGANFAGetRep_Click()
{
    // The activation that follows the server form keeps what the other
    // boxes hold.
    m_reload = false;
    qorUI::ShowForm(QStringLiteral("frmCat"), QStringLiteral("REQUEST"), true);
    PopulateDistrib();
}

// The two dispatch buttons of the net fixed assets: the form checked and the
// percentages saved before the spread.
bool frmGA::dispatchNFAFromButton()
{
    if (!modUtility::CheckFormControls(this)) {
        qorTrans::ShowMessage(qorMsg::kFieldsNotNumbers);
        return false;
    }
    if (!SavePerc())
        return false;
    bool ok = false;
    DispatchNFA(ok);
    if (!ok)
        return false;
    // The amortisation follows the assets and percentages it is dispatched
    // by, when there is a global amortisation to dispatch.
    const auto global = boxNumbers::NumberOrEmpty(ui->txtGADAll);
    if (global && *global != 0) {
        bool dispatched = false;
        DispatchAmo(dispatched);
    }
    return true;
}

void frmGA::cmdGANFADis_Click()
{
    if (!dispatchNFAFromButton())
        return;
    ui->chkGANFARep->setChecked(true);
    SetNFAFields(1);
    // Dispatched values are shown, not typed over.
    EnableNFAFields(false);
}

void frmGA::cmdGANFADisp2_Click()
{
    dispatchNFAFromButton();
}

void frmGA::cmdGADamDis_Click()
{
    dispatchAndShowElements();
}
