/*
 * Computes the tariffs in steps that share the values of gSimValues, reached here through v.
 * ReadFromFields takes the tariff tab's boxes and the current urban and interurban tariffs.
 * computeShares then reads the session's capital data, traffic, unit costs and inefficiency and
 * derives the cost-oriented tariffs P. computeAccessDeficit spreads the deficit D over the
 * services, and saveTariffs stores the result. Fare, ConTax and c are used by computeShares, so
 * the fields must be read first; ComputeTariffs runs the whole chain, while RebalanceTariffs stops
 * after the shares and proposes new charges when a tariff turns negative.
 */
#include "qorSimulation.h"

#include "qorMessages.h"
#include "modelMessages.h"
#include "TariffTabPort.h"
#include "qorModule.h"
#include "qorModule_support.h"

#include "modUtility.h"
#include "qorSession.h"
#include "qorTrans.h"
#include "qorMainWindowPort.h"
#include "qorUI.h"

using namespace qorModel;

namespace qorSimulation {

SimulationValues gSimValues;
QString gMode;
QString gSimError;
bool gUSOAnswerYes = true;

namespace {

// An alias, so the reassignment in ResetState is seen here too.
SimulationValues& v = gSimValues;

// The tariff computations that have ended, and whether the last one
// succeeded: the current-tariffs form's OK runs one inside the computation
// that opened the form.
int g_finishedRuns = 0;
// A run started from the form's OK bumps g_finishedRuns; ComputeTariffs compares it before and
// after opening the form.
bool g_lastRunOk = false;

// Opens the current-tariffs form so that the user completes the tariffs; true
// when the form was left by its OK with the current tariffs complete (and
// read again).
bool completeCurrentTariffs()
{
    // Both the form's OK (result 1) and a successful re-read, which repeats the completeness check
    // of RebalanceT, are needed.
    const int result = qorUI::ShowForm(QStringLiteral("frmCurTar"), QString(), true,
                                       QVariantMap{{QStringLiteral("Reload"), true}});
    return result == 1 && ReadFromFields();
}

void showAccessDeficit()
{
    TariffTab().ShowAccessDeficit(modUtility::FormatNumber(v.D, 2));
}

// The capital data, traffic, unit costs and inefficiency of the session, and
// from them the cost-oriented tariffs P (and Tar = P). Gives 0, or the id of
// the message that explains why the tariffs cannot be computed.
long computeShares()
{
    const int sid = qorSession::gSessionID;
    // Without the session's COSTEVALDATA row nothing else is read.
    const auto ced =
        SelectRow(QStringLiteral("SELECT CED_EQUITY,CED_EXPRETURNADJ,CED_CORPTAXRATE,CED_USEDCAP,CED_ANNGRRATE "
                                 "FROM COSTEVALDATA WHERE CED_SESID = ?"),
                  {sid});
    if (!ced)
        return modelMsg::kEvaluationMissing;
    v.E = Num(ced->at(0));
    v.R = Num(ced->at(1));
    v.t = Num(ced->at(2)) / 100.0;
    // Average lines over the year and new lines, in floating point whatever
    // the stored columns hold.
    const double usedCap = Num(ced->at(3));
    const double growth = Num(ced->at(4));
    // With usedCap=1000 and growth=10: K1 = 1000*1.05/1.1 ≈ 954.5 average lines, and K2 = 100 new
    // lines.
    v.K1 = Finite(usedCap * Div(1.0 + (growth / 100.0) / 2.0, 1.0 + growth / 100.0));
    v.K2 = Finite(usedCap * growth / 100.0);

    ReadTraffic(v.Tv);
    double traffic = 0.0;
    for (int s = 1; s <= 16; ++s)
        traffic = traffic + v.Tv[s];
    // Zeroed first, so a service without a unit-cost row counts 0 and not the previous run's
    // value.
    v.UC.fill(0.0);
    ForEachKeyedRow(QStringLiteral("Select UC_SERVID,UC_AMOUNT from UNITCOST where UC_SESID=? AND UC_SERVID < 17 "
                                   "ORDER by UC_SERVID"),
                    {sid}, 16, QStringLiteral("unit cost of service"),
                    [](int s, const Row& row) { v.UC[s] = Num(row.at(1)); });
    if (traffic == 0.0)
        return modelMsg::kTrafficZero;

    const auto sp =
        SelectRow(QStringLiteral("SELECT SP_IntUrbInDeficit FROM SIMULPARAMETERS WHERE sp_sesid = ?"), {sid});
    // A check box's value: anything but 0 means ticked.
    v.f = (sp && Num(sp->at(0)) != 0.0) ? 1.0 : 0.0;
    v.INEF.fill(0.0);
    ForEachKeyedRow(QStringLiteral("SELECT CM_SERVID,CM_INEFCOMP FROM COSTMAT WHERE CM_SESID = ? ORDER BY CM_SERVID"),
                    {sid}, 16, QStringLiteral("matrix row of service"),
                    [](int s, const Row& row) { v.INEF[s] = Num(row.at(1)); });
    // The inefficiency offset counts service 2 only when it shares the deficit (f = 1).
    v.IO = v.INEF[1] + v.f * v.INEF[2];

    // A rate of 100% would leave 1 - t at zero in the tax below.
    if (v.t == 1.0)
        return modelMsg::kTaxHundred;
    // The after-tax return grossed up for tax: E=1000, R=10, t=0.3 gives 100*0.3/0.7 ≈ 42.86.
    v.Tx = Div((v.E * v.R / 100.0) * v.t, 1.0 - v.t);
    v.C = 0.0;
    for (int s = 1; s <= 16; ++s)
        v.C = v.C + v.UC[s] * v.Tv[s];
    Finite(v.C);
    if (v.C == 0.0)
        return modelMsg::kServicesCostZero;
    v.USF = Finite((v.C + v.Tx) * v.c);
    // Yearly rental over the average lines plus the connection charge over the new lines.
    v.Rsub = Finite(12.0 * v.Fare * v.K1 + v.K2 * v.ConTax);
    // Each service takes the tax and universal-service shares in proportion to its unit cost
    // against C; the subsidy is reset and refilled below only for the retail services.
    for (int s = 1; s <= 16; ++s) {
        v.TaxShare[s] = Div(v.UC[s], v.C) * v.Tx;
        v.UsfShare[s] = Div(v.UC[s], v.C) * v.USF;
        v.SubsShare[s] = 0.0;
    }
    // The subsidy Rsub is spread only over services 1, 2, 3, 5 and 13, by unit cost against their
    // cost.
    v.Cret =
        Finite(v.UC[1] * v.Tv[1] + v.UC[2] * v.Tv[2] + v.UC[3] * v.Tv[3] + v.UC[5] * v.Tv[5] + v.UC[13] * v.Tv[13]);
    if (v.Cret != 0.0)
        for (int s : {1, 2, 3, 5, 13})
            v.SubsShare[s] = Div(v.UC[s], v.Cret) * v.Rsub;
    v.Crest = 0.0;
    // Starts at service 2 when f is 0 and at 3 when f is 1, leaving out the services that bear the
    // deficit.
    for (int s = static_cast<int>(v.f) + 2; s <= 16; ++s)
        v.Crest = v.Crest + v.UC[s] * v.Tv[s];
    Finite(v.Crest);
    if (v.Crest == 0.0)
        return modelMsg::kServicesCostZero;
    for (int s = 1; s <= 16; ++s) {
        v.P[s] = Finite(v.UC[s] + v.TaxShare[s] + v.UsfShare[s] - v.SubsShare[s]);
        v.Tar[s] = v.P[s];
    }
    v.TarComputed = true;
    return 0;
}

// The access deficit of the urban service (and of the interurban one when
// it shares it), spread over the other services.
void computeAccessDeficit()
{
    // In mode "S" the typed prices replace the current tariffs of services 1 and 2.
    double pu = v.CurUrb, pi = v.CurInt;
    if (gMode == QLatin1String("S")) {
        pu = v.PriUrb;
        pi = v.PriInt;
    }
    // With Tv1=1000, P1=0.10, pu=0.05 and f=0: D = 50 - IO, and then Rec is taken off.
    v.D = v.Tv[1] * (v.P[1] - pu) + v.f * v.Tv[2] * (v.P[2] - pi) - v.IO;
    v.D = Finite(v.D - v.Rec);
    for (int s = 1; s <= 16; ++s) {
        // Services that bear the deficit get no surcharge, and a deficit of 0 or less gives none
        // to any service.
        if (s < static_cast<int>(v.f) + 2)
            v.Sur[s] = 0.0;
        else
            v.Sur[s] = v.D > 0.0 ? Div(v.UC[s], v.Crest) * v.D : 0.0;
    }
    // A trace of the simulation, kept whatever happens next.
    Transaction tx;
    // The tests table is emptied and refilled in its own transaction, committed before any later
    // step can fail.
    Exec(QStringLiteral("delete from tests"));
    for (int s = 1; s <= 16; ++s) {
        v.Tar[s] = Finite(v.P[s] + v.Sur[s]);
        Exec(QStringLiteral("Insert into tests(aaa_CI,aaa_USO,aaa_FI,aaa_PA,aaa_vd) values(?,?,?,?,?)"),
             {Stored(v.UC[s], 12), Stored(v.UsfShare[s], 12), Stored(v.TaxShare[s], 12), Stored(v.SubsShare[s], 12),
              Stored(v.Sur[s], 12)});
    }
    tx.Commit();
    showAccessDeficit();
    // Service 1 always takes the typed urban price; service 2 takes the interurban one only when f
    // is 1, else keeps P plus its surcharge.
    v.Tar[1] = v.PriUrb;
    v.Tar[2] = v.f * v.PriInt + (1.0 - v.f) * v.Tar[2];
}

bool saveTariffs(QString* reason)
{
    // The tariffs are written only after a successful computeShares (TarComputed); the deficit is
    // written in every case.
    return Guarded(QStringLiteral("qorSimulation.SaveTariffs()"), reason, [&] {
        const int sid = qorSession::gSessionID;
        Transaction tx;
        if (v.TarComputed)
            for (int s = 1; s <= 16; ++s)
                Exec(QStringLiteral("UPDATE TARIFF SET TA_AMOUNT = ? WHERE TA_SESID = ? AND TA_SERVID = ?"),
                     {Stored(v.Tar[s], 12), sid, s});
        Exec(QStringLiteral("UPDATE SIMULPARAMETERS SET SP_INEFFICIENCY = ? WHERE SP_SESID = ?"),
             {Stored(v.D, 2), sid});
        tx.Commit();
        return true;
    });
}

QString sessionCurrency()
{
    const auto row =
        SelectRow(QStringLiteral("SELECT SE_COUNTRYID FROM T_SESSION WHERE SE_ID = ?"), {qorSession::gSessionID});
    // With no country the currency is empty and the message keeps an empty slot.
    if (!row || row->at(0).isNull())
        return QString();
    return qorSession::getCurrency(static_cast<long>(Num(row->at(0))));
}

} // namespace

bool ReadFromFields()
{
    return Guarded(QStringLiteral("qorSimulation.ReadFromFields()"), [&] {
        const TariffFields fields = TariffTab().ReadFields();
        // Contr is a percentage: 5 becomes 0.05.
        v.c = Finite(fields.Contr / 100.0);
        v.Rec = Finite(fields.Rec);
        v.ConTax = Finite(fields.ConTax);
        v.Fare = Finite(fields.Fare);
        v.PriUrb = Finite(fields.PriUrb);
        v.PriInt = Finite(fields.PriInt);
        // When the current tariffs are incomplete, the urban and interurban tariffs are not read.
        if (!RebalanceT())
            return false;
        const int sid = qorSession::gSessionID;
        const QString sql = QStringLiteral("SELECT TA_CUR_AMOUNT FROM TARIFF WHERE TA_SESID = ? AND TA_SERVID = ?");
        // A missing tariff row keeps the earlier value of CurUrb or CurInt.
        if (const auto row = SelectRow(sql, {sid, 1}))
            v.CurUrb = Num(row->at(0));
        if (const auto row = SelectRow(sql, {sid, 2}))
            v.CurInt = Num(row->at(0));
        return true;
    });
}

bool RebalanceT()
{
    return Guarded(QStringLiteral("qorSimulation.RebalanceT()"), [&] {
        const int sid = qorSession::gSessionID;
        for (int s = 1; s <= 16; ++s) {
            if (s >= 7 && s <= 10)
                continue;
            const auto tariff = SelectRow(
                QStringLiteral("SELECT TA_CUR_AMOUNT FROM TARIFF WHERE TA_SESID = ? AND TA_SERVID = ?"), {sid, s});
            if (!tariff)
                return false;
            // A zero tariff fails only when the service has non-zero traffic in the session's
            // method; a missing traffic row is accepted.
            if (Num(tariff->at(0)) == 0.0) {
                const auto traffic = SelectRow(QStringLiteral("SELECT TV_AMOUNT FROM TRAFFICVOLUME WHERE TV_SESID = ? "
                                                              "AND TV_SERVID = ? AND TV_METHOD = ?"),
                                               {sid, s, qorSession::gTrafficMethod});
                if (traffic && Num(traffic->at(0)) != 0.0)
                    return false;
            }
        }
        return true;
    });
}

bool SaveTariffs()
{
    return saveTariffs(nullptr);
}

bool ComputeTariffs(const QString& mode)
{
    gSimError.clear();
    QString reason;
    const auto failWith = [](long id) {
        gSimError = qorTrans::GetMessage(id);
        return false;
    };
    const bool ok = Guarded(QStringLiteral("qorSimulation.ComputeTariffs([string])"), &reason, [&] {
        gMode = mode;
        // The totals are cleared so a failed run leaves none of the last run's; with TarComputed
        // false, saveTariffs stores no tariffs.
        v.C = 0.0;
        v.Crest = 0.0;
        v.Cret = 0.0;
        v.Tx = 0.0;
        v.USF = 0.0;
        v.Rsub = 0.0;
        v.TarComputed = false;
        if (!ReadFromFields()) {
            // The form's OK may run ComputeTariffs inside this one, which raises g_finishedRuns.
            const int runsBefore = g_finishedRuns;
            if (!completeCurrentTariffs())
                return failWith(modelMsg::kCurrentTariffsIncomplete);
            if (mode == QLatin1String("C") && g_finishedRuns != runsBefore) {
                // The form's OK has just computed the cost-based tariffs, and
                // said why when it could not: that is this computation's
                // result, not to be computed (and asked about) twice.
                gSimError.clear();
                return g_lastRunOk;
            }
            // A run inside the form may have set another mode.
            gMode = mode;
        }
        if (qorSession::gStatus != 3) {
            qorTrans::ShowMessage(qorMsg::kUnitCostsMissing, {}, qorUI::Icon::None);
            return false;
        }
        if (const long id = computeShares())
            return failWith(id);
        // The deficit is computed only in mode "S" or when the universal-service answer is YES;
        // otherwise D is 0 and Tar stays P.
        if (gMode == QLatin1String("S") || gUSOAnswerYes)
            computeAccessDeficit();
        else
            v.D = 0.0;
        // A negative deficit is rebalanced only if the user agrees; RebalanceTariffs sets
        // gSimError itself.
        if (v.D < 0.0) {
            if (!AskMessagePair(modelMsg::kRebalanceQuestion, modelMsg::kRebalanceQuestionTitle))
                return failWith(modelMsg::kDeficitNotRebalanced);
            if (!RebalanceTariffs())
                return false;
        }
        if (!saveTariffs(&reason))
            return false;
        qorUI::MainWindow().PopulateTariffs();
        showAccessDeficit();
        return true;
    });
    // Guarded's reason is used only when no message has been set.
    if (!ok && gSimError.isEmpty())
        gSimError = reason;
    // Counted on failure as well, since the nested-run check above only compares counts.
    ++g_finishedRuns;
    g_lastRunOk = ok;
    return ok;
}

bool RebalanceTariffs()
{
    gSimError.clear();
    QString reason;
    const bool ok = Guarded(QStringLiteral("qorSimulation.RebalanceTariffs()"), &reason, [&] {
        // Tariffs completed by the form's OK are rebalanced at once.
        if (!ReadFromFields() && !completeCurrentTariffs())
            return false;
        if (qorSession::gStatus != 3) {
            qorTrans::ShowMessage(qorMsg::kUnitCostsMissing, {}, qorUI::Icon::None);
            return false;
        }
        // The shares are computed without any access deficit.
        if (const long id = computeShares()) {
            // Missing cost-evaluation data is said by the caller, like the
            // negative-tariff summary; the other reasons at once.
            if (id == modelMsg::kEvaluationMissing)
                gSimError = qorTrans::GetMessage(id);
            else
                qorTrans::ShowMessage(id);
            return false;
        }
        bool negative = false;
        for (int s = 1; s <= 16; ++s)
            if (v.P[s] < 0.0)
                negative = true;
        if (!negative) {
            for (int s = 1; s <= 16; ++s)
                v.Tar[s] = v.P[s];
            v.D = 0.0;
            showAccessDeficit();
            if (!saveTariffs(&reason))
                return false;
            qorUI::MainWindow().PopulateTariffs();
            return true;
        }
        // l is the yearly revenue lost to negative tariffs, turned into an amount per line per
        // month: Tv=1000 and P=-0.12 give 120, and K1=10 gives 120/10/12 = 1.
        double l = 0.0;
        for (int s = 1; s <= 16; ++s)
            if (v.P[s] < 0.0)
                l = l + (-v.Tv[s] * v.P[s]);
        if (v.K1 != 0.0)
            l = Div(Div(l, v.K1), 12.0);
        const QString currency = sessionCurrency();
        const QString space = QStringLiteral(" ");
        // When the loss fits in the rental, the rental becomes Fare - l. Otherwise the rental goes
        // to zero and the excess is taken from the connection charge over the new lines: Fare=5,
        // l=7, K1=100, K2=20 give ConTax - 120.
        if (l <= v.Fare) {
            gSimError = qorTrans::GetMessage(modelMsg::kNegativeTariffs) + space +
                        qorTrans::GetMessage(modelMsg::kConnectionCharge) + space + currency + space +
                        modUtility::FormatNumber(v.ConTax, 4) + space +
                        qorTrans::GetMessage(modelMsg::kAndMonthlyRental) + space + currency + space +
                        modUtility::FormatNumber(v.Fare - l, 4);
        } else {
            const double newConTax = Finite(v.ConTax - Div((l - v.Fare) * v.K1 * 12.0, v.K2));
            gSimError = qorTrans::GetMessage(modelMsg::kNegativeTariffs) + space +
                        qorTrans::GetMessage(modelMsg::kRentalZeroAndConnection) + space + currency + space +
                        modUtility::FormatNumber(newConTax, 4);
        }
        // The proposal is only reported: nothing is stored when a tariff is negative.
        return false;
    });
    if (!ok && gSimError.isEmpty())
        gSimError = reason;
    return ok;
}

void ResetState()
{
    // A fresh SimulationValues also clears TarComputed, so no stale tariffs can be saved.
    gSimValues = SimulationValues{};
    gMode.clear();
    gSimError.clear();
    gUSOAnswerYes = true;
    qorModule::gOVNetTotal.reset();
}

} // namespace qorSimulation
