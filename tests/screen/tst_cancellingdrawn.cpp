// A long command cancelled on a real screen, with a window manager: from the
// user's cancel (the Cancel button, Escape, the window's close button, each
// sent through the window system) to the end of the undoing, the progress
// window stays where it was, and the screen shows it drawn, saying that the
// command is being cancelled, without a Cancel button. The undoing holds the
// program, so what is not on the screen when it starts is not drawn before it
// ends. The screen is read back from the X server, from the start of the
// undoing to its end, and compared with what the window draws itself.
//
// Runs on a display of its own (scripts/with-window-manager.sh); skips
// without a display or without a window manager.

#include "DrawnText.h"
#include "QtUserInteraction.h"
#include "TestEnv.h"
#include "WindowSystem.h"
#include "qorSession.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QWindow>
#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>

using namespace qorSession;

namespace {

constexpr int kSource = 5;
// Enough that undoing half of a copy or a delete takes a while.
constexpr qint64 kTickets = 200000;
// Ceilings for a loaded machine, never an expected time: for the window
// system to bring the user's doing to the program, and for the screen to
// show what the program sent it.
constexpr int kCeilingMs = 60000;
constexpr int kScreenCeilingMs = 20000;

const QString kCancelling = QStringLiteral("Cancelling: undoing what was done...");

QProgressDialog* progressDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// How the user cancels, through the window system.
enum class Cancel { Button, Escape, CloseButton };

// What the screen showed of the progress window while the work was undone.
struct Seen {
    bool cancelReached = false; // the user's cancel stopped the work
    QRect beforeCancel;         // where the window was on the screen
    QRect whileUndoing;         // where it was once the work turned to undoing
    QStringList texts;          // the texts its label draws then
    bool cancelButton = true;   // a Cancel button was left
    bool drawnAtStart = false;  // the screen came to show the window as it draws itself
    bool drawnAtEnd = false;    // and still did when the undoing ended
    int framesDuring = 0;       // screens read while the undoing ran
    int framesOther = 0;        // of those, screens that showed something else
    QImage lastOther;           // the last such screen, to look at on failure
};

// Reads the screen over `rect` again and again from a thread of its own
// while the program undoes the work, and counts what differed from
// `expected`.
class Sampler {
public:
    Sampler(QRect rect, QImage expected, Seen& seen)
    {
        m_thread = std::thread([this, rect, expected, &seen] {
            WindowSystem x;
            while (!m_stop.load()) {
                const QImage shown = x.Grab(rect);
                ++seen.framesDuring;
                if (!SameImage(shown, expected)) {
                    ++seen.framesOther;
                    seen.lastOther = shown;
                }
            }
        });
    }
    ~Sampler()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The program's own progress window (QtUserInteraction); everything else
// goes to the recording seam. Once half the work is done, the work waits
// there, as it would at a long chunk, taking events as the window does,
// until the window is on the screen, the user cancelled and the cancel
// reached it. The screen is then watched from the moment the work says it
// is cancelling to the end of its progress.
class ScreenUI final : public ForwardingUI {
public:
    ScreenUI(RecordingUI& recording, Cancel how) : ForwardingUI(recording), m_how(how) {}

    Seen seen;

    void BeginProgress(const QString& title, const QString& text, qint64 maximum) override
    {
        m_window.BeginProgress(title, text, maximum);
    }
    void SetProgressMaximum(qint64 maximum) override
    {
        m_maximum = maximum;
        m_window.SetProgressMaximum(maximum);
    }
    bool StepProgress(qint64 value) override
    {
        if (m_userDone || m_maximum == 0 || value < m_maximum / 2)
            return m_window.StepProgress(value);
        m_userDone = true;
        return userCancels(value);
    }
    void SetProgressText(const QString& text) override
    {
        m_window.SetProgressText(text);
        undoingStarts();
    }
    void EndProgress() override
    {
        undoingEnds();
        m_window.EndProgress();
    }

private:
    // Lets the window take events, as at each step, until `done` or the
    // ceiling; false when the work was cancelled meanwhile.
    bool stepUntil(qint64 value, const std::function<bool()>& done, const QDeadlineTimer& ceiling)
    {
        while (!done() && !ceiling.hasExpired()) {
            if (!m_window.StepProgress(value))
                return false;
            QThread::msleep(5);
        }
        return true;
    }

