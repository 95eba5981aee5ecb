#pragma once
// qorDB: the catalogue of SQL templates that many forms and computations share,
// and the routine that fills their placeholders %1 to %3.

#include <QString>

namespace qorDB {

extern QString sqlLangNames;                // 1
extern QString sqlTermGuiKeys;              // 2
extern QString sqlTermLangJoin;             // 3
extern QString sqlOtherLangIds;             // 4
extern QString sqlLangsInUse;               // 5
extern QString sqlFillMissingTerms;         // 6
extern QString sqlTermByGuiIndex;           // 7
extern QString sqlCountryNames;             // 8
extern QString sqlTicketDatasets;           // 9
extern QString sqlTicketPairsUnassigned;    // 10
extern QString sqlTicketPairsWithService;   // 11
extern QString sqlServiceNames;             // 12
extern QString sqlTicketVolumeByService;    // 13
extern QString sqlInsertTrafficVolume;      // 14
extern QString sqlDeleteTrafficVolume;      // 15
extern QString sqlScaleOtherTrafficVolumes; // 16
extern QString sqlScaleEquivalentTraffic;   // 17
extern QString sqlSetTrafficVolume;         // 18
extern QString sqlTermById;                 // 19
extern QString sqlSelectPricesEval;         // 20
extern QString sqlPricesEvalMean;           // 21
extern QString sqlSelectAccElement;         // 22
extern QString sqlSelectAccElementAdj;      // 23
extern QString sqlDeleteAccElement;         // 24
extern QString sqlInsertNetwDistrib;        // 25
extern QString sqlDeleteNetwDistrib;        // 26
extern QString sqlSelectCostRepMat;         // 27
extern QString sqlSelectCostMat;            // 28
extern QString sqlAccElementCostAdj;        // 29
extern QString sqlAccElementCost;           // 30
extern QString sqlDeleteOvNetCost;          // 31
extern QString sqlInsertOvNetCost;          // 32
extern QString sqlInsertCostReceived;       // 33
extern QString sqlDeleteCostReceived;       // 34
extern QString sqlUpdateCostReceived;       // 35
extern QString sqlTrafficVolumeBySession;   // 36
extern QString sqlMeanPricesService3;       // 37
extern QString sqlMeanPricesService5;       // 38
extern QString sqlTicketList;               // 39
extern QString sqlSelectCostReceived;       // 40
extern QString sqlSelectUnitCost;           // 41
extern QString sqlTariffPL;                 // 42

// Assigns the templates' texts (at start, and when the term editor opens).
// They are also assigned when the program loads, so code that runs before
// start-up finds them.
void FillConst();

// Fills the placeholders of a template: each value bare when its type is
// exactly "N", else quoted as SQL text with its quotes doubled (callers pass
// the text as it is, never doubled). An empty value stops the filling: the
// placeholders from there on stay in the text. All placeholders are filled
// in one pass, so a value holding "%2" is never replaced again.
QString QueryParam(const QString& sqlTemplate, const QString& value1, const QString& type1,
                   const QString& value2 = QString(), const QString& type2 = QString(),
                   const QString& value3 = QString(), const QString& type3 = QString());

// The term editor's query of one text key (gui, index) in every language;
// the gui text is quoted like a text value of QueryParam.
QString QueryTransl(const QString& gui, const QString& index);

} // namespace qorDB
