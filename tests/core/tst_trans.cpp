// Translation from the term table: lookups with their fallbacks, messages,
// the small reads and writes of the term store, whole forms translated by
// their controls' names, and the re-translation of the application.

#include "TalvenForm.h"
#include "TermCheck.h"
#include "DrawnText.h"
#include "TestEnv.h"
#include "cConn.h"
#include "qorSettings.h"
#include "qorTrans.h"
#include "qorTransForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace qorTrans;

namespace {

// Tests the translation layer built on the TERM table. GetTermValue and GetMessage look up a text
// by key, language and index, and use the language-1 text when the translation is blank.
// ShowMessage and AskMessage fill in placeholders. TranslateForm walks a form's children by object
// name, sets their captions and marks fallbacks in kRed, or in a paler colour when disabled.
// TranslateAll translates every registered form that exists, runs the registered refresh
// operations in a fixed order and stores the language setting. seedSecondLanguage adds translated,
// blank and missing rows, buildForm makes one control of each translated kind, and Cleanup undoes
// the global registrations a test makes.
const QColor kRed(255, 0, 0);

// Deletes any row with the same gui, index and language before inserting, so a fixture text can
// replace a shipped one. The delete's result is ignored; only the insert's success is returned.
bool addTerm(const TestEnv& env, int id, int lang, const QString& gui, const QString& text, int index = 0)
{
    // The fixture's text replaces a shipped one of the same key.
    env.exec("DELETE FROM TERM WHERE TE_GUI = ? AND TE_INDEX = ? AND TE_LANGID = ?", {gui, index, lang});
    // Every row added this way gets the comment 'GUI'.
    return env.exec("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX, TE_COMMENT) "
                    "VALUES (?, ?, ?, ?, ?, 'GUI')",
                    {id, lang, gui, text, index});
}

// A second language: some texts translated, some left blank, some missing.
void seedSecondLanguage(const TestEnv& env)
{
    // Adds language 2 to LANG, so GetLangID and TranslationExists can find it by name.
    QVERIFY(env.exec("INSERT INTO LANG (LA_ID, LA_NAME) VALUES (2, 'Deutsch')"));
    // One key with its language-1 text and its language-2 text; a single space stands for a
    // translation not yet made.
    struct Row {
        int id;
        QString gui;
        int index;
        QString master;
        QString second; // empty: no row in language 2
    };
    const QList<Row> rows{
        {50001, "cmdCancel", 0, "Cancel", " "},
        {50002, "cmdOK", 0, "OK", "Gut"},
        {50003, "fraBox", 0, " ", " "},
        {50004, "optKind", 1, "First", " "},
        {50005, "optKind", 2, "Second", "Zweite"},
        {50006, "lblName", 0, "Name", ""},
        {50007, "chkPrivate", 0, "Private", "Privat"},
        {50008, "cboCountry", 0, "Choose a country", "Land wählen"},
        {50009, "tabMain", 1, "Traffic", "Verkehr"},
        {50010, "tabMain", 2, "Costs", " "},
        {50011, "tabSide", 1, "Left", "Links"},
        {50012, "tabSide", 2, "Right", "Rechts"},
        {50013, "mnuFile", 0, "&File", "&Datei"},
        {50014, "mnuOpen", 0, "&Open", " "},
        {50015, "mnuExit", 0, "E&xit", "&Beenden"},
        {50016, "frmTest", 0, "Test form", " "},
        {50017, "lblBlankBoth", 0, " ", " "},
    };
    // Language 1 always gets a row, language 2 only for non-empty texts. So lblName has no
    // language-2 row, while cmdCancel has one that is blank.
    for (const Row& r : rows) {
        QVERIFY(addTerm(env, r.id, 1, r.gui, r.master, r.index));
        if (!r.second.isEmpty())
            QVERIFY(addTerm(env, r.id, 2, r.gui, r.second, r.index));
    }
    // Texts left empty, or blanks of other kinds than one space.
    QVERIFY(addTerm(env, 50018, 1, "lblEmpty", "Empty"));
    // Stored truly empty, while the next pair stores spaces and a tab; the lookups treat both as
    // not translated.
    QVERIFY(addTerm(env, 50018, 2, "lblEmpty", ""));
    QVERIFY(addTerm(env, 50019, 1, "lblBlanks", "Blanks"));
    QVERIFY(addTerm(env, 50019, 2, "lblBlanks", "  \t "));
    // A blank in language 2 whose master row is gone.
    QVERIFY(addTerm(env, 50099, 2, "lblOrphan", " "));
    // Messages: 1040 not yet translated, 1042 translated, 1043 missing.
    QVERIFY(env.exec("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_COMMENT) VALUES "
                     "(1040, 2, 'MSG1040', ' ', 'MSG'), (1042, 2, 'MSG1042', 'Bitte einen Namen eingeben.', 'MSG'), "
                     "(1041, 2, 'MSG1041', '', 'MSG'), (1044, 2, 'MSG1044', '   ', 'MSG'), "
                     "(78342, 2, 'MSG78342', ' ', 'MSG'), (1082, 2, 'MSG1082', 'Sprache \"%1\" löschen?', 'MSG')"));
}

// Holds the controls buildForm makes. All of them are children of form, so deleting form frees
// them and the pointers go stale.
struct TestForm {
    TalvenForm* form = nullptr;
    QLabel* lblName = nullptr;
    QGroupBox* fraBox = nullptr;
    QRadioButton* opt1 = nullptr;
    QRadioButton* opt2 = nullptr;
    QCheckBox* chkPrivate = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QComboBox* cboCountry = nullptr;
    QTabWidget* tabMain = nullptr;
    QTabBar* tabSide = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuExit = nullptr;
    QAction* separator = nullptr;
    QLineEdit* txtAmount = nullptr;
    // Named "Frame1" with a capital letter, so its prefix does not match the lower-case frame
    // prefix and it keeps its design title.
    QGroupBox* frame1 = nullptr;
    // Named "LblName": it differs from lblName only in case and is expected to keep "design".
    QLabel* upper = nullptr;
    // Blank in both languages; unlike a frame, a label keeps the single space.
    QLabel* lblBlankBoth = nullptr;
};

// Creates a child of type T, names it, sets the design caption for kinds that have one, and adds
// it to the parent's layout. The parent must already have a layout, because layout() is called
// without a check.
template <typename T>
T* named(QWidget* parent, const QString& name, const QString& design = QString())
{
    T* w = new T(parent);
    w->setObjectName(name);
    // if constexpr picks the branch at compile time, so types with no setTitle or setText, such as
    // QComboBox and QTabWidget, still compile and get no caption.
    if constexpr (std::is_base_of_v<QGroupBox, T>)
        w->setTitle(design);
    else if constexpr (std::is_base_of_v<QLabel, T> || std::is_base_of_v<QAbstractButton, T> ||
                       std::is_base_of_v<QLineEdit, T>)
        w->setText(design);
    parent->layout()->addWidget(w);
    return w;
}

TestForm buildForm(const QString& name = QStringLiteral("frmTest"))
{
    TestForm t;
    t.form = new TalvenForm;
    t.form->setObjectName(name);
    // Every caption starts as "design", so any control the translation skips is easy to see.
    t.form->setWindowTitle("design");
    auto* layout = new QVBoxLayout(t.form);
    auto* bar = new QMenuBar(t.form);
    layout->setMenuBar(bar);
    t.mnuFile = bar->addMenu("File");
    t.mnuFile->setObjectName("mnuFile");
    t.mnuOpen = t.mnuFile->addAction("Open");
    t.mnuOpen->setObjectName("mnuOpen");
    // The separator is named too; the tests check that its text stays empty and it remains a
    // separator.
    t.separator = t.mnuFile->addSeparator();
    t.separator->setObjectName("mnuSep");
    t.mnuExit = t.mnuFile->addAction("Exit");
    t.mnuExit->setObjectName("mnuExit");

    t.lblName = named<QLabel>(t.form, "lblName", "design");
    t.fraBox = named<QGroupBox>(t.form, "fraBox", "design");
    // A control array: two option buttons of one name.
    t.opt1 = named<QRadioButton>(t.form, "optKind", "design");
    // The "index" property tells members of the array apart and serves as TE_INDEX: opt1 reads row
    // index 1 and opt2 reads index 2.
    t.opt1->setProperty("index", 1);
    t.opt2 = named<QRadioButton>(t.form, "optKind", "design");
    t.opt2->setProperty("index", 2);
    t.chkPrivate = named<QCheckBox>(t.form, "chkPrivate", "design");
    t.cmdOK = named<QPushButton>(t.form, "cmdOK", "design");
    t.cmdCancel = named<QPushButton>(t.form, "cmdCancel", "design");
    // No design text here; the translation goes to the combo's placeholder text.
    t.cboCountry = named<QComboBox>(t.form, "cboCountry");
    t.tabMain = named<QTabWidget>(t.form, "tabMain");
    // Tabs are numbered from 0 but read TE_INDEX from 1: tab 0 of tabMain shows the index-1 text
    // "Traffic".
    t.tabMain->addTab(new QWidget, "one");
    t.tabMain->addTab(new QWidget, "two");
    t.tabSide = named<QTabBar>(t.form, "tabSide");
    t.tabSide->addTab("one");
    t.tabSide->addTab("two");
    // A line edit is not a translated kind, so "5" must survive.
    t.txtAmount = named<QLineEdit>(t.form, "txtAmount", "5");
    t.frame1 = named<QGroupBox>(t.form, "Frame1", "design");
    t.upper = named<QLabel>(t.form, "LblName", "design");
    t.lblBlankBoth = named<QLabel>(t.form, "lblBlankBoth", "design");
    return t;
}

// True only when the "untranslated" property is set and the visible colour shows it. For a group
// box, the colour actually drawn for the title must be kRed when enabled, or
// kUntranslatedDisabledColour when disabled.
bool isRed(QObject* o)
{
    if (!o->property("untranslated").toBool())
        return false;
    // The title as it is drawn, in the colour of its state.
    if (auto* box = qobject_cast<QGroupBox*>(o))
        return DrawnTextColours(box) == QList<QColor>{box->isEnabled() ? kRed : qorTrans::kUntranslatedDisabledColour};
    // The look of the control while usable.
    auto* w = qobject_cast<QWidget*>(o);
    // An object that is not a widget, such as a menu action, cannot show a colour, so the property
    // alone counts.
    return !w || w->palette().color(QPalette::Active, QPalette::ButtonText) == kRed ||
           w->palette().color(QPalette::Active, QPalette::WindowText) == kRed;
}

// The main window's side of a re-translation, recorded in a shared log.
class LoggingMain : public qorUI::MainWindowPort {
public:
    explicit LoggingMain(QStringList* log) : m_log(log) {}
    // Records the main window's step in the same list as the forms' operations, so the order of
    // all of them can be compared at once.
    void StartGrid() override { *m_log << QStringLiteral("frmMain.StartGrid"); }

private:
    QStringList* m_log;
};

// Leaves the form registry and the refresh operations as a test found them,
// even when the test stops early.
struct Cleanup {
    QStringList forms;
    // Each entry is split at the first dot into a form name and an operation name.
    QStringList operations; // "form.operation"
    // QtTest's compare macros return from the test function on failure, so this destructor is
    // where the registrations are always undone.
    ~Cleanup()
    {
        // translateAllRefreshesInOrder puts env.ui back itself, but only if it reaches its last
        // line.
        qorUI::SetMainWindow(nullptr);
        for (const QString& op : operations)
            UnregisterRefresh(op.section('.', 0, 0), op.section('.', 1));
        for (const QString& f : forms)
            qorForms::Unload(f);
    }
};

} // namespace

