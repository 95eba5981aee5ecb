#include "qorFieldBoxes.h"

#include "jexTxtDbl.h"
#include "modUtility.h"
#include "modUtilityWidgets.h"
#include "qorTrans.h"
#include "qorUI.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QSignalBlocker>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace qorFields {

namespace {

const QColor kLocked(0xFF, 0xFF, 0x00);
const QColor kFree(0xFF, 0xFF, 0xFF);

// A press of the mouse being delivered: the widget it gave the focus to, and
// how many messages had been shown when the focus left the box it was in.
struct FocusPress {
    QPointer<QWidget> taker;
    quint64 messages = 0;
};
QList<FocusPress> g_focusPresses;

// Set while the program puts the focus back into a box that refused what
// was typed.
bool g_puttingBack = false;

// Stops a press whose focus change brought a message up, before any widget
// or its own filters see it. The focus moves first, as the press is being
// delivered; the box it leaves says why in a modal box whose own event loop
// takes the release meanwhile, so that the press, let through, would leave
// its button down and no click would follow. Each press is known by the
// widget it gave the focus to, so that a click on the message itself, made
// while the first press waits, is told apart from it.
class PressStopper final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusOut:
            // (The widget's style is told of it too, once the widget and
            // its box check are done: only the widget's counts.)
            if (watched->isWidgetType() && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
                noteFocusChange();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (watched->isWindowType())
                forgetPressesOn(static_cast<QWindow*>(watched));
            else if (watched->isWidgetType())
                return stops(static_cast<QWidget*>(watched));
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The focus is already the widget's that takes it; the box that had it
    // checks what it holds once this event goes on.
    static void noteFocusChange()
    {
        QWidget* taker = QApplication::focusWidget();
        if (!taker)
            return;
        g_focusPresses.removeIf([taker](const FocusPress& p) { return !p.taker || p.taker == taker; });
        g_focusPresses.append(FocusPress{taker, qorUI::MessagesShown()});
    }

    // A new press on a window: a focus change noted there before is over,
    // whatever became of its press.
    static void forgetPressesOn(const QWindow* window)
    {
        g_focusPresses.removeIf([window](const FocusPress& p) {
            return !p.taker || p.taker->window()->windowHandle() == window;
        });
    }

    static bool stops(QWidget* w)
    {
        // The focus goes to the widget pressed, to a parent of it, or to the
        // part of it that takes its focus.
        const auto it = std::find_if(g_focusPresses.begin(), g_focusPresses.end(), [w](const FocusPress& p) {
            return p.taker && (p.taker == w || p.taker->isAncestorOf(w) || w->isAncestorOf(p.taker));
        });
        if (it == g_focusPresses.end())
            return false;
        const bool messageShown = it->messages != qorUI::MessagesShown();
        g_focusPresses.erase(it);
        return messageShown;
    }
};

// Every FieldBoxes alive, so that a window's commands can find the box being
// typed in whichever form part watches it.
QList<FieldBoxes*>& allBoxes()
{
    static QList<FieldBoxes*> all;
    return all;
}

} // namespace

void SetLockColour(QWidget* box, bool locked)
{
    if (!box)
        return;
    QPalette p = box->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::Base, locked ? kLocked : kFree);
    box->setPalette(p);
}

bool IsLockColour(const QWidget* box)
{
    return box && box->palette().color(QPalette::Disabled, QPalette::Base) == kLocked &&
           box->palette().color(QPalette::Active, QPalette::Base) == kLocked;
}

void SetDisplayOnly(QLineEdit* box, bool displayOnly)
{
    if (!box)
        return;
    // The focus a box took before it was locked, given back when it is freed.
    static const char* const kFreeFocusProperty = "talvenFreeFocusPolicy";
    if (displayOnly) {
        if (box->focusPolicy() != Qt::NoFocus)
            box->setProperty(kFreeFocusProperty, int(box->focusPolicy()));
        box->setFocusPolicy(Qt::NoFocus);
    } else {
        const QVariant free = box->property(kFreeFocusProperty);
        box->setFocusPolicy(free.isValid() ? Qt::FocusPolicy(free.toInt()) : Qt::StrongFocus);
    }
    box->setReadOnly(displayOnly);
    SetLockColour(box, displayOnly);
}

namespace {

bool refusesNegative(const QLineEdit* box)
{
    if (const auto* jex = qobject_cast<const jexTxtDbl*>(box))
        return jex->Model().NegativeMessage() != 0;
    return box->property(kNegativeMessageProperty).toLongLong() != 0;
}

// Keeps the box's text as its last value when the box accepts it.
void noteValue(QLineEdit* box)
{
    if (AcceptedNumber(box))
        box->setProperty(kLastValueProperty, box->text());
}

} // namespace

