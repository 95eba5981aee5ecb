#pragma once
// qorReport: the report tables (RPTS_*) and the launch of the seven reports.
//
// Each Prepare... procedure empties its report table and fills it again from
// the current session (qorSession::gSessionID) with the names of the current
// language, in one transaction. True when the table was rebuilt completely.
// When the session lacks the data the report needs, the user is told (one
// message) and the rows written before the gap stay; any other failure is one
// error-log entry "qorReport.<procedure>()" and False, without a message.
// A launcher that gets False shows no report.

#include <QString>
#include <QStringList>

namespace qorReport {

// Names in the current language, filled by FillPrivArrays: service k at
// index k - 1 (k = 1 to 22), cost element k at index k - 1 (k = 1 to 14, the
// fifteenth is the inefficiency component), traffic method m at index m
// (m = 0 to 3). A name the term table does not hold keeps its previous text;
// a name not yet translated (one blank) is the language-1 text.
extern QStringList gServiceNames;
extern QStringList gElementNames;
extern QStringList gMethodNames;

inline constexpr int kServiceNames = 22;
inline constexpr int kElementNames = 15;
inline constexpr int kMethodNames = 4;

void FillPrivArrays();

// Traffic side.
bool PrepareTrafficData(); // RPTS_TRAFFICVOLUME; message 1087 when the method has no traffic
bool PrepareTicketData();  // RPTS_TICKETLIST; 1088 without tickets; progress, Cancel rolls back
bool PrepareErlangData();  // RPTS_ERLANG; 1089 without an Erlang row

// Cost side.
bool PrepareUnitCostsData();   // RPTS_UNITCOSTS, services 1 to 21; 1090 at the first without a unit cost
bool PrepareCDData();          // RPTS_COSTDISTRIB, 15 cost rows; 1083 at the first service without costs
bool PrepareAccountancyData(); // RPTS_ACCOUNTANCY, elements 1 to 5 and the total; 1084
bool PrepareTariffData();      // RPTS_TARIFF; 1101 without tariffs

// The launchers' names, in their order: "TrafficReport", "UnitCostsReport",
// "TicketReport", "CDReport", "ErlangReport", "CostEvalReport",
// "TariffReport".
const QStringList& Launchers();

// The launch steps of a report without its window: the names of the current
// language (for the Erlang report after its preparation), then the
// preparation. True when the report may be shown. An unknown name or a
// failure of the launch itself is one log entry "qorReport.<launcher>()" and
// False. Every launch prepares anew.
bool Launch(const QString& launcher);

} // namespace qorReport
