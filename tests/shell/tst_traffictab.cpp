// The traffic tab: each box saved on leaving it (one row per service and
// method, the equivalent traffic recomputed, the status raised at the
// sixteenth service), bad entries refused without losing the stored amount,
// the three percentages, Validate, and the buttons that open other forms.

#include "FieldTyping.h"
#include "ShellFixture.h"

#include "jexTxtDbl.h"
#include "modUtility.h"

#include <QFocusEvent>

namespace {

// A new session of its own, current, with the traffic method given.
void newSession(ShellFixture& f, int id, int method, int status = 0)
{
    // The session starts with its unit costs marked valid (SE_VALIDUC 1) and the three percentages
    // at 40, 20 and 35, so the tests can see a save reset the first or a refusal keep the others.
    QVERIFY(f.env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_STATUS, SE_YEAR, SE_COUNTRYID, SE_TRAFFIC, "
                       "SE_ACCOUNTANCY, SE_PERCURB, SE_PERCPROVINCE, SE_PERCDBLTRAN, SE_VALIDUC) "
                       "VALUES (?, 'Study', ?, 2004, 216, ?, 2, 40, 20, 35, 1)",
                       {id, status, method}));
    // Makes the session current; the helpers below read its id from qorSession::gSessionID, so
    // they must run after this call.
    qorSession::SetSession(id);
    // Shown, so that its buttons have their size and can be clicked.
    f.main->show();
}

// Reads the stored amount of one service for the current session; method 0 is the validated set,
// the one the traffic tab types into.
QVariant amount(ShellFixture& f, int service, int method = 0)
{
    return f.env.scalar("SELECT TV_AMOUNT FROM TRAFFICVOLUME WHERE TV_SESID = ? AND TV_METHOD = ? AND TV_SERVID = ?",
                        {qorSession::gSessionID, method, service});
}

// Reads TV_AMOUNT_EQ, the equivalent traffic; the tests set it to -1 as a mark and later check
// whether a save overwrote it.
QVariant equivalent(ShellFixture& f, int service, int method = 0)
{
    return f.env.scalar("SELECT TV_AMOUNT_EQ FROM TRAFFICVOLUME WHERE TV_SESID = ? AND TV_METHOD = ? AND TV_SERVID = ?",
                        {qorSession::gSessionID, method, service});
}

} // namespace

// Each slot builds its own ShellFixture and session 3, so no test depends on the rows or status
// another one left.
class TestTrafficTab : public QObject {
    Q_OBJECT
private slots:
    void sixteenAmountsRaiseTheStatus();
    void amountIsRoundedAndShownGrouped_data();
    void amountIsRoundedAndShownGrouped();
    void leavingWithoutAChangeWritesNothing();
    void badAmountKeepsTheStoredOne_data();
    void badAmountKeepsTheStoredOne();
    void refusedInsertKeepsTheStoredOne();
    void nationalInServicesRecomputeNationalOut();
    void percentages_data();
    void percentages();
    void percentageOutOfRangeIsRefused();
    void validateCopiesTheMethod();
    void grabOpensTheMethodsForm_data();
    void grabOpensTheMethodsForm();
    void reportAndEquivalentTraffic();
};

// The status is checked at the top of each pass, so the sixteenth pass still sees 0 after fifteen
// saves; only the sixteenth save raises it to 1.
void TestTrafficTab::sixteenAmountsRaiseTheStatus()
{
    ShellFixture f;
    newSession(f, 3, 0);
    QCOMPARE(f.env.count("TRAFFICVOLUME", "TV_SESID = 3"), 0);
    for (int s = 1; s <= 16; ++s) {
        QCOMPARE(qorSession::gStatus, 0);
        typeInto(f.main->TrafficBox(s), QString::number(1000 * s));
        // Box s takes 1000·s, so box 16 holds 16000 and each row can be told from the others.
        QCOMPARE(amount(f, s).toDouble(), 1000.0 * s);
        QCOMPARE(f.env.count("TRAFFICVOLUME", QStringLiteral("TV_SESID = 3 AND TV_SERVID = %1").arg(s)), 1);
    }
    QCOMPARE(qorSession::gStatus, 1);
    QCOMPARE(f.env.scalar("SELECT SE_STATUS FROM T_SESSION WHERE SE_ID = 3").toInt(), 1);
    // Saving the validated set makes the unit costs stale.
    QCOMPARE(f.env.scalar("SELECT SE_VALIDUC FROM T_SESSION WHERE SE_ID = 3").toInt(), 0);
    // The equivalent traffic was computed as each box was saved.
    QVERIFY(equivalent(f, 1).toDouble() > 0);
    // Typing again keeps one row per service and method.
    typeInto(f.main->TrafficBox(5), "777");
    // Still sixteen rows after box 5 is retyped, so a second save of the same service and method
    // replaces its row instead of adding one.
    QCOMPARE(f.env.count("TRAFFICVOLUME", "TV_SESID = 3"), 16);
    QCOMPARE(amount(f, 5).toDouble(), 777.0);
    QVERIFY(f.env.ui.messages().isEmpty());
}

