// The export and import dialog driven through its widgets.

#include "ExchangeFixture.h"
#include "FormDriver.h"
#include "TermCheck.h"
#include "TestEnv.h"

#include "exchangeForms.h"
#include "frmExp.h"
#include "cConn.h"
#include "qorModule_forms.h"
#include "qorSession.h"
#include "qorExport.h"
#include "qorTrans.h"
#include "QtUserInteraction.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

using namespace exfix;

namespace {

// Finds a descendant widget by object name and type. A missing or differently typed control stops
// the whole run with qFatal, so a renamed widget fails with its name rather than as a crash on a
// null pointer.
template <class T>
T* child(QWidget* form, const char* name)
{
    T* w = form->findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// The text of a named control, which must be a QLineEdit; any other type ends the run through
// child().
QString text(QWidget* form, const char* name)
{
    return child<QLineEdit>(form, name)->text();
}

// Any widget type will do here, so the same helper serves buttons, line edits and lists alike.
bool enabled(QWidget* form, const char* name)
{
    return child<QWidget>(form, name)->isEnabled();
}

// A real left click through QTest, so the button's clicked signal and the form's slot run just as
// they would for a user.
void click(QWidget* form, const char* name)
{
    QTest::mouseClick(child<QPushButton>(form, name), Qt::LeftButton);
}

// The registry's instance, shown afresh.
frmExp* showForm()
{
    // The exchange forms are registered before the lookup, so the registry can offer frmExp by its
    // name.
    RegisterOffered();
    // qobject_cast yields null when the name is missing or maps to another class; either case ends
    // the run with qFatal.
    auto* form = qobject_cast<frmExp*>(qorForms::Form(QStringLiteral("frmExp")));
    if (!form)
        qFatal("frmExp is not offered");
    // Hiding first lets show() take effect even when the instance is still visible from an earlier
    // call in the same test. On a widget that is already visible, show() does nothing.
    form->hide();
    form->show();
    return form;
}

// The seam with the platform's real file dialogs; everything else goes to
// the recording one.
class RealFileDialogs final : public ForwardingUI {
public:
    // Every call this class does not override goes to the recording UI, so messages and questions
    // are still recorded as usual.
    explicit RealFileDialogs(RecordingUI& recording) : ForwardingUI(recording) {}
    // The open dialog comes from QtUserInteraction, so the recording UI's queue of open file names
    // is left untouched.
    QString GetOpenFileName(const QString& title, const QString& dir, const QString& filter) override
    {
        return m_qt.GetOpenFileName(title, dir, filter);
    }
    // The same holds for the save dialog: the test has to drive the platform dialog itself.
    QString GetSaveFileName(const QString& title, const QString& dir, const QString& filter) override
    {
        return m_qt.GetSaveFileName(title, dir, filter);
    }

private:
    // Shows the real dialogs. It is held by value and lives as long as the seam.
    QtUserInteraction m_qt;
};

// Where a file dialog starts when no folder has been used yet.
QString documentsFolder()
{
    // Falls back to the home folder when the platform names no documents location, or names one
    // that is not a folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// Turns a folder that a dialog event recorded into an absolute, cleaned path, so a relative form
// or a doubled separator still compares equal.
QString cleanDir(const QVariant& dir)
{
    return QDir::cleanPath(QFileInfo(dir.toString()).absoluteFilePath());
}

// The closing message of an export of the fixture's session, which counts
// interurban in the access deficit: a choice the file does not carry.
QStringList exportedFixture(const QString& path)
{
    // Message 1240, with the path in native separators as %1 and the parameter's caption as %2.
    // exportSaysWhatTheFileCannotCarry checks that this caption is the translated term.
    return TestEnv::messageTexts({1240})
        .replaceInStrings("%1", QDir::toNativeSeparators(path))
        .replaceInStrings("%2", QStringLiteral("Interurban counted in the access deficit"));
}

// Writes study.qor into the test's folder: the given header, then a session line and one XXQOR07
// record. The name is fixed, so a second call in the same environment overwrites the file.
QString writeStudyFile(const TestEnv& env, const QString& header)
{
    const QString path = env.dir() + QStringLiteral("/study.qor");
    writeFile(path, header + "XXQOR00XXDATENOW,'Study A',2,2003,'Op''s',12,1.2345,1,0,2,50,40,0,30,20,1,1,0)\n"
                             "XXQOR07,3,25.5)\n");
    return path;
}

} // namespace

// QtTest runs the private slots in the order they are declared, and runs each data-driven test
// once per row.
class TestFrmExp : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test, so that showForm() can find frmExp in the registry.
    void initTestCase() { OfferExchangeForms(); }
    // Runs after each test function and each data row, so a later showForm() does not start from a
    // form that an earlier test left open.
    void cleanup() { qorForms::Unload(QStringLiteral("frmExp")); }
    void onlyTheBaseSession();
    void sessionsNewestFirst();
    void exportTheChosenSession();
    void exportAddsTheExtension_data();
    void exportAddsTheExtension();
    void exportAsksBeforeReplacingTheAddedName();
    void oneQuestionAboutTheFileWritten_data();
    void oneQuestionAboutTheFileWritten();
    void dialogsStartInTheFolderLastUsed();
    void exportSaysWhatTheFileCannotCarry_data();
    void exportSaysWhatTheFileCannotCarry();
    void cancelledDialogsChangeNothing();
    void fileHeaderShown_data();
    void fileHeaderShown();
    void unreadableHeader();
    void headerLinesByTheImportsRule_data();
    void headerLinesByTheImportsRule();
    void longValuesQuotedShort_data();
    void longValuesQuotedShort();
    void missingFileLeavesQuit();
    void changeStoresTheFileRate();
    void changeRefusedKeepsTheBox();
    void validateCutsAndChecksTheName();
    void terms();
};

// With only the base session there is nothing to export: only choosing a file and OK are offered.
// The header label's text colour is compared with a fixed RGB value.
void TestFrmExp::onlyTheBaseSession()
{
    TestEnv env;
    frmExp* f = showForm();
    QCOMPARE(child<QListWidget>(f, "lstExpSessionList")->count(), 0);
    QVERIFY(!enabled(f, "cmdExpExp"));
    QVERIFY(enabled(f, "cmdExpFile"));
    QVERIFY(!enabled(f, "cmdExpImp"));
    QVERIFY(!enabled(f, "cmdExpFX"));
    QVERIFY(enabled(f, "cmdExpOK"));
    QCOMPARE(child<QLabel>(f, "lblExpHeader")->palette().color(QPalette::WindowText), QColor(255, 255, 239));
}

void TestFrmExp::sessionsNewestFirst()
{
    TestEnv env;
    // An older public session, a private session owned by user 77, and a session whose name is
    // longer than 36 characters.
    QVERIFY(env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_TIMESTAMP, SE_UID) VALUES "
                     "(3, 'Older', '2004-01-01 10:00:00', NULL), (4, 'Private one', '2005-06-01 09:00:00', 77), "
                     "(5, 'A name longer than thirty-six characters', '2004-03-01 08:00:00', NULL)"));
    // Makes user 77 the current user, so the private session is listed.
    qorSession::gUserID = 77;
    frmExp* f = showForm();
    auto* list = child<QListWidget>(f, "lstExpSessionList");
    // Three entries: the base session is left out.
    QCOMPARE(list->count(), 3);
    // Every session the user may see but the base one (the private one is
    // the user's own), its time as every session list shows it.
    QCOMPARE(list->item(0)->text(),
             qorSession::SessionListText("Private one", qorSession::SessionTimeText("2005-06-01 09:00:00")));
    // The raw timestamp is not part of the entry. The time is formatted by SessionTimeText.
    QVERIFY(!list->item(0)->text().contains("2005-06-01"));
    // The rows come out by timestamp, newest first: 4 (2005-06), 5 (2004-03), 3 (2004-01). Each
    // row carries its session id under kSessionIdRole.
    QCOMPARE(list->item(0)->data(frmExp::kSessionIdRole).toInt(), 4);
    QCOMPARE(list->item(1)->data(frmExp::kSessionIdRole).toInt(), 5);
    // The 40-character name is cut to its first 36 characters ("…charac"), then followed by a tab
    // and the time.
    QCOMPARE(list->item(1)->text(), QStringLiteral("A name longer than thirty-six charac\t") +
                                        qorSession::SessionTimeText("2004-03-01 08:00:00"));
    QCOMPARE(list->item(2)->data(frmExp::kSessionIdRole).toInt(), 3);
    // The first row is current when the form opens, which is what enables Export.
    QCOMPARE(list->currentRow(), 0);
    QVERIFY(enabled(f, "cmdExpExp"));
    // What the user sees: every character of an entry, narrow or wide, a
    // digit or accented, takes the same width, whatever the font reports.
    const QFontMetricsF metrics(list->font());
    // The width of 'M' is the reference. The width > 0 check keeps qFuzzyCompare from comparing
    // against zero.
    const qreal width = metrics.horizontalAdvance(QLatin1Char('M'));
    QVERIFY(width > 0);
    // Narrow and wide letters, punctuation, digits and accented letters must all match 'M'. A
    // failure names the font family in use.
    for (const QChar c : QStringLiteral("iIl.:,'| WMm@_0189-éÉàçÖ"))
        QVERIFY2(qFuzzyCompare(metrics.horizontalAdvance(c), width),
                 qPrintable(QStringLiteral("'%1' is %2 wide, 'M' %3 (%4)")
                                .arg(c)
                                .arg(metrics.horizontalAdvance(c))
                                .arg(width)
                                .arg(QFontInfo(list->font()).family())));
}

