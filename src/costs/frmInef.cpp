/*
 * Works out the inefficiency cost of the current session from the capacities, growth and extension
 * time in the boxes, and stores it with those inputs. Form_Activate locks the capacity boxes for a
 * wireless session, loads the stored inputs and queues one SaveData for when the form is on
 * screen. Test saves and shows the idle share in the caption. OK saves, refreshes the main
 * window's costs and rebuilds the cost distribution. SaveData computes every figure before its
 * transaction opens, and the share it keeps changes only after a commit.
 */
#include "frmInef.h"
#include "ui_frmInef.h"

#include "boxNumbers.h"
#include "cConn.h"
#include "costEntryMessages.h"
#include "costFormSupport.h"
#include "jexTxtDbl.h"
#include "modUtility.h"
#include "modUtilityWidgets.h"
#include "qorMainWindowPort.h"
#include "qorMessages.h"
#include "qorModule.h"
#include "qorDB.h"
#include "qorSettings.h"
#include "qorSession.h"
#include "qorTrans.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace qorModel;
using namespace costForms;

namespace {

// The cost element whose row SaveData deletes and inserts again.
constexpr int kInefficiencyElement = 14;
// Passed in several parameter slots of the shared delete and insert queries.
const QString kN = QStringLiteral("N");

QString num(int value)
{
    return QString::number(value);
}

} // namespace

frmInef::frmInef(QWidget* parent) : TalvenForm(parent), ui(new Ui::frmInef), m_boxes(this)
{
    ui->setupUi(this);
    // Each box gets the shared number check on leaving; the growth control is read through
    // boxNumbers instead.
    for (QLineEdit* box : {ui->txtINCurCap, ui->txtINUseCap, ui->txtINExtTime})
        m_boxes.Add(box, qorFields::CheckNumberBox);
    connect(ui->cmdINOK, &QPushButton::clicked, this, &frmInef::cmdINOK_Click);
    connect(ui->cmdINTest, &QPushButton::clicked, this, &frmInef::cmdINTest_Click);
    connect(ui->cmdINCancel, &QPushButton::clicked, this, &frmInef::cmdINCancel_Click);
}

frmInef::~frmInef()
{
    delete ui;
}

QLineEdit* frmInef::txtINCurCap() const
{
    return ui->txtINCurCap;
}

QLineEdit* frmInef::txtINUseCap() const
{
    return ui->txtINUseCap;
}

QLineEdit* frmInef::txtINExtTime() const
{
    return ui->txtINExtTime;
}

jexTxtDbl* frmInef::jexINAnnGrow() const
{
    return ui->jexINAnnGrow;
}

void frmInef::Form_Activate()
{
    CenterForm();
    // A wireless session's capacities come from the GSM form; whatever an
    // earlier showing or caller left, the lock follows the current session's
    // stored flag (the run's cached flag can belong to another session).
    const bool wireless = qorSession::GetIsGSM(qorSession::gSessionID) == 1;
    ui->txtINCurCap->setEnabled(!wireless);
    ui->txtINUseCap->setEnabled(!wireless);
    PopulateData();
    update();
    // The computation may have to speak (a session without capacities yet):
    // it runs once the form is on screen, so that its message stands over
    // the form it is about.
    // Two activations before it ran compute once.
    if (m_computePending)
        return;
    m_computePending = true;
    QPointer<frmInef> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            // Cleared before saving, so a later activation can queue its own computation again.
            self->m_computePending = false;
            // A form hidden before this ran computes nothing, and a failed save leaves the caption
            // as SaveData set it.
            if (self->isVisible() && self->SaveData())
                self->showPercentage();
        },
        Qt::QueuedConnection);
}

void frmInef::showPercentage()
{
    // For a share of 12.5 the caption reads the translated caption, then "=12.50%".
    setWindowTitle(qorTrans::GetMessage(costEntryMsg::kInefficiencyCaption) + QStringLiteral("=") +
                   modUtility::FormatNumber(m_percentage, 2) + QStringLiteral("%"));
}

void frmInef::clearPercentage()
{
    // Term 0 of frmInef in the session's language, the same text the form starts with.
    setWindowTitle(qorTrans::GetTermValue(gConn, qorModule::gLangID, QStringLiteral("frmInef"), 0));
}

void frmInef::PopulateData()
{
    Guarded(QStringLiteral("frmInef.PopulateData()"), [&] {
        const auto row = SelectRow(QStringLiteral("SELECT CED_CURRCAP,CED_USEDCAP,CED_ANNGRRATE,CED_EXTTIME "
                                                  "FROM COSTEVALDATA WHERE CED_SESID = ?"),
                                   {qorSession::gSessionID});
        // With no row for the session, every box shows 0 and the growth is 0.
        ui->txtINCurCap->setText(row ? wholeText(row->at(0)) : QStringLiteral("0"));
        ui->txtINUseCap->setText(row ? wholeText(row->at(1)) : QStringLiteral("0"));
        ui->jexINAnnGrow->setRawValue(row && !row->at(2).isNull() ? row->at(2).toDouble() : 0.0);
        ui->txtINExtTime->setText(row ? wholeText(row->at(3)) : QStringLiteral("0"));
        return true;
    });
}

