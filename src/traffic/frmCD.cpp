/*
 * The commercial-data dialog of traffic method 3: it loads the session's TRAFFICGR and PRICES rows
 * into its boxes, writes them back, and from them derives the revenues and the urban and
 * interurban volumes. The two international price boxes are display only; the frmIPE form fills
 * them in mode "CD" at each activation and again at OK. OK runs a fixed chain: refresh those
 * means, save the boxes, reload them, compute the revenues, recompute method 3's equivalent
 * traffic, then refill the main window's traffic boxes. Every database step runs inside Guarded
 * under a name built by source.
 */
#include "frmCD.h"
#include "ui_frmCD.h"

#include "frmIPE.h"
#include "jexTxtDbl.h"
#include "modUtility.h"
#include "modUtilityWidgets.h"
#include "qorErrors.h"
#include "qorFieldBoxes.h"
#include "qorMainWindowPort.h"
#include "qorMessages.h"
#include "qorModule.h"
#include "qorModule_help.h"
#include "qorModule_support.h"
#include "qorSession.h"
#include "qorTraffic.h"
#include "qorTrans.h"
#include "trafficFields.h"
#include "trafficMessages.h"

#include <cmath>

using namespace qorModel;

namespace {

// The procedure name given to Guarded and the error log, for example "frmCD.SaveData()".
QString source(const char* procedure)
{
    return QStringLiteral("frmCD.") + QLatin1String(procedure) + QStringLiteral("()");
}

using trafficFields::WholeNumber;

} // namespace

frmCD::frmCD(QWidget* parent) : TalvenForm(parent), ui(std::make_unique<Ui::frmCD>())
{
    ui->setupUi(this);
    // The three percentage labels become one control array under a single name.
    qorForms::MakeArray(QStringLiteral("labelPerc"), {ui->labelPerc_1, ui->labelPerc_2, ui->labelPerc_3}, 1);
    // The helper is parented to the form, so its checks last as long as the form; only the three
    // whole-number boxes get the number check.
    auto* boxes = new qorFields::FieldBoxes(this);
    for (QLineEdit* b : {ui->txtCDNatOut, ui->txtCDIntOut, ui->txtCDTurn})
        boxes->Add(b, qorFields::CheckNumberBox);
    // The international prices are the evaluation's means: shown (and
    // readable), never typed.
    for (jexTxtDbl* b : {ui->jexCDNorInt, ui->jexCDRedInt})
        qorFields::SetDisplayOnly(b);
    // Enter in a box takes the box, then presses OK.
    ui->cmdCDOK->setDefault(true);
    // Prices are never negative.
    for (jexTxtDbl* b : {ui->jexCDNorUrb, ui->jexCDRedUrban, ui->jexCDNorInterUrban, ui->jexCDRedInterUrban,
                         ui->jexCDNorOther, ui->jexCDRedOther})
        qorFields::RefuseNegative(b, qorMsg::kNegativePrice);
    connect(ui->cmdCDOK, &QPushButton::clicked, this, &frmCD::cmdCDOK_Click);
    connect(ui->cmdCDCancel, &QPushButton::clicked, this, &frmCD::cmdCDCancel_Click);
    connect(ui->cmdCDAvPri, &QPushButton::clicked, this, &frmCD::cmdCDAvPri_Click);
}

frmCD::~frmCD() = default;

// frmIPE comes from the form registry; when the registry gives nothing or another type, the
// missing form is reported and no means are asked for.
void frmCD::askMeanPrices()
{
    auto* ipe = qobject_cast<frmIPE*>(qorForms::Form(QStringLiteral("frmIPE")));
    if (!ipe) {
        pricesFormMissing();
        return;
    }
    // The mode is set before the computation, so the means go to this form's boxes.
    ipe->setMode(QStringLiteral("CD"));
    ipe->ComputeMeanPrices();
}

// Shared by askMeanPrices and the button: the fault is logged under askMeanPrices and the user
// sees a warning.
void frmCD::pricesFormMissing()
{
    qorErrors::LogError(qorModel::kErrInvalidCall,
                        QStringLiteral("The international prices form frmIPE is not part of this build."),
                        source("askMeanPrices"));
    qorTrans::ShowMessage(trafficMsg::kPricesFormMissing, {}, qorUI::Icon::Warning);
}

void frmCD::Form_Activate()
{
    CenterForm();
    qorModule::SetHelp(ui->wbCD, QString());
    // The international prices are those of the evaluation.
    askMeanPrices();
}