std::optional<double> AcceptedNumber(const QLineEdit* box)
{
    double value = 0;
    if (!box || modUtility::CheckEntry(box->text(), &value) != modUtility::EntryCheck::Number)
        return std::nullopt;
    if (value < 0 && refusesNegative(box))
        return std::nullopt;
    return value;
}

std::optional<double> StandingNumber(const QLineEdit* box)
{
    if (const auto value = AcceptedNumber(box))
        return value;
    bool ok = false;
    const double last = box ? modUtility::ParseNumber(box->property(kLastValueProperty).toString(), &ok) : 0.0;
    return ok ? std::optional<double>(last) : std::nullopt;
}

bool PutLastValueBack(QLineEdit* box)
{
    const QString last = box ? box->property(kLastValueProperty).toString() : QString();
    if (last.isEmpty())
        return false;
    // The box had this number before: nothing that follows its changes has
    // to run again.
    const QSignalBlocker quiet(box);
    box->setText(last);
    return true;
}

void StopPressesThatBringMessages()
{
    static PressStopper* stopper = [] {
        auto* s = new PressStopper;
        s->setParent(qApp);
        qApp->installEventFilter(s);
        return s;
    }();
    Q_UNUSED(stopper);
}

bool CheckNumberBox(QLineEdit* box)
{
    return modUtility::CheckControl(box, true);
}

bool IsUserFocusChange(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason;
}

bool IsFocusTakenAway(Qt::FocusReason reason)
{
    // A user leaving a box sends the focus to another widget; the focus
    // cleared by the program (a box destroyed with its form, hidden or
    // disabled while it had the focus) goes nowhere.
    return reason == Qt::OtherFocusReason && !QApplication::focusWidget();
}

bool IsFocusPutBack()
{
    return g_puttingBack;
}

void PutFocusBack(QLineEdit* box)
{
    if (!box || !box->isVisible() || !box->isEnabled())
        return;
    if (!box->hasFocus()) {
        const bool outer = g_puttingBack;
        g_puttingBack = true;
        box->setFocus(Qt::OtherFocusReason);
        g_puttingBack = outer;
    }
    box->selectAll();
}

void RefocusLater(QLineEdit* box)
{
    QPointer<QLineEdit> p(box);
    QTimer::singleShot(0, box, [p] { PutFocusBack(p); });
}

FieldBoxes::FieldBoxes(QWidget* form) : QObject(form), m_form(form)
{
    StopPressesThatBringMessages();
    allBoxes().append(this);
}

FieldBoxes::~FieldBoxes()
{
    allBoxes().removeAll(this);
}

bool FieldBoxes::TakeTyping(const QWidget* window)
{
    if (!window)
        return true;
    // A copy: a check may show a form that makes or destroys boxes.
    const QList<FieldBoxes*> all = allBoxes();
    for (FieldBoxes* boxes : all) {
        if (!allBoxes().contains(boxes) || !boxes->m_form || boxes->m_form->window() != window || !boxes->m_entered)
            continue;
        // A box hidden meanwhile (its page changed by the program) is no
        // longer being typed in.
        if (!boxes->living(boxes->m_entered)) {
            boxes->m_entered = nullptr;
            continue;
        }
        if (!boxes->LeaveEntered())
            return false;
    }
    // A numeric box that no FieldBoxes watches takes its typing itself: the
    // one being typed in, and any still holding what it refused, wherever
    // the focus went since (another window, a click that moved no focus).
    QList<jexTxtDbl*> numerics;
    if (auto* typed = qobject_cast<jexTxtDbl*>(QApplication::focusWidget()); typed && typed->window() == window)
        numerics << typed;
    for (jexTxtDbl* box : window->findChildren<jexTxtDbl*>())
        if (box->Model().ErrorPending() && box->isVisible() && !numerics.contains(box))
            numerics << box;
    for (jexTxtDbl* numeric : std::as_const(numerics)) {
        const bool watched = std::any_of(allBoxes().cbegin(), allBoxes().cend(),
                                         [numeric](const FieldBoxes* boxes) { return boxes->find(numeric); });
        if (!watched && !numeric->TakeTyping())
            return false;
    }
    return true;
}

void RefuseNegative(QLineEdit* box, long messageId)
{
    if (auto* jex = qobject_cast<jexTxtDbl*>(box))
        jex->setNegativeMessage(int(messageId));
    else if (box)
        box->setProperty(kNegativeMessageProperty, qlonglong(messageId));
}

bool FieldBoxes::living(const QLineEdit* box) const
{
    // A form that closes or is being destroyed hides first: the focus
    // changes that come with it are no user leaving a box, and the form's
    // handlers must not run on what is left of it.
    return m_form && m_form->isVisible() && box->isVisible();
}