class TestTrans : public QObject {
    Q_OBJECT
private slots:
    void termLookups_data();
    void termLookups();
    void messages_data();
    void messages();
    void messageBoxesFillTheirTexts();
    void languageQueries();
    void updateTerm();
    void insertTerms();
    void helpFile();

    void translateFormInMasterLanguage();
    void translateFormMarksUntranslatedTexts();
    void marksAreTakenAwayAgain();
    void markedDisabledControlKeepsItsDisabledLook();
    void termEditorIsNeverTranslated();
    void existsInList();

    void translateAllRefreshesInOrder();
    void translateAllInDebugModeKeepsCaptions();
    void renamedListOfATranslatedFormIsALoggedError_data();
    void renamedListOfATranslatedFormIsALoggedError();
    void formMadeLaterIsTranslated();
    void termCheckNamesMissingKeys();
};

void TestTrans::termLookups_data()
{
    QTest::addColumn<int>("lang");
    QTest::addColumn<QString>("gui");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    // fellBack says whether gUntranslated was raised; logged says whether one error-log entry is
    // expected.
    QTest::addColumn<bool>("fellBack");
    QTest::addColumn<bool>("logged");

    QTest::newRow("master") << 1 << "cmdCancel" << 0 << "Cancel" << false << false;
    // Keys match without regard to case.
    QTest::newRow("key without regard to case") << 1 << "CMDCANCEL" << 0 << "Cancel" << false << false;
    QTest::newRow("translated") << 2 << "cmdOK" << 0 << "Gut" << false << false;
    // A blank translation returns the language-1 text and raises the fallback flag.
    QTest::newRow("blank: master text") << 2 << "cmdCancel" << 0 << "Cancel" << true << false;
    QTest::newRow("empty: master text") << 2 << "lblEmpty" << 0 << "Empty" << true << false;
    QTest::newRow("blanks: master text") << 2 << "lblBlanks" << 0 << "Blanks" << true << false;
    QTest::newRow("by index") << 2 << "optKind" << 2 << "Zweite" << false << false;
    QTest::newRow("by index, blank") << 2 << "optKind" << 1 << "First" << true << false;
    // When the text is blank in both languages, the blank itself comes back and nothing counts as
    // a fallback.
    QTest::newRow("blank in both") << 2 << "fraBox" << 0 << " " << false << false;
    QTest::newRow("blank in master") << 1 << "fraBox" << 0 << " " << false << false;
    // A missing row is not replaced by the language-1 text. A "No entry for <gui> in language <n>"
    // text comes back, with no flag and no log entry.
    QTest::newRow("missing in language") << 2 << "lblName" << 0 << "No entry for lblName in language 2" << false
                                         << false;
    QTest::newRow("missing everywhere") << 2 << "lblNowhere" << 0 << "No entry for lblNowhere in language 2" << false
                                        << false;
    // One missing index is missing even though other indexes of the same key exist.
    QTest::newRow("other index missing") << 1 << "optKind" << 3 << "No entry for optKind in language 1" << false
                                         << false;
    // A blank with no language-1 row to fall back on gives an empty string and one log entry.
    QTest::newRow("master row gone") << 2 << "lblOrphan" << 0 << "" << false << true;
}

