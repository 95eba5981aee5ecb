/*
 * Holds the shared SQL texts as global strings, assigns them in FillConst, and builds finished
 * statements from them. A template's %1 to %3 are filled by QueryParam, which quotes each value
 * through SqlValue unless its type is N and hands the list to modUtility::FillPlaceholders;
 * QueryTransl instead appends a WHERE clause to sqlTermLangJoin. FillConst first runs while this
 * file's globals are initialised, through g_filledAtLoad, and may be called again later; each call
 * reassigns the same texts.
 */
#include "qorDB.h"

#include "modUtility.h"

#include <QStringList>

namespace qorDB {

// Each template's meaning lies in its text in FillConst; a placeholder that occurs twice, as %1 in
// sqlFillMissingTerms, takes the same value at every place, since FillPlaceholders replaces each
// occurrence.
QString sqlLangNames;
QString sqlTermGuiKeys;
QString sqlTermLangJoin;
QString sqlOtherLangIds;
QString sqlLangsInUse;
QString sqlFillMissingTerms;
QString sqlTermByGuiIndex;
QString sqlCountryNames;
QString sqlTicketDatasets;
QString sqlTicketPairsUnassigned;
QString sqlTicketPairsWithService;
QString sqlServiceNames;
QString sqlTicketVolumeByService;
QString sqlInsertTrafficVolume;
QString sqlDeleteTrafficVolume;
QString sqlScaleOtherTrafficVolumes;
QString sqlScaleEquivalentTraffic;
QString sqlSetTrafficVolume;
QString sqlTermById;
QString sqlSelectPricesEval;
QString sqlPricesEvalMean;
QString sqlSelectAccElement;
QString sqlSelectAccElementAdj;
QString sqlDeleteAccElement;
QString sqlInsertNetwDistrib;
QString sqlDeleteNetwDistrib;
QString sqlSelectCostRepMat;
QString sqlSelectCostMat;
QString sqlAccElementCostAdj;
QString sqlAccElementCost;
QString sqlDeleteOvNetCost;
QString sqlInsertOvNetCost;
QString sqlInsertCostReceived;
QString sqlDeleteCostReceived;
QString sqlUpdateCostReceived;
QString sqlTrafficVolumeBySession;
QString sqlMeanPricesService3;
QString sqlMeanPricesService5;
QString sqlTicketList;
QString sqlSelectCostReceived;
QString sqlSelectUnitCost;
QString sqlTariffPL;

void FillConst()
{
    // The texts keep their runs of blanks: tests and callers compare them.
    sqlLangNames = QStringLiteral("SELECT la_name FROM lang order by la_id");
    sqlTermGuiKeys = QStringLiteral("SELECT DISTINCT te_gui, te_index FROM term");
    sqlTermLangJoin =
        QStringLiteral("SELECT l.la_name AS name,t.te_term AS comment,t.te_id AS ID, t.te_langid AS langid  "
                       "FROM term AS t INNER JOIN lang AS l ON t.te_langid = l.la_id ");
    sqlOtherLangIds = QStringLiteral("SELECT DISTINCT te_langid FROM term WHERE te_langid <> 1");
    sqlLangsInUse = QStringLiteral("SELECT DISTINCT l.la_name AS name, t.te_langid AS langid   "
                                   "FROM term AS t INNER JOIN lang AS l ON t.te_langid = l.la_id");
    // OR IGNORE: a master row whose key cannot be matched (a Null TE_GUI) must
    // not abort the whole fill with a duplicate key; such a row is skipped.
    sqlFillMissingTerms =
        QStringLiteral("INSERT OR IGNORE INTO TERM ( TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX ,TE_COMMENT) "
                       "SELECT t1.TE_ID, %1, t1.TE_GUI, ' ', t1.TE_INDEX, t1.TE_COMMENT    FROM TERM AS t1   "
                       "WHERE t1.TE_LANGID = 1     AND NOT EXISTS (SELECT 1 FROM term as t2                      "
                       "WHERE t1.te_gui = t2.te_gui and t1.te_index = t2.te_index and t2.te_langid = %1 )");
    // All three placeholders sit bare in the text, so a text value must come through QueryParam
    // with a type other than N to be quoted.
    sqlTermByGuiIndex =
        QStringLiteral("SELECT TE_TERM FROM TERM WHERE TE_GUI = %1 AND TE_LANGID = %2 AND TE_INDEX = %3 ");
    sqlCountryNames = QStringLiteral("SELECT TE_TERM from TERM INNER JOIN COUNTRY on TERM.TE_ID=COUNTRY.CO_NAMEID "
                                     "where TE_LANGID = %1 order by TE_TERM");
    // "||" yields Null when a part is Null, where the joined text should just
    // leave that part empty: hence IFNULL around each column.
    sqlTicketDatasets =
        QStringLiteral("SELECT DISTINCT IFNULL(TT_DATASETID, '') || ' - ' || IFNULL(TT_CURLOC, '') AS LOC "
                       "from TRAFFICTICKETS WHERE TT_SESID = %1 ");
    // Each pair without a service reads caller->receiver; an empty end leaves just the arrow
    // beside the other.
    sqlTicketPairsUnassigned =
        QStringLiteral("SELECT DISTINCT IFNULL([TT_CALLERLOC], '') || '->' || IFNULL([TT_RECEIVLOC], '') AS PAIR   "
                       "FROM TRAFFICTICKETS  WHERE TT_DATASETID = %1 AND TT_SERVID = 0");
    // The UNION adds the pairs with no service (TT_SERVID = 0) with an empty service text; %1
    // appears in both halves and is filled in each.
    sqlTicketPairsWithService =
        QStringLiteral("SELECT DISTINCT TRAFFICTICKETS.TT_CALLERLOC, TRAFFICTICKETS.TT_RECEIVLOC, TERM.TE_TERM   "
                       "FROM TRAFFICTICKETS INNER JOIN (TERM INNER JOIN SERVICE ON TERM.TE_ID = SERVICE.SR_TERMID) "
                       "ON TRAFFICTICKETS.TT_SERVID = SERVICE.SR_ID  "
                       "WHERE TT_DATASETID = %1 AND te_langid = %2 and  TT_SERVID <> 0 "
                       "UNION SELECT DISTINCT TRAFFICTICKETS.TT_CALLERLOC, TRAFFICTICKETS.TT_RECEIVLOC,''  "
                       "FROM TRAFFICTICKETS WHERE TRAFFICTICKETS.TT_DATASETID = %1 And TT_SERVID = 0");
    sqlServiceNames = QStringLiteral("SELECT TERM.TE_TERM AS SERV , SERVICE.SR_ID AS ID   "
                                     "FROM TERM INNER JOIN SERVICE ON TERM.TE_ID = SERVICE.SR_TERMID   "
                                     "WHERE TE_LANGID = %1 AND SERVICE.SR_ID < 17");
    // The sum is scaled by 1440 * 365 = 525600; %1 is the service and %2 the session.
    sqlTicketVolumeByService = QStringLiteral("SELECT SUM(TT_TIME/TT_DURATION)*1440*365    FROM TRAFFICTICKETS   "
                                              "WHERE TT_SERVID = %1 AND TT_SESID = %2 ");
    // Left open after the third value: the caller appends the two amounts and the closing bracket.
    sqlInsertTrafficVolume = QStringLiteral(
        "INSERT INTO TRAFFICVOLUME(TV_SESID,TV_METHOD,TV_SERVID,TV_AMOUNT,TV_AMOUNT_EQ)  VALUES (%1,%2,%3,");
    sqlDeleteTrafficVolume = QStringLiteral("DELETE FROM TRAFFICVOLUME WHERE TV_SESID = %1 AND TV_METHOD = %2 ");
    // Ends with "TV_SERVID <> ", so the caller appends the service id to leave out of the scaling.
    sqlScaleOtherTrafficVolumes = QStringLiteral(
        "UPDATE TRAFFICVOLUME SET TV_AMOUNT = %1 * TV_AMOUNT WHERE TV_SESID = %2 AND TV_METHOD = %3 AND TV_SERVID <> ");
    sqlScaleEquivalentTraffic = QStringLiteral(
        "UPDATE TRAFFICVOLUME SET TV_AMOUNT_EQ = %1 * TV_AMOUNT_EQ WHERE TV_SESID = %2 AND TV_METHOD = %3");
    // Ends with "TV_SERVID = ", so the caller appends the one service id to set.
    sqlSetTrafficVolume = QStringLiteral(
        "UPDATE TRAFFICVOLUME SET TV_AMOUNT = %1 WHERE TV_SESID = %2 AND TV_METHOD = %3 AND TV_SERVID = ");
    sqlTermById = QStringLiteral("SELECT TE_TERM FROM TERM WHERE TE_LANGID = %1 AND TE_ID = %2");
    sqlSelectPricesEval = QStringLiteral(
        "SELECT IPE_ID, IPE_OPER ,IPE_NORPRICE ,IPE_REDPRICE, IPE_TRAFFICIN, IPE_TRAFFICOUT ,IPE_REPTAXIN ,"
        "IPE_REPTAXOUT,IPE_SERVID FROM PRICESEVAL WHERE IPE_SESID = %1");
    // A value passed with type N enters the sum as SQL, any other is quoted as text; %2 is the
    // divisor and %3 the session.
    sqlPricesEvalMean = QStringLiteral(
        "SELECT SUM( %1 * (IPE_TRAFFICIN + IPE_TRAFFICOUT) / %2 ) AS MEAN FROM PRICESEVAL WHERE IPE_SESID = %3 ");
    sqlSelectAccElement = QStringLiteral("SELECT AE_AMORT,AE_MARUCST,AE_NFA,AE_AAGR,AE_AMORTTIME FROM ACCELEMENTS "
                                         "WHERE AE_SESID = %1 AND AE_ACCTYPE = %2 AND AE_CELID = %3 ");
    sqlSelectAccElementAdj = QStringLiteral(
        "SELECT AE_AMORTADJ,AE_AMOCURCADJ,AE_MARUCST,AE_AAGR,AE_AMORTTIME,AE_AMORTTIMEREQ FROM ACCELEMENTS "
        "WHERE AE_SESID = %1 AND AE_ACCTYPE = %2 AND AE_CELID = %3 ");
    sqlDeleteAccElement =
        QStringLiteral("DELETE FROM ACCELEMENTS WHERE AE_SESID = %1 AND AE_ACCTYPE = %2 AND AE_CELID = %3 ");
    sqlInsertNetwDistrib = QStringLiteral("INSERT INTO NETWDISTRIB (ND_SESID,ND_ELEMENTID,ND_PERC) VALUES (%1,%2,%3)");
    sqlDeleteNetwDistrib = QStringLiteral("DELETE FROM NETWDISTRIB WHERE ND_SESID = %1 ");
    sqlSelectCostRepMat =
        QStringLiteral("SELECT CRM_ID,CRM_INTTRANS,CRM_INTSWITCH,CRM_NATTRAN,CRM_NATSWITCH,CRM_NETACC,CRM_OTCOMCST,"
                       "CRM_INVCAPCST,CRM_SPECINT,  CRM_SPECFARINT,CRM_SPECLOCCLI,CRM_SPECINTIN,CRM_ICXOUT,CRM_LOCOP,"
                       "CRM_INEFCST FROM COSTREPMAT WHERE CRM_SERVID = %1");
    sqlSelectCostMat =
        QStringLiteral("SELECT CM_SESID,CM_INTTRANS,CM_INTSWITCH,CM_NATTRAN,CM_NATSWITCH,CM_NETACC,CM_OTCOMCST,"
                       "CM_INVCAPCST,CM_SPECINT,CM_SPECFARINT,CM_SPECLOCCLI,CM_SPECINTIN,CM_ICXOUT,CM_LOCOP,CM_INEFCST,"
                       "CM_INEFCOMP FROM COSTMAT WHERE CM_SERVID = %1");
    // Sums three cost columns; it differs from sqlAccElementCost only in AE_AMORTADJ in place of
    // AE_AMORT.
    sqlAccElementCostAdj = QStringLiteral("SELECT AE_MARUCST + AE_AMORTADJ + AE_AMOCURCADJ FROM ACCELEMENTS "
                                          "WHERE AE_SESID = %1 AND AE_ACCTYPE = %2 AND AE_CELID = %3 ");
    sqlAccElementCost = QStringLiteral("SELECT AE_MARUCST + AE_AMORT + AE_AMOCURCADJ FROM ACCELEMENTS "
                                       "WHERE AE_SESID = %1 AND AE_ACCTYPE = %2 AND AE_CELID = %3 ");
    sqlDeleteOvNetCost = QStringLiteral("DELETE FROM OVNETCOSTS WHERE ONC_SESID = %1 AND ONC_CELID = %2 ");
    sqlInsertOvNetCost =
        QStringLiteral("INSERT INTO OVNETCOSTS (ONC_SESID, ONC_CELID, ONC_COSTAMOUNT ) VALUES (%1,%2,%3) ");
    sqlInsertCostReceived =
        QStringLiteral("INSERT INTO COSTSRECEIVED (UCR_SESID,UCR_SERVID,UCR_MEANPRICE) VALUES (%1,%2,%3) ");
    sqlDeleteCostReceived = QStringLiteral("DELETE FROM COSTSRECEIVED WHERE UCR_SESID = %1 AND UCR_SERVID = %2 ");
    // %1 takes a whole SET list, which stays bare only when passed with type N.
    sqlUpdateCostReceived = QStringLiteral("UPDATE COSTSRECEIVED SET %1  WHERE UCR_SESID = %2 AND UCR_SERVID = %3 ");
    sqlTrafficVolumeBySession =
        QStringLiteral("SELECT S.SE_NAME, T.TV_METHOD, T.TV_SERVID, T.TV_AMOUNT   "
                       "FROM TRAFFICVOLUME AS T INNER JOIN T_SESSION AS S ON T.TV_SESID = S.SE_ID  "
                       "WHERE S.SE_ID = %1 AND T.TV_METHOD = %2 ORDER BY 1, 2, 3");
    // The percentage %1 is usually a whole number: "/ 100.0" keeps the
    // division from being done on integers.
    sqlMeanPricesService3 =
        QStringLiteral("SELECT sum(ipe_trafficin*ipe_reptaxin * %3)/sum(ipe_trafficin) ,"
                       "sum(((ipe_norprice * (%1 / 100.0)) +(ipe_redprice * ((100 - %1)/100.0))- (ipe_reptaxout * %3))"
                       "*ipe_trafficout)/sum(ipe_trafficout)  FROM PRICESEVAL WHERE IPE_SESID = %2 AND IPE_SERVID = 3");
    // Same as sqlMeanPricesService3 but for service 5. %1 is the share at normal price: with %1 =
    // 70 the price is norprice * 0.7 + redprice * 0.3, less reptaxout * %3; %2 is the session and
    // %3 a factor on the tax columns.
    sqlMeanPricesService5 =
        QStringLiteral("SELECT sum(ipe_trafficin*ipe_reptaxin * %3)/sum(ipe_trafficin) ,"
                       "sum(((ipe_norprice * (%1 / 100.0)) +(ipe_redprice * ((100 - %1)/100.0))- (ipe_reptaxout * %3))"
                       "*ipe_trafficout)/sum(ipe_trafficout)  FROM PRICESEVAL WHERE IPE_SESID = %2 AND IPE_SERVID = 5");
    // The first column joins dataset and location as in sqlTicketDatasets, so an empty location
    // gives, for a dataset D1, "D1 - ".
    sqlTicketList =
        QStringLiteral("SELECT IFNULL(TT_DATASETID, '') || ' - ' || IFNULL(TT_CURLOC, ''),TT_DURATION,TT_CALLERLOC,"
                       "TT_RECEIVLOC,TT_TIME,TT_SERVID FROM TRAFFICTICKETS WHERE TT_SESID = %1 "
                       "ORDER BY TT_DATASETID,TT_CALLERLOC,TT_RECEIVLOC ");
    sqlSelectCostReceived =
        QStringLiteral("SELECT UCR_SESID,UCR_MEANPRICE,UCR_MEAN10BEST,UCR_MIN10BEST,UCR_MAX10BEST FROM COSTSRECEIVED "
                       "WHERE UCR_SESID = %1 AND UCR_SERVID = %2");
    sqlSelectUnitCost = QStringLiteral("SELECT UC_AMOUNT FROM UNITCOST WHERE UC_SESID = %1 AND UC_SERVID = %2");
    // The third column is the difference TA_CUR_AMOUNT - TA_AMOUNT per service.
    sqlTariffPL = QStringLiteral("SELECT TA_SERVID,TA_AMOUNT,TA_CUR_AMOUNT-TA_AMOUNT FROM TARIFF WHERE TA_SESID = %1");
}

namespace {

// A value in its SQL form: bare for the type "N", else SQL text with its
// quotes doubled (the one place where text is quoted for SQL).
QString SqlValue(const QString& value, const QString& type)
{
    // Only the exact, case-sensitive text "N" leaves the value bare; "n" or an empty type quotes
    // it.
    if (type == QLatin1String("N"))
        return value;
    QString quoted = value;
    // Example: O'Brien becomes 'O''Brien'.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The texts are there from the start, so that code which runs before the
// program's start-up (tests, tools) finds them too; FillConst assigns them
// again at start-up.
[[maybe_unused]] const bool g_filledAtLoad = (FillConst(), true);

} // namespace

QString QueryParam(const QString& sqlTemplate, const QString& value1, const QString& type1, const QString& value2,
                   const QString& type2, const QString& value3, const QString& type3)
{
    // Filling stops at the first empty value; the placeholders from there on
    // stay in the text. All placeholders are filled in one pass, so a value
    // that holds "%2" is taken as it stands.
    if (value1.isEmpty())
        return sqlTemplate;
    // Example: QueryParam(sqlTermById, "2", "N", "15", "N") gives "... TE_LANGID = 2 AND TE_ID =
    // 15".
    QStringList values{SqlValue(value1, type1)};
    // An empty value2 stops here even when value3 is given, so %2 and %3 both stay in the text.
    if (!value2.isEmpty()) {
        values << SqlValue(value2, type2);
        if (!value3.isEmpty())
            values << SqlValue(value3, type3);
    }
    return modUtility::FillPlaceholders(sqlTemplate, values);
}

QString QueryTransl(const QString& gui, const QString& index)
{
    // The index is a whole number given bare; anything else is quoted, so
    // that no text can change the statement.
    bool isNumber = false;
    // " 12 " counts as a number and is given bare as 12; "12a" or an empty index is quoted, as
    // '12a' or ''.
    index.trimmed().toLongLong(&isNumber);
    const QString indexSql = isNumber ? index.trimmed() : SqlValue(index, QStringLiteral("S"));
    // The gui text is always quoted; sqlTermLangJoin ends with a blank, so the WHERE clause
    // follows it directly.
    return sqlTermLangJoin + QStringLiteral(" WHERE t.te_gui = ") + SqlValue(gui, QStringLiteral("S")) +
           QStringLiteral(" AND te_index = ") + indexSql;
}

} // namespace qorDB
