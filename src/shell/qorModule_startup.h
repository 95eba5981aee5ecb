#pragma once
// The start and the end of the program, as procedures of qorModule: the
// registration of the forms, the start-up that opens the database and
// prepares what needs it, and the end that saves the settings and closes
// everything.

#include "TalvenForm.h"

#include <QString>
#include <QStringList>

class QApplication;

namespace qorModule {

// The forms of the program in the order they are registered (and so
// translated and closed); forms that do not exist in this build are skipped.
const QStringList& FormOrder();

// Offers a form to the registration: forms of other parts of the program call
// this before the start-up (Initialize) runs. The shell's own forms are
// offered already.
void AddFormFactory(const QString& name, const qorForms::Factory& factory);

// Registers the forms offered, in FormOrder first, then any other offered
// form in the order offered.
void FormNames();

// The start-up after the splash: the forms, the database, the locale, the
// guide pane, the SQL templates and the translation. False (the user was told
// and the program is ending) when the database could not be opened.
bool Initialize();

// Ends the program: closes the database, saves LangID, LastUser and the
// user's last session, closes every form and the error log, and asks the
// program to end. Runs once; later calls return at once.
void EndApplication();
// True once EndApplication has begun.
bool Ending();
// Forgets an earlier end (a test that starts the program again).
void ResetEnding();

// The whole run of the program inside an existing QApplication: the main
// window loads, the splash leads to the login, and the event loop runs until
// the program ends. Returns the exit status.
int RunProgram(QApplication& app);

} // namespace qorModule