void frmCD::PopulateData()
{
    Guarded(source("PopulateData"), [&] {
        const int sid = qorSession::gSessionID;
        const auto traffic = SelectRow(QStringLiteral("SELECT TGR_NATOUTTRF,TGR_INTOUTTRF,TGR_PERCINTTRFNOR,"
                                                      "TGR_PERCDOMTRFNOR,TGR_URBTRFDOM,TGR_CATOT FROM TRAFFICGR "
                                                      "WHERE TGR_SESID = ?"),
                                       {sid});
        // A session without a row gets 0 in every box, so no figures of an earlier session stay on
        // screen.
        auto value = [](const std::optional<Row>& row, int i) { return row ? row->at(i).toDouble() : 0.0; };
        ui->txtCDNatOut->setText(modUtility::FormatNumber(value(traffic, 0), 0));
        ui->txtCDIntOut->setText(modUtility::FormatNumber(value(traffic, 1), 0));
        // The turnover is column 5 (TGR_CATOT), so the box order here differs from the column
        // order of the query.
        ui->txtCDTurn->setText(modUtility::FormatNumber(value(traffic, 5), 0));
        ui->jexCDPerInt->setRawValue(value(traffic, 2));
        ui->jexCDPerDom->setRawValue(value(traffic, 3));
        ui->jexCDPerUrb->setRawValue(value(traffic, 4));
        const auto prices = SelectRow(QStringLiteral("SELECT PR_URBNP,PR_URBRP,PR_IURBNP,PR_IURBRP,PR_OLONP,PR_OLORP,"
                                                     "PR_INTNP,PR_INTRP FROM PRICES WHERE PR_SESID = ?"),
                                      {sid});
        // The box order matches the column order of the query, so index i puts column i in box i.
        jexTxtDbl* boxes[] = {ui->jexCDNorUrb,   ui->jexCDRedUrban, ui->jexCDNorInterUrban, ui->jexCDRedInterUrban,
                              ui->jexCDNorOther, ui->jexCDRedOther, ui->jexCDNorInt,        ui->jexCDRedInt};
        for (int i = 0; i < 8; ++i)
            boxes[i]->setRawValue(value(prices, i));
        return true;
    });
}

bool frmCD::SaveData()
{
    // saved is the lambda's result as Guarded returns it, false when a step failed.
    const bool saved = Guarded(source("SaveData"), [&] {
        const int sid = qorSession::gSessionID;
        // The order matches the placeholders: for UPDATE the session id is appended for the WHERE
        // clause, for INSERT it is put first for TGR_SESID.
        const QVariantList traffic{WholeNumber(ui->txtCDNatOut), WholeNumber(ui->txtCDIntOut),
                                   ui->jexCDPerInt->RawValue(),  ui->jexCDPerDom->RawValue(),
                                   ui->jexCDPerUrb->RawValue(),  WholeNumber(ui->txtCDTurn)};
        const QVariantList prices{ui->jexCDNorUrb->RawValue(),        ui->jexCDRedUrban->RawValue(),
                                  ui->jexCDNorInterUrban->RawValue(), ui->jexCDRedInterUrban->RawValue(),
                                  ui->jexCDNorOther->RawValue(),      ui->jexCDRedOther->RawValue(),
                                  ui->jexCDNorInt->RawValue(),        ui->jexCDRedInt->RawValue()};
        // The rows keep what this form does not write (the derived columns,
        // the settlement rates of a session file); a session without rows
        // gets them.
        Transaction tx;
        // Each table is probed first, then its row is updated or inserted; both writes share one
        // transaction committed only after the second.
        if (SelectRow(QStringLiteral("SELECT TGR_SESID FROM TRAFFICGR WHERE TGR_SESID = ?"), {sid}))
            Exec(QStringLiteral("UPDATE TRAFFICGR SET TGR_NATOUTTRF = ?, TGR_INTOUTTRF = ?, TGR_PERCINTTRFNOR = ?, "
                                "TGR_PERCDOMTRFNOR = ?, TGR_URBTRFDOM = ?, TGR_CATOT = ? WHERE TGR_SESID = ?"),
                 traffic + QVariantList{sid});
        else
            Exec(QStringLiteral("INSERT INTO TRAFFICGR (TGR_SESID,TGR_NATOUTTRF,TGR_INTOUTTRF,TGR_PERCINTTRFNOR,"
                                "TGR_PERCDOMTRFNOR,TGR_URBTRFDOM,TGR_CATOT) VALUES (?,?,?,?,?,?,?)"),
                 QVariantList{sid} + traffic);
        if (SelectRow(QStringLiteral("SELECT PR_SESID FROM PRICES WHERE PR_SESID = ?"), {sid}))
            Exec(QStringLiteral("UPDATE PRICES SET PR_URBNP = ?, PR_URBRP = ?, PR_IURBNP = ?, PR_IURBRP = ?, "
                                "PR_OLONP = ?, PR_OLORP = ?, PR_INTNP = ?, PR_INTRP = ? WHERE PR_SESID = ?"),
                 prices + QVariantList{sid});
        else
            Exec(QStringLiteral("INSERT INTO PRICES(PR_SESID,PR_URBNP,PR_URBRP,PR_IURBNP,PR_IURBRP,PR_OLONP,PR_OLORP,"
                                "PR_INTNP,PR_INTRP) VALUES (?,?,?,?,?,?,?,?,?)"),
                 QVariantList{sid} + prices);
        tx.Commit();
        return true;
    });
    // setValidUC(0) is called only for a successful save while the session's traffic method is 3.
    if (saved && qorSession::gTrafficMethod == 3)
        qorSession::setValidUC(0);
    return saved;
}

