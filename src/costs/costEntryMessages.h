#pragma once
// Message ids that only the analytical accountancy, the asset detail tool,
// the geographical correction, the GSM and the inefficiency forms show, by
// name. Messages shared with other libraries are in qorMessages.h.

namespace costEntryMsg {

// Geographical correction coefficient.
constexpr long kGccInputsZero = 1060; // the capital's cost or the outlying traffic is 0
constexpr long kGccBelowOne = 1061;   // set to 1
constexpr long kGccAboveThree = 1062; // kept, to be checked

// Capacities of the inefficiency computation.
constexpr long kUsedAboveCurrent = 1077;       // used capacity above the current one
constexpr long kCapacityZero = 1096;           // current capacity or busy-hour traffic 0
constexpr long kInefficiencyCaption = 1104;    // "Inefficiency", then "=" and the share
constexpr long kInefficiencyOutOfRange = 1186; // the figures give no share (an overflow)

// The GSM figures.
constexpr long kGsmUsedAboveCurrent = 1187; // %1 used, %2 current capacity (customers)
constexpr long kGsmLossOutOfRange = 1188;   // the rejection probability outside (0, 90] %

} // namespace costEntryMsg
