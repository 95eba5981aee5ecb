// The language choice and the term editor: which languages are offered,
// switching the application, adding and deleting languages whole, editing
// texts, trying them on the live window, and synchronising the term table
// with the forms.

#include "ShellFixture.h"
#include "DrawnText.h"
#include "TermCheck.h"
#include "FormControls.h"
#include "TestEnv.h"
#include "TalvenForm.h"
#include "cConn.h"
#include "frmCL.h"
#include "frmTR.h"
#include "qorDB.h"
#include "qorSettings.h"
#include "qorTrans.h"
#include "qorTransForms.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Languages 2 ("Deutsch", with a text for the language dialog's label) and 3
// ("Leer", without texts).
void seedLanguages(const TestEnv& env)
{
    // Language 2 gets one TERM row for every master row of language 1, with the same id, key,
    // index and comment. Its text is ' ' except for lblCLLang, which gets 'Sprache'. Language 3
    // gets no TERM rows, so it counts as a language without texts.
    QVERIFY(env.exec("INSERT INTO LANG (LA_ID, LA_NAME) VALUES (2, 'Deutsch'), (3, 'Leer')"));
    QVERIFY(env.exec("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX, TE_COMMENT) "
                     "SELECT TE_ID, 2, TE_GUI, CASE TE_GUI WHEN 'lblCLLang' THEN 'Sprache' ELSE ' ' END, TE_INDEX, "
                     "TE_COMMENT FROM TERM WHERE TE_LANGID = 1"));
}

// A form of the test's own, registered, with an option-button array, a
// label and a tab bar.
class FixtureForm : public TalvenForm {
public:
    // The object name is the key the form's texts are filed under. MakeArray joins the two buttons
    // as optFixKind, and synchronisation later expects "Second" under index 2 of that key.
    FixtureForm()
    {
        setObjectName("frmFixture");
        auto* a = new QRadioButton("First", this);
        auto* b = new QRadioButton("Second", this);
        qorForms::MakeArray("optFixKind", {a, b});
        auto* l = new QLabel("Caption", this);
        l->setObjectName("lblFixCaption");
    }
};

// A window that sets its own texts, as the report windows do.
class OwnTextsForm : public TalvenForm {
public:
    // The own-translation property marks this window, so synchronisation must add no key for the
    // window or its label, as the last check of that test shows.
    OwnTextsForm()
    {
        setObjectName("frmFixtureReport");
        setWindowTitle("Report of its own");
        setProperty(qorTrans::kOwnTranslationProperty, true);
        auto* l = new QLabel("Its own caption", this);
        l->setObjectName("lblFixReportCaption");
    }
};

// Looks for the key row whose name column and UserRole index both match, then makes it current. It
// calls ListView1_ItemClick itself so the editor loads that key's texts as a click would. It
// returns null when no row matches, and callers wrap it in QVERIFY.
QTreeWidgetItem* selectKey(frmTR& editor, const QString& gui, int index = 0)
{
    auto* keys = child<QTreeWidget>(&editor, "ListView1");
    for (int i = 0; i < keys->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = keys->topLevelItem(i);
        if (item->text(0) == gui && item->data(0, Qt::UserRole).toInt() == index) {
            keys->setCurrentItem(item);
            editor.ListView1_ItemClick();
            return item;
        }
    }
    return nullptr;
}

// Finds the texts-list line by the language name in column 1; column 0 holds the editable text. It
// returns null when that language is not shown.
QTreeWidgetItem* lineOf(frmTR& editor, const QString& language)
{
    auto* lines = child<QTreeWidget>(&editor, "ListView2");
    for (int i = 0; i < lines->topLevelItemCount(); ++i)
        if (lines->topLevelItem(i)->text(1) == language)
            return lines->topLevelItem(i);
    return nullptr;
}

// Reads the stored text straight from TERM, so checks see what was saved rather than what the
// editor shows. It gives an empty string when no row matches.
QString term(const TestEnv& env, const QString& gui, int lang, int index = 0)
{
    return env
        .scalar("SELECT TE_TERM FROM TERM WHERE TE_GUI = ? AND TE_LANGID = ? AND TE_INDEX = ?", {gui, lang, index})
        .toString();
}

} // namespace

