// frmGA: loading and saving the general accountancy, and the values of its
// boxes as they are stored.

#include "frmGA.h"
#include "frmGA_p.h"
#include "ui_frmGA.h"

#include "boxNumbers.h"
#include "cConn.h"
#include "jexTxtDbl.h"
#include "qorDB.h"
#include "qorMessages.h"
#include "qorSession.h"
#include "qorTrans.h"

#include <QSqlQuery>

#include <cmath>

using namespace costForms;
using namespace frmGAParts;

// --- Data and persistence ----------------------------------------------------------

void frmGA::PopulateData()
{
    const QString src = source("PopulateData()");
    // Without a connection nothing is read and the boxes keep their text.
    if (!connected())
        return;
    // Held until the function returns, early returns on a failed query included.
    qorFields::FieldBoxes::BusyScope busy(m_boxes);
    for (int e = 1; e <= 6; ++e) {
        QSqlQuery rs;
        // Each element is read with its own query; a failed query stops the load there, so later
        // elements, the cost boxes and the totals keep what they showed.
        if (!gConn.GetDataset(
                rs, qorDB::QueryParam(qorDB::sqlSelectAccElement, num(session()), kN, kGeneral, kN, num(e), kN))) {
            qorErrors::LogError(gConn.LastError(), src);
            return;
        }
        // An element without a row shows 0 in each of its boxes, and its m_nfaTexts entry keeps
        // its earlier text.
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
        // In the selected row, column 2 is the assets, column 0 the amortisation and column 4 the
        // period. The shown assets text is kept so that SaveData can tell a hand edit.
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
    // Column k-1 of the cost row fills cost box k, so the SELECT column order must match the box
    // indexes 1 to 15. Without a cost row every box shows 0.
    for (int k = 1; k <= 15; ++k) {
        // Box 11 takes the raw percentage, so its decimals are kept instead of being rounded to
        // the whole figure shown in the other boxes.
        if (k == 11)
            ui->jexGACPerOther->setRawValue(haveCosts ? cg.value(10).toDouble() : 0.0);
        else
            FillCosts(haveCosts ? shown(cg.value(k - 1).toDouble()) : QStringLiteral("0"), k);
    }
    // The total and the percentages are recomputed from what was just loaded.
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
        // haveRow is overwritten on each pass, so after the loop only element 6's result remains.
        // A null value means the element has no distribution row, and its box shows 0.
        haveRow = !perc.isNull();
        m_perc[e]->setRawValue(haveRow ? perc.toDouble() : 0.0);
    }
    // As element 6 goes, so go the buttons.
    ui->cmdGANFADis->setEnabled(haveRow);
    ui->cmdGADamDis->setEnabled(haveRow);
    // Recomputes the percentage balance, the dispatch buttons and the sum box from the loaded
    // values.
    SumPercantages(1);
}

std::optional<frmGA::ElementValues> frmGA::FieldValues(int element) const
{
    // Any box that storedNumber rejects makes the whole element empty, and SaveData then writes
    // nothing at all.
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
    // Example: percentage 20, amortisation of element 6 1000, intangible 500 give rest = 1000 −
    // 500 × 80 / 100 = 600. With global assets of 30000 the period is (30000 × 20 / 100) / 600 =
    // 10. A rest of 0 takes 10 instead of dividing.
    const double p = ui->jexGACPerOther->RawValue();
    const double rest = *d6 - *intangible * (100.0 - p) / 100.0;
    v.period = rest == 0 ? 10.0 : modUtility::RoundHalfEven((*global * p / 100.0) / rest, 2);
    // A result that is not finite counts like a box holding no number.
    if (!std::isfinite(v.period))
        return std::nullopt;
    return v;
}

std::optional<double> frmGA::CostsValues(int index) const
{
    // Box 11 always yields a value, rounded to six decimals, so it never makes SaveData refuse.
    if (index == 11)
        return modUtility::RoundHalfEven(ui->jexGACPerOther->RawValue(), 6);
    if (index < 1 || index > 15)
        return std::nullopt;
    return storedNumber(m_cost[index]->text(), 0);
}

