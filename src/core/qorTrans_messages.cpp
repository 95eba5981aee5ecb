/*
 * Reads a message by id from TERM in the current language through gConn, fills its placeholders,
 * and shows it through qorUI as a box or as a Yes/No question. A failed read is logged, and it
 * yields the fixed "No message in the database." text just as a missing row does.
 */
#include "qorTrans.h"

#include "cConn.h"
#include "modUtility.h"
#include "qorErrors.h"
#include "qorSettings.h"

namespace qorTrans {

QString GetMessage(long id)
{
    const QString none = QStringLiteral("No message in the database.");
    QVariant v;
    if (!gConn.GetValue(QStringLiteral("SELECT TE_TERM FROM TERM WHERE TE_LANGID = ? AND TE_ID = ?"), v,
                        {qorModule::gLangID, qlonglong(id)})) {
        qorErrors::LogError(gConn.LastError(), QStringLiteral("qorTrans.GetMessage([string])"));
        return none;
    }
    // A blank or empty text is returned as it is, without falling back to another language.
    return v.isNull() ? none : v.toString();
}

void ShowMessage(long id, const QStringList& args, qorUI::Icon icon)
{
    ShowMessageTitled(id, QString(), args, icon);
}

void ShowMessageTitled(long id, const QString& title, const QStringList& args, qorUI::Icon icon)
{
    qorUI::MsgBox(modUtility::FillPlaceholders(GetMessage(id), args), title, icon);
}

bool AskMessage(long id, bool defaultYes, const QStringList& args)
{
    return qorUI::AskYesNo(modUtility::FillPlaceholders(GetMessage(id), args), GetMessage(78342), defaultYes);
}

} // namespace qorTrans