    bool userCancels(qint64 value)
    {
        const QDeadlineTimer ceiling(kCeilingMs);
        // The window shown, mapped by the window manager and active.
        stepUntil(
            value,
            [] {
                QProgressDialog* d = progressDialog();
                return d && d->windowHandle() && d->windowHandle()->isExposed() && QApplication::activeWindow() == d;
            },
            ceiling);
        QProgressDialog* dialog = progressDialog();
        if (!dialog)
            return true; // never shown: the test fails on the work done
        seen.beforeCancel = m_x.ScreenRect(dialog);
        switch (m_how) {
        case Cancel::Button:
            if (auto* button = dialog->findChild<QPushButton*>())
                m_x.Click(m_x.OnScreen(button));
            break;
        case Cancel::Escape:
            m_x.Key(0xff1b);
            break;
        case Cancel::CloseButton:
            m_x.AskToClose(dialog);
            break;
        }
        seen.cancelReached = !stepUntil(
            value, [] { return false; }, ceiling);
        return !seen.cancelReached;
    }

    // The work turned to undoing, which holds the program: from here on no
    // event is taken, only the screen read.
    void undoingStarts()
    {
        QProgressDialog* dialog = progressDialog();
        if (!dialog)
            return;
        seen.whileUndoing = m_x.ScreenRect(dialog);
        seen.cancelButton = dialog->findChild<QPushButton*>() != nullptr;
        if (auto* label = dialog->findChild<QLabel*>())
            for (const DrawnText& t : DrawnTexts(label))
                seen.texts << t.text;
        m_expected = dialog->grab().toImage();
        // The X server handles what the program sent it in its own time.
        const QDeadlineTimer ceiling(kScreenCeilingMs);
        for (;;) {
            const QImage shown = m_x.Grab(seen.whileUndoing);
            seen.drawnAtStart = SameImage(shown, m_expected);
            if (seen.drawnAtStart)
                break;
            if (ceiling.hasExpired()) {
                seen.lastOther = shown;
                return;
            }
            QThread::msleep(10);
        }
        m_sampler = std::make_unique<Sampler>(seen.whileUndoing, m_expected, seen);
    }

    void undoingEnds()
    {
        if (!m_sampler)
            return;
        m_sampler.reset();
        const QImage shown = m_x.Grab(seen.whileUndoing);
        seen.drawnAtEnd = SameImage(shown, m_expected);
        if (!seen.drawnAtEnd)
            seen.lastOther = shown;
    }

    const Cancel m_how;
    QtUserInteraction m_window;
    WindowSystem m_x;
    qint64 m_maximum = 0;
    bool m_userDone = false;
    QImage m_expected;
    std::unique_ptr<Sampler> m_sampler;
};

// Keeps a screen that was not what the window draws, to look at.
QString keep(const QImage& image)
{
    if (image.isNull())
        return QStringLiteral("(no screen read)");
    const QString file =
        QDir::temp().filePath(QStringLiteral("tst_cancellingdrawn-%1-%2.png")
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_')));
    image.save(file);
    return file;
}

} // namespace

class TestCancellingDrawn : public QObject {
    Q_OBJECT
public:
    explicit TestCancellingDrawn(bool display) : m_display(display) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cancellingIsDrawnWhileUndoing_data();
    void cancellingIsDrawnWhileUndoing();

private:
    const bool m_display;
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<QWidget> m_main;
};

void TestCancellingDrawn::initTestCase()
{
    if (!m_display)
        QSKIP("No X display (run through scripts/with-window-manager.sh)");
    if (!WindowSystem().HasWindowManager())
        QSKIP("No window manager on this display");
    if (WindowSystem().Grab(QRect(0, 0, 1, 1)).isNull())
        QSKIP("The screen's pixels are of a format these tests do not read");

    m_env = std::make_unique<TestEnv>();
    QVERIFY(m_env->exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_TRAFFIC, SE_ACCOUNTANCY) VALUES (?, 'Big', 1, 2)",
                        {kSource}));
    QVERIFY(m_env->exec(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
        "INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID, TT_CURLOC, TT_DURATION, TT_CALLERLOC, TT_RECEIVLOC, "
        "TT_TIME, TT_SERVID, TT_CAP_CALLER, TT_CAP_CALLED) "
        "SELECT ?, 41, 'Capital', 7, 'L' || (i * 7919 % 97), 'R' || i, (i % 3600 + 1) / 86400.0, i % 16, i % 2, "
        "(i / 2) % 2 FROM n",
        {kTickets, kSource}));

