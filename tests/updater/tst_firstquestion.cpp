// TALVENUpdate's first question, whether to start TALVEN so that the sessions
// can be exported first: Yes starts TALVEN and changes nothing, No updates,
// and the question closed (Escape, its close button) does nothing at all and
// ends with status 1. Answered through the scripted seam, then in the real
// question box of the whole program.

#include "QtUserInteraction.h"
#include "Showcondition.h"
#include "UpdaterFixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>
#include <QtTest>

using basUpdate::Outcome;
namespace T = basUpdate::texts;

namespace {

// What the run left: TALVEN started or not, the installation updated or as
// it was before.
template <class Snapshot>
void checkAfter(UpdaterFixture& fx, const Snapshot& before, bool started, bool updated)
{
    QCOMPARE(fx.launcher.programs, started ? QStringList{fx.inst + QStringLiteral("/talven")} : QStringList());
    if (updated) {
        QCOMPARE(fx.tree(), fx.expectedUpdatedTree(before));
        QCOMPARE(fx.settings(), UpdaterFixture::expectedUpdatedSettings(before));
    } else {
        QCOMPARE(fx.tree(), before.tree);
        QCOMPARE(fx.settings(), before.settings);
    }
}

} // namespace

class TestFirstQuestion : public QObject {
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void realBox_data();
    void realBox();
};

void TestFirstQuestion::answers_data()
{
    QTest::addColumn<QString>("answer"); // "yes", "no", or "closed" (Escape, the close button)
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("updated");

    QTest::newRow("yes") << "yes" << int(Outcome::Started) << 0 << true << false;
    QTest::newRow("no") << "no" << int(Outcome::Updated) << 0 << false << true;
    QTest::newRow("closed") << "closed" << int(Outcome::Closed) << 1 << false << false;
}

void TestFirstQuestion::answers()
{
    QFETCH(QString, answer);
    QFETCH(int, outcome);
    QFETCH(int, exitCode);
    QFETCH(bool, started);
    QFETCH(bool, updated);

    UpdaterFixture fx;
    const auto before = fx.snapshot();
    if (answer == QLatin1String("closed"))
        fx.env.ui.closeNextQuestion = true;
    else
        fx.env.ui.yesNoAnswers << (answer == QLatin1String("yes"));

    const basUpdate::Result r = basUpdate::Run(fx.environment());
    QCOMPARE(int(r.outcome), outcome);
    QCOMPARE(r.exitCode, exitCode);
    // The question is the only thing shown, and it is one that can be closed.
    QCOMPARE(fx.env.ui.kinds(), QStringList{QStringLiteral("AskYesNo")});
    QCOMPARE(fx.env.ui.events.first().text, QString::fromUtf8(T::kExportFirst));
    QCOMPARE(fx.env.ui.events.first().title, QString::fromUtf8(T::kExportFirstTitle));
    QCOMPARE(fx.env.ui.events.first().properties.value(QStringLiteral("closable")), QVariant(true));
    checkAfter(fx, before, started, updated);
}

void TestFirstQuestion::realBox_data()
{
    QTest::addColumn<QString>("action"); // "Yes", "No", "Escape", "close button"
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("updated"); // and the form shown

    QTest::newRow("Yes") << "Yes" << 0 << true << false;
    QTest::newRow("No") << "No" << 0 << false << true;
    QTest::newRow("Escape") << "Escape" << 1 << false << false;
    QTest::newRow("close button") << "close button" << 1 << false << false;
}

void TestFirstQuestion::realBox()
{
    QFETCH(QString, action);
    QFETCH(int, status);
    QFETCH(bool, started);
    QFETCH(bool, updated);

    UpdaterFixture fx;
    const auto before = fx.snapshot();
    QtUserInteraction real;
    qorUI::SetUserInteraction(&real);
    const auto restore = qScopeGuard([&] { qorUI::SetUserInteraction(&fx.env.ui); });

    // The question is found among the top-level windows once it is up and
    // answered; the form, once shown after it, ends the program.
    QString question;
    bool formShown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("Showcondition") && w->isVisible()) {
                formShown = true;
                poll.stop();
                QCoreApplication::exit(0);
                return;
            }
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible() || !question.isEmpty())
                continue;
            question = box->text();
            if (action == QLatin1String("Yes"))
                QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
            else if (action == QLatin1String("No"))
                QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
            else if (action == QLatin1String("Escape"))
                QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
            else
                box->windowHandle()->close(); // as the window system closes it
            return;
        }
    });
    poll.start(10);

    QCOMPARE(basUpdate::RunUpdater(fx.environment()), status);
    QCOMPARE(question, QString::fromUtf8(T::kExportFirst));
    QCOMPARE(formShown, updated);
    checkAfter(fx, before, started, updated);
}

QTEST_MAIN(TestFirstQuestion)
#include "tst_firstquestion.moc"
