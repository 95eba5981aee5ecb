#pragma once
// qorTrans: every text TALVEN shows comes from the TERM table in the current
// language: captions by key (TE_GUI, TE_INDEX), messages and names by id.
// (The translation of whole forms lives with the widgets.)

#include <QString>
#include <QStringList>

#include "qorUI.h"

class cConn;

namespace qorTrans {

// The text of message `id` in the current language, or "No message in the
// database.".
QString GetMessage(long id);

// Shows message `id` in an OK box titled with the application title; "%1" to
// "%3" of its text are filled with `args`.
void ShowMessage(long id, const QStringList& args = {}, qorUI::Icon icon = qorUI::Icon::Information);
// The same with a title of one's own.
void ShowMessageTitled(long id, const QString& title, const QStringList& args = {},
                       qorUI::Icon icon = qorUI::Icon::Information);
// Asks message `id` as a Yes/No question titled with the text of message
// 78342. Returns true for Yes.
bool AskMessage(long id, bool defaultYes = true, const QStringList& args = {});

} // namespace qorTrans