void frmGA::FillCosts(const QString& text, int index)
{
    // Index 11 and indexes outside 1 to 15 are ignored, because m_cost has no box to set for them.
    if (index >= 1 && index <= 15 && index != 11)
        m_cost[index]->setText(text);
}

void frmGA::SumCosts()
{
    double total = 0;
    // The terminal payments are part of the external services. A box whose
    // text would be refused counts the figure it gets back, never the text.
    for (const QLineEdit* box : {ui->txtGAPur, ui->txtGATra, ui->txtGAExtSer, ui->txtGATax, ui->txtGAEmp,
                                 ui->txtGAOthCos, ui->txtGAFinCos, ui->txtGADamDot, ui->txtGAAmort, ui->txtGAProDot})
        total += qorFields::StandingNumber(box).value_or(0.0);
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

    // Kept because setRepartition below can change gRepartition before the commit; a refusal puts
    // it back along with the rollback.
    const int repartitionBefore = qorSession::gRepartition;
    cTransaction tx;
    // The error is taken before Rollback, so that the log keeps the failed statement's error.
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
        // An element is inserted when it has no row and updated otherwise. An existing row for
        // element 6 never has its period updated, so the computed period only counts for a new
        // row.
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
        // Any statement that does not affect exactly one row counts as refused.
        if (ran != 1)
            return refused();
        // Compares the last loaded or dispatched text, rounded as stored, with the value being
        // written. For example, a box loaded as 1000 and now holding 1200 sets changedByHand.
        if (storedNumber(m_nfaTexts[e], 0).value_or(0.0) != v.nfa)
            changedByHand = true;
    }
    // Assets typed by hand are no longer those of a received repartition.
    if (changedByHand) {
        qorSession::setRepartition(0);
        // setRepartition returns nothing, so its failure is read from the connection.
        if (gConn.LastFailed())
            return refused();
    }
    // The cost row is replaced as a whole: a delete, then one insert with the session and the
    // fifteen costs in column order.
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
    // Reloading shows the stored values and resets m_nfaTexts, so the next save compares against
    // these assets.
    PopulateData();
    return true;
}

bool frmGA::SavePerc()
{
    const QString src = source("SavePerc()");
    if (!connected())
        return false;
    cTransaction tx;
    // Percentages are replaced as a block. The loop stops at the first statement that does not
    // affect exactly one row, and the whole block is rolled back.
    bool ran = gConn.Execute(qorDB::QueryParam(qorDB::sqlDeleteNetwDistrib, num(session()), kN)) == 1;
    for (int e = 1; ran && e <= 6; ++e)
        ran = gConn.Execute(qorDB::QueryParam(qorDB::sqlInsertNetwDistrib, num(session()), kN, num(e), kN,
                                              m_perc[e]->DbValue(), kN)) == 1;
    if (ran && tx.Commit())
        return true;
    // The error is read before Rollback so that the log reports the failed statement.
    const ErrInfo err = gConn.LastError();
    tx.Rollback();
    qorErrors::LogError(err, src);
    return false;
}

void frmGA::showStoredAmortisation()
{
    const QString src = source("showStoredAmortisation()");
    qorFields::FieldBoxes::BusyScope busy(m_boxes);
    for (int e = 1; e <= 6; ++e) {
        QSqlQuery rs;
        if (!gConn.GetDataset(rs,
                              QStringLiteral("SELECT AE_AMORT, AE_AMORTTIME FROM ACCELEMENTS WHERE AE_SESID = ? AND "
                                             "AE_ACCTYPE = 2 AND AE_CELID = ?"),
                              {session(), e})) {
            qorErrors::LogError(gConn.LastError(), src);
            return;
        }
        // Without a row both boxes show 0; the assets boxes are never touched here.
        const bool haveRow = rs.next();
        m_amo[e]->setText(haveRow ? wholeText(rs.value(0)) : QStringLiteral("0"));
        if (e <= 5)
            m_period[e]->setText(haveRow ? wholeText(rs.value(1)) : QStringLiteral("0"));
    }
}
