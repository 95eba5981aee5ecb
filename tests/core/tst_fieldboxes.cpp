// The text-box conventions of the data-entry forms: select on entry, the
// check on leaving (and not when a window or menu takes the focus), the focus
// put back after a refusal, numeric boxes checking their number first, the
// busy guard, and the lock colours in every palette group.

#include "TestEnv.h"
#include "jexTxtDbl.h"
#include "qorFieldBoxes.h"
#include "qorMessages.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using qorFields::FieldBoxes;

namespace {

struct Form {
    QDialog window;
    QLineEdit* a;
    QLineEdit* b;
    jexTxtDbl* num;
    FieldBoxes boxes{&window};
    QStringList checked;
    bool refuse = false;

    Form()
    {
        auto* layout = new QVBoxLayout(&window);
        a = new QLineEdit(&window);
        b = new QLineEdit(&window);
        num = new jexTxtDbl(&window);
        for (QWidget* w : {static_cast<QWidget*>(a), static_cast<QWidget*>(b), static_cast<QWidget*>(num)})
            layout->addWidget(w);
        a->setObjectName("txtA");
        num->setObjectName("jexNum");
        auto check = [this](QLineEdit* box) {
            checked << box->objectName() + QLatin1Char('=') + box->text();
            return !refuse;
        };
        boxes.Add(a, check);
        boxes.Add(num, check);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the test window did not become active");
    }
};

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void moveFocus(QWidget* to)
{
    to->setFocus(Qt::TabFocusReason);
    settle();
}

// Every box of the form told that the user left it.
void leaveAll(Form& f)
{
    for (QWidget* box : {static_cast<QWidget*>(f.a), static_cast<QWidget*>(f.b), static_cast<QWidget*>(f.num)}) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
    }
    settle();
}

} // namespace

class TestFieldBoxes : public QObject {
    Q_OBJECT
private slots:
    void enteringSelectsAndLeavingChecks();
    void refusalPutsTheFocusBack();
    void windowSwitchIsNoLeaving();
    void numericBoxChecksItsNumberFirst();
    void busyGuardSkipsTheCheck();
    void enteredBoxIsLeftOnRequest();
    void lockColoursInEveryGroup();
    void firstBoxIsEnteredWhenTheFormShows();
    void enterTakesTheBoxThenPressesTheDefaultButton_data();
    void enterTakesTheBoxThenPressesTheDefaultButton();
    void negativeAmountIsRefusedOnLeaving();
    void destroyingTheFormRunsNoLeaveHandler();
    void hiddenFormRunsNoLeaveHandler();
};

void TestFieldBoxes::enteringSelectsAndLeavingChecks()
{
    TestEnv env(TestEnv::NoDatabase);
    Form f;
    moveFocus(f.b);
    f.checked.clear();
    f.a->setText("123");
    moveFocus(f.a);
    QCOMPARE(f.a->selectedText(), QStringLiteral("123"));
    QCOMPARE(f.boxes.TextOnEntry(f.a), QStringLiteral("123"));
    f.a->setText("456");
    moveFocus(f.b);
    QCOMPARE(f.checked, QStringList{"txtA=456"});
    QVERIFY(f.b->hasFocus());
}

void TestFieldBoxes::refusalPutsTheFocusBack()
{
    TestEnv env(TestEnv::NoDatabase);
    Form f;
    moveFocus(f.b);
    f.checked.clear();
    f.refuse = true;
    moveFocus(f.a);
    f.a->setText("bad");
    moveFocus(f.b);
    QCOMPARE(f.checked.size(), 1);
    QVERIFY(f.a->hasFocus());
    QCOMPARE(f.a->selectedText(), QStringLiteral("bad"));
}

void TestFieldBoxes::windowSwitchIsNoLeaving()
{
    TestEnv env(TestEnv::NoDatabase);
    Form f;
    moveFocus(f.a);
    for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason, Qt::MenuBarFocusReason}) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(f.a, &out);
    }
    QVERIFY(f.checked.isEmpty());
    QVERIFY(!qorFields::IsUserFocusChange(Qt::ActiveWindowFocusReason));
    QVERIFY(qorFields::IsUserFocusChange(Qt::MouseFocusReason));
}