// Each slot builds its own TestEnv and forms, so no table or widget state is shared between slots.
class TestLanguages : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void languageChoiceListsLanguagesWithTexts();
    void languageChoiceSwitchesTheApplication();
    void languageChoiceKeepsItsTextWithoutTheCurrentLanguage();
    void languageWithoutTextsIsRefused();
    void addLanguage();
    void deleteLanguage();
    void deletingTheLanguageInUseReturnsToTheMaster();
    void editsAreSavedWhenTheKeyChanges();
    void keyChosenWithTheKeyboardShowsItsTexts();
    void testItemAndPreviousValues();
    void synchronisation();
    void keyListTellsTheIndexesApart();
    void translateApplicationInDebugMode();
    void mainWindowMarksFollowEveryPath();
    void texts();
};

// Runs before every slot, so qorForms::Form can create these two windows on demand.
void TestLanguages::init()
{
    qorForms::Register("frmCL", [] { return new frmCL; });
    qorForms::Register("frmTR", [] { return new frmTR; });
}

// Runs after every slot and unloads every form a slot may have created, including the fixture
// forms, so the next slot builds fresh ones. The created hook is reset to null as well.
void TestLanguages::cleanup()
{
    for (const char* name : {"frmCL", "frmTR", "frmFixture", "frmFixtureReport"})
        qorForms::Unload(QString::fromLatin1(name));
    qorForms::SetCreatedHook(nullptr);
}

// Leer has no texts, so only English and Deutsch may be offered. The names are sorted before
// comparing because their order is not checked. The current entry must follow gLangID 2.
void TestLanguages::languageChoiceListsLanguagesWithTexts()
{
    TestEnv env;
    seedLanguages(env);
    qorDB::FillConst();
    qorModule::gLangID = 2;
    auto* form = qorForms::Form("frmCL");
    form->show();
    auto* combo = child<QComboBox>(form, "cboCLLang");
    QStringList names;
    for (int i = 0; i < combo->count(); ++i)
        names << combo->itemText(i);
    names.sort();
    QCOMPARE(names, (QStringList{"Deutsch", "English"}));
    QCOMPARE(combo->currentText(), QStringLiteral("Deutsch"));
}

// Language 3 is current but has no texts, so nothing is selected.
void TestLanguages::languageChoiceKeepsItsTextWithoutTheCurrentLanguage()
{
    TestEnv env;
    seedLanguages(env);
    qorDB::FillConst();
    // The current language has no texts, so it is not in the list.
    qorModule::gLangID = 3;
    auto* form = qorForms::Form("frmCL");
    auto* combo = child<QComboBox>(form, "cboCLLang");
    form->show();
    QCOMPARE(combo->currentIndex(), -1);
    // Text typed and then cancelled must survive a second show while the list still holds two
    // entries.
    combo->setEditText("Deutsch");
    click(form, "cmdCLCancel");
    form->show();
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(combo->currentText(), QStringLiteral("Deutsch"));
    // In the list, the current language is chosen again.
    qorModule::gLangID = 1;
    // Hiding and showing again runs the show path once more with gLangID now 1.
    form->hide();
    form->show();
    QCOMPARE(combo->currentText(), QStringLiteral("English"));
    QVERIFY(combo->currentIndex() >= 0);
}

// OK must switch everything in one click: the global id, the dialog's own label, the stored
// setting "2", a RefreshLanguage call on the main window, hiding the dialog, and no message box.
void TestLanguages::languageChoiceSwitchesTheApplication()
{
    TestEnv env;
    seedLanguages(env);
    qorDB::FillConst();
    auto* form = qorForms::Form("frmCL");
    // Translating first makes the label show the English master text, so the change to 'Sprache'
    // proves the dialog was translated again.
    qorTrans::TranslateAll();
    form->show();
    QCOMPARE(child<QLabel>(form, "lblCLLang")->text(), QStringLiteral("Language"));
    auto* combo = child<QComboBox>(form, "cboCLLang");
    combo->setCurrentIndex(combo->findText("Deutsch"));
    // Clearing the record leaves only the calls made by the OK click.
    env.ui.clear();
    click(form, "cmdCLOK");
    QCOMPARE(qorModule::gLangID, 2);
    QCOMPARE(child<QLabel>(form, "lblCLLang")->text(), QStringLiteral("Sprache"));
    QCOMPARE(qorSettings::GetSetting(QLatin1String(qorSettings::kLangID)), QStringLiteral("2"));
    QVERIFY(env.ui.mainWindowCalls().contains("RefreshLanguage"));
    QVERIFY(form->isHidden());
    QCOMPARE(env.ui.count("MsgBox"), 0);
}

