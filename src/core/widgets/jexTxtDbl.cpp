#include "jexTxtDbl.h"
#include "qorFieldBoxes.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace {

// Focus that moves because another window (a message box, a menu, another
// program) became active is not the user leaving the box.
bool isWindowSwitch(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

jexTxtDbl::jexTxtDbl(QWidget* parent) : QLineEdit(parent)
{
    // Leaving the box may say why: the press that left it then goes no
    // further.
    qorFields::StopPressesThatBringMessages();
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textEdited, this, [this] {
        m_inside = true;
        m_model.Edited();
    });
}

void jexTxtDbl::setRawValue(double value)
{
    setText(m_model.SetRawValue(value));
}

int jexTxtDbl::Alignment() const
{
    const Qt::Alignment h = alignment() & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignHCenter)
        return 2;
    if (h & (Qt::AlignRight | Qt::AlignTrailing))
        return 1;
    return 0;
}

void jexTxtDbl::setAlignment(int code)
{
    const Qt::Alignment h = code == 2 ? Qt::AlignHCenter : code == 0 ? Qt::AlignLeft : Qt::AlignRight;
    QLineEdit::setAlignment(h | Qt::AlignVCenter);
}

bool jexTxtDbl::CheckValue()
{
    jexTxtDblModel::Outcome outcome;
    const bool ok = m_model.Check(text(), &outcome);
    // What the user sees stays as it is: only a refusal brings them back.
    if (outcome.keepFocus)
        keepFocus();
    return ok;
}

void jexTxtDbl::apply(const jexTxtDblModel::Outcome& outcome)
{
    if (!outcome.text.isNull() && outcome.text != text())
        setText(outcome.text);
    if (outcome.keepFocus)
        keepFocus();
}

void jexTxtDbl::keepFocus()
{
    // The focus is already on its way to another widget: bring it back once
    // that move is over.
    if (m_refocusQueued)
        return;
    m_refocusQueued = true;
    QPointer<jexTxtDbl> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->m_refocusQueued = false;
        if (!self->hasFocus())
            qorFields::PutFocusBack(self);
    });
}

void jexTxtDbl::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Coming back from another window to a box the focus never left is not
    // entering it: what was typed stays.
    if (m_inside)
        return;
    m_inside = true;
    m_enteredShown = window()->isVisible();
    const QString shown = m_model.Enter(text());
    if (shown != text())
        setText(shown);
    selectAll();
    if (event->reason() == Qt::MouseFocusReason) {
        // The click that brought the focus would place the cursor: select
        // after it.
        QPointer<jexTxtDbl> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->hasFocus())
                self->selectAll();
        });
    }
}

void jexTxtDbl::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A message box shown from here takes the focus too: that is no reason
    // to check again. Nor is a form closing or being destroyed (hidden
    // since the box was entered) a user leaving the box.
    if (isWindowSwitch(event->reason()) || m_leaving || (m_enteredShown && !window()->isVisible()) ||
        qorFields::IsFocusTakenAway(event->reason()))
        return;
    // Another box that refused what was typed takes the focus back: the user
    // made no attempt to leave this one.
    if (qorFields::IsFocusPutBack()) {
        if (!m_model.ErrorPending())
            m_inside = false;
        return;
    }
    leave();
}

bool jexTxtDbl::TakeTyping()
{
    if (m_leaving)
        return true;
    // A box still holding what it refused is not left until it is mended,
    // whether or not the focus went away and came back meanwhile.
    if (!m_inside && !m_model.ErrorPending())
        return true;
    return leave();
}

bool jexTxtDbl::leave()
{
    m_inside = false;
    m_leaving = true;
    const jexTxtDblModel::Outcome validated = m_model.Validate(text());
    apply(validated);
    if (!validated.keepFocus || !validated.text.isNull())
        apply(m_model.Leave(text()));
    m_leaving = false;
    // Refused, the user stays in the box: Enter or a command takes it again.
    const bool taken = !m_model.ErrorPending();
    m_inside = !taken;
    return taken;
}

void jexTxtDbl::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter presses the dialog's default button: the box is taken first, as
    // leaving it would take it (unless a form's box watcher took it already).
    if (enter && m_inside && !m_leaving && !(m_enteredShown && !window()->isVisible()) && !leave()) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void jexTxtDbl::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    emit DblClick();
}
