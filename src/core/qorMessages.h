#pragma once
// Message ids shared by several parts of the program, by name. Each library
// names the messages only it shows in a header of its own (costsMessages.h,
// trafficMessages.h, ...); a message id appears as a number only there and in
// data/reference/messages. A test checks that every named id has a text in
// language 1.

namespace qorMsg {

// Entering numbers.
constexpr long kFieldsNotNumbers = 1040;   // the form check before a save
constexpr long kPercentRange = 1079;       // 0 to 100
constexpr long kSignedPercentRange = 1091; // -100 to 100
constexpr long kNotANumber = 1109;         // a text that is no number, wherever it is typed
constexpr long kOutOfRange = 1199;         // a number beyond 15 significant digits
// A negative amount left in a box that holds one.
constexpr long kNegativeCost = 1195;
constexpr long kNegativeAsset = 1196;
constexpr long kNegativeAmortisation = 1197;
constexpr long kNegativePrice = 1198;
constexpr long kNegativeTrafficAmount = 1200;

// Status gates of the model.
constexpr long kUnitCostsMissing = 1064;  // tariffs need unit costs
constexpr long kCostsIncomplete = 1066;   // unit costs need traffic and costs
constexpr long kTrafficIncomplete = 1067; // costs need the traffic

// Asset checks of the accountancy forms.
constexpr long kNoInternationalAssets = 1102;
constexpr long kNoNationalTransmissionAssets = 1103;

// Help.
constexpr long kNoHelpFile = 1072;

// Session commands.
constexpr long kYearMissing = 1030;
constexpr long kCopyFailed = 1041;
constexpr long kNameEmpty = 1042;
constexpr long kNameExists = 1043;
constexpr long kDeleteFailed = 1044;
constexpr long kConfirmDelete = 1190; // Yes/No before a session is deleted
constexpr long kListFailed = 1059;
constexpr long kOthersPrivateSession = 1255; // a command given another user's private session
constexpr long kOwnLoginGone = 1259;         // the logged-in user's login was deleted meanwhile

// The title of every Yes/No question.
constexpr long kQuestionTitle = 78342;

} // namespace qorMsg
