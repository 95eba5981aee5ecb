#pragma once
// The logic of the numeric text box jexTxtDbl, free of widgets: the number it
// holds, its SQL text, the checks run when the box is entered and left, and
// the one-message-per-wrong-entry rule. The widget passes its text in and
// shows the text it gets back.

#include <QString>

class jexTxtDblModel {
public:
    // The Message shown when the box is left holding no number (without the
    // validation step having reported it first).
    static QString DefaultMessage();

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
    QString Message() const { return m_message; }
    void SetMessage(const QString& message) { m_message = message; }
    // "2P" accepts 0 to 100, "2P-" -100 to 100, anything else every number.
    QString Behavior() const { return m_behavior; }
    void SetBehavior(const QString& behavior) { m_behavior = behavior; }

    bool ErrorPending() const { return m_errorPending; }
    bool ValueTaken() const { return m_valueTaken; }

    // The box got the focus: the typed text is to be read anew. Returns the
    // text to show for editing (the number at full precision), or `shown`
    // itself while an error is pending.
    QString Enter(const QString& shown);
    // Before the focus moves on: a text that is no number shows message 1109
    // (once per wrong entry) and keeps the focus; a number goes through the
    // value check.
    Outcome Validate(const QString& text);
    // After the focus moved on: as Validate, with the Message text.
    Outcome Leave(const QString& text);
    // The form-wide check: whether the text is a number within the range of
    // Behavior. A number is read as the value check reads it, but nothing is
    // shown and the text is read again when the box is left.
    bool Check(const QString& text, Outcome* outcome = nullptr);

private:
    Outcome valueCheck(const QString& text, bool quiet, bool* accepted = nullptr);
    bool inRange(double value) const;

    double m_value = 0;
    QString m_sql;
    int m_precision = 0;
    QString m_message = DefaultMessage();
    QString m_behavior;
    bool m_errorPending = false;
    bool m_valueTaken = false;
    // The text last shown for the value, formatted: reading it back would
    // lose the decimals that Precision hides.
    QString m_formatted;
};
