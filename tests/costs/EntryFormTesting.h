#pragma once
// Small helpers of the cost-entry form tests: showing a registered form
// modelessly with properties, and typing into a box as a user would (the
// focus moves into the box, its text is replaced by the keys typed).

#include "TalvenForm.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QVariantMap>

namespace entryTesting {

// Shows the registry's instance of `name` (modelessly, so that the test goes
// on) and returns it as T.
template <class T>
T* show(const QString& name, const QVariantMap& properties = {}, const QString& mode = QString())
{
    if (qorForms::Show(name, mode, false, properties) < 0)
        return nullptr;
    QCoreApplication::processEvents();
    return qobject_cast<T*>(qorForms::Form(name));
}

// Enters the box, replaces its text by typing `text` (an empty text: the
// text is deleted).
inline void type(QLineEdit* box, const QString& text)
{
    box->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, text);
}

// Leaves whatever box has the focus, as moving to another control would.
inline void leave(QWidget* form)
{
    if (QWidget* w = form->focusWidget())
        w->clearFocus();
    QCoreApplication::processEvents();
}

} // namespace entryTesting
