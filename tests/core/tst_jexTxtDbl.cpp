// The numeric text box: its logic without widgets, then the widget itself
// driven by keys and focus, and its use from a Designer form.

#include "TestEnv.h"
#include "jexTxtDbl.h"
#include "jexTxtDblModel.h"
#include "qorSettings.h"
#include "qorTrans.h"
#include "ui_jexTestForm.h"

#include <QApplication>
#include <QFocusEvent>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QDialog>
#include <QPushButton>
#include <QtTest>

namespace {

// A window with a plain line edit (which has the focus at first) and two
// numeric boxes after it.
struct BoxWindow {
    QWidget window;
    QLineEdit* other;
    jexTxtDbl* box;
    jexTxtDbl* second;

    BoxWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        other->setObjectName("txtOther");
        box = new jexTxtDbl(&window);
        box->setObjectName("jexBox");
        second = new jexTxtDbl(&window);
        second->setObjectName("jexSecond");
        layout->addWidget(other);
        layout->addWidget(box);
        layout->addWidget(second);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the test window did not become active");
    }
};

// Gives a widget the focus as a Tab would, and lets the focus settle.
void tabInto(QWidget* w)
{
    w->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

} // namespace

class TestJexTxtDbl : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qorModule::gDecimalSep = ".";
        qorModule::gThousandSep = ",";
    }

    // --- The logic ------------------------------------------------------
    void writtenValueIsShownFormatted_data();
    void writtenValueIsShownFormatted();
    void newBoxHoldsZero();
    void notANumberIsReportedAtEachAttempt();
    void percentageOutOfRangeStaysUntilCorrected();
    void signedPercentageBounds_data();
    void signedPercentageBounds();
    void refusedValueKeepsItsDecimals();
    void enteringShowsFullPrecision();
    void largeNumberGivesPlainSqlText();
    void leavingWithoutValidationShowsTheMessage();
    void emptiedBoxGetsItsNumberBack_data();
    void emptiedBoxGetsItsNumberBack();
    void programsNumberSurvivesPassingThrough();
    void figureBeyondFifteenDigitsIsOutOfRange();
    void negativeAmountIsRefused();
    void formCheckIsQuiet();
    void writingClearsAPendingError();

    // --- The widget -----------------------------------------------------
    void typingTextAndLeavingKeepsTheFocus();
    void validEntryIsTakenOnLeaving();
    void windowSwitchDoesNotValidate();
    void percentageBoxKeepsTheFocus();
    void doubleClickIsSignalled();
    void enterTakesTheBoxBeforeTheDefaultButton();
    void emptiedBoxLetsTheFocusGo();
    void designerForm();
};

void TestJexTxtDbl::writtenValueIsShownFormatted_data()
{
    QTest::addColumn<QString>("dec");
    QTest::addColumn<QString>("thou");
    QTest::addColumn<QString>("shown");
    QTest::newRow("point") << "."
                           << ","
                           << "12.50";
    QTest::newRow("comma") << ","
                           << "."
                           << "12,50";
    QTest::newRow("comma blank") << ","
                                 << " "
                                 << "12,50";
}

void TestJexTxtDbl::writtenValueIsShownFormatted()
{
    QFETCH(QString, dec);
    QFETCH(QString, thou);
    QFETCH(QString, shown);
    qorModule::gDecimalSep = dec;
    qorModule::gThousandSep = thou;
    jexTxtDblModel m;
    m.SetPrecision(2);
    QCOMPARE(m.SetRawValue(12.5), shown);
    QCOMPARE(m.DbValue(), QStringLiteral("12.5"));
    QCOMPARE(m.RawValue(), 12.5);
    // Writing Precision later does not re-format what is shown, and the
    // number itself is unchanged.
    m.SetPrecision(0);
    QCOMPARE(m.DbValue(), QStringLiteral("12.5"));
}

void TestJexTxtDbl::newBoxHoldsZero()
{
    jexTxtDblModel m;
    QCOMPARE(m.DbValue(), QStringLiteral("0"));
    QCOMPARE(m.RawValue(), 0.0);
    QCOMPARE(m.Precision(), 0);
    QCOMPARE(m.NegativeMessage(), 0L);
    QCOMPARE(m.Behavior(), QString());
}