void TestTrans::termLookups()
{
    QFETCH(int, lang);
    QFETCH(QString, gui);
    QFETCH(int, index);
    QFETCH(QString, expected);
    QFETCH(bool, fellBack);
    QFETCH(bool, logged);
    TestEnv env;
    seedSecondLanguage(env);
    // The flag is global, so it is cleared here to show only this lookup's effect.
    qorModule::gUntranslated = 0;
    QCOMPARE(GetTermValue(gTransConn, lang, gui, index), expected);
    QCOMPARE(qorModule::gUntranslated != 0, fellBack);
    QCOMPARE(env.errLogEntries().size(), logged ? 1 : 0);
    if (logged)
        QVERIFY(env.errLogEntries().first()[2].startsWith("qorTrans.GetTermValue("));
    QVERIFY(gTransConn.Connected()); // opened by the lookup
    // No case shows a message box, including the one that logs.
    QCOMPARE(env.ui.count("MsgBox"), 0);
}

void TestTrans::messages_data()
{
    QTest::addColumn<int>("lang");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("expected");
    QTest::newRow("master") << 1 << 1042 << "Please enter a session name.";
    QTest::newRow("translated") << 2 << 1042 << "Bitte einen Namen eingeben.";
    // A blank message falls back to its language-1 text, as control texts do.
    QTest::newRow("not yet translated") << 2 << 1040 << "Some fields do not hold a valid number. Please correct them.";
    QTest::newRow("left empty") << 2 << 1041
                                << "The session could not be saved under the new name. Nothing has been written; "
                                   "the current session stays open.";
    QTest::newRow("blanks") << 2 << 1044 << "The session could not be deleted. Nothing has been changed.";
    // A message with no row in the language gives the fixed no-message text, not the language-1
    // text.
    QTest::newRow("missing in language") << 2 << 1043 << "No message in the database.";
    QTest::newRow("unknown id") << 1 << 4242 << "No message in the database.";
    QTest::newRow("a name is no message") << 3 << 101 << "No message in the database.";
}

void TestTrans::messages()
{
    QFETCH(int, lang);
    QFETCH(int, id);
    QFETCH(QString, expected);
    TestEnv env;
    seedSecondLanguage(env);
    // GetMessage takes its language from gLangID rather than from a parameter.
    qorModule::gLangID = lang;
    QCOMPARE(GetMessage(id), expected);
    QCOMPARE(env.ui.count("MsgBox"), 0);
}

void TestTrans::messageBoxesFillTheirTexts()
{
    TestEnv env;
    seedSecondLanguage(env);
    // Placeholder 1 becomes "Study" and placeholder 2 a newline, which splits the message in two.
    ShowMessage(1043, {"Study", "\n"});
    QCOMPARE(env.ui.messages(), QStringList{"A session named \"Study\" already exists.\nPlease choose another name."});
    QCOMPARE(env.ui.events.last().title, qorUI::AppTitle());

    // The answer is queued before asking; AskMessage returns it.
    env.ui.yesNoAnswers.enqueue(false);
    QVERIFY(!AskMessage(1082, false, {"Deutsch"}));
    QCOMPARE(env.ui.questions(), QStringList{"Do you want to delete the language \"Deutsch\" and all its texts?"});
    QCOMPARE(env.ui.events.last().title, QStringLiteral("Confirmation"));

    // In the second language the question is translated, its title not yet.
    qorModule::gLangID = 2;
    // The text comes from language 2 with %1 filled in, while the title "Confirmation" stays as it
    // is.
    env.ui.yesNoAnswers.enqueue(true);
    QVERIFY(AskMessage(1082, false, {"English"}));
    QCOMPARE(env.ui.events.last().text, QStringLiteral("Sprache \"English\" löschen?"));
    QCOMPARE(env.ui.events.last().title, QStringLiteral("Confirmation"));
}

