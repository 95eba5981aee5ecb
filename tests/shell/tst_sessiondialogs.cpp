// The Open, Delete and Save As dialogs: their lists and outcomes, the names
// Save As accepts, closing by the window frame as Cancel, and their captions.

#include "ShellFixture.h"

#include "FormDriver.h"

#include "TermCheck.h"
#include "modUtility.h"
#include "qorFieldBoxes.h"
#include "qorTransForms.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QTreeWidget>

using namespace qorSession;

namespace {

using Script = ModalScript;

// Looks the button up by object name only within the given dialog. A name that matches no button
// ends the whole test run through qFatal, not just the current test. Otherwise the click goes to
// the button's centre with the left mouse button, so clicked and default-button handling runs as
// it does for a user.
void click(QWidget* dialog, const char* button)
{
    auto* b = dialog->findChild<QPushButton*>(QString::fromLatin1(button));
    if (!b)
        qFatal("no button %s", button);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Shown as the command shows it, but modeless, so that the test can type.
QWidget* showDialog(const char* name)
{
    // The empty mode and the false flag show the dialog without a modal loop, so this call returns
    // at once and the test can type into it. Existing then fetches the instance that Show created.
    qorForms::Show(QString::fromLatin1(name), QString(), false, {});
    QWidget* w = qorForms::Existing(QString::fromLatin1(name));
    // Keys sent before the window is active can miss the focused widget. A timeout only warns: the
    // test goes on and fails at its own checks.
    if (w && !QTest::qWaitForWindowActive(w))
        qWarning("%s did not become active", name);
    return w;
}

QLineEdit* nameBox(QWidget* saveAs)
{
    // Returns nullptr if the Save As dialog has no line edit with this object name.
    return saveAs->findChild<QLineEdit*>("txtSaSSesName");
}

// Joins every column of every T_SESSION row, ordered by SE_ID, and then the TRAFFICVOLUME row
// count, with '|' between them. Two sessions and 12 traffic rows give something like
// "3|Older|...|4|Newest|...|12". Equal snapshots taken before and after a command mean it changed
// neither table.
QString snapshot(const TestEnv& env)
{
    QStringList out;
    for (const QVariantList& r : env.rows("SELECT * FROM T_SESSION ORDER BY SE_ID"))
        for (const QVariant& v : r)
            out << v.toString();
    out << QString::number(env.count("TRAFFICVOLUME"));
    return out.join('|');
}

// Closes the dialog a script leaves open when it ends (a failed check
// returns early): the modal loop of the command under test must end.
class ClosedAtEnd {
public:
    // The QPointer becomes null if the dialog is destroyed first, so the destructor never touches
    // a deleted widget.
    explicit ClosedAtEnd(QWidget* dialog) : m_dialog(dialog) {}
    ~ClosedAtEnd()
    {
        // Only a dialog still on screen is closed. If the script's checks all passed and it
        // already closed the dialog, nothing happens here.
        if (m_dialog && m_dialog->isVisible())
            m_dialog->close();
    }
    // Copying is deleted so that just one guard closes a given dialog.
    ClosedAtEnd(const ClosedAtEnd&) = delete;
    ClosedAtEnd& operator=(const ClosedAtEnd&) = delete;

private:
    QPointer<QWidget> m_dialog;
};

// cleanup() calls this after every test function, so each test starts without these four dialogs
// left over from the one before.
void unloadDialogs()
{
    for (const char* name : {"frmOpenSession", "frmDeleteSession", "frmSaveAsSession", "frmGetSesName"})
        qorForms::Unload(QString::fromLatin1(name));
}

} // namespace

class TestSessionDialogs : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { unloadDialogs(); }
    void listsShowTheSessions_data();
    void listsShowTheSessions();
    void listOutcome_data();
    void listOutcome();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void doubleClickOpensButNeverDeletes_data();
    void doubleClickOpensButNeverDeletes();
    void saveAsNames_data();
    void saveAsNames();
    void saveAsStartsEmptyEachTime();
    void privateBoxOnlyForResponsibleUsers();
    void frameCloseIsCancel_data();
    void frameCloseIsCancel();
    void captionsInTheCurrentLanguage();
    void walkingThroughTheDialogs();
    void currencyBoxIsLocked_data();
    void currencyBoxIsLocked();
};

