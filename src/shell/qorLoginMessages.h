#pragma once
// Message ids of the login dialogs and the language forms, by name.

namespace loginMsg {

constexpr long kLanguageExists = 1000;
constexpr long kLanguageHasTexts = 1001;
constexpr long kLanguageNotAdded = 1002;
constexpr long kLanguageWithoutTexts = 1004;
constexpr long kDeleteOwnLogin = 1006;
constexpr long kLoginChanged = 1007;
constexpr long kPasswordsDiffer = 1008;
constexpr long kPasswordChanged = 1009;
constexpr long kLoginRefused = 1011;
constexpr long kTooManyAttempts = 1012;
constexpr long kLoginCreated = 1013;
constexpr long kLoginExists = 1014;
constexpr long kMasterLanguage = 1045;
constexpr long kLanguageNotDeleted = 1046;
constexpr long kQuoteNotAllowed = 1057;
constexpr long kDeleteLanguage = 1082;
constexpr long kLastAdministrator = 1180;
constexpr long kLoginGone = 1192;
constexpr long kDeleteLoginWithSessions = 1256; // Yes/No: its private sessions go to the administrator
constexpr long kOwnLoginOwnsSessions = 1257;
constexpr long kNotAdministrator = 1258;
// The logged-in user's login deleted meanwhile (1259) is qorMsg::kOwnLoginGone:
// the session commands tell it too.

} // namespace loginMsg
