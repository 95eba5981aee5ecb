// Checks of a form's text boxes before saving, and the list and grid helpers.

#include "TestEnv.h"
#include "cConn.h"
#include "jexTxtDbl.h"
#include "modUtilityWidgets.h"
#include "qorFieldBoxes.h"
#include "qorDB.h"
#include "qorSettings.h"
#include "qorTrans.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace modUtility;

namespace {

// Runs three passes of the event loop so that work queued while one event is handled, such as a
// focus moved back into a box or a message shown after a focus change, has finished before the
// test compares anything.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// A small data-entry form: two tagged boxes, a guide box, an editable combo
// box, a spin box, a percentage box of the numeric kind, a masked box and an
// OK button that saves the two percentages when the form check passes.
class EntryForm : public QWidget {
public:
    QLineEdit* txtAmount;
    QLineEdit* txtShare;
    QLineEdit* txtGuide;
    QComboBox* cboName;
    QDoubleSpinBox* spnRate;
    jexTxtDbl* jexPerc;
    QLineEdit* mskBeta;
    QPushButton* cmdOK;
    // Counts the OK clicks that got past the form check and ran the update, so a test can tell a
    // refused click (still 0) from a save.
    int saved = 0;

    EntryForm()
    {
        auto* layout = new QVBoxLayout(this);
        txtAmount = add<QLineEdit>("txtAmount");
        // The Tag property tells the checks what kind of number the box holds: in the checkControl
        // table a leading digit sets the decimals shown (an emptied "4" box becomes "0.0000") and
        // a P suffix adds a percentage range.
        txtAmount->setProperty("Tag", "4");
        txtShare = add<QLineEdit>("txtShare");
        txtShare->setProperty("Tag", "2P");
        txtGuide = add<QLineEdit>("txtEntryGuide");
        txtGuide->setText("Type the amounts of the year.");
        cboName = add<QComboBox>("cboName");
        cboName->setEditable(true);
        // Non-numeric text in the combo's own editor lets formCheck show that this inner editor is
        // never treated as one of the form's boxes.
        cboName->setEditText("not a number");
        spnRate = add<QDoubleSpinBox>("spnRate");
        jexPerc = add<jexTxtDbl>("jexPerc");
        jexPerc->setBehavior("2P");
        mskBeta = add<QLineEdit>("mskBeta");
        // The masked flag keeps the form check away from this box, so its non-numeric text must
        // survive unchanged.
        mskBeta->setProperty(kMaskedProperty, true);
        mskBeta->setText("1.2345 or so");
        cmdOK = add<QPushButton>("cmdOK");
        cmdOK->setText("OK");
        // Only direct children are laid out, in creation order; the editors that the combo and
        // spin boxes create inside themselves stay with their owners.
        for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            layout->addWidget(w);
        // The check must pass before the update runs, and the check itself stays silent, so the
        // refusal message 1040 is shown here; the percentage is bound through DbValue, the number
        // the box took, in the order of the two placeholders.
        connect(cmdOK, &QPushButton::clicked, this, [this] {
            if (!CheckFormControls(this)) {
                qorTrans::ShowMessage(1040);
                return;
            }
            gConn.Execute("UPDATE T_SESSION SET SE_PERCURB = ?, SE_PERCNATOUT = ? WHERE SE_ID = 1",
                          {jexPerc->DbValue().toDouble(), txtShare->text().toDouble()});
            ++saved;
        });
    }

    // Tests that type keys or move focus need an active window, because the numeric box runs its
    // checks when the focus leaves it.
    void showActive()
    {
        show();
        activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(this));
    }

private:
    // Parenting each widget to the form hands ownership to the form and places it among the direct
    // children that the constructor's loop adds to the layout.
    template <class W>
    W* add(const char* name)
    {
        auto* w = new W(this);
        w->setObjectName(name);
        return w;
    }
};

} // namespace

