/*
 * Runs the analytical accountancy form: six elements, each with an amortisation box, elements 1 to
 * 5 also with maintenance, growth rate and period, plus one net fixed assets box. Loading fills
 * them from the session's type-1 ACCELEMENTS rows, then runs the element 2 and 3 asset checks
 * quietly. OK checks those assets and the boxes, spreads the net fixed assets over the elements
 * (DistributeNFA fills m_elementNFA), saves the rows (SaveData needs that spread), computes the
 * total cost and opens frmDISC. F4 or a double-click on an array box opens the frmAAT detail tool.
 */
#include "frmAA.h"
#include "ui_frmAA.h"

#include "assetChecks.h"
#include "boxNumbers.h"
#include "costFormSupport.h"
#include "jexTxtDbl.h"
#include "modUtility.h"
#include "modUtilityWidgets.h"
#include "qorMainWindowPort.h"
#include "qorMessages.h"
#include "qorModule.h"
#include "qorModule_help.h"
#include "qorDB.h"
#include "qorSession.h"
#include "qorTrans.h"
#include "qorUI.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>

using namespace qorModel;
using namespace costForms;

namespace {

// The accountancy type of every row this form reads and writes; the SUM query in PopulateData
// spells the same 1 out.
constexpr int kAnalytical = 1;
const QString kN = QStringLiteral("N");

QString num(int value)
{
    return QString::number(value);
}

// The catalogue's query of one type-1 row of the current session.
QString selectElement(int element)
{
    return qorDB::QueryParam(qorDB::sqlSelectAccElement, num(qorSession::gSessionID), kN, num(kAnalytical), kN,
                             num(element), kN);
}

} // namespace

frmAA::frmAA(QWidget* parent) : TalvenForm(parent), ui(new Ui::frmAA), m_boxes(this)
{
    ui->setupUi(this);
    // Slot 0 stays null so that element i is at(i), as the loops from 1 and the dynamic property
    // "index" count; MakeArray is handed the arrays without it.
    m_amm = {nullptr, ui->txtAAAmm_1, ui->txtAAAmm_2, ui->txtAAAmm_3, ui->txtAAAmm_4, ui->txtAAAmm_5, ui->txtAAAmm_6};
    m_maint = {nullptr, ui->txtAAMaint_1, ui->txtAAMaint_2, ui->txtAAMaint_3, ui->txtAAMaint_4, ui->txtAAMaint_5};
    m_gr = {nullptr, ui->jexAAGR_1, ui->jexAAGR_2, ui->jexAAGR_3, ui->jexAAGR_4, ui->jexAAGR_5};
    m_period = {nullptr, ui->txtAAPeriod_1, ui->txtAAPeriod_2, ui->txtAAPeriod_3, ui->txtAAPeriod_4, ui->txtAAPeriod_5};
    qorForms::MakeArray(QStringLiteral("txtAAAmm"), {m_amm.begin() + 1, m_amm.end()});
    qorForms::MakeArray(QStringLiteral("txtAAMaint"), {m_maint.begin() + 1, m_maint.end()});
    qorForms::MakeArray(QStringLiteral("jexAAGR"), {m_gr.begin() + 1, m_gr.end()});
    qorForms::MakeArray(QStringLiteral("txtAAPeriod"), {m_period.begin() + 1, m_period.end()});
    qorForms::MakeArray(QStringLiteral("labelPerc"),
                        {ui->labelPerc_1, ui->labelPerc_2, ui->labelPerc_3, ui->labelPerc_4, ui->labelPerc_5});

    // The plain boxes: select-all on entering, their number checked on
    // leaving.
    const auto check = qorFields::CheckNumberBox;
    // All six amortisation boxes report changes, but only elements 2 and 3 are checked:
    // CheckAssetsAA refuses the others.
    for (int i = 1; i <= 6; ++i) {
        m_boxes.Add(m_amm.at(i), check);
        m_amm.at(i)->setCursor(Qt::UpArrowCursor);
        connect(m_amm.at(i), &QLineEdit::textChanged, this, [this, i] { amortisationChanged(i); });
    }
    for (int i = 1; i <= 5; ++i) {
        m_boxes.Add(m_maint.at(i), check);
        m_maint.at(i)->setCursor(Qt::UpArrowCursor);
        // Period boxes get the number check but no negative refusal; a negative period is refused
        // by the percentage routine in DistributeNFA.
        m_boxes.Add(m_period.at(i), check);
    }
    m_boxes.Add(ui->txtAANFA, check);
    // Amounts are never negative: each kind of box says so in its own words.
    for (int i = 1; i <= 6; ++i)
        qorFields::RefuseNegative(m_amm.at(i), qorMsg::kNegativeAmortisation);
    for (int i = 1; i <= 5; ++i)
        qorFields::RefuseNegative(m_maint.at(i), qorMsg::kNegativeCost);
    qorFields::RefuseNegative(ui->txtAANFA, qorMsg::kNegativeAsset);

    // F4 works whichever control has the focus: the form sees the key
    // releases of all its controls, as it sees their double-clicks.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    connect(ui->cmdAAOK, &QPushButton::clicked, this, &frmAA::cmdAAOK_Click);
    connect(ui->cmdAACancel, &QPushButton::clicked, this, &frmAA::cmdAACancel_Click);
}

