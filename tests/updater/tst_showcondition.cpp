// Showcondition, headless: its design texts, its texts after an update, and
// Finish ending the program; the whole program run with an update that goes
// through.

#include "Showcondition.h"
#include "UpdaterFixture.h"
#include "TermCheck.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

class TestShowcondition : public QObject {
    Q_OBJECT
private slots:
    void designTexts();
    void finishEndsTheProgram();
    void programShowsTheFormUntilFinish();
    void programWithoutUpdateShowsNoForm();
    void longPathsKeepTheFormOnScreen();
};

void TestShowcondition::designTexts()
{
    TestEnv env(TestEnv::NoDatabase);
    Showcondition form;
    QCOMPARE(form.objectName(), QStringLiteral("Showcondition"));
    QCOMPARE(form.windowTitle(), QStringLiteral("TALVEN Service Pack 1"));
    auto* label = form.findChild<QLabel*>(QStringLiteral("Label1"));
    auto* finish = form.findChild<QPushButton*>(QStringLiteral("Command1"));
    QVERIFY(label && finish);
    QCOMPARE(label->text(), QStringLiteral("TALVEN SP1 installation completed."));
    QCOMPARE(finish->text(), QStringLiteral("Finish"));

    form.ShowUpdated();
    QCOMPARE(form.windowTitle(), QStringLiteral("TALVEN SP2"));
    QCOMPARE(label->text(), QStringLiteral("TALVEN is now updated with Service Pack 2"));
    QCOMPARE(finish->text(), QStringLiteral("Finish"));
    // The updater has no database: its form is never translated from the
    // term table, so it looks up no text there.
    QCOMPARE(TermCheck::LookedUpKeys([&] { form.show(); }), QStringList());
}

void TestShowcondition::finishEndsTheProgram()
{
    TestEnv env(TestEnv::NoDatabase);
    Showcondition form;
    form.ShowUpdated();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    QCOMPARE(env.ui.kinds(), QStringList{QStringLiteral("EndProgram")});
    QCOMPARE(env.ui.events.first().text, QStringLiteral("0"));
    QVERIFY(!form.isVisible());
}

void TestShowcondition::programShowsTheFormUntilFinish()
{
    UpdaterFixture fx;
    fx.env.ui.yesNoAnswers << false;
    QString caption;
    QString label;
    QString where = QStringLiteral("<no label>");
    // Once the event loop runs, the form is up: read it and press Finish.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("Showcondition") && w->isVisible()) {
                caption = w->windowTitle();
                label = w->findChild<QLabel*>(QStringLiteral("Label1"))->text();
                if (auto* databases = w->findChild<QLabel*>(QStringLiteral("Label2")); databases && databases->isVisible())
                    where = databases->text();
                QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
            }
        }
    });
    const int status = basUpdate::RunUpdater(fx.environment());
    QCOMPARE(status, 0);
    QCOMPARE(caption, QStringLiteral("TALVEN SP2"));
    QCOMPARE(label, QStringLiteral("TALVEN is now updated with Service Pack 2"));
    // Where TALVEN's database is now, and where the one it replaced is kept.
    QCOMPARE(where, QStringLiteral("TALVEN's new database:\n%1\n\nThe database it replaces is kept as:\n%2")
                        .arg(QDir::toNativeSeparators(fx.database()),
                             QDir::toNativeSeparators(fx.databaseFolder + QLatin1Char('/') +
                                                      UpdaterFixture::BackupName())));
    QCOMPARE(fx.marker(), QStringLiteral("TALVEN_SP2"));
    QCOMPARE(fx.env.ui.kinds(), (QStringList{QStringLiteral("AskYesNo"), QStringLiteral("EndProgram")}));
}

void TestShowcondition::programWithoutUpdateShowsNoForm()
{
    UpdaterFixture fx;
    qorSettings::SaveSetting(QStringLiteral("FirstLaunch"), QStringLiteral("TALVEN_SP2"));
    bool formShown = false;
    // Were the form shown, the event loop would run; end it then.
    QTimer::singleShot(0, [&] {
        formShown = true;
        QCoreApplication::exit(7);
    });
    const int status = basUpdate::RunUpdater(fx.environment());
    QCOMPARE(status, 0);
    QVERIFY(!formShown);
    QCOMPARE(fx.env.ui.messages(), QStringList{QString::fromUtf8(basUpdate::texts::kAlreadyUpgraded)});
    // Drain the pending timer so that it does not reach the next test.
    QCoreApplication::processEvents();
}

// Paths of thousands of characters (folders of 200): the form stays on the
// screen with its Finish button, each path shown from its start.
void TestShowcondition::longPathsKeepTheFormOnScreen()
{
    TestEnv env(TestEnv::NoDatabase);
    const QString folder = QStringLiteral("/") + QString(200, QLatin1Char('d'));
    const QString database = folder.repeated(20) + QStringLiteral("/talven.db");
    Showcondition form;
    form.ShowUpdated(database, database + QStringLiteral(".old"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect screen = form.screen()->availableGeometry();
    QVERIFY2(screen.contains(form.frameGeometry()), qPrintable(QString::number(form.frameGeometry().width())));
    const auto* finish = form.findChild<QPushButton*>(QStringLiteral("Command1"));
    QVERIFY(screen.contains(QRect(finish->mapToGlobal(QPoint(0, 0)), finish->size())));
    const QStringList lines = form.findChild<QLabel*>(QStringLiteral("Label2"))->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 5);
    for (const QString& path : {lines.at(1), lines.at(4)})
        QVERIFY(path.startsWith(QDir::toNativeSeparators(folder.left(40))) && path.size() < database.size());
}

QTEST_MAIN(TestShowcondition)
#include "tst_showcondition.moc"