void TestFrmExp::exportTheChosenSession()
{
    TestEnv env;
    loadSession(env);
    // A session dated 2099 sorts first, so the fixture's session is on the second row and has to
    // be chosen explicitly.
    QVERIFY(
        env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_TIMESTAMP) VALUES (6, 'Newer', '2099-01-01 00:00:00')"));
    frmExp* f = showForm();
    auto* list = child<QListWidget>(f, "lstExpSessionList");
    QCOMPARE(list->item(1)->data(frmExp::kSessionIdRole).toInt(), kSession);
    // Export takes the current row's session, not the first one.
    list->setCurrentRow(1);
    const QString path = env.dir() + QStringLiteral("/typed name.qor");
    // The answer the save dialog will give. The space in the name checks that the path is used
    // exactly as returned.
    env.ui.saveFileNames << path;
    click(f, "cmdExpExp");
    // The save dialog is the first thing the user sees, titled Export.
    QCOMPARE(env.ui.events.first().kind, QStringLiteral("GetSaveFileName"));
    QCOMPARE(env.ui.events.first().title, QStringLiteral("Export"));
    // A successful export closes the dialog.
    QVERIFY(!f->isVisible());
    // The written file is compared byte for byte with the golden export.
    QCOMPARE(readFile(path), readFile(QFINDTESTDATA("exchange/data/golden.qor")));
    // Where it went is said once done.
    QCOMPARE(env.ui.messages(), exportedFixture(path));
}

