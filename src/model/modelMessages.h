#pragma once
// Message ids the cost and tariff model shows or returns, by name (the shared
// ones are in qorMessages.h).

namespace modelMsg {

// Cost chain.
constexpr long kEquityAndDebtZero = 1024;
constexpr long kNoElementRows = 1028;
constexpr long kEvaluationOrElementMissing = 1029;
constexpr long kEvaluationMissing = 1031;
constexpr long kEvaluationMissingCapital = 1032;
constexpr long kErosionHundred = 1033;
constexpr long kRequiredTimeZero = 1063;
constexpr long kSpecificCostsExceedExpenses = 1069;
constexpr long kNegativeServiceCost = 1105;
constexpr long kNegativeServiceCostTitle = 1106;
// The cost results form's OK: the current session's row is gone.
constexpr long kSessionGone = 1191;

// Tariffs.
constexpr long kServicesCostZero = 1026;
constexpr long kTaxHundred = 1027;
constexpr long kTrafficZero = 1058;
constexpr long kNegativeTariffs = 1068;
constexpr long kDeficitNotRebalanced = 1093;
constexpr long kRebalanceQuestion = 1107;
constexpr long kRebalanceQuestionTitle = 1108;
constexpr long kCurrentTariffsIncomplete = 1112;
constexpr long kConnectionCharge = 1113;
constexpr long kAndMonthlyRental = 1114;
constexpr long kRentalZeroAndConnection = 1115;

// The current tariffs form: its OK stored the tariffs, but a service with
// traffic has none; whether the interurban service counts in the access
// deficit (its simulated price box on the tariff tab shown) or not.
constexpr long kCurrentTariffsSavedIncomplete = 1092;
constexpr long kInterurbanInDeficit = 1110;
constexpr long kInterurbanNotInDeficit = 1111;

} // namespace modelMsg