void TestJexTxtDbl::notANumberIsReportedAtEachAttempt()
{
    TestEnv env;
    jexTxtDblModel m;
    m.SetRawValue(7);
    m.Enter("7");
    jexTxtDblModel::Outcome o = m.Validate("abc");
    QVERIFY(o.keepFocus);
    QVERIFY(o.text.isNull()); // the typed text stays for correcting
    QVERIFY(m.ErrorPending());
    // Leaving goes on within the same attempt: nothing more is told.
    QVERIFY(m.Leave("abc").keepFocus);
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1109}));
    // The focus comes back, the user tries to leave again without
    // correcting: told again.
    QCOMPARE(m.Enter("abc"), QStringLiteral("abc"));
    o = m.Validate("abc");
    QVERIFY(o.keepFocus);
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1109, 1109}));
    QCOMPARE(env.ui.events.at(0).title, qorUI::AppTitle());
    QCOMPARE(m.RawValue(), 7.0);
    QCOMPARE(m.DbValue(), QStringLiteral("7"));
    // Corrected: taken, and the error is over.
    o = m.Validate("8");
    QVERIFY(!o.keepFocus);
    QVERIFY(!m.ErrorPending());
    QCOMPARE(m.RawValue(), 8.0);
}

void TestJexTxtDbl::percentageOutOfRangeStaysUntilCorrected()
{
    TestEnv env;
    jexTxtDblModel m;
    m.SetBehavior("2P");
    m.SetPrecision(2);
    m.Enter("");
    jexTxtDblModel::Outcome o = m.Validate("150");
    QVERIFY(o.keepFocus);
    QVERIFY(o.text.isNull()); // what was typed stays: it is not taken
    QCOMPARE(m.RawValue(), 150.0);
    QCOMPARE(m.DbValue(), QStringLiteral("150"));
    QVERIFY(!m.ValueTaken());
    // Leaving after the validation reports nothing more.
    o = m.Leave("150");
    QVERIFY(o.keepFocus);
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1079}));
    QCOMPARE(m.RawValue(), 150.0);
    // Back in the box, the text stays as it is while the error is pending.
    QCOMPARE(m.Enter("150"), QStringLiteral("150"));
    o = m.Validate("100");
    QVERIFY(!o.keepFocus);
    QCOMPARE(m.RawValue(), 100.0);
    QVERIFY(!m.ErrorPending());
    // A new wrong entry is reported again.
    m.Enter("100.00");
    m.Validate("-1");
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1079, 1079}));
}

void TestJexTxtDbl::signedPercentageBounds_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("-100") << "-100" << true;
    QTest::newRow("100") << "100" << true;
    QTest::newRow("0") << "0" << true;
    QTest::newRow("-100.01") << "-100.01" << false;
    QTest::newRow("100.01") << "100.01" << false;
}

void TestJexTxtDbl::signedPercentageBounds()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    TestEnv env;
    jexTxtDblModel m;
    m.SetBehavior("2P-");
    m.Enter("");
    const jexTxtDblModel::Outcome o = m.Validate(typed);
    QCOMPARE(o.keepFocus, !accepted);
    QCOMPARE(m.ErrorPending(), !accepted);
    QCOMPARE(env.ui.messages(), accepted ? QStringList() : TestEnv::messageTexts({1091}));
}

void TestJexTxtDbl::refusedValueKeepsItsDecimals()
{
    TestEnv env;
    jexTxtDblModel m;
    m.SetBehavior("2P");
    m.SetPrecision(0);
    m.Enter("");
    const jexTxtDblModel::Outcome o = m.Validate("150.4");
    QVERIFY(o.text.isNull());
    m.Leave(QStringLiteral("150.4"));
    QCOMPARE(m.RawValue(), 150.4);
    QCOMPARE(m.DbValue(), QStringLiteral("150.4"));
}

void TestJexTxtDbl::enteringShowsFullPrecision()
{
    qorModule::gDecimalSep = ",";
    qorModule::gThousandSep = ".";
    jexTxtDblModel m;
    m.SetPrecision(2);
    QCOMPARE(m.SetRawValue(1234.5678), QStringLiteral("1.234,57"));
    QCOMPARE(m.Enter("1.234,57"), QStringLiteral("1234,5678"));
    // Leaving without a change keeps every decimal.
    const jexTxtDblModel::Outcome o = m.Validate("1234,5678");
    QCOMPARE(o.text, QStringLiteral("1.234,57"));
    QCOMPARE(m.DbValue(), QStringLiteral("1234.5678"));
    // Once taken, the formatted text is not read back.
    m.Leave(o.text);
    QCOMPARE(m.RawValue(), 1234.5678);
    // Typing the rounded number itself is read as typed.
    m.Enter(o.text);
    m.Validate("1234,57");
    QCOMPARE(m.RawValue(), 1234.57);
}