frmAA::~frmAA()
{
    delete ui;
}

QLineEdit* frmAA::txtAANFA() const
{
    return ui->txtAANFA;
}

void frmAA::Form_Activate()
{
    CenterForm();
    // The boxes are reloaded only when m_reload is set; otherwise the figures left when the form
    // was hidden stay.
    if (m_reload)
        PopulateData();
    qorModule::SetHelp(ui->wbAA, QString());
}

// --- Loading -------------------------------------------------------------------

void frmAA::PopulateData()
{
    // Loaded figures are nobody's edit: filling the boxes runs no asset
    // check and asks nothing. What an earlier loading locked belongs to the
    // data it loaded (maybe another session's): the boxes start free, and
    // the figures just loaded lock them again where they must.
    qorFields::FieldBoxes::BusyScope quiet(m_boxes);
    // Both element locks are released before the guarded body, so they are free even if loading
    // fails.
    lockBoxes(2, false);
    lockBoxes(3, false);
    Guarded(QStringLiteral("frmAA.PopulateData()"), [&] {
        const int session = qorSession::gSessionID;
        for (int i = 1; i <= 6; ++i) {
            // Columns used: 0 amortisation, 1 maintenance, 3 growth rate, 4 period; a missing row
            // shows 0 everywhere.
            const auto row = SelectRow(selectElement(i));
            if (i < 6) {
                m_maint.at(i)->setText(row ? wholeText(row->at(1)) : QStringLiteral("0"));
                m_gr.at(i)->setRawValue(row && !row->at(3).isNull() ? row->at(3).toDouble() : 0.0);
                m_period.at(i)->setText(row ? wholeText(row->at(4)) : QStringLiteral("0"));
            }
            m_amm.at(i)->setText(row ? wholeText(row->at(0)) : QStringLiteral("0"));
        }
        // The total shown is the sum of the spread shares saved for elements 1 to 6; with no rows
        // SUM gives NULL, which wholeText shows as 0.
        const auto sum = SelectRow(QStringLiteral("SELECT SUM(AE_NFA) FROM ACCELEMENTS "
                                                  "WHERE AE_SESID = ? AND AE_ACCTYPE = 1 AND AE_CELID < 7"),
                                   {session});
        ui->txtAANFA->setText(sum ? wholeText(sum->at(0)) : QStringLiteral("0"));
        // Last, so that the boxes a lock forces to 0 are not filled again.
        for (int element : {2, 3})
            assetChecks::Check(element, assetSubject(element), QStringLiteral("frmAA.PopulateData()"),
                               assetChecks::Asking::Quiet);
        return true;
    });
}

