#include "TalvenForm.h"

#include "qorCommandGuard.h"
#include "qorErrors.h"
#include "qorFieldBoxes.h"
#include "qorOutsideText.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QMetaObject>
#include <QScreen>
#include <QShowEvent>

TalvenForm::TalvenForm(QWidget* parent) : QDialog(parent)
{
}

void TalvenForm::CenterForm()
{
    if (m_centred)
        return;
    const QRect area = parentWidget() ? parentWidget()->window()->frameGeometry()
                                      : (screen() ? screen()->availableGeometry() : QRect());
    if (!area.isValid())
        return;
    // move() places the frame, so the frame is what is centred (the client
    // area sits below the title bar).
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    move(frame.topLeft());
    m_centred = true;
}

bool TalvenForm::event(QEvent* event)
{
    // A list box's entries may come from outside: bound before the form is
    // first laid out and placed, so that it is sized and centred by what it
    // asks for then.
    if (event->type() == QEvent::Polish)
        qorForms::BoundListWidths(this);
    const bool done = QDialog::event(event);
    // The layout has taken a change of what the controls ask for (a frame
    // shown, a list filled): a form shown grows, and stays within the screen.
    if (event->type() == QEvent::LayoutRequest && isVisible())
        KeepOnScreen();
    return done;
}

void TalvenForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system (a window restored
    // from the task bar), not from the program showing the form.
    if (event->spontaneous())
        return;
    if (!m_buttonsSet) {
        // A click on Cancel leaves the focus in the box the user was in: the
        // box is not left, so its check does not run (and cannot keep the
        // user in the form), and nothing its leaving would store is stored.
        // Tab still reaches the button.
        for (QAbstractButton* b : findChildren<QAbstractButton*>())
            if (qorForms::DiscardsTyping(b))
                b->setFocusPolicy(Qt::TabFocus);
        // Every other button takes the box being typed in before it acts.
        qorFields::GuardCommands(this);
        m_buttonsSet = true;
    }
    qorForms::ShowLabelsAsText(this);
    qorForms::NoteShown(this);
    // A box that cannot be typed into looks locked and is passed over by
    // the focus; the activation may lock or free others.
    qorForms::LockDisplayBoxes(this);
    // A list box made since the form was first shown is bound too.
    qorForms::BoundListWidths(this);
    Form_Activate();
    if (!isVisible())
        return;
    // The activation may have filled lists: the form takes the size they ask
    // for now, and is brought back within the screen where that size took it
    // past an edge.
    KeepOnScreen();
    // Each showing starts at the beginning, wherever the focus was when the
    // form last closed. The window keeps the box as its focus widget until
    // the window system makes it active.
    if (QWidget* start = EntryFocus())
        start->setFocus(Qt::OtherFocusReason);
}

void TalvenForm::KeepOnScreen()
{
    if (layout())
        layout()->activate();
    const QRect area = screen() ? screen()->availableGeometry() : QRect();
    const QRect frame = frameGeometry();
    if (!area.isValid() || area.contains(frame))
        return;
    // A form larger than the screen shows its top left corner: its title bar
    // and its first controls.
    const int x = qMax(area.left(), qMin(frame.left(), area.right() + 1 - frame.width()));
    const int y = qMax(area.top(), qMin(frame.top(), area.bottom() + 1 - frame.height()));
    move(x, y);
}

QWidget* TalvenForm::EntryFocus() const
{
    return qorForms::FirstEntryBox(this);
}

namespace qorForms {

namespace {

struct Entry {
    Factory factory;
    QPointer<QWidget> instance;
};

struct Registry {
    QStringList order;
    QHash<QString, Entry> entries;
};

Registry& registry()
{
    static Registry r;
    return r;
}

// The editor of a list or spin box is that control's own, no box of the form.
bool isEditorOfOther(const QLineEdit* edit)
{
    const QWidget* parent = edit->parentWidget();
    return qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent);
}

QPointer<QWidget> g_lastShown;
CreatedHook g_createdHook;
PropertyErrorHook g_propertyErrorHook;

bool declares(const QWidget* w, const QByteArray& property)
{
    return w->metaObject()->indexOfProperty(property.constData()) >= 0 || w->dynamicPropertyNames().contains(property);
}

// The window whose activate handler runs when a modal child closes: the modal
// form in front, else the active window, else the form shown last.
QWidget* currentOpener()
{
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    if (QWidget* w = QApplication::activeWindow())
        return w;
    if (g_lastShown && g_lastShown->isVisible())
        return g_lastShown;
    return nullptr;
}

void reactivate(QWidget* previous)
{
    if (!previous)
        return;
    if (auto* form = dynamic_cast<ActivatableForm*>(previous); form && previous->isVisible())
        form->Form_Activate();
}

} // namespace

void Register(const QString& name, const Factory& factory)
{
    Registry& r = registry();
    if (!r.entries.contains(name))
        r.order << name;
    r.entries[name].factory = factory;
}

bool IsRegistered(const QString& name)
{
    return registry().entries.contains(name);
}

QStringList Names()
{
    return registry().order;
}

QWidget* Form(const QString& name)
{
    Registry& r = registry();
    auto it = r.entries.find(name);
    if (it == r.entries.end())
        return nullptr;
    if (!it->instance && it->factory) {
        QWidget* w = it->factory();
        if (w && w->objectName().isEmpty())
            w->setObjectName(name);
        it->instance = w;
        // The hook may reach the registry again: keep no iterator across it.
        QPointer<QWidget> made = w;
        if (w && g_createdHook)
            g_createdHook(name, w);
        return made;
    }
    return it->instance;
}

