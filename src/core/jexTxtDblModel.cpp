#include "jexTxtDblModel.h"
#include "qorMessages.h"

#include "modUtility.h"
#include "qorTrans.h"
#include "qorUI.h"

QString jexTxtDblModel::SetRawValue(double value)
{
    m_value = value;
    m_entryText.clear();
    m_accepted = value;
    m_sql = modUtility::SqlText(value);
    m_formatted = modUtility::FormatNumber(value, m_precision);
    m_errorPending = false;
    // What is typed from now on is read anew (the text just shown is not).
    m_valueTaken = false;
    return m_formatted;
}

QString jexTxtDblModel::DbValue() const
{
    return m_sql.isEmpty() ? QStringLiteral("0") : m_sql;
}

QString jexTxtDblModel::Enter(const QString& shown)
{
    m_valueTaken = false;
    if (m_errorPending)
        return shown;
    m_formatted.clear();
    m_entryText = modUtility::NumberText(m_value);
    return m_entryText;
}

bool jexTxtDblModel::untouched(const QString& text) const
{
    return (!m_formatted.isNull() && text == m_formatted) || (!m_entryText.isNull() && text == m_entryText);
}

bool jexTxtDblModel::Holds(const QString& text) const
{
    if (m_errorPending)
        return false;
    if (text.trimmed().isEmpty() || untouched(text))
        return true;
    double value = 0;
    return modUtility::CheckEntry(text, &value) == modUtility::EntryCheck::Number && refusal(value) == 0;
}

jexTxtDblModel::Outcome jexTxtDblModel::Validate(const QString& text)
{
    // A new attempt to leave the box: a refusal says why again.
    m_told = false;
    return checkEntry(text);
}

void jexTxtDblModel::tell(long messageId)
{
    if (m_told)
        return;
    m_told = true;
    qorTrans::ShowMessage(messageId);
}

jexTxtDblModel::Outcome jexTxtDblModel::Leave(const QString& text)
{
    return checkEntry(text);
}

jexTxtDblModel::Outcome jexTxtDblModel::checkEntry(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        // An emptied box is told once and gets its last accepted number back
        // (so that leaving it again has nothing to tell); the focus goes on
        // where the user sent it.
        tell(qorMsg::kNotANumber);
        m_value = m_accepted;
        m_sql = modUtility::SqlText(m_value);
        m_formatted = modUtility::FormatNumber(m_value, m_precision);
        m_errorPending = false;
        m_valueTaken = true;
        return Outcome{false, m_formatted};
    }
    const modUtility::EntryCheck entry =
        untouched(text) ? modUtility::EntryCheck::Number : modUtility::CheckEntry(text);
    if (entry != modUtility::EntryCheck::Number) {
        tell(entry == modUtility::EntryCheck::OutOfRange ? qorMsg::kOutOfRange : qorMsg::kNotANumber);
        m_errorPending = true;
        return Outcome{true, QString()};
    }
    return valueCheck(text, false);
}

bool jexTxtDblModel::Check(const QString& text, Outcome* outcome)
{
    if (!untouched(text) && modUtility::CheckEntry(text) != modUtility::EntryCheck::Number) {
        if (outcome)
            *outcome = Outcome{true, QString()};
        return false;
    }
    bool accepted = false;
    const Outcome o = valueCheck(text, true, &accepted);
    if (outcome)
        *outcome = o;
    return accepted;
}

long jexTxtDblModel::refusal(double value) const
{
    if (m_behavior == QLatin1String("2P") && (value < 0 || value > 100))
        return qorMsg::kPercentRange;
    if (m_behavior == QLatin1String("2P-") && (value < -100 || value > 100))
        return qorMsg::kSignedPercentRange;
    if (m_negativeMessage != 0 && value < 0)
        return m_negativeMessage;
    return 0;
}

jexTxtDblModel::Outcome jexTxtDblModel::valueCheck(const QString& text, bool quiet, bool* accepted)
{
    // A box passed through without a change keeps its number, in or out of
    // range: the program may have put it there.
    const bool kept = m_valueTaken || untouched(text);
    if (!kept)
        m_value = modUtility::ParseNumber(text);
    m_sql = modUtility::SqlText(m_value);
    m_formatted = modUtility::FormatNumber(m_value, m_precision);
    Outcome out{false, m_formatted};
    const long refused = kept && !m_errorPending ? 0 : refusal(m_value);
    if (accepted)
        *accepted = refused == 0;
    if (refused == 0) {
        m_errorPending = false;
        // The form-wide check runs while the user may still be typing in the
        // box: it reads the number but leaves it to be read again.
        if (!quiet) {
            m_valueTaken = true;
            m_accepted = m_value;
            m_entryText.clear();
        }
        return out;
    }
    // A refused number stays stored until it is corrected, and the box
    // keeps the text typed: shown formatted, it would look taken.
    if (!quiet) {
        tell(refused);
        m_errorPending = true;
    }
    return Outcome{true, QString()};
}
