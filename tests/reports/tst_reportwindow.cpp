// The report windows, opened by their launchers' names as the main window
// opens them: the launch decides whether anything shows, the preview has the
// report's caption and pages, Save as PDF writes the chosen file or tells
// why not, a cancel closes the preview, and every launch shows the session,
// language and rows of that moment.

#include "FormDriver.h"
#include "PdfText.h"
#include "ReportStudy.h"
#include "TermCheck.h"

#include "ReportWindow.h"
#include "qorModule_forms.h"
#include "qorReport.h"
#include "qorSettings.h"
#include "qorTransForms.h"
#include "reportForms.h"
#include "reportsMessages.h"

#include <QAction>
#include <QApplication>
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
    bool closedByGuard = false;
    QTimer script;
    script.setSingleShot(true);
    QObject::connect(&script, &QTimer::timeout, [&] {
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
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* w = qorForms::Existing(name)) {
            closedByGuard = true;
            w->close();
        }
    });
    if (whileShown)
        script.start(0);
    guard.start(30000);
    const int result = qorForms::Show(name, QString(), true, {});
    // A window refused at its launch is deleted later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (closedByGuard)
        QTest::qFail("the report window stayed open", __FILE__, __LINE__);
    return result;
}

QAction* savePdfAction(ReportWindow* w)
{
    return w->findChild<QAction*>(QStringLiteral("cmdRepSavePdf"));
}

} // namespace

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
    void printThatCannotStartIsTold();
};

void TestReportWindow::initTestCase()
{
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
        QVERIFY(qobject_cast<ReportWindow*>(w));
        w->setWindowTitle(QStringLiteral("own"));
        qorTrans::TranslateForm(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("own"));
        TALVEN_VERIFY_FORM_TERMS(w);
        qorForms::Unload(name);
    }
}

void TestReportWindow::openedByNameShowsAndSavesTheReport()
{
    TestEnv env;
    reportstudy::load(env, 300);
    const QString path = env.dir() + QStringLiteral("/tickets.pdf");
    env.ui.saveFileNames << path;
    int shownPages = 0;
    QString title;
    QString action;
    const int result = showModally(QStringLiteral("TicketReport"), [&](ReportWindow* w) {
        title = w->windowTitle();
        action = savePdfAction(w)->text();
        shownPages = w->findChild<QPrintPreviewWidget*>()->pageCount();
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
    showModally(QStringLiteral("UnitCostsReport"), [&](ReportWindow* w) { savePdfAction(w)->trigger(); });
    QCOMPARE(env.ui.messages().size(), 1);
    const QString expected = TestEnv::messageTexts({int(reportsMsg::kPdfNotSaved)})
                                 .value(0)
                                 .replace(QStringLiteral("%1"), path)
                                 .section(QStringLiteral("%2"), 0, 0);
    QVERIFY2(env.ui.messages().first().startsWith(expected), qPrintable(env.ui.messages().first()));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(env.dir()).entryList({"*.pdf"}, QDir::Files), QStringList());

    // Cancelling the save dialog writes nothing and tells nothing.
    env.ui.clear();
    showModally(QStringLiteral("UnitCostsReport"), [&](ReportWindow* w) { savePdfAction(w)->trigger(); });
    QCOMPARE(env.ui.count("GetSaveFileName"), 1);
    QCOMPARE(env.ui.messages(), QStringList());
}

void TestReportWindow::refusedLaunchShowsNothing()
{
    TestEnv env;
    reportstudy::load(env);
    QVERIFY(env.exec("DELETE FROM TRAFFICVOLUME"));
    QCOMPARE(showModally(QStringLiteral("TrafficReport")), 0);
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({int(reportsMsg::kNoTraffic)}));
    QVERIFY(!qorForms::Existing(QStringLiteral("TrafficReport")));
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<ReportWindow*>(w) || !w->isVisible());
}

void TestReportWindow::cancelClosesThePreview()
{
    TestEnv env;
    reportstudy::load(env, 300);
    env.ui.cancelAtStep = 2;
    // Nothing closes the window but the cancel.
    QCOMPARE(showModally(QStringLiteral("TicketReport")), 0);
    QCOMPARE(env.ui.progressSteps, (QList<qint64>{1, 2}));
    QVERIFY(!qorForms::Existing(QStringLiteral("TicketReport")));
    QCOMPARE(env.ui.messages(), QStringList());
}

void TestReportWindow::everyLaunchShowsItsMoment()
{
    TestEnv env;
    reportstudy::load(env);
    const QString first = env.dir() + QStringLiteral("/first.pdf");
    const QString second = env.dir() + QStringLiteral("/second.pdf");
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
    qorModule::gLangID = 2;
    QString action;
    showModally(QStringLiteral("TrafficReport"), [&](ReportWindow* w) {
        action = savePdfAction(w)->text();
        save(w);
    });
    QCOMPARE(action, QStringLiteral("Enregistrer en PDF..."));

    const QString before = PdfText::Layout(first);
    QVERIFY(before.contains(QStringLiteral("Session: Golden")));
    QVERIFY(PdfText::LineWith(before, QStringLiteral("Urban")).contains(QStringLiteral("420,000,000")));
    const QString after = PdfText::Layout(second);
    QVERIFY2(after.contains(QStringLiteral("Etude : Renamed")), qPrintable(after));
    QVERIFY(!after.contains(QStringLiteral("Golden")));
    QVERIFY(after.contains(QStringLiteral("Volume de trafic")));
    QVERIFY(PdfText::LineWith(after, QStringLiteral("Urbain")).contains(QStringLiteral("1,234,567")));
    // Texts not yet translated show in language 1.
    QVERIFY(after.contains(QStringLiteral("Method Name")));
    QVERIFY(PdfText::LineWith(after, QStringLiteral("Interurban")).contains(QStringLiteral("150,000,000")));
}

void TestReportWindow::printThatCannotStartIsTold()
{
    TestEnv env;
    reportstudy::load(env);
    // A printer that prints to a file in a folder that is a file: it does
    // not start.
    QFile notAFolder(env.dir() + QStringLiteral("/plain"));
    QVERIFY(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    const QString path = env.dir() + QStringLiteral("/plain/printed.pdf");
    showModally(QStringLiteral("UnitCostsReport"), [&](ReportWindow* w) {
        env.ui.clear();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        emit w->paintRequested(&printer);
    });
    const QString expected = TestEnv::messageTexts({int(reportsMsg::kPrintNotStarted)})
                                 .value(0)
                                 .replace(QStringLiteral("%1"), QDir::toNativeSeparators(path));
    QCOMPARE(env.ui.messages(), QStringList{expected});
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TestReportWindow)
#include "tst_reportwindow.moc"