void TestJexTxtDbl::largeNumberGivesPlainSqlText()
{
    TestEnv env(TestEnv::NoDatabase);
    jexTxtDblModel m;
    m.SetRawValue(1e20);
    QCOMPARE(m.DbValue(), QStringLiteral("100000000000000000000"));
    m.SetRawValue(-1.5e-7);
    QCOMPARE(m.DbValue(), QStringLiteral("-0.00000015"));
    QVERIFY(env.ui.messages().isEmpty());
}

// Leaving says what validating says: 1109, whatever Message the form's
// design gave the box; once within an attempt, again at the next.
void TestJexTxtDbl::leavingWithoutValidationShowsTheMessage()
{
    TestEnv env;
    jexTxtDblModel m;
    m.SetMessage("Enter number");
    m.Enter("");
    QVERIFY(m.Leave("x").keepFocus);
    QVERIFY(m.Leave("x").keepFocus);
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1109}));
    QVERIFY(m.Validate("x").keepFocus);
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1109, 1109}));
}

void TestJexTxtDbl::emptiedBoxGetsItsNumberBack_data()
{
    QTest::addColumn<QString>("emptied");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "   ";
}

// An emptied box is told once and gets its last accepted number back; the
// focus is not held.
void TestJexTxtDbl::emptiedBoxGetsItsNumberBack()
{
    QFETCH(QString, emptied);
    TestEnv env;
    jexTxtDblModel m;
    m.SetPrecision(2);
    m.SetBehavior("2P");
    m.SetRawValue(12.5);
    m.Enter("12.50");
    QVERIFY(!m.Validate("40").keepFocus);
    m.Enter("40.00");
    // A refused entry is no accepted one.
    QVERIFY(m.Validate("150").keepFocus);
    m.Enter("150.00");
    jexTxtDblModel::Outcome o = m.Validate(emptied);
    QVERIFY(!o.keepFocus);
    QCOMPARE(o.text, QStringLiteral("40.00"));
    QCOMPARE(m.RawValue(), 40.0);
    QCOMPARE(m.DbValue(), QStringLiteral("40"));
    QVERIFY(!m.ErrorPending());
    o = m.Leave(o.text);
    QVERIFY(!o.keepFocus);
    // The 150 was told (1079); emptying the box is told once more (1109).
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1079, 1109}));
}

// A number the program wrote, out of the box's range, survives the user
// passing through the box; typed over, it is checked.
void TestJexTxtDbl::programsNumberSurvivesPassingThrough()
{
    TestEnv env;
    jexTxtDblModel m;
    m.SetBehavior("2P");
    m.SetPrecision(2);
    QCOMPARE(m.SetRawValue(-9.5445115), QStringLiteral("-9.54"));
    const QString shown = m.Enter("-9.54");
    QCOMPARE(shown, QStringLiteral("-9.5445115"));
    jexTxtDblModel::Outcome o = m.Validate(shown);
    QVERIFY(!o.keepFocus);
    QCOMPARE(o.text, QStringLiteral("-9.54"));
    QCOMPARE(m.RawValue(), -9.5445115);
    QVERIFY(m.Holds(o.text));
    QVERIFY(env.ui.messages().isEmpty());
    // Passing through again, after the value was taken.
    m.Enter(o.text);
    QVERIFY(!m.Validate(m.Enter(o.text)).keepFocus);
    // Typed over with another number out of range: refused.
    m.Enter(o.text);
    m.Edited();
    QVERIFY(!m.Holds("-9.6"));
    QVERIFY(m.Validate("-9.6").keepFocus);
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1079}));
}

void TestJexTxtDbl::figureBeyondFifteenDigitsIsOutOfRange()
{
    TestEnv env;
    jexTxtDblModel m;
    m.SetRawValue(3);
    m.Enter("3");
    QVERIFY(m.Validate("1e300").keepFocus);
    QVERIFY(m.Leave("1e300").keepFocus);
    QCOMPARE(m.RawValue(), 3.0);
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1199}));
    QVERIFY(!m.Validate("999999999999999").keepFocus);
    QCOMPARE(m.RawValue(), 999999999999999.0);
    // A figure the program wrote stands, whatever its size, when the user
    // passes through the box.
    m.SetRawValue(1e20);
    QVERIFY(!m.Validate(m.Enter(m.SetRawValue(1e20))).keepFocus);
    QCOMPARE(m.RawValue(), 1e20);
    QCOMPARE(env.ui.messages().size(), 1);
}