void frmCD::ComputeRevenues()
{
    // The international prices are those OK has just refreshed and stored.
    Guarded(source("ComputeRevenues"), [&] {
        // The inputs are read from the boxes, so they are the figures that SaveData has just
        // stored and PopulateData reloaded.
        qorTraffic::CommercialInputs in;
        in.natOut = WholeNumber(ui->txtCDNatOut);
        in.intOut = WholeNumber(ui->txtCDIntOut);
        in.turnover = WholeNumber(ui->txtCDTurn);
        in.percInt = ui->jexCDPerInt->RawValue();
        in.percDom = ui->jexCDPerDom->RawValue();
        in.percUrb = ui->jexCDPerUrb->RawValue();
        in.norUrb = ui->jexCDNorUrb->RawValue();
        in.redUrb = ui->jexCDRedUrban->RawValue();
        in.norInterurb = ui->jexCDNorInterUrban->RawValue();
        in.redInterurb = ui->jexCDRedInterUrban->RawValue();
        in.norOther = ui->jexCDNorOther->RawValue();
        in.redOther = ui->jexCDRedOther->RawValue();
        in.norInt = ui->jexCDNorInt->RawValue();
        in.redInt = ui->jexCDRedInt->RawValue();
        const qorTraffic::CommercialResult r = qorTraffic::CommercialVolumes(in);
        // An overflow takes the error path: nothing is written.
        for (const double v :
             {r.intRevenue, r.natOutRevenue, r.domRevenue, r.normalDomPrice, r.reducedDomPrice, r.meanDomPrice})
            Finite(v);
        // A zero mean domestic price shows a message and returns true: nothing is written, and no
        // error is logged.
        if (r.meanDomPrice == 0) {
            qorTrans::ShowMessage(trafficMsg::kMeanDomesticPriceZero);
            return true;
        }
        // Half-even rounding to whole numbers, for example 2.5 gives 2 and 3.5 gives 4; the same
        // rounding applies to the three revenues.
        const double urban = modUtility::RoundHalfEven(Finite(r.urban), 0);
        const double interurban = modUtility::RoundHalfEven(Finite(r.interurban), 0);
        const int sid = qorSession::gSessionID;
        Transaction tx;
        Exec(QStringLiteral("UPDATE TRAFFICGR SET TGR_CATRAFINTOUT = ?,   TGR_CATRAFNATOUT = ?,   TGR_CATRAFDOM = ?,  "
                            " TGR_URBVOL = ?,   TGR_IURBVOL = ? WHERE TGR_SESID = ?"),
             {modUtility::RoundHalfEven(r.intRevenue, 0), modUtility::RoundHalfEven(r.natOutRevenue, 0),
              modUtility::RoundHalfEven(r.domRevenue, 0), urban, interurban, sid});
        // The rounded volumes become services 1 and 2 of method 3 inside the same transaction as
        // the TRAFFICGR update, so both are committed together.
        qorTraffic::ReplaceTrafficVolumes(sid, 3, {{1, urban}, {2, interurban}}, false);
        tx.Commit();
        return true;
    });
}

void frmCD::cmdCDOK_Click()
{
    // A box that is not a number stops OK before anything is stored, and the dialog stays open.
    if (!modUtility::CheckFormControls(this)) {
        qorTrans::ShowMessage(qorMsg::kFieldsNotNumbers);
        return;
    }
    // Each step stands on its own: a failure in one is logged and the next
    // still runs. The evaluation's prices are refreshed first, so that what
    // is stored is what the revenues are computed with.
    askMeanPrices();
    SaveData();
    // Reloading after the save shows the figures as stored, and ComputeRevenues then reads those
    // reloaded boxes.
    PopulateData();
    ComputeRevenues();
    // Services 1 and 2 of method 3 have just changed, so its equivalent traffic is computed again
    // before the main window shows it.
    qorModule::ComputeEquivalentTraffic(3, -1);
    qorUI::MainWindow().PopulateTraffic(3);
    // The dialog closes even when a step before it failed.
    accept();
}

void frmCD::cmdCDCancel_Click()
{
    reject();
}

void frmCD::cmdCDAvPri_Click()
{
    // A negative result from ShowForm means frmIPE could not be shown, which is reported like a
    // missing registry entry.
    if (qorUI::ShowForm(QStringLiteral("frmIPE"), QStringLiteral("CD")) < 0)
        pricesFormMissing();
}
