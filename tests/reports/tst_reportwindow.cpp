// The report windows, opened by their launchers' names as the main window
// opens them: the launch decides whether anything shows, the preview has the
// report's caption and pages, Save as PDF writes the chosen file or tells
// why not, a cancel closes the preview, and every launch shows the session,
// language and rows of that moment.

#include "FilePermissions.h"
#include "FormDriver.h"
#include "PdfText.h"
#include "ReportStudy.h"
#include "TermCheck.h"

#include "ReportWindow.h"
#include "modUtility.h"
#include "qorModule_forms.h"
#include "qorReport.h"
#include "qorSettings.h"
#include "qorTrans.h"
#include "qorTransForms.h"
#include "reportForms.h"
#include "reportsMessages.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPrinter>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Shows the window modally by name, as the main window does, and runs
// `whileShown` on it once it is on screen; then closes it. A window still
// open after 30 s is closed and fails the test.
int showModally(const QString& name, const std::function<void(ReportWindow*)>& whileShown = {})
{
    // Opens the report forms through qorForms by launcher name, as the main window would, and
    // checks what they show, save and print. showModally makes a modal Show call: a zero-delay
    // timer runs the test's callback once the window is visible, and a 30-second guard closes any
    // window left open. The tests read the caption, the page count and the Save as PDF action,
    // answer the save dialog with file names queued in env.ui, and read the PDFs back through
    // PdfText. Refused prints are checked through the one message they raise and through
    // ReportWindow::WhyPrintDidNotStart. initTestCase registers the forms once for all slots.
    bool closedByGuard = false;
    QTimer script;
    script.setSingleShot(true);
    // The zero timer fires inside the modal loop of Show below, so the window is on screen when it
    // runs; a window refused at launch is never visible, and the callback is skipped.
    QObject::connect(&script, &QTimer::timeout, [&] {
        // QPointer turns null if the callback's actions delete the window, which the check before
        // close relies on.
        QPointer<ReportWindow> w = qobject_cast<ReportWindow*>(qorForms::Existing(name));
        if (!w || !w->isVisible())
            return;
        if (whileShown)
            whileShown(w);
        if (w)
            w->close();
    });
    QTimer guard;
    guard.setSingleShot(true);
    // The guard only closes the window and records closedByGuard; the failure is raised after Show
    // returns, outside the modal loop.
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* w = qorForms::Existing(name)) {
            closedByGuard = true;
            w->close();
        }
    });
    // Without a callback no script runs, so only the code under test or the guard can close the
    // window.
    if (whileShown)
        script.start(0);
    guard.start(30000);
    // Show blocks until the window closes, so both timers must be started before it.
    const int result = qorForms::Show(name, QString(), true, {});
    // A window refused at its launch is deleted later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (closedByGuard)
        QTest::qFail("the report window stayed open", __FILE__, __LINE__);
    return result;
}

QAction* savePdfAction(ReportWindow* w)
{
    // Save as PDF is found by its object name, so every test that saves depends on cmdRepSavePdf.
    return w->findChild<QAction*>(QStringLiteral("cmdRepSavePdf"));
}

} // namespace

// Each slot that shows a window builds its own TestEnv and study; initTestCase runs once before
// all of them.
class TestReportWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void registeredUnderEveryLauncherName();
    void openedByNameShowsAndSavesTheReport();
    void windowFitsTheScreen();
    void unwritableFileIsToldAndLeavesNothing();
    void refusedLaunchShowsNothing();
    void cancelClosesThePreview();
    void everyLaunchShowsItsMoment();
    void printThatCannotStartIsTold_data();
    void printThatCannotStartIsTold();
    void printerThatCannotStartIsNamed_data();
    void printerThatCannotStartIsNamed();
};

void TestReportWindow::initTestCase()
{
    // Runs once before every slot, so each launcher name is known to qorForms for the tests below.
    OfferReports();
    RegisterOffered();
}