// Open and Delete fill their lists the same way. The rows differ only in the object names of the
// form, its list and its header.
void TestSessionDialogs::listsShowTheSessions_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("header");
    QTest::newRow("Open") << "frmOpenSession"
                          << "lstOSSessionList"
                          << "lblOSHeader";
    QTest::newRow("Delete") << "frmDeleteSession"
                            << "lstDSSessionList"
                            << "lblDSHeader";
}

void TestSessionDialogs::listsShowTheSessions()
{
    QFETCH(QString, form);
    QFETCH(QString, list);
    QFETCH(QString, header);
    ShellFixture f;
    // The first two timestamps parse and are shown reformatted. "not a time" does not parse and
    // must appear exactly as given.
    gSessionList = {{5, SessionListText("Newest", "2023-04-05 06:07:08")},
                    {3, SessionListText("Older one", "2021-01-02 03:04:05")},
                    {1, SessionListText("Base", "not a time")}};
    // The index chooses which row is current when the dialog shows. Index 1 is "Older one",
    // checked at the end of the first block.
    gSelectedIndex = 1;
    QWidget* w = showDialog(qPrintable(form));
    auto* tree = w->findChild<QTreeWidget*>(list);
    QCOMPARE(tree->topLevelItemCount(), 3);
    QCOMPARE(tree->columnCount(), 2);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Newest"));
    // The expected date is formatted through the same system locale and short format, so the check
    // holds on any machine locale.
    QCOMPARE(tree->topLevelItem(0)->text(1),
             QLocale::system().toString(QDateTime(QDate(2023, 4, 5), QTime(6, 7, 8)), QLocale::ShortFormat));
    QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("Older one"));
    QCOMPARE(tree->topLevelItem(2)->text(1), QStringLiteral("not a time"));
    QCOMPARE(tree->currentItem(), tree->topLevelItem(1));
    // The header: light on dark.
    auto* label = w->findChild<QLabel*>(header);
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0xEF));
    QCOMPARE(label->palette().color(QPalette::Window), QColor(0x4B, 0x58, 0x61));
    // Without autoFillBackground the label would not paint its Window colour, and the dark
    // background would not show.
    QVERIFY(label->autoFillBackground());

    // The next showing lists afresh.
    w->hide();
    // The list and index are replaced while the dialog is hidden. The checks below show that each
    // showing reads them again instead of keeping the first rows.
    gSessionList = {{7, SessionListText("Only", "2024-01-01 00:00:00")}};
    gSelectedIndex = 0;
    w->show();
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Only"));
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
}

void TestSessionDialogs::listOutcome_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("ok");
    QTest::newRow("Open, OK") << "frmOpenSession"
                              << "OS" << true;
    QTest::newRow("Open, Cancel") << "frmOpenSession"
                                  << "OS" << false;
    QTest::newRow("Delete, OK") << "frmDeleteSession"
                                << "DS" << true;
    QTest::newRow("Delete, Cancel") << "frmDeleteSession"
                                    << "DS" << false;
}

// One row per form and button. In every case the user picks the second row and then clicks OK or
// Cancel.
void TestSessionDialogs::listOutcome()
{
    QFETCH(QString, form);
    QFETCH(QString, prefix);
    QFETCH(bool, ok);
    ShellFixture f;
    gSessionList = {{5, SessionListText("A", "2023-04-05 06:07:08")}, {3, SessionListText("B", "2021-01-02 03:04:05")}};
    gSelectedIndex = 0;
    // Starts at the opposite of the expected outcome, so the check at the end proves the dialog
    // wrote gDialogOK itself.
    gDialogOK = !ok;
    // Delete asks first: the user means it.
    f.env.ui.yesNoAnswers.enqueue(true);
    QWidget* w = showDialog(qPrintable(form));
    auto* tree = w->findChild<QTreeWidget*>("lst" + prefix + "SessionList");
    // The user picks the second row.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(1)).center());
    // Builds the button name from the prefix, for example "cmdDS" plus "Cancel" gives
    // "cmdDSCancel".
    click(w, qPrintable("cmd" + prefix + (ok ? "OK" : "Cancel")));
    QVERIFY(!w->isVisible());
    QCOMPARE(gDialogOK, ok);
    // The picked index only counts on OK. After Cancel it is not checked.
    if (ok)
        QCOMPARE(gSelectedIndex, 1);
    // Exactly one confirmation is asked for Delete with OK, and none for the other three rows.
    QCOMPARE(f.env.ui.questions().size(), ok && prefix == "DS" ? 1 : 0);
}

