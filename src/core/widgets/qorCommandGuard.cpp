#include "qorCommandGuard.h"

#include "TalvenForm.h"
#include "qorFieldBoxes.h"
#include "qorUI.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QTabBar>
#include <QWheelEvent>

namespace qorFields {

namespace {

constexpr char kGuardName[] = "qorCommandGuard";

// An item that runs a command when chosen.
bool isCommand(const QAction* a)
{
    return a && a->isVisible() && a->isEnabled() && !a->isSeparator() && !a->menu();
}

// The item a menu event would run: a click released on an item, Return,
// Enter or Space on the highlighted one, or the letter of one item's
// mnemonic (when several items share the letter, the menu only moves
// between them).
QAction* commandOf(QMenu* menu, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* me = static_cast<QMouseEvent*>(event);
        QAction* a = menu->actionAt(me->position().toPoint());
        return me->button() == Qt::LeftButton && isCommand(a) ? a : nullptr;
    }
    const auto* ke = static_cast<QKeyEvent*>(event);
    switch (ke->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return isCommand(menu->activeAction()) ? menu->activeAction() : nullptr;
    default:
        break;
    }
    const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
    if (ke->text().size() != 1 || (mods != Qt::NoModifier && mods != Qt::AltModifier && mods != Qt::ShiftModifier))
        return nullptr;
    const QChar letter = ke->text().at(0).toUpper();
    QAction* found = nullptr;
    int matches = 0;
    for (QAction* a : menu->actions()) {
        if (!a->isVisible() || a->isSeparator())
            continue;
        const QKeySequence mnemonic = QKeySequence::mnemonic(a->text());
        if (!mnemonic.isEmpty() && QChar((mnemonic[0].toCombined() & 0xffff)).toUpper() == letter) {
            found = a;
            ++matches;
        }
    }
    return matches == 1 && isCommand(found) ? found : nullptr;
}

void closeMenus()
{
    // Each close hands the focus back to what had it before the menu.
    for (int i = 0; i < 16; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        popup->close();
    }
    // A menu bar reached by the keyboard keeps the focus once its menu is
    // closed, until Escape gives it back to the box it came from.
    if (auto* bar = qobject_cast<QMenuBar*>(QApplication::focusWidget())) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(bar, &escape);
    }
}

class CommandGuard : public QObject {
public:
    explicit CommandGuard(QWidget* window) : QObject(window), m_window(window)
    {
        setObjectName(kGuardName);
        StopPressesThatBringMessages();
    }

    void Watch(QObject* o)
    {
        // Installing twice keeps one filter.
        o->removeEventFilter(this);
        o->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
            if (auto* bar = qobject_cast<QTabBar*>(watched))
                return tabBarEvent(bar, event);
            if (auto* button = qobject_cast<QAbstractButton*>(watched))
                return event->type() == QEvent::MouseButtonPress &&
                       static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && buttonPressed(button);
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
            if (auto* menu = qobject_cast<QMenu*>(watched))
                return menuEvent(menu, event);
            break;
        case QEvent::Shortcut:
            // A button's mnemonic or an action's shortcut.
            if (auto* button = qobject_cast<QAbstractButton*>(watched); button && qorForms::DiscardsTyping(button))
                break;
            return !FieldBoxes::TakeTyping(m_window);
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool tabBarEvent(QTabBar* bar, QEvent* event)
    {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* me = static_cast<QMouseEvent*>(event);
            const int tab = bar->tabAt(me->position().toPoint());
            if (me->button() != Qt::LeftButton || tab < 0 || tab == bar->currentIndex() || !bar->isTabEnabled(tab))
                return false;
        }
        // A refusal keeps the page: the bar never sees the event.
        return event->type() == QEvent::MouseButtonPress ? !takeTypingForPress() : !FieldBoxes::TakeTyping(m_window);
    }

    bool buttonPressed(QAbstractButton* button)
    {
        if (!button->isEnabled() || qorForms::DiscardsTyping(button))
            return false;
        // A press that moved the focus has taken the box already (a message
        // stopped it before it came here); one on a button that takes no
        // focus leaves the box unleft: take it here.
        return !takeTypingForPress();
    }

    // Takes the box being typed in for a press; false when it was refused,
    // or when a message came up meanwhile (its own loop takes the release).
    bool takeTypingForPress()
    {
        const quint64 before = qorUI::MessagesShown();
        return FieldBoxes::TakeTyping(m_window) && qorUI::MessagesShown() == before;
    }

    bool menuEvent(QMenu* menu, QEvent* event)
    {
        QPointer<QAction> command = commandOf(menu, event);
        if (!command)
            return false;
        // The menus close first, as choosing an item closes them, so that a
        // refusal's message does not stand under an open menu; then the box
        // is taken, and the command runs only when it was.
        closeMenus();
        if (FieldBoxes::TakeTyping(m_window) && command && command->isEnabled())
            command->trigger();
        return true;
    }

    QWidget* m_window;
};

} // namespace

void GuardCommands(QWidget* window)
{
    if (!window)
        return;
    auto* guard =
        static_cast<CommandGuard*>(window->findChild<QObject*>(QLatin1String(kGuardName), Qt::FindDirectChildrenOnly));
    if (!guard)
        guard = new CommandGuard(window);
    for (QTabBar* bar : window->findChildren<QTabBar*>())
        guard->Watch(bar);
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        guard->Watch(button);
    for (QMenu* menu : window->findChildren<QMenu*>())
        guard->Watch(menu);
    for (QAction* action : window->findChildren<QAction*>())
        guard->Watch(action);
}

} // namespace qorFields