class TestInputChecks : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and resets the process-wide separators, which
    // checkControlInACommaLocale changes, so no test depends on the order the tests run in.
    void init()
    {
        qorModule::gDecimalSep = ".";
        qorModule::gThousandSep = ",";
    }
    void checkControl_data();
    void checkControl();
    void checkControlInACommaLocale();
    void emptiedBoxGetsItsLastNumberBack();
    void formCheck_data();
    void formCheck();
    void formCheckKeepsTheProgramsNumbers();
    void okRefusesAnOutOfRangePercentage();
    void fillListEmptiesTheListFirst();
    void fillListFailure();
    void clearGridKeepsTheHeaderRow();
};

// Each row gives the Tag and text of a box, whether the check should report bad input, the
// expected return value, the text shown afterwards, the message ids shown, and whether the focus
// is pulled back into the box.
void TestInputChecks::checkControl_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("report");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QList<long>>("messages");
    QTest::addColumn<bool>("focusBack");

    // Tag "2" reads 1234.5 and shows it grouped with two decimals: "1,234.50".
    QTest::newRow("2") << "2"
                       << "1234.5" << true << true << "1,234.50" << QList<long>{} << false;
    QTest::newRow("4 empty") << "4"
                             << "" << false << true << "0.0000" << QList<long>{} << false;
    // A box with no Tag is shown with no decimals, so 2.5 becomes "2".
    QTest::newRow("no tag") << ""
                            << "2.5" << true << true << "2" << QList<long>{} << false;
    // A value out of range still makes the check return true, but the range message appears even
    // with reporting off and the focus comes back; reporting only governs the not-a-number rows,
    // as the quiet row at the end shows.
    QTest::newRow("2P out of range") << "2P"
                                     << "150" << false << true << "150.00" << QList<long>{1079} << true;
    QTest::newRow("2P- out of range") << "2P-"
                                      << "-100.01" << true << true << "-100.01" << QList<long>{1091} << true;
    // The signed percentage range includes its bound, so -100 is accepted and reformatted, while
    // -100.01 two rows above is refused.
    QTest::newRow("2P- at the bound") << "2P-"
                                      << "-100" << true << true << "-100.00" << QList<long>{} << false;
    QTest::newRow("no number, reported") << "2"
                                         << "abc" << true << false << "abc" << QList<long>{1109} << true;
    // 1e300 does parse, but it has too many digits, so it gets its own message and the text is
    // left as typed.
    QTest::newRow("beyond fifteen digits, reported")
        << ""
        << "1e300" << true << false << "1e300" << QList<long>{1199} << true;
    // A comma in a position where it cannot be a thousands separator makes the text no number at
    // all.
    QTest::newRow("comma not grouping, reported") << ""
                                                  << "1,5" << true << false << "1,5" << QList<long>{1109} << true;
    QTest::newRow("no number, quiet") << "2"
                                      << "abc" << false << false << "abc" << QList<long>{} << false;
}

// The other line edit holds the focus first, so focusBack being true can only mean that the check
// itself moved the focus into the box.
void TestInputChecks::checkControl()
{
    QFETCH(QString, tag);
    QFETCH(QString, text);
    QFETCH(bool, report);
    QFETCH(bool, result);
    QFETCH(QString, shown);
    QFETCH(QList<long>, messages);
    QFETCH(bool, focusBack);
    TestEnv env;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    auto* box = new QLineEdit(&window);
    layout->addWidget(other);
    layout->addWidget(box);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    box->setProperty("Tag", tag);
    box->setText(text);
    QCOMPARE(CheckControl(box, report), result);
    settle();
    QCOMPARE(box->text(), shown);
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts(messages));
    QCOMPARE(box->hasFocus(), focusBack);
}

// With a comma as decimal separator and a blank as grouping, "1 234,567" is read as 1234.567 and
// rounded to two decimals, "1 234,57"; init restores the separators before the next test.
void TestInputChecks::checkControlInACommaLocale()
{
    TestEnv env(TestEnv::NoDatabase);
    qorModule::gDecimalSep = ",";
    qorModule::gThousandSep = " ";
    QLineEdit box;
    box.setProperty("Tag", "2");
    box.setText("1 234,567");
    QVERIFY(CheckControl(&box, true));
    QCOMPARE(box.text(), QStringLiteral("1 234,57"));
    box.setText("");
    box.setProperty("Tag", "4");
    QVERIFY(CheckControl(&box, true));
    QCOMPARE(box.text(), QStringLiteral("0,0000"));
}

