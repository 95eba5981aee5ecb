#pragma once
// jexTxtDbl: the numeric text box. A line edit that holds one number as a
// double, shows it with a fixed number of decimals in the locale's form,
// hands it to SQL as text with a "." decimal point, and checks what the user
// typed when the box is left (message 1109 for a text that is no number,
// 1199 for one beyond 15 significant digits, 1079 or 1091 for a percentage
// out of range, the box's own message for a negative amount; the focus stays
// in the box, the text stays as typed, and each attempt to leave says why
// once). An emptied box is told so and gets its last accepted number back.
// Enter in the box takes it as leaving would before the dialog's default
// button runs, and is swallowed when the box refuses what was typed.
//
// Designer: promote a QLineEdit to "jexTxtDbl", header "jexTxtDbl.h". Its own
// properties (Precision, Alignment, Message, Behavior, RawValue) are set as
// dynamic properties of the promoted widget, or in code.

#include "jexTxtDblModel.h"

#include <QLineEdit>

class jexTxtDbl : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int Precision READ Precision WRITE setPrecision)
    Q_PROPERTY(int Alignment READ Alignment WRITE setAlignment)
    Q_PROPERTY(QString Message READ Message WRITE setMessage)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(QString Behavior READ Behavior WRITE setBehavior)
    Q_PROPERTY(int NegativeMessage READ NegativeMessage WRITE setNegativeMessage)
    Q_PROPERTY(double RawValue READ RawValue WRITE setRawValue)
    Q_PROPERTY(QString DbValue READ DbValue)

public:
    explicit jexTxtDbl(QWidget* parent = nullptr);

    // The number; writing it shows it formatted with Precision decimals.
    double RawValue() const { return m_model.RawValue(); }
    void setRawValue(double value);
    // The number as SQL number text ("0" when there is none).
    QString DbValue() const { return m_model.DbValue(); }

    // Decimals shown (default 0); writing it does not re-format the box.
    int Precision() const { return m_model.Precision(); }
    void setPrecision(int precision) { m_model.SetPrecision(precision); }
    // 0 left, 1 right (default), 2 centred.
    int Alignment() const;
    void setAlignment(int code);
    using QLineEdit::setAlignment;
    void setAlignment(Qt::AlignmentFlag flag) { QLineEdit::setAlignment(flag); }
    QString Message() const { return m_model.Message(); }
    void setMessage(const QString& message) { m_model.SetMessage(message); }
    // "2P": 0 to 100; "2P-": -100 to 100; anything else: no range.
    QString Behavior() const { return m_model.Behavior(); }
    void setBehavior(const QString& behavior) { m_model.SetBehavior(behavior); }
    // A box holding an amount refuses a negative number on leaving with this
    // message id (0: negative numbers are accepted).
    int NegativeMessage() const { return int(m_model.NegativeMessage()); }
    void setNegativeMessage(int id) { m_model.SetNegativeMessage(id); }

    // The form-wide check before saving: takes a typed number as leaving the
    // box would, without a message and without re-writing the box; false
    // (and the focus back in the box) when the box holds no number or a
    // typed one it refuses. A number the program wrote stands.
    bool CheckValue();
    // Takes what the user is typing in the box as leaving it would (with its
    // message on a refusal, and the focus kept); true when the box is not
    // being typed in.
    bool TakeTyping();

    const jexTxtDblModel& Model() const { return m_model; }

signals:
    // The box was double-clicked.
    void DblClick();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void apply(const jexTxtDblModel::Outcome& outcome);
    // The leaving of the box; false when it refused what was typed.
    bool leave();
    void keepFocus();

    jexTxtDblModel m_model;
    bool m_leaving = false;
    bool m_inside = false; // entered and not yet left
    // The box's window was shown when the box was entered: hidden since, it
    // is closing, and the focus leaving with it is no user leaving the box.
    bool m_enteredShown = false;
    bool m_refocusQueued = false;
};
