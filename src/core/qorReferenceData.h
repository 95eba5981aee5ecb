#pragma once
// The reference rows a new database is filled with, read from the readable
// data files under data/reference (compiled in as resources under
// ":/data/reference"). data/reference/README.md describes the files.
//
// TERM ids are laid out in ranges that never meet, so that the program's own
// "largest id plus 1" never lands on a message id:
//
//   101 - 199      service names           (100 + SR_ID)
//   201 - 299      cost-element names      (200 + CE_ID)
//   1000 - 1999    messages                (the message id itself)
//   2001 - 9999    country names           (2000 + CO_ID)
//   10001 - 78341  user-interface texts    (given in file order at creation)
//   78342          the title of the Yes/No questions (a message)
//   78343 -        rows the program adds (term editor, server's countries)

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace qorReferenceData {

inline constexpr int kServiceNameBase = 100;
inline constexpr int kCostElementNameBase = 200;
inline constexpr int kFirstMessageId = 1000;
inline constexpr int kLastMessageId = 1999;
inline constexpr int kConfirmationTitleId = 78342;
inline constexpr int kCountryNameBase = 2000;
inline constexpr int kLastCountryNameId = 9999;
inline constexpr int kFirstGuiId = 10001;
inline constexpr int kLastGuiId = 78341;

// One data file: its header and its rows, with the line number of each row.
struct TsvFile {
    QString name;
    QStringList header;
    QList<QStringList> rows;
    QList<int> lines;
};

// Reads tab-separated text: the first line that is neither empty nor a
// comment ("#" first) is the header. Rows may leave trailing fields out
// (they read as empty) but may not have more fields than the header.
// Fields are unescaped ("\n" line feed, "\t" tab, "\\" backslash).
bool ParseTsv(const QString& name, const QString& text, TsvFile* out, QString* error);
QString Unescape(const QString& field);

// Fills `db` (already holding the schema) from the files under `root`.
// Stops at the first bad row with "file:line: what is wrong" in `error`.
bool Load(QSqlDatabase& db, const QString& root, QString* error);

// Brings the reference rows of an existing database up to the files under
// `root`, adding and never changing: messages and the names of services,
// cost elements and countries by their ids, user-interface texts by (TE_GUI,
// TE_INDEX) in language 1 with the largest TE_ID plus 1, and the rows of
// tables/<TABLE>.tsv by the table's key. A text that exists stays as it is,
// even when the file's differs (an administrator may have edited it). Every
// language-1 text added gets a blank row (" ") in each other language. A
// country known by its id or its code is left alone. The one exception is
// superseded.tsv: a language-1 text still exactly equal to a text an earlier
// build shipped for its key gets the text shipped now (an edited text never
// equals it). Runs in the caller's transaction; `added` counts the rows
// written, `replaced` the superseded texts replaced.
bool Sync(QSqlDatabase& db, const QString& root, int* added, QString* error, int* replaced = nullptr);

// The key of the fingerprint row in DBINFO.
inline constexpr const char* kFingerprintKey = "REFERENCE";

// A digest of every file under `root`: it changes with any reference file.
QString Fingerprint(const QString& root);
// Stores the fingerprint of `root` in DBINFO (at creation, and after a sync).
bool WriteFingerprint(QSqlDatabase& db, const QString& root, QString* error);

struct RefreshReport {
    bool fingerprintMatched = false; // nothing to do: one row read, nothing written
    int rowsAdded = 0;
    int rowsReplaced = 0;
};
// At every start: when the fingerprint stored in DBINFO is not the one of
// `root`, runs Sync and stores the new fingerprint, in one transaction of
// its own (whole or not at all).
bool Refresh(QSqlDatabase& db, const QString& root, RefreshReport* report, QString* error);

// The language-1 text of a message as the files under `root` give it, or ""
// when they have none: for messages that must be shown while the database
// cannot be read, or does not hold the text yet.
QString ShippedMessage(long id, const QString& root = QStringLiteral(":/data/reference"));

// True when `text` is one that an earlier build shipped in language 1 for the
// key (`gui`, `index`) and this one corrects (superseded.tsv): a database
// still holding it holds no administrator's edit, only an older text.
bool IsSupersededText(const QString& gui, int index, const QString& text,
                      const QString& root = QStringLiteral(":/data/reference"));

} // namespace qorReferenceData