// Klingon is in no table and Leer is in LANG without texts. Both must give message 1004 with the
// name put in, keep language 1 and close the dialog, which is shown again for the next name.
void TestLanguages::languageWithoutTextsIsRefused()
{
    TestEnv env;
    seedLanguages(env);
    qorDB::FillConst();
    auto* form = qorForms::Form("frmCL");
    form->show();
    auto* combo = child<QComboBox>(form, "cboCLLang");
    for (const QString& name : {QStringLiteral("Klingon"), QStringLiteral("Leer")}) {
        env.ui.clear();
        combo->setEditText(name);
        click(form, "cmdCLOK");
        QCOMPARE(env.ui.messages(), QStringList{qorTrans::GetMessage(1004).replace("%1", name)});
        // A plain OK box, without an icon.
        QVERIFY(env.ui.messageIcons() == QList<qorUI::Icon>{qorUI::Icon::None});
        QCOMPARE(qorModule::gLangID, 1);
        QVERIFY(form->isHidden());
        form->show();
    }
}

// "ENGLISH" differs from the stored "English" only in case and must still be refused with message
// 1000, leaving one LANG row. A new name gets an id above 1 and one TERM row per master row, all
// with the blank text ' '. The list then holds two entries and shows English again.
void TestLanguages::addLanguage()
{
    TestEnv env;
    env.logIn(); // an administrator
    qorDB::FillConst();
    frmTR editor;
    editor.show();
    auto* combo = child<QComboBox>(&editor, "cboTRLang");
    combo->setEditText("ENGLISH");
    click(&editor, "cmdTRAddL");
    QCOMPARE(env.ui.messages(), QStringList{qorTrans::GetMessage(1000).replace("%1", "ENGLISH")});
    // A plain OK box, without an icon.
    QVERIFY(env.ui.messageIcons() == QList<qorUI::Icon>{qorUI::Icon::None});
    QCOMPARE(env.count("LANG"), 1);
    combo->setEditText("Français d'Afrique");
    click(&editor, "cmdTRAddL");
    // The doubled apostrophe is SQL quoting; the stored name is the one typed above.
    const qlonglong id = env.scalar("SELECT LA_ID FROM LANG WHERE LA_NAME = 'Français d''Afrique'").toLongLong();
    QVERIFY(id > 1);
    QCOMPARE(env.count("TERM", QStringLiteral("TE_LANGID = %1").arg(id)), env.count("TERM", "TE_LANGID = 1"));
    QCOMPARE(env.count("TERM", QStringLiteral("TE_LANGID = %1 AND TE_TERM <> ' '").arg(id)), 0);
    QCOMPARE(combo->currentText(), QStringLiteral("English"));
    QCOMPARE(combo->count(), 2);
    // A blank name adds nothing.
    env.ui.clear();
    // A name of spaces only counts as blank: message 1002, and LANG keeps its two rows.
    combo->setEditText("  ");
    click(&editor, "cmdTRAddL");
    QCOMPARE(env.ui.messages(), QStringList{qorTrans::GetMessage(1002)});
    QCOMPARE(env.count("LANG"), 2);
}