void TestTrans::languageQueries()
{
    TestEnv env;
    seedSecondLanguage(env);
    QVERIFY(env.exec("INSERT INTO LANG (LA_ID, LA_NAME) VALUES (3, 'Empty')"));
    // Names match without regard to case, and an unknown name gives 0. The apostrophe in "O'Brien"
    // must neither break the query nor log.
    QCOMPARE(GetLangID("Deutsch"), 2L);
    QCOMPARE(GetLangID("DEUTSCH"), 2L);
    QCOMPARE(GetLangID("Klingon"), 0L);
    QCOMPARE(GetLangID("O'Brien"), 0L);
    QCOMPARE(GetLang(2), QStringLiteral("Deutsch"));
    // An unknown id gives an empty name.
    QCOMPARE(GetLang(9), QString());
    QVERIFY(TranslationExists("Deutsch"));
    QVERIFY(TranslationExists("English"));
    // "Empty" has a LANG row but no texts, so no translation exists for it.
    QVERIFY(!TranslationExists("Empty"));
    QVERIFY(!TranslationExists("No' such"));
    // The arguments are language, index and gui, all as text. An empty index matches any index:
    // optKind has language-2 rows, while lblName has none.
    QVERIFY(TermExists("2", "1", "optKind"));
    QVERIFY(!TermExists("2", "3", "optKind"));
    QVERIFY(TermExists("2", "", "optKind"));
    QVERIFY(!TermExists("2", "", "lblName"));
    QVERIFY(TermExists("1", "0", "lblName"));
    QCOMPARE(env.ui.count("MsgBox"), 0);
    QCOMPARE(env.errLogEntries().size(), 0);
}

void TestTrans::updateTerm()
{
    TestEnv env;
    seedSecondLanguage(env);
    // The key "K<id>|<lang>" picks one row; the language-1 row with the same id is left alone.
    QVERIFY(UpdateTerm("Abbrechen 'jetzt'", "K50001|2"));
    QCOMPARE(env.scalar("SELECT TE_TERM FROM TERM WHERE TE_ID = 50001 AND TE_LANGID = 2").toString(),
             QStringLiteral("Abbrechen 'jetzt'"));
    QCOMPARE(env.scalar("SELECT TE_TERM FROM TERM WHERE TE_ID = 50001 AND TE_LANGID = 1").toString(),
             QStringLiteral("Cancel"));
    // The doubled quotes in this SQL literal find the text with its apostrophes stored as they
    // were given.
    QCOMPARE(env.count("TERM", "TE_TERM = 'Abbrechen ''jetzt'''"), 1);

    // No prefix, no separator, a non-numeric id, no language, and empty: each returns false,
    // writes nothing and logs once, 5 entries in all.
    for (const char* bad : {"K50001", "50001|2", "Kx|2", "K50001|", ""}) {
        QVERIFY2(!UpdateTerm("x", bad), qPrintable(bad));
    }
    QCOMPARE(env.count("TERM", "TE_TERM = 'x'"), 0);
    QCOMPARE(env.errLogEntries().size(), 5);
    QVERIFY(env.errLogEntries().first()[2].startsWith("qorTrans.UpdateTerm("));
}

void TestTrans::insertTerms()
{
    TestEnv env;
    // An empty text is stored as a single space, and the index is parsed from "3". vInsertTerm
    // uses index 0, and each new row takes the next id.
    InsertTermPlus("lblNew", "", "3");
    vInsertTerm("frmNew", "It's new");
    // The index "three" does not parse, so nothing is inserted and one entry is logged.
    InsertTermPlus("lblBad", "x", "three");
    QCOMPARE(env.rows("SELECT TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX, TE_COMMENT FROM TERM WHERE TE_ID > 78342 "
                      "ORDER BY TE_ID"),
             (QList<QVariantList>{{78343, 1, "lblNew", " ", 3, "GUI"}, {78344, 1, "frmNew", "It's new", 0, "GUI"}}));
    QCOMPARE(env.count("TERM", "TE_GUI = 'lblBad'"), 0);
    QCOMPARE(env.errLogEntries().size(), 1);
    // What was added is found by its key.
    QCOMPARE(GetTermValue(gTransConn, 1, "frmNew", 0), QStringLiteral("It's new"));
}

void TestTrans::helpFile()
{
    TestEnv env;
    // Default help path "help/" plus "<lang>/", then a file name ending in the language number.
    QCOMPARE(HelpFileFor(2), QStringLiteral("help/2/PriceWright2.html"));
    // The backslash becomes a forward slash and a separator is added: "C:\docs" gives
    // "C:/docs/3/…".
    qorSettings::SaveSetting(qorSettings::kHelpPath, "C:\\docs");
    QCOMPARE(HelpFileFor(3), QStringLiteral("C:/docs/3/PriceWright3.html"));
}

void TestTrans::translateFormInMasterLanguage()
{
    TestEnv env;
    seedSecondLanguage(env);
    TestForm t = buildForm();
    // In language 1 every key used here has its own text, so nothing is marked.
    TranslateForm(t.form);
    QCOMPARE(t.form->windowTitle(), QStringLiteral("Test form"));
    QCOMPARE(t.lblName->text(), QStringLiteral("Name"));
    QCOMPARE(t.fraBox->title(), QString()); // a blank frame text gives no caption
    // A blank label keeps its single space, unlike the blank frame above.
    QCOMPARE(t.lblBlankBoth->text(), QStringLiteral(" "));
    QCOMPARE(t.opt1->text(), QStringLiteral("First"));
    QCOMPARE(t.opt2->text(), QStringLiteral("Second"));
    QCOMPARE(t.chkPrivate->text(), QStringLiteral("Private"));
    QCOMPARE(t.cmdOK->text(), QStringLiteral("OK"));
    QCOMPARE(t.cmdCancel->text(), QStringLiteral("Cancel"));
    // The combo's text goes to its placeholder, since it has no caption.
    QCOMPARE(t.cboCountry->placeholderText(), QStringLiteral("Choose a country"));
    QCOMPARE(t.tabMain->tabText(0), QStringLiteral("Traffic"));
    QCOMPARE(t.tabMain->tabText(1), QStringLiteral("Costs"));
    QCOMPARE(t.tabSide->tabText(0), QStringLiteral("Left"));
    QCOMPARE(t.tabSide->tabText(1), QStringLiteral("Right"));
    // Ampersands stay in the text as mnemonic markers.
    QCOMPARE(t.mnuFile->title(), QStringLiteral("&File"));
    QCOMPARE(t.mnuOpen->text(), QStringLiteral("&Open"));
    QCOMPARE(t.mnuExit->text(), QStringLiteral("E&xit"));
    QVERIFY(t.separator->isSeparator());
    QCOMPARE(t.separator->text(), QString());
    // Names of no translated kind, and prefixes in other case, stay as designed.
    QCOMPARE(t.txtAmount->text(), QStringLiteral("5"));
    QCOMPARE(t.frame1->title(), QStringLiteral("design"));
    QCOMPARE(t.upper->text(), QStringLiteral("design"));
    // No child carries the mark after a language-1 translation.
    for (QObject* o : t.form->findChildren<QObject*>())
        QVERIFY2(!o->property("untranslated").toBool(), qPrintable(o->objectName()));
    QCOMPARE(env.ui.count("MsgBox"), 0);
    delete t.form;
}

