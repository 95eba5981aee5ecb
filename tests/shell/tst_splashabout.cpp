// The splash and the about box: the splash's notices by language and its
// version line, the timer that leads on once; the about box's title, version
// and system information.

#include "ShellFixture.h"

#include "frmAbout.h"
#include "frmSplash.h"

#include <QLabel>
#include <QSignalSpy>

// Each test sets the splash interval or language for itself and puts back the interval 2000 and
// language 1 before it ends.
class TestSplashAbout : public QObject {
    Q_OBJECT
private slots:
    void noticesByLanguage_data();
    void noticesByLanguage();
    void splashTimerFiresOnce();
    void aboutBox();
    void systemInformation();
};

// Languages 3 and 4 give French and Spanish notices. Languages 1, 2 and 5 all give English.
void TestSplashAbout::noticesByLanguage_data()
{
    QTest::addColumn<int>("lang");
    QTest::addColumn<QString>("start");
    QTest::newRow("1 English") << 1 << "This program";
    QTest::newRow("2 English") << 2 << "This program";
    QTest::newRow("3 French") << 3 << "Ce programme";
    QTest::newRow("4 Spanish") << 4 << "Este programa";
    QTest::newRow("5 English") << 5 << "This program";
}

void TestSplashAbout::noticesByLanguage()
{
    QFETCH(int, lang);
    QFETCH(QString, start);
    TestEnv env(TestEnv::NoDatabase);
    qorModule::gLangID = lang;
    // A one-minute interval keeps the splash timer from firing while the labels are read.
    frmSplash::SetInterval(60000);
    frmSplash splash;
    splash.show();
    QVERIFY(splash.findChild<QLabel*>("lblOwnership")->text().startsWith(start));
    // The second and third notices are compared exactly. The first is checked only by how it
    // starts.
    QCOMPARE(splash.findChild<QLabel*>("lblCompany")->text(), frmSplash::Notices(lang).at(1));
    QCOMPARE(splash.findChild<QLabel*>("lblWarning")->text(), frmSplash::Notices(lang).at(2));
    QCOMPARE(splash.findChild<QLabel*>("lblProductName")->text(), QStringLiteral("TALVEN"));
    QCOMPARE(splash.findChild<QLabel*>("lblVersion")->text(),
             QStringLiteral("Version %1.%2").arg(TALVEN_VERSION_MAJOR).arg(TALVEN_VERSION_MINOR));
    QCOMPARE(splash.findChild<QLabel*>("lblServicePack")->text(), QStringLiteral("Service Pack 2"));
    // The three notices differ in every language.
    const QStringList notices = frmSplash::Notices(lang);
    // The three notices put into a set still number three, so no two of them are the same.
    QCOMPARE(QSet<QString>(notices.cbegin(), notices.cend()).size(), 3);
    qorModule::gLangID = 1;
    frmSplash::SetInterval(2000);
}

void TestSplashAbout::splashTimerFiresOnce()
{
    TestEnv env(TestEnv::NoDatabase);
    frmSplash::SetInterval(10);
    frmSplash splash;
    // Counts each firing of the splash's timer signal. The 10 ms interval makes it fire quickly
    // once the splash is shown.
    QSignalSpy fired(&splash, &frmSplash::Timer1_Timer);
    QTest::qWait(50);
    // Fifty milliseconds, five intervals, pass without a firing while the splash is hidden, so the
    // timer starts only on show.
    QCOMPARE(fired.count(), 0); // not before it is shown
    splash.show();
    QTRY_COMPARE(fired.count(), 1);
    splash.hide();
    splash.show();
    QTest::qWait(60);
    // After hiding and showing again, 60 ms more bring no second firing. The timer fires once for
    // this splash, not once per showing.
    QCOMPARE(fired.count(), 1);
    frmSplash::SetInterval(2000);
}

void TestSplashAbout::aboutBox()
{
    ShellFixture f;
    auto* about = qobject_cast<frmAbout*>(qorForms::Form("frmAbout"));
    QVERIFY(about);
    about->show();
    QCOMPARE(about->windowTitle(), QStringLiteral("About TALVEN"));
    QCOMPARE(about->findChild<QLabel*>("lblTitle")->text(), QStringLiteral("TALVEN"));
    QCOMPARE(about->findChild<QLabel*>("lbtVersion")->text(),
             QStringLiteral("Version %1.%2.SP2").arg(TALVEN_VERSION_MAJOR).arg(TALVEN_VERSION_MINOR));
    QVERIFY(!about->findChild<QLabel*>("lblDescription")->text().isEmpty());
    QTest::mouseClick(about->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    QVERIFY(!about->isVisible());
    // OK closes the about box and accepts it.
    QCOMPARE(about->result(), int(QDialog::Accepted));
}

void TestSplashAbout::systemInformation()
{
    ShellFixture f;
    auto* about = qobject_cast<frmAbout*>(qorForms::Form("frmAbout"));
    about->show();
    auto* button = about->findChild<QPushButton*>("cmdSysInfo");
    QTest::mouseClick(button, Qt::LeftButton);
    // One click gives exactly one message box, titled "System Info". Its text includes the Qt
    // version this test runs against.
    QCOMPARE(f.env.ui.count("MsgBox"), 1);
    QVERIFY(f.env.ui.messages().first().contains(QStringLiteral("Qt version: ") + QString::fromLatin1(qVersion())));
    QCOMPARE(f.env.ui.events.first().title, QStringLiteral("System Info"));
    // Nothing to be learned: the fixed note.
    frmAbout::SetSystemInfoSource([] { return QString(); });
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(f.env.ui.messages().last(), QStringLiteral("System Information Is Unavailable At This Time"));
    frmAbout::SetSystemInfoSource(nullptr);
}

QTEST_MAIN(TestSplashAbout)
#include "tst_splashabout.moc"