void TestFieldBoxes::numericBoxChecksItsNumberFirst()
{
    TestEnv env;
    Form f;
    moveFocus(f.num);
    f.checked.clear(); // the first box was left
    QTest::keyClicks(f.num, "abc");
    moveFocus(f.b);
    // The box refused the text itself (message 1109): the form's check waits.
    QVERIFY(f.checked.isEmpty());
    QCOMPARE(env.ui.messages().size(), 1);
    settle();
    f.num->setFocus(Qt::TabFocusReason);
    f.num->selectAll();
    QTest::keyClicks(f.num, "12.5");
    moveFocus(f.b);
    QCOMPARE(f.checked.size(), 1);
    QVERIFY(f.checked.first().startsWith("jexNum=12"));
}

void TestFieldBoxes::busyGuardSkipsTheCheck()
{
    TestEnv env(TestEnv::NoDatabase);
    Form f;
    moveFocus(f.a);
    {
        FieldBoxes::BusyScope busy(f.boxes);
        QVERIFY(f.boxes.Busy());
        moveFocus(f.b);
    }
    QVERIFY(!f.boxes.Busy());
    QVERIFY(f.checked.isEmpty());
}

void TestFieldBoxes::enteredBoxIsLeftOnRequest()
{
    TestEnv env;
    Form f;
    moveFocus(f.b);
    f.checked.clear();
    // No box entered: nothing to leave.
    QVERIFY(f.boxes.LeaveEntered());
    QVERIFY(f.checked.isEmpty());

    // The user in a box, as a default button's Enter finds them: its check
    // runs once, the focus stays.
    moveFocus(f.a);
    f.a->setText("7");
    QVERIFY(f.boxes.LeaveEntered());
    QCOMPARE(f.checked, QStringList{"txtA=7"});
    QVERIFY(f.boxes.LeaveEntered());
    QCOMPARE(f.checked.size(), 1);

    // A refusal by the form's check, and one by the numeric box itself.
    moveFocus(f.b);
    moveFocus(f.a);
    f.checked.clear();
    f.refuse = true;
    QVERIFY(!f.boxes.LeaveEntered());
    QCOMPARE(f.checked.size(), 1);
    f.refuse = false;
    settle(); // the refusal's refocus
    moveFocus(f.num);
    f.checked.clear();
    QTest::keyClicks(f.num, "abc");
    QVERIFY(!f.boxes.LeaveEntered());
    QVERIFY(f.checked.isEmpty());
    QCOMPARE(env.ui.messages().size(), 1);
}

void TestFieldBoxes::lockColoursInEveryGroup()
{
    QLineEdit box;
    qorFields::SetLockColour(&box, true);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        QCOMPARE(box.palette().color(g, QPalette::Base), QColor(255, 255, 0));
    QVERIFY(qorFields::IsLockColour(&box));
    box.setEnabled(false);
    QVERIFY(qorFields::IsLockColour(&box));
    qorFields::SetLockColour(&box, false);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        QCOMPARE(box.palette().color(g, QPalette::Base), QColor(255, 255, 255));
    QVERIFY(!qorFields::IsLockColour(&box));
}

void TestFieldBoxes::firstBoxIsEnteredWhenTheFormShows()
{
    TestEnv env(TestEnv::NoDatabase);
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit("42", &window);
    layout->addWidget(first);
    layout->addWidget(new QLineEdit(&window));
    FieldBoxes boxes(&window);
    boxes.Add(first);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    settle();
    QVERIFY(first->hasFocus());
    QCOMPARE(first->selectedText(), QStringLiteral("42"));
    QCOMPARE(boxes.TextOnEntry(first), QStringLiteral("42"));
    // Back from another window: no new entry.
    first->setText("43");
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(first, &in);
    QCOMPARE(boxes.TextOnEntry(first), QStringLiteral("42"));
}

void TestFieldBoxes::enterTakesTheBoxThenPressesTheDefaultButton_data()
{
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("messages");
    QTest::newRow("plain box") << false << "7" << false << QStringList{"txtA=7", "OK"} << 0;
    QTest::newRow("plain box refused") << false << "7" << true << QStringList{"txtA=7"} << 0;
    QTest::newRow("numeric box") << true << "12.5" << false << QStringList{"jexNum=12", "OK 12.5"} << 0;
    QTest::newRow("numeric box, no number") << true << "abc" << false << QStringList{} << 1;
}

