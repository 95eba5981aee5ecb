#pragma once
// A form's controls by name, for tests that drive a form: a control that is
// missing stops the test program at once, so that a renamed control is found.

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QWidget>

template <class T>
T* child(QWidget* form, const char* name)
{
    T* w = form->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// Presses a button as a user's click does (nothing happens while it is
// disabled).
inline void click(QWidget* form, const char* name)
{
    child<QPushButton>(form, name)->click();
}

// Empties a box and types the text into it key by key.
inline void type(QWidget* form, const char* name, const QString& text)
{
    auto* box = child<QLineEdit>(form, name);
    box->clear();
    QTest::keyClicks(box, text);
}