void TestSessionDialogs::deleteAsksFirst_data()
{
    QTest::addColumn<bool>("answer"); // queued, or No as the default button
    QTest::addColumn<bool>("byDefault");
    QTest::newRow("No, the default") << false << true;
    QTest::newRow("No") << false << false;
    QTest::newRow("Yes") << true << false;
}

// Two sessions with set timestamps, so that "Newest" (SE_ID 4) is preselected while the current
// session is 3. In the "No, the default" row nothing is queued, so the question takes its default
// answer.
void TestSessionDialogs::deleteAsksFirst()
{
    QFETCH(bool, answer);
    QFETCH(bool, byDefault);
    ShellFixture f;
    gUserName = "ann";
    f.addSession(3, "Older");
    f.addSession(4, "Newest");
    QVERIFY(f.env.exec("UPDATE T_SESSION SET SE_TIMESTAMP = '2020-01-01 00:00:00' WHERE SE_ID = 3"));
    QVERIFY(f.env.exec("UPDATE T_SESSION SET SE_TIMESTAMP = '2024-01-01 00:00:00' WHERE SE_ID = 4"));
    SetSession(3);
    if (!byDefault)
        f.env.ui.yesNoAnswers.enqueue(answer);
    // Taken before the menu command runs. Nothing may change until the user has answered Yes and
    // the dialog has closed.
    const QString before = snapshot(f.env);
    bool openAfterAnswer = false;
    // The script receives the Delete dialog once the menu action below shows it modally. Its
    // checks run inside that modal loop.
    DriveModalForm(f.env.ui, "frmDeleteSession", [&](QWidget* d) {
        // If a check fails, the script returns early. The guard then closes the dialog so the
        // modal command still returns.
        const ClosedAtEnd closer(d);
        QVERIFY(QTest::qWaitForWindowActive(d));
        auto* tree = d->findChild<QTreeWidget*>("lstDSSessionList");
        // The newest session is preselected; Enter is OK.
        QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("Newest"));
        tree->setFocus();
        // Return on the list acts as OK. The question is message 1190 filled with the chosen name,
        // under title 78342.
        QTest::keyClick(tree, Qt::Key_Return);
        QCOMPARE(f.env.ui.questions(),
                 QStringList{modUtility::FillPlaceholders(qorTrans::GetMessage(1190), {"Newest"})});
        QCOMPARE(f.env.ui.events.last().title, qorTrans::GetMessage(78342));
        // Yes closes the dialog. No leaves it open, and the script then cancels it so the command
        // can return.
        openAfterAnswer = d->isVisible();
        // Nothing is deleted while the dialog is open.
        QCOMPARE(snapshot(f.env), before);
        if (openAfterAnswer)
            click(d, "cmdDSCancel");
    });
    f.main->findChild<QAction*>("mnuDelSession")->trigger();
    // The dialog stayed open exactly when the answer was No.
    QCOMPARE(openAfterAnswer, !answer);
    QVERIFY(!qorForms::Existing("frmDeleteSession")->isVisible());
    // Session 4, the one chosen in the list, is removed only after Yes. A No leaves the database
    // exactly as before.
    QCOMPARE(f.env.scalar("SELECT COUNT(*) FROM T_SESSION WHERE SE_ID = 4").toInt(), answer ? 0 : 1);
    if (!answer)
        QCOMPARE(snapshot(f.env), before);
    QCOMPARE(f.env.count("T_SESSION"), answer ? 2 : 3);
    // Deleting another session leaves the current session, 3, in place.
    QCOMPARE(gSessionID, 3);
    QVERIFY(f.env.ui.messages().isEmpty());
}

void TestSessionDialogs::doubleClickOpensButNeverDeletes_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("Open") << "frmOpenSession"
                          << "OS" << true;
    QTest::newRow("Delete") << "frmDeleteSession"
                            << "DS" << false;
}