// Enter in a box runs its leaving first; OK then sees what was typed, and a
// refusal keeps OK from running at all.
void TestFieldBoxes::enterTakesTheBoxThenPressesTheDefaultButton()
{
    QFETCH(bool, numeric);
    QFETCH(QString, typed);
    QFETCH(bool, refuse);
    QFETCH(QStringList, expected);
    QFETCH(int, messages);
    TestEnv env;
    Form f;
    auto* ok = new QPushButton("OK", &f.window);
    f.window.layout()->addWidget(ok);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &f.window, [&f] {
        f.checked << (f.num->hasFocus() ? QStringLiteral("OK %1").arg(f.num->RawValue()) : QStringLiteral("OK"));
    });
    QLineEdit* box = numeric ? static_cast<QLineEdit*>(f.num) : f.a;
    moveFocus(f.b);
    moveFocus(box);
    f.checked.clear();
    f.refuse = refuse;
    box->selectAll();
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(f.checked, expected);
    QCOMPARE(env.ui.messages().size(), messages);
    QVERIFY(box->hasFocus());
}

void TestFieldBoxes::negativeAmountIsRefusedOnLeaving()
{
    TestEnv env;
    Form f;
    qorFields::RefuseNegative(f.a, qorMsg::kNegativeAmortisation);
    qorFields::RefuseNegative(f.num, qorMsg::kNegativeCost);
    moveFocus(f.a);
    f.checked.clear();
    f.a->setText("-5");
    moveFocus(f.b);
    settle();
    // Refused before the form's own check, with the box's own message.
    QVERIFY(f.checked.isEmpty());
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({qorMsg::kNegativeAmortisation}));
    QVERIFY(f.a->hasFocus());
    f.a->setText("5");
    moveFocus(f.b);
    QCOMPARE(f.checked, QStringList{"txtA=5"});

    env.ui.clear();
    f.checked.clear();
    moveFocus(f.num);
    f.num->selectAll();
    QTest::keyClicks(f.num, "-3");
    moveFocus(f.b);
    settle();
    QVERIFY(f.checked.isEmpty());
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({qorMsg::kNegativeCost}));
    QVERIFY(f.num->hasFocus());
    // Zero is an amount like any other.
    f.num->selectAll();
    QTest::keyClicks(f.num, "0");
    moveFocus(f.b);
    QCOMPARE(f.checked, QStringList{"jexNum=0"});
}

// The focus leaving a box because its form is destroyed is no user leaving:
// the form's handler would run on what is left of the form.
void TestFieldBoxes::destroyingTheFormRunsNoLeaveHandler()
{
    TestEnv env;
    QDialog window;
    auto* outer = new QVBoxLayout(&window);
    // The form is a part of the window, destroyed while the window stays.
    auto* form = new QWidget(&window);
    outer->addWidget(form);
    auto* layout = new QVBoxLayout(form);
    auto* plain = new QLineEdit(form);
    auto* num = new jexTxtDbl(form);
    layout->addWidget(plain);
    layout->addWidget(num);
    auto calls = std::make_shared<QStringList>();
    // Made after the boxes, so that it outlives them as the form goes.
    auto* boxes = new FieldBoxes(form);
    boxes->Add(plain, [calls](QLineEdit*) {
        *calls << "plain";
        return true;
    });
    boxes->Add(num, [calls](QLineEdit*) {
        *calls << "num";
        return true;
    });
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The user is in a box, with a text it would refuse.
    for (QLineEdit* box : {plain, static_cast<QLineEdit*>(num)}) {
        moveFocus(box);
        box->selectAll();
        QTest::keyClicks(box, "abc");
    }
    QVERIFY(num->hasFocus());
    calls->clear();
    env.ui.clear();
    delete form;
    settle();
    QVERIFY2(calls->isEmpty(), qPrintable(calls->join(", ")));
    QVERIFY2(env.ui.messages().isEmpty(), qPrintable(env.ui.messages().join(" | ")));
    // The program clearing the focus of a living form is no leaving either.
    auto* left = new QLineEdit(&window);
    outer->addWidget(left);
    FieldBoxes more(&window);
    more.Add(left, [calls](QLineEdit*) {
        *calls << "left";
        return true;
    });
    moveFocus(left);
    left->clearFocus();
    settle();
    QVERIFY(calls->isEmpty());
}

void TestFieldBoxes::hiddenFormRunsNoLeaveHandler()
{
    TestEnv env;
    Form f;
    moveFocus(f.num);
    QTest::keyClicks(f.num, "abc");
    f.checked.clear();
    f.window.hide();
    leaveAll(f);
    QVERIFY(f.checked.isEmpty());
    QVERIFY(env.ui.messages().isEmpty());
}

QTEST_MAIN(TestFieldBoxes)
#include "tst_fieldboxes.moc"