void TestReportWindow::registeredUnderEveryLauncherName()
{
    TestEnv env;
    for (const QString& name : qorReport::Launchers()) {
        QVERIFY2(qorForms::IsRegistered(name), qPrintable(name));
        // The translation of forms leaves the window to itself.
        QWidget* w = qorForms::Form(name);
        // Each launcher name must yield a ReportWindow; the title set before TranslateForm must
        // survive it.
        QVERIFY(qobject_cast<ReportWindow*>(w));
        w->setWindowTitle(QStringLiteral("own"));
        qorTrans::TranslateForm(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("own"));
        TALVEN_VERIFY_FORM_TERMS(w);
        // Unloading each form keeps one launcher's window from being found by the next check or
        // test.
        qorForms::Unload(name);
    }
}

void TestReportWindow::openedByNameShowsAndSavesTheReport()
{
    TestEnv env;
    reportstudy::load(env, 300);
    const QString path = env.dir() + QStringLiteral("/tickets.pdf");
    // The queued path answers the save dialog that Save as PDF opens.
    env.ui.saveFileNames << path;
    int shownPages = 0;
    QString title;
    QString action;
    const int result = showModally(QStringLiteral("TicketReport"), [&](ReportWindow* w) {
        title = w->windowTitle();
        action = savePdfAction(w)->text();
        shownPages = w->findChild<QPrintPreviewWidget*>()->pageCount();
        // The preview widget and the window must agree on the page count, and the PDF checked
        // below must have the same count.
        QCOMPARE(w->PageCount(), shownPages);
        savePdfAction(w)->trigger();
        TALVEN_VERIFY_FORM_TERMS(w);
    });
    QCOMPARE(result, 0);
    QCOMPARE(title, QStringLiteral("List of Tickets"));
    QCOMPARE(action, QStringLiteral("Save as PDF..."));
    QVERIFY(shownPages > 1);
    // The file chosen in the save dialog holds the report, page for page.
    QCOMPARE(env.ui.count("GetSaveFileName"), 1);
    // The event for the save dialog is found through the index of its kind, and its title must be
    // Save as PDF.
    QCOMPARE(env.ui.events.at(env.ui.kinds().indexOf("GetSaveFileName")).title, QStringLiteral("Save as PDF"));
    QVERIFY(QFile::exists(path));
    QCOMPARE(PdfText::PageCount(path), shownPages);
    QVERIFY(PdfText::Layout(path, 1, 1).contains(QStringLiteral("List of tickets")));
    QCOMPARE(env.ui.messages(), QStringList());
    // The window is gone: the next showing makes a new one.
    QVERIFY(!qorForms::Existing(QStringLiteral("TicketReport")));
}

void TestReportWindow::windowFitsTheScreen()
{
    TestEnv env;
    reportstudy::load(env);
    QSize size;
    QSize room;
    showModally(QStringLiteral("CDReport"), [&](ReportWindow* w) {
        size = w->frameGeometry().size();
        room = w->screen()->availableGeometry().size();
    });
    // An empty available geometry would let any size pass, so it is ruled out first.
    QVERIFY(!room.isEmpty());
    QVERIFY2(size.width() <= room.width() && size.height() <= room.height(), qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                                                                            .arg(size.width())
                                                                                            .arg(size.height())
                                                                                            .arg(room.width())
                                                                                            .arg(room.height())));
}

