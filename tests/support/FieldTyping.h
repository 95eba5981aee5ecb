#pragma once
// The user at a text box: tabbing in, typing over its text and tabbing out,
// as focus events of a user's focus change (what the boxes' enter and leave
// handlers react to), without needing the window to be active.
//
//   typeInto(form->findChild<QLineEdit*>("txtGAPay"), "1200");

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

// Sends the box a focus event of the Tab key.
inline void focus(QWidget* box, QEvent::Type type)
{
    QFocusEvent e(type, Qt::TabFocusReason);
    QApplication::sendEvent(box, &e);
}

// The user tabs into the box, types over its text and tabs out.
inline void typeInto(QLineEdit* box, const QString& text)
{
    focus(box, QEvent::FocusIn);
    box->selectAll();
    box->del();
    QTest::keyClicks(box, text);
    focus(box, QEvent::FocusOut);
    QCoreApplication::processEvents();
}