void TestTrafficTab::amountIsRoundedAndShownGrouped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    // Rounding is half to even: 1234.5 goes down to 1234 and 1235.5 goes up to 1236, and the box
    // then shows the stored figure with thousands separators.
    QTest::newRow("decimals") << "1234567.4" << 1234567.0 << "1,234,567";
    QTest::newRow("half to even, down") << "1234.5" << 1234.0 << "1,234";
    QTest::newRow("half to even, up") << "1235.5" << 1236.0 << "1,236";
    // Separators typed by the user are read back as the plain number 2500000.
    QTest::newRow("grouped as typed") << "2,500,000" << 2500000.0 << "2,500,000";
    QTest::newRow("zero") << "0" << 0.0 << "0";
}

void TestTrafficTab::amountIsRoundedAndShownGrouped()
{
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    ShellFixture f;
    newSession(f, 3, 0);
    QLineEdit* box = f.main->TrafficBox(2);
    typeInto(box, typed);
    QCOMPARE(amount(f, 2).toDouble(), stored);
    QCOMPARE(box->text(), shown);
}

void TestTrafficTab::leavingWithoutAChangeWritesNothing()
{
    ShellFixture f;
    newSession(f, 3, 0);
    typeInto(f.main->TrafficBox(4), "5000");
    // A mark that a new save would overwrite.
    QVERIFY(f.env.exec("UPDATE TRAFFICVOLUME SET TV_AMOUNT_EQ = -1 WHERE TV_SESID = 3"));
    // The -1 set just before stays only if leaving the box saves nothing.
    QLineEdit* box = f.main->TrafficBox(4);
    focus(box, QEvent::FocusIn);
    // Entering the box selects all its text, so typing replaces the figure.
    QCOMPARE(box->selectedText(), box->text());
    focus(box, QEvent::FocusOut);
    QCOMPARE(equivalent(f, 4).toDouble(), -1.0);
    // The box still shows 5000 with a separator, the same text the save produced.
    QCOMPARE(box->text(), QStringLiteral("5,000"));
}

void TestTrafficTab::badAmountKeepsTheStoredOne_data()
{
    QTest::addColumn<QString>("bad");
    QTest::addColumn<int>("message");
    QTest::addColumn<bool>("focusBack");
    // Each bad entry brings one message number; an emptied box also brings a message, but the
    // focus does not come back to it.
    QTest::newRow("no number") << "12abc" << 1109 << true;
    QTest::newRow("beyond what is carried") << "1e300" << 1199 << true;
    QTest::newRow("sixteen digits") << "1234567890123456" << 1199 << true;
    QTest::newRow("negative") << "-5" << 1200 << true;
    // Nothing left to correct: the focus goes on.
    QTest::newRow("emptied") << "" << 1109 << false;
}