// The same double-click on the second row gives different results. Open takes the row and closes.
// Delete stays open with nothing confirmed, and neither form asks a question.
void TestSessionDialogs::doubleClickOpensButNeverDeletes()
{
    QFETCH(QString, form);
    QFETCH(QString, prefix);
    QFETCH(bool, chosen);
    ShellFixture f;
    gSessionList = {{5, SessionListText("A", "2023-04-05 06:07:08")}, {3, SessionListText("B", "2021-01-02 03:04:05")}};
    gSelectedIndex = 0;
    gDialogOK = false;
    QWidget* w = showDialog(qPrintable(form));
    auto* tree = w->findChild<QTreeWidget*>("lst" + prefix + "SessionList");
    const QPoint row = tree->visualItemRect(tree->topLevelItem(1)).center();
    // A single click first makes the row current, then the double-click follows on the same point.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, row);
    QCOMPARE(gDialogOK, chosen);
    QCOMPARE(w->isVisible(), !chosen);
    if (chosen)
        QCOMPARE(gSelectedIndex, 1);
    QVERIFY(f.env.ui.questions().isEmpty());
}

// Each row gives what the user types and how they finish. message is 0 for an accepted name,
// otherwise the number of the refusal message.
void TestSessionDialogs::saveAsNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter"); // Enter on the default button, else leave the box and click OK
    QTest::addColumn<int>("message");
    QTest::addColumn<QString>("name"); // what the command receives, or the refused name shown
    QTest::addColumn<bool>("pasted");  // pasted into the box, else typed
    // Empty or blank-only names get 1042. "base" gets 1043 because it matches the existing "Base"
    // in another case. The expected names show the box keeps at most 15 characters after any
    // leading blanks, then trims. For example, "ABCDEFGHIJKLMNOP" gives its first 15 letters, and
    // "O'Brien Golden Study 2004" keeps "O'Brien Golden " and so "O'Brien Golden".
    QTest::newRow("empty") << "" << false << 1042 << "" << false;
    QTest::newRow("blanks only") << "   " << false << 1042 << "" << false;
    QTest::newRow("another case of Base") << "base" << false << 1043 << "base" << false;
    QTest::newRow("Base and a blank, box left") << "Base " << false << 1043 << "Base" << false;
    QTest::newRow("Base and a blank, Enter") << " Base " << true << 1043 << "Base" << false;
    QTest::newRow("cut on a blank, box left") << "O'Brien Golden Study 2004" << false << 0 << "O'Brien Golden" << false;
    QTest::newRow("cut on a blank, Enter") << "O'Brien Golden Study 2004" << true << 0 << "O'Brien Golden" << false;
    QTest::newRow("blanks around") << "  Copy  " << true << 0 << "Copy" << false;
    QTest::newRow("16 characters, box left") << "ABCDEFGHIJKLMNOP" << false << 0 << "ABCDEFGHIJKLMNO" << false;
    QTest::newRow("16 characters, Enter") << "ABCDEFGHIJKLMNOP" << true << 0 << "ABCDEFGHIJKLMNO" << false;
    QTest::newRow("leading blanks, typed") << "  O'Brien Golden Study 2004" << false << 0 << "O'Brien Golden" << false;
    QTest::newRow("leading blanks, pasted") << "  O'Brien Golden Study 2004" << false << 0 << "O'Brien Golden" << true;
    QTest::newRow("leading blanks, pasted, Enter")
        << "  O'Brien Golden Study 2004" << true << 0 << "O'Brien Golden" << true;
    QTest::newRow("a new name") << "Copy of it" << true << 0 << "Copy of it" << false;
}

// Runs each data row against a fresh fixture, as a responsible user.
void TestSessionDialogs::saveAsNames()
{
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(int, message);
    QFETCH(QString, name);
    QFETCH(bool, pasted);
    ShellFixture f;
    gUserResponsible = true;
    QWidget* w = showDialog("frmSaveAsSession");
    QLineEdit* box = nameBox(w);
    QVERIFY(box->hasFocus());
    if (pasted) {
        QApplication::clipboard()->setText(typed);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        // The trimmed box already holds the expected name right after the paste, so the length
        // limit applies to pasted text as well.
        QCOMPARE(box->text().trimmed(), name);
    } else {
        QTest::keyClicks(box, typed);
    }
    if (enter) {
        QTest::keyClick(box, Qt::Key_Return);
    } else {
        // Moving focus to the check box first makes the name box lose focus before OK is clicked.
        // This is the "box left" path as opposed to Enter.
        w->findChild<QCheckBox*>("chkSAPrivate")->setFocus();
        click(w, "cmdSaSOK");
    }
    // A refused name shows one message built from the template, the trimmed name and a line break.
    // The dialog stays open, and the box holds the trimmed name, focused and fully selected, with
    // no name handed on.
    if (message != 0) {
        QCOMPARE(f.env.ui.messages().size(), 1);
        QCOMPARE(f.env.ui.messages().first(),
                 modUtility::FillPlaceholders(qorTrans::GetMessage(message), {name, "\n"}));
        // The dialog stays, the name selected for retyping.
        QVERIFY(w->isVisible());
        QVERIFY(box->hasFocus());
        QCOMPARE(box->text(), name);
        QCOMPARE(box->selectedText(), name);
        QVERIFY(gNewSessionName.isEmpty());
        return;
    }
    // An accepted name closes the dialog with no message. It passes the trimmed name on, unticked
    // as private, and empties the box.
    QVERIFY(f.env.ui.messages().isEmpty());
    QVERIFY(!w->isVisible());
    QCOMPARE(gNewSessionName, name);
    QVERIFY(!gNewSessionPrivate);
    QVERIFY(box->text().isEmpty());
}