void FieldBoxes::Add(QLineEdit* box, const LeaveCheck& onLeave, const Entered& onEnter)
{
    if (!box)
        return;
    m_boxes.append(Box{box, box, onLeave, onEnter, box->text()});
    noteValue(box);
    box->installEventFilter(this);
    // Typing on in a box taken by Enter (the focus never left it) is a new
    // entry, from the text that was taken.
    connect(box, &QLineEdit::textEdited, this, [this, box] {
        if (m_entered != box && box->hasFocus() && living(box))
            m_entered = box;
    });
}

FieldBoxes::Box* FieldBoxes::find(const QObject* o)
{
    for (Box& b : m_boxes)
        if (b.key == o)
            return &b;
    return nullptr;
}

const FieldBoxes::Box* FieldBoxes::find(const QObject* o) const
{
    for (const Box& b : m_boxes)
        if (b.key == o)
            return &b;
    return nullptr;
}

QString FieldBoxes::TextOnEntry(const QLineEdit* box) const
{
    const Box* b = find(box);
    return b ? b->entryText : QString();
}

bool FieldBoxes::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::FocusIn && type != QEvent::FocusOut && type != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    // A box being destroyed is no line edit any more: nothing of it is
    // touched, not even through a guarded pointer.
    if (type == QEvent::FocusOut && IsFocusTakenAway(static_cast<QFocusEvent*>(event)->reason()))
        return QObject::eventFilter(watched, event);
    Box* b = find(watched);
    if (!b || !b->box || !living(b->box))
        return QObject::eventFilter(watched, event);
    QLineEdit* box = b->box;
    if (type == QEvent::KeyPress) {
        // Enter presses the dialog's default button while the box keeps the
        // focus: the box is taken first, as leaving it would take it, and a
        // refusal keeps the key from reaching the button.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_entered == box && !LeaveEntered())
            return true;
        return QObject::eventFilter(watched, event);
    }
    const auto* fe = static_cast<QFocusEvent*>(event);
    const bool userChange = IsUserFocusChange(fe->reason());
    if (event->type() == QEvent::FocusIn) {
        if (!userChange && m_entered == box)
            return QObject::eventFilter(watched, event);
        m_entered = box;
        b->entryText = box->text();
        noteValue(box);
        if (b->onEnter && !Busy())
            b->onEnter(box);
        QPointer<QLineEdit> p(box);
        QTimer::singleShot(0, box, [p] {
            if (p && p->hasFocus())
                p->selectAll();
        });
        return QObject::eventFilter(watched, event);
    }
    if (!userChange || IsFocusTakenAway(fe->reason()))
        return QObject::eventFilter(watched, event);
    if (m_entered == box)
        m_entered = nullptr;
    // The focus taken back by a box that refused what was typed is no
    // attempt to leave this one: no one typed in it since it was entered (a
    // numeric box tells so itself).
    if (IsFocusPutBack())
        return QObject::eventFilter(watched, event);
    const Box copy = *b; // the handler may change the list
    // The user stays in a box that refused what was typed: it is still the
    // one being typed in.
    if (!leave(copy, static_cast<QFocusEvent*>(event)))
        m_entered = copy.box;
    // The numeric box has had the event already.
    if (qobject_cast<jexTxtDbl*>(box))
        return true;
    return QObject::eventFilter(watched, event);
}

bool FieldBoxes::leave(const Box& b, QFocusEvent* event)
{
    QLineEdit* box = b.box;
    if (!box)
        return true;
    // A numeric box first takes or refuses the number itself.
    if (auto* jex = qobject_cast<jexTxtDbl*>(box)) {
        static_cast<QObject*>(jex)->event(event);
        if (jex->Model().ErrorPending())
            return false;
    } else if (const long negative = box->property(kNegativeMessageProperty).toLongLong(); negative != 0 && !Busy()) {
        // A plain box holding an amount refuses a negative one.
        bool ok = false;
        if (modUtility::ParseNumber(box->text(), &ok) < 0 && ok) {
            // Each attempt to leave says why.
            qorTrans::ShowMessage(negative);
            if (m_valueBack)
                PutLastValueBack(box);
            RefocusLater(box);
            return false;
        }
    }
    if (b.onLeave && !Busy() && !b.onLeave(box)) {
        if (m_valueBack)
            PutLastValueBack(box);
        RefocusLater(box);
        return false;
    }
    noteValue(box);
    return true;
}

bool FieldBoxes::LeaveEntered()
{
    Box* b = find(m_entered);
    if (!b || !b->box)
        return true;
    m_entered = nullptr;
    const Box copy = *b;
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    const bool taken = leave(copy, &out);
    if (taken) {
        if (Box* still = find(copy.box))
            still->entryText = copy.box->text();
    } else if (find(copy.box)) {
        // The user stays in the box: the next command takes it again.
        m_entered = copy.box;
    }
    return taken;
}

} // namespace qorFields