// What a traffic box cannot store is refused as in every amount box: its
// message, the box's last value back, nothing stored; the box never shows
// what is not stored.
void TestTrafficTab::badAmountKeepsTheStoredOne()
{
    QFETCH(QString, bad);
    QFETCH(int, message);
    QFETCH(bool, focusBack);
    ShellFixture f;
    newSession(f, 3, 0);
    QLineEdit* box = f.main->TrafficBox(7);
    typeInto(box, "500");
    // Marks the equivalent traffic, so any save by the refusal would show up as an overwritten -1.
    QVERIFY(f.env.exec("UPDATE TRAFFICVOLUME SET TV_AMOUNT_EQ = -1 WHERE TV_SESID = 3"));
    // Clears the earlier messages, so only the refusal's message is compared.
    f.env.ui.clear();
    typeInto(box, bad);
    QCOMPARE(f.env.ui.messages(), TestEnv::messageTexts({message}));
    // The box shows the last stored figure again, 500, not the bad text.
    QCOMPARE(box->text(), QStringLiteral("500"));
    QCOMPARE(amount(f, 7).toDouble(), 500.0);
    QCOMPARE(equivalent(f, 7).toDouble(), -1.0);
    QCOMPARE(f.env.count("TRAFFICVOLUME", "TV_SESID = 3"), 1);
    // Left again, the box holds what is stored: nothing more to tell.
    focus(box, QEvent::FocusIn);
    focus(box, QEvent::FocusOut);
    // Leaving the restored box says nothing more: the one message from the refusal is still the
    // only one.
    QCOMPARE(f.env.ui.messages().size(), 1);
    QCOMPARE(equivalent(f, 7).toDouble(), -1.0);
    // The focus goes back to the box to correct it.
    f.main->show();
    // Focus changes only take effect in the active window, so the test waits for activation before
    // moving the focus.
    QVERIFY(QTest::qWaitForWindowActive(f.main));
    box->setFocus();
    // Puts the bad text in directly; moving the focus to box 8 on the next line is what makes the
    // box try to save it.
    box->setText(bad);
    f.main->TrafficBox(8)->setFocus();
    if (focusBack)
        QTRY_VERIFY(box->hasFocus());
    QCoreApplication::processEvents();
    // In the emptied case this confirms the focus stays on box 8 after the pending events run.
    QCOMPARE(box->hasFocus(), focusBack);
    QCOMPARE(box->text(), QStringLiteral("500"));
    f.env.ui.clear();
    typeInto(box, "650");
    QVERIFY(f.env.ui.messages().isEmpty());
    QCOMPARE(amount(f, 7).toDouble(), 650.0);
    QCOMPARE(f.env.count("TRAFFICVOLUME", "TV_SESID = 3 AND TV_SERVID = 7"), 1);
}