// isPrivate is found on the first showing and read again after the second. The test therefore
// expects the same dialog object to be shown again, reset to an empty name and an unticked box.
void TestSessionDialogs::saveAsStartsEmptyEachTime()
{
    ShellFixture f;
    gUserResponsible = true;
    QWidget* w = showDialog("frmSaveAsSession");
    auto* isPrivate = w->findChild<QCheckBox*>("chkSAPrivate");
    QTest::keyClicks(nameBox(w), "Mine");
    isPrivate->setChecked(true);
    click(w, "cmdSaSOK");
    QCOMPARE(gNewSessionName, QStringLiteral("Mine"));
    QVERIFY(gNewSessionPrivate);
    // The next showing: empty and unticked.
    w = showDialog("frmSaveAsSession");
    QVERIFY(nameBox(w)->text().isEmpty());
    QVERIFY(!isPrivate->isChecked());
    // Cancel leaves no name, and empties the box.
    QTest::keyClicks(nameBox(w), "Dropped");
    // Cancel hands no name on and also clears what was typed.
    click(w, "cmdSaSCancel");
    QVERIFY(gNewSessionName.isEmpty());
    QVERIFY(nameBox(w)->text().isEmpty());
}

// The check box's visibility follows gUserResponsible as it stands when the dialog is shown. That
// is why the value is changed between two showings.
void TestSessionDialogs::privateBoxOnlyForResponsibleUsers()
{
    ShellFixture f;
    gUserResponsible = false;
    QWidget* w = showDialog("frmSaveAsSession");
    QVERIFY(!w->findChild<QCheckBox*>("chkSAPrivate")->isVisible());
    w->hide();
    gUserResponsible = true;
    w = showDialog("frmSaveAsSession");
    QVERIFY(w->findChild<QCheckBox*>("chkSAPrivate")->isVisible());
}

void TestSessionDialogs::frameCloseIsCancel_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Open") << "open";
    QTest::newRow("Delete") << "delete";
    QTest::newRow("Save As") << "saveas";
    QTest::newRow("New") << "new";
}

