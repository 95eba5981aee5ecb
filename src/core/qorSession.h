#pragma once
// qorSession: the current session and its cached fields, the logged-in user,
// one getter or setter per session column, and the session commands.
//
// Getters return a fixed default instead of failing when the row or the value
// is missing: "" for texts, 0 for numbers, 1 for an exchange rate and for the
// geographical correction coefficient.

#include <QString>

#include <optional>

namespace qorSession {

// --- State -------------------------------------------------------------------
extern int gSessionID;      // SE_ID of the current session (0 before the login)
extern int gTrafficMethod;  // cached SE_TRAFFIC
extern int gAccountancy;    // cached SE_ACCOUNTANCY (1 analytical, 2 general)
extern int gRepartition;    // cached SE_REPART
extern int gValidUC;        // cached SE_VALIDUC
extern int gStatus;         // cached SE_STATUS (0 to 3)
extern int gIsGSM;          // cached SE_IsGSM (1 wireless)
extern bool gSessionCreated;

extern QString gUserName;
extern long gUserID;
extern bool gUserAdmin;
extern bool gUserResponsible;

// Results of the session dialogs.
extern bool gDialogOK;
extern QString gNewSessionName;
extern bool gNewSessionPrivate;

// --- Getters of a given session ------------------------------------------------
QString GetSessionName(int sessionId);
QString GetCountryNamefromSes(int sessionId);
long GetCountryID(const QString& countryName);
QString GetCountryName(long countryId);
QString GetCountryCode(int sessionId);
QString getCurrency(long countryId);
int GetYear(int sessionId);
QString GetOpName(int sessionId);
double GetGCC(int sessionId);
double GetPercUrb(int sessionId);
bool GetPrivate(int sessionId);
int GetIsGSM(int sessionId);
// 1 when the country has no rate for the year.
double GetFXRate(long countryId, int year);
// The stored rate, or nothing when there is none.
std::optional<double> FindFXRate(long countryId, int year);
// The id when the session exists, else 1.
int CheckSesID(int sessionId);

// --- Getters of the current session ----------------------------------------------
void getTraffic();      // loads gTrafficMethod
void getAccountancy();  // loads gAccountancy
void getStatus();       // loads gStatus
void getRepartition();  // loads gRepartition
void getValidUC();      // loads gValidUC
double getPercProv();
double getPercDblTran();
double GetNormInt();
double GetNormNat();

// --- Setters of the current session (the cache follows only a successful write) ---
void setTraffic(int method);
void setPercUrb(const QString& sqlNumber);
void setPercProv(const QString& sqlNumber);
void setPercDblTran(const QString& sqlNumber);
void setRepartition(int flag);
void setStatus(int status);
void setValidUC(int flag);
void setNormInt(const QString& value);
void setNormNat(const QString& value);
void SetIsGSM(int sessionId, bool wireless);

// --- Making a session current ----------------------------------------------------
void SetSession(int sessionId);
void clearAllData();

// --- Session commands --------------------------------------------------------------
int CreateNewSession();
int SaveAsSession();
int OpenSession();
int DeleteSession();
void DeleteSessioninDB(const QString& sessionId);
void CopySessioninDB(int newId, int sourceId);
bool checkSessionName(const QString& name);
void UpdateFXRateInDB(int sessionId, double rate, long countryId, int year);

} // namespace qorSession
