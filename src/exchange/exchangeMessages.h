#pragma once
// Message ids the exchange shows (the session exchange file and the central
// server client), by name. Their texts are in data/reference/messages.

#include "qorUI.h"

namespace exchangeMsg {

// The session exchange file.
constexpr long kImportDone = 1099;   // the session has been imported
constexpr long kImportFailed = 1100; // %1: why, and where in the file
constexpr long kExportFailed = 1160; // %1: why; no file has been written
constexpr long kExportDone = 1161;   // %1: the file written
// %1: the file written; %2: the caption of the choice "interurban counted in
// the access deficit", which the file does not carry.
constexpr long kExportDoneWithoutDeficit = 1240;
constexpr long kReplaceFile = qorUI::kReplaceFileMessage; // %1: a file that exists: replace it?
constexpr long kRateQuestion = 1086; // adopt the file's exchange rate?

// The central server.
constexpr long kReplyUnreadable = 1036; // a reply that could not be read
constexpr long kNoUnitCosts = 1037;
constexpr long kNoAssets = 1038;
constexpr long kNoTraffic = 1039;
constexpr long kUnknownReply = 1047;
constexpr long kUnitCostsNotValid = 1056;
constexpr long kServerSilent = 1071;
constexpr long kServerUnreachable = 1171; // %1 host, %2 port, %3 why: no connection could be made
constexpr long kBaseSession = 1076;
constexpr long kNoExchangeRate = 1165; // %1 country, %2 year: no positive stored rate
constexpr long kCannotCarry = 1166;    // an identity field the protocol cannot carry
constexpr long kReplyNotStored = 1167; // %1: the database's reason

} // namespace exchangeMsg