// The master is shown first, and deleting it is refused with message 1045. For Deutsch, a No
// answer must leave TERM unchanged, and a Yes must remove its TERM and LANG rows and its list
// entry.
void TestLanguages::deleteLanguage()
{
    TestEnv env;
    env.logIn(); // an administrator
    seedLanguages(env);
    qorDB::FillConst();
    frmTR editor;
    editor.show();
    auto* combo = child<QComboBox>(&editor, "cboTRLang");
    click(&editor, "cmdTRDelL"); // the master is shown first
    QCOMPARE(env.ui.messages(), QStringList{qorTrans::GetMessage(1045)});
    // A plain OK box, without an icon.
    QVERIFY(env.ui.messageIcons() == QList<qorUI::Icon>{qorUI::Icon::None});
    const int terms = env.count("TERM");
    combo->setCurrentIndex(combo->findText("Deutsch"));
    // Each queued answer is taken by the next yes/no question, here the one from the click below.
    env.ui.yesNoAnswers << false;
    click(&editor, "cmdTRDelL");
    QCOMPARE(env.ui.questions(), QStringList{qorTrans::GetMessage(1082).replace("%1", "Deutsch")});
    QCOMPARE(env.count("TERM"), terms);
    env.ui.yesNoAnswers << true;
    click(&editor, "cmdTRDelL");
    QCOMPARE(env.count("TERM", "TE_LANGID = 2"), 0);
    QCOMPARE(env.count("LANG", "LA_ID = 2"), 0);
    QCOMPARE(combo->findText("Deutsch"), -1);
    // A refused delete leaves both tables as they were.
    QVERIFY(env.exec("CREATE TRIGGER keep BEFORE DELETE ON LANG BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    combo->setCurrentIndex(combo->findText("Leer"));
    QVERIFY(
        env.exec("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX) VALUES (1010, 3, 'MSG1010', 'x', 0)"));
    env.ui.clear();
    env.ui.yesNoAnswers << true;
    click(&editor, "cmdTRDelL");
    QCOMPARE(env.ui.messages(), QStringList{qorTrans::GetMessage(1046)});
    // A plain OK box, without an icon.
    QVERIFY(env.ui.messageIcons() == QList<qorUI::Icon>{qorUI::Icon::None});
    QCOMPARE(env.count("TERM", "TE_LANGID = 3"), 1);
}

// Deleting the language in use must fall back to the master: global id 1, stored setting "1", and
// the editor's current-language field showing English.
void TestLanguages::deletingTheLanguageInUseReturnsToTheMaster()
{
    TestEnv env;
    env.logIn(); // an administrator
    seedLanguages(env);
    qorDB::FillConst();
    qorModule::gLangID = 2;
    frmTR editor;
    editor.show();
    auto* combo = child<QComboBox>(&editor, "cboTRLang");
    combo->setCurrentIndex(combo->findText("Deutsch"));
    env.ui.yesNoAnswers << true;
    click(&editor, "cmdTRDelL");
    QCOMPARE(qorModule::gLangID, 1);
    QCOMPARE(qorSettings::GetSetting(QLatin1String(qorSettings::kLangID)), QStringLiteral("1"));
    QCOMPARE(child<QLineEdit>(&editor, "txtTRgLang")->text(), QStringLiteral("English"));
}

// A text edited on one key is written when another key is chosen. Only the Deutsch row changes,
// and the master text stays "Cancel".
void TestLanguages::editsAreSavedWhenTheKeyChanges()
{
    TestEnv env;
    env.logIn(); // an administrator
    seedLanguages(env);
    qorDB::FillConst();
    frmTR editor;
    editor.show();
    QVERIFY(selectKey(editor, "cmdCLCancel"));
    QTreeWidgetItem* line = lineOf(editor, "Deutsch");
    QVERIFY(line);
    line->setText(0, "Abbrechen");
    QVERIFY(selectKey(editor, "cmdCLOK"));
    QCOMPARE(term(env, "cmdCLCancel", 2), QStringLiteral("Abbrechen"));
    QCOMPARE(term(env, "cmdCLCancel", 1), QStringLiteral("Cancel"));
}

void TestLanguages::keyChosenWithTheKeyboardShowsItsTexts()
{
    TestEnv env;
    env.logIn(); // an administrator
    seedLanguages(env);
    qorDB::FillConst();
    frmTR editor;
    editor.show();
    auto* keys = child<QTreeWidget>(&editor, "ListView1");
    QTreeWidgetItem* first = selectKey(editor, "cmdCLCancel");
    QVERIFY(first);
    lineOf(editor, "Deutsch")->setText(0, "Abbrechen");
    // The arrow key moves to the next key: the lines are that key's, and the
    // edit of the key left is saved, never given to the next one.
    keys->setFocus();
    // The arrow key only changes the current item and no handler is called here, so the lines must
    // follow that change by themselves. The edit left behind must be saved under cmdCLCancel and
    // must not reach the next key.
    QTest::keyClick(keys, Qt::Key_Down);
    QTreeWidgetItem* next = keys->currentItem();
    QVERIFY(next && next != first);
    const QString gui = next->text(0);
    const int index = next->data(0, Qt::UserRole).toInt();
    QCOMPARE(lineOf(editor, "English")->text(0), term(env, gui, 1, index));
    QCOMPARE(lineOf(editor, "Deutsch")->text(0), term(env, gui, 2, index));
    QCOMPARE(term(env, "cmdCLCancel", 2), QStringLiteral("Abbrechen"));
    QVERIFY(term(env, gui, 2, index) != QStringLiteral("Abbrechen"));
}

// Send2Form puts the current line's text on the live frmCL label without touching TERM. Requery
// reloads the line from TERM and puts the stored text back on the live label as well.
void TestLanguages::testItemAndPreviousValues()
{
    TestEnv env;
    seedLanguages(env);
    qorDB::FillConst();
    QWidget* live = qorForms::Form("frmCL");
    frmTR editor;
    editor.show();
    QVERIFY(selectKey(editor, "lblCLLang"));
    QTreeWidgetItem* line = lineOf(editor, "English");
    child<QTreeWidget>(&editor, "ListView2")->setCurrentItem(line);
    line->setText(0, "Tongue");
    click(&editor, "cmdTRSend2Form");
    QCOMPARE(child<QLabel>(live, "lblCLLang")->text(), QStringLiteral("Tongue"));
    QCOMPARE(term(env, "lblCLLang", 1), QStringLiteral("Language"));
    click(&editor, "cmdTRRequery");
    QCOMPARE(line->text(0), QStringLiteral("Language"));
    QCOMPARE(child<QLabel>(live, "lblCLLang")->text(), QStringLiteral("Language"));
    QCOMPARE(term(env, "lblCLLang", 1), QStringLiteral("Language"));
}

// Debug mode "1" must make the synchronise button visible.
void TestLanguages::synchronisation()
{
    TestEnv env;
    env.logIn(); // an administrator
    seedLanguages(env);
    qorDB::FillConst();
    qorForms::Register("frmFixture", [] { return new FixtureForm; });
    qorForms::Register("frmFixtureReport", [] { return new OwnTextsForm; });
    // The fixture form knew only its first option and a label that is gone.
    QVERIFY(env.exec("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX, TE_COMMENT) VALUES "
                     "(90001, 1, 'frmFixture', 'Fixture', 0, 'GUI'), (90002, 1, 'optFixKind', 'First', 1, 'GUI'),"
                     "(90003, 1, 'lblFixGone', 'Gone', 0, 'GUI'), (90003, 2, 'lblFixGone', 'Weg', 0, 'GUI'),"
                     "(90004, 1, 'repFixTitle', 'Report', 0, 'GUI')"));
    // Master rows of grdMain, txtMethod and rep keys are counted before and after, and
    // synchronising must leave that count unchanged.
    const QString kept = "TE_LANGID = 1 AND (TE_GUI LIKE 'grdMain%' OR TE_GUI = 'txtMethod' OR TE_GUI LIKE 'rep%')";
    const int keptBefore = env.count("TERM", kept);
    QVERIFY(keptBefore > 0);
    qorModule::gDebug = "1";
    frmTR editor;
    editor.show();
    QVERIFY(child<QPushButton>(&editor, "cmdTRSynTerm")->isVisibleTo(&editor));
    // Not in the master language: nothing happens.
    qorModule::gLangID = 2;
    click(&editor, "cmdTRSynTerm");
    QCOMPARE(env.count("TERM", "TE_GUI = 'optFixKind'"), 1);
    qorModule::gLangID = 1;
    click(&editor, "cmdTRSynTerm");
    // In the master language the new second option gets index 2 with "Second" in the master and '
    // ' in Deutsch. The new label is added, lblFixGone leaves both languages, and repFixTitle
    // stays.
    QCOMPARE(term(env, "optFixKind", 1, 2), QStringLiteral("Second"));
    QCOMPARE(term(env, "optFixKind", 2, 2), QStringLiteral(" "));
    QCOMPARE(term(env, "lblFixCaption", 1), QStringLiteral("Caption"));
    QCOMPARE(env.count("TERM", "TE_GUI = 'lblFixGone'"), 0);
    QCOMPARE(env.count("TERM", kept), keptBefore);
    QCOMPARE(term(env, "repFixTitle", 1), QStringLiteral("Report"));
    // Every language holds every master key.
    QCOMPARE(env.count("TERM", "TE_LANGID = 2"), env.count("TERM", "TE_LANGID = 1"));
    // The editor's own controls never become keys, nor do those of a window
    // that sets its own texts.
    QCOMPARE(env.count("TERM", "TE_GUI LIKE 'cmdTR%' OR TE_GUI = 'frmTR'"), 0);
    QCOMPARE(env.count("TERM", "TE_GUI IN ('frmFixtureReport', 'lblFixReportCaption')"), 0);
}

// The key list has a name column and an index column.
void TestLanguages::keyListTellsTheIndexesApart()
{
    TestEnv env;
    qorDB::FillConst();
    frmTR editor;
    editor.show();
    auto* keys = child<QTreeWidget>(&editor, "ListView1");
    QCOMPARE(keys->headerItem()->text(0), QStringLiteral("Term name"));
    QCOMPARE(keys->headerItem()->text(1), QStringLiteral("Index"));
    // The tab strip's four keys, each with its number.
    QStringList tabs;
    // Starts as "none" so that a missing lblCLLang row fails the comparison with the empty string
    // below.
    QString lone = "none";
    for (int i = 0; i < keys->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = keys->topLevelItem(i);
        if (item->text(0) == QLatin1String("tabMain"))
            tabs << item->text(1);
        if (item->text(0) == QLatin1String("lblCLLang"))
            lone = item->text(1);
    }
    // tabMain shows one row per index, 1 to 4.
    QCOMPARE(tabs, (QStringList{"1", "2", "3", "4"}));
    // A key of one text shows no index.
    QCOMPARE(lone, QString());
    // Choosing index 3 of tabMain must load that index's text, not that of another tab.
    QTreeWidgetItem* third = selectKey(editor, "tabMain", 3);
    QVERIFY(third);
    QCOMPARE(lineOf(editor, "English")->text(0), term(env, "tabMain", 1, 3));
}

// In debug mode the translate button switches the application to the chosen language and
// translates the live dialog. It fills the editor's current-language field, and gDebug stays "1".
void TestLanguages::translateApplicationInDebugMode()
{
    TestEnv env;
    seedLanguages(env);
    qorDB::FillConst();
    qorModule::gDebug = "1";
    QWidget* live = qorForms::Form("frmCL");
    frmTR editor;
    editor.show();
    auto* combo = child<QComboBox>(&editor, "cboTRLang");
    combo->setCurrentIndex(combo->findText("Deutsch"));
    click(&editor, "cmdTRTranslate");
    QCOMPARE(qorModule::gLangID, 2);
    QCOMPARE(child<QLabel>(live, "lblCLLang")->text(), QStringLiteral("Sprache"));
    QCOMPARE(qorModule::gDebug, QStringLiteral("1"));
    // Reading "0" back shows the switch did not store debug mode as on.
    QCOMPARE(qorSettings::GetSetting(QLatin1String(qorSettings::kDebug), "0"), QStringLiteral("0"));
    QCOMPARE(child<QLineEdit>(&editor, "txtTRgLang")->text(), QStringLiteral("Deutsch"));
    // Leer has no texts, so it is refused with message 1004 and the language stays 2.
    combo->setEditText("Leer");
    click(&editor, "cmdTRTranslate");
    QCOMPARE(env.ui.messages(), QStringList{qorTrans::GetMessage(1004).replace("%1", "Leer")});
    QCOMPARE(qorModule::gLangID, 2);
}

// Whatever shows a caption on the live main window (a change of language,
// a text tried from the term editor), the mark follows the text shown: red
// for an English text standing in, black for a translation.
void TestLanguages::mainWindowMarksFollowEveryPath()
{
    // The fixture builds the main window, and its setup must have worked before anything else is
    // checked.
    ShellFixture f;
    QVERIFY(f.initialized);
    f.env.logIn(); // an administrator
    seedLanguages(f.env);
    // Gives one main-window button a real German text, while cmdTSSim keeps the blank ' ' copied
    // by seedLanguages.
    QVERIFY(f.env.exec("UPDATE TERM SET TE_TERM = 'Kostenorientiert' WHERE TE_LANGID = 2 AND TE_GUI = 'cmdTSCompTar'"));
    f.main->show();
    auto* simulate = child<QPushButton>(f.main, "cmdTSSim");
    auto* costOriented = child<QPushButton>(f.main, "cmdTSCompTar");
    // As the button is drawn.
    const auto red = [](QPushButton* b) {
        return b->property("untranslated").toBool() &&
               DrawnTextColours(b) == QList<QColor>{qorTrans::kUntranslatedColour};
    };
    // Black means the property is clear, some text is drawn, and none of it uses the untranslated
    // colour.
    const auto black = [](QPushButton* b) {
        return !b->property("untranslated").toBool() && !DrawnTextColours(b).isEmpty() &&
               !DrawnTextColours(b).contains(qorTrans::kUntranslatedColour);
    };
    // Switches language through frmCL as a user would, so the main window is refreshed by that
    // path.
    const auto changeLanguage = [](const QString& name) {
        QWidget* form = qorForms::Form("frmCL");
        form->show();
        auto* combo = child<QComboBox>(form, "cboCLLang");
        combo->setCurrentIndex(combo->findText(name));
        click(form, "cmdCLOK");
    };

    changeLanguage("Deutsch");
    QCOMPARE(qorModule::gLangID, 2);
    QVERIFY(simulate->isEnabled());
    // The blank German text falls back to the English "Simulate", which must be marked red. The
    // real translation on the other button must be black.
    QCOMPARE(simulate->text(), QStringLiteral("Simulate"));
    QVERIFY(red(simulate));
    QCOMPARE(costOriented->text(), QStringLiteral("Kostenorientiert"));
    QVERIFY(black(costOriented));

    // A translation tried on the window shows as one; the English text
    // tried back shows as standing in.
    auto* editor = static_cast<frmTR*>(qorForms::Form("frmTR"));
    editor->show();
    QVERIFY(selectKey(*editor, "cmdTSSim"));
    auto* lines = child<QTreeWidget>(editor, "ListView2");
    QTreeWidgetItem* german = lineOf(*editor, "Deutsch");
    // The German line is made current, and only the current line is sent to the window.
    german->setText(0, "Simulieren");
    lines->setCurrentItem(german);
    click(editor, "cmdTRSend2Form");
    QCOMPARE(simulate->text(), QStringLiteral("Simulieren"));
    QVERIFY(black(simulate));
    lines->setCurrentItem(lineOf(*editor, "English"));
    click(editor, "cmdTRSend2Form");
    QCOMPARE(simulate->text(), QStringLiteral("Simulate"));
    QVERIFY(red(simulate));
    editor->hide();

    // In English the texts are the master's own, so neither button may carry the mark.
    changeLanguage("English");
    QCOMPARE(qorModule::gLangID, 1);
    QVERIFY(black(simulate));
    QVERIFY(black(costOriented));
}

// frmCL must find every key it looks up. The editor looks up none, and translating it leaves
// "Exit" on its exit button.
void TestLanguages::texts()
{
    TestEnv env;
    frmCL form;
    form.setObjectName("frmCL");
    TALVEN_VERIFY_FORM_TERMS(&form);
    // The editor is never translated: it looks up no key.
    frmTR editor;
    editor.setObjectName("frmTR");
    QCOMPARE(TermCheck::MissingFormTermKeys(&editor), QStringList());
    qorTrans::TranslateForm(&editor);
    QCOMPARE(child<QPushButton>(&editor, "cmdTRExit")->text(), QStringLiteral("Exit"));
}

// QTEST_MAIN creates the application and runs every private slot in turn. The moc include is
// needed because the Q_OBJECT class sits in this .cpp.
QTEST_MAIN(TestLanguages)
#include "tst_languages.moc"