// A box the user empties is told so once and gets back the last number it
// held, the focus going on; a box that never held a number takes 0, quietly.
void TestInputChecks::emptiedBoxGetsItsLastNumberBack()
{
    TestEnv env;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* amount = new QLineEdit(&window);
    auto* fresh = new QLineEdit(&window);
    auto* other = new QLineEdit(&window);
    for (QLineEdit* box : {amount, fresh, other})
        layout->addWidget(box);
    // Each box added here runs its check when the focus leaves it; other is not added, so it
    // serves only as the place the focus is sent.
    qorFields::FieldBoxes boxes(&window);
    for (QLineEdit* box : {amount, fresh})
        boxes.Add(box, [](QLineEdit* b) { return CheckControl(b, true); });
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    amount->setFocus(Qt::TabFocusReason);
    amount->setText("1234");
    other->setFocus(Qt::TabFocusReason);
    settle();
    // The untagged box groups 1234 as "1,234", and StandingNumber now records 1234 for it.
    QCOMPARE(amount->text(), QStringLiteral("1,234"));
    QCOMPARE(qorFields::StandingNumber(amount), 1234.0);

    amount->setFocus(Qt::TabFocusReason);
    amount->clear();
    // Until it is left, the emptied box stands for its last number.
    QCOMPARE(qorFields::StandingNumber(amount), 1234.0);
    other->setFocus(Qt::TabFocusReason);
    settle();
    // Unlike a box holding text that is no number, an emptied box gets one 1109, takes back
    // "1,234" and lets the focus go to other.
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1109}));
    QCOMPARE(amount->text(), QStringLiteral("1,234"));
    QVERIFY(other->hasFocus());

    env.ui.clear();
    fresh->setFocus(Qt::TabFocusReason);
    other->setFocus(Qt::TabFocusReason);
    settle();
    // A box that never held a number takes 0, and no message is shown.
    QCOMPARE(fresh->text(), QStringLiteral("0"));
    QVERIFY(env.ui.messages().isEmpty());
}

void TestInputChecks::formCheck_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("share");
    QTest::addColumn<QString>("guide");
    QTest::addColumn<QString>("perc");
    QTest::addColumn<bool>("result");

    // Each row sets the texts of the two tagged boxes and the guide box and the text of the
    // numeric box, then gives the expected result of the form check.
    QTest::newRow("all valid") << "1000"
                               << "50"
                               << "Some guide text."
                               << "20" << true;
    QTest::newRow("empty boxes become 0") << ""
                                          << ""
                                          << "Guide"
                                          << "0" << true;
    QTest::newRow("no number") << "abc"
                               << "50"
                               << "Guide"
                               << "20" << false;
    // The guide box holds text that is no number, yet the check passes, so that box is not among
    // the ones the check reads.
    QTest::newRow("only the guide is no number") << "1"
                                                 << "50"
                                                 << "Guide"
                                                 << "20" << true;
    // A range is checked when a box is left, not by the form check.
    QTest::newRow("plain percentage out of range") << "1"
                                                   << "150"
                                                   << "Guide"
                                                   << "20" << true;
    QTest::newRow("numeric percentage out of range") << "1"
                                                     << "50"
                                                     << "Guide"
                                                     << "150" << true;
    // The form check leaves 2001 ungrouped; formCheck compares the text afterwards.
    QTest::newRow("a year") << "2001"
                            << "50"
                            << "Guide"
                            << "20" << true;
    QTest::newRow("comma that does not group") << "1,5"
                                               << "50"
                                               << "Guide"
                                               << "20" << false;
    // The numeric box's value stays 0 while its text is "abc", and the check fails, so the form
    // check reads that box's text as well as its value.
    QTest::newRow("numeric box holds no number") << "1"
                                                 << "50"
                                                 << "Guide"
                                                 << "abc" << false;
}

