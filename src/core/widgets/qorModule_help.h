#pragma once
// The guide pages: an HTML page per browser control, page suffix and
// language, under the help folder of the settings.

#include <QString>
#include <QUrl>

class QTextBrowser;

namespace qorModule {

// The location of a page: the HelpPath setting, the language id, "/", the
// control's name, the suffix and ".html" ("help/1/wbMain2.html"). The setting
// is used as it stands, so it must end with a separator.
QString HelpLocation(const QString& controlName, const QString& suffix);

// Shows the page of the control and the suffix in the browser: a relative
// location is looked for beside the program, then among the pages built
// into it; a page that exists nowhere leaves the pane blank.
void SetHelp(QTextBrowser* browser, const QString& suffix);

// Where a help file (a page name such as "wbGA1.html", or the contents page
// of a language) is found for the current language: the help folder of the
// settings, then the pages built into the program. An empty URL when it
// exists nowhere.
QUrl FindHelpFile(const QString& fileName);

} // namespace qorModule