void TestTrans::translateFormMarksUntranslatedTexts()
{
    TestEnv env;
    seedSecondLanguage(env);
    qorModule::gLangID = 2;
    TestForm t = buildForm();
    TranslateForm(t.form);
    // The form's title falls back, but no control is coloured by it.
    QCOMPARE(t.form->windowTitle(), QStringLiteral("Test form"));
    // The title's fallback does not leave the global flag raised after the pass.
    QCOMPARE(qorModule::gUntranslated, 0);
    // A missing row shows its missing-entry text and is not marked, since only blanks count as
    // untranslated.
    QCOMPARE(t.lblName->text(), QStringLiteral("No entry for lblName in language 2"));
    QVERIFY(!isRed(t.lblName));

    // Not translated yet: the master text, in red; the next control is black.
    QCOMPARE(t.cmdCancel->text(), QStringLiteral("Cancel"));
    // cmdCancel is blank in language 2, so it shows the fallback and is red.
    QVERIFY(isRed(t.cmdCancel));
    QCOMPARE(t.cmdOK->text(), QStringLiteral("Gut"));
    QVERIFY(!isRed(t.cmdOK));
    QCOMPARE(t.opt1->text(), QStringLiteral("First"));
    QVERIFY(isRed(t.opt1));
    QCOMPARE(t.opt2->text(), QStringLiteral("Zweite"));
    QVERIFY(!isRed(t.opt2));
    QCOMPARE(t.chkPrivate->text(), QStringLiteral("Privat"));
    QVERIFY(!isRed(t.chkPrivate));
    QCOMPARE(t.cboCountry->placeholderText(), QStringLiteral("Land wählen"));
    // A frame blank in both languages: no caption, no colour.
    QCOMPARE(t.fraBox->title(), QString());
    QVERIFY(!isRed(t.fraBox));
    // Each tab shows its own state.
    QCOMPARE(t.tabMain->tabText(0), QStringLiteral("Verkehr"));
    QCOMPARE(t.tabMain->tabText(1), QStringLiteral("Costs"));
    // An invalid tab colour means none was set; only the blank tab gets kRed.
    QVERIFY(!t.tabMain->tabBar()->tabTextColor(0).isValid());
    QCOMPARE(t.tabMain->tabBar()->tabTextColor(1), kRed);
    QCOMPARE(t.tabSide->tabText(1), QStringLiteral("Rechts"));
    QVERIFY(!t.tabSide->tabTextColor(1).isValid());
    // A menu item cannot be coloured; it is marked all the same.
    QCOMPARE(t.mnuOpen->text(), QStringLiteral("&Open"));
    QVERIFY(t.mnuOpen->property("untranslated").toBool());
    QCOMPARE(t.mnuExit->text(), QStringLiteral("&Beenden"));
    QVERIFY(!t.mnuExit->property("untranslated").toBool());
    QCOMPARE(t.mnuFile->title(), QStringLiteral("&Datei"));
    delete t.form;
}

void TestTrans::marksAreTakenAwayAgain()
{
    TestEnv env;
    seedSecondLanguage(env);
    TestForm t = buildForm();
    // A control with a colour of its own keeps it once translated.
    QPalette own = t.cmdCancel->palette();
    own.setColor(QPalette::ButtonText, Qt::blue);
    t.cmdCancel->setPalette(own);
    // Recorded before marking, to show later that opt1 ends with no palette of its own.
    const QColor inherited = t.opt1->palette().color(QPalette::WindowText);
    // A frame whose title falls back, with a control inside that does not.
    QVERIFY(addTerm(env, 60020, 1, "fraMarked", "Options"));
    QVERIFY(addTerm(env, 60020, 2, "fraMarked", " "));
    QVERIFY(addTerm(env, 60021, 1, "lblInside", "Inside"));
    QVERIFY(addTerm(env, 60021, 2, "lblInside", "Innen"));
    auto* frame = named<QGroupBox>(t.form, "fraMarked", "design");
    // Marking must add to the style sheet, not replace it, and unmarking must give back this exact
    // text.
    frame->setStyleSheet("QGroupBox { font-weight: bold; }");
    // The frame needs its own layout, because named() adds the label to its parent's layout.
    frame->setLayout(new QVBoxLayout);
    auto* inside = named<QLabel>(frame, "lblInside", "design");

    qorModule::gLangID = 2;
    TranslateForm(t.form);
    QVERIFY(isRed(t.cmdCancel));
    QVERIFY(isRed(t.opt1));
    QCOMPARE(frame->title(), QStringLiteral("Options"));
    QVERIFY(isRed(frame));
    QVERIFY(frame->styleSheet().startsWith("QGroupBox { font-weight: bold; }"));
    // Only the title: the control inside keeps its colour.
    QCOMPARE(inside->text(), QStringLiteral("Innen"));
    QVERIFY(!isRed(inside));
    QCOMPARE(inside->palette().color(QPalette::WindowText), inherited);
    // A list shows only its empty-choice text in red, never its items.
    qorModule::gUntranslated = 1;
    MarkUntranslated(t.cboCountry);
    QCOMPARE(t.cboCountry->palette().color(QPalette::PlaceholderText), kRed);
    // Only the placeholder turns red, not the item text.
    QVERIFY(t.cboCountry->palette().color(QPalette::ButtonText) != kRed);

    // Back in language 1, every mark is undone. The property is removed, not merely false, the
    // blue comes back, and opt1 has no explicit palette. The tab colour and the menu mark are
    // cleared, and the frame's style sheet is exactly the original.
    qorModule::gLangID = 1;
    TranslateForm(t.form);
    QVERIFY(!t.cmdCancel->property("untranslated").isValid());
    QCOMPARE(t.cmdCancel->palette().color(QPalette::ButtonText), QColor(Qt::blue));
    QVERIFY(!isRed(t.opt1));
    QVERIFY(!t.opt1->testAttribute(Qt::WA_SetPalette));
    QCOMPARE(t.opt1->palette().color(QPalette::WindowText), inherited);
    QVERIFY(!t.tabMain->tabBar()->tabTextColor(1).isValid());
    QVERIFY(!t.mnuOpen->property("untranslated").toBool());
    QVERIFY(!isRed(frame));
    QVERIFY(!DrawnTextColours(frame).contains(kRed));
    QCOMPARE(frame->styleSheet(), QStringLiteral("QGroupBox { font-weight: bold; }"));
    QVERIFY(t.cboCountry->palette().color(QPalette::PlaceholderText) != kRed);

    // MarkUntranslated alone: the flag colours one control and is spent.
    qorModule::gUntranslated = 1;
    MarkUntranslated(t.lblName);
    QVERIFY(isRed(t.lblName));
    QCOMPARE(qorModule::gUntranslated, 0);
    // The first call cleared the flag, so this second call removes the mark.
    MarkUntranslated(t.lblName);
    QVERIFY(!isRed(t.lblName));
    delete t.form;
}