// --- Spreading and saving --------------------------------------------------------

double frmAA::SumAmortisation() const
{
    // Number fails on any box that holds no number, so inside a guarded body a bad box stops the
    // sum.
    double sum = 0;
    for (int i = 1; i <= 6; ++i)
        sum += boxNumbers::Number(m_amm.at(i));
    return sum;
}

double frmAA::NFARatio() const
{
    const double sum = SumAmortisation();
    // Assets per unit of amortisation: net fixed assets 1000 over amortisation 400 gives 2.5; an
    // amortisation sum of 0 gives 0 instead of dividing.
    return sum == 0 ? 0.0 : Div(boxNumbers::Number(ui->txtAANFA), sum);
}

bool frmAA::DistributeNFA()
{
    // Whatever happens, no earlier spread (of this or another session) is
    // left to be saved.
    m_elementNFA.clear();
    return Guarded(QStringLiteral("frmAA.DistributeNFA()"), [&] {
        QList<double> a, p;
        for (int i = 1; i <= 6; ++i)
            a << boxNumbers::Number(m_amm.at(i));
        for (int i = 1; i <= 5; ++i)
            p << boxNumbers::Number(m_period.at(i));
        const double f = boxNumbers::Number(ui->txtAANFA);
        // A negative amortisation, period or asset figure would make a weight
        // negative: the percentage routine refuses it with its own message,
        // and it is refused here before anything is written.
        if (modUtility::ArrayDoubleToPercentage(QList<double>(a) << p << f, 2).isEmpty())
            return false;

        // Elements 1 to 5 weigh amortisation times period; element 6 weighs its amortisation times
        // the ratio. With amortisation 100, 200, 0, 0, 0, 100, periods 5, 10, 0, 0, 0 and assets
        // 1000, r is 2.5, the shares are 500, 2000, 0, 0, 0, 250 and t is 2750.
        const double r = NFARatio();
        double t = Finite(a.at(5) * r);
        for (int i = 0; i < 5; ++i)
            t = Finite(t + a.at(i) * p.at(i));
        QList<double> weights;
        for (int i = 0; i < 6; ++i) {
            const double share = i < 5 ? a.at(i) * p.at(i) : a.at(5) * r;
            // Each weight scales the assets by share over total: 1000 × 500 / 2750 ≈ 181.8, or
            // 18.18 % after the percentage routine; a total of 0 makes every weight 0.
            weights << (t == 0 ? 0.0 : Finite(f * share / t));
        }
        const QList<double> perc = modUtility::ArrayDoubleToPercentage(weights, 2);
        if (perc.size() != 6)
            return false;
        // The assets are split by those percentages at 0 decimals, one amount per element.
        const QList<double> nfa = modUtility::DistributeValue(f, perc, 0);
        if (nfa.size() != 6)
            return false;

        const int session = qorSession::gSessionID;
        Transaction tx;
        // The session's old distribution is deleted and six rows are inserted, elements 1 to 6,
        // each with its percentage at 2 decimals.
        Exec(qorDB::QueryParam(qorDB::sqlDeleteNetwDistrib, num(session), kN));
        for (int k = 0; k < 6; ++k)
            Exec(qorDB::QueryParam(qorDB::sqlInsertNetwDistrib, num(session), kN, num(k + 1), kN,
                                   modUtility::ConvDouble(perc.at(k), 2), kN));
        tx.Commit();
        // Set only after the commit, so a failed spread leaves it empty and SaveData then fails.
        m_elementNFA = nfa;
        return true;
    });
}

QVariantList frmAA::FieldValues(int element) const
{
    // Order matches the INSERT columns after the keys: amortisation, spread share, then
    // maintenance, growth rate, period, or three zeros for element 6; m_elementNFA is counted from
    // 0.
    QVariantList v{boxNumbers::Stored(m_amm.at(element), 0), m_elementNFA.at(element - 1)};
    if (element < 6)
        v << boxNumbers::Stored(m_maint.at(element), 0) << boxNumbers::DbNumber(m_gr.at(element))
          << boxNumbers::Stored(m_period.at(element), 0);
    else
        v << 0 << 0 << 0;
    return v;
}