    // The program's main window, which the progress window belongs to.
    m_main = std::make_unique<QLabel>(QStringLiteral("TALVEN"));
    m_main->resize(640, 480);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get(), kCeilingMs));
}

void TestCancellingDrawn::cleanupTestCase()
{
    m_main.reset();
    m_env.reset();
}

void TestCancellingDrawn::cancellingIsDrawnWhileUndoing_data()
{
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<Cancel>("how");
    QTest::newRow("Save As, the Cancel button") << true << Cancel::Button;
    QTest::newRow("Save As, Escape") << true << Cancel::Escape;
    QTest::newRow("Save As, the window's close button") << true << Cancel::CloseButton;
    QTest::newRow("Delete, the Cancel button") << false << Cancel::Button;
}

void TestCancellingDrawn::cancellingIsDrawnWhileUndoing()
{
    QFETCH(bool, saveAs);
    QFETCH(Cancel, how);
    TestEnv& env = *m_env;
    env.ui.clear();
    const auto sessions = env.rows("SELECT * FROM T_SESSION ORDER BY SE_ID");
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get(), kCeilingMs));

    ScreenUI screen(env.ui, how);
    qorUI::SetUserInteraction(&screen);
    gSessionID = kSource;
    gUserID = 1;
    gUserName = QStringLiteral("admin");
    if (saveAs) {
        env.ui.formHandlers["frmSaveAsSession"] = [](const QString&, const QVariantMap&) {
            gNewSessionName = QStringLiteral("Never");
            gNewSessionPrivate = false;
            return 1;
        };
        QCOMPARE(SaveAsSession(), -1);
    } else {
        QVERIFY(!DeleteSessioninDB(QString::number(kSource)));
    }
    qorUI::SetUserInteraction(&env.ui);
    const Seen& seen = screen.seen;

    // The cancel came through the window system and stopped the work,
    // which was undone whole, without a message or a log entry.
    QVERIFY(seen.cancelReached);
    QCOMPARE(env.count("TRAFFICTICKETS"), int(kTickets));
    QCOMPARE(env.rows("SELECT * FROM T_SESSION ORDER BY SE_ID"), sessions);
    QCOMPARE(env.ui.count("MsgBox"), 0);
    QVERIFY(env.errLogEntries().isEmpty());

    // The window said what the work does, and left nothing to cancel.
    QCOMPARE(seen.texts.join(QLatin1Char(' ')).simplified(), kCancelling);
    QVERIFY(!seen.cancelButton);

    // The screen showed it as the window draws it, from the start of the
    // undoing to its end, where it was when the user cancelled and as large:
    // the window manager would move or resize it only while the program
    // answers.
    QVERIFY2(seen.drawnAtStart, qPrintable("the screen never showed the window drawn: " + keep(seen.lastOther)));
    QVERIFY2(seen.framesOther == 0, qPrintable(QStringLiteral("%1 of %2 screens read while undoing showed something "
                                                              "else, the last: %3")
                                                   .arg(seen.framesOther)
                                                   .arg(seen.framesDuring)
                                                   .arg(keep(seen.lastOther))));
    QVERIFY2(seen.drawnAtEnd, qPrintable("the window was no longer drawn at the end: " + keep(seen.lastOther)));
    QVERIFY(!seen.beforeCancel.isEmpty());
    QCOMPARE(seen.whileUndoing, seen.beforeCancel);
    // The window is gone.
    QVERIFY(!progressDialog());
}

int main(int argc, char** argv)
{
    // The display of its own that scripts/with-window-manager.sh gives; with
    // none, the tests skip on a screen of no window system.
    const bool display = WindowSystem::Available();
    qputenv("QT_QPA_PLATFORM", display ? "xcb" : "offscreen");
    QApplication app(argc, argv);
    TestCancellingDrawn test(display);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_cancellingdrawn.moc"