void TestTrans::markedDisabledControlKeepsItsDisabledLook()
{
    TestEnv env;
    seedSecondLanguage(env);
    TestForm t = buildForm();
    auto* frame = named<QGroupBox>(t.form, "fraMarked", "design");
    QVERIFY(addTerm(env, 60020, 1, "fraMarked", "Options"));
    QVERIFY(addTerm(env, 60020, 2, "fraMarked", " "));
    t.cmdCancel->setEnabled(false);
    t.opt1->setEnabled(false);
    frame->setEnabled(false);
    // The normal disabled colours are recorded first, so the marked colour can be shown to differ
    // from them.
    const QColor disabledButton = t.cmdCancel->palette().color(QPalette::Disabled, QPalette::ButtonText);
    const QColor disabledOption = t.opt1->palette().color(QPalette::Disabled, QPalette::WindowText);
    QVERIFY(disabledButton != kRed);
    qorModule::gLangID = 2;
    TranslateForm(t.form);
    for (QWidget* w : std::initializer_list<QWidget*>{t.cmdCancel, t.opt1}) {
        QVERIFY2(isRed(w), qPrintable(w->objectName()));
        // Red while usable, and usable-looking only while usable.
        QCOMPARE(w->palette().color(QPalette::Active, QPalette::ButtonText), kRed);
        QCOMPARE(w->palette().color(QPalette::Inactive, QPalette::WindowText), kRed);
    }
    // Disabled, the text is marked all the same, in a pale red that still
    // looks disabled: not the usable red, and paler than it.
    for (const QColor shown : {t.cmdCancel->palette().color(QPalette::Disabled, QPalette::ButtonText),
                               t.opt1->palette().color(QPalette::Disabled, QPalette::WindowText)}) {
        // The disabled group uses kUntranslatedDisabledColour, which is less saturated than kRed.
        QCOMPARE(shown, kUntranslatedDisabledColour);
        QVERIFY(shown != kRed && shown != disabledButton && shown != disabledOption);
        QVERIFY(shown.hsvSaturation() < kRed.hsvSaturation());
    }
    // The frame's title likewise, by its state.
    QVERIFY(isRed(frame));
    QCOMPARE(DrawnTextColours(frame), QList<QColor>{kUntranslatedDisabledColour});
    // Enabling the frame alone switches its drawn title to kRed, with no new translation.
    frame->setEnabled(true);
    QCOMPARE(DrawnTextColours(frame), QList<QColor>{kRed});
    delete t.form;
}

void TestTrans::termEditorIsNeverTranslated()
{
    TestEnv env;
    seedSecondLanguage(env);
    // A form named "frmTR" is skipped entirely; its title and buttons keep "design".
    TestForm t = buildForm("frmTR");
    TranslateForm(t.form);
    QCOMPARE(t.form->windowTitle(), QStringLiteral("design"));
    QCOMPARE(t.cmdOK->text(), QStringLiteral("design"));
    delete t.form;
}

void TestTrans::existsInList()
{
    QComboBox combo;
    // An empty list gives false. Matching is on whole items without regard to case, and a null
    // list gives false.
    QVERIFY(!ExistsInList(&combo, "English"));
    combo.addItems({"Deutsch", "English"});
    QVERIFY(ExistsInList(&combo, "ENGLISH"));
    QVERIFY(ExistsInList(&combo, "deutsch"));
    QVERIFY(!ExistsInList(&combo, "Engl"));
    QVERIFY(!ExistsInList(nullptr, "English"));
}