void TestReportWindow::unwritableFileIsToldAndLeavesNothing()
{
    TestEnv env;
    reportstudy::load(env);
    // A folder that is a file cannot hold the report.
    QFile notAFolder(env.dir() + QStringLiteral("/plain"));
    QVERIFY(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    const QString path = env.dir() + QStringLiteral("/plain/unit.pdf");
    env.ui.saveFileNames << path;
    // The save fails because the path's parent is a plain file, and exactly one message must
    // follow.
    showModally(QStringLiteral("UnitCostsReport"), [&](ReportWindow* w) { savePdfAction(w)->trigger(); });
    QCOMPARE(env.ui.messages().size(), 1);
    // The expected text is the kPdfNotSaved template with %1 filled by the path and cut at %2,
    // since the cause that fills %2 is not compared.
    const QString expected = TestEnv::messageTexts({int(reportsMsg::kPdfNotSaved)})
                                 .value(0)
                                 .replace(QStringLiteral("%1"), path)
                                 .section(QStringLiteral("%2"), 0, 0);
    QVERIFY2(env.ui.messages().first().startsWith(expected), qPrintable(env.ui.messages().first()));
    QVERIFY(!QFile::exists(path));
    // No PDF may appear anywhere in the folder, not even a partial file next to the target.
    QCOMPARE(QDir(env.dir()).entryList({"*.pdf"}, QDir::Files), QStringList());

    // Cancelling the save dialog writes nothing and tells nothing.
    env.ui.clear();
    // The one queued file name was used by the first save, so this dialog gets none and acts as
    // cancelled.
    showModally(QStringLiteral("UnitCostsReport"), [&](ReportWindow* w) { savePdfAction(w)->trigger(); });
    QCOMPARE(env.ui.count("GetSaveFileName"), 1);
    QCOMPARE(env.ui.messages(), QStringList());
}

void TestReportWindow::refusedLaunchShowsNothing()
{
    TestEnv env;
    reportstudy::load(env);
    // With no traffic volumes the launch is refused: Show still returns 0, and only the kNoTraffic
    // message is shown.
    QVERIFY(env.exec("DELETE FROM TRAFFICVOLUME"));
    QCOMPARE(showModally(QStringLiteral("TrafficReport")), 0);
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({int(reportsMsg::kNoTraffic)}));
    QVERIFY(!qorForms::Existing(QStringLiteral("TrafficReport")));
    // No report window may stay visible among the top-level widgets, whatever name it was opened
    // under.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<ReportWindow*>(w) || !w->isVisible());
}

void TestReportWindow::cancelClosesThePreview()
{
    TestEnv env;
    reportstudy::load(env, 300);
    // The cancel answers the second progress step, so the steps recorded stop at 1 and 2.
    env.ui.cancelAtStep = 2;
    // Nothing closes the window but the cancel.
    QCOMPARE(showModally(QStringLiteral("TicketReport")), 0);
    QCOMPARE(env.ui.progressSteps, (QList<qint64>{1, 2}));
    // After the cancel the window is gone, so a later showing would make a new one.
    QVERIFY(!qorForms::Existing(QStringLiteral("TicketReport")));
    QCOMPARE(env.ui.messages(), QStringList());
}

void TestReportWindow::everyLaunchShowsItsMoment()
{
    TestEnv env;
    reportstudy::load(env);
    const QString first = env.dir() + QStringLiteral("/first.pdf");
    const QString second = env.dir() + QStringLiteral("/second.pdf");
    // Two names are queued, one for each save, and they are used in this order.
    env.ui.saveFileNames << first << second;
    const auto save = [](ReportWindow* w) { savePdfAction(w)->trigger(); };
    showModally(QStringLiteral("TrafficReport"), save);

    // Between the two: the session renamed, a volume changed, a second
    // language with a few texts translated.
    QVERIFY(env.exec("UPDATE T_SESSION SET SE_NAME = 'Renamed' WHERE SE_ID = 2"));
    QVERIFY(env.exec("UPDATE TRAFFICVOLUME SET TV_AMOUNT = 1234567 WHERE TV_SESID = 2 AND TV_SERVID = 1"));
    QVERIFY(env.exec("INSERT INTO LANG (LA_ID, LA_NAME) VALUES (2, 'Francais')"));
    QVERIFY(env.exec("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX, TE_COMMENT) "
                     "SELECT TE_ID, 2, TE_GUI, ' ', TE_INDEX, TE_COMMENT FROM TERM WHERE TE_LANGID = 1"));
    QVERIFY(env.exec("UPDATE TERM SET TE_TERM = 'Urbain' WHERE TE_LANGID = 2 AND TE_ID = 101"));
    QVERIFY(
        env.exec("UPDATE TERM SET TE_TERM = 'Volume de trafic' WHERE TE_LANGID = 2 AND TE_GUI = 'repTrafPHVolume'"));
    QVERIFY(env.exec("UPDATE TERM SET TE_TERM = 'Etude :' WHERE TE_LANGID = 2 AND TE_GUI = 'repHeaderSession'"));
    QVERIFY(
        env.exec("UPDATE TERM SET TE_TERM = 'Enregistrer en PDF...' WHERE TE_LANGID = 2 AND TE_GUI = 'repSavePdf'"));
    // Only the language id changes; the test does nothing else to reload names before the second
    // launch.
    qorModule::gLangID = 2;
    QString action;
    showModally(QStringLiteral("TrafficReport"), [&](ReportWindow* w) {
        action = savePdfAction(w)->text();
        save(w);
    });
    QCOMPARE(action, QStringLiteral("Enregistrer en PDF..."));

    const QString before = PdfText::Layout(first);
    QVERIFY(before.contains(QStringLiteral("Session: Golden")));
    // The first PDF shows Urban's volume with thousands separators.
    QVERIFY(PdfText::LineWith(before, QStringLiteral("Urban")).contains(QStringLiteral("420,000,000")));
    const QString after = PdfText::Layout(second);
    QVERIFY2(after.contains(QStringLiteral("Etude : Renamed")), qPrintable(after));
    QVERIFY(!after.contains(QStringLiteral("Golden")));
    QVERIFY(after.contains(QStringLiteral("Volume de trafic")));
    // The second PDF has the new volume 1234567 on the translated Urbain line.
    QVERIFY(PdfText::LineWith(after, QStringLiteral("Urbain")).contains(QStringLiteral("1,234,567")));
    // Texts not yet translated show in language 1.
    QVERIFY(after.contains(QStringLiteral("Method Name")));
    // Interurban keeps its language 1 name and its unchanged volume.
    QVERIFY(PdfText::LineWith(after, QStringLiteral("Interurban")).contains(QStringLiteral("150,000,000")));
}

