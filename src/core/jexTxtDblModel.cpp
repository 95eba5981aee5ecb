#include "jexTxtDblModel.h"
#include "qorMessages.h"

#include "modUtility.h"
#include "qorTrans.h"
#include "qorUI.h"

namespace {
} // namespace

QString jexTxtDblModel::DefaultMessage()
{
    return QStringLiteral("Entered value is not valid number.");
}

QString jexTxtDblModel::SetRawValue(double value)
{
    m_value = value;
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
    return modUtility::NumberText(m_value);
}

jexTxtDblModel::Outcome jexTxtDblModel::Validate(const QString& text)
{
    return checkEntry(text, [] { qorTrans::ShowMessage(qorMsg::kNotANumber); });
}

jexTxtDblModel::Outcome jexTxtDblModel::Leave(const QString& text)
{
    return checkEntry(text, [this] { qorUI::MsgBox(m_message); });
}

jexTxtDblModel::Outcome jexTxtDblModel::checkEntry(const QString& text, const std::function<void()>& tellNotANumber)
{
    if (!modUtility::IsNumber(text)) {
        if (!m_errorPending)
            tellNotANumber();
        m_errorPending = true;
        return Outcome{true, QString()};
    }
    return valueCheck(text, false);
}

bool jexTxtDblModel::Check(const QString& text, Outcome* outcome)
{
    if (!modUtility::IsNumber(text)) {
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

bool jexTxtDblModel::inRange(double value) const
{
    if (m_behavior == QLatin1String("2P"))
        return value >= 0 && value <= 100;
    if (m_behavior == QLatin1String("2P-"))
        return value >= -100 && value <= 100;
    return true;
}

jexTxtDblModel::Outcome jexTxtDblModel::valueCheck(const QString& text, bool quiet, bool* accepted)
{
    if (!m_valueTaken && (m_formatted.isNull() || text != m_formatted))
        m_value = modUtility::ParseNumber(text);
    m_sql = modUtility::SqlText(m_value);
    m_formatted = modUtility::FormatNumber(m_value, m_precision);
    Outcome out{false, m_formatted};
    const bool ok = inRange(m_value);
    if (accepted)
        *accepted = ok;
    if (ok) {
        m_errorPending = false;
        // The form-wide check runs while the user may still be typing in the
        // box: it reads the number but leaves it to be read again.
        if (!quiet)
            m_valueTaken = true;
        return out;
    }
    // A refused number stays stored until it is corrected.
    if (!quiet) {
        if (!m_errorPending)
            qorTrans::ShowMessage(m_behavior == QLatin1String("2P") ? qorMsg::kPercentRange
                                                                    : qorMsg::kSignedPercentRange);
        m_errorPending = true;
    }
    out.keepFocus = true;
    return out;
}
