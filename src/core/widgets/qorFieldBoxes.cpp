#include "qorFieldBoxes.h"

#include "jexTxtDbl.h"
#include "modUtility.h"
#include "modUtilityWidgets.h"
#include "qorTrans.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

namespace qorFields {

namespace {

const QColor kLocked(0xFF, 0xFF, 0x00);
const QColor kFree(0xFF, 0xFF, 0xFF);

// The widget a press gave the focus to while the box it left refused what
// was typed: that press goes no further.
QPointer<QWidget> g_refusedPress;

// Set while the program puts the focus back into a box that refused what
// was typed.
bool g_puttingBack = false;

// Stops the press whose focus change a box refused, before any widget or
// its own filters see it. The refusal runs while the press is being
// delivered (the focus moves first), and a real message box runs its own
// event loop meanwhile: by the time the press reaches the widget, only what
// was noted before the message can tell it apart.
class PressStopper final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!g_refusedPress || !watched->isWidgetType() ||
            (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick))
            return false;
        auto* w = static_cast<QWidget*>(watched);
        QWidget* taker = g_refusedPress;
        // The focus goes to the widget pressed, to a parent of it, or to the
        // part of it that takes its focus.
        if (w != taker && !taker->isAncestorOf(w) && !w->isAncestorOf(taker))
            return false;
        g_refusedPress = nullptr;
        return true;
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

void NoteRefusedLeave(Qt::FocusReason reason, QWidget* taker)
{
    if (reason != Qt::MouseFocusReason || !taker)
        return;
    static PressStopper* stopper = [] {
        auto* s = new PressStopper;
        s->setParent(qApp);
        qApp->installEventFilter(s);
        return s;
    }();
    Q_UNUSED(stopper);
    g_refusedPress = taker;
    // The press is delivered right after its focus change; a note left
    // after that (a focus moved by a click that was no press) stops nothing.
    QTimer::singleShot(0, qApp, [] { g_refusedPress = nullptr; });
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
    // What takes the focus is known now; a refusal's message box takes it
    // again and gives it back elsewhere.
    const QPointer<QWidget> taker = QApplication::focusWidget();
    if (!leave(copy, static_cast<QFocusEvent*>(event))) {
        NoteRefusedLeave(fe->reason(), taker);
        // The user stays in the box: it is still the one being typed in.
        m_entered = copy.box;
    }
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
