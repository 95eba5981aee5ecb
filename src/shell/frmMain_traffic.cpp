// frmMain: the traffic tab. The sixteen traffic boxes of the session's
// method, saved as they are left; the three percentages; Validate, Grab,
// Equivalent traffic and Generate Report.

#include "qorMessages.h"
#include "frmMain.h"
#include "ui_frmMain.h"

#include "cConn.h"
#include "jexTxtDbl.h"
#include "modUtility.h"
#include "modUtilityWidgets.h"
#include "qorDB.h"
#include "qorErrors.h"
#include "qorFieldBoxes.h"
#include "qorModule.h"
#include "qorModule_loaders.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorTrans.h"

#include <QLabel>

void frmMain::setUpTrafficTab()
{
    int perc = 1;
    for (QLabel* l : {ui->labelPerc_1, ui->labelPerc_2, ui->labelPerc_3}) {
        l->setObjectName(QStringLiteral("labelPerc"));
        l->setProperty("index", perc++);
    }

    // The traffic boxes by service id.
    QLineEdit* traffic[] = {ui->txtTEUrban,     ui->txtTEInterurban, ui->txtTEInterOut,  ui->txtTEInterIn,
                            ui->txtTESubRegOut, ui->txtTESubRegIn,   ui->txtTETransitII, ui->txtTETransitIS,
                            ui->txtTETransitSI, ui->txtTETransitSS,  ui->txtTENatInSin,  ui->txtTENatInDouble,
                            ui->txtTENatOut,    ui->txtTENat2Nat,    ui->txtTEInt2Nat,   ui->txtTENat2Int};
    // Each box is stored as it is left, with the entry check of every
    // amount box; there is no form check behind them, so a refused entry
    // also gets the box's last value back.
    m_trafficBoxes = new qorFields::FieldBoxes(this);
    m_trafficBoxes->SetValueBack(true);
    for (int i = 0; i < 16; ++i) {
        m_trafficService.insert(traffic[i], i + 1);
        m_trafficBoxes->Add(traffic[i], [this](QLineEdit* box) { return trafficBoxLeft(box); });
        qorFields::RefuseNegative(traffic[i], qorMsg::kNegativeTrafficAmount);
    }
    // The percentages check their range themselves and are stored as they
    // are left; a refused one stays for the user to mend.
    auto* percentages = new qorFields::FieldBoxes(this);
    for (jexTxtDbl* box : {ui->jexTEPercUrb, ui->jexTEPercDbl, ui->jexTEPercProv})
        percentages->Add(box, [this](QLineEdit* b) {
            percentageBoxLeft(static_cast<jexTxtDbl*>(b));
            return true;
        });

    connect(ui->cmdTEValidate, &QPushButton::clicked, this, &frmMain::cmdTEValidate_Click);
    connect(ui->cmdTEGrab, &QPushButton::clicked, this, &frmMain::cmdTEGrab_Click);
    connect(ui->cmdTEEqTraf, &QPushButton::clicked, this, &frmMain::cmdTEEqTraf_Click);
    connect(ui->cmdTEGenRep, &QPushButton::clicked, this, &frmMain::cmdTEGenRep_Click);
}

void frmMain::MethodChange(int method)
{
    ui->cmdTEGrab->setEnabled(method != 0);
    ui->cmdTEValidate->setEnabled(method != 0);
    ui->txtTEMethod->setText(qorTrans::GetTermValue(gConn, qorModule::gLangID, QStringLiteral("txtMethod"), method));
    m_unsaved.clear();
    qorModule::PopulateTraffic(QString::number(method));
    SetEnabled(method);
    // Grab opens the form of the method.
    UpdateMenus();
}

void frmMain::SetEnabled(int method)
{
    for (auto it = m_trafficService.cbegin(); it != m_trafficService.cend(); ++it) {
        auto* box = static_cast<QLineEdit*>(it.key());
        const bool urban = it.value() <= 2;
        box->setEnabled(urban ? method == 0 : (method == 0 || method == 3));
    }
}

QLineEdit* frmMain::TrafficBox(int service) const
{
    for (auto it = m_trafficService.cbegin(); it != m_trafficService.cend(); ++it)
        if (it.value() == service)
            return static_cast<QLineEdit*>(it.key());
    return nullptr;
}

bool frmMain::trafficBoxLeft(QLineEdit* box)
{
    // What cannot be stored is refused (the box's message, its last value
    // back); the check also shows the number grouped, whole.
    if (!modUtility::CheckControl(box, true))
        return false;
    // A text that could not be saved is tried again at every leave, so the
    // box never silently shows what is not stored.
    if (box->text() != m_trafficBoxes->TextOnEntry(box) || m_unsaved.contains(box))
        SaveField(box, m_trafficService.value(box));
    return true;
}