// Text that does not parse in either box also gives false, which is why both callers run
// CheckFormControls first so that it gets its own message. Equal capacities pass.
bool frmInef::CheckValidation()
{
    bool okCurrent = false, okUsed = false;
    const double current = modUtility::ParseNumber(ui->txtINCurCap->text(), &okCurrent);
    const double used = modUtility::ParseNumber(ui->txtINUseCap->text(), &okUsed);
    return okCurrent && okUsed && used <= current;
}

bool frmInef::SaveData()
{
    // Stays true through the capacity refusal, so only the capacity message is shown and not the
    // out-of-range one as well.
    bool computed = true;
    const bool saved = Guarded(QStringLiteral("frmInef.SaveData()"), [&] {
        const double c = boxNumbers::Number(ui->txtINCurCap);
        // A capacity of 0 (or below) leaves nothing to take a share of.
        if (c <= 0) {
            qorTrans::ShowMessage(costEntryMsg::kCapacityZero);
            return false;
        }
        const double u = boxNumbers::Number(ui->txtINUseCap);
        const double t = boxNumbers::Number(ui->txtINExtTime);
        const double growth = boxNumbers::DbNumber(ui->jexINAnnGrow);
        const double g = growth / 100;
        // Everything is computed before the first write: a result that is no
        // number (a growth of -100 % over a negative time, ...) writes nothing.
        computed = false;
        // Example: c = 1000, u = 500, growth 10 %, t = 5 years: 500 x 1.1^5 = 805.255, leaving
        // 194.745 idle, a share of 19.4745 % and that fraction of gOVNetTotal as cost.
        double spare = Finite(c - u * Pow(1 + g, t));
        double percentage = 0;
        double cost = 0;
        // When the used capacity outgrows the current one, the share and the cost are 0, and that
        // 0 is still stored.
        if (spare < 0) {
            spare = 0;
        } else {
            percentage = Div(100 * spare, c);
            cost = Div(double(qorModule::gOVNetTotal) * spare, c);
        }
        // The cost is stored as whole-number text; an empty conversion counts as out of range.
        const QString costText = modUtility::ConvDouble(cost, 0);
        if (costText.isEmpty())
            Fail(kErrOverflow, QStringLiteral("Overflow: the inefficiency cost is out of range"));
        // Reached only once every figure above has been obtained; any earlier exit leaves it false
        // for the message below.
        computed = true;

        const int session = qorSession::gSessionID;
        Transaction tx;
        // A session without its cost-evaluation row gets one, so that the
        // inputs are kept.
        if (!SelectRow(QStringLiteral("SELECT 1 FROM COSTEVALDATA WHERE CED_SESID = ?"), {session}))
            Exec(QStringLiteral("INSERT INTO COSTEVALDATA (CED_SESID) VALUES (?)"), {session});
        Exec(QStringLiteral("UPDATE COSTEVALDATA SET CED_CURRCAP = ?, CED_USEDCAP = ?, CED_EXTTIME = ?, "
                            "CED_ANNGRRATE = ? WHERE CED_SESID = ?"),
             {boxNumbers::Stored(ui->txtINCurCap, 0), boxNumbers::Stored(ui->txtINUseCap, 0),
              boxNumbers::Stored(ui->txtINExtTime, 0), growth, session});
        // The element's earlier cost is deleted before the new one is inserted, both inside the
        // same transaction.
        Exec(qorDB::QueryParam(qorDB::sqlDeleteOvNetCost, num(session), kN, num(kInefficiencyElement), kN));
        Exec(qorDB::QueryParam(qorDB::sqlInsertOvNetCost, num(session), kN, num(kInefficiencyElement), kN, costText,
                               kN));
        tx.Commit();
        // The kept figures change only after the commit, so a failed save leaves the last shown
        // share as it was.
        m_growth = g;
        m_extTime = t;
        m_percentage = percentage;
        return true;
    });
    if (!computed) {
        // The figures give no share: no earlier result may stand for them.
        qorTrans::ShowMessage(costEntryMsg::kInefficiencyOutOfRange);
        clearPercentage();
    }
    return saved;
}

void frmInef::cmdINOK_Click()
{
    if (!modUtility::CheckFormControls(this)) {
        qorTrans::ShowMessage(qorMsg::kFieldsNotNumbers);
        return;
    }
    if (!CheckValidation()) {
        qorTrans::ShowMessage(costEntryMsg::kUsedAboveCurrent);
        return;
    }
    // A failed save keeps the form open with its boxes as typed.
    if (!SaveData())
        return;
    // The main window's costs are refreshed before the distribution is rebuilt, and only then is
    // the form hidden.
    qorUI::MainWindow().PopulateCosts();
    qorModule::computeCostDistrib();
    hide();
}

void frmInef::cmdINTest_Click()
{
    if (!modUtility::CheckFormControls(this)) {
        qorTrans::ShowMessage(qorMsg::kFieldsNotNumbers);
        return;
    }
    if (!CheckValidation()) {
        qorTrans::ShowMessage(costEntryMsg::kUsedAboveCurrent);
        return;
    }
    // Test runs the same checks as OK but keeps the form open and rebuilds nothing.
    if (SaveData())
        showPercentage();
}

void frmInef::cmdINCancel_Click()
{
    // Writes nothing, but refreshes the main window's costs because the activation may already
    // have saved element 14.
    qorUI::MainWindow().PopulateCosts();
    hide();
}

void frmInef::reject()
{
    cmdINCancel_Click();
}
