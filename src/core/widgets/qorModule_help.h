#pragma once
// The guide pages: an HTML page per browser control, page suffix and
// language. Page P of language L is looked for, in this order:
//   1. the help folder of the settings: HelpPath, L, "/", P (a "\" in the
//      setting is read as "/", a missing trailing separator is not added,
//      a relative folder is taken from the program's folder);
//   2. the pages built into the program for language L;
//   3. the same two places for language 1 (the contents page
//      "PriceWright<L>.html" is then "PriceWright1.html");
// and found nowhere, the pane stays blank without a message. So a help
// folder adds or replaces pages without a rebuild, and a language without
// pages of its own shows the English ones. Links inside a page take the
// same road.

#include <QString>
#include <QUrl>

class QTextBrowser;

namespace qorModule {

// The location a page is first looked for: the HelpPath setting, the
// language id, "/", the control's name, the suffix and ".html"
// ("help/1/wbMain2.html"; with a setting "help" it is "help1/wbMain2.html").
QString HelpLocation(const QString& controlName, const QString& suffix);

// Shows the page of the control and the suffix in the browser, found as
// above; a page that exists nowhere leaves the pane blank. The browser then
// follows its links through the same lookup (FollowHelpLinks).
void SetHelp(QTextBrowser* browser, const QString& suffix);

// Where a help page is found for the current language (or `langId`), in the
// order above; an empty URL when it exists nowhere. `fileName` is a page name
// ("wbGA.html", "PriceWright2.html"); a path (such as qorTrans::HelpFile())
// is tried as it stands first, then looked up by its file name.
QUrl FindHelpFile(const QString& fileName);
QUrl FindHelpFile(const QString& fileName, int langId);

// Makes a browser follow the links of its pages through the lookup above,
// staying in the browser (its Back goes back); a link to a page that exists
// nowhere does nothing. Calling it again changes nothing.
void FollowHelpLinks(QTextBrowser* browser);

} // namespace qorModule
