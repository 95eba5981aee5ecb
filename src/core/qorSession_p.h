#pragma once
// Helpers shared by the two halves of the session store (field access and
// commands). Not part of its interface.

#include "cConn.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace qorSession::detail {

// "qorSession." and the procedure with the types of its arguments.
QString Source(const char* procedure);

enum class Read { Value, Null, NoRow, Failed };

// The first column of the first row of a query. A failing query is logged
// under the procedure's source text.
Read ReadFirst(cConn& conn, const QString& sql, const QVariantList& binds, QVariant& value, const char* procedure);

// A bound NULL.
QVariant NullValue();

// Tickets per progress step of Save As and Delete: no statement of theirs
// copies or deletes more, so that the window repaints and Cancel answers
// between two statements, a tenth of a second or so apart at a million
// tickets in one data set. Tests set it
// smaller.
inline constexpr qint64 kTicketChunk = 10000;
inline qint64 gTicketChunk = kTicketChunk;

} // namespace qorSession::detail
