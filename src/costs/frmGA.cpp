#include "frmGA.h"
#include "ui_frmGA.h"

#include "boxNumbers.h"
#include "cConn.h"
#include "jexTxtDbl.h"
#include "modUtility.h"
#include "modUtilityWidgets.h"
#include "qorDB.h"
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
#include <QLocale>
#include <QPointer>
#include <QSqlQuery>
#include <QTimer>

#include <cmath>

namespace {

const QString kGeneral = QStringLiteral("2");
const QString kN = QStringLiteral("N");

QString source(const char* procedure)
{
    return QStringLiteral("frmGA.") + QLatin1String(procedure);
}

int session()
{
    return qorSession::gSessionID;
}

bool connected()
{
    return gConn.Connected() || gConn.StartConn();
}

// The number a box's text is stored as: rounded to `decimals` as the number
// text rounds; nothing (and no message) for a text that is no number.
std::optional<double> storedNumber(const QString& text, int decimals)
{
    if (!text.trimmed().isEmpty() && !modUtility::IsNumber(text))
        return std::nullopt;
    const QString sql = modUtility::ConvText(text, decimals);
    if (sql.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(sql, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// Amounts, assets and periods are shown whole, grouped.
QString shown(double value)
{
    return modUtility::FormatNumber(value, 0);
}

QString num(int value)
{
    return QString::number(value);
}

void logNotANumber(const QString& what, const QString& src)
{
    qorErrors::LogError(13, QStringLiteral("Type mismatch: ") + what + QStringLiteral(" holds no number"), src);
}

} // namespace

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
    const auto checkOnly = [](QLineEdit* box) { return modUtility::CheckControl(box, true); };
    for (QLineEdit* box : {ui->txtGAPur, ui->txtGATra, ui->txtGAExtSer, ui->txtGAPay, ui->txtGATax, ui->txtGAEmp,
                           ui->txtGAOthCos, ui->txtGAFinCos, ui->txtGAProDot, ui->txtGADAll, ui->txtGADTAll})
        m_boxes.Add(box, checkOnly);
    m_boxes.Add(ui->txtGADamDot, [this](QLineEdit* box) {
        if (!modUtility::CheckControl(box, true))
            return false;
        DamDotChange();
        return true;
    });
    m_boxes.Add(ui->txtGAAmort, [this](QLineEdit* box) {
        if (!modUtility::CheckControl(box, true))
            return false;
        Amort_Incorporel_Change();
        return true;
    });
    m_boxes.Add(ui->jexGACPerOther, [this](QLineEdit*) {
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

    ui->txtGATotal->setFocusPolicy(Qt::ClickFocus);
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
    // Once OK handed over to the cost evaluation, the form only goes: running
    // again would re-dispatch and save the amortisation the costs used.
    if (m_unloading)
        return;
    const QString src = source("Form_Activate()");
    if (!connected())
        return;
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
        if (m_reload) {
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
    bool ok = false;
    RedistributeAmo(ok);
}

// --- Data and persistence ----------------------------------------------------------

void frmGA::PopulateData()
{
    const QString src = source("PopulateData()");
    if (!connected())
        return;
    qorFields::FieldBoxes::BusyScope busy(m_boxes);
    for (int e = 1; e <= 6; ++e) {
        QSqlQuery rs;
        if (!gConn.GetDataset(
                rs, qorDB::QueryParam(qorDB::sqlSelectAccElement, num(session()), kN, kGeneral, kN, num(e), kN))) {
            qorErrors::LogError(gConn.LastError(), src);
            return;
        }
        if (!rs.next()) {
            m_nfa[e]->setText(QStringLiteral("0"));
            m_amo[e]->setText(QStringLiteral("0"));
            if (e <= 5)
                m_period[e]->setText(QStringLiteral("0"));
            continue;
        }
        // Stored rows: both frames show the element boxes.
        ui->chkGANFARep->setChecked(true);
        ui->chkGADRep->setChecked(true);
        m_nfa[e]->setText(shown(rs.value(2).toDouble()));
        m_nfaTexts[e] = m_nfa[e]->text();
        m_amo[e]->setText(shown(rs.value(0).toDouble()));
        if (e <= 5)
            m_period[e]->setText(shown(rs.value(4).toDouble()));
    }

    QSqlQuery cg;
    if (!gConn.GetDataset(cg,
                          QStringLiteral("SELECT CG_STOCK, CG_TRANS, CG_EXTSERVR, CG_EXTSERVTT, CG_TAX, CG_EMPL, "
                                         "CG_OTH, CG_FIN, CG_AMODOT, CG_PROV, CG_PERCSOT, CG_NFA, CG_AMO, "
                                         "CG_AMOTIME, CG_AMORT_INTANGIBLE FROM COGEN WHERE CG_SESID = ?"),
                          {session()})) {
        qorErrors::LogError(gConn.LastError(), src);
        return;
    }
    const bool haveCosts = cg.next();
    for (int k = 1; k <= 15; ++k) {
        if (k == 11)
            ui->jexGACPerOther->setRawValue(haveCosts ? cg.value(10).toDouble() : 0.0);
        else
            FillCosts(haveCosts ? shown(cg.value(k - 1).toDouble()) : QStringLiteral("0"), k);
    }
    SumCosts();
    PopulateDistrib();
}

void frmGA::PopulateDistrib()
{
    const QString src = source("PopulateDistrib()");
    if (!connected())
        return;
    bool haveRow = false;
    for (int e = 1; e <= 6; ++e) {
        QVariant perc;
        if (!gConn.GetValue(QStringLiteral("SELECT ND_PERC FROM NETWDISTRIB WHERE ND_SESID = ? AND ND_ELEMENTID = ?"),
                            perc, {session(), e})) {
            qorErrors::LogError(gConn.LastError(), src);
            return;
        }
        haveRow = !perc.isNull();
        m_perc[e]->setRawValue(haveRow ? perc.toDouble() : 0.0);
    }
    // As element 6 goes, so go the buttons.
    ui->cmdGANFADis->setEnabled(haveRow);
    ui->cmdGADamDis->setEnabled(haveRow);
    SumPercantages(1);
}

std::optional<frmGA::ElementValues> frmGA::FieldValues(int element) const
{
    const auto amort = storedNumber(m_amo[element]->text(), 0);
    const auto nfa = storedNumber(m_nfa[element]->text(), 0);
    if (!amort || !nfa)
        return std::nullopt;
    ElementValues v;
    v.amort = *amort;
    v.nfa = *nfa;
    if (element <= 5) {
        const auto period = storedNumber(m_period[element]->text(), 0);
        if (!period)
            return std::nullopt;
        v.period = *period;
        return v;
    }
    // Element 6 has no period box: a new row takes the period that its
    // tangible amortisation implies for its share of the assets.
    const auto d6 = boxNumbers::NumberOrEmpty(m_amo[6]);
    const auto intangible = boxNumbers::NumberOrEmpty(ui->txtGAAmort);
    const auto global = boxNumbers::NumberOrEmpty(ui->txtGANFANFA);
    if (!d6 || !intangible || !global)
        return std::nullopt;
    const double p = ui->jexGACPerOther->RawValue();
    const double rest = *d6 - *intangible * (100.0 - p) / 100.0;
    v.period = rest == 0 ? 10.0 : modUtility::RoundHalfEven((*global * p / 100.0) / rest, 2);
    if (!std::isfinite(v.period))
        return std::nullopt;
    return v;
}

std::optional<double> frmGA::CostsValues(int index) const
{
    if (index == 11)
        return modUtility::RoundHalfEven(ui->jexGACPerOther->RawValue(), 6);
    if (index < 1 || index > 15)
        return std::nullopt;
    return storedNumber(m_cost[index]->text(), 0);
}

void frmGA::FillCosts(const QString& text, int index)
{
    if (index >= 1 && index <= 15 && index != 11)
        m_cost[index]->setText(text);
}

void frmGA::SumCosts()
{
    double total = 0;
    // The terminal payments are part of the external services.
    for (const QLineEdit* box : {ui->txtGAPur, ui->txtGATra, ui->txtGAExtSer, ui->txtGATax, ui->txtGAEmp,
                                 ui->txtGAOthCos, ui->txtGAFinCos, ui->txtGADamDot, ui->txtGAAmort, ui->txtGAProDot}) {
        bool ok = false;
        const double v = modUtility::ParseNumber(box->text(), &ok);
        if (ok)
            total += v;
    }
    ui->txtGATotal->setText(shown(total));
}

bool frmGA::SaveData()
{
    const QString src = source("SaveData()");
    if (!connected())
        return false;
    // Every value first: a box that holds no number writes nothing at all.
    std::array<ElementValues, 7> elements{};
    std::array<double, 16> costs{};
    bool valid = true;
    for (int e = 1; e <= 6; ++e) {
        if (const auto v = FieldValues(e))
            elements[e] = *v;
        else
            valid = false;
    }
    for (int k = 1; k <= 15; ++k) {
        if (const auto c = CostsValues(k))
            costs[k] = *c;
        else
            valid = false;
    }
    if (!valid) {
        qorTrans::ShowMessage(qorMsg::kNotANumber);
        logNotANumber(QStringLiteral("a box"), src);
        return false;
    }

    const int repartitionBefore = qorSession::gRepartition;
    cTransaction tx;
    const auto refused = [&] {
        const ErrInfo err = gConn.LastError();
        tx.Rollback();
        qorSession::gRepartition = repartitionBefore;
        qorErrors::LogError(err, src);
        return false;
    };
    bool changedByHand = false;
    for (int e = 1; e <= 6; ++e) {
        const ElementValues& v = elements[e];
        QVariant exists;
        if (!gConn.GetValue(QStringLiteral("SELECT 1 FROM ACCELEMENTS WHERE AE_SESID = ? AND AE_ACCTYPE = 2 AND "
                                           "AE_CELID = ?"),
                            exists, {session(), e}))
            return refused();
        int ran;
        if (exists.isNull())
            ran = gConn.Execute(QStringLiteral("INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_AMORT,AE_NFA,"
                                               "AE_AMORTTIME) VALUES (?,2,?,?,?,?)"),
                                {session(), e, v.amort, v.nfa, v.period});
        else if (e <= 5)
            ran = gConn.Execute(QStringLiteral("UPDATE ACCELEMENTS SET AE_AMORT = ?, AE_NFA = ?, AE_AMORTTIME = ? "
                                               "WHERE AE_SESID = ? AND AE_ACCTYPE = 2 AND AE_CELID = ?"),
                                {v.amort, v.nfa, v.period, session(), e});
        else
            ran = gConn.Execute(QStringLiteral("UPDATE ACCELEMENTS SET AE_AMORT = ?, AE_NFA = ? "
                                               "WHERE AE_SESID = ? AND AE_ACCTYPE = 2 AND AE_CELID = ?"),
                                {v.amort, v.nfa, session(), e});
        if (ran != 1)
            return refused();
        if (storedNumber(m_nfaTexts[e], 0).value_or(0.0) != v.nfa)
            changedByHand = true;
    }
    // Assets typed by hand are no longer those of a received repartition.
    if (changedByHand) {
        qorSession::setRepartition(0);
        if (gConn.LastFailed())
            return refused();
    }
    if (gConn.Execute(QStringLiteral("DELETE FROM COGEN WHERE CG_SESID = ?"), {session()}) != 1)
        return refused();
    QVariantList values{session()};
    for (int k = 1; k <= 15; ++k)
        values << costs[k];
    if (gConn.Execute(QStringLiteral("INSERT INTO COGEN (CG_SESID, CG_STOCK, CG_TRANS, CG_EXTSERVR, CG_EXTSERVTT, "
                                     "CG_TAX, CG_EMPL, CG_OTH, CG_FIN, CG_AMODOT, CG_PROV, CG_PERCSOT, CG_NFA, CG_AMO, "
                                     "CG_AMOTIME, CG_AMORT_INTANGIBLE) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                      values) != 1)
        return refused();
    if (!tx.Commit())
        return refused();
    PopulateData();
    return true;
}

bool frmGA::SavePerc()
{
    const QString src = source("SavePerc()");
    if (!connected())
        return false;
    cTransaction tx;
    bool ran = gConn.Execute(qorDB::QueryParam(qorDB::sqlDeleteNetwDistrib, num(session()), kN)) == 1;
    for (int e = 1; ran && e <= 6; ++e)
        ran = gConn.Execute(qorDB::QueryParam(qorDB::sqlInsertNetwDistrib, num(session()), kN, num(e), kN,
                                              m_perc[e]->DbValue(), kN)) == 1;
    if (ran && tx.Commit())
        return true;
    const ErrInfo err = gConn.LastError();
    tx.Rollback();
    qorErrors::LogError(err, src);
    return false;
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

// --- Dispatch ------------------------------------------------------------------------

void frmGA::DispatchNFA(bool& ok)
{
    ok = false;
    const QString src = source("DispatchNFA()");
    QList<double> distribution;
    if (!qorModule::ReadDistribution(distribution))
        return;
    const auto global = boxNumbers::NumberOrEmpty(ui->txtGANFANFA);
    if (!global) {
        logNotANumber(QStringLiteral("txtGANFANFA"), src);
        return;
    }
    const QList<double> parts = modUtility::DistributeValue(*global, distribution, 0);
    if (parts.size() != 6) {
        qorErrors::LogError(9, QStringLiteral("Subscript out of range: the assets were not dispatched"), src);
        return;
    }
    for (int e = 1; e <= 6; ++e) {
        m_nfa[e]->setText(shown(parts.at(e - 1)));
        // Dispatched values are no hand edit.
        m_nfaTexts[e] = m_nfa[e]->text();
    }
    if (m_repartitionReceived)
        qorSession::setRepartition(1);
    ok = true;
}

void frmGA::DispatchAmo(bool& ok)
{
    ok = false;
    const QString src = source("DispatchAmo()");
    QList<double> distribution;
    if (!qorModule::ReadDistribution(distribution))
        return;
    const auto global = boxNumbers::NumberOrEmpty(ui->txtGADAll);
    const auto intangible = boxNumbers::NumberOrEmpty(ui->txtGAAmort);
    if (!global || !intangible) {
        logNotANumber(!global ? QStringLiteral("txtGADAll") : QStringLiteral("txtGAAmort"), src);
        return;
    }
    const QList<double> parts = modUtility::DistributeValue(*global, distribution, 0);
    if (parts.size() != 6) {
        qorErrors::LogError(9, QStringLiteral("Subscript out of range: the amortisation was not dispatched"), src);
        return;
    }
    const double share = (100.0 - ui->jexGACPerOther->RawValue()) / 100.0;
    for (int e = 1; e <= 5; ++e) {
        m_amo[e]->setText(shown(parts.at(e - 1)));
        if (boxNumbers::NumberOrEmpty(m_period[e]) == 1.0)
            m_period[e]->setText(ui->txtGADTAll->text());
    }
    // Element 6 carries the intangible amortisation.
    m_amo[6]->setText(shown(parts.at(5) + *intangible * share));
    ok = true;
    SaveData();
    bool redistributed = false;
    RedistributeAmo(redistributed);
}

void frmGA::RedistributeAmo(bool& ok)
{
    ok = false;
    const QString src = source("RedistributeAmo()");
    if (!connected())
        return;
    QList<double> b;
    if (!qorModule::ReadDistribution(b))
        return;
    QVariant otherAssets;
    if (!gConn.GetValue(QStringLiteral("SELECT AE_NFA FROM ACCELEMENTS WHERE AE_SESID = ? AND AE_ACCTYPE = 2 AND "
                                       "AE_CELID = 6"),
                        otherAssets, {session()})) {
        qorErrors::LogError(gConn.LastError(), src);
        return;
    }
    if (otherAssets.isNull()) {
        qorErrors::LogError(3021, QStringLiteral("No current record: the session has no row for element 6"), src);
        return;
    }
    const double n6 = otherAssets.toDouble();
    const auto depreciation = boxNumbers::NumberOrEmpty(ui->txtGADamDot);
    const auto global = boxNumbers::NumberOrEmpty(ui->txtGADAll);
    if (!depreciation || !global) {
        logNotANumber(!depreciation ? QStringLiteral("txtGADamDot") : QStringLiteral("txtGADAll"), src);
        return;
    }
    // Periods of elements 1 to 5; one of 0 or below counts (and is shown) as 10.
    std::array<double, 6> period{};
    std::array<bool, 6> defaulted{};
    for (int e = 1; e <= 5; ++e) {
        const auto t = boxNumbers::NumberOrEmpty(m_period[e]);
        if (!t) {
            logNotANumber(QStringLiteral("txtGADT"), src);
            return;
        }
        defaulted[e] = *t <= 0;
        period[e] = defaulted[e] ? 10.0 : *t;
    }
    // Weights: asset share over period. Element 6 has the period its assets
    // imply for the depreciation, or 8 years.
    std::array<double, 7> w{};
    for (int e = 1; e <= 5; ++e)
        w[e] = b.at(e - 1) / period[e];
    const bool implied = n6 * *depreciation * b.at(5) != 0;
    w[6] = implied ? b.at(5) / (n6 / (b.at(5) * *depreciation / 100.0)) : b.at(5) / 8.0;
    double total = 0;
    for (int e = 1; e <= 6; ++e)
        total += w[e];
    if (total == 0 || !std::isfinite(total)) {
        qorErrors::LogError(11, QStringLiteral("Division by zero: the weights of the elements add up to 0"), src);
        return;
    }
    QList<double> c;
    for (int e = 1; e <= 5; ++e)
        c << (period[e] * total != 0 ? (1.0 / period[e]) * b.at(e - 1) / total * 100.0 : 0.0);
    c << w[6] / total * 100.0;

    QList<double> parts;
    if (*global != 0) {
        parts = modUtility::DistributeValue(*global, c, 0);
        if (parts.size() != 6) {
            qorErrors::LogError(9, QStringLiteral("Subscript out of range: the amortisation was not redistributed"),
                                src);
            return;
        }
    }
    const auto intangible = CostsValues(15);
    if (!intangible) {
        logNotANumber(QStringLiteral("txtGAAmort"), src);
        return;
    }
    for (int e = 1; e <= 5; ++e)
        if (defaulted[e])
            m_period[e]->setText(QStringLiteral("10"));
    if (*global == 0)
        return;
    for (int e = 1; e <= 5; ++e)
        m_amo[e]->setText(shown(parts.at(e - 1)));
    const double share = (100.0 - ui->jexGACPerOther->RawValue()) / 100.0;
    m_amo[6]->setText(shown(parts.at(5) + *intangible * share));
    ok = true;
    SaveData();
}

// --- Totals and balancing -----------------------------------------------------------

void frmGA::SumNFA()
{
    double total = 0;
    for (int e = 1; e <= 6; ++e) {
        bool ok = false;
        const double v = modUtility::ParseNumber(m_nfa[e]->text(), &ok);
        if (ok)
            total += v;
    }
    ui->txtGANFANFA->setText(shown(total));
    setNFADispatchButtons(total != 0);
}

void frmGA::SumAmo()
{
    const QString src = source("SumAmo()");
    const double share = (100.0 - ui->jexGACPerOther->RawValue()) / 100.0;
    const auto intangible = boxNumbers::NumberOrEmpty(ui->txtGAAmort);
    if (!intangible) {
        logNotANumber(QStringLiteral("txtGAAmort"), src);
        return;
    }
    if (share == 0) {
        qorErrors::LogError(11, QStringLiteral("Division by zero: all costs belong to other services"), src);
        return;
    }
    double total = 0;
    for (int e = 1; e <= 6; ++e) {
        bool ok = false;
        const double v = modUtility::ParseNumber(m_amo[e]->text(), &ok);
        if (ok)
            total += v;
    }
    const double telephone = total - *intangible * share;
    ui->txtGADamDot->setText(shown(telephone / share));
    ui->txtGADAll->setText(shown(telephone));
}

void frmGA::SumPercantages(int index)
{
    if (index < 1 || index > 6)
        return;
    double sum = 0;
    for (int e = 1; e <= 6; ++e)
        sum += m_perc[e]->RawValue();
    // The noise of adding binary fractions is no difference.
    const double d = modUtility::RoundHalfEven(sum - 100.0, 8);
    double other = m_perc[6]->RawValue();
    double edited = m_perc[index]->RawValue();
    if (d > 0 && other >= d) {
        other -= d;
    } else if (d > 0) {
        // Element 6 cannot give enough: the edited element gives the rest,
        // down to 0.
        edited = std::max(0.0, edited - (d - other));
        other = 0;
    } else if (d < 0) {
        other -= d;
    }
    m_perc[6]->setRawValue(other);
    m_perc[index]->setRawValue(edited);
    const auto global = boxNumbers::NumberOrEmpty(ui->txtGANFANFA);
    setNFADispatchButtons(modUtility::IsNumber(ui->txtGANFANFA->text()) && global && *global != 0);
    double newSum = 0;
    for (int e = 1; e <= 6; ++e)
        newSum += m_perc[e]->RawValue();
    ui->jexGANFAPerSum->setRawValue(newSum);
}

void frmGA::DamDotChange()
{
    const QString depreciation = ui->txtGADamDot->text();
    if (!modUtility::IsNumber(depreciation)) {
        qorTrans::ShowMessage(qorMsg::kNotANumber);
        return;
    }
    const double share = (100.0 - ui->jexGACPerOther->RawValue()) / 100.0;
    ui->txtGADAll->setText(shown(modUtility::ParseNumber(depreciation) * share));
    bool ok = false;
    DispatchAmo(ok);
    if (!ok)
        return;
    ui->chkGADRep->setChecked(true);
    SetAmoFields(1);
    bool redistributed = false;
    RedistributeAmo(redistributed);
}

void frmGA::Amort_Incorporel_Change()
{
    if (!modUtility::IsNumber(ui->txtGAAmort->text()))
        return;
    if (!modUtility::IsNumber(ui->txtGADamDot->text())) {
        logNotANumber(QStringLiteral("txtGADamDot"), source("Amort_Incorporel_Change()"));
        return;
    }
    DamDotChange();
}

// --- Box handlers ----------------------------------------------------------------------

bool frmGA::txtGANFA_LostFocus(int element)
{
    if (!modUtility::CheckControl(m_nfa[element], true))
        return false;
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
    SumAmo();
    SaveData();
    return true;
}

bool frmGA::txtGADT_LostFocus(QLineEdit* box)
{
    if (!modUtility::CheckControl(box, true))
        return false;
    if (!ui->txtGADAll->text().isEmpty()) {
        bool ok = false;
        RedistributeAmo(ok);
    }
    return true;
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
    if (connected())
        qorModule::InternationalTraffic(session(), qorSession::gTrafficMethod, sum, source("IsInternationalTraffic()"));
    return sum;
}

double frmGA::IsLongDistanceTraffic()
{
    double sum = 0;
    if (connected())
        qorModule::LongDistanceTraffic(session(), qorSession::gTrafficMethod, sum, source("IsLongDistanceTraffic()"));
    return sum;
}

bool frmGA::funCheckAssets(long& element)
{
    return checkAssets(int(element), source("funCheckAssets()"));
}

bool frmGA::checkAssets(int element, const QString& src)
{
    if (element != 2 && element != 3)
        return false;
    if (!connected())
        return false;
    const bool international = element == 2;
    QLineEdit* box = m_nfa[element];
    QVariant stored;
    if (!gConn.GetValue(QStringLiteral("SELECT AE_NFA FROM ACCELEMENTS WHERE AE_SESID = ? AND AE_ACCTYPE = 2 AND "
                                       "AE_CELID = ?"),
                        stored, {session(), element})) {
        qorErrors::LogError(gConn.LastError(), src);
        return false;
    }
    const auto value = boxNumbers::NumberOrEmpty(box);
    const bool noAssets = value && *value == 0 && modUtility::IsNumber(box->text());
    if (!noAssets) {
        if (international && !stored.isNull())
            lockInternationalTransmission(false);
        return true;
    }
    double traffic = 0;
    const bool read = international
                          ? qorModule::InternationalTraffic(session(), qorSession::gTrafficMethod, traffic, src)
                          : qorModule::LongDistanceTraffic(session(), qorSession::gTrafficMethod, traffic, src);
    if (!read)
        return false;
    if (traffic == 0) {
        if (international && !stored.isNull())
            lockInternationalTransmission(true);
        return true;
    }
    if (!stored.isNull()) {
        // The stored assets come back; restoring them is no new edit.
        qorFields::FieldBoxes::BusyScope busy(m_boxes);
        box->setText(shown(stored.toDouble()));
    }
    const long message = international ? qorMsg::kNoInternationalAssets : qorMsg::kNoNationalTransmissionAssets;
    if (qorUI::AskYesNo(qorTrans::GetMessage(message), qorUI::AppTitle(), true)) {
        hide();
        qorUI::MainWindow().Return_to_traffic();
    }
    return false;
}

// --- Buttons ---------------------------------------------------------------------------

void frmGA::cmdGAOK_Click()
{
    const QString src = source("cmdGAOK_Click()");
    // What the box being typed in holds is taken (and saved) first.
    if (!m_boxes.LeaveEntered())
        return;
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
    qorUI::ShowForm(QStringLiteral("frmDISC"), kGeneral, true, {{QStringLiteral("Reload"), true}});
    unloadLater();
}

void frmGA::unloadLater()
{
    hide();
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

// The two dispatch buttons of the net fixed assets: the box being typed in is
// taken, the form checked and the percentages saved before the spread.
bool frmGA::dispatchNFAFromButton()
{
    if (!m_boxes.LeaveEntered())
        return false;
    if (!modUtility::CheckFormControls(this)) {
        qorTrans::ShowMessage(qorMsg::kFieldsNotNumbers);
        return false;
    }
    if (!SavePerc())
        return false;
    bool ok = false;
    DispatchNFA(ok);
    return ok;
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
    if (!m_boxes.LeaveEntered())
        return;
    bool ok = false;
    DispatchAmo(ok);
    if (!ok)
        return;
    ui->chkGADRep->setChecked(true);
    SetAmoFields(1);
}
