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

} // namespace qorReferenceData