// Each command is run twice. The first time the script answers OK to show the command works. The
// second time the dialog is closed by its frame, which must return the cancel value and change
// nothing.
void TestSessionDialogs::frameCloseIsCancel()
{
    QFETCH(QString, command);
    ShellFixture f;
    gUserName = "ann";
    f.addSession(3, "Other");
    SetSession(3);
    // Adds a rate for country 216 in 2004, the same country and year the New script enters below.
    QVERIFY(f.env.exec("INSERT INTO FXRATE (FX_COUNTRY, FX_YEAR, FX_RATE) VALUES (216, 2004, 1.5)"));

    // First an OK, as the user gives it.
    Script ok;
    std::function<int()> run;
    if (command == "open") {
        ok = [](QWidget* d) { click(d, "cmdOSOK"); };
        run = [] { return OpenSession(); };
        DriveModalForm(f.env.ui, "frmOpenSession", ok);
    } else if (command == "delete") {
        ok = [](QWidget* d) { click(d, "cmdDSOK"); };
        run = [] { return DeleteSession(); };
        f.env.ui.yesNoAnswers.enqueue(true);
        DriveModalForm(f.env.ui, "frmDeleteSession", ok);
    } else if (command == "saveas") {
        ok = [](QWidget* d) {
            QTest::keyClicks(nameBox(d), "First copy");
            click(d, "cmdSaSOK");
        };
        run = [] { return SaveAsSession(); };
        DriveModalForm(f.env.ui, "frmSaveAsSession", ok);
    } else {
        ok = [](QWidget* d) {
            QTest::keyClicks(d->findChild<QLineEdit*>("txtNSSesName"), "First new");
            QTest::keyClicks(d->findChild<QLineEdit*>("txtNSOperName"), "Op");
            auto* country = d->findChild<QComboBox*>("cboNSCountry");
            const int i = country->findText(GetCountryName(216));
            country->setCurrentIndex(i);
            // setCurrentIndex alone does not emit activated, because Qt sends that signal only for
            // user choices. The test emits it so the dialog reacts as if the user picked the
            // country.
            emit country->activated(i);
            QTest::keyClicks(d->findChild<QLineEdit*>("txtNSYear"), "2004");
            d->findChild<QComboBox*>("cboNSTraffic")->setCurrentIndex(0);
            d->findChild<QComboBox*>("cboNSAccountancy")->setCurrentIndex(1);
            click(d, "cmdNSOK");
        };
        run = [] { return CreateNewSession(); };
        DriveModalForm(f.env.ui, "frmGetSesName", ok);
    }
    // Runs the command as its menu would, with the script answering the modal dialog. A positive
    // result means the command went through.
    const int first = run();
    QVERIFY2(first > 0, qPrintable(QString::number(first)));
    QVERIFY(f.env.ui.messages().isEmpty());

    // Then the window's close button.
    const QString before = snapshot(f.env);
    // The last form the fake interaction recorded is the dialog the command just showed. The
    // second run drives that same form.
    const QString name = f.env.ui.forms().last();
    DriveModalForm(f.env.ui, name, [](QWidget* d) { d->close(); });
    const int second = run();
    // A closed New dialog makes CreateNewSession return 0. The other three commands return -1.
    QCOMPARE(second, command == "new" ? 0 : -1);
    QCOMPARE(snapshot(f.env), before);
    QVERIFY(!qorForms::Existing(name)->isVisible());
}

void TestSessionDialogs::captionsInTheCurrentLanguage()
{
    ShellFixture f;
    // Adds language 2 and copies every language-1 term into it with " (2)" appended. A translated
    // caption can then be told apart from the original.
    QVERIFY(f.env.exec("INSERT INTO LANG (LA_ID, LA_NAME) VALUES (2, 'Second')"));
    QVERIFY(
        f.env.exec("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_INDEX, TE_TERM, TE_COMMENT) "
                   "SELECT TE_ID, 2, TE_GUI, TE_INDEX, TE_TERM || ' (2)', TE_COMMENT FROM TERM WHERE TE_LANGID = 1"));
    // The current language is global. It is set back to 1 and retranslated at the end.
    qorModule::gLangID = 2;
    qorTrans::TranslateAll();
    SetSession(1);
    // frmGetSesName is listed twice because its caption depends on the mode it is shown in, NEW or
    // UPDATE.
    const struct {
        const char* form;
        const char* mode;
        const char* title;
    } dialogs[] = {
        {"frmOpenSession", "", "Open Session"},          {"frmDeleteSession", "", "Delete Session"},
        {"frmSaveAsSession", "", "Save As Session"},     {"frmGetSesName", "NEW", "Create New Session"},
        {"frmGetSesName", "UPDATE", "Session Settings"},
    };
    for (const auto& d : dialogs) {
        qorForms::Show(QString::fromLatin1(d.form), QString::fromLatin1(d.mode), false, {});
        QWidget* w = qorForms::Existing(QString::fromLatin1(d.form));
        // Every title reads "TALVEN - ", then the caption in language 2, which ends in " (2)".
        QCOMPARE(w->windowTitle(), QStringLiteral("TALVEN - %1 (2)").arg(QLatin1String(d.title)));
        w->hide();
    }
    qorModule::gLangID = 1;
    qorTrans::TranslateAll();
}

