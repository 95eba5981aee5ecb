#pragma once
// qorClientDE: the seven report commands, each a fixed SELECT on one report
// table, read forward-only over the shared connection (the report tables live
// in the same database as everything else). Rows come in an explicit order:
// SQLite promises none without ORDER BY.

#include "qorErrors.h"

#include <QString>
#include <QStringList>

#include <memory>

class cStatement;

namespace qorClientDE {

inline constexpr const char* kTrafficReport =
    "select RT_SesName,RT_MethName,RT_ServiceName,RT_TrafficVol from RPTS_TRAFFICVOLUME order by rt_id";
inline constexpr const char* kTicketRep =
    "select RT_DATASETID,RT_CURLOC,RT_DURATION,RT_CALLERLOC,RT_RECEIVLOC,RT_TIME,RT_SERVICE from RPTS_TICKETLIST "
    "order by RT_DATASETID";
inline constexpr const char* kCDRep =
    "select CM_CEID,CM_COSTNAME,CM_SERV1,CM_SERV2,CM_SERV3,CM_SERV4,CM_SERV5,CM_SERV6,CM_SERV7,CM_SERV8,CM_SERV9,"
    "CM_SERV10,CM_SERV11,CM_SERV12,CM_SERV13,CM_SERV14,CM_SERV15,CM_SERV16,CM_SERVTOTAL from RPTS_COSTDISTRIB "
    "order by CM_CEID";
inline constexpr const char* kUnitReport =
    "select UCR_SERVID,UCR_SERVICE,UCR_AMOUNT,UCR_MEANPRICE,UCR_MEAN10BEST,UCR_MIN10BEST,UCR_MAX10BEST "
    "from RPTS_UNITCOSTS order by UCR_SERVID";
inline constexpr const char* kErlangRep =
    "select TEL_SESID,TEL_INTIN,TEL_INTOUT,TEL_INTTRANSIT,TEL_SSREGIN,TEL_SSREGOUT,TEL_CAPOV,TEL_REGOV,"
    "TEL_CAP2REGOV,TEL_REG2CAPOV,TEL_OLO2INT,TEL_INT2OLO,TEL_OLOINICX,TEL_OLOOUTICX,TEL_PINTCAP,TEL_PTTINT,"
    "TEL_PTD2INT,TEL_PTNATIN2CAP,TEL_PNAT2NAT,TEL_PCAPINPROV from RPTS_ERLANG";
inline constexpr const char* kAccRep =
    "select AE_COSTNAME,AE_AMORTADJ,AE_AMOCURCADJ,AE_MARUCST,AE_TOTAL,AE_AAGR,AE_AMORTTIME,AE_AMORTTIMEREQ "
    "from RPTS_ACCOUNTANCY order by AE_ID";
inline constexpr const char* kTariffRep = "select TA_SERVICE,TA_AMOUNT,TA_PL from RPTS_TARIFF order by TA_SERVID";

// The command names: "TrafficReport", "TicketRep", "CDRep", "UnitReport",
// "ErlangRep", "AccRep", "TariffRep".
const QStringList& Commands();
// The SELECT of a command; empty for an unknown name.
QString CommandText(const QString& command);
// The number of rows a command gives; -1 when it cannot be read.
qint64 RowCount(const QString& command);

// A command's rows, read forward-only, one at a time.
//
//   qorClientDE::Recordset rs("TicketRep");
//   while (rs.Next()) use(rs.Text(1), rs.Number(2));
//   if (rs.Failed()) ...
class Recordset {
public:
    explicit Recordset(const QString& command);
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // False for an unknown command or one the database refused.
    bool IsOpen() const;
    // Steps to the next row; false at the end or on a failure.
    bool Next();
    bool IsNull(int column) const;
    double Number(int column) const;
    QString Text(int column) const;
    // Whether the last step failed (rather than reached the end), and why.
    bool Failed() const { return m_failed; }
    const ErrInfo& LastError() const { return m_error; }

private:
    std::unique_ptr<cStatement> m_stmt;
    bool m_failed = false;
    ErrInfo m_error;
};

} // namespace qorClientDE
