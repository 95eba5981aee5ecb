#include "frmCI.h"
#include "ui_frmCI.h"

#include "jexTxtDbl.h"
#include "modelMessages.h"
#include "modUtility.h"
#include "qorFieldBoxes.h"
#include "qorModule.h"
#include "qorModule_support.h"
#include "qorSession.h"
#include "qorTrans.h"
#include "qorUI.h"

#include <QLineEdit>

using namespace qorModel;

namespace {

template <class T, std::size_t N>
void takeArray(QWidget* form, const QString& name, std::array<T*, N>& out, int first, int last)
{
    QList<QWidget*> widgets;
    for (int i = first; i <= last; ++i) {
        out[i] = form->findChild<T*>(QStringLiteral("%1_%2").arg(name).arg(i));
        widgets << out[i];
    }
    qorForms::MakeArray(name, widgets, first);
}

QString whole(double value)
{
    return modUtility::FormatNumber(value, 0);
}

} // namespace

frmCI::frmCI(QWidget* parent) : TalvenForm(parent), ui(std::make_unique<Ui::frmCI>())
{
    ui->setupUi(this);
    takeArray(this, QStringLiteral("txtCITimeReq"), m_timeReq, 1, 5);
    takeArray(this, QStringLiteral("txtCITime"), m_time, 1, 5);
    takeArray(this, QStringLiteral("txtCIAmm"), m_amm, 1, 6);
    takeArray(this, QStringLiteral("txtCIAdj"), m_adj, 1, 5);
    takeArray(this, QStringLiteral("txtCIRM"), m_rm, 1, 5);
    takeArray(this, QStringLiteral("txtCITotal"), m_total, 1, 5);
    takeArray(this, QStringLiteral("jexCIAAGR"), m_aagr, 1, 5);
    std::array<QWidget*, 6> perc{};
    takeArray(this, QStringLiteral("labelPerc"), perc, 1, 5);

    // Every figure is for reading only, and looks it: the locked boxes'
    // colour; the growth rates, the one thing the analyst may change here,
    // stay white.
    for (QLineEdit* box : findChildren<QLineEdit*>()) {
        if (!qobject_cast<jexTxtDbl*>(box))
            qorFields::SetDisplayOnly(box);
    }

    m_boxes = new qorFields::FieldBoxes(this);
    for (int e = 1; e <= 5; ++e) {
        jexTxtDbl* box = m_aagr[e];
        box->setPrecision(2);
        box->setBehavior(QStringLiteral("2P-"));
        box->setMessage(QStringLiteral("Enter number"));
        m_boxes->Add(box, [this, e](QLineEdit*) {
            jexCIAAGR_LostFocus(e);
            return true;
        });
    }
    connect(ui->cmdCIOK, &QPushButton::clicked, this, &frmCI::cmdCIOK_Click);
}

frmCI::~frmCI() = default;

void frmCI::Form_Activate()
{
    CenterForm();
    PopulateData();
}

QWidget* frmCI::EntryFocus() const
{
    return ui->cmdCIOK;
}

void frmCI::clearFigures()
{
    for (int e = 1; e <= 5; ++e) {
        for (QLineEdit* box : {m_timeReq[e], m_time[e], m_adj[e], m_rm[e], m_total[e]})
            box->clear();
        m_aagr[e]->setRawValue(0);
        m_aagr[e]->clear();
        m_storedAagr[e] = 0;
        m_hasRow[e] = false;
    }
    for (int e = 1; e <= 6; ++e)
        m_amm[e]->clear();
    for (QLineEdit* box : {ui->txtCIAmmT, ui->txtCIAdjT, ui->txtCIRMT, ui->txtCITotalT, ui->txtCINFA})
        box->clear();
}

