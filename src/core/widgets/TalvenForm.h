#pragma once
// Base of TALVEN's forms and the registry of their single instances.
//
// A form has a mode (a text its caller sets just before showing it) and an
// activate handler. The handler runs when the form is shown and again when a
// modal child form it opened closes; a message box closing never runs it.
//
// What every form does alike at each showing, here and not form by form: the
// focus starts in the form's first entry box (after the activate handler,
// which may lock or free boxes), a box that cannot be typed into looks locked
// and takes no focus, its Cancel buttons take no focus from a click, so
// that leaving by Cancel runs no check of the box the user was in, its list
// boxes never widen it beyond the screen, whatever their entries hold
// (qorOutsideText.h), and a form that grows stays within the screen.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QEvent;
class QShowEvent;

// What every form offers, whatever widget class it derives from.
class ActivatableForm {
public:
    virtual ~ActivatableForm() = default;
    // The form's activate handler.
    virtual void Form_Activate() {}
    QString Mode() const { return m_mode; }
    void setMode(const QString& mode) { m_mode = mode; }

private:
    QString m_mode;
};

class TalvenForm : public QDialog, public ActivatableForm {
    Q_OBJECT
    Q_PROPERTY(QString Mode READ Mode WRITE setMode)
public:
    explicit TalvenForm(QWidget* parent = nullptr);

    // Centres the form on the screen (or on its parent window) the first
    // time it is called; later calls leave the form where it is, so that a
    // form coming back to the front (or moved by the user) stays put.
    void CenterForm();
    // Lays the form out at the size it asks for now and moves it back within
    // the screen where that size took it past an edge. Done at each showing,
    // after the activate handler, and whenever a form shown grows because
    // its controls ask for more (never for a resize by the user).
    void KeepOnScreen();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Where a showing puts the focus: the first entry box
    // (qorForms::FirstEntryBox). A form whose work starts elsewhere (the
    // login, once the user is known) names another control; nullptr leaves
    // the focus where the activation put it.
    virtual QWidget* EntryFocus() const;

private:
    bool m_centred = false;
    bool m_buttonsSet = false;
};

namespace qorForms {

using Factory = std::function<QWidget*()>;

// Registers a form under its name; its instance is made on first use.
void Register(const QString& name, const Factory& factory);
bool IsRegistered(const QString& name);
// Names in registration order.
QStringList Names();

// The single instance of a form, created on first use; nullptr for an unknown
// name.
QWidget* Form(const QString& name);
// Called with every instance the registry makes, right after its factory
// (the translation sets one, so that a form made late shows the current
// language). nullptr removes it.
using CreatedHook = std::function<void(const QString& name, QWidget* form)>;
void SetCreatedHook(const CreatedHook& hook);
// The instance when it exists, without creating it.
QWidget* Existing(const QString& name);
// Closes and destroys a form's instance (the next use makes a new one).
void Unload(const QString& name);

// Shows a form: sets its mode and properties, then shows it modally (waits
// until it closes, then runs the activate handler of the window that was
// active before) or modelessly. Returns the dialog result for a modal form
// (1 accepted, 0 otherwise), 0 for a modeless one, -1 for an unknown name.
int Show(const QString& name, const QString& mode, bool modal, const QVariantMap& properties);

// Runs `child` modally over whatever window is active and re-activates that
// window afterwards, as a form opened by name would.
int ExecModal(QWidget* child);

// Forms note here that they were shown, so that the opener of a modal child
// is known even while the window system has not yet reported which window
// is active.
void NoteShown(QWidget* form);

// Show() refuses a property the form does not declare (a Q_PROPERTY, or a
// dynamic property the form set on itself in its constructor): a misspelt
// name must not pass silently. The refusal is logged and reported to this
// hook (tests make it fail the test); nullptr removes it.
using PropertyErrorHook = std::function<void(const QString& form, const QString& property)>;
void SetPropertyErrorHook(const PropertyErrorHook& hook);

// --- Reaching into another form by name -------------------------------------
// Each miss is one logged error, so a renamed control or method is found.

// Calls a method (Q_INVOKABLE or slot) of `target` by name, with no argument.
bool Invoke(QObject* target, const char* method);
// The control `name` of `form` (with `index` >= 0: the member of a control
// array whose "index" property is `index`); nullptr, logged, when missing.
QWidget* Control(const QWidget* form, const QString& name, int index = -1);
// Sets the property `name` of `form` (a Q_PROPERTY, or a dynamic property
// the form set on itself); false, logged, when the form does not declare it
// or refuses the value.
bool SetProperty(QWidget* form, const char* name, const QVariant& value);
template <class T>
T* ControlAs(const QWidget* form, const QString& name, int index = -1)
{
    return qobject_cast<T*>(Control(form, name, index));
}

// The first box of a form that the user can type into, in the Tab order: a
// text box, spin box or editable list that is shown, enabled, not read-only
// and reached by Tab (the editors inside lists and spin boxes count as their
// list or spin box). nullptr when the form has none.
QWidget* FirstEntryBox(const QWidget* form);

// Whether a button leaves its form, or throws away what was typed, without
// taking the box being typed in: a Cancel button, a Clear. Such a button
// carries the mark kDiscardsTyping (a property set where the form's controls
// are laid out); it takes the focus by Tab only, so that a click leaves the
// box unleft and runs no check of it.
inline constexpr char kDiscardsTyping[] = "discardsTyping";
bool DiscardsTyping(const QWidget* button);

// Every label under `root` shows its text as the characters it holds, never
// as markup: captions come from the term table, which users edit, and labels
// show names. Forms get it at each showing; windows of another kind call it.
void ShowLabelsAsText(QWidget* root);
// Every box under `root` that cannot be typed into (read-only, as designed or
// set since) is display-only: the locked look, no focus (qorFields::
// SetDisplayOnly). The editors of lists and spin boxes are theirs and left
// alone. Forms get it at each showing; windows of another kind call it.
void LockDisplayBoxes(QWidget* root);

// Makes a control array: gives every widget the name `name` and the "index"
// `first`, `first` + 1, ... in order.
void MakeArray(const QString& name, const QList<QWidget*>& widgets, int first = 1);

} // namespace qorForms
