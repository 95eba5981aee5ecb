// Progress of long work: the Qt side shows a cancellable dialog and reports
// the cancel, which leaves the window where it is, as it is, until the work
// says what it does next (its undoing, painted at once, without a Cancel
// button, in the same window); it learns its size once begun; the recording
// side cancels at a scripted step; the scope always ends what it began.

#include "QtUserInteraction.h"
#include "TestEnv.h"
#include "qorUI.h"

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

namespace {

QProgressDialog* progressDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QProgressDialog*>(w))
            return d;
    return nullptr;
}

// Counts the events of one type a widget receives.
class EventCounter : public QObject {
public:
    EventCounter(QWidget* widget, QEvent::Type type) : m_widget(widget), m_type(type)
    {
        widget->installEventFilter(this);
    }
    ~EventCounter() override
    {
        if (m_widget)
            m_widget->removeEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == m_type ? 1 : 0;
        return false;
    }

private:
    QPointer<QWidget> m_widget;
    QEvent::Type m_type;
};

// How the user cancels.
enum class Cancel { Button, Escape, CloseButton };

} // namespace

class TestProgress : public QObject {
    Q_OBJECT
private slots:
    void cancelKeepsTheWindowForTheUndoing_data();
    void cancelKeepsTheWindowForTheUndoing();
    void sizeAndTextKnownOnlyOnceBegun();
    void recordedProgressCancelsAtItsStep();
    void scopeEndsOnEveryWayOut();
};

void TestProgress::cancelKeepsTheWindowForTheUndoing_data()
{
    QTest::addColumn<Cancel>("how");
    QTest::newRow("the Cancel button") << Cancel::Button;
    QTest::newRow("Escape") << Cancel::Escape;
    QTest::newRow("the window's close button") << Cancel::CloseButton;
}

void TestProgress::cancelKeepsTheWindowForTheUndoing()
{
    QFETCH(Cancel, how);
    QtUserInteraction qtUi;
    qtUi.BeginProgress("Import", "Reading tickets", qint64(5) << 32); // beyond int
    QVERIFY(qtUi.StepProgress(1));
    QProgressDialog* dialog = progressDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Import"));
    QCOMPARE(dialog->labelText(), QStringLiteral("Reading tickets"));
    QVERIFY(dialog->maximum() > 0);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    const QRect before = dialog->geometry();
    EventCounter hides(dialog, QEvent::Hide);

    auto* cancel = dialog->findChild<QPushButton*>();
    QVERIFY(cancel);
    switch (how) {
    case Cancel::Button:
        QTest::mouseClick(cancel, Qt::LeftButton);
        break;
    case Cancel::Escape:
        QTest::keyClick(dialog, Qt::Key_Escape);
        break;
    case Cancel::CloseButton:
        dialog->close();
        break;
    }
    QTest::qWait(60);
    QVERIFY(!qtUi.StepProgress(2));
    // The window stays where it is until the work says what it does next;
    // the cancel is taken: Cancel no longer answers.
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->geometry(), before);
    QCOMPARE(dialog->labelText(), QStringLiteral("Reading tickets"));
    QVERIFY(!cancel->isEnabled());

    // What the work does after the cancel shows in the same window, painted
    // before the call returns: no event loop runs while the work is undone.
    // Nothing is left to cancel: no Cancel button; the text takes its room,
    // whole, within the window's width.
    auto* label = dialog->findChild<QLabel*>();
    QVERIFY(label);
    EventCounter paints(label, QEvent::Paint);
    const QString undoing = QStringLiteral("Cancelling: undoing what was done, every ticket read so far...");
    QVERIFY(label->fontMetrics().horizontalAdvance(undoing) > label->width());
    qtUi.SetProgressText(undoing);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->geometry(), before);
    QCOMPARE(label->text(), undoing);
    QVERIFY(paints.count > 0);
    QVERIFY(!dialog->findChild<QPushButton*>());
    QVERIFY(label->geometry().bottom() < dialog->height());
    const int needed = label->heightForWidth(label->width()); // -1: the text on one line, cut
    QVERIFY2(needed > 0 && needed <= label->height(),
             qPrintable(QStringLiteral("%1 of %2").arg(needed).arg(label->height())));
    QVERIFY(!qtUi.StepProgress(3));
    QCOMPARE(hides.count, 0);

    qtUi.EndProgress();
    QVERIFY(!progressDialog());
    // Without progress, nothing is cancelled and a text goes nowhere.
    QVERIFY(qtUi.StepProgress(4));
    qtUi.SetProgressText("Nothing");
    qtUi.SetProgressMaximum(3);
}

void TestProgress::sizeAndTextKnownOnlyOnceBegun()
{
    QtUserInteraction qtUi;
    qtUi.BeginProgress("Copy", "Copying", 0);
    QProgressDialog* dialog = progressDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->maximum(), 0); // a busy bar until the size is known
    QVERIFY(qtUi.StepProgress(0));
    const qint64 maximum = qint64(5) << 32; // beyond int
    qtUi.SetProgressMaximum(maximum);
    QVERIFY(dialog->maximum() > 0);
    dialog->show();
    QTest::qWait(60);
    QVERIFY(qtUi.StepProgress(maximum / 2));
    QCOMPARE(dialog->value(), dialog->maximum() / 2);
    // A new text without a cancel keeps the Cancel button.
    qtUi.SetProgressText("Copying the tickets");
    QCOMPARE(dialog->labelText(), QStringLiteral("Copying the tickets"));
    QVERIFY(dialog->findChild<QPushButton*>());
    QVERIFY(qtUi.StepProgress(maximum / 2 + 1));
    qtUi.EndProgress();
    QVERIFY(!progressDialog());
}

void TestProgress::recordedProgressCancelsAtItsStep()
{
    TestEnv env(TestEnv::NoDatabase);
    env.ui.cancelAtStep = 3;
    qorUI::BeginProgress("T", "text", 10);
    QVERIFY(qorUI::StepProgress(1));
    QVERIFY(qorUI::StepProgress(2));
    QVERIFY(!qorUI::StepProgress(3));
    QVERIFY(!qorUI::StepProgress(4));
    qorUI::EndProgress();
    QCOMPARE(env.ui.progressSteps, (QList<qint64>{1, 2, 3, 4}));
    QCOMPARE(env.ui.kinds(), (QStringList{"BeginProgress", "EndProgress"}));
    QCOMPARE(env.ui.events.first().properties.value("maximum").toLongLong(), 10);
}

void TestProgress::scopeEndsOnEveryWayOut()
{
    TestEnv env(TestEnv::NoDatabase);
    auto work = [](int stopAt) {
        qorUI::ProgressScope progress("T", "text", 5);
        for (int i = 1; i <= 5; ++i)
            if (i == stopAt || !progress.Step(i))
                return false;
        return true;
    };
    QVERIFY(!work(2));
    QVERIFY(work(0));
    QCOMPARE(env.ui.count("BeginProgress"), 2);
    QCOMPARE(env.ui.count("EndProgress"), 2);
}

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