void TestSessionDialogs::walkingThroughTheDialogs()
{
    ShellFixture f;
    gUserResponsible = true;
    SetSession(1);
    gSessionList = {{1, SessionListText("Base", "2020-01-01 00:00:00")}};
    gSelectedIndex = 0;
    // Mode "NEW" is passed to all four dialogs and only matters to frmGetSesName. The one-row list
    // and the index give Open and Delete a row to show.
    for (const char* name : {"frmOpenSession", "frmDeleteSession", "frmSaveAsSession", "frmGetSesName"}) {
        qorForms::Show(QString::fromLatin1(name), QStringLiteral("NEW"), false, {});
        QWidget* w = qorForms::Existing(QString::fromLatin1(name));
        QVERIFY(QTest::qWaitForWindowActive(w));
        // Every label and button of the dialog shows its text from the term
        // table, and the focus walks through every field that takes it.
        for (QPushButton* b : w->findChildren<QPushButton*>())
            QCOMPARE(b->text(), qorTrans::GetTermValue(gConn, 1, b->objectName(), 0));
        // The Tab walk starts at the widget that has focus when the dialog opens. It stops when
        // focus returns there, when nothing has focus, or after 40 presses, so a focus chain that
        // never comes back cannot loop forever.
        QWidget* start = QApplication::focusWidget();
        QVERIFY(start);
        QSet<QWidget*> visited;
        for (int i = 0; i < 40; ++i) {
            QWidget* current = QApplication::focusWidget();
            if (!current)
                break;
            visited.insert(current);
            QTest::keyClick(current, Qt::Key_Tab);
            if (QApplication::focusWidget() == start)
                break;
        }
        // Every visible, enabled line edit that takes focus must have been reached. Line edits
        // owned by a combo box are skipped, since Tab stops at the combo box itself.
        for (QLineEdit* box : w->findChildren<QLineEdit*>())
            if (box->isVisible() && box->isEnabled() && box->focusPolicy() != Qt::NoFocus &&
                !qobject_cast<QComboBox*>(box->parentWidget()))
                QVERIFY2(visited.contains(box), qPrintable(QLatin1String(name) + ": " + box->objectName()));
        TALVEN_VERIFY_FORM_TERMS(w);
        // Escape leaves, as Cancel.
        QTest::keyClick(w, Qt::Key_Escape);
        // Escape closes the dialog just as Cancel does.
        QVERIFY(!w->isVisible());
    }
}

void TestSessionDialogs::currencyBoxIsLocked_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("new session") << "NEW";
    QTest::newRow("session settings") << "UPDATE";
}

// The currency follows the country chosen: its box cannot be typed into, and
// says so: it looks locked and neither a click nor Tab enters it.
void TestSessionDialogs::currencyBoxIsLocked()
{
    QFETCH(QString, mode);
    ShellFixture f;
    SetSession(1);
    qorForms::Show(QStringLiteral("frmGetSesName"), mode, false, {});
    QWidget* d = qorForms::Existing(QStringLiteral("frmGetSesName"));
    QVERIFY(QTest::qWaitForWindowActive(d));
    auto* countries = d->findChild<QComboBox*>("cboNSCountry");
    // Looks the country up by its item data, 216, not by its text, so the check does not depend on
    // the country name's translation.
    const int swiss = countries->findData(216);
    QVERIFY(swiss >= 0);
    countries->setCurrentIndex(swiss);
    // Emitted by hand because activated comes only from user choices. The currency box fills in
    // from this signal.
    emit countries->activated(swiss);
    auto* currency = d->findChild<QLineEdit*>("txtNSCurr");
    QCOMPARE(currency->text(), QStringLiteral("CHF"));
    QVERIFY(currency->isReadOnly());
    QCOMPARE(currency->focusPolicy(), Qt::NoFocus);
    // The box must look locked as well as refuse input. It uses the lock colour that qorFields
    // checks for.
    QVERIFY(qorFields::IsLockColour(currency));
    QTest::mouseClick(currency, Qt::LeftButton);
    QVERIFY(!currency->hasFocus());
    // The keys go straight to the widget, but read-only keeps "CHF" unchanged.
    QTest::keyClicks(currency, "EUR");
    QCOMPARE(currency->text(), QStringLiteral("CHF"));
    // Tab goes round the dialog without stopping in it.
    QWidget* start = QApplication::focusWidget();
    QVERIFY(start);
    // At most 40 Tab presses. Focus must never land on the currency box before it comes back to
    // the start.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != currency);
        if (QApplication::focusWidget() == start)
            break;
    }
    QVERIFY(f.env.ui.messages().isEmpty());
}

QTEST_MAIN(TestSessionDialogs)
#include "tst_sessiondialogs.moc"
