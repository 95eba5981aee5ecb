#pragma once
// The widget half of qorTrans: translating whole forms from the term table by
// their controls' names, and re-translating the application.
//
// A control's objectName is its key (TE_GUI); the first three letters of the
// name decide what is translated:
//
//   lbl cmd frm mnu chk  the caption (label or button text, group-box or menu
//                        title, action text, window title), index 0
//   fra                  the same; a text of one blank gives no caption
//   opt                  the caption, index = the dynamic property "index"
//                        (a control array is several widgets of one name,
//                        told apart by "index")
//   cbo                  the text shown while nothing is chosen, index 0
//   tab                  each tab of a tab bar or tab widget, index = the
//                        tab's number from 1
//
// Other names are left alone. A text that came from language 1 because the
// current language has none yet is drawn in red (pale red while the control
// is disabled), and the control carries the dynamic property "untranslated" =
// true.

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>

#include "qorTrans.h"

class QComboBox;
class QObject;
class QWidget;

namespace qorTrans {

// The colours of a text that fell back to language 1.
inline const QColor kUntranslatedColour{255, 0, 0};
inline const QColor kUntranslatedDisabledColour{230, 150, 150};

// Marks `ctrl` red when the last lookup fell back to language 1 (and clears
// that flag), else takes a red mark away again.
void MarkUntranslated(QObject* ctrl);
// The same by a lookup's own result (LookUpTerm): red when `untranslated`.
void MarkUntranslated(QObject* ctrl, bool untranslated);

// Shows a caption that code made from its own lookups, after the translation
// of the form (a frame titled by what the form shows), and marks the control
// as the translation would: red when a lookup it was made of fell back to
// language 1. False for a control without a caption. Whatever sets a caption
// on a live control goes through here, so that no path leaves a mark that
// does not fit the text shown.
bool ShowCaption(QObject* control, const QString& text, bool untranslated);
// The same for one tab (numbered from 1) of a tab bar or tab widget.
void ShowTabCaption(QObject* control, int number, const QString& text, bool untranslated);

// A window that sets its own texts at every showing (the report windows)
// carries this dynamic property, true: the translation of forms leaves it
// alone.
inline constexpr const char* kOwnTranslationProperty = "ownTranslation";

// Translates one form and its controls in the current language, through
// gTransConn, then gives its menus their keys (GiveMnemonics). The term
// editor ("frmTR") and windows that translate themselves are never
// translated.
void TranslateForm(QWidget* frm);

// Makes every menu of a form reachable from the keyboard in any language:
// each menu title of its menu bar (Alt with the letter) and each item of a
// menu gets a letter of its own among its neighbours, taken from its caption
// as it stands (a letter marked "&" in a translation is kept). Run again
// after captions change; Caption() gives a caption without the mark added.
void GiveMnemonics(QWidget* form);

// Re-translates the application: every form that exists (not in debug mode),
// the country list of frmGetSesName and the service list of frmNumInf, then
// the refresh operations of the forms that exist, in this order:
// frmGetSesName.FillCombos, the main window's StartGrid (through the
// main-window port), frmIPE.StartGrid, frmNumInf.StartGrid,
// frmMatrix.StartGrid, then any other in the order registered. Saves the
// setting LangID and sets the help file. From then on a form that the
// registry makes later is translated and refreshed as it is made.
void TranslateAll();

// A form's operation that reloads the translated texts it holds in lists or
// grids; it receives the form's instance. Registering the same form and
// operation again replaces it. The main window's StartGrid is not registered
// here: it is reached through the main-window port.
using RefreshFunction = std::function<void(QWidget* form)>;
void RegisterRefresh(const QString& formName, const QString& operation, const RefreshFunction& refresh);
void UnregisterRefresh(const QString& formName, const QString& operation);
// "form.operation" of the registered operations, in the order TranslateAll
// calls them.
QStringList RefreshOrder();

// Refills the lists of a form that hold translated names and runs its
// refresh operations (what TranslateAll does for each form that exists).
void RefreshForm(const QString& formName, QWidget* form);

// --- One control at a time, as the translation treats it (the term editor) ---

// What the translation sets on a control, by the first three letters of its
// name.
enum class CaptionKind { None, Caption, Option, ComboText, Tabs };
CaptionKind KindOf(const QString& controlName);
// The key a control is translated by: its name, or, for a control whose name
// is of no kind the translation knows (the design's "Label1", "OKButton"),
// the key its property kTermKeyProperty gives, set where the form's controls
// are laid out.
inline constexpr char kTermKeyProperty[] = "termKey";
QString TermKey(const QObject* control);
// Sets or reads what a control shows as its caption (label, button, group
// box, menu, action, window title; the placeholder of a combo box); Set is
// false for a control that has none.
bool SetCaption(QObject* control, const QString& text);
QString Caption(const QObject* control);
// The tabs of a tab bar or tab widget, numbered from 1 as their keys are; 0
// tabs for any other control.
int TabCount(const QObject* control);
QString TabCaption(const QObject* control, int number);
void SetTabCaption(QObject* control, int number, const QString& text);
// The number of a control in its control array (the dynamic property
// "index"), 0 for a lone control.
int ControlIndex(const QObject* control);
// The controls of a form the translation walks, in its order.
QList<QObject*> Controls(const QWidget* form);

// True when an item of the combo's list equals the text, without regard to
// case.
bool ExistsInList(const QComboBox* combo, const QString& text);

} // namespace qorTrans
