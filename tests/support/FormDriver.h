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

#include <QString>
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

// Registers every form offered so far (idempotent).
void RegisterOffered();
