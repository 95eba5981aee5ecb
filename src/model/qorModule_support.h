#pragma once
// What the model's own computations share beyond the ground rules of
// qorModelProcedure.h: keyed rows, the session's traffic, the accountancy
// type of a mode and the message pairs. Later steps read the stored values
// back.

#include "qorModelProcedure.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <array>
#include <functional>
#include <optional>

namespace qorModel {

// The rows of a query whose first column is a key from 1 to `maxKey` (a
// service, a cost element), each handed to `place` with its key; a key out of
// that range, or given twice, is a failure naming `what`.
void ForEachKeyedRow(const QString& sql, const QVariantList& binds, int maxKey, const QString& what,
                     const std::function<void(int key, const Row& row)>& place);

// Values by service, index 1 to 16 (index 0 unused).
using ServiceValues = std::array<double, 17>;
// TV_AMOUNT and, when asked, TV_AMOUNT_EQ of the current session's traffic
// method by service; a service without a row counts 0.
void ReadTraffic(ServiceValues& amount, ServiceValues* equivalent = nullptr);
// The same for a given session and traffic method.
void ReadTraffic(int session, int method, ServiceValues& amount, ServiceValues* equivalent = nullptr);

// An accountancy type passed as text ("1" or "2"): its number, or a failure
// when the text is not a whole number.
int AccType(const QString& accType);

// An OK box titled with the application title, " - " and the text of
// `captionId`, showing the text of `textId`.
void ShowMessagePair(long textId, long captionId);
// The same as a Yes/No question (Yes is the default button).
bool AskMessagePair(long textId, long captionId);

} // namespace qorModel