void frmCI::PopulateData()
{
    // Loading the boxes is not the user leaving them.
    qorFields::FieldBoxes::BusyScope busy(*m_boxes);
    // An element without a row shows nothing rather than the figures of an
    // earlier display (another session, the other accountancy).
    clearFigures();
    Guarded(QStringLiteral("frmCI.PopulateData()"), [&] {
        const int type = qorModel::AccType(m_accType);
        const int sid = qorSession::gSessionID;
        struct Figures {
            bool present = false;
            double amortAdj = 0, curCostAdj = 0, running = 0, growth = 0, time = 0, timeReq = 0;
        };
        std::array<Figures, 7> f{};
        ForEachKeyedRow(QStringLiteral("SELECT AE_CELID,AE_AMORTADJ,AE_AMOCURCADJ,AE_MARUCST,AE_AAGR,AE_AMORTTIME,"
                                       "AE_AMORTTIMEREQ FROM ACCELEMENTS WHERE AE_SESID = ? AND AE_ACCTYPE = ? "
                                       "AND AE_CELID BETWEEN 1 AND 6"),
                        {sid, type}, 6, QStringLiteral("accounting row of element"), [&](int e, const Row& row) {
                            f[e].present = true;
                            f[e].amortAdj = Num(row.at(1));
                            if (e == 6)
                                return;
                            f[e].curCostAdj = Num(row.at(2));
                            f[e].running = Num(row.at(3));
                            f[e].growth = Num(row.at(4));
                            f[e].time = Num(row.at(5));
                            f[e].timeReq = Num(row.at(6));
                        });
        const auto nfa = SelectRow(QStringLiteral("SELECT SUM(AE_NFA+AE_AMORT-AE_AMORTADJ) FROM ACCELEMENTS "
                                                  "WHERE AE_SESID = ? AND AE_ACCTYPE = ? AND AE_CELID < 7"),
                                   {sid, type});

        // Totals over elements 1 to 5: element 6 is shown apart.
        double amm = 0, adj = 0, rm = 0, total = 0;
        for (int e = 1; e <= 5; ++e) {
            if (!f[e].present)
                continue;
            const double t = f[e].amortAdj + f[e].curCostAdj + f[e].running;
            amm += f[e].amortAdj;
            adj += f[e].curCostAdj;
            rm += f[e].running;
            total += t;
            m_amm[e]->setText(whole(f[e].amortAdj));
            m_adj[e]->setText(whole(f[e].curCostAdj));
            m_rm[e]->setText(whole(f[e].running));
            m_total[e]->setText(whole(t));
            m_aagr[e]->setRawValue(f[e].growth);
            m_storedAagr[e] = f[e].growth;
            m_hasRow[e] = true;
            m_time[e]->setText(whole(f[e].time));
            m_timeReq[e]->setText(whole(f[e].timeReq));
        }
        if (f[6].present)
            m_amm[6]->setText(whole(f[6].amortAdj));
        if (nfa && !nfa->at(0).isNull())
            ui->txtCINFA->setText(whole(Num(nfa->at(0))));
        ui->txtCIAmmT->setText(whole(amm));
        ui->txtCIAdjT->setText(whole(adj));
        ui->txtCIRMT->setText(whole(rm));
        ui->txtCITotalT->setText(whole(total));
        return true;
    });
    // A rate can only be given to an element that has its accounting row;
    // the other boxes are locked as the figures are.
    for (int e = 1; e <= 5; ++e)
        qorFields::SetDisplayOnly(m_aagr[e], !m_hasRow[e]);
}

void frmCI::jexCIAAGR_LostFocus(int element)
{
    // Leaving the box without changing the rate changes nothing; the box of
    // an element without its row takes no rate.
    if (!m_hasRow[element] || m_aagr[element]->RawValue() == m_storedAagr[element])
        return;
    RecomputeCCA(element);
}

bool frmCI::RecomputeCCA(int element)
{
    bool adjusted = false;
    Guarded(QStringLiteral("frmCI.RecomputeCCA()"), [&] {
        const int type = qorModel::AccType(m_accType);
        Transaction tx;
        Exec(
            QStringLiteral("UPDATE ACCELEMENTS SET AE_AAGR = ? WHERE AE_CELID = ? AND AE_SESID = ? AND AE_ACCTYPE = ?"),
            {m_aagr[element]->RawValue(), element, qorSession::gSessionID, type});
        // The adjustment says itself why it failed (messages 1029, 1033);
        // the rate it could not be applied to is not kept.
        adjusted = qorModule::AdjustCurrentCost(m_accType, element);
        if (!adjusted) {
            tx.Rollback();
            return false;
        }
        tx.Commit();
        return true;
    });
    // The element's figures, its total and the column totals as stored; the
    // old rate again after a failure.
    PopulateData();
    return adjusted;
}

void frmCI::cmdCIOK_Click()
{
    if (!qorModule::ComputeOVNetCosts(m_accType))
        return;
    if (!qorModule::ComputeCapitalCosts(m_accType))
        return;
    accept();
    bool wireless = false;
    const bool read = Guarded(QStringLiteral("frmCI.cmdCIOK_Click()"), [&] {
        const auto row =
            SelectRow(QStringLiteral("SELECT SE_ISGSM FROM T_SESSION WHERE SE_ID = ?"), {qorSession::gSessionID});
        if (!row)
            Fail(kErrNoCurrentRecord, QStringLiteral("No current record: session %1").arg(qorSession::gSessionID));
        wireless = Num(row->at(0)) == 1;
        return true;
    });
    if (!read) {
        // The form has closed: without a word the user would be left
        // wondering why nothing follows.
        qorTrans::ShowMessage(modelMsg::kSessionGone, {}, qorUI::Icon::Warning);
        return;
    }
    if (wireless) {
        qorUI::ShowForm(QStringLiteral("frmGSM"), QString(), true);
        return;
    }
    // The capacity boxes of the inefficiency form take input when it comes
    // from here.
    const QString inefName = QStringLiteral("frmInef");
    if (qorForms::IsRegistered(inefName)) {
        if (QWidget* inef = qorForms::Form(inefName)) {
            for (const QString& name : {QStringLiteral("txtINCurCap"), QStringLiteral("txtINUseCap")})
                if (QWidget* box = qorForms::Control(inef, name))
                    box->setEnabled(true);
        }
    }
    qorUI::ShowForm(inefName, QString(), true);
}
