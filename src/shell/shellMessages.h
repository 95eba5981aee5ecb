#pragma once
// Message ids of the main window and its loaders, by name (the shared ones
// are in qorMessages.h, the login dialogs' in qorLoginMessages.h).

namespace shellMsg {

constexpr long kConfirmExit = 1065;
constexpr long kNegativeTraffic = 1078;
constexpr long kRateDiffers = 1086;
// An update by TALVENUpdate is unfinished at start (%1 its record): stopped
// before it was recorded (a question: start all the same?), or only its
// clean-up left.
constexpr long kUpdateInterrupted = 1220;
constexpr long kUpdateCleanupLeft = 1221;

} // namespace shellMsg
