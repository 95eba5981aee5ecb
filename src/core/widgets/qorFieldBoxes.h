#pragma once
// The text-box conventions of the data-entry forms, written once:
//   - entering a box selects its whole text (posted, so that the click that
//     gave the focus does not undo it);
//   - leaving a box runs its check; focus lost to a message box, a menu or
//     another window is no leaving; a check that refuses puts the focus back
//     (posted, never from inside the focus change);
//   - a numeric box (jexTxtDbl) checks its own number first; the form's check
//     runs only when the box accepted what was typed;
//   - a per-form busy guard, so that a save's reload of the boxes never runs
//     the change and leave handlers again;
//   - Enter in a box takes the box as leaving it would, then lets the
//     dialog's default button run (the box keeps the focus); a refusal
//     swallows the key. A button that acts on what the leave handlers store
//     first calls LeaveEntered() (a mnemonic presses it without Enter);
//   - a plain box marked by RefuseNegative() refuses a negative amount on
//     leaving, with its own message;
//   - each attempt to leave a box that refuses what it holds says why, once,
//     and the user stays in the box: the next command takes it again;
//   - each box keeps the last number it held when it was entered or left
//     (kLastValueProperty): an emptied number box gets it back
//     (modUtility::CheckControl), and with SetValueBack() every refused
//     entry does;
//   - focus changes of a form that is hidden, closing or being destroyed run
//     no handler;
//   - the box being typed in is taken before a page of its window changes or
//     a menu command or button acts (TakeTyping, run by the window's command
//     guard, qorCommandGuard.h);
//   - a press of the mouse whose focus change brought a message up (the box
//     left said why, whether it then refused what it held or took it) goes
//     no further (StopPressesThatBringMessages).
//
//   m_boxes.Add(ui->txtGANFA, [this](QLineEdit* b) { return nfaLeft(b); });
//   if (m_boxes.Busy()) return;          // in a change handler
//   FieldBoxes::BusyScope busy(m_boxes); // around a reload

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QFocusEvent;
class QLineEdit;
class QWidget;

namespace qorFields {

// Locked boxes are yellow, free ones white, in the active, inactive and
// disabled looks alike (a disabled box paints with the disabled colours).
void SetLockColour(QWidget* box, bool locked);
bool IsLockColour(const QWidget* box);

// A box that only shows a figure: read-only, passed over by the focus (no
// click nor Tab enters it), with the locked look. With false the box is free
// again: typed into, entered as it was before, white.
void SetDisplayOnly(QLineEdit* box, bool displayOnly = true);

// The leave check of a plain box that holds a number: what is no number (or
// an emptied box) is refused with its message, and the user stays in it.
bool CheckNumberBox(QLineEdit* box);

// Installs, once for the program, the rule every window shares: a press of
// the mouse whose focus change brought a message box or a question up (the
// box it left said why, whether it then refused what it held or took it)
// goes no further. No widget sees it: no button is left down under the
// message, no click follows, and the user clicks again once the message is
// read. With the seam's messages, which return at once, the press stops
// alike. The field boxes, the numeric boxes and the command guards install
// it as they are made.
void StopPressesThatBringMessages();

// Whether a focus change of this reason is the user entering or leaving a box
// (false when another window, a menu or a message box took the focus).
bool IsUserFocusChange(Qt::FocusReason reason);

// Whether a focus-out of this reason is the program taking the focus away
// (cleared, going to no widget), as when a form is destroyed around the box:
// no user leaving it.
bool IsFocusTakenAway(Qt::FocusReason reason);

// Puts the focus back into `box` with its text selected, once the current
// event is over.
void RefocusLater(QLineEdit* box);
// The same at once. The box the focus leaves meanwhile runs no leave check:
// the program moved the focus, not the user (two refused boxes would
// otherwise take it from each other, each saying why, without end).
void PutFocusBack(QLineEdit* box);
// Whether the focus is being put back into a box that refused what was typed.
bool IsFocusPutBack();

// A box that holds an amount (a cost, an asset value, an amortisation, a
// price) refuses a negative number on leaving with message `messageId`: a
// numeric box by itself, a plain box through the FieldBoxes watching it.
void RefuseNegative(QLineEdit* box, long messageId);
inline constexpr char kNegativeMessageProperty[] = "negativeMessage";

// The text of the last number a watched box held, as the user entered the
// box or as leaving it took it; empty while it held none. Only a number the
// box accepts counts (within 15 significant digits, not negative where the
// box refuses negative amounts).
inline constexpr char kLastValueProperty[] = "lastValue";
// The number a box's text holds when leaving the box would take it; nothing
// for a text it refuses (no number, beyond 15 significant digits, negative
// where it refuses negative amounts).
std::optional<double> AcceptedNumber(const QLineEdit* box);
// The number a box stands for: AcceptedNumber(), or while the box holds a
// text it refuses (an emptied box, a refused entry), its last value.
std::optional<double> StandingNumber(const QLineEdit* box);
// Puts the box's last value back, raising no change of its text; false when
// it has none.
bool PutLastValueBack(QLineEdit* box);

class FieldBoxes : public QObject {
public:
    // Runs when the box is left; false keeps the user in the box.
    using LeaveCheck = std::function<bool(QLineEdit*)>;
    using Entered = std::function<void(QLineEdit*)>;

    explicit FieldBoxes(QWidget* form);
    ~FieldBoxes() override;

    // Takes the box being typed in within `window`, in whichever of its
    // FieldBoxes it is watched, as leaving it by Tab would. False when it
    // was refused (the user stays in it); true when no box is being typed in.
    static bool TakeTyping(const QWidget* window);

    // Watches a box: select-all on entering, `onLeave` on leaving.
    void Add(QLineEdit* box, const LeaveCheck& onLeave = {}, const Entered& onEnter = {});

    // The text a box held when it was last entered.
    QString TextOnEntry(const QLineEdit* box) const;

    // Runs the leave check of the box the user is in, as leaving it would:
    // a default button pressed with Enter runs while the box keeps the
    // focus, and must not act on what the box held before the typing. False
    // when the box or its check refused what was typed (the user stays in
    // it); true when no box is entered.
    bool LeaveEntered();

    // Boxes whose figure is stored as they are left, with no form check
    // behind them: a refused entry gets the box's last value back as well as
    // its message, so that the box never shows what is not stored.
    void SetValueBack(bool on) { m_valueBack = on; }

    bool Busy() const { return m_busy > 0; }
    class BusyScope {
    public:
        explicit BusyScope(FieldBoxes& boxes) : m_boxes(boxes) { ++m_boxes.m_busy; }
        ~BusyScope() { --m_boxes.m_busy; }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        FieldBoxes& m_boxes;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Box {
        // Looked up by its address alone: a box being destroyed is no line
        // edit any more.
        const QObject* key;
        QPointer<QLineEdit> box;
        LeaveCheck onLeave;
        Entered onEnter;
        QString entryText;
    };
    // Whether the box's form is shown and the box with it.
    bool living(const QLineEdit* box) const;
    Box* find(const QObject* o);
    const Box* find(const QObject* o) const;
    // The leaving of a box: the numeric box's own check, then the form's.
    // False when either refused.
    bool leave(const Box& b, QFocusEvent* event);

    QPointer<QWidget> m_form;
    QList<Box> m_boxes;
    // The box the user is in: the focus coming back to it from a message box
    // or another window is no new entry, while the first box of a form that
    // gets the focus as the form shows is entered.
    QPointer<QLineEdit> m_entered;
    int m_busy = 0;
    bool m_valueBack = false;
};

} // namespace qorFields