void SetCreatedHook(const CreatedHook& hook)
{
    g_createdHook = hook;
}

QWidget* Existing(const QString& name)
{
    Registry& r = registry();
    auto it = r.entries.find(name);
    return it == r.entries.end() ? nullptr : it->instance.data();
}

void Unload(const QString& name)
{
    Registry& r = registry();
    auto it = r.entries.find(name);
    if (it == r.entries.end() || !it->instance)
        return;
    QWidget* w = it->instance;
    it->instance = nullptr;
    w->close();
    delete w;
}

void ShowLabelsAsText(QWidget* root)
{
    for (QLabel* label : root->findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
}

void LockDisplayBoxes(QWidget* root)
{
    for (QLineEdit* box : root->findChildren<QLineEdit*>())
        if (box->isReadOnly() && !isEditorOfOther(box))
            qorFields::SetDisplayOnly(box);
}

void NoteShown(QWidget* form)
{
    g_lastShown = form;
}

int ExecModal(QWidget* child)
{
    QPointer<QWidget> previous = currentOpener();
    int result = 0;
    if (auto* dlg = qobject_cast<QDialog*>(child)) {
        result = dlg->exec();
    } else {
        // The window may be destroyed while it is shown (unloaded by its own
        // code): the wait ends then too.
        QPointer<QWidget> shown(child);
        child->setWindowModality(Qt::ApplicationModal);
        child->show();
        QEventLoop loop;
        while (shown && shown->isVisible())
            loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (previous && previous != child)
        reactivate(previous);
    return result;
}

int Show(const QString& name, const QString& mode, bool modal, const QVariantMap& properties)
{
    QWidget* w = Form(name);
    if (!w)
        return -1;
    if (auto* form = dynamic_cast<ActivatableForm*>(w))
        form->setMode(mode);
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        const QByteArray key = it.key().toUtf8();
        if (!declares(w, key)) {
            qorErrors::LogError(438, QStringLiteral("Object doesn't support this property or method: ") + it.key(),
                                QStringLiteral("qorForms.Show(") + name + QStringLiteral(")"));
            if (g_propertyErrorHook)
                g_propertyErrorHook(name, it.key());
            continue;
        }
        w->setProperty(key.constData(), it.value());
    }
    if (modal)
        return ExecModal(w);
    w->show();
    w->raise();
    w->activateWindow();
    return 0;
}

void SetPropertyErrorHook(const PropertyErrorHook& hook)
{
    g_propertyErrorHook = hook;
}

bool Invoke(QObject* target, const char* method)
{
    if (target && QMetaObject::invokeMethod(target, method, Qt::DirectConnection))
        return true;
    qorErrors::LogError(
        438, QStringLiteral("Object doesn't support this property or method: ") + QString::fromLatin1(method),
        QStringLiteral("qorForms.Invoke(") + (target ? target->objectName() : QStringLiteral("Nothing")) +
            QStringLiteral(")"));
    return false;
}

QWidget* Control(const QWidget* form, const QString& name, int index)
{
    if (form) {
        const QList<QWidget*> found = form->findChildren<QWidget*>(name);
        for (QWidget* w : found)
            if (index < 0 || w->property("index").toInt() == index)
                return w;
    }
    qorErrors::LogError(340,
                        QStringLiteral("Control array element or control does not exist: ") + name +
                            (index >= 0 ? QStringLiteral("(%1)").arg(index) : QString()),
                        QStringLiteral("qorForms.Control(") + (form ? form->objectName() : QStringLiteral("Nothing")) +
                            QStringLiteral(")"));
    return nullptr;
}

bool SetProperty(QWidget* form, const char* name, const QVariant& value)
{
    if (form && declares(form, QByteArray(name)) &&
        (form->setProperty(name, value) || form->dynamicPropertyNames().contains(QByteArray(name))))
        return true;
    qorErrors::LogError(438,
                        QStringLiteral("Object doesn't support this property or method: ") + QString::fromLatin1(name),
                        QStringLiteral("qorForms.SetProperty(") +
                            (form ? form->objectName() : QStringLiteral("Nothing")) + QStringLiteral(")"));
    return false;
}

namespace {

bool isEntryBox(const QWidget* w)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        return !edit->isReadOnly() && !isEditorOfOther(edit);
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
        return !spin->isReadOnly();
    if (auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->isEditable();
    if (auto* text = qobject_cast<const QPlainTextEdit*>(w))
        return !text->isReadOnly();
    if (auto* text = qobject_cast<const QTextEdit*>(w))
        return !text->isReadOnly();
    return false;
}

} // namespace

QWidget* FirstEntryBox(const QWidget* form)
{
    if (!form)
        return nullptr;
    for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain()) {
        if (w->window() != form || !w->isEnabled() || !w->isVisibleTo(form) ||
            (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
            continue;
        if (isEntryBox(w))
            return w;
    }
    return nullptr;
}

bool DiscardsTyping(const QWidget* button)
{
    return qobject_cast<const QAbstractButton*>(button) && button->property(kDiscardsTyping).toBool();
}

void MakeArray(const QString& name, const QList<QWidget*>& widgets, int first)
{
    int i = first;
    for (QWidget* w : widgets) {
        if (w) {
            w->setObjectName(name);
            w->setProperty("index", i);
        }
        ++i;
    }
}

} // namespace qorForms