QString frmAA::FieldValues2Update(int element, QVariantList& values) const
{
    // Values follow the SET clause order; the caller appends the three WHERE keys.
    values = {boxNumbers::Stored(m_amm.at(element), 0), m_elementNFA.at(element - 1)};
    QString set = QStringLiteral("AE_AMORT = ?,AE_NFA = ?");
    if (element < 6) {
        // Element 6 keeps its maintenance, rate and period as they are.
        set += QStringLiteral(",AE_MARUCST = ?,AE_AAGR = ?,AE_AMORTTIME = ?");
        values << boxNumbers::Stored(m_maint.at(element), 0) << boxNumbers::DbNumber(m_gr.at(element))
               << boxNumbers::Stored(m_period.at(element), 0);
    }
    return set;
}

bool frmAA::SaveData()
{
    return Guarded(QStringLiteral("frmAA.SaveData()"), [&] {
        // Without a completed spread there is no share to save for each element.
        if (m_elementNFA.size() != 6)
            Fail(kErrSubscript, QStringLiteral("Subscript out of range: the net fixed assets were not spread"));
        const int session = qorSession::gSessionID;
        // Every value is read before the first write.
        struct Statement {
            QString sql;
            QVariantList binds;
        };
        QList<Statement> statements;
        // Reading every row and box first means a box that holds no number fails the body before
        // any statement runs.
        for (int i = 1; i <= 6; ++i) {
            const auto row = SelectRow(selectElement(i));
            if (!row) {
                statements << Statement{
                    QStringLiteral("INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_AMORT,"
                                   "AE_NFA,AE_MARUCST,AE_AAGR,AE_AMORTTIME) VALUES (?,?,?,?,?,?,?,?)"),
                    QVariantList{session, kAnalytical, i} + FieldValues(i)};
            } else {
                QVariantList values;
                const QString set = FieldValues2Update(i, values);
                statements << Statement{QStringLiteral("UPDATE ACCELEMENTS SET ") + set +
                                            QStringLiteral(" WHERE AE_SESID = ? AND AE_ACCTYPE = ? AND AE_CELID = ?"),
                                        values + QVariantList{session, kAnalytical, i}};
            }
        }
        Transaction tx;
        for (const Statement& s : statements)
            Exec(s.sql, s.binds);
        tx.Commit();
        return true;
    });
}

// --- The detail tool -------------------------------------------------------------

bool frmAA::isPopUpBox(const QObject* o) const
{
    const QString name = o->objectName();
    // Only these bare array names match, so a box opens the detail tool only under one of them;
    // txtAANFA never does.
    return name == QLatin1String("txtAAAmm") || name == QLatin1String("txtAAMaint") ||
           name == QLatin1String("jexAAGR") || name == QLatin1String("txtAAPeriod");
}

void frmAA::ShowPopUp()
{
    QWidget* control = focusWidget();
    if (!control || !isPopUpBox(control))
        return;
    // Maintenance opens detail type 2; amortisation, growth rate and period open type 1.
    const int detailType = control->objectName() == QLatin1String("txtAAMaint") ? 2 : 1;
    const int element = control->property("index").toInt();
    qorUI::ShowForm(QStringLiteral("frmAAT"), QString(), true,
                    {{QStringLiteral("Element"), element}, {QStringLiteral("DetailType"), detailType}});
}

void frmAA::Form_KeyUp(int keyCode)
{
    if (keyCode == Qt::Key_F4)
        ShowPopUp();
}

