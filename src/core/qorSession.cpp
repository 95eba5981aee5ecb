// The session store's state, the getters and setters of session fields, and
// making a session current.

#include "qorMessages.h"
#include "qorSession.h"
#include "qorSession_p.h"

#include "cConn.h"
#include "modUtility.h"
#include "qorErrors.h"
#include "qorSettings.h"
#include "qorTrans.h"
#include "qorMainWindowPort.h"
#include "qorUI.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlQuery>

#include <cmath>

namespace qorSession {

int gSessionID = 0;
int gTrafficMethod = 0;
int gAccountancy = 0;
int gRepartition = 0;
int gValidUC = 0;
int gStatus = 0;
int gIsGSM = 0;
bool gSessionCreated = false;

QString gUserName;
long gUserID = 0;
bool gUserAdmin = false;
bool gUserResponsible = false;

bool gDialogOK = false;
QString gNewSessionName;
bool gNewSessionPrivate = false;

QList<SessionListItem> gSessionList;
int gSelectedIndex = -1;
std::optional<NewSessionHeader> gNewSessionHeader;

// --- Helpers -----------------------------------------------------------------

SessionConnScope::SessionConnScope()
{
    // The connection is opened only when no scope has opened it yet; m_started records that this
    // scope did, so an inner scope created while an outer one holds the connection leaves it
    // alone.
    if (!gSessionConn.Connected()) {
        m_started = true;
        gSessionConn.StartConn();
    }
}

// Only the scope that opened the connection ends it, so the outermost scope of a nested chain
// closes it on the way out.
SessionConnScope::~SessionConnScope()
{
    if (m_started)
        gSessionConn.EndConn();
}

bool SessionConnScope::IsOpen() const
{
    return gSessionConn.Connected();
}

namespace detail {

// The procedure is appended to the module prefix, e.g. "GetYear([integer])" gives
// "qorSession.GetYear([integer])", the source under which errors are logged.
QString Source(const char* procedure)
{
    return QStringLiteral("qorSession.") + QLatin1String(procedure);
}

// Reads only the first column of the first row. `value` is reset first, so on Failed or NoRow it
// is an invalid QVariant. Only a failed query is logged; a missing row and a NULL value are left
// to the caller to judge.
Read ReadFirst(cConn& conn, const QString& sql, const QVariantList& binds, QVariant& value, const char* procedure)
{
    value = QVariant();
    QSqlQuery rs;
    if (!conn.GetDataset(rs, sql, binds)) {
        qorErrors::LogError(conn.LastError(), Source(procedure));
        return Read::Failed;
    }
    if (!rs.next())
        return Read::NoRow;
    value = rs.value(0);
    return value.isNull() ? Read::Null : Read::Value;
}

// A NULL that still carries the qlonglong type, bound where an integer column is to receive SQL
// NULL, such as a public session's owner or a ticket without a data set.
QVariant NullValue()
{
    return QVariant(QMetaType::fromType<qlonglong>());
}

} // namespace detail

using namespace detail;

namespace {

// A value of the given session's row, or nothing when the row or the value is
// missing or the query failed.
std::optional<QVariant> sessionValue(const QString& sql, const QVariantList& binds, const char* procedure)
{
    // The scope opens gSessionConn for this read if needed. Failed, NoRow and Null all collapse to
    // nothing, which is what lets each getter pick its own default through value_or.
    SessionConnScope conn;
    QVariant v;
    if (ReadFirst(gSessionConn, sql, binds, v, procedure) != Read::Value)
        return std::nullopt;
    return v;
}

// Loads a cached field of the current session: the default when the row or
// the value is missing, the previous value when the query failed.
void loadCached(cConn& conn, const char* column, int& cache, int fallback, const char* procedure)
{
    // A scope is taken only for gSessionConn; a read through gConn uses that connection as it
    // stands.
    std::optional<SessionConnScope> scope;
    if (&conn == &gSessionConn)
        scope.emplace();
    QVariant v;
    const QString sql = QStringLiteral("SELECT %1 FROM T_SESSION WHERE SE_ID=?").arg(QLatin1String(column));
    // A failed read leaves `cache` as it was, while a missing row or NULL value resets it. For
    // example, a current session whose SE_STATUS is NULL sets gStatus to 0.
    switch (ReadFirst(conn, sql, {gSessionID}, v, procedure)) {
    case Read::Value:
        cache = v.toInt();
        break;
    case Read::Null:
    case Read::NoRow:
        cache = fallback;
        break;
    case Read::Failed:
        break;
    }
}

double currentDouble(cConn& conn, const char* column, const char* procedure)
{
    std::optional<SessionConnScope> scope;
    if (&conn == &gSessionConn)
        scope.emplace();
    QVariant v;
    const QString sql = QStringLiteral("SELECT %1 FROM T_SESSION WHERE SE_ID=?").arg(QLatin1String(column));
    // Any outcome but a value gives 0.0, so a failed read and a missing value look the same to the
    // caller.
    return ReadFirst(conn, sql, {gSessionID}, v, procedure) == Read::Value ? v.toDouble() : 0.0;
}

// Writes one column of the current session; true when the statement ran.
bool writeCurrent(const char* column, const QVariant& value, const char* procedure)
{
    // Goes through gConn without a scope, unlike the reads of gSessionConn. The column is placed
    // into the SQL text, so every caller in this file passes a literal column name; only the
    // values are bound.
    const QString sql = QStringLiteral("UPDATE T_SESSION SET %1 = ? WHERE SE_ID=?").arg(QLatin1String(column));
    if (gConn.Execute(sql, {value, gSessionID}) == 1)
        return true;
    qorErrors::LogError(gConn.LastError(), Source(procedure));
    return false;
}

// Writes a cached column of the current session; the cache follows only a
// write that ran, so that it never holds what the row does not.
void writeCached(const char* column, int value, int& cache, const char* procedure)
{
    if (writeCurrent(column, value, procedure))
        cache = value;
}

// SQL number text as the callers pass it ("12.5"); refused with message 1109
// when it is not a number, so that nothing but a number reaches the row.
void writeNumberText(const char* column, const QString& sqlNumber, const char* procedure)
{
    bool ok = false;
    // The C locale and trimming make " 12.5 " valid but "12,5" invalid. isfinite also turns away
    // an infinite or NaN result, so only a finite number is written.
    const double value = QLocale::c().toDouble(sqlNumber.trimmed(), &ok);
    if (!ok || !std::isfinite(value)) {
        qorTrans::ShowMessage(qorMsg::kNotANumber);
        qorErrors::LogError(13, QStringLiteral("Not a number: \"%1\"").arg(sqlNumber), Source(procedure));
        return;
    }
    writeCurrent(column, value, procedure);
}

// A typed number converted to whole units before it is written.
void writeWholeNumber(const char* column, const QString& text, const char* procedure)
{
    const QString converted = modUtility::ConvText(text, 0);
    if (converted.isEmpty()) { // not a number: ConvText has told the user
        qorErrors::LogError(13, QStringLiteral("Not a number: \"%1\"").arg(text), Source(procedure));
        return;
    }
    // ConvText's result is read back with the C locale, the form it is taken to return; a
    // non-empty result is written without a further check.
    writeCurrent(column, QLocale::c().toDouble(converted), procedure);
}

} // namespace

QString SessionListText(const QString& name, const QString& timestamp)
{
    // For example, "Base" becomes "Base" followed by 32 blanks, a Tab and the timestamp. A
    // 40-character name keeps its first 36, so the Tab always starts at column 37.
    return name.left(36).leftJustified(36, QLatin1Char(' ')) + QLatin1Char('\t') + timestamp;
}

QString SessionTimeText(const QString& stored)
{
    // Only the exact stored pattern parses; for any other text, or an invalid date, the trimmed
    // text is returned unchanged.
    const QDateTime when = QDateTime::fromString(stored.trimmed(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return when.isValid() ? QLocale::system().toString(when, QLocale::ShortFormat) : stored.trimmed();
}

// --- Getters of a given session ------------------------------------------------

QString GetSessionName(int sessionId)
{
    return sessionValue(QStringLiteral("SELECT SE_NAME from T_SESSION where SE_ID=?"), {sessionId},
                        "GetSessionName([integer])")
        .value_or(QString())
        .toString();
}

QString GetCountryNamefromSes(int sessionId)
{
    // A session without a country, or without a readable row, gives "" without querying COUNTRY at
    // all.
    const auto id = sessionValue(QStringLiteral("SELECT SE_COUNTRYID from T_SESSION WHERE SE_ID=?"), {sessionId},
                                 "GetCountryNamefromSes([integer])");
    return id ? GetCountryName(long(id->toLongLong())) : QString();
}

long GetCountryIDfromSes(int sessionId)
{
    return long(sessionValue(QStringLiteral("SELECT SE_COUNTRYID from T_SESSION WHERE SE_ID=?"), {sessionId},
                             "GetCountryIDfromSes([integer])")
                    .value_or(0)
                    .toLongLong());
}

// The binds follow the placeholders in order: gLangID for the one in NameSql's text, then the
// country id for CO_ID. The inner join with the language-1 term makes an id without such a term
// come back as no row, hence "".
QString GetCountryName(long countryId)
{
    // Only a country that has a name in language 1 is one: NameSql alone
    // would give "" for any other id.
    return sessionValue(QStringLiteral("SELECT ") + qorTrans::NameSql(QStringLiteral("C.CO_NAMEID")) +
                            QStringLiteral(" FROM COUNTRY as C INNER JOIN TERM as T ON T.TE_ID=C.CO_NAMEID "
                                           "AND T.TE_LANGID=1 WHERE C.CO_ID=?"),
                        {qorModule::gLangID, qlonglong(countryId)}, "GetCountryName([integer])")
        .value_or(QString())
        .toString();
}

QString GetCountryCode(int sessionId)
{
    return sessionValue(QStringLiteral("SELECT COUNTRY.CO_ISO3 FROM COUNTRY INNER JOIN T_SESSION "
                                       " ON COUNTRY.CO_ID = T_SESSION.SE_COUNTRYID WHERE T_SESSION.SE_ID=?"),
                        {sessionId}, "GetCountryCode([integer])")
        .value_or(QString())
        .toString();
}

QString getCurrency(long countryId)
{
    return sessionValue(QStringLiteral("SELECT CO_CCYISO FROM COUNTRY WHERE CO_ID=?"), {qlonglong(countryId)},
                        "getCurrency([integer])")
        .value_or(QString())
        .toString();
}

int GetYear(int sessionId)
{
    return sessionValue(QStringLiteral("SELECT SE_YEAR FROM T_SESSION WHERE SE_ID=?"), {sessionId},
                        "GetYear([integer])")
        .value_or(0)
        .toInt();
}

QString GetOpName(int sessionId)
{
    return sessionValue(QStringLiteral("SELECT SE_OPNAME FROM T_SESSION WHERE SE_ID=?"), {sessionId},
                        "GetOpName([integer])")
        .value_or(QString())
        .toString();
}

double GetGCC(int sessionId)
{
    // Unlike the other numeric getters, a missing or unreadable coefficient gives 1.0, the neutral
    // factor.
    return sessionValue(QStringLiteral("SELECT SE_GCC FROM T_SESSION WHERE SE_ID=?"), {sessionId}, "GetGCC([integer])")
        .value_or(1.0)
        .toDouble();
}

double GetPercUrb(int sessionId)
{
    return sessionValue(QStringLiteral("SELECT SE_PERCURB FROM T_SESSION WHERE SE_ID=?"), {sessionId},
                        "GetPercUrb([integer])")
        .value_or(0.0)
        .toDouble();
}

bool GetPrivate(int sessionId)
{
    // True only when SE_UID holds a value. A public session (NULL), a missing session and a failed
    // read all give false.
    return sessionValue(QStringLiteral("SELECT SE_UID FROM T_SESSION WHERE SE_ID=?"), {sessionId},
                        "GetPrivate([integer])")
        .has_value();
}

int GetIsGSM(int sessionId)
{
    return sessionValue(QStringLiteral("SELECT SE_ISGSM FROM T_SESSION WHERE SE_ID=?"), {sessionId},
                        "GetIsGSM([integer])")
        .value_or(0)
        .toInt();
}

std::optional<double> FindFXRate(long countryId, int year)
{
    // Nothing is returned for a missing rate, a NULL rate or a failed read alike; GetFXRate turns
    // each of these into 1.0.
    const auto rate = sessionValue(QStringLiteral("SELECT FX_RATE FROM FXRATE WHERE FX_COUNTRY=? AND FX_YEAR=?"),
                                   {qlonglong(countryId), year}, "GetFXRate([long],[integer])");
    if (!rate)
        return std::nullopt;
    return rate->toDouble();
}

double GetFXRate(long countryId, int year)
{
    return FindFXRate(countryId, year).value_or(1.0);
}

int CheckSesID(int sessionId)
{
    // A failed read also gives 1, so SetSession falls back to the base session in that case too.
    return sessionValue(QStringLiteral("SELECT 1 FROM T_SESSION WHERE SE_ID=?"), {sessionId}, "CheckSesID([integer])")
               ? sessionId
               : 1;
}

// --- Who sees a session ------------------------------------------------------------

QString VisibleSessionSql()
{
    // The parentheses let callers combine the rule with AND or negate it whole, as MayUseSession
    // does with "NOT (…)".
    return QStringLiteral("(SE_UID IS NULL OR SE_UID = ?)");
}

bool SessionVisibleTo(int sessionId, long userId)
{
    return sessionValue(QStringLiteral("SELECT 1 FROM T_SESSION WHERE SE_ID=? AND ") + VisibleSessionSql(),
                        {sessionId, qlonglong(userId)}, "SessionVisibleTo([integer],[long])")
        .has_value();
}

bool MayUseSession(int sessionId)
{
    SessionConnScope conn;
    QVariant v;
    // The query looks for the session only when it is hidden from the user. NoRow therefore means
    // visible or nonexistent, and both pass. A row found refuses with the warning. On Failed,
    // ReadFirst has logged the database's text and false is returned without the warning.
    const Read read = ReadFirst(gSessionConn,
                                QStringLiteral("SELECT 1 FROM T_SESSION WHERE SE_ID=? AND NOT ") + VisibleSessionSql(),
                                {sessionId, qlonglong(gUserID)}, v, "MayUseSession([integer])");
    if (read == Read::NoRow)
        return true;
    if (read != Read::Failed) // the database's own text has been shown
        qorTrans::ShowMessage(qorMsg::kOthersPrivateSession, {}, qorUI::Icon::Warning);
    return false;
}

std::optional<bool> OwnLoginExists()
{
    SessionConnScope conn;
    QVariant v;
    // A null value after a successful read is taken as no such login.
    if (!gSessionConn.GetValue(QStringLiteral("SELECT 1 FROM USERS WHERE U_ID=?"), v, {qlonglong(gUserID)}))
        return std::nullopt;
    return !v.isNull();
}

// --- Getters of the current session ----------------------------------------------

void getTraffic()
{
    // Only the traffic method is read through gSessionConn; the other cached fields are read
    // through gConn.
    loadCached(gSessionConn, "SE_TRAFFIC", gTrafficMethod, 0, "getTraffic()");
}

void getAccountancy()
{
    // The fallback applies only when the row or value is missing, e.g. a header the dialog left
    // with accountancy 2 makes a NULL SE_ACCOUNTANCY load as 2.
    const int fallback = gNewSessionHeader ? gNewSessionHeader->accountancy : 0;
    loadCached(gConn, "SE_ACCOUNTANCY", gAccountancy, fallback, "getAccountancy()");
}

void getStatus()
{
    loadCached(gConn, "SE_STATUS", gStatus, 0, "getStatus()");
}

void getRepartition()
{
    loadCached(gConn, "SE_REPART", gRepartition, 0, "getRepartition()");
}

void getValidUC()
{
    loadCached(gConn, "SE_VALIDUC", gValidUC, 0, "getValidUC()");
}

double getPercProv()
{
    return currentDouble(gConn, "SE_PERCPROVINCE", "getPercProv()");
}

double getPercDblTran()
{
    return currentDouble(gConn, "SE_PERCDBLTRAN", "getPercDblTran()");
}

double GetNormInt()
{
    return currentDouble(gSessionConn, "SE_NORMINT", "GetNormInt()");
}

double GetNormNat()
{
    return currentDouble(gSessionConn, "SE_NORMNAT", "GetNormNat()");
}

// --- Setters of the current session ----------------------------------------------

void setTraffic(int method)
{
    writeCached("SE_TRAFFIC", method, gTrafficMethod, "setTraffic([integer])");
}

void setPercUrb(const QString& sqlNumber)
{
    writeNumberText("SE_PERCURB", sqlNumber, "setPercUrb([string])");
}

void setPercProv(const QString& sqlNumber)
{
    writeNumberText("SE_PERCPROVINCE", sqlNumber, "setPercProv([string])");
}

void setPercDblTran(const QString& sqlNumber)
{
    writeNumberText("SE_PERCDBLTRAN", sqlNumber, "setPercDblTran([integer])");
}

void setRepartition(int flag)
{
    writeCached("SE_REPART", flag, gRepartition, "setRepartition([integer])");
}

void setStatus(int status)
{
    writeCached("SE_STATUS", status, gStatus, "setStatus([integer])");
}

void setValidUC(int flag)
{
    writeCached("SE_VALIDUC", flag, gValidUC, "setValidUC([integer])");
}

void setNormInt(const QString& value)
{
    writeWholeNumber("SE_NORMINT", value, "setNormInt([string])");
}

void setNormNat(const QString& value)
{
    writeWholeNumber("SE_NORMNAT", value, "setNormNat([string])");
}

void SetIsGSM(int sessionId, bool wireless)
{
    // Unlike the other setters, this one writes any session by id through gSessionConn, opening it
    // if needed.
    SessionConnScope conn;
    const int flag = wireless ? 1 : 0;
    if (gSessionConn.Execute(QStringLiteral("UPDATE  T_SESSION set SE_ISGSM = ? WHERE SE_ID=?"), {flag, sessionId}) !=
        1) {
        qorErrors::LogError(gSessionConn.LastError(), Source("SetIsGSM([integer])"));
        return;
    }
    // The cache follows only a successful write to the current session; writing another session
    // leaves gIsGSM alone.
    if (sessionId == gSessionID)
        gIsGSM = flag;
}

// --- Making a session current ----------------------------------------------------

void SetSession(int sessionId)
{
    // The existence check comes before the visibility check, e.g. SetSession(42) with no session
    // 42 becomes session 1, and MayUseSession then judges 1.
    int id = CheckSesID(sessionId);
    if (!MayUseSession(id)) {
        // The current session stays; when there is none yet (or it is the
        // one refused), the base session is taken.
        if (gSessionID > 0 && gSessionID != id)
            return;
        id = 1;
    }
    qorUI::MainWindowPort& main = qorUI::MainWindow();
    // gSessionID must be set before the loads, since every one of them reads the row WHERE
    // SE_ID=gSessionID.
    gSessionID = id;
    getStatus();
    getTraffic();
    // Each window notification follows the load it depends on: MethodChange after gTrafficMethod,
    // AccChange after gAccountancy.
    main.MethodChange();
    getAccountancy();
    main.AccChange();
    getRepartition();
    getValidUC();
    // The wireless flag is cached too: the cost forms lock or free their
    // capacity boxes by it.
    gIsGSM = GetIsGSM(gSessionID);
    modUtility::setStatusBarLeftText(gUserName + QStringLiteral(" - ") + GetSessionName(gSessionID));
    // The forms are filled only after every cached field, gIsGSM included, holds the new session's
    // values.
    main.FillSessInfo();
    main.PopulateTariffs();
    main.PopulateCosts();
    main.PopulateUnitCosts();
    main.PopulateSimulParams();
}

void clearAllData()
{
    qorUI::MainWindowPort& main = qorUI::MainWindow();
    main.ClearSessionHeader();
    // Nothing is reloaded here: the traffic view is refilled with the cached method as it stands,
    // and no state is changed.
    main.PopulateTraffic(gTrafficMethod);
    main.PopulateCosts();
    main.PopulateUnitCosts();
    main.PopulateTariffs();
    main.PopulateSimulParams();
}

void ResetState()
{
    // Only memory is reset; no connection is closed and the window is not refreshed.
    gSessionID = 0;
    gTrafficMethod = 0;
    gAccountancy = 0;
    gRepartition = 0;
    gValidUC = 0;
    gStatus = 0;
    gIsGSM = 0;
    gSessionCreated = false;
    gUserName.clear();
    gUserID = 0;
    gUserAdmin = false;
    gUserResponsible = false;
    gDialogOK = false;
    gNewSessionName.clear();
    gNewSessionPrivate = false;
    gSessionList.clear();
    gSelectedIndex = -1;
    gNewSessionHeader.reset();
}

} // namespace qorSession
