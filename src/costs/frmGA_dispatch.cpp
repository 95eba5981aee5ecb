// frmGA: the dispatch of net fixed assets and amortisation over the
// elements, the totals and the balancing of the percentages. The arithmetic
// is gaDispatch's; here the boxes are read, shown and saved.

#include "frmGA.h"
#include "frmGA_p.h"
#include "ui_frmGA.h"

#include "boxNumbers.h"
#include "cConn.h"
#include "gaDispatch.h"
#include "jexTxtDbl.h"
#include "qorMessages.h"
#include "qorModule.h"
#include "qorSession.h"
#include "qorTrans.h"

using namespace costForms;
using namespace frmGAParts;

// --- Dispatch ------------------------------------------------------------------------

void frmGA::DispatchNFA(bool& ok)
{
    // ok starts false, so each early return reports failure.
    ok = false;
    const QString src = source("DispatchNFA()");
    QList<double> distribution;
    // Without readable stored percentages nothing is dispatched and nothing is logged here.
    if (!qorModule::ReadDistribution(distribution))
        return;
    const auto global = boxNumbers::NumberOrEmpty(ui->txtGANFANFA);
    if (!global) {
        logNotANumber(QStringLiteral("txtGANFANFA"), src);
        return;
    }
    // The global assets are split into whole parts by the percentages; a result of any size other
    // than six is logged, and the boxes keep their values.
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
    // The session is marked 1 only after a received repartition; otherwise gRepartition is left as
    // it was.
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
    const auto parts = gaDispatch::ByAssetShares(*global, distribution, *intangible, ui->jexGACPerOther->RawValue());
    if (!parts) {
        qorErrors::LogError(9, QStringLiteral("Subscript out of range: the amortisation was not dispatched"), src);
        return;
    }
    // Both stages land whole: a save refused in either leaves the rows as
    // they were, and the boxes show them rather than figures never stored.
    const int repartitionBefore = qorSession::gRepartition;
    // Both are kept for a refusal: SaveData can reset gRepartition, and its reload rewrites
    // m_nfaTexts.
    const auto nfaTextsBefore = m_nfaTexts;
    // Held across SaveData and redistribute, so that a refusal in either rolls back through it.
    cTransaction tx;
    for (int e = 1; e <= 5; ++e) {
        m_amo[e]->setText(shown((*parts)[e]));
        // A period box holding exactly 1 takes the global period typed in txtGADTAll.
        if (boxNumbers::NumberOrEmpty(m_period[e]) == 1.0)
            m_period[e]->setText(ui->txtGADTAll->text());
    }
    // Element 6 carries the intangible amortisation.
    m_amo[6]->setText(shown((*parts)[6]));
    // SaveData must come first, because redistribute reads element 6's assets from its stored row.
    // A NotDone redistribution still commits the first stage.
    if (!SaveData() || redistribute() == Redistribution::SaveRefused || !tx.Commit()) {
        tx.Rollback();
        qorSession::gRepartition = repartitionBefore;
        m_nfaTexts = nfaTextsBefore;
        // Only the amortisation and period boxes are reloaded; the assets boxes keep what they
        // show.
        showStoredAmortisation();
        return;
    }
    ok = true;
}

void frmGA::RedistributeAmo(bool& ok)
{
    const Redistribution done = redistribute();
    // NotDone leaves the boxes as they were set; only a refused save reloads them from the store.
    if (done == Redistribution::SaveRefused)
        showStoredAmortisation();
    ok = done == Redistribution::Done;
}

frmGA::Redistribution frmGA::redistribute()
{
    const QString src = source("RedistributeAmo()");
    if (!connected())
        return Redistribution::NotDone;
    QList<double> b;
    if (!qorModule::ReadDistribution(b))
        return Redistribution::NotDone;
    // Element 6's assets come from the store, not from the box, so the dispatched figures must
    // already be saved.
    QVariant otherAssets;
    if (!gConn.GetValue(QStringLiteral("SELECT AE_NFA FROM ACCELEMENTS WHERE AE_SESID = ? AND AE_ACCTYPE = 2 AND "
                                       "AE_CELID = 6"),
                        otherAssets, {session()})) {
        qorErrors::LogError(gConn.LastError(), src);
        return Redistribution::NotDone;
    }
    if (otherAssets.isNull()) {
        qorErrors::LogError(3021, QStringLiteral("No current record: the session has no row for element 6"), src);
        return Redistribution::NotDone;
    }
    const auto depreciation = boxNumbers::NumberOrEmpty(ui->txtGADamDot);
    const auto global = boxNumbers::NumberOrEmpty(ui->txtGADAll);
    if (!depreciation || !global) {
        logNotANumber(!depreciation ? QStringLiteral("txtGADamDot") : QStringLiteral("txtGADAll"), src);
        return Redistribution::NotDone;
    }
    // All five periods must be numbers; index 0 stays unused.
    gaDispatch::Periods typed{};
    for (int e = 1; e <= 5; ++e) {
        const auto t = boxNumbers::NumberOrEmpty(m_period[e]);
        if (!t) {
            logNotANumber(QStringLiteral("txtGADT"), src);
            return Redistribution::NotDone;
        }
        typed[e] = *t;
    }
    const gaDispatch::UsedPeriods periods = gaDispatch::PeriodsUsed(typed);
    const auto shares = gaDispatch::ShareOverPeriod(b, periods.years, otherAssets.toDouble(), *depreciation);
    // No shares means the weights added up to zero, and nothing is changed.
    if (!shares) {
        qorErrors::LogError(11, QStringLiteral("Division by zero: the weights of the elements add up to 0"), src);
        return Redistribution::NotDone;
    }
    const auto intangible = CostsValues(15);
    if (!intangible) {
        logNotANumber(QStringLiteral("txtGAAmort"), src);
        return Redistribution::NotDone;
    }
    std::optional<gaDispatch::Elements> parts;
    // A global amortisation of 0 computes no parts. Defaulted periods are still shown as 10, and
    // the result is NotDone, so nothing is saved.
    if (*global != 0) {
        parts = gaDispatch::ByShareOverPeriod(*global, *shares, *intangible, ui->jexGACPerOther->RawValue());
        if (!parts) {
            qorErrors::LogError(9, QStringLiteral("Subscript out of range: the amortisation was not redistributed"),
                                src);
            return Redistribution::NotDone;
        }
    }
    // A period of 0 or below is shown as the 10 years it counted as.
    for (int e = 1; e <= 5; ++e)
        if (periods.defaulted[e])
            m_period[e]->setText(QStringLiteral("10"));
    if (!parts)
        return Redistribution::NotDone;
    for (int e = 1; e <= 6; ++e)
        m_amo[e]->setText(shown((*parts)[e]));
    // A refused save is reported apart from NotDone, so that callers reload the boxes from the
    // store.
    return SaveData() ? Redistribution::Done : Redistribution::SaveRefused;
}