void TestJexTxtDbl::negativeAmountIsRefused()
{
    TestEnv env;
    jexTxtDblModel m;
    m.SetNegativeMessage(1198);
    m.Enter("0");
    QVERIFY(m.Validate("-2.5").keepFocus);
    QVERIFY(m.Leave("-2.5").keepFocus);
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1198}));
    QVERIFY(!m.Validate("2.5").keepFocus);
    QCOMPARE(m.RawValue(), 2.5);
    // What the program writes is kept as it is.
    m.SetRawValue(-4);
    QCOMPARE(m.RawValue(), -4.0);
    QVERIFY(!m.ErrorPending());
}

// An emptied box does not hold the focus: told once, its number back, the
// focus where the user sent it.
void TestJexTxtDbl::emptiedBoxLetsTheFocusGo()
{
    TestEnv env;
    BoxWindow w;
    w.box->setPrecision(2);
    w.box->setRawValue(7.25);
    tabInto(w.box);
    w.box->selectAll();
    w.box->del();
    QCOMPARE(w.box->text(), QString());
    tabInto(w.second);
    settle();
    QVERIFY(w.second->hasFocus());
    QCOMPARE(w.box->text(), QStringLiteral("7.25"));
    QCOMPARE(w.box->RawValue(), 7.25);
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1109}));
    // Passing through again says nothing.
    tabInto(w.box);
    tabInto(w.second);
    settle();
    QCOMPARE(env.ui.messages().size(), 1);
}

// Enter takes the box as leaving it would before the dialog's default
// button runs; a refused entry swallows the key.
void TestJexTxtDbl::enterTakesTheBoxBeforeTheDefaultButton()
{
    TestEnv env;
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* box = new jexTxtDbl(&dialog);
    auto* ok = new QPushButton("OK", &dialog);
    layout->addWidget(box);
    layout->addWidget(ok);
    ok->setDefault(true);
    QList<double> seen;
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] { seen << box->RawValue(); });
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    box->setRawValue(5);
    tabInto(box);
    QVERIFY(box->hasFocus());
    box->selectAll();
    QTest::keyClicks(box, "abc");
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(seen.isEmpty());
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1109}));
    box->selectAll();
    QTest::keyClicks(box, "6.5");
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(seen, QList<double>{6.5});
    // Typing on in the box after Enter is read again.
    box->selectAll();
    QTest::keyClicks(box, "7");
    QTest::keyClick(box, Qt::Key_Enter);
    QCOMPARE(seen, (QList<double>{6.5, 7.0}));
    QVERIFY(box->hasFocus());
    QCOMPARE(env.ui.messages().size(), 1);
}

void TestJexTxtDbl::formCheckIsQuiet()
{
    TestEnv env(TestEnv::NoDatabase);
    jexTxtDblModel m;
    m.SetBehavior("2P");
    m.Enter("");
    QVERIFY(!m.Check("abc"));
    QVERIFY(!m.Check("150"));
    QCOMPARE(m.RawValue(), 150.0);
    jexTxtDblModel::Outcome o;
    QVERIFY(m.Check("55.5", &o));
    QCOMPARE(o.text, QStringLiteral("56"));
    QCOMPARE(m.DbValue(), QStringLiteral("55.5"));
    // Still in the box, the user types on: leaving reads the new text.
    QVERIFY(!m.ValueTaken());
    m.Validate("60");
    QCOMPARE(m.RawValue(), 60.0);
    QVERIFY(env.ui.messages().isEmpty());
}

void TestJexTxtDbl::writingClearsAPendingError()
{
    TestEnv env;
    jexTxtDblModel m;
    m.Enter("");
    m.Validate("abc");
    QVERIFY(m.ErrorPending());
    m.SetRawValue(3);
    QVERIFY(!m.ErrorPending());
    m.Enter("3");
    m.Validate("xyz");
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1109, 1109}));
}

void TestJexTxtDbl::typingTextAndLeavingKeepsTheFocus()
{
    TestEnv env;
    BoxWindow w;
    w.box->setRawValue(5);
    tabInto(w.box);
    QVERIFY(w.box->hasFocus());
    QCOMPARE(w.box->selectedText(), w.box->text()); // the whole text is selected
    QTest::keyClicks(w.box, "abc");
    QCOMPARE(w.box->text(), QStringLiteral("abc"));
    QTest::keyClick(w.box, Qt::Key_Tab);
    settle();
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1109}));
    QVERIFY(w.box->hasFocus());
    QCOMPARE(w.box->text(), QStringLiteral("abc"));
    QCOMPARE(w.box->RawValue(), 5.0);
    // Trying again says why again; the focus still comes back.
    QTest::keyClick(w.box, Qt::Key_Tab);
    settle();
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1109, 1109}));
    QVERIFY(w.box->hasFocus());
    // The box the focus passed through on its way did not complain.
    QCOMPARE(w.second->RawValue(), 0.0);
}