void TestTrafficTab::refusedInsertKeepsTheStoredOne()
{
    ShellFixture f;
    newSession(f, 3, 0);
    typeInto(f.main->TrafficBox(9), "400");
    // The trigger aborts only rows whose amount is 999, so the earlier 400 stays stored and the
    // test expects the save of 999 to fail inside the database.
    QVERIFY(f.env.exec("CREATE TRIGGER refuse999 BEFORE INSERT ON TRAFFICVOLUME WHEN NEW.TV_AMOUNT = 999 "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    typeInto(f.main->TrafficBox(9), "999");
    QCOMPARE(f.env.ui.count("MsgBox"), 1);
    // A database failure is shown as a message box whose text begins with "Execute: ".
    QVERIFY(f.env.ui.messages().first().startsWith("Execute: "));
    QCOMPARE(amount(f, 9).toDouble(), 400.0);
    QVERIFY(!f.env.errLogEntries().isEmpty());
    // The last error-log entry names frmMain.SaveField() in its third field as the place of the
    // failure.
    QCOMPARE(f.env.errLogEntries().last().at(2), QStringLiteral("frmMain.SaveField()"));
}

void TestTrafficTab::nationalInServicesRecomputeNationalOut()
{
    ShellFixture f;
    newSession(f, 3, 0);
    for (int s = 1; s <= 16; ++s)
        typeInto(f.main->TrafficBox(s), "1000");
    // Retyping service 11 or 12 must recompute the equivalent traffic of service 13; retyping 14
    // must not.
    for (int s : {11, 12, 14}) {
        // The mark is reset on each pass, so each service is judged on its own and not on what an
        // earlier pass wrote.
        QVERIFY(f.env.exec("UPDATE TRAFFICVOLUME SET TV_AMOUNT_EQ = -1 WHERE TV_SESID = 3 AND TV_SERVID = 13"));
        typeInto(f.main->TrafficBox(s), "2000");
        const bool recomputed = equivalent(f, 13).toDouble() != -1.0;
        QCOMPARE(recomputed, s != 14);
    }
}

void TestTrafficTab::percentages_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("recomputes");
    // A change to the urban or province share recomputes equivalent traffic; a change to the
    // double-transit share does not.
    QTest::newRow("urban") << "jexTEPercUrb"
                           << "SE_PERCURB" << true;
    QTest::newRow("double transit") << "jexTEPercDbl"
                                    << "SE_PERCDBLTRAN" << false;
    QTest::newRow("province") << "jexTEPercProv"
                              << "SE_PERCPROVINCE" << true;
}

void TestTrafficTab::percentages()
{
    QFETCH(QString, box);
    QFETCH(QString, column);
    QFETCH(bool, recomputes);
    ShellFixture f;
    newSession(f, 3, 0);
    for (int s = 1; s <= 16; ++s)
        typeInto(f.main->TrafficBox(s), "1000");
    // All sixteen rows are marked after the boxes are filled, so a recompute shows as any row
    // losing its -1.
    QVERIFY(f.env.exec("UPDATE TRAFFICVOLUME SET TV_AMOUNT_EQ = -1 WHERE TV_SESID = 3"));
    auto* perc = f.main->findChild<jexTxtDbl*>(box);
    typeInto(perc, "12.5");
    QCOMPARE(f.env.scalar(QStringLiteral("SELECT %1 FROM T_SESSION WHERE SE_ID = 3").arg(column)).toDouble(), 12.5);
    // The percentage box shows its stored value with two decimals.
    QCOMPARE(perc->text(), QStringLiteral("12.50"));
    const int recomputed = f.env.count("TRAFFICVOLUME", "TV_SESID = 3 AND TV_AMOUNT_EQ <> -1");
    QCOMPARE(recomputed > 0, recomputes);
    QVERIFY(f.env.ui.messages().isEmpty());
}

void TestTrafficTab::percentageOutOfRangeIsRefused()
{
    ShellFixture f;
    newSession(f, 3, 0);
    typeInto(f.main->TrafficBox(1), "1000");
    QVERIFY(f.env.exec("UPDATE TRAFFICVOLUME SET TV_AMOUNT_EQ = -1 WHERE TV_SESID = 3"));
    auto* perc = f.main->findChild<jexTxtDbl*>("jexTEPercUrb");
    // The range message is read from the message table, so the test compares the same text the
    // form shows.
    const QString range = qorTrans::GetMessage(1079);
    typeInto(perc, "150");
    QCOMPARE(f.env.ui.messages(), QStringList{range});
    // 150 is refused: the urban share stays at 40 and no equivalent traffic is recomputed.
    QCOMPARE(f.env.scalar("SELECT SE_PERCURB FROM T_SESSION WHERE SE_ID = 3").toDouble(), 40.0);
    QCOMPARE(equivalent(f, 1).toDouble(), -1.0);
    // A non-number also leaves the stored share at 40.
    typeInto(perc, "abc");
    QCOMPARE(f.env.scalar("SELECT SE_PERCURB FROM T_SESSION WHERE SE_ID = 3").toDouble(), 40.0);
    // Corrected, it is stored.
    f.env.ui.clear();
    typeInto(perc, "60");
    QVERIFY(f.env.ui.messages().isEmpty());
    QCOMPARE(f.env.scalar("SELECT SE_PERCURB FROM T_SESSION WHERE SE_ID = 3").toDouble(), 60.0);
    // Once 60 is accepted, the equivalent traffic of service 1 is recomputed.
    QVERIFY(equivalent(f, 1).toDouble() != -1.0);
}

void TestTrafficTab::validateCopiesTheMethod()
{
    ShellFixture f;
    QVERIFY(f.env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_YEAR, SE_COUNTRYID, SE_TRAFFIC, SE_ACCOUNTANCY, "
                       "SE_VALIDUC) VALUES (3, 'Erlang', 2004, 216, 2, 2, 1)"));
    for (int s = 1; s <= 16; ++s) {
        // The method-2 rows hold 100·s and 110·s; the method-0 rows hold 1 and 1, so only a full
        // copy can make the two sets equal.
        QVERIFY(f.env.exec("INSERT INTO TRAFFICVOLUME VALUES (3, 2, ?, ?, ?)", {s, 100.0 * s, 110.0 * s}));
        QVERIFY(f.env.exec("INSERT INTO TRAFFICVOLUME VALUES (3, 0, ?, 1, 1)", {s}));
    }
    qorSession::SetSession(3);
    f.main->show();
    auto* validate = f.main->findChild<QPushButton*>("cmdTEValidate");
    QVERIFY(validate->isEnabled());
    // Under method 2 the traffic boxes cannot be typed into; after Validate they all can.
    QVERIFY(!f.main->TrafficBox(1)->isEnabled());
    QTest::mouseClick(validate, Qt::LeftButton);
    QCOMPARE(
        f.env.rows("SELECT TV_SERVID, TV_AMOUNT, TV_AMOUNT_EQ FROM TRAFFICVOLUME WHERE TV_SESID = 3 AND TV_METHOD = 0 "
                   "ORDER BY TV_SERVID"),
        f.env.rows("SELECT TV_SERVID, TV_AMOUNT, TV_AMOUNT_EQ FROM TRAFFICVOLUME WHERE TV_SESID = 3 AND TV_METHOD = 2 "
                   "ORDER BY TV_SERVID"));
    QCOMPARE(f.env.scalar("SELECT SE_TRAFFIC FROM T_SESSION WHERE SE_ID = 3").toInt(), 0);
    // Validate sets the method back to 0 and marks the unit costs stale.
    QCOMPARE(f.env.scalar("SELECT SE_VALIDUC FROM T_SESSION WHERE SE_ID = 3").toInt(), 0);
    QCOMPARE(qorSession::gTrafficMethod, 0);
    for (int s = 1; s <= 16; ++s)
        QVERIFY(f.main->TrafficBox(s)->isEnabled());
    // Service 16 was copied from 100·16 = 1600 and is shown grouped.
    QCOMPARE(f.main->TrafficBox(16)->text(), QStringLiteral("1,600"));
    QVERIFY(!validate->isEnabled());
    QVERIFY(!f.main->findChild<QPushButton*>("cmdTEGrab")->isEnabled());
}