// A name without an extension gets ".qor", so that the import offers the
// file; a name with one is kept.
void TestFrmExp::exportAddsTheExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << "name"
                                  << "name.qor";
    QTest::newRow("ends with a dot") << "name."
                                     << "name.qor";
    QTest::newRow(".qor") << "name.qor"
                          << "name.qor";
    QTest::newRow("another extension") << "name.txt"
                                       << "name.txt";
    // A dot in a folder's name is not an extension: "dir.d/name" becomes "dir.d/name.qor".
    QTest::newRow("a dot in a folder only") << "dir.d/name"
                                            << "dir.d/name.qor";
}

void TestFrmExp::exportAddsTheExtension()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    TestEnv env;
    loadSession(env);
    // The folder has to exist for the "dir.d/name" row to be written at all.
    QVERIFY(QDir(env.dir()).mkpath("dir.d"));
    frmExp* f = showForm();
    env.ui.saveFileNames << QDir(env.dir()).filePath(typed);
    click(f, "cmdExpExp");
    const QString path = QDir(env.dir()).filePath(written);
    QCOMPARE(readFile(path), readFile(QFINDTESTDATA("exchange/data/golden.qor")));
    // When the extension was added, nothing was written under the typed name. A folder of that
    // name does not count as a written file.
    if (typed != written)
        QVERIFY(!QFile::exists(QDir(env.dir()).filePath(typed)) || QFileInfo(QDir(env.dir()).filePath(typed)).isDir());
    QCOMPARE(env.ui.messages(), exportedFixture(path));
    // The import dialog finds it again.
    env.ui.clear();
    f = showForm();
    env.ui.openFileNames << path;
    // Choosing the exported file raises no box and enables Import, so its header was read.
    click(f, "cmdExpFile");
    QCOMPARE(env.ui.count("MsgBox"), 0);
    QVERIFY(enabled(f, "cmdExpImp"));
}

// The dialog asked about the name typed; a file of the name with the
// extension added is replaced only when the user says so.
void TestFrmExp::exportAsksBeforeReplacingTheAddedName()
{
    TestEnv env;
    loadSession(env);
    const QString path = env.dir() + QStringLiteral("/name.qor");
    // A marker content shows whether the export overwrote the file.
    QVERIFY(writeFile(path, QStringLiteral("keep me")));
    frmExp* f = showForm();
    // The recording dialog returns the name without the extension, so any question about name.qor
    // must come from the form itself.
    env.ui.saveFileNames << env.dir() + QStringLiteral("/name");
    // No: the export is dropped and the file keeps its content.
    env.ui.yesNoAnswers << false;
    click(f, "cmdExpExp");
    // The question names the path with the extension added, in native separators.
    QCOMPARE(env.ui.questions(), TestEnv::messageTexts({1162}).replaceInStrings("%1", QDir::toNativeSeparators(path)));
    QCOMPARE(readFile(path), QByteArray("keep me"));
    // No box follows a refusal, so there is no "exported" message.
    QCOMPARE(env.ui.count("MsgBox"), 0);

    env.ui.clear();
    f = showForm();
    env.ui.saveFileNames << env.dir() + QStringLiteral("/name");
    env.ui.yesNoAnswers << true;
    // Yes this time: name.qor is replaced by the export.
    click(f, "cmdExpExp");
    QCOMPARE(readFile(path), readFile(QFINDTESTDATA("exchange/data/golden.qor")));
}

// With the platform's dialog: a name typed without the extension is asked
// about once, as the file that will be written.
void TestFrmExp::oneQuestionAboutTheFileWritten_data()
{
    QTest::addColumn<bool>("replace"); // the answer to the question
    QTest::newRow("replaced") << true;
    QTest::newRow("kept: the dialog again, then cancelled") << false;
}