void TestJexTxtDbl::validEntryIsTakenOnLeaving()
{
    TestEnv env(TestEnv::NoDatabase);
    BoxWindow w;
    w.box->setPrecision(2);
    w.box->setRawValue(1.5);
    QCOMPARE(w.box->text(), QStringLiteral("1.50"));
    tabInto(w.box);
    QCOMPARE(w.box->text(), QStringLiteral("1.5")); // for editing: unformatted
    QTest::keyClicks(w.box, "1234.567");
    QTest::keyClick(w.box, Qt::Key_Tab);
    settle();
    QVERIFY(w.second->hasFocus());
    QCOMPARE(w.box->text(), QStringLiteral("1,234.57"));
    QCOMPARE(w.box->RawValue(), 1234.567);
    QCOMPARE(w.box->DbValue(), QStringLiteral("1234.567"));
    QVERIFY(env.ui.messages().isEmpty());
}

void TestJexTxtDbl::windowSwitchDoesNotValidate()
{
    TestEnv env;
    BoxWindow w;
    tabInto(w.box);
    QTest::keyClicks(w.box, "abc");
    // Another window (a message box, a menu) takes the focus.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(w.box, &out);
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(w.box, &popup);
    settle();
    QVERIFY(env.ui.messages().isEmpty());
    // Coming back to the window is not entering the box anew.
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(w.box, &in);
    QCOMPARE(w.box->text(), QStringLiteral("abc"));
}

void TestJexTxtDbl::percentageBoxKeepsTheFocus()
{
    TestEnv env;
    BoxWindow w;
    w.box->setBehavior("2P");
    tabInto(w.box);
    QTest::keyClicks(w.box, "150");
    w.other->setFocus(Qt::MouseFocusReason);
    settle();
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1079}));
    QVERIFY(w.box->hasFocus());
    QCOMPARE(w.box->RawValue(), 150.0);
    QCOMPARE(w.box->selectedText(), w.box->text());
    QTest::keyClicks(w.box, "99");
    QTest::keyClick(w.box, Qt::Key_Tab);
    settle();
    QVERIFY(!w.box->hasFocus());
    QCOMPARE(w.box->RawValue(), 99.0);
    QCOMPARE(env.ui.messages().size(), 1);
}

void TestJexTxtDbl::doubleClickIsSignalled()
{
    TestEnv env(TestEnv::NoDatabase);
    BoxWindow w;
    QSignalSpy spy(w.box, &jexTxtDbl::DblClick);
    QTest::mouseDClick(w.box, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QTest::mouseClick(w.second, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
}

void TestJexTxtDbl::designerForm()
{
    TestEnv env(TestEnv::NoDatabase);
    QWidget form;
    Ui::jexTestForm ui;
    ui.setupUi(&form);
    QCOMPARE(ui.jexRate->Precision(), 2);
    QCOMPARE(ui.jexRate->text(), QStringLiteral("1,234.57"));
    QCOMPARE(ui.jexRate->property("DbValue").toString(), QStringLiteral("1234.5678"));
    QCOMPARE(ui.jexPerc->Behavior(), QStringLiteral("2P"));
    QCOMPARE(ui.jexPerc->Alignment(), 0);
    QVERIFY(ui.jexPerc->alignment() & Qt::AlignLeft);
    // The default: right-justified, as numbers are.
    QCOMPARE(ui.jexPlain->Alignment(), 1);
    QVERIFY(ui.jexPlain->alignment() & Qt::AlignRight);
    // Forms reach the properties by name too.
    QVERIFY(ui.jexPlain->setProperty("RawValue", 2.5));
    QCOMPARE(ui.jexPlain->text(), QStringLiteral("2"));
    QCOMPARE(ui.jexPlain->property("DbValue").toString(), QStringLiteral("2.5"));
    QVERIFY(ui.jexPlain->setProperty("Alignment", 2));
    QVERIFY(ui.jexPlain->alignment() & Qt::AlignHCenter);
    QVERIFY(ui.jexPlain->setProperty("Enabled", false));
    QVERIFY(!ui.jexPlain->isEnabled());
    ui.jexPlain->setAlignment(Qt::AlignRight);
    QCOMPARE(ui.jexPlain->Alignment(), 1);
}

QTEST_MAIN(TestJexTxtDbl)
#include "tst_jexTxtDbl.moc"
