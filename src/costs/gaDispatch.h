#pragma once
// The general accountancy's dispatch arithmetic, without widgets or store:
// the amortisation over the six network elements by asset percentages and by
// asset share over period, the balancing of the percentages to 100, and the
// depreciation a set of element amortisations implies. The form reads the
// boxes and stored percentages, calls these, and shows and saves the result.
// Elements are indexed 1 to 6 (index 0 unused); periods 1 to 5.

#include <QList>

#include <array>
#include <optional>

namespace gaDispatch {

using Elements = std::array<double, 7>;
using Periods = std::array<double, 6>;

// The telephone share of the costs: (100 - percentOther) / 100.
double TelephoneShare(double percentOther);

// The global amortisation over the elements by the six asset percentages,
// whole numbers adding up to it; element 6 also carries the intangible
// amortisation's telephone share. Nothing when there are not six
// percentages or one is negative (told by the distribution).
std::optional<Elements> ByAssetShares(double global, const QList<double>& percentages, double intangible,
                                      double percentOther);

// The periods a redistribution uses: one of 0 or below counts as 10 years.
struct UsedPeriods {
    Periods years{};
    std::array<bool, 6> defaulted{};
};
UsedPeriods PeriodsUsed(const Periods& typed);

// The percentages of the redistribution by asset share over period: each
// element's weight is its asset percentage over its period; element 6 has
// the period that its assets imply for the depreciation, or 8 years when its
// assets, the depreciation or its percentage is 0. Nothing when the weights
// add up to 0 (or to no finite number).
std::optional<QList<double>> ShareOverPeriod(const QList<double>& assetPercentages, const Periods& years,
                                             double otherAssets, double depreciation);

// The global amortisation over the elements by the percentages of
// ShareOverPeriod, element 6 with the intangible amortisation's telephone
// share; nothing as ByAssetShares.
std::optional<Elements> ByShareOverPeriod(double global, const QList<double>& shares, double intangible,
                                          double percentOther);

// The element amortisations' telephone total without the intangible part,
// and the depreciation it is the telephone share of. Nothing when all costs
// belong to other services (no share to gross up).
struct Depreciation {
    double telephone = 0;
    double depreciation = 0;
};
std::optional<Depreciation> FromAmortisations(const Elements& amortisation, double intangible, double percentOther);

// The six percentages brought back towards 100 after percentage `edited`
// changed: element 6 (Other) gives or takes the difference; when it cannot
// give enough, the edited one gives the rest, down to 0.
Elements Balanced(const Elements& percentages, int edited);

} // namespace gaDispatch