void TestInputChecks::formCheck()
{
    QFETCH(QString, amount);
    QFETCH(QString, share);
    QFETCH(QString, guide);
    QFETCH(QString, perc);
    QFETCH(bool, result);
    TestEnv env;
    EntryForm form;
    form.txtAmount->setText(amount);
    form.txtShare->setText(share);
    form.txtGuide->setText(guide);
    form.jexPerc->setRawValue(perc.toDouble());
    form.jexPerc->setText(perc);
    QCOMPARE(CheckFormControls(&form), result);
    // Nothing is rewritten: no grouping in "2001", no 0 in an empty box.
    QCOMPARE(form.txtAmount->text(), amount);
    QCOMPARE(form.txtShare->text(), share);
    QCOMPARE(form.jexPerc->text(), perc);
    // The editors inside the combo and spin boxes are not the form's boxes.
    QCOMPARE(form.cboName->currentText(), QStringLiteral("not a number"));
    // Nor is a masked box: its form checks its value itself.
    QCOMPARE(form.mskBeta->text(), QStringLiteral("1.2345 or so"));
    // Nothing is said either: the caller says 1040.
    QVERIFY(env.ui.messages().isEmpty());
}

// A number out of its box's range that the program wrote there is kept:
// the form check passes and the box is as written.
void TestInputChecks::formCheckKeepsTheProgramsNumbers()
{
    TestEnv env;
    EntryForm form;
    form.showActive();
    form.txtShare->setText("10");
    form.jexPerc->setRawValue(-9.54);
    QVERIFY(CheckFormControls(&form));
    QCOMPARE(form.jexPerc->DbValue(), QStringLiteral("-9.54"));
    // -9.54 lies outside the "2P" range and is shown with no decimals as "-10", yet DbValue keeps
    // every digit and the check passes.
    QCOMPARE(form.jexPerc->text(), QStringLiteral("-10"));
    form.jexPerc->setRawValue(101.65);
    QVERIFY(CheckFormControls(&form));
    QCOMPARE(form.jexPerc->DbValue(), QStringLiteral("101.65"));
    // A number typed and not yet taken (OK pressed without leaving the box)
    // is taken, the box left as typed.
    form.jexPerc->setFocus(Qt::TabFocusReason);
    settle();
    QTest::keyClicks(form.jexPerc, "42.5");
    // The typed 42.5 is taken by the form check without the box being left.
    QVERIFY(CheckFormControls(&form));
    QCOMPARE(form.jexPerc->DbValue(), QStringLiteral("42.5"));
    QCOMPARE(form.jexPerc->text(), QStringLiteral("42.5"));
    // Typed out of range, it is no number fit to be saved.
    form.jexPerc->selectAll();
    QTest::keyClicks(form.jexPerc, "150");
    QVERIFY(!CheckFormControls(&form));
    // Typed 150 fails the check quietly, and the value taken before it, 42.5, stays.
    QCOMPARE(form.jexPerc->DbValue(), QStringLiteral("42.5"));
    QVERIFY(env.ui.messages().isEmpty());
}

void TestInputChecks::okRefusesAnOutOfRangePercentage()
{
    TestEnv env;
    EntryForm form;
    form.showActive();
    form.txtShare->setText("10");
    form.jexPerc->setFocus(Qt::TabFocusReason);
    settle();
    QTest::keyClicks(form.jexPerc, "150");
    // The click moves the focus off the box, so the box's own range check runs first, shows 1079,
    // keeps the focus and stops the click from reaching the OK handler.
    QTest::mouseClick(form.cmdOK, Qt::LeftButton);
    settle();
    // The box says what is wrong; the click that left it goes no further.
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1079}));
    QCOMPARE(form.saved, 0);
    // The session row still holds 0, so no update ran.
    QCOMPARE(env.scalar("SELECT SE_PERCURB FROM T_SESSION WHERE SE_ID = 1").toDouble(), 0.0);
    QVERIFY(form.jexPerc->hasFocus());
    // Corrected, it saves.
    form.jexPerc->selectAll();
    QTest::keyClicks(form.jexPerc, "15");
    QTest::mouseClick(form.cmdOK, Qt::LeftButton);
    settle();
    QCOMPARE(form.saved, 1);
    QCOMPARE(env.scalar("SELECT SE_PERCURB FROM T_SESSION WHERE SE_ID = 1").toDouble(), 15.0);
    // The corrected save adds no message, so the single 1079 is still all that was shown.
    QCOMPARE(env.ui.messages().size(), 1);
}