void TestTrafficTab::grabOpensTheMethodsForm_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QStringList>("forms");
    QTest::newRow("call tickets") << 1 << QStringList{"frmTA"};
    QTest::newRow("Erlang matrix") << 2 << QStringList{"frmERL"};
    QTest::newRow("commercial data") << 3 << QStringList{"frmCD"};
    // Method 0 has no form of its own, so Grab stays hidden and a click opens nothing.
    QTest::newRow("validated set") << 0 << QStringList();
}

void TestTrafficTab::grabOpensTheMethodsForm()
{
    QFETCH(int, method);
    QFETCH(QStringList, forms);
    ShellFixture f;
    // Grab shows once the form of the method exists.
    for (const char* name : {"frmTA", "frmERL", "frmCD"})
        qorForms::Register(QString::fromLatin1(name), [] { return new TalvenForm; });
    newSession(f, 3, method);
    auto* grab = f.main->findChild<QPushButton*>("cmdTEGrab");
    QCOMPARE(grab->isVisible(), !forms.isEmpty());
    // Grab is forced visible and enabled so the click goes through for every row, and the list of
    // opened forms alone decides the result.
    grab->setEnabled(true);
    grab->setVisible(true);
    QTest::mouseClick(grab, Qt::LeftButton);
    QCOMPARE(f.env.ui.forms(), forms);
}

void TestTrafficTab::reportAndEquivalentTraffic()
{
    ShellFixture f;
    // Both show once what they open exists.
    for (const char* name : {"TrafficReport", "frmEQ"})
        qorForms::Register(QString::fromLatin1(name), [] { return new TalvenForm; });
    newSession(f, 3, 0);
    QTest::mouseClick(f.main->findChild<QPushButton*>("cmdTEGenRep"), Qt::LeftButton);
    auto* eq = f.main->findChild<QPushButton*>("cmdTEEqTraf");
    // The equivalent-traffic button is made visible so the mouse click can reach it.
    eq->setVisible(true);
    QTest::mouseClick(eq, Qt::LeftButton);
    // Both forms open, in the order they were clicked.
    QCOMPARE(f.env.ui.forms(), (QStringList{"TrafficReport", "frmEQ"}));
}

QTEST_MAIN(TestTrafficTab)
#include "tst_traffictab.moc"