// Both "dup" and "dup.qor" exist. The platform dialog could ask about the first while the form
// asks about the second; only one question, about dup.qor, may be asked in total.
void TestFrmExp::oneQuestionAboutTheFileWritten()
{
    QFETCH(bool, replace);
    TestEnv env;
    loadSession(env);
    const QString dup = env.dir() + QStringLiteral("/dup");
    QVERIFY(writeFile(dup, QStringLiteral("a file named dup")));
    QVERIFY(writeFile(dup + QStringLiteral(".qor"), QStringLiteral("an older export")));
    // Real dialogs for file names. The recording UI is put back once the click returns.
    RealFileDialogs ui(env.ui);
    qorUI::SetUserInteraction(&ui);
    QStringList dialogQuestions;
    int dialogs = 0;
    // Each real dialog runs its own event loop and blocks the click below, so a timer checks every
    // 10 ms for the active modal widget and answers it.
    QTimer driver;
    connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (dialog->property("shown").toInt() == dialogs + 1)
                return;
            dialog->setProperty("shown", ++dialogs);
            // Shown again after No: cancelled.
            if (dialogs > 1) {
                // Queued, so the reject runs after this slot has returned.
                QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
                return;
            }
            // The name typed, then Save (queued: the question that follows
            // must find this timer free).
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(dup);
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            if (QPushButton* save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr)
                QMetaObject::invokeMethod(save, &QAbstractButton::click, Qt::QueuedConnection);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // The file's name is the user's: shown as text.
            dialogQuestions << (box->textFormat() == Qt::PlainText ? box->text() : QStringLiteral("(markup)"));
            // Answers the replace question with the row's choice.
            box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
        }
    });
    // Started before the click, since the click only returns once every dialog has closed.
    driver.start(10);
    frmExp* f = showForm();
    // The same answer is queued for the recording UI too, should the question be routed there
    // instead of to a real box.
    env.ui.yesNoAnswers << replace;
    click(f, "cmdExpExp");
    driver.stop();
    qorUI::SetUserInteraction(&env.ui);
    // Questions answered in real boxes and recorded ones are counted together.
    const QStringList asked = dialogQuestions + env.ui.questions();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().contains(QStringLiteral("dup.qor")), qPrintable(asked.first()));
    // Replace: one dialog. No: the dialog is shown again and then cancelled, so two.
    QCOMPARE(dialogs, replace ? 1 : 2);
    QCOMPARE(readFile(dup + QStringLiteral(".qor")),
             replace ? readFile(QFINDTESTDATA("exchange/data/golden.qor")) : QByteArray("an older export"));
    // The file named "dup", without an extension, is never touched.
    QCOMPARE(readFile(dup), QByteArray("a file named dup"));
    // One "exported" message after a replace; none after a cancel.
    QCOMPARE(env.ui.messages().size(), replace ? 1 : 0);
}

// The export and import dialogs start where a session file was last written
// or read, or in the user's documents: never in the program's working folder.
void TestFrmExp::dialogsStartInTheFolderLastUsed()
{
    TestEnv env;
    loadSession(env);
    // Opens the form, then cancels both the export dialog and the import dialog, since no file
    // names are queued. It returns the folder each dialog started in, or the number of events when
    // that is not two, so a failed comparison shows what happened.
    auto startFolders = [&] {
        env.ui.clear();
        frmExp* f = showForm();
        click(f, "cmdExpExp"); // cancelled
        click(f, "cmdExpFile");
        if (env.ui.events.size() != 2)
            return QStringList{QStringLiteral("%1 events").arg(env.ui.events.size())};
        return QStringList{cleanDir(env.ui.events.at(0).properties.value("dir")),
                           cleanDir(env.ui.events.at(1).properties.value("dir"))};
    };
    // Nothing has been written or read yet, so both dialogs start in the documents folder.
    const QString documents = QDir::cleanPath(documentsFolder());
    QCOMPARE(startFolders(), (QStringList{documents, documents}));
    // A cancelled dialog leaves the folder as it was.
    QCOMPARE(startFolders(), (QStringList{documents, documents}));

    // An export: both dialogs start in its folder.
    const QString out = QDir::cleanPath(env.dir() + QStringLiteral("/out"));
    QVERIFY(QDir().mkpath(out));
    // An export into out/a.qor makes "out" the folder last used.
    env.ui.saveFileNames << out + QStringLiteral("/a.qor");
    click(showForm(), "cmdExpExp");
    QVERIFY(QFile::exists(out + QStringLiteral("/a.qor")));
    QCOMPARE(startFolders(), (QStringList{out, out}));

    // An import from another folder: both start there.
    const QString in = QDir::cleanPath(env.dir() + QStringLiteral("/in"));
    QVERIFY(QDir().mkpath(in));
    // A copy of that file in another folder is then chosen for import.
    QVERIFY(QFile::copy(out + QStringLiteral("/a.qor"), in + QStringLiteral("/b.qor")));
    env.ui.openFileNames << in + QStringLiteral("/b.qor");
    click(showForm(), "cmdExpFile");
    QCOMPARE(startFolders(), (QStringList{in, in}));

    // A folder removed since: the documents again.
    QVERIFY(QDir(in).removeRecursively());
    QCOMPARE(startFolders(), (QStringList{documents, documents}));
}

