#pragma once
// The start and the end of the program, as procedures of qorModule: the
// registration of the forms, the start-up that opens the database and
// prepares what needs it, and the end that saves the settings and closes
// everything.

#include "qorModule_forms.h"

#include <QString>
#include <QStringList>

class QApplication;

namespace qorModule {

// Offers the shell's own forms, then registers every form offered (see
// qorModule_forms.h) and makes the main window's entry.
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
