// Progress of long work: the Qt side shows a cancellable dialog and reports
// the cancel; the recording side cancels at a scripted step; the scope always
// ends what it began.

#include "QtUserInteraction.h"
#include "TestEnv.h"
#include "qorUI.h"

#include <QApplication>
#include <QProgressDialog>
#include <QtTest>

class TestProgress : public QObject {
    Q_OBJECT
private slots:
    void cancelInTheDialogStopsTheWork();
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