// The file carries eight columns of the simulation parameters: an export of
// a session that counts interurban in the access deficit says that the
// import will not have that choice.
void TestFrmExp::exportSaysWhatTheFileCannotCarry_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("message");
    // Rows: the fixture counts interurban in the deficit (message 1240), the flag is cleared
    // (message 1161), or there are no parameters at all (also 1161).
    QTest::newRow("interurban in the deficit") << QString() << 1240;
    QTest::newRow("interurban not in the deficit") << "UPDATE SIMULPARAMETERS SET SP_IntUrbInDeficit = 0" << 1161;
    QTest::newRow("no simulation parameters") << "DELETE FROM SIMULPARAMETERS" << 1161;
}

void TestFrmExp::exportSaysWhatTheFileCannotCarry()
{
    QFETCH(QString, setup);
    QFETCH(int, message);
    TestEnv env;
    loadSession(env);
    if (!setup.isEmpty())
        QVERIFY(env.exec(setup));
    frmExp* f = showForm();
    const QString path = env.dir() + QStringLiteral("/study.qor");
    env.ui.saveFileNames << path;
    click(f, "cmdExpExp");
    // The caption that message 1240 quotes is the translated term for the interurban option.
    const QString caption = qorTrans::GetTermValue(gTransConn, 1, QStringLiteral("lblCTIntUrbInDeficit"), 0);
    QCOMPARE(caption, QStringLiteral("Interurban counted in the access deficit"));
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({message})
                                    .replaceInStrings("%1", QDir::toNativeSeparators(path))
                                    .replaceInStrings("%2", caption));
    if (message == 1240)
        QVERIFY(env.ui.messages().first().contains(caption));
    // What the message says: the imported session does not count it.
    env.ui.clear();
    // The import returns the new session's id. A value above kSession means a new session was
    // created.
    const int copy = qorExport::ImportFile(path, QStringLiteral("Copy"));
    QVERIFY(copy > kSession);
    // COALESCE yields 0 when the copy has no parameter rows at all, so "no rows" and "flag off"
    // both pass.
    QCOMPARE(env.scalar("SELECT COALESCE(MAX(SP_IntUrbInDeficit), 0) FROM SIMULPARAMETERS WHERE SP_SESID = ?", {copy})
                 .toInt(),
             0);
}

// Neither dialog gets a file name, so both return as cancelled and the form stays exactly as it
// opened.
void TestFrmExp::cancelledDialogsChangeNothing()
{
    TestEnv env;
    loadSession(env);
    frmExp* f = showForm();
    click(f, "cmdExpExp"); // no file name: cancelled
    click(f, "cmdExpFile");
    QCOMPARE(env.ui.kinds(), (QStringList{"GetSaveFileName", "GetOpenFileName"}));
    QCOMPARE(env.ui.events.at(1).title, QStringLiteral("Import"));
    QVERIFY(f->isVisible());
    QVERIFY(enabled(f, "cmdExpExp"));
    QVERIFY(enabled(f, "cmdExpFile"));
    QVERIFY(!enabled(f, "cmdExpImp"));
    QVERIFY(text(f, "txtExpFile").isEmpty());
}

void TestFrmExp::fileHeaderShown_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("fileRate");
    QTest::addColumn<QString>("dbRate");
    QTest::addColumn<bool>("change");
    // The rate change is offered only in the first row: the file's rate is non-zero and differs
    // from the rate stored for country 12 in 2003.
    QTest::newRow("rates differ")
        << "SessionName:Study A\nCountryID:12\nCountryName:Aruba\nOperator:Op's\nYear:2003\nFXRate:1.5\n"
        << "Aruba"
        << "1.5"
        << "1.23450000" << true;
    QTest::newRow("rates equal")
        << "SessionName:Study A\nCountryID:12\nCountryName:Aruba\nOperator:Op's\nYear:2003\nFXRate:1.2345\n"
        << "Aruba"
        << "1.2345"
        << "1.23450000" << false;
    // Country 4242 has no stored rate: the field shows 1.00000000, the file's country name is
    // shown, and no change is offered.
    QTest::newRow("unknown country")
        << "SessionName:Study A\nCountryID:4242\nCountryName:Far Land\nOperator:Op's\nYear:2003\nFXRate:1.5\n"
        << "Far Land"
        << "1.5"
        << "1.00000000" << false;
    // A file rate of 0 offers no change, even though it differs from the stored rate.
    QTest::newRow("zero rate")
        << "SessionName:Study A\nCountryID:12\nCountryName:Aruba\nOperator:Op's\nYear:2003\nFXRate:0\n"
        << "Aruba"
        << "0"
        << "1.23450000" << false;
}