bool frmMain::SaveField(QLineEdit* box, int service)
{
    using namespace qorSession;
    bool ok = false;
    const double value = modUtility::ParseNumber(box->text(), &ok);
    // The box's entry check took its text as a number before it is stored.
    if (!ok) {
        m_unsaved.insert(box);
        return false;
    }
    const double amount = modUtility::RoundHalfEven(value, 0);
    const int method = gTrafficMethod;
    {
        // The old row goes only together with the new one.
        cTransaction tx;
        const QString del = qorDB::QueryParam(qorDB::sqlDeleteTrafficVolume, QString::number(gSessionID),
                                              QStringLiteral("N"), QString::number(method), QStringLiteral("N")) +
                            QStringLiteral(" AND TV_SERVID  = ") + QString::number(service);
        const QString ins = qorDB::QueryParam(qorDB::sqlInsertTrafficVolume, QString::number(gSessionID),
                                              QStringLiteral("N"), QString::number(method), QStringLiteral("N"),
                                              QString::number(service), QStringLiteral("N")) +
                            QStringLiteral("?,0)");
        if (!tx.IsActive() || !gConn.Execute(del) || !gConn.Execute(ins, {amount}) || !tx.Commit()) {
            qorErrors::LogError(gConn.LastError(), source("SaveField"));
            m_unsaved.insert(box);
            return false;
        }
    }
    m_unsaved.remove(box);
    if (method == 0)
        setValidUC(0);
    qorModule::ComputeEquivalentTraffic(method, service);
    if (service == 11 || service == 12)
        qorModule::ComputeEquivalentTraffic(method, 13);
    if (gStatus < 1) {
        QVariant n;
        if (!gConn.GetValue(QStringLiteral("SELECT COUNT(*) FROM TRAFFICVOLUME WHERE TV_SESID = ? AND TV_METHOD = ?"),
                            n, {gSessionID, method})) {
            qorErrors::LogError(gConn.LastError(), source("SaveField"));
            return true;
        }
        if (n.toInt() == 16)
            setStatus(1);
    }
    return true;
}

void frmMain::percentageBoxLeft(jexTxtDbl* box)
{
    using namespace qorSession;
    const QString value = box->DbValue();
    if (box == ui->jexTEPercUrb) {
        setPercUrb(value);
        qorModule::ComputeEquivalentTraffic(-1, 1);
    } else if (box == ui->jexTEPercDbl) {
        setPercDblTran(value);
    } else if (box == ui->jexTEPercProv) {
        setPercProv(value);
        qorModule::ComputeEquivalentTraffic(-1, -1);
    }
}

void frmMain::cmdTEValidate_Click()
{
    using namespace qorSession;
    const int method = gTrafficMethod;
    // Copying the validated set onto itself would only delete it.
    if (method == 0)
        return;
    {
        cTransaction tx;
        const QString del = qorDB::QueryParam(qorDB::sqlDeleteTrafficVolume, QString::number(gSessionID),
                                              QStringLiteral("N"), QStringLiteral("0"), QStringLiteral("N"));
        const QString copy =
            QStringLiteral("INSERT INTO TRAFFICVOLUME(TV_SESID,TV_METHOD,TV_SERVID,TV_AMOUNT,TV_AMOUNT_EQ) "
                           " SELECT TV_SESID,0,TV_SERVID,TV_AMOUNT,TV_AMOUNT_EQ FROM TRAFFICVOLUME WHERE TV_SESID = ? "
                           "AND TV_METHOD = ?");
        if (!tx.IsActive() || !gConn.Execute(del) || !gConn.Execute(copy, {gSessionID, method}) || !tx.Commit()) {
            qorErrors::LogError(gConn.LastError(), source("cmdTEValidate_Click"));
            return;
        }
    }
    setValidUC(0);
    setTraffic(0);
    MethodChange(0);
}

QString frmMain::grabForm()
{
    switch (qorSession::gTrafficMethod) {
    case 1:
        return QStringLiteral("frmTA");
    case 2:
        return QStringLiteral("frmERL");
    case 3:
        return QStringLiteral("frmCD");
    default:
        return QString();
    }
}

void frmMain::cmdTEGrab_Click()
{
    const QString form = grabForm();
    if (form.isEmpty())
        return;
    // The commercial data form loads the session's figures before it shows.
    if (qorSession::gTrafficMethod == 3) {
        if (QWidget* cd = qorForms::Form(form))
            qorForms::Invoke(cd, "PopulateData");
    }
    qorUI::ShowForm(form);
}

void frmMain::cmdTEEqTraf_Click()
{
    qorUI::ShowForm(QStringLiteral("frmEQ"));
}

void frmMain::cmdTEGenRep_Click()
{
    qorUI::ShowForm(QStringLiteral("TrafficReport"));
}
