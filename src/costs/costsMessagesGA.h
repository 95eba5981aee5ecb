#pragma once
// Messages that only the general accountancy, cost evaluation and erosion
// rate forms show, by name. The messages several libraries show are in
// qorMessages.h.

namespace costsMsg {

// The erosion adjustment needs an erosion rate other than 0 % and -100 % and
// a loan time other than 0.
constexpr long kAdjustRefused = 1023;

// The erosion rate tool.
constexpr long kRateYear2Missing = 1080;
constexpr long kRateNegative = 1081;
constexpr long kYearOutOfRange = 1085;
constexpr long kSameYears = 1097;

} // namespace costsMsg