void TestFrmExp::fileHeaderShown()
{
    QFETCH(QString, header);
    QFETCH(QString, country);
    QFETCH(QString, fileRate);
    QFETCH(QString, dbRate);
    QFETCH(bool, change);
    TestEnv env;
    // The stored rate is shown with eight decimals: 1.2345 becomes "1.23450000".
    QVERIFY(env.exec("INSERT INTO FXRATE (FX_COUNTRY, FX_YEAR, FX_RATE) VALUES (12, 2003, 1.2345)"));
    const QString path = writeStudyFile(env, header);
    frmExp* f = showForm();
    env.ui.openFileNames << path;
    click(f, "cmdExpFile");
    QCOMPARE(text(f, "txtExpFile"), path);
    QCOMPARE(text(f, "txtExpSess"), QStringLiteral("Study A"));
    QCOMPARE(text(f, "txtExpCountry"), country);
    QCOMPARE(text(f, "txtExpOper"), QStringLiteral("Op's"));
    QCOMPARE(text(f, "txtExpYear"), QStringLiteral("2003"));
    QCOMPARE(text(f, "txtExpFXFile"), fileRate);
    QCOMPARE(text(f, "txtExpFXDB"), dbRate);
    // Once a file is chosen, export and choosing another file are switched off, and import is
    // switched on.
    QCOMPARE(enabled(f, "cmdExpFX"), change);
    QVERIFY(enabled(f, "cmdExpImp"));
    QVERIFY(enabled(f, "txtExpFXFile"));
    QVERIFY(!enabled(f, "cmdExpExp"));
    QVERIFY(!enabled(f, "cmdExpFile"));
    QCOMPARE(env.ui.count("MsgBox"), 0);
}

void TestFrmExp::unreadableHeader()
{
    TestEnv env;
    // The country id, the header's second line, is made non-numeric. The message quotes the value
    // and names that line.
    const QString path = writeStudyFile(env, QString(kHeader).replace("CountryID:12", "CountryID:twelve"));
    frmExp* f = showForm();
    env.ui.openFileNames << path;
    click(f, "cmdExpFile");
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1100}).replaceInStrings(
                                    "%1", "Line 2: the country id \"twelve\" is not a whole number."));
    QVERIFY(!enabled(f, "cmdExpImp"));
    QVERIFY(!enabled(f, "cmdExpFX"));
    // The log names the form's header reader as the place of the failure.
    QCOMPARE(env.errLogEntries().last().at(2), QStringLiteral("frmExp.ReadSession()"));
}

// The dialog reads the header as the import does: a long header line is
// shown whole and the file imports; a line too long for the import is
// refused by both with the same reason.
void TestFrmExp::headerLinesByTheImportsRule_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("reason"); // empty: accepted
    QTest::newRow("5000 characters") << 5000 << QString();
    QTest::newRow("4096 characters") << 4096 << QString();
    QTest::newRow("longer than a line can be")
        << (1 << 20) + 16 << QStringLiteral("Line 4: the line is longer than a line of this file can be.");
}

void TestFrmExp::headerLinesByTheImportsRule()
{
    QFETCH(int, length);
    QFETCH(QString, reason);
    TestEnv env;
    const QString name(length, QLatin1Char('o'));
    const QString path = writeStudyFile(env, QString(kHeader).replace("Operator:Op's", "Operator:" + name));
    frmExp* f = showForm();
    env.ui.openFileNames << path;
    click(f, "cmdExpFile");
    // Message 1100 with the reason filled in. It is built before the branch, since only the
    // refusing row uses it.
    const QString refused = TestEnv::messageTexts({1100}).first().replace("%1", reason);
    if (reason.isEmpty()) {
        QCOMPARE(env.ui.count("MsgBox"), 0);
        QCOMPARE(text(f, "txtExpOper"), name);
        QCOMPARE(text(f, "txtExpYear"), QStringLiteral("2003"));
        QVERIFY(enabled(f, "cmdExpImp"));
        // A header line that the dialog accepts also imports, returning a session id above 0.
        QVERIFY(qorExport::ImportFile(path, QStringLiteral("Imported")) > 0);
    } else {
        QCOMPARE(env.ui.messages(), QStringList{refused});
        QVERIFY(!enabled(f, "cmdExpImp"));
        env.ui.clear();
        // The import refuses the same line: it returns 0 and shows the very same message.
        QCOMPARE(qorExport::ImportFile(path, QStringLiteral("Imported")), 0);
        QCOMPARE(env.ui.messages(), QStringList{refused});
    }
}