void TestTrans::translateAllRefreshesInOrder()
{
    TestEnv env;
    seedSecondLanguage(env);
    // frmNumInf has only a language-1 title, so in language 2 it shows the missing-entry text.
    QVERIFY(addTerm(env, 60001, 1, "frmGetSesName", "Session"));
    QVERIFY(addTerm(env, 60001, 2, "frmGetSesName", "Sitzung"));
    QVERIFY(addTerm(env, 60002, 1, "frmNumInf", "Locations"));
    // Two countries named in language 2 as well.
    QVERIFY(env.exec("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_COMMENT) SELECT TE_ID, 2, TE_GUI, "
                     "CASE TE_GUI WHEN 'cntrDE' THEN 'Deutschland' ELSE 'Schweiz' END, 'COUNTRY' FROM TERM "
                     "WHERE TE_GUI IN ('cntrDE', 'cntrCH') AND TE_LANGID = 1"));

    QStringList log;
    // Declared before any registration, so its destructor undoes them on any early return.
    Cleanup cleanup{{"frmGetSesName", "frmNumInf", "frmMatrix", "frmIPE", "frmOther"},
                    {"frmOther.Reload", "frmMatrix.StartGrid", "frmIPE.StartGrid", "frmNumInf.StartGrid",
                     "frmGetSesName.FillCombos"}};
    // The main window must be set for its StartGrid to appear in the log.
    LoggingMain main(&log);
    qorUI::SetMainWindow(&main);
    // Counts builds of frmIPE, which is never requested, to show that TranslateAll does not create
    // forms.
    int madeNever = 0;
    // Each form holds one named combo; TranslateAll finds the lists it fills by these names.
    auto plain = [](const QString& combo) {
        auto* f = new TalvenForm;
        auto* c = new QComboBox(f);
        c->setObjectName(combo);
        return f;
    };
    qorForms::Register("frmGetSesName", [&] { return plain("cboNSCountry"); });
    qorForms::Register("frmNumInf", [&] { return plain("cboNIType"); });
    qorForms::Register("frmMatrix", [] { return new TalvenForm; });
    qorForms::Register("frmIPE", [&] {
        ++madeNever;
        return new TalvenForm;
    });
    qorForms::Register("frmOther", [] { return new TalvenForm; });
    // Registered in an order of their own; called in the program's order.
    const QStringList ops{"frmOther.Reload", "frmMatrix.StartGrid", "frmIPE.StartGrid", "frmNumInf.StartGrid",
                          "frmGetSesName.FillCombos"};
    for (const QString& op : ops) {
        const QString form = op.section('.', 0, 0);
        // Each operation checks that it is handed the live instance of its form, then logs itself.
        RegisterRefresh(form, op.section('.', 1), [&log, op, form](QWidget* w) {
            QCOMPARE(w, qorForms::Existing(form));
            log << op;
        });
    }
    // RefreshOrder follows the program's fixed order, whatever the order of registration.
    QCOMPARE(RefreshOrder(), (QStringList{"frmGetSesName.FillCombos", "frmIPE.StartGrid", "frmNumInf.StartGrid",
                                          "frmMatrix.StartGrid", "frmOther.Reload"}));
    QWidget* ses = qorForms::Form("frmGetSesName");
    QWidget* numInf = qorForms::Form("frmNumInf");
    qorForms::Form("frmMatrix");
    qorForms::Form("frmOther");
    log.clear(); // forms made before the first re-translation are not refreshed as they are made

    TranslateAll();
    // frmIPE's operation is missing because that form was never made. The main window's StartGrid
    // runs between the first and second form operations.
    QCOMPARE(log, (QStringList{"frmGetSesName.FillCombos", "frmMain.StartGrid", "frmNumInf.StartGrid",
                               "frmMatrix.StartGrid", "frmOther.Reload"}));
    QCOMPARE(madeNever, 0); // a form that does not exist is not made
    QCOMPARE(ses->windowTitle(), QStringLiteral("Session"));
    QCOMPARE(numInf->windowTitle(), QStringLiteral("Locations"));
    auto* countries = ses->findChild<QComboBox*>("cboNSCountry");
    // One item per COUNTRY row, sorted without regard to case.
    QCOMPARE(countries->count(), env.count("COUNTRY"));
    QCOMPARE(countries->itemText(0), QStringLiteral("Afghanistan"));
    for (int i = 1; i < countries->count(); ++i)
        QVERIFY(countries->itemText(i - 1).compare(countries->itemText(i), Qt::CaseInsensitive) <= 0);
    auto* services = numInf->findChild<QComboBox*>("cboNIType");
    // Sixteen services, from "Urban" to "National to international", with the first one selected.
    QCOMPARE(services->count(), 16);
    QCOMPARE(services->itemText(0), QStringLiteral("Urban"));
    QCOMPARE(services->itemText(15), QStringLiteral("National to international"));
    QCOMPARE(services->currentIndex(), 0);
    // The language is stored as the text "1".
    QCOMPARE(qorSettings::GetSetting(qorSettings::kLangID), QStringLiteral("1"));
    QCOMPARE(HelpFile(), QStringLiteral("help/1/PriceWright1.html"));
    QVERIFY(!gTransConn.Connected()); // opened and closed around the work
    QVERIFY(gConn.Connected());

    // Another language: captions, lists, setting and help file follow.
    qorModule::gLangID = 2;
    log.clear();
    TranslateAll();
    // The same five steps run again.
    QCOMPARE(log.size(), 5);
    QCOMPARE(ses->windowTitle(), QStringLiteral("Sitzung"));
    // With no language-2 title, the form shows the missing-entry text, not the language-1 title.
    QCOMPARE(numInf->windowTitle(), QStringLiteral("No entry for frmNumInf in language 2"));
    // Every country: the two translated, the others in language 1, in the
    // order of the names shown; each entry keeps its country's id.
    QCOMPARE(countries->count(), env.count("COUNTRY"));
    QCOMPARE(countries->itemText(0), QStringLiteral("Afghanistan"));
    for (int i = 1; i < countries->count(); ++i)
        QVERIFY(countries->itemText(i - 1).compare(countries->itemText(i), Qt::CaseInsensitive) <= 0);
    // A country named in language 2 shows only that name, and its item data keeps the country's
    // CO_ID.
    QCOMPARE(countries->findText("Germany"), -1);
    const int swiss = countries->findText("Schweiz");
    QVERIFY(swiss >= 0 && countries->findText("Deutschland") >= 0);
    QCOMPARE(countries->itemData(swiss).toLongLong(),
             env.scalar("SELECT CO_ID FROM COUNTRY INNER JOIN TERM ON TE_ID = CO_NAMEID "
                        "WHERE TE_GUI = 'cntrCH' AND TE_LANGID = 1")
                 .toLongLong());
    // Services without a name in the language: in language 1, by id.
    QCOMPARE(services->count(), 16);
    QCOMPARE(services->itemText(0), QStringLiteral("Urban"));
    // Item data holds the service's id: the sixteenth item carries 16.
    QCOMPARE(services->itemData(15).toInt(), 16);
    QCOMPARE(qorSettings::GetSetting(qorSettings::kLangID), QStringLiteral("2"));
    QCOMPARE(HelpFile(), QStringLiteral("help/2/PriceWright2.html"));

    // The test's UI is put back as main window for later tests.
    qorUI::SetMainWindow(&env.ui);
}

void TestTrans::renamedListOfATranslatedFormIsALoggedError_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("list");
    QTest::newRow("countries") << "frmGetSesName"
                               << "cboNSCountry";
    QTest::newRow("services") << "frmNumInf"
                              << "cboNIType";
}

void TestTrans::renamedListOfATranslatedFormIsALoggedError()
{
    QFETCH(QString, form);
    QFETCH(QString, list);
    TestEnv env;
    Cleanup cleanup{{form}, {}};
    // The form's list carries a different name, so TranslateAll cannot find the list it expects.
    qorForms::Register(form, [list] {
        auto* f = new TalvenForm;
        auto* c = new QComboBox(f);
        c->setObjectName(list + QStringLiteral("Renamed"));
        return f;
    });
    QWidget* made = qorForms::Form(form);
    QVERIFY(made);
    // Only the entries written by TranslateAll are counted.
    const int before = env.errLogEntries().size();
    TranslateAll();
    const QList<QStringList> log = env.errLogEntries().mid(before);
    // Exactly one entry, naming the expected list; the renamed list stays empty.
    QCOMPARE(log.size(), 1);
    QVERIFY2(log.first().at(1).contains(list), qPrintable(log.first().at(1)));
    QVERIFY(made->findChild<QComboBox*>()->count() == 0);
}