bool frmAA::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only a real F4 release is taken; repeats and other keys go on to the base filter.
        if (key->key() == Qt::Key_F4 && !key->isAutoRepeat()) {
            // Taken here, so that it does not travel on to the parents.
            Form_KeyUp(key->key());
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonDblClick && isPopUpBox(watched)) {
        // Focus first, because ShowPopUp works on the focused widget, not on the one clicked.
        static_cast<QWidget*>(watched)->setFocus(Qt::MouseFocusReason);
        ShowPopUp();
        return true;
    }
    return TalvenForm::eventFilter(watched, event);
}

// --- Asset checks ----------------------------------------------------------------

void frmAA::amortisationChanged(int element)
{
    // A restore made by the check itself is not checked again; a box that
    // holds no number yet (empty, a lone "-") has nothing to check.
    if (m_boxes.Busy() || !modUtility::IsNumber(m_amm.at(element)->text()))
        return;
    CheckAssetsAA(element);
}

double frmAA::IsInternationalTraffic()
{
    double sum = 0;
    // A failed read is returned as 0, the same as no traffic.
    return assetChecks::Traffic(2, sum, QStringLiteral("frmAA.IsInternationalTraffic()")) ? sum : 0.0;
}

double frmAA::IsLongDistanceTraffic()
{
    double sum = 0;
    return assetChecks::Traffic(3, sum, QStringLiteral("frmAA.IsLongDistanceTraffic()")) ? sum : 0.0;
}

assetChecks::Subject frmAA::assetSubject(int element)
{
    assetChecks::Subject s;
    s.form = this;
    s.box = m_amm.at(element);
    s.boxes = &m_boxes;
    s.accType = kAnalytical;
    s.column = QStringLiteral("AE_AMORT");
    s.lock = [this, element](bool locked) { lockBoxes(element, locked); };
    s.shown = [](double stored) { return modUtility::NumberText(stored); };
    return s;
}

void frmAA::lockBoxes(int element, bool locked)
{
    QList<QLineEdit*> boxes;
    // Element 2 governs the first amortisation and the first two maintenance boxes, element 3 the
    // third maintenance box.
    if (element == 2)
        boxes = {m_amm.at(1), m_maint.at(1), m_maint.at(2)};
    else
        boxes = {m_maint.at(3)};
    for (QLineEdit* box : boxes) {
        // Locking writes 0; freeing only enables the box again and leaves that 0 in place.
        if (locked)
            box->setText(QStringLiteral("0"));
        box->setEnabled(!locked);
        qorFields::SetLockColour(box, locked);
    }
}

bool frmAA::CheckAssetsAA(int element)
{
    if (element != 2 && element != 3)
        return false;
    return assetChecks::Check(element, assetSubject(element), QStringLiteral("frmAA.CheckAssetsAA([integer])"));
}

// --- Buttons ---------------------------------------------------------------------

void frmAA::cmdAAOK_Click()
{
    Guarded(QStringLiteral("frmAA.cmdAAOK_Click()"), [&] {
        for (int element : {2, 3}) {
            // Only a figure of 0, or an empty box counted as 0, is checked again here; a nonzero
            // figure was checked while typing and non-numbers are left to CheckFormControls.
            const std::optional<double> amount = boxNumbers::NumberOrEmpty(m_amm.at(element));
            if (amount && *amount == 0 && !CheckAssetsAA(element))
                return false;
        }
        if (!modUtility::CheckFormControls(this)) {
            qorTrans::ShowMessage(qorMsg::kFieldsNotNumbers);
            return false;
        }
        {
            // The spread and the rows land together or not at all.
            Transaction tx;
            // The spread must come first: SaveData fails without m_elementNFA.
            if (!DistributeNFA() || !SaveData())
                return false;
            tx.Commit();
        }
        // Total cost is computed only once the rows are saved; on failure the form stays open.
        if (!qorModule::ComputeTotalCost(QStringLiteral("1")))
            return false;
        hide();
        qorUI::ShowForm(QStringLiteral("frmDISC"), QStringLiteral("1"), true, {{QStringLiteral("Reload"), true}});
        return true;
    });
}

void frmAA::cmdAACancel_Click()
{
    hide();
}