void TestFrmExp::longValuesQuotedShort_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("record"); // a line after the session line
    QTest::addColumn<QString>("value");  // the value refused, as the file writes it
    QTest::addColumn<QString>("reason"); // in message 1100; %1: the value quoted
    // Each row's value is 900,000 characters, far longer than both the message's 256 and the log's
    // 65,536.
    const QString digits(900000, QLatin1Char('9'));
    QTest::newRow("a ticket duration of 900,000 digits")
        << kHeader << "XXQOR15,7,'Geneva'," + digits + ",'A','B','00:03:25',1,0,0)" << digits
        << "Line 8, XXQOR15 (TRAFFICTICKETS): value 3 (TT_DURATION) %1: not a number.";
    const QString letters(900000, QLatin1Char('O'));
    QTest::newRow("an operator of 900,000 letters, not quoted")
        << kHeader << "XXQOR10," + letters + ",0.1,0.2,1000,2000,0.3,0.4,3)" << letters
        << "Line 8, XXQOR10 (PRICESEVAL): value 1 (IPE_OPER) %1: a text must be quoted.";
    // The call time is quoted in the file, so the refused value includes its quotes and is 900,002
    // characters long.
    QTest::newRow("a call time of 900,000 characters")
        << kHeader << "XXQOR15,7,'Geneva',30,'A','B','" + digits + "',1,0,0)"
        << "'" + digits + "'"
        << "Line 8, XXQOR15 (TRAFFICTICKETS): value 6 (TT_TIME) %1: not a time.";
    // Header values leave the record empty: they are refused as soon as the file is chosen.
    QTest::newRow("a country id of 900,000 digits")
        << QString(kHeader).replace("CountryID:12", "CountryID:" + digits) << QString() << digits
        << "Line 2: the country id %1 is not a whole number.";
    QTest::newRow("a year of 900,000 digits") << QString(kHeader).replace("Year:2003", "Year:" + digits) << QString()
                                              << digits << "Line 5: the year %1 is not a year.";
    QTest::newRow("an exchange rate of 900,000 digits")
        << QString(kHeader).replace("FXRate:1.2345", "FXRate:" + digits) << QString() << digits
        << "Line 6: the exchange rate %1 is not a number.";
}

// A value of a file, of any length, is refused with a message that quotes its
// start and says how long it was; the log keeps its first 64 KiB.
void TestFrmExp::longValuesQuotedShort()
{
    QFETCH(QString, header);
    QFETCH(QString, record);
    QFETCH(QString, value);
    QFETCH(QString, reason);
    TestEnv env;
    const QString path = env.dir() + QStringLiteral("/long.qor");
    // The header, then the session line, then the row's record, which makes that record the file's
    // eighth line.
    QVERIFY(writeFile(path, header +
                                "XXQOR00XXDATENOW,'Study A',2,2003,'Op''s',12,1.2345,1,0,2,50,40,0,30,20,1,1,0)\n" +
                                (record.isEmpty() ? QString() : record + "\n")));
    // Taken before the attempt, so the final check shows that no session was added.
    const int sessions = env.count("T_SESSION");
    frmExp* f = showForm();
    env.ui.openFileNames << path;
    click(f, "cmdExpFile");
    // A value of the header is refused when the file is chosen, a value of a
    // record when it is imported.
    if (!record.isEmpty()) {
        QCOMPARE(env.ui.count("MsgBox"), 0);
        click(f, "cmdExpImp");
    }
    // How a long value is quoted. For example, kept = 256 of 900,000 digits gives the quoted first
    // 256 digits followed by "(the first 256 of 900000 characters)".
    auto quoted = [&](int kept) {
        return QStringLiteral("\"%1\" (the first %2 of %3 characters)")
            .arg(value.left(kept))
            .arg(kept)
            .arg(value.size());
    };
    const QString pattern = TestEnv::messageTexts({1100}).first();
    // The message quotes 256 characters, while the log quotes 65,536.
    QCOMPARE(env.ui.messages(),
             QStringList{QString(pattern).replace("%1", QString(reason).replace("%1", quoted(256)))});
    QVERIFY(env.ui.messages().first().size() < pattern.size() + 500);
    const QStringList entry = env.errLogEntries().last();
    QVERIFY2(entry.at(1) == QString(reason).replace("%1", quoted(65536)),
             qPrintable(entry.at(1).left(100) + "..." + entry.at(1).right(100)));
    QVERIFY(entry.at(1).size() <= 65536 + 200);
    // A header value is refused by the form's reader, a record value by ImportFile; the log names
    // whichever refused it.
    QCOMPARE(entry.at(2), record.isEmpty() ? QStringLiteral("frmExp.ReadSession()")
                                           : QStringLiteral("qorExport.ImportFile([string],[string])"));
    QCOMPARE(env.count("T_SESSION"), sessions);
}

void TestFrmExp::missingFileLeavesQuit()
{
    TestEnv env;
    loadSession(env);
    frmExp* f = showForm();
    env.ui.openFileNames << env.dir() + QStringLiteral("/nowhere.qor");
    click(f, "cmdExpFile");
    // A file that cannot be read leaves only OK enabled, and no box is shown.
    for (const char* name : {"cmdExpExp", "cmdExpFile", "cmdExpImp", "cmdExpFX"})
        QVERIFY2(!enabled(f, name), name);
    QVERIFY(enabled(f, "cmdExpOK"));
    click(f, "cmdExpOK");
    QVERIFY(!f->isVisible());
    QCOMPARE(env.ui.count("MsgBox"), 0);
}

