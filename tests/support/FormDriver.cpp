/*
 * Installs handlers into RecordingUI's formHandlers, keyed by form name. When code under test asks
 * the UI seam for that form, the handler shows the qorForms registry's instance and runs the
 * test's script on it. The other helpers walk the focus with Tab, list boxes a walk missed, empty
 * a box, and click as a user would. Each handler captures the name and script by value, so it
 * outlives the call that installed it. Installing again for the same name replaces the earlier
 * handler.
 */
#include "FormDriver.h"

#include "TalvenForm.h"
#include "qorModule_forms.h"
#include "qorUI.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

void DriveForm(RecordingUI& ui, const QString& name, const FormScript& script)
{
    ui.formHandlers[name] = [name, script](const QString& mode, const QVariantMap& properties) -> int {
        // Shows the form modelessly (false). A negative answer from Show is reported as a test
        // failure, and -1 becomes the form's result.
        if (qorForms::Show(name, mode, false, properties) < 0) {
            QTest::qFail(qPrintable(QStringLiteral("form not registered: ") + name), __FILE__, __LINE__);
            return -1;
        }
        // The QPointer becomes null if the form is destroyed before the script reads it.
        QPointer<QWidget> form = qorForms::Form(name);
        // Pending events run before and after the script, so work queued by showing, typing or
        // closing has happened when the result is returned.
        QCoreApplication::processEvents();
        // A null script makes the form's result 0.
        const int result = script ? script(form) : 0;
        QCoreApplication::processEvents();
        return result;
    };
}

QWidget* OpenForm(RecordingUI& ui, const QString& name, const QString& mode, const QVariantMap& properties)
{
    // The handler's script returns 0 at once. The modal ShowForm call is answered by that handler,
    // which leaves the form shown, and Existing then finds the instance.
    DriveForm(ui, name, [](QWidget*) { return 0; });
    qorUI::ShowForm(name, mode, true, properties);
    return qorForms::Existing(name);
}

QList<QWidget*> TabThrough(int maxSteps)
{
    QList<QWidget*> walk;
    QWidget* start = QApplication::focusWidget();
    // With no focused widget at the start, the loop never runs and the walk is empty.
    for (int i = 0; start && i < maxSteps; ++i) {
        QWidget* current = QApplication::focusWidget();
        if (!current)
            break;
        walk << current;
        QTest::keyClick(current, Qt::Key_Tab);
        QCoreApplication::processEvents();
        // Stops once the focus is back at the start; maxSteps bounds a chain that never comes
        // back.
        if (QApplication::focusWidget() == start)
            break;
    }
    return walk;
}

QStringList BoxesNotReached(const QWidget* form, const QList<QWidget*>& walk)
{
    QStringList missed;
    for (QLineEdit* box : form->findChildren<QLineEdit*>()) {
        // Skipped are hidden, disabled or non-Tab boxes, and line edits whose parent is a combo
        // box.
        if (!box->isVisible() || !box->isEnabled() || !(box->focusPolicy() & Qt::TabFocus) ||
            qobject_cast<QComboBox*>(box->parentWidget()))
            continue;
        if (!walk.contains(box)) {
            const QVariant index = box->property("index");
            // Indexed boxes are named with their index, for example "txtX(2)".
            missed << box->objectName() + (index.isValid() ? QStringLiteral("(%1)").arg(index.toInt()) : QString());
        }
    }
    return missed;
}

void DriveModalForm(RecordingUI& ui, const QString& name, const ModalScript& script)
{
    ui.formHandlers[name] = [name, script](const QString& mode, const QVariantMap& properties) -> int {
        if (!qorForms::IsRegistered(name)) {
            QTest::qFail(qPrintable(QStringLiteral("form not registered: ") + name), __FILE__, __LINE__);
            return -1;
        }
        // The zero-delay timer fires only once Show's modal exec() is running its event loop, so
        // the script finds the dialog as the active modal widget.
        QTimer::singleShot(0, [script] { script(QApplication::activeModalWidget()); });
        return qorForms::Show(name, mode, true, properties);
    };
}

void RegisterOffered()
{
    qorModule::RegisterOfferedForms();
}

void UnloadFormsButMain()
{
    for (const QString& name : qorForms::Names())
        if (name != QLatin1String("frmMain"))
            qorForms::Unload(name);
}

bool EmptyBox(QLineEdit* box)
{
    QTest::mouseClick(box, Qt::LeftButton);
    // Five rounds of event processing let the click's focus change settle; without the focus,
    // nothing is deleted.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    if (!box->hasFocus())
        return false;
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    return box->text().isEmpty();
}

void UserClick(RecordingUI& ui, QWidget* target, QPoint point)
{
    QWindow* window = target->window()->windowHandle();
    QVERIFY(window);
    const QPoint at = target->mapTo(target->window(), point.isNull() ? target->rect().center() : point);
    bool released = false;
    // If the press opens a message box, the seam calls this while the box is open, and the button
    // is released there, once. The lambda captures locals by reference, so it is cleared before
    // they go out of scope.
    ui.whileBoxOpen = [&](QWidget*) {
        if (!released) {
            released = true;
            QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        }
    };
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    // When no box opened, the release follows the press as usual.
    if (!released)
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    ui.whileBoxOpen = nullptr;
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}
