#pragma once
// The logic of the numeric text box jexTxtDbl, free of widgets: the number it
// holds, its SQL text, the checks run when the box is entered and left, and
// the rule of one message per attempt to leave a box that refuses what it
// holds. The widget passes its text in and shows the text it gets back.

#include <QString>

class jexTxtDblModel {
public:
    // What the widget does after a check.
    struct Outcome {
        bool keepFocus = false; // put the focus back into the box
        QString text;           // the text to show; null: leave the text as it is
    };

    // The number; writing it also derives the SQL text and returns the text to
    // show (formatted with Precision decimals). Writing clears a pending error
    // (the typed text it belonged to is gone) and the text typed after it is
    // read anew.
    double RawValue() const { return m_value; }
    QString SetRawValue(double value);
    // The SQL number text of the number, "0" when there is none.
    QString DbValue() const;

    int Precision() const { return m_precision; }
    void SetPrecision(int precision) { m_precision = precision < 0 ? 0 : precision; }
    // A text the forms' designs give each box; every box refuses a text that
    // is no number with the one message 1109, so nothing shows it.
    QString Message() const { return m_message; }
    void SetMessage(const QString& message) { m_message = message; }
    // "2P" accepts 0 to 100, "2P-" -100 to 100, anything else every number.
    QString Behavior() const { return m_behavior; }
    void SetBehavior(const QString& behavior) { m_behavior = behavior; }
    // A box that holds an amount (a cost, an asset value, an amortisation, a
    // price) refuses a negative number with this message; 0 accepts them.
    long NegativeMessage() const { return m_negativeMessage; }
    void SetNegativeMessage(long id) { m_negativeMessage = id; }

    bool ErrorPending() const { return m_errorPending; }
    bool ValueTaken() const { return m_valueTaken; }

    // The box got the focus: the typed text is to be read anew. Returns the
    // text to show for editing (the number at full precision), or `shown`
    // itself while an error is pending.
    QString Enter(const QString& shown);
    // Before the focus moves on, the first step of an attempt to leave the
    // box: a text that is no number shows message 1109 (1199 for a number
    // beyond 15 significant digits) and keeps the focus; an emptied box shows
    // 1109 and gets its last accepted number back, the focus going on; a
    // number goes through the value check (its range, its sign for an
    // amount). A refused text stays as typed (null outcome text).
    Outcome Validate(const QString& text);
    // The user typed in the box: what the box shows is to be read anew, even
    // when the box was taken without the focus leaving it (Enter).
    void Edited()
    {
        m_valueTaken = false;
        m_formatted.clear();
        m_entryText.clear();
    }
    // The form-wide check, without a change nor a message: whether the text
    // is what the box shows for its number (the program's, in or out of
    // range, or an accepted entry) or a typed number it would accept; false
    // while a refused entry waits to be corrected.
    bool Holds(const QString& text) const;
    // After the focus moved on: the same check, within the same attempt
    // (each attempt says why once, whichever of the two tells it).
    Outcome Leave(const QString& text);
    // The form-wide check: whether the text is a number within the range of
    // Behavior. A number is read as the value check reads it, but nothing is
    // shown and the text is read again when the box is left.
    bool Check(const QString& text, Outcome* outcome = nullptr);

private:
    Outcome checkEntry(const QString& text);
    // Shows a refusal's message, once within an attempt to leave the box.
    void tell(long messageId);
    Outcome valueCheck(const QString& text, bool quiet, bool* accepted = nullptr);
    // The message that refuses a number, 0 when it is accepted.
    long refusal(double value) const;
    // Whether the text is the one shown for the number, untouched.
    bool untouched(const QString& text) const;

    double m_value = 0;
    QString m_sql;
    int m_precision = 0;
    // The text shown for editing when the box was entered (null once typed
    // over or taken).
    QString m_entryText;
    // The last number accepted on leaving or written by the program.
    double m_accepted = 0;
    QString m_message;
    QString m_behavior;
    long m_negativeMessage = 0;
    bool m_errorPending = false;
    // A message was shown within the current attempt to leave the box.
    bool m_told = false;
    bool m_valueTaken = false;
    // The text last shown for the value, formatted: reading it back would
    // lose the decimals that Precision hides.
    QString m_formatted;
};