void TestInputChecks::fillListEmptiesTheListFirst()
{
    TestEnv env;
    QVERIFY(env.script("INSERT INTO LANG (LA_ID, LA_NAME) VALUES (2, 'Deutsch');"
                       "INSERT INTO LANG (LA_ID, LA_NAME) VALUES (3, 'Français');"));
    QComboBox combo;
    combo.addItems({"old 1", "old 2"});
    // The combo's old items go first; the three rows come out in query order and the count is
    // returned, and the field name is matched whatever its case, as the "LA_NAME" call shows.
    QCOMPARE(FillList(&combo, gConn, qorDB::sqlLangNames, "la_name"), 3);
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    QCOMPARE(items, (QStringList{"English", "Deutsch", "Français"}));
    // Filling again does not append.
    QCOMPARE(FillList(&combo, gConn, qorDB::sqlLangNames, "LA_NAME"), 3);
    QCOMPARE(combo.count(), 3);

    QListWidget list;
    list.addItem("old");
    // A list widget is filled the same way, here through a column alias and in descending id
    // order.
    QCOMPARE(FillList(&list, gConn, "SELECT la_name AS name FROM lang WHERE la_id > 1 ORDER BY la_id DESC", "name"), 2);
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.item(0)->text(), QStringLiteral("Français"));
    QVERIFY(env.ui.messages().isEmpty());
}

void TestInputChecks::fillListFailure()
{
    TestEnv env;
    QComboBox combo;
    combo.addItem("old");
    // Even when the query fails, the old item is gone, the result is 0, and the database's error
    // text is shown once.
    QCOMPARE(FillList(&combo, gConn, "SELECT x FROM nosuchtable", "x"), 0);
    QCOMPARE(combo.count(), 0);
    QCOMPARE(env.ui.count("MsgBox"), 1); // the database's own failure text
    QCOMPARE(FillList(&combo, gConn, qorDB::sqlLangNames, "nosuchfield"), 0);
    const QList<QStringList> log = env.errLogEntries();
    QCOMPARE(log.size(), 2);
    // The third column of each error log entry names the routine and its argument types in this
    // fixed form.
    QCOMPARE(log[0].at(2), QStringLiteral("modUtility.FillList([Object],[cConn],[string],[string])"));
    QCOMPARE(log[1].at(2), QStringLiteral("modUtility.FillList([Object],[cConn],[string],[string])"));
}

void TestInputChecks::clearGridKeepsTheHeaderRow()
{
    QTableWidget grid(4, 3);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (!(r == 2 && c == 1)) // one cell without an item
                grid.setItem(r, c, new QTableWidgetItem(QStringLiteral("%1/%2").arg(r).arg(c)));
    grid.item(3, 2)->setBackground(Qt::yellow);
    // Row 0 keeps its text; every other existing item keeps its formatting but loses its text, and
    // the grid keeps its size.
    ClearGrid(&grid);
    QCOMPARE(grid.rowCount(), 4);
    QCOMPARE(grid.columnCount(), 3);
    for (int c = 0; c < 3; ++c)
        QCOMPARE(grid.item(0, c)->text(), QStringLiteral("0/%1").arg(c));
    for (int r = 1; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            if (grid.item(r, c))
                QCOMPARE(grid.item(r, c)->text(), QString());
    // The cells keep their look; only their text goes.
    QCOMPARE(grid.item(3, 2)->background().color(), QColor(Qt::yellow));
    // A null grid must simply return.
    ClearGrid(nullptr);
}

// QTEST_MAIN creates the application object that the widgets need and runs every private slot; the
// moc include is required because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestInputChecks)
#include "tst_inputchecks.moc"
