#pragma once
// Message ids the reports show, by name (the shared ones are in qorMessages.h).

namespace reportsMsg {

// The session lacks what a report lists.
constexpr long kNoCostDistribution = 1083; // a service 1 to 16 has no COSTMAT row
constexpr long kNoAccountancy = 1084;      // an element 1 to 5 has no ACCELEMENTS row of the type
constexpr long kNoTraffic = 1087;          // no TRAFFICVOLUME row of the session's method
constexpr long kNoTickets = 1088;          // no call ticket
constexpr long kNoErlang = 1089;           // no TRAFFICERLANGS row
constexpr long kNoUnitCosts = 1090;        // a service 1 to 21 has no UNITCOST row
constexpr long kNoTariffs = 1101;          // no TARIFF row

// A report could not be saved as a PDF file: %1 the file, %2 the reason.
constexpr long kPdfNotSaved = 1175;
// A print could not be started. On a printer: %1 the printer, %2 the cause.
constexpr long kPrintNotStarted = 1176;
// To a file: %1 the file, %2 the cause.
constexpr long kPrintToFileNotStarted = 1235;
// No printer was named: %1 the cause.
constexpr long kNoPrinter = 1236;

} // namespace reportsMsg