void TestReportWindow::printThatCannotStartIsTold_data()
{
    // A print to a file that cannot be written: how the target is made in
    // the test's folder, the target's path there, and what the cause names.
    QTest::addColumn<QString>("made");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("cause");
    // made is a kind and a name split at the first blank. An empty made creates nothing, so the
    // target's folder does not exist.
    QTest::newRow("folder that is a file") << "file plain" << "plain/printed.pdf"
                                           << QStringList{"plain", "is a file, not a folder"};
    QTest::newRow("folder that does not exist") << "" << "gone/printed.pdf" << QStringList{"gone", "does not exist"};
    QTest::newRow("a folder") << "folder printed.pdf" << "printed.pdf" << QStringList{"printed.pdf", "is a folder"};
    // For the two read-only rows, the cause need only name the path.
    QTest::newRow("read-only file") << "read-only printed.pdf" << "printed.pdf" << QStringList{"printed.pdf"};
    QTest::newRow("read-only folder") << "read-only-folder shut" << "shut/printed.pdf" << QStringList{"shut"};
}

void TestReportWindow::printThatCannotStartIsTold()
{
    QFETCH(QString, made);
    QFETCH(QString, target);
    QFETCH(QStringList, cause);
    TestEnv env;
    reportstudy::load(env);
    const QString dir = env.dir() + QStringLiteral("/print");
    QVERIFY(QDir().mkpath(dir));
    // With an empty made, kind is empty and madePath is the print folder itself, so none of the
    // branches below makes anything.
    const QString kind = made.section(QLatin1Char(' '), 0, 0);
    const QString madePath = dir + QLatin1Char('/') + made.section(QLatin1Char(' '), 1);
    QByteArray kept;
    if (kind == QLatin1String("file") || kind == QLatin1String("read-only")) {
        QFile f(madePath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // kept holds the bytes written, so the end of the test can show that a read-only file was
        // left as it was.
        kept = QByteArrayLiteral("kept as it was");
        f.write(kept);
        f.close();
        if (kind == QLatin1String("read-only"))
            QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    } else if (kind == QLatin1String("folder") || kind == QLatin1String("read-only-folder")) {
        QVERIFY(QDir().mkpath(madePath));
        if (kind == QLatin1String("read-only-folder"))
            QVERIFY(QFile::setPermissions(madePath, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    const QString path = dir + QLatin1Char('/') + target;
    {
        FilePermissionsApply permissions;
        if (kind == QLatin1String("read-only"))
            QVERIFY(FilePermissionsApply::CannotWrite(path));
        showModally(QStringLiteral("UnitCostsReport"), [&](ReportWindow* w) {
            // env.ui is cleared inside the callback, so only the messages of this print are
            // counted.
            env.ui.clear();
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            // Emitting paintRequested hands the window a PDF printer aimed at the target, as a
            // print would, without any dialog.
            emit w->paintRequested(&printer);
        });
    }
    // Owner write access to the folder is given back once the window has closed.
    if (kind == QLatin1String("read-only-folder"))
        QFile::setPermissions(madePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // One message: the print to a file, the file named, and why.
    const QStringList messages = env.ui.messages();
    QCOMPARE(messages.size(), 1);
    const QString shown = messages.first();
    const QString text = TestEnv::messageTexts({int(reportsMsg::kPrintToFileNotStarted)}).value(0);
    // The template must name the file at %1 before the cause at %2.
    const qsizetype file = text.indexOf(QStringLiteral("%1")), why = text.indexOf(QStringLiteral("%2"));
    QVERIFY(file >= 0 && why > file);
    // The fixed parts of the template are escaped literally, %1 must be the target in native
    // separators, and %2 is captured as the cause.
    const QString pattern = QRegularExpression::escape(text.left(file)) +
                            QRegularExpression::escape(QDir::toNativeSeparators(path)) +
                            QRegularExpression::escape(text.mid(file + 2, why - file - 2)) + QStringLiteral("(.+)") +
                            QRegularExpression::escape(text.mid(why + 2));
    const QRegularExpressionMatch m = QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$')).match(shown);
    QVERIFY2(m.hasMatch(), qPrintable(shown));
    // A file is called a file.
    QVERIFY2(shown.contains(QStringLiteral("file")) && !shown.contains(QStringLiteral("printer")), qPrintable(shown));
    // Each expected cause word must appear in the captured cause, not just anywhere in the
    // message.
    for (const QString& c : cause)
        QVERIFY2(m.captured(1).contains(c), qPrintable(shown));
    // Nothing written.
    if (kept.isEmpty()) {
        QVERIFY(!QFileInfo(path).isFile());
    } else if (kind == QLatin1String("read-only")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), kept);
    }
}

void TestReportWindow::printerThatCannotStartIsNamed_data()
{
    // A print to a printer that did not start, without printing anything:
    // the printer named, the printers the machine has, and what is told.
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QStringList>("printers");
    QTest::addColumn<int>("message");
    QTest::addColumn<QStringList>("told");
    // An empty printer name gives kNoPrinter whether or not the machine has printers; a named
    // printer, present or not, gives kPrintNotStarted.
    QTest::newRow("no printer set up") << "" << QStringList() << int(reportsMsg::kNoPrinter)
                                       << QStringList{"no printer"};
    QTest::newRow("none chosen") << "" << QStringList{"Office"} << int(reportsMsg::kNoPrinter)
                                 << QStringList{"no printer"};
    QTest::newRow("printer gone") << "Basement" << QStringList{"Office"} << int(reportsMsg::kPrintNotStarted)
                                  << QStringList{"Basement", "no printer"};
    QTest::newRow("printer refused") << "Office" << QStringList{"Office", "Hall"} << int(reportsMsg::kPrintNotStarted)
                                     << QStringList{"Office"};
}

void TestReportWindow::printerThatCannotStartIsNamed()
{
    QFETCH(QString, printer);
    QFETCH(QStringList, printers);
    QFETCH(int, message);
    QFETCH(QStringList, told);
    TestEnv env;
    // The empty first argument leaves no output file, so the refusal must speak of printers only;
    // no window is shown.
    const ReportWindow::Refusal r = ReportWindow::WhyPrintDidNotStart(QString(), printer, printers);
    QCOMPARE(int(r.message), message);
    // The template of r.message is filled with r.values to get the text a user reads.
    const QString shown = modUtility::FillPlaceholders(qorTrans::GetMessage(r.message), r.values);
    for (const QString& t : told)
        QVERIFY2(shown.contains(t), qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral("file")), qPrintable(shown));
    // An empty quoted pair in the text would mean a blank name was filled in.
    QVERIFY2(!shown.contains(QStringLiteral("\"\"")), qPrintable(shown));
    // A printer's message gives a cause, not only the printer's name.
    if (r.message == reportsMsg::kPrintNotStarted)
        QVERIFY2(r.values.size() == 2 && !r.values.at(1).trimmed().isEmpty(), qPrintable(shown));
}

// QTEST_MAIN builds the QApplication that the windows need and runs every private slot in order.
QTEST_MAIN(TestReportWindow)
#include "tst_reportwindow.moc"