void TestTrans::translateAllInDebugModeKeepsCaptions()
{
    TestEnv env;
    seedSecondLanguage(env);
    Cleanup cleanup{{"frmTest"}, {"frmTest.Fill"}};
    qorModule::gDebug = "1";
    qorModule::gLangID = 2;
    qorForms::Register("frmTest", [] { return buildForm().form; });
    QWidget* form = qorForms::Form("frmTest");
    int refreshed = 0;
    RegisterRefresh("frmTest", "Fill", [&](QWidget*) { ++refreshed; });
    // In debug mode, captions keep their design text. The refresh still runs once, the main
    // window's StartGrid is called, and the setting and help file follow language 2.
    TranslateAll();
    QCOMPARE(form->windowTitle(), QStringLiteral("design"));
    QCOMPARE(form->findChild<QPushButton*>("cmdOK")->text(), QStringLiteral("design"));
    QCOMPARE(refreshed, 1);
    QCOMPARE(env.ui.mainWindowCalls(), QStringList{"StartGrid"});
    QCOMPARE(qorSettings::GetSetting(qorSettings::kLangID), QStringLiteral("2"));
    QCOMPARE(HelpFile(), QStringLiteral("help/2/PriceWright2.html"));

    // Out of debug mode the same call translates.
    qorModule::gDebug = "0";
    // With debug "0", the same call translates cmdOK to "Gut".
    TranslateAll();
    QCOMPARE(form->findChild<QPushButton*>("cmdOK")->text(), QStringLiteral("Gut"));
}

void TestTrans::formMadeLaterIsTranslated()
{
    TestEnv env;
    seedSecondLanguage(env);
    // Translation runs before the form is registered; making the form later translates and
    // refreshes it as it is made.
    TranslateAll();
    int refreshed = 0;
    Cleanup cleanup{{"frmTest"}, {"frmTest.StartGrid"}};
    qorForms::Register("frmTest", [] { return buildForm().form; });
    RegisterRefresh("frmTest", "StartGrid", [&](QWidget* w) {
        ++refreshed;
        QCOMPARE(w->objectName(), QStringLiteral("frmTest"));
    });
    // The translation connection is closed both before and after the form is made, while gConn
    // stays open.
    QVERIFY(!gTransConn.Connected());
    QWidget* form = qorForms::Form("frmTest");
    QCOMPARE(form->windowTitle(), QStringLiteral("Test form"));
    QCOMPARE(form->findChild<QPushButton*>("cmdCancel")->text(), QStringLiteral("Cancel"));
    QCOMPARE(refreshed, 1);
    QVERIFY(!gTransConn.Connected());
    QVERIFY(gConn.Connected());
    // Unloading lets the next Form call build a new instance.
    qorForms::Unload("frmTest");

    // Made later still, in another language and in debug mode: refreshed,
    // captions as designed.
    qorModule::gDebug = "1";
    form = qorForms::Form("frmTest");
    QCOMPARE(form->windowTitle(), QStringLiteral("design"));
    // The refresh runs again even though captions keep their design text.
    QCOMPARE(refreshed, 2);
}

void TestTrans::termCheckNamesMissingKeys()
{
    TestEnv env;
    seedSecondLanguage(env);
    Cleanup cleanup{{}, {"frmCheck.StartGrid"}};
    // The form is not registered, so Cleanup only unregisters the operation.
    auto form = std::make_unique<TalvenForm>();
    form->setObjectName("frmCheck");
    auto* known = new QLabel(form.get());
    known->setObjectName("lblName");
    auto* unknown = new QLabel(form.get());
    unknown->setObjectName("lblUnknown");
    auto* opt = new QRadioButton(form.get());
    opt->setObjectName("optKind");
    opt->setProperty("index", 5);
    auto* untranslatedThere = new QPushButton(form.get()); // blank in language 2 only: fine
    untranslatedThere->setObjectName("cmdCancel");
    auto* other = new QLineEdit(form.get()); // not a translated kind: no key
    other->setObjectName("txtFree");
    // This refresh looks up a grid key. The check reports it too, so it runs the form's refresh
    // operations.
    RegisterRefresh("frmCheck", "StartGrid", [](QWidget*) { GetTermValue(gConn, qorModule::gLangID, "grdX1_0", 0); });

    qorModule::gLangID = 2; // the check works in language 1 whatever the current one
    // Keys are given as "gui (index)". cmdCancel exists in language 1, txtFree is not a translated
    // kind, and lblName exists, so none of these is listed.
    QCOMPARE(TermCheck::MissingFormTermKeys(form.get()),
             (QStringList{"frmCheck (0)", "lblUnknown (0)", "optKind (5)", "grdX1_0 (0)"}));
    // The check leaves gLangID as it found it.
    QCOMPARE(qorModule::gLangID, 2);
    // LookedUpKeys records every key looked up while the callable runs.
    QVERIFY(TermCheck::LookedUpKeys([&] { TranslateForm(form.get()); }).contains("cmdCancel (0)"));
    QVERIFY(!TermCheck::LookedUpKeys([&] { TranslateForm(form.get()); }).contains("txtFree (0)"));

    QVERIFY(addTerm(env, 60010, 1, "frmCheck", "Check"));
    QVERIFY(addTerm(env, 60011, 1, "lblUnknown", "Known now"));
    QVERIFY(addTerm(env, 60012, 1, "optKind", "Fifth", 5));
    // Once the three rows are added, only the grid key is still missing.
    QCOMPARE(TermCheck::MissingFormTermKeys(form.get()), QStringList{"grdX1_0 (0)"});
    QVERIFY(addTerm(env, 60013, 1, "grdX1_0", "Header"));
    TALVEN_VERIFY_FORM_TERMS(form.get());
    TALVEN_VERIFY_TERMS([] { GetTermValue(gConn, 1, "txtMethod", 3); });
    // Index 4 is missing even though index 3 exists: keys are checked per index.
    QCOMPARE(TermCheck::MissingTermKeys([] { GetTermValue(gConn, 1, "txtMethod", 4); }), QStringList{"txtMethod (4)"});
}

QTEST_MAIN(TestTrans)
#include "tst_trans.moc"
