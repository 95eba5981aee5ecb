#pragma once
// qorSession: the current session and its cached fields, the logged-in user,
// one getter or setter per session column, and the session commands.
//
// Getters return a fixed default instead of failing when the row or the value
// is missing: "" for texts, 0 for numbers, 1 for an exchange rate and for the
// geographical correction coefficient.

#include <QList>
#include <QString>

#include <optional>

namespace qorSession {

// --- State -------------------------------------------------------------------
extern int gSessionID;     // SE_ID of the current session (0 before the login)
extern int gTrafficMethod; // cached SE_TRAFFIC
extern int gAccountancy;   // cached SE_ACCOUNTANCY (1 analytical, 2 general)
extern int gRepartition;   // cached SE_REPART
extern int gValidUC;       // cached SE_VALIDUC
extern int gStatus;        // cached SE_STATUS (0 to 3)
extern int gIsGSM;         // cached SE_IsGSM (1 wireless)
extern bool gSessionCreated;

extern QString gUserName;
extern long gUserID;
extern bool gUserAdmin;
extern bool gUserResponsible;

// Results of the session dialogs.
extern bool gDialogOK;
extern QString gNewSessionName;
extern bool gNewSessionPrivate;

// --- What the session dialogs show and leave -----------------------------------
// The commands below open their dialog with qorUI::ShowForm(name, mode, true)
// after putting what it shows into this state, and read its outcome from here
// once it has closed. A dialog closed through its window frame must leave the
// outcome of Cancel.
//
// "frmOpenSession", "frmDeleteSession" (mode ""): list the texts of
//   gSessionList in order and select the row gSelectedIndex. OK: gDialogOK =
//   true and gSelectedIndex = the selected row (-1 for none); the Delete
//   dialog first asks whether the session named is to be deleted, and No
//   leaves it open. Cancel: gDialogOK = false.
// "frmSaveAsSession" (mode ""): the private check box is shown only when
//   gUserResponsible and starts unticked. OK, once checkSessionName accepted
//   the name: gNewSessionName = the name, gNewSessionPrivate = the box.
//   Cancel: gNewSessionName = "".
// "frmGetSesName" in mode "NEW": the private check box is shown only when
//   gUserResponsible and starts unticked. OK, once checkSessionName accepted
//   the name: gNewSessionHeader = what was typed, gNewSessionName = the name,
//   gIsGSM = the wireless flag, and an exchange rate the user typed and kept
//   (other than the stored one of the country and year) is stored through
//   UpdateFXRateInDB. Cancel leaves gNewSessionHeader empty. The dialog
//   writes no SQL: CreateNewSession inserts the header.

// Session names are unique without regard to case and hold at most this many
// characters; longer names are cut.
inline constexpr int kMaxSessionNameLength = 15;

// A typed or pasted session name as it is checked and stored: without blanks
// at either end, cut to kMaxSessionNameLength characters (and trimmed again,
// so that the cut leaves no trailing blank). Names differing only in such
// blanks look alike in every list.
QString SessionNameOf(const QString& typed);

// One row of the Open and Delete lists.
struct SessionListItem {
    int id = 0;
    QString text; // the name in a 36-character field, a Tab, the last-modified time
};
extern QList<SessionListItem> gSessionList; // newest first; emptied after each use
extern int gSelectedIndex;                  // row of gSessionList, -1 for none

// The header of a new session as typed in the session settings dialog.
struct NewSessionHeader {
    QString name;
    QString opName;
    long countryId = 0;
    int year = 0;
    double gcc = 1;         // geographical correction coefficient (stored with 4 decimals)
    int traffic = 0;        // traffic method 0 to 3
    int accountancy = 1;    // 1 analytical, 2 general
    bool isPrivate = false; // owned by the logged-in user
    int isGSM = 0;          // 1 wireless
};
extern std::optional<NewSessionHeader> gNewSessionHeader;

// The text of a list row: the name in a 36-character field (cut or padded
// with blanks), a Tab, then the timestamp.
QString SessionListText(const QString& name, const QString& timestamp);
// A stored session timestamp ("yyyy-MM-dd hh:mm:ss") as every session list
// shows it: the locale's short date and time; any other text as it stands.
QString SessionTimeText(const QString& stored);

// --- The session store's connection ------------------------------------------

// Opens the session store's connection for the length of an operation when
// it is not open yet, and closes it again only then: an operation that calls
// another one keeps the connection it opened.
class SessionConnScope {
public:
    SessionConnScope();
    ~SessionConnScope();
    SessionConnScope(const SessionConnScope&) = delete;
    SessionConnScope& operator=(const SessionConnScope&) = delete;
    bool IsOpen() const;

private:
    bool m_started = false;
};

// --- Who sees a session ------------------------------------------------------------
// A user sees the public sessions (SE_UID NULL) and the private sessions of
// the user's own, whatever the user's roles. Every list of sessions and every
// command that takes a session by its id follows this one rule.

// The rule as a condition on a row of T_SESSION, with one "?" to bind to the
// user's id.
QString VisibleSessionSql();
// Whether session `sessionId` exists and user `userId` may see it.
bool SessionVisibleTo(int sessionId, long userId);
// For the commands that take a session by its id (open, export, copy,
// delete): false, with a message saying so, when the session is another
// user's private one, or when that cannot be read. A session that does not
// exist passes: each command has its own answer to that.
bool MayUseSession(int sessionId);

// Whether the logged-in user's login (gUserID) exists, read now through the
// session store's connection: the program of a login that an administrator
// deleted meanwhile runs on with what it read at login, and nothing may be
// made private to that login any more (nobody could open it). Nothing when
// the read failed: the database's text has been shown and gSessionConn's
// LastError holds it.
std::optional<bool> OwnLoginExists();

// --- Getters of a given session ------------------------------------------------
QString GetSessionName(int sessionId);
QString GetCountryNamefromSes(int sessionId);
// The session's country (SE_COUNTRYID), 0 when there is no such session. A
// country is always found by its id: its shown name may be the language-1
// stand-in, or shared by no one else only by chance.
long GetCountryIDfromSes(int sessionId);
// The country's name in the current language (language 1 where that has
// none); "" for an unknown country.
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
void getTraffic(); // loads gTrafficMethod
// Loads gAccountancy; without a row the accountancy of the last header the
// new-session dialog left (0 when none) is taken.
void getAccountancy();
void getStatus();      // loads gStatus
void getRepartition(); // loads gRepartition
void getValidUC();     // loads gValidUC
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
// Writes the wireless flag (1/0) of a session; the cache gIsGSM follows when
// it is the current session.
void SetIsGSM(int sessionId, bool wireless);

// --- Making a session current ----------------------------------------------------
// An id with no session falls back to the base session 1. Another user's
// private session is refused (MayUseSession): the current session stays, or,
// when there is none yet or it is the one refused, the base session is taken.
void SetSession(int sessionId);
void clearAllData();

// --- Session commands --------------------------------------------------------------
// The commands return a session id; making it current is the caller's step.

// Shows the new-session dialog and inserts the header it leaves. The new id,
// or 0 when the user cancelled, the insert failed, or the session was to be
// private and the user's login no longer exists (message 1259, nothing
// written).
int CreateNewSession();
// Shows the Save As dialog and copies the current session under the new name,
// whole or not at all, with progress per table and per chunk of tickets
// (within a data set too). The new id; -1 when the user cancelled, in the
// dialog or during the copy (nothing is written, nothing told), or when the
// copy was to be private and the user's login no longer exists (message
// 1259, nothing written); after a failure (the user is told) the current
// session when it still exists, else 1.
int SaveAsSession();
// Shows the sessions the user may open (public ones, the user's private ones,
// newest first). The chosen id; -1 when the user cancelled or chose nothing;
// after a failure (the user is told) the current session when it still
// exists, else 1.
int OpenSession();
// As OpenSession without the base session. 0 without showing the dialog when
// there is nothing to delete, and after a failure; -1 when cancelled.
int DeleteSession();
// Deletes a session's rows in every per-session table and its header, in one
// transaction, with progress per table and per chunk of tickets. False
// when nothing was deleted: on a failure (the user is told) or a cancel
// (nothing told); the base session is never deleted.
bool DeleteSessioninDB(const QString& sessionId);
// Copies every row of every per-session table of the source session to the
// new one, in one transaction, without progress; copied tickets get new
// data-set ids, tickets without a data set stay without one. False (logged,
// nothing copied) on a failure.
bool CopySessioninDB(int newId, int sourceId);
// Whether a name may be given to a new session: not blank (message 1042) and
// not the name of a session, without regard to case (message 1043). Both
// the name and the stored names are compared as SessionNameOf gives them, so
// a stored name with a blank at an end still counts as taken.
bool checkSessionName(const QString& name);
// Stores the exchange rate of a country and year, shared by all sessions of
// that country and year. A year below 1 shows message 1030 and stores
// nothing. `sessionId` is not used. True when the rate was stored.
bool UpdateFXRateInDB(int sessionId, double rate, long countryId, int year);

// Puts every value of the session store (current session and its cache, the
// user, the dialog outcomes) back to its start value.
void ResetState();

} // namespace qorSession
