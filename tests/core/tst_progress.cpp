// Progress of long work: the Qt side shows a cancellable dialog and reports
// the cancel, learns its size once begun, and shows a new text painted at
// once, after a cancel too; the recording side cancels at a scripted step;
// the scope always ends what it began.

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

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

} // namespace

class TestProgress : public QObject {
    Q_OBJECT
private slots:
    void cancelInTheDialogStopsTheWork();
    void sizeKnownOnlyOnceBegun();
    void newTextPaintedAtOnceAfterACancel();
    void recordedProgressCancelsAtItsStep();
    void scopeEndsOnEveryWayOut();
};

void TestProgress::cancelInTheDialogStopsTheWork()
{
    QtUserInteraction qtUi;
    qtUi.BeginProgress("Import", "Reading tickets", qint64(5) << 32); // beyond int
    QVERIFY(qtUi.StepProgress(1));
    QProgressDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QProgressDialog*>(w))
            dialog = d;
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Import"));
    QCOMPARE(dialog->labelText(), QStringLiteral("Reading tickets"));
    QVERIFY(dialog->maximum() > 0);
    dialog->cancel();
    QTest::qWait(60);
    QVERIFY(!qtUi.StepProgress(2));
    qtUi.EndProgress();
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QProgressDialog*>(w));
    // Without progress, nothing is cancelled.
    QVERIFY(qtUi.StepProgress(3));
}

void TestProgress::sizeKnownOnlyOnceBegun()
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
    qtUi.EndProgress();
    QVERIFY(!progressDialog());
}

void TestProgress::newTextPaintedAtOnceAfterACancel()
{
    QtUserInteraction qtUi;
    qtUi.BeginProgress("Delete", "Deleting", 10);
    QProgressDialog* dialog = progressDialog();
    QVERIFY(dialog);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QPushButton* cancel = dialog->findChild<QPushButton*>();
    QVERIFY(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTest::qWait(60);
    QVERIFY(!qtUi.StepProgress(3));

    // What the work does after the cancel shows in the window, painted
    // before the call returns: no event loop runs while the work is undone.
    auto* label = dialog->findChild<QLabel*>();
    QVERIFY(label);
    PaintCounter painted;
    label->installEventFilter(&painted);
    qtUi.SetProgressText("Undoing");
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->labelText(), QStringLiteral("Undoing"));
    QVERIFY(painted.paints > 0);
    // Nothing is left to cancel: no Cancel button.
    QVERIFY(!dialog->findChild<QPushButton*>());
    label->removeEventFilter(&painted);
    qtUi.EndProgress();
    QVERIFY(!progressDialog());
    // Without progress, a text goes nowhere.
    qtUi.SetProgressText("Nothing");
    qtUi.SetProgressMaximum(3);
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