void TestFrmExp::changeStoresTheFileRate()
{
    TestEnv env;
    QVERIFY(env.exec("INSERT INTO FXRATE (FX_COUNTRY, FX_YEAR, FX_RATE) VALUES (12, 2003, 1.2345)"));
    const QString path = writeStudyFile(env, QString(kHeader).replace("FXRate:1.2345", "FXRate:2.25"));
    frmExp* f = showForm();
    // The path is queued twice, but only one file dialog is opened below.
    env.ui.openFileNames << path << path;
    click(f, "cmdExpFile");
    QVERIFY(enabled(f, "cmdExpFX"));

    // No: the stored rate stays 1.2345 and the change is still offered.
    env.ui.yesNoAnswers << false;
    click(f, "cmdExpFX");
    QCOMPARE(env.ui.questions(), TestEnv::messageTexts({1086}));
    // The question's title is message 78342.
    QCOMPARE(env.ui.events.last().title, qorTrans::GetMessage(78342));
    QCOMPARE(env.scalar("SELECT FX_RATE FROM FXRATE WHERE FX_COUNTRY = 12 AND FX_YEAR = 2003").toDouble(), 1.2345);
    QVERIFY(enabled(f, "cmdExpFX"));

    env.ui.yesNoAnswers << true;
    click(f, "cmdExpFX");
    // Yes: the file's rate is stored, the main window refreshes its session information once, and
    // the stored-rate field shows the new value.
    QCOMPARE(env.scalar("SELECT FX_RATE FROM FXRATE WHERE FX_COUNTRY = 12 AND FX_YEAR = 2003").toDouble(), 2.25);
    QCOMPARE(env.ui.mainWindowCalls(), QStringList{"FillSessInfo"});
    QCOMPARE(text(f, "txtExpFXDB"), QStringLiteral("2.25"));
    QVERIFY(!enabled(f, "cmdExpFX"));
}

void TestFrmExp::changeRefusedKeepsTheBox()
{
    TestEnv env;
    // Year 0 is the case in which storing the rate is refused.
    const QString path = writeStudyFile(env, QString(kHeader).replace("Year:2003", "Year:0"));
    frmExp* f = showForm();
    env.ui.openFileNames << path;
    click(f, "cmdExpFile");
    QVERIFY(enabled(f, "cmdExpFX"));
    env.ui.yesNoAnswers << true;
    click(f, "cmdExpFX");
    // The store refused (no year): nothing claims it was stored.
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1030}));
    // The stored-rate field keeps 1.00000000 and the button stays enabled.
    QCOMPARE(text(f, "txtExpFXDB"), QStringLiteral("1.00000000"));
    QVERIFY(enabled(f, "cmdExpFX"));
    QCOMPARE(env.ui.mainWindowCalls(), QStringList());
    QCOMPARE(env.count("FXRATE"), 0);
}

void TestFrmExp::validateCutsAndChecksTheName()
{
    TestEnv env;
    QVERIFY(env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME) VALUES (3, 'Taken')"));
    const QString path = writeStudyFile(env, QString(kHeader).replace("Study A", "Twenty characters!!!"));
    frmExp* f = showForm();
    env.ui.openFileNames << path;
    click(f, "cmdExpFile");
    QCOMPARE(text(f, "txtExpSess"), QStringLiteral("Twenty characters!!!"));

    // A name in use (blanks around it do not make it another): message 1043,
    // the dialog stays with its values.
    auto* name = child<QLineEdit>(f, "txtExpSess");
    // The entered name differs from the stored "Taken" only in blanks and case, and is still
    // refused as a duplicate.
    name->setText(QStringLiteral("  taken "));
    click(f, "cmdExpImp");
    QCOMPARE(env.ui.messages(),
             TestEnv::messageTexts({1043}).replaceInStrings("%1", "taken").replaceInStrings("%2", "\n"));
    // The field is left trimmed.
    QCOMPARE(text(f, "txtExpSess"), QStringLiteral("taken"));
    QVERIFY(f->isVisible());
    QCOMPARE(text(f, "txtExpFile"), path);

    name->setText(QStringLiteral("Twenty characters!!!"));
    env.ui.clear();
    click(f, "cmdExpImp");
    // Import cuts the name to 15 characters: "Twenty characters!!!" (20) becomes "Twenty
    // characte".
    QCOMPARE(text(f, "txtExpSess"), QStringLiteral("Twenty characte"));
    QVERIFY(!f->isVisible());
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1099}));
    QCOMPARE(env.count("T_SESSION", "SE_NAME = 'Twenty characte'"), 1);
    // One NETWDISTRIB row belongs to the imported session.
    QCOMPARE(env.count("NETWDISTRIB"), 1);
}

void TestFrmExp::terms()
{
    TestEnv env;
    frmExp* f = showForm();
    // Checks the terms that the dialog's own controls display.
    TALVEN_VERIFY_FORM_TERMS(f);
    // The texts of the progress windows.
    loadSession(env);
    // Checks the terms shown while an export and then an import of the same file run.
    TALVEN_VERIFY_TERMS([&] {
        qorExport::ExportSession(env.dir() + QStringLiteral("/t.qor"), kSession);
        qorExport::ImportFile(env.dir() + QStringLiteral("/t.qor"), QStringLiteral("Terms"));
    });
}

// Creates the application object and runs every slot of TestFrmExp.
QTEST_MAIN(TestFrmExp)
#include "tst_frmExp.moc"
