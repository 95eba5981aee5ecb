#pragma once
// Message ids of the main window and its loaders, by name (the shared ones
// are in qorMessages.h, the login dialogs' in qorLoginMessages.h).

namespace shellMsg {

constexpr long kConfirmExit = 1065;
constexpr long kNegativeTraffic = 1078;
constexpr long kRateDiffers = 1086;

} // namespace shellMsg