// --- Totals and balancing -----------------------------------------------------------

void frmGA::SumNFA()
{
    // Texts that do not parse count as 0. For example, 1000, an unparsable text and 500 give 1500,
    // and a non-zero total enables the dispatch buttons.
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
    const auto intangible = boxNumbers::NumberOrEmpty(ui->txtGAAmort);
    if (!intangible) {
        logNotANumber(QStringLiteral("txtGAAmort"), src);
        return;
    }
    gaDispatch::Elements amortisation{};
    for (int e = 1; e <= 6; ++e) {
        bool ok = false;
        const double v = modUtility::ParseNumber(m_amo[e]->text(), &ok);
        // Boxes that do not parse count as 0 amortisation.
        amortisation[e] = ok ? v : 0.0;
    }
    const auto d = gaDispatch::FromAmortisations(amortisation, *intangible, ui->jexGACPerOther->RawValue());
    // When nothing comes back, both global boxes keep their values.
    if (!d) {
        qorErrors::LogError(11, QStringLiteral("Division by zero: all costs belong to other services"), src);
        return;
    }
    ui->txtGADamDot->setText(shown(d->depreciation));
    ui->txtGADAll->setText(shown(d->telephone));
}

void frmGA::SumPercantages(int index)
{
    if (index < 1 || index > 6)
        return;
    // All six raw percentages are read, but only element 6 and the edited index take the balanced
    // values.
    gaDispatch::Elements perc{};
    for (int e = 1; e <= 6; ++e)
        perc[e] = m_perc[e]->RawValue();
    const gaDispatch::Elements balanced = gaDispatch::Balanced(perc, index);
    m_perc[6]->setRawValue(balanced[6]);
    m_perc[index]->setRawValue(balanced[index]);
    const auto global = boxNumbers::NumberOrEmpty(ui->txtGANFANFA);
    // The buttons are enabled only while the global assets box holds a number other than 0.
    setNFADispatchButtons(modUtility::IsNumber(ui->txtGANFANFA->text()) && global && *global != 0);
    double newSum = 0;
    for (int e = 1; e <= 6; ++e)
        newSum += m_perc[e]->RawValue();
    ui->jexGANFAPerSum->setRawValue(newSum);
}

void frmGA::DamDotChange()
{
    const QString depreciation = ui->txtGADamDot->text();
    // A depreciation that is not a number shows the message and changes nothing.
    if (!modUtility::IsNumber(depreciation)) {
        qorTrans::ShowMessage(qorMsg::kNotANumber);
        return;
    }
    // The global amortisation is the depreciation times the share that the percentage box leaves
    // to the telephone service.
    const double share = gaDispatch::TelephoneShare(ui->jexGACPerOther->RawValue());
    ui->txtGADAll->setText(shown(modUtility::ParseNumber(depreciation) * share));
    // Redistribution follows only a successful dispatch, and its result is not used.
    if (!dispatchAndShowElements())
        return;
    bool redistributed = false;
    RedistributeAmo(redistributed);
}

bool frmGA::dispatchAndShowElements()
{
    bool ok = false;
    DispatchAmo(ok);
    if (!ok)
        return false;
    ui->chkGADRep->setChecked(true);
    SetAmoFields(1);
    return true;
}

void frmGA::Amort_Incorporel_Change()
{
    // An intangible amortisation that is not a number is skipped silently; a depreciation that is
    // not a number is logged.
    if (!modUtility::IsNumber(ui->txtGAAmort->text()))
        return;
    if (!modUtility::IsNumber(ui->txtGADamDot->text())) {
        logNotANumber(QStringLiteral("txtGADamDot"), source("Amort_Incorporel_Change()"));
        return;
    }
    DamDotChange();
}
