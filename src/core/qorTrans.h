#pragma once
// qorTrans: every text TALVEN shows comes from the TERM table in the current
// language: captions by key (TE_GUI, TE_INDEX), messages and names by id.
// A text of exactly one blank in a language other than 1 is one nobody has
// translated yet: the language-1 text stands in for it.
//
// This half has no widgets; the translation of whole forms (TranslateForm,
// TranslateAll, MarkUntranslated, ExistsInList) is in qorTransForms.h.

#include <QString>
#include <QStringList>

#include <functional>

#include "qorUI.h"

class cConn;

namespace qorTrans {

// The text that marks "not yet translated".
inline const QString kUntranslated = QStringLiteral(" ");
// True for a text that shows nothing (empty or only blanks): such a text in a
// language other than 1 gives way to the language-1 text.
bool IsBlank(const QString& text);
// An SQL expression for the name held in TERM under the TE_ID `idColumn`: its
// text in the language bound at the expression's one "?", or the language-1
// text where that is missing or blank. Country, service and cost-element
// names are read through it.
QString NameSql(const QString& idColumn);
inline constexpr long kMasterLangID = 1;
// The message whose text titles every Yes/No question.
inline constexpr long kQuestionTitleID = 78342;

// --- Texts by key ------------------------------------------------------------

// The text of (gui, index) in the language, read through `conn` (opened when
// it is not). No row: "No entry for <gui> in language <langId>". A blank text
// (empty or blanks) in a language other than 1 gives the language-1 text,
// when that is not blank itself, and raises qorModule::gUntranslated. A
// failure is logged and gives "".
QString GetTermValue(cConn& conn, long langId, const QString& gui, int index);

// What a lookup of (gui, index) gives: the text GetTermValue gives, and
// whether it is the language-1 text standing in for one not yet translated.
struct Term {
    QString text;
    bool untranslated = false;
};
// GetTermValue's lookup, telling its own fall-back instead of raising
// gUntranslated: what shows the text marks it by this lookup alone, whatever
// other lookups ran in between.
Term LookUpTerm(cConn& conn, long langId, const QString& gui, int index);

// Watches every GetTermValue: the key, the language, and whether a row of that
// language was found. For the tests that check a form's keys; nullptr stops.
using LookupObserver = std::function<void(const QString& gui, int index, long langId, bool found)>;
void SetLookupObserver(LookupObserver observer);

// --- Messages ----------------------------------------------------------------

// The text of message `id` in the current language, or "No message in the
// database." when it has no row there. A message not yet translated (empty
// or blank) is shown in language 1, as user-interface texts are.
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

// --- Languages and the term store (shared connection gConn) -------------------

// LA_ID of the language of that name (compared without regard to case), 0
// when there is none.
long GetLangID(const QString& name);
// LA_NAME of the language, "" when there is none.
QString GetLang(long id);
// True when TERM holds at least one row of the language of that name.
bool TranslationExists(const QString& name);
// True when TERM holds a row of the language with that key; an empty index
// matches any index.
bool TermExists(const QString& langId, const QString& index, const QString& gui);
// Writes the text of one row; `key` is "K" + TE_ID + "|" + TE_LANGID (the key
// of a line of the term editor's list). True when the statement ran.
bool UpdateTerm(const QString& text, const QString& key);

// Add a master-language user-interface row (TE_COMMENT 'GUI') with the next
// free TE_ID, through gTransConn. An empty text is stored as one blank.
void InsertTermPlus(const QString& gui, const QString& text, const QString& index);
void vInsertTerm(const QString& gui, const QString& text);

// --- Help file -----------------------------------------------------------------

// The help file of a language: the setting HelpPath, the language id as a
// folder, then "PriceWright" + id + ".html" (for language 2 and the default
// path: "help/2/PriceWright2.html").
QString HelpFileFor(long langId);
// The application's help file, set by every re-translation; "" before the
// first one.
QString HelpFile();
void SetHelpFile(const QString& file);

} // namespace qorTrans
