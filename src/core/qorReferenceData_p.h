#pragma once
// What the two halves of the reference data share: the reading of a data
// file and of its columns, in qorReferenceData_files.cpp, used by the
// merging into a database in qorReferenceData.cpp. Not part of the module's
// interface.

#include "qorReferenceData.h"

#include <QString>
#include <QStringList>

namespace qorReferenceData::detail {

// "file:line: " of a row, for an error about it.
QString where(const TsvFile& f, int row);

// Sets `error` (when given) to `text`; false.
bool fail(QString* error, const QString& text);

// The column of `name` in the header, or -1 (with the error set).
int column(const TsvFile& f, const QString& name, QString* error);

// Reads and parses the file `relative` under `root`.
bool readFile(const QString& root, const QString& relative, TsvFile* out, QString* error);

// The files of a folder under `root`, relative to it, in name order.
QStringList filesIn(const QString& root, const QString& folder);

// A whole number, blanks around it allowed.
bool toInt(const QString& text, int* value);

// The columns of a file of user-interface keys.
struct KeyColumns {
    int gui = -1;
    int index = -1;
    int text = -1;
};

bool keyColumns(const TsvFile& f, KeyColumns* c, QString* error);

// A row's key and index (an empty index is 0).
bool rowKey(const TsvFile& f, int r, const KeyColumns& c, QString* gui, int* index, QString* error);

} // namespace qorReferenceData::detail
