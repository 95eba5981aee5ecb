#pragma once
// The messages only the traffic and prices forms show, by name (the shared
// ones are in qorMessages.h).

namespace trafficMsg {

// Call tickets.
constexpr long kServiceUnknown = 1005;  // %1: the service name
constexpr long kTicketFileEmpty = 1034; // the whole log text of an empty file
constexpr long kTicketLineBad = 1035;   // %1: the file, %2: the line number
constexpr long kNoDatasetChosen = 1095;
constexpr long kFileUnusable = 1150;       // %1: the file, %2: the reason
constexpr long kDatasetWithoutDays = 1151; // %1: the dataset as listed
constexpr long kTicketsNotStored = 1156;   // %1: the file, %2: the database's reason
constexpr long kTicketRowRefused = 1250;   // %1: the file, %2: the line number, %3: the database's reason

// Normalisation.
constexpr long kNoRealTraffic = 1016;
constexpr long kNoReferenceRow = 1017;
constexpr long kReferenceZero = 1020;

// Erlang matrix.
constexpr long kNoErlangRow = 1015;

// Commercial data and international prices.
constexpr long kEvaluationWithoutTraffic = 1018;
constexpr long kMeanDomesticPriceZero = 1019;
constexpr long kPricesFormMissing = 1157; // the international prices form cannot be opened

} // namespace trafficMsg
