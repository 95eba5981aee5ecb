/*
 * Splits a global amortisation over six network elements, either by asset percentages or by
 * weights of asset share over period. It also balances edited percentages back to 100 and grosses
 * the element amortisations up to a depreciation. The functions are free of state; an empty result
 * tells the caller that the inputs give no answer.
 */
#include "gaDispatch.h"

#include "modUtility.h"

#include <algorithm>
#include <cmath>

namespace gaDispatch {

namespace {

// Parts by percentages, element 6 with the intangible share added.
std::optional<Elements> dispatched(double global, const QList<double>& percentages, double intangible,
                                   double percentOther)
{
    if (percentages.size() != 6)
        return std::nullopt;
    // Split into whole numbers; a result without six parts means the distribution refused the
    // inputs.
    const QList<double> parts = modUtility::DistributeValue(global, percentages, 0);
    if (parts.size() != 6)
        return std::nullopt;
    Elements out{};
    for (int e = 1; e <= 6; ++e)
        out[e] = parts.at(e - 1);
    // Example: an intangible amortisation of 1000 with 20 % for other services adds 800 to element
    // 6.
    out[6] += intangible * TelephoneShare(percentOther);
    return out;
}

} // namespace

double TelephoneShare(double percentOther)
{
    // For percentOther 25 this gives 0.75; for 100 it gives 0, which FromAmortisations refuses.
    return (100.0 - percentOther) / 100.0;
}

std::optional<Elements> ByAssetShares(double global, const QList<double>& percentages, double intangible,
                                      double percentOther)
{
    return dispatched(global, percentages, intangible, percentOther);
}

UsedPeriods PeriodsUsed(const Periods& typed)
{
    UsedPeriods used;
    for (int e = 1; e <= 5; ++e) {
        used.defaulted[e] = typed[e] <= 0;
        // The defaulted flags let the caller show which periods were replaced.
        used.years[e] = used.defaulted[e] ? 10.0 : typed[e];
    }
    return used;
}

std::optional<QList<double>> ShareOverPeriod(const QList<double>& assetPercentages, const Periods& years,
                                             double otherAssets, double depreciation)
{
    if (assetPercentages.size() != 6)
        return std::nullopt;
    const QList<double>& b = assetPercentages;
    std::array<double, 7> w{};
    for (int e = 1; e <= 5; ++e)
        w[e] = b.at(e - 1) / years[e];
    const bool implied = otherAssets * depreciation * b.at(5) != 0;
    // The implied period is otherAssets / (b6 % of the depreciation). For assets 800, a
    // depreciation of 100 and b6 20, the period is 800 / 20 = 40 and the weight is 0.5.
    w[6] = implied ? b.at(5) / (otherAssets / (b.at(5) * depreciation / 100.0)) : b.at(5) / 8.0;
    double total = 0;
    for (int e = 1; e <= 6; ++e)
        total += w[e];
    if (total == 0 || !std::isfinite(total))
        return std::nullopt;
    QList<double> c;
    for (int e = 1; e <= 5; ++e)
        c << (years[e] * total != 0 ? (1.0 / years[e]) * b.at(e - 1) / total * 100.0 : 0.0);
    c << w[6] / total * 100.0;
    return c;
}

std::optional<Elements> ByShareOverPeriod(double global, const QList<double>& shares, double intangible,
                                          double percentOther)
{
    return dispatched(global, shares, intangible, percentOther);
}

std::optional<Depreciation> FromAmortisations(const Elements& amortisation, double intangible, double percentOther)
{
    const double share = TelephoneShare(percentOther);
    if (share == 0)
        return std::nullopt;
    double total = 0;
    for (int e = 1; e <= 6; ++e)
        total += amortisation[e];
    Depreciation d;
    d.telephone = total - intangible * share;
    d.depreciation = d.telephone / share;
    return d;
}

Elements Balanced(const Elements& percentages, int edited)
{
    Elements out = percentages;
    if (edited < 1 || edited > 6)
        return out;
    double sum = 0;
    for (int e = 1; e <= 6; ++e)
        sum += percentages[e];
    // The noise of adding binary fractions is no difference.
    const double d = modUtility::RoundHalfEven(sum - 100.0, 8);
    double other = percentages[6];
    double own = percentages[edited];
    // Example: a sum of 105 after editing element 2, with element 6 at 3: element 6 drops to 0 and
    // element 2 gives the remaining 2.
    if (d > 0 && other >= d) {
        other -= d;
    } else if (d > 0) {
        own = std::max(0.0, own - (d - other));
        other = 0;
    } else if (d < 0) {
        other -= d;
    }
    // Element 6 first, then the edited one: editing element 6 itself keeps
    // what was typed.
    out[6] = other;
    out[edited] = own;
    return out;
}

} // namespace gaDispatch
