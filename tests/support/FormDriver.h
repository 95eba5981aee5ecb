#pragma once
// Drives a real form where the code under test opens it by name: the
// recording seam's answer to ShowForm(name) shows the registry's instance
// modelessly with the mode and properties asked for, runs the test's script
// on it (type, click, read), and returns what the script returns as the
// form's result.
//
//   DriveForm(env.ui, "frmDISC", [&](QWidget* f) {
//       QTest::keyClicks(f->findChild<QLineEdit*>("txtDIEq"), "40");
//       QTest::mouseClick(f->findChild<QPushButton*>("cmdDIOK"), Qt::LeftButton);
//       return 1;
//   });
//
// The form must be registered (its library's Offer...() function, then
// qorModule::RegisterOfferedForms()).

#include "RecordingUI.h"
#include "TermCheck.h"

#include <QApplication>
#include <QTest>

#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>

using FormScript = std::function<int(QWidget* form)>;

void DriveForm(RecordingUI& ui, const QString& name, const FormScript& script);

// The same, with the form shown modally as the program shows it (exec(),
// then the opener's re-activation); `script` runs on it once exec() has
// started and must close it (OK, Cancel, close()). The form's result is the
// dialog's.
//
//   DriveModalForm(env.ui, "frmSaveAsSession", [](QWidget* d) { d->close(); });
using ModalScript = std::function<void(QWidget* form)>;
void DriveModalForm(RecordingUI& ui, const QString& name, const ModalScript& script);

// Opens a form as the program does (qorUI::ShowForm, modal) and answers by
// showing the registry's instance modelessly; returns that instance, still
// shown, for the test to drive.
QWidget* OpenForm(RecordingUI& ui, const QString& name, const QString& mode = QString(),
                  const QVariantMap& properties = QVariantMap());

// Presses Tab from the widget that has the focus until the focus is back
// there (at most `maxSteps` times); the widgets the focus went through, in
// order. The form must be the active window.
QList<QWidget*> TabThrough(int maxSteps = 100);
// The visible, enabled line edits of a form that take the focus by Tab and
// that a walk did not reach.
QStringList BoxesNotReached(const QWidget* form, const QList<QWidget*>& walk);

// The walk through a form as a user makes it, in a test function: the focus
// reaches every box with Tab, nothing is said on the way (`ui` records no
// message), the captions are the term table's, and Escape leaves the form.
// The form must be shown and active.
#define TALVEN_VERIFY_FORM_WALK(form, ui)                                                                              \
    do {                                                                                                               \
        if (!QApplication::focusWidget())                                                                              \
            (form)->nextInFocusChain()->setFocus(Qt::TabFocusReason);                                                  \
        const QList<QWidget*> walk_ = TabThrough();                                                                    \
        QVERIFY(walk_.size() > 3);                                                                                     \
        const QStringList missed_ = BoxesNotReached((form), walk_);                                                    \
        QVERIFY2(missed_.isEmpty(), qPrintable(missed_.join(", ")));                                                   \
        QVERIFY2((ui).messages().isEmpty(), qPrintable((ui).messages().join(" | ")));                                  \
        const QStringList wrong_ = TermCheck::CaptionsNotFromTerms(form);                                              \
        QVERIFY2(wrong_.isEmpty(), qPrintable(wrong_.join(", ")));                                                     \
        TALVEN_VERIFY_FORM_TERMS(form);                                                                                \
        QTest::keyClick((form), Qt::Key_Escape);                                                                       \
        QVERIFY((form)->isHidden());                                                                                   \
    } while (false)

// Registers every form offered so far (idempotent).
void RegisterOffered();
// Unloads every form made so far but the main window, so that the next test
// opens them anew.
void UnloadFormsButMain();

// The user clicks into `box` and deletes its whole text; false when the box
// did not take the focus or kept text.
[[nodiscard]] bool EmptyBox(QLineEdit* box);

// A click as the window system delivers it, on the window of `target`: the
// press gives the focus to what is clicked; when that brings a message box up
// (the seam's real modal boxes), the mouse button is let go while the box is
// open, over the window it blocks, as a user does before reading the box.
// `at` is a point of `target` (its centre when null).
void UserClick(RecordingUI& ui, QWidget* target, QPoint at = QPoint());
