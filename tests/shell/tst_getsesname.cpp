// The session settings dialog: a new session's header from the menu, the
// update of the current session's changed columns, the checks of its fields,
// the exchange-rate question and the round trip through the geographical
// correction form.

#include "ShellFixture.h"

#include "FieldTyping.h"
#include "FormDriver.h"

#include "TermCheck.h"
#include "frmGetSesName.h"
#include "jexTxtDbl.h"
#include "modUtility.h"
#include "qorTransForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

using namespace qorSession;

namespace {

constexpr long kSwitzerland = 216;

using Script = ModalScript;

// A stand-in for the geographical correction form: it hands back a
// coefficient as that form does, and closes.
class FakeGCC : public TalvenForm {
    Q_OBJECT
public:
    void Form_Activate() override
    {
        if (QWidget* dialog = qorForms::Existing(QStringLiteral("frmGetSesName"))) {
            dialog->findChild<QLineEdit*>(QStringLiteral("txtNSGCC"))->setText(modUtility::NumberText(1.25));
            dialog->setProperty("Mode", QStringLiteral("GCC"));
        }
        QTimer::singleShot(0, this, &QDialog::accept);
    }
};

// Looks a child up by object name and type together, so a control that is missing and one of
// another type look the same. Either way qFatal stops the whole test program rather than failing
// only the running test.
template <class T>
T* control(QWidget* dialog, const char* name)
{
    T* w = dialog->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

QLineEdit* box(QWidget* d, const char* name)
{
    return control<QLineEdit>(d, name);
}

QComboBox* list(QWidget* d, const char* name)
{
    return control<QComboBox>(d, name);
}

// The network options all share the object name "optNS" and are told apart only by their "index"
// property. The tests treat option 1 as the wireline network that every new opening starts from,
// and option 2 as the one stored as SE_IsGSM = 1. The return after qFatal is never reached, since
// qFatal does not return.
QRadioButton* network(QWidget* d, int index)
{
    for (QRadioButton* b : d->findChildren<QRadioButton*>("optNS"))
        if (b->property("index").toInt() == index)
            return b;
    qFatal("no optNS(%d)", index);
    return nullptr;
}

// The user picks an entry of a list.
void choose(QComboBox* combo, int index)
{
    // setCurrentIndex alone does not emit activated, which Qt emits only for a user's choice.
    // Emitting it by hand runs whatever the dialog connects to a choice, as a click would. An
    // index of -1 clears the selection instead.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

void chooseCountry(QWidget* d, long countryId)
{
    QComboBox* c = list(d, "cboNSCountry");
    // The country is found by its name as GetCountryName gives it, so the list must hold that
    // exact text. findText returns -1 if it does not, and choose then leaves no country chosen.
    choose(c, c->findText(GetCountryName(countryId)));
}

QPushButton* button(QWidget* d, const char* name)
{
    return control<QPushButton>(d, name);
}

// A complete new header, typed.
void fillNew(QWidget* d)
{
    // Fills every field that checkFields_data lists as required, so OK ends up enabled. Year 2004
    // after Switzerland loads the stored rate 1.5 in sessions made by studySession. Traffic index
    // 2 and accountancy index 0 are the choices that gccRoundTrip checks survive the trip.
    QTest::keyClicks(box(d, "txtNSSesName"), "Study B");
    QTest::keyClicks(box(d, "txtNSOperName"), "Op");
    chooseCountry(d, kSwitzerland);
    QTest::keyClicks(box(d, "txtNSYear"), "2004");
    choose(list(d, "cboNSTraffic"), 2);
    choose(list(d, "cboNSAccountancy"), 0);
}

QWidget* showDialog(const QString& mode)
{
    // Returns the instance the registry already holds, so showing the dialog twice in one test
    // gives the same widget. nameHoldsFifteenCharacters reuses its name box pointer across two
    // openings for this reason.
    qorForms::Show(QStringLiteral("frmGetSesName"), mode, false, {});
    return qorForms::Existing(QStringLiteral("frmGetSesName"));
}

// The rates stored, country by country and year by year.
QString fxRates(const TestEnv& env)
{
    // Rows are ordered by country, then year, so two snapshots are equal only when the same rates
    // are stored, for example "<country>/2004=1.5 <country>/2005=2.5". typedRate edits the
    // expected text by the "/2004=…" part of this format.
    QStringList out;
    for (const QVariantList& r : env.rows("SELECT FX_COUNTRY, FX_YEAR, FX_RATE FROM FXRATE ORDER BY 1, 2"))
        out << QStringLiteral("%1/%2=%3").arg(r[0].toString(), r[1].toString(), r[2].toString());
    return out.join(' ');
}

// The analyst, in the active dialog, tabs from the year box into the rate
// box.
void tabIntoRate(QWidget* d)
{
    auto* rate = control<jexTxtDbl>(d, "jexNSRate");
    // Keyboard focus moves only within the active window, so the dialog must be active before any
    // Tab is sent.
    QVERIFY(QTest::qWaitForWindowActive(d));
    box(d, "txtNSYear")->setFocus(Qt::TabFocusReason);
    // Each Tab goes to whichever widget holds the focus, so its own key handling runs as it would
    // for a user. At most five presses are tried, which allows up to four widgets between the year
    // box and the rate box in the tab order; the QCOMPARE below fails if the rate box is not
    // reached.
    for (int i = 0; i < 5 && QApplication::focusWidget() != rate; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), rate);
}

// ... and on out of it, typing nothing.
void tabThroughRate(QWidget* d)
{
    tabIntoRate(d);
    auto* rate = control<jexTxtDbl>(d, "jexNSRate");
    // Nothing is typed before the Tab. processEvents lets queued focus-out work run before the
    // check, so the callers can then verify that no question was asked and no rate was written.
    QTest::keyClick(rate, Qt::Key_Tab);
    QCoreApplication::processEvents();
    QVERIFY(QApplication::focusWidget() != rate);
}

// Closes the dialog a script leaves open when it ends (a failed check
// returns early): the modal loop of the command under test must end.
class ClosedAtEnd {
public:
    // Guards the dialog for the length of a script. QPointer turns null if the widget is deleted,
    // so the destructor never touches a freed dialog. Copies are deleted so that only one guard
    // closes it.
    explicit ClosedAtEnd(QWidget* dialog) : m_dialog(dialog) {}
    ~ClosedAtEnd()
    {
        // Closing the dialog ends the modal loop that the menu action started, so trigger()
        // returns even when a check inside the script returned early.
        if (m_dialog && m_dialog->isVisible())
            m_dialog->close();
    }
    ClosedAtEnd(const ClosedAtEnd&) = delete;
    ClosedAtEnd& operator=(const ClosedAtEnd&) = delete;

private:
    QPointer<QWidget> m_dialog;
};

qlonglong changes(const TestEnv& env)
{
    // SQLite's total_changes() counts every row inserted, updated or deleted on the connection
    // since it opened. Two equal readings mean nothing was written between them, in any table.
    return env.scalar("SELECT total_changes()").toLongLong();
}

// Session 3, current: Switzerland 2004 at 1.5, wireline, general
// accountancy, manual traffic (methods 0 and 1), valid unit costs.
void studySession(ShellFixture& f, int current = 3)
{
    // Column values here are the ones the tests read back. Stored accountancy 2 shows as list
    // index 1, so the accountancy list index is the stored value minus one; the traffic index is
    // stored as is, as newFromTheMenu shows with index 3 stored as 3.
    QVERIFY(f.env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_STATUS, SE_YEAR, SE_OPNAME, SE_COUNTRYID, SE_GCC, "
                       "SE_TRAFFIC, SE_ACCOUNTANCY, SE_VALIDUC, SE_IsGSM, SE_PERCURB, SE_PERCPROVINCE, "
                       "SE_PERCDBLTRAN) VALUES (3, 'Study', 1, 2004, 'Op', ?, 1, 0, 2, 1, 0, 40, 20, 35)",
                       {qlonglong(kSwitzerland)}));
    // The base session gets a wireline network and an operator name unlike session 3's. This lets
    // the base-network row of update see SE_IsGSM stay 0, and lets GetOpName tell the two sessions
    // apart.
    QVERIFY(f.env.exec("UPDATE T_SESSION SET SE_IsGSM = 0, SE_OPNAME = 'Base op' WHERE SE_ID = 1"));
    // The only stored rate at first. The dialog reads it back as 1.5 once country and year 2004
    // are both set.
    QVERIFY(f.env.exec("INSERT INTO FXRATE (FX_COUNTRY, FX_YEAR, FX_RATE) VALUES (?, 2004, 1.5)",
                       {qlonglong(kSwitzerland)}));
    // Adds 2 methods × 16 services = 32 traffic rows of 1000 with an equivalent of 0. After a
    // coefficient of 1.5, the update test expects the equivalent of service 2 to be 1000 × 1.5 =
    // 1500 under both methods.
    for (int method = 0; method <= 1; ++method)
        for (int s = 1; s <= 16; ++s)
            QVERIFY(f.env.exec("INSERT INTO TRAFFICVOLUME VALUES (3, ?, ?, 1000, 0)", {method, s}));
    // The session is made current only after its traffic and rate rows exist, so the globals that
    // SetSession fills see them.
    SetSession(current);
}

} // namespace

class TestGetSesName : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        // Unloading after every test means each showDialog or menu action starts from a new
        // dialog, with nothing typed left over from the test before.
        qorForms::Unload(QStringLiteral("frmGetSesName"));
        // The stand-in this program registered goes with each test too.
        qorForms::Unload(QStringLiteral("frmGCC"));
    }
    void gccButtonShowsOnceTheFormExists();
    void newFromTheMenu();
    void newOpeningLeavesTheCurrentSessionAlone();
    void cancelCreatesNothing();
    void updateOpeningShowsTheSession();
    void update_data();
    void update();
    void checkFields_data();
    void checkFields();
    void yearAndCoefficientChecks_data();
    void yearAndCoefficientChecks();
    void countryChoiceSetsCurrencyAndRate();
    void changedRateQuestion_data();
    void changedRateQuestion();
    void yearChangeKeepsEveryStoredRate_data();
    void yearChangeKeepsEveryStoredRate();
    void typedRate_data();
    void typedRate();
    void newSessionNames_data();
    void newSessionNames();
    void everyNewOpeningStartsClean_data();
    void everyNewOpeningStartsClean();
    void nameHoldsFifteenCharacters();
    void listsFollowTheLanguage();
    void gccRoundTrip_data();
    void gccRoundTrip();
    void everyTextExists();
};

// Must run before any slot that registers frmGCC, since it asserts that the form is absent; QtTest
// runs private slots in their declared order. The button's visibility is only looked at again when
// the dialog is shown, hence the hide and the second showDialog.
void TestGetSesName::gccButtonShowsOnceTheFormExists()
{
    ShellFixture f;
    QVERIFY(!qorForms::IsRegistered("frmGCC"));
    QWidget* d = showDialog("NEW");
    QVERIFY(!button(d, "cmdNSGCC")->isVisible());
    d->hide();
    qorForms::Register("frmGCC", [] { return new FakeGCC; });
    d = showDialog("NEW");
    QVERIFY(button(d, "cmdNSGCC")->isVisible());
}

void TestGetSesName::newFromTheMenu()
{
    ShellFixture f;
    studySession(f);
    // A responsible user 7 is made and set as the logged-in user through the globals, so the new
    // row's SE_UID is expected to be 7.
    f.addUser(7, "resp", "pw", false, true);
    gUserID = 7;
    gUserName = "resp";
    gUserResponsible = true;
    // Numbers as a comma locale writes them.
    qorModule::gDecimalSep = ",";
    qorModule::gThousandSep = ".";
    // Exactly one answer is queued, because only one question is expected: the one asked when the
    // typed rate 1,75 differs from the stored 1.5.
    f.env.ui.yesNoAnswers.enqueue(true); // keep the new rate
    // The script is run when the menu action below opens the dialog modally. Every check inside it
    // runs while the modal loop is active.
    DriveModalForm(f.env.ui, "frmGetSesName", [&](QWidget* d) {
        QCOMPARE(d->windowTitle(), "TALVEN - " + qorTrans::GetTermValue(gConn, 1, "lblNSTitle", 0));
        QVERIFY(box(d, "txtNSSesName")->isEnabled());
        QVERIFY(button(d, "cmdNSOK")->isVisible());
        QVERIFY(!button(d, "cmdNSUpdate")->isVisible());
        QVERIFY(control<QCheckBox>(d, "chkNSPrivate")->isVisible());
        QVERIFY(!button(d, "cmdNSOK")->isEnabled());
        QTest::keyClicks(box(d, "txtNSSesName"), "O'Hara");
        QTest::keyClicks(box(d, "txtNSOperName"), "Op O'Brien");
        chooseCountry(d, kSwitzerland);
        QTest::keyClicks(box(d, "txtNSYear"), "2004");
        QCOMPARE(control<jexTxtDbl>(d, "jexNSRate")->RawValue(), 1.5);
        box(d, "txtNSGCC")->clear();
        // With "," as the decimal separator, "1,2345" is read as 1.2345, which is the SE_GCC value
        // checked below.
        QTest::keyClicks(box(d, "txtNSGCC"), "1,2345");
        typeInto(control<jexTxtDbl>(d, "jexNSRate"), "1,75");
        choose(list(d, "cboNSTraffic"), 3);
        choose(list(d, "cboNSAccountancy"), 1);
        // Network option 2 is stored as SE_IsGSM = 1 for the new session only; session 3 keeps 0,
        // as the checks below confirm.
        QTest::mouseClick(network(d, 2), Qt::LeftButton);
        control<QCheckBox>(d, "chkNSPrivate")->setChecked(true);
        QVERIFY(button(d, "cmdNSOK")->isEnabled());
        QTest::mouseClick(button(d, "cmdNSOK"), Qt::LeftButton);
    });
    const int before = f.env.count("T_SESSION");
    f.main->findChild<QAction*>("mnuNew")->trigger();
    // The separators are global and would otherwise stay in comma form for every later test in
    // this process.
    qorModule::gDecimalSep = ".";
    qorModule::gThousandSep = ",";

    QCOMPARE(f.env.ui.messages(), QStringList());
    QCOMPARE(f.env.ui.questions(), QStringList{qorTrans::GetMessage(1086)});
    QCOMPARE(f.env.count("T_SESSION"), before + 1);
    const auto rows = f.env.rows("SELECT SE_ID, SE_OPNAME, SE_COUNTRYID, SE_YEAR, SE_GCC, SE_TRAFFIC, SE_ACCOUNTANCY, "
                                 "SE_UID, SE_IsGSM, SE_STATUS, SE_TIMESTAMP FROM T_SESSION WHERE SE_NAME = 'O''Hara'");
    QCOMPARE(rows.size(), 1);
    const QVariantList& r = rows.first();
    QCOMPARE(r[1].toString(), QStringLiteral("Op O'Brien"));
    QCOMPARE(r[2].toLongLong(), qlonglong(kSwitzerland));
    QCOMPARE(r[3].toInt(), 2004);
    // The traffic index 3 chosen above is stored as 3, and accountancy index 1 is stored as 2.
    QCOMPARE(r[4].toDouble(), 1.2345);
    QCOMPARE(r[5].toInt(), 3);
    QCOMPARE(r[6].toInt(), 2);
    QCOMPARE(r[7].toLongLong(), 7LL);
    QCOMPARE(r[8].toInt(), 1);
    QCOMPARE(r[9].toInt(), 0);
    // The timestamp must be written as "yyyy-MM-dd HH:mm:ss", with no fraction and no zone.
    QVERIFY(QRegularExpression("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$").match(r[10].toString()).hasMatch());
    // The rate of the country and year, as typed.
    QCOMPARE(
        f.env.scalar("SELECT FX_RATE FROM FXRATE WHERE FX_COUNTRY = ? AND FX_YEAR = 2004", {qlonglong(kSwitzerland)})
            .toDouble(),
        1.75);
    // The new session is current; the one before kept its network kind.
    QCOMPARE(gSessionID, r[0].toInt());
    QCOMPARE(gIsGSM, 1);
    QCOMPARE(f.env.scalar("SELECT SE_IsGSM FROM T_SESSION WHERE SE_ID = 3").toInt(), 0);
    QCOMPARE(f.main->findChild<QLabel*>("pnlMStatus1")->text(), QStringLiteral("resp - O'Hara"));
}

void TestGetSesName::newOpeningLeavesTheCurrentSessionAlone()
{
    ShellFixture f;
    studySession(f);
    const qlonglong before = changes(f.env);
    // In NEW mode the network option concerns only the session being made. Switching it back and
    // forth writes nothing and leaves the current session's gIsGSM at 0.
    QWidget* d = showDialog("NEW");
    // The network option is the new session's only.
    QTest::mouseClick(network(d, 2), Qt::LeftButton);
    QTest::mouseClick(network(d, 1), Qt::LeftButton);
    QTest::mouseClick(network(d, 2), Qt::LeftButton);
    QCOMPARE(changes(f.env), before);
    QCOMPARE(gIsGSM, 0);
    // The next new opening starts from a wireline network again.
    button(d, "cmdNSCancel")->click();
    d = showDialog("NEW");
    QVERIFY(network(d, 1)->isChecked());
}

void TestGetSesName::cancelCreatesNothing()
{
    ShellFixture f;
    studySession(f);
    DriveModalForm(f.env.ui, "frmGetSesName", [](QWidget* d) {
        fillNew(d);
        QTest::mouseClick(button(d, "cmdNSCancel"), Qt::LeftButton);
    });
    const qlonglong before = changes(f.env);
    // With the script pressing Cancel, CreateNewSession returns 0. It writes no row and clears the
    // pending header and name, while the dialog instance stays registered with its name box
    // emptied.
    QCOMPARE(CreateNewSession(), 0);
    QCOMPARE(changes(f.env), before);
    QVERIFY(!gNewSessionHeader);
    QVERIFY(gNewSessionName.isEmpty());
    QVERIFY(box(qorForms::Existing("frmGetSesName"), "txtNSSesName")->text().isEmpty());
}

void TestGetSesName::updateOpeningShowsTheSession()
{
    ShellFixture f;
    studySession(f);
    // The stored row is changed directly, so SetSession is called again to load the changed values
    // into the globals the dialog reads.
    QVERIFY(f.env.exec("UPDATE T_SESSION SET SE_IsGSM = 1, SE_TRAFFIC = 1 WHERE SE_ID = 3"));
    SetSession(3);
    QWidget* d = showDialog("UPDATE");
    QCOMPARE(d->windowTitle(), "TALVEN - " + qorTrans::GetTermValue(gConn, 1, "lblNSTitleSet", 0));
    QCOMPARE(box(d, "txtNSSesName")->text(), QStringLiteral("Study"));
    QVERIFY(!box(d, "txtNSSesName")->isEnabled());
    QCOMPARE(box(d, "txtNSOperName")->text(), QStringLiteral("Op"));
    QCOMPARE(list(d, "cboNSCountry")->currentText(), GetCountryName(kSwitzerland));
    QCOMPARE(box(d, "txtNSCurr")->text(), getCurrency(kSwitzerland));
    QCOMPARE(box(d, "txtNSYear")->text(), QStringLiteral("2004"));
    // A stored coefficient of 1 is shown with four decimals, as "1.0000".
    QCOMPARE(box(d, "txtNSGCC")->text(), QStringLiteral("1.0000"));
    QCOMPARE(control<jexTxtDbl>(d, "jexNSRate")->RawValue(), 1.5);
    QCOMPARE(list(d, "cboNSTraffic")->currentIndex(), 1);
    // Stored accountancy 2 is shown as list index 1.
    QCOMPARE(list(d, "cboNSAccountancy")->currentIndex(), 1);
    QVERIFY(network(d, 2)->isChecked());
    QVERIFY(!control<QCheckBox>(d, "chkNSPrivate")->isVisible());
    QVERIFY(button(d, "cmdNSUpdate")->isVisible());
    QVERIFY(button(d, "cmdNSUpdate")->isEnabled());
    QVERIFY(!button(d, "cmdNSOK")->isVisible());
    QVERIFY(control<QLabel>(d, "lblNSTitleSet")->isVisible());
    QVERIFY(!control<QLabel>(d, "lblNSTitle")->isVisible());
    // The name cannot be changed here: its label names it, asks for nothing.
    auto* nameLabel = control<QLabel>(d, "lblNSSesNameSet");
    QVERIFY(nameLabel);
    QVERIFY(nameLabel->isVisible());
    QCOMPARE(nameLabel->text(), qorTrans::GetTermValue(gConn, 1, "lblNSSesNameSet", 0));
    QCOMPARE(nameLabel->text(), QStringLiteral("Session Name"));
    QVERIFY(!control<QLabel>(d, "lblNSSesName")->isVisible());
}

void TestGetSesName::update_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("nothing changed") << "nothing";
    QTest::newRow("operator only") << "operator";
    QTest::newRow("method") << "method";
    QTest::newRow("coefficient") << "coefficient";
    QTest::newRow("network kind, then Cancel") << "network-cancel";
    QTest::newRow("network kind, then Update") << "network";
    QTest::newRow("network kind of the base session") << "base-network";
}

void TestGetSesName::update()
{
    QFETCH(QString, change);
    ShellFixture f;
    // The base-network row works on base session 1; every other row works on study session 3.
    const int current = change == "base-network" ? 1 : 3;
    studySession(f, current);
    QWidget* d = showDialog("UPDATE");
    auto* oper = f.main->findChild<QLineEdit*>("txtMOperName");
    // The main window's operator box is emptied first, so the checks below can see whether closing
    // the dialog fills the header in again: it does after Update, whether or not anything changed,
    // but not after Cancel.
    oper->clear();
    const qlonglong before = changes(f.env);

    if (change == "operator")
        typeInto(box(d, "txtNSOperName"), "New Op");
    else if (change == "method")
        choose(list(d, "cboNSTraffic"), 1);
    else if (change == "coefficient")
        typeInto(box(d, "txtNSGCC"), "1.5");
    else if (change.contains("network"))
        QTest::mouseClick(network(d, 2), Qt::LeftButton);
    QCOMPARE(changes(f.env), before); // nothing is written before Update
    QTest::mouseClick(button(d, change == "network-cancel" ? "cmdNSCancel" : "cmdNSUpdate"), Qt::LeftButton);
    QVERIFY(!d->isVisible());
    QVERIFY(f.env.ui.messages().isEmpty());

    auto column = [&](const char* name) {
        return f.env.scalar(QStringLiteral("SELECT %1 FROM T_SESSION WHERE SE_ID = ?").arg(QLatin1String(name)),
                            {current});
    };
    if (change == "nothing" || change == "network-cancel" || change == "base-network") {
        // Not a row written; the header is shown again all the same
        // (except after Cancel).
        QCOMPARE(changes(f.env), before);
        // These rows write nothing. The base session stays wireline even though option 2 was
        // clicked and Update pressed.
        QCOMPARE(column("SE_IsGSM").toInt(), 0);
        QCOMPARE(oper->text(), change == "network-cancel" ? QString() : GetOpName(current));
        return;
    }
    QCOMPARE(oper->text(), GetOpName(current));
    if (change == "operator") {
        QCOMPARE(column("SE_OPNAME").toString(), QStringLiteral("New Op"));
        // A changed operator, coefficient or network leaves the unit costs valid (SE_VALIDUC 1).
        // Only a changed traffic method sets the flag to 0, in the next branch.
        QCOMPARE(column("SE_VALIDUC").toInt(), 1);
    } else if (change == "method") {
        QCOMPARE(column("SE_TRAFFIC").toInt(), 1);
        QCOMPARE(column("SE_VALIDUC").toInt(), 0);
        QCOMPARE(gTrafficMethod, 1);
        QCOMPARE(f.main->findChild<QLineEdit*>("txtTEMethod")->text(),
                 qorTrans::GetTermValue(gConn, 1, "txtMethod", 1));
    } else if (change == "coefficient") {
        QCOMPARE(column("SE_GCC").toDouble(), 1.5);
        QCOMPARE(column("SE_VALIDUC").toInt(), 1);
        // The equivalent traffic of every method, with the new coefficient.
        for (int method = 0; method <= 1; ++method)
            QCOMPARE(f.env
                         .scalar("SELECT TV_AMOUNT_EQ FROM TRAFFICVOLUME WHERE TV_SESID = 3 AND TV_METHOD = ? "
                                 "AND TV_SERVID = 2",
                                 {method})
                         .toDouble(),
                     1500.0);
    } else if (change == "network") {
        QCOMPARE(column("SE_IsGSM").toInt(), 1);
        QCOMPARE(gIsGSM, 1);
        QCOMPARE(column("SE_VALIDUC").toInt(), 1);
    }
    // The rate was not changed: not written.
    QCOMPARE(f.env.count("FXRATE"), 1);
}

void TestGetSesName::checkFields_data()
{
    QTest::addColumn<QString>("emptied");
    QTest::addColumn<bool>("enabled");
    // Emptying any one of these fields disables both OK and Update, and shows no message. The rate
    // row and the untouched row leave both buttons enabled.
    for (const char* field : {"txtNSSesName", "txtNSOperName", "txtNSCurr", "txtNSGCC", "txtNSYear", "cboNSCountry",
                              "cboNSTraffic", "cboNSAccountancy"})
        QTest::newRow(field) << QString::fromLatin1(field) << false;
    QTest::newRow("the rate is not required") << "jexNSRate" << true;
    QTest::newRow("nothing emptied") << "" << true;
}

void TestGetSesName::checkFields()
{
    QFETCH(QString, emptied);
    QFETCH(bool, enabled);
    ShellFixture f;
    QWidget* d = showDialog("NEW");
    fillNew(d);
    QVERIFY(button(d, "cmdNSOK")->isEnabled());
    // Lists are emptied with index -1 and no activated signal, so the buttons' state must follow
    // the current index itself and not only a user's choice.
    if (emptied.startsWith("cbo"))
        d->findChild<QComboBox*>(emptied)->setCurrentIndex(-1);
    else if (!emptied.isEmpty())
        d->findChild<QLineEdit*>(emptied)->clear();
    QCOMPARE(button(d, "cmdNSOK")->isEnabled(), enabled);
    // Update is hidden in NEW mode, but its enabled state is still expected to follow the same
    // checks.
    QCOMPARE(button(d, "cmdNSUpdate")->isEnabled(), enabled);
    QVERIFY(f.env.ui.messages().isEmpty());
}

void TestGetSesName::yearAndCoefficientChecks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("atOnce"); // pasted rather than typed key by key
    QTest::addColumn<QString>("kept");
    // kept "" means the whole entry is refused: the box ends up empty, message 1109 is shown once
    // and OK is disabled. For example, "20a" typed key by key leaves "", and "0" is refused as a
    // year.
    QTest::newRow("year 20a") << "txtNSYear"
                              << "20a" << false << "";
    // Pasted text reaches the box in one piece through setText, so the check must also hold for
    // text that arrives without single key presses.
    QTest::newRow("year 1,5") << "txtNSYear"
                              << "1,5" << true << "";
    QTest::newRow("year 0") << "txtNSYear"
                            << "0" << false << "";
    QTest::newRow("year 2005") << "txtNSYear"
                               << "2005" << false << "2005";
    QTest::newRow("coefficient 1.2x") << "txtNSGCC"
                                      << "1.2x" << false << "";
    QTest::newRow("coefficient 0.95") << "txtNSGCC"
                                      << "0.95" << false << "0.95";
}

void TestGetSesName::yearAndCoefficientChecks()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, atOnce);
    QFETCH(QString, kept);
    ShellFixture f;
    QWidget* d = showDialog("NEW");
    fillNew(d);
    QLineEdit* edit = d->findChild<QLineEdit*>(field);
    edit->clear();
    // atOnce chooses between one setText, as a paste gives, and single key presses. Both paths
    // must end with the same kept text.
    if (atOnce)
        edit->setText(typed);
    else
        QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), kept);
    QCOMPARE(f.env.ui.messages(), kept.isEmpty() ? QStringList{qorTrans::GetMessage(1109)} : QStringList());
    QCOMPARE(button(d, "cmdNSOK")->isEnabled(), !kept.isEmpty());
}

void TestGetSesName::countryChoiceSetsCurrencyAndRate()
{
    ShellFixture f;
    // Only the rate row is added here, with no study session. The dialog's lookup therefore
    // depends on country and year alone.
    QVERIFY(f.env.exec("INSERT INTO FXRATE (FX_COUNTRY, FX_YEAR, FX_RATE) VALUES (?, 2004, 1.5)",
                       {qlonglong(kSwitzerland)}));
    QWidget* d = showDialog("NEW");
    auto* rate = control<jexTxtDbl>(d, "jexNSRate");
    // Without a year, no rate: neither at the opening nor after a country
    // choice.
    QCOMPARE(rate->RawValue(), 0.0);
    // With no rate, the box shows 0 in the four-decimal form that FormatNumber gives.
    QCOMPARE(rate->text(), modUtility::FormatNumber(0.0, 4));
    chooseCountry(d, kSwitzerland);
    QCOMPARE(box(d, "txtNSCurr")->text(), getCurrency(kSwitzerland));
    QCOMPARE(rate->RawValue(), 0.0);
    QTest::keyClicks(box(d, "txtNSYear"), "2004");
    QCOMPARE(rate->RawValue(), 1.5);
    // The year emptied again: no rate again.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(box(d, "txtNSYear"), Qt::Key_Backspace);
    QCOMPARE(rate->RawValue(), 0.0);
    // A year without a stored rate gives 1.
    QTest::keyClicks(box(d, "txtNSYear"), "2005");
    QCOMPARE(rate->RawValue(), 1.0);
}

void TestGetSesName::changedRateQuestion_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("leaving"); // "Tab", or a click on Update with "seam" or "modal boxes"
    // Each way of leaving the rate box is paired with both answers, for six rows. "modal boxes" is
    // the only value that sets realModalBoxes, so "seam" runs the same click without real modal
    // boxes.
    for (const QString leaving : {"Tab", "seam", "modal boxes"}) {
        QTest::addRow("No: the rate comes back, %s", qPrintable(leaving)) << false << leaving;
        QTest::addRow("Yes: the new rate is stored, %s", qPrintable(leaving)) << true << leaving;
    }
}

// The rate left by a click on Update asks its question as Tab does; that
// click goes no further (the button not left down), and the next one
// updates.
void TestGetSesName::changedRateQuestion()
{
    QFETCH(bool, answer);
    QFETCH(QString, leaving);
    ShellFixture f;
    studySession(f);
    QWidget* d = showDialog("UPDATE");
    auto* rate = control<jexTxtDbl>(d, "jexNSRate");
    QPushButton* update = button(d, "cmdNSUpdate");
    f.env.ui.yesNoAnswers.enqueue(answer);
    const auto stored = [&f] {
        return f.env
            .scalar("SELECT FX_RATE FROM FXRATE WHERE FX_COUNTRY = ? AND FX_YEAR = 2004", {qlonglong(kSwitzerland)})
            .toDouble();
    };
    // The Tab row types through typeInto. The other rows focus the rate box with a real click, so
    // the dialog must be active first.
    if (leaving == QLatin1String("Tab")) {
        typeInto(rate, "2");
    } else {
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
        QTest::mouseClick(rate, Qt::LeftButton);
        QVERIFY(rate->hasFocus());
        // The whole rate is selected so that the typed "2" replaces 1.5 instead of adding to it.
        rate->selectAll();
        QTest::keyClicks(rate, "2");
        f.env.ui.realModalBoxes = leaving == QLatin1String("modal boxes");
        // Clicking Update while the rate box holds the focus takes focus from the rate, which asks
        // the question. That click must not go on to update: the dialog stays open and 1.5 stays
        // stored.
        UserClick(f.env.ui, update);
        QVERIFY2(!update->isDown(), "the button was left pressed");
        QVERIFY(d->isVisible());
        QCOMPARE(stored(), 1.5);
    }
    QCOMPARE(f.env.ui.questions(), QStringList{qorTrans::GetMessage(1086)});
    // The last recorded box carries the title of message 78342, the title the rate question is
    // asked under.
    QCOMPARE(f.env.ui.events.last().title, qorTrans::GetMessage(78342));
    // No puts the stored 1.5 back in the box; Yes keeps the typed 2.
    QCOMPARE(rate->RawValue(), answer ? 2.0 : 1.5);
    if (leaving == QLatin1String("Tab"))
        QTest::mouseClick(update, Qt::LeftButton);
    else
        UserClick(f.env.ui, update);
    QVERIFY(!update->isDown());
    // The second click updates without asking again, so the question count stays at 1.
    QCOMPARE(f.env.ui.questions().size(), 1);
    QCOMPARE(stored(), answer ? 2.0 : 1.5);
    // The main window's rate box shows what was stored, so it changes only after a Yes.
    QCOMPARE(f.main->findChild<jexTxtDbl*>("jexMRate")->RawValue(), answer ? 2.0 : 1.5);
}

void TestGetSesName::yearChangeKeepsEveryStoredRate_data()
{
    QTest::addColumn<QString>("opening");
    QTest::newRow("Session > New, country then year") << "NEW";
    QTest::newRow("session settings, another year") << "UPDATE";
}

void TestGetSesName::yearChangeKeepsEveryStoredRate()
{
    QFETCH(QString, opening);
    ShellFixture f;
    studySession(f);
    // Switzerland: 1.5 in 2004, 2.0 in 2026, 3.0 in 2027; the session of
    // 2026.
    QVERIFY(f.env.exec("INSERT INTO FXRATE (FX_COUNTRY, FX_YEAR, FX_RATE) VALUES (?, 2026, 2.0), (?, 2027, 3.0)",
                       {qlonglong(kSwitzerland), qlonglong(kSwitzerland)}));
    QVERIFY(f.env.exec("UPDATE T_SESSION SET SE_YEAR = 2026 WHERE SE_ID = 3"));
    SetSession(3);
    // Snapshot of all three rates, compared at the end to show that no year's rate was written.
    const QString before = fxRates(f.env);
    double passedThrough = -1.0;
    DriveModalForm(f.env.ui, "frmGetSesName", [&](QWidget* d) {
        const ClosedAtEnd closer(d);
        auto* rate = control<jexTxtDbl>(d, "jexNSRate");
        // NEW picks country then year 2004 and gets 1.5. UPDATE opens on the session's 2026 rate
        // of 2.0, and retyping the year as 2027 loads 3.0.
        if (opening == "NEW") {
            QTest::keyClicks(box(d, "txtNSSesName"), "Study B");
            QTest::keyClicks(box(d, "txtNSOperName"), "Op");
            chooseCountry(d, kSwitzerland);
            QTest::keyClicks(box(d, "txtNSYear"), "2004");
            QCOMPARE(rate->text(), QStringLiteral("1.5000"));
            choose(list(d, "cboNSTraffic"), 0);
            choose(list(d, "cboNSAccountancy"), 1);
        } else {
            QCOMPARE(rate->RawValue(), 2.0);
            QLineEdit* year = box(d, "txtNSYear");
            year->selectAll();
            QTest::keyClicks(year, "2027");
            QCOMPARE(rate->RawValue(), 3.0);
        }
        tabThroughRate(d);
        // The rate left in the box after the Tab out, expected to be the loaded rate untouched.
        passedThrough = rate->RawValue();
        QTest::mouseClick(button(d, opening == "NEW" ? "cmdNSOK" : "cmdNSUpdate"), Qt::LeftButton);
    });
    f.main->findChild<QAction*>(opening == "NEW" ? "mnuNew" : "mnuSessSettings")->trigger();

    // Nothing typed, nothing asked, no rate of any year written.
    QCOMPARE(f.env.ui.questions(), QStringList());
    QCOMPARE(f.env.ui.messages(), QStringList());
    QCOMPARE(passedThrough, opening == "NEW" ? 1.5 : 3.0);
    QCOMPARE(fxRates(f.env), before);
    // The session of that year, its stored rate in the header.
    QVERIFY(opening == "UPDATE" || gSessionID > 3);
    QCOMPARE(GetYear(gSessionID), opening == "NEW" ? 2004 : 2027);
    QCOMPARE(f.main->findChild<jexTxtDbl*>("jexMRate")->RawValue(), passedThrough);
}

void TestGetSesName::typedRate_data()
{
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("typed");
    // In the Enter rows, Return in the rate box must both ask the question and close the dialog
    // through the default button, with no click.
    QTest::addColumn<QString>("leave"); // "tab", or "enter" (OK or Update by the default button)
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::newRow("new, Yes") << "NEW"
                              << "2.25"
                              << "tab" << true << true;
    QTest::newRow("new, No") << "NEW"
                             << "2.25"
                             << "tab" << false << true;
    QTest::newRow("new, Enter in the box, Yes") << "NEW"
                                                << "2.25"
                                                << "enter" << true << true;
    QTest::newRow("new, Enter in the box, No") << "NEW"
                                               << "2.25"
                                               << "enter" << false << true;
    QTest::newRow("settings, Yes") << "UPDATE"
                                   << "2.25"
                                   << "tab" << true << true;
    QTest::newRow("settings, No") << "UPDATE"
                                  << "2.25"
                                  << "tab" << false << true;
    QTest::newRow("settings, Enter in the box, No") << "UPDATE"
                                                    << "2.25"
                                                    << "enter" << false << true;
    // Typing the stored 1.5 again is no change, so no question is asked and nothing is written.
    QTest::newRow("settings, the stored rate typed again") << "UPDATE"
                                                           << "1.5"
                                                           << "tab" << false << false;
}

void TestGetSesName::typedRate()
{
    QFETCH(QString, opening);
    QFETCH(QString, typed);
    QFETCH(QString, leave);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    ShellFixture f;
    studySession(f);
    // A rate of another year, 2005, so the check can show that answering the question touches only
    // 2004.
    QVERIFY(f.env.exec("INSERT INTO FXRATE (FX_COUNTRY, FX_YEAR, FX_RATE) VALUES (?, 2005, 2.5)",
                       {qlonglong(kSwitzerland)}));
    const QString before = fxRates(f.env);
    f.env.ui.yesNoAnswers.enqueue(answer);
    bool closed = false;
    DriveModalForm(f.env.ui, "frmGetSesName", [&](QWidget* d) {
        const ClosedAtEnd closer(d);
        if (opening == "NEW")
            fillNew(d);
        auto* rate = control<jexTxtDbl>(d, "jexNSRate");
        // Both openings start at 1.5: NEW because fillNew chooses Switzerland and 2004, UPDATE
        // because it shows session 3's stored rate.
        QCOMPARE(rate->RawValue(), 1.5);
        tabIntoRate(d);
        rate->selectAll();
        QTest::keyClicks(rate, typed);
        QTest::keyClick(rate, leave == "tab" ? Qt::Key_Tab : Qt::Key_Return);
        QCoreApplication::processEvents();
        // Only the Tab rows need an explicit click on OK or Update.
        if (leave == "tab")
            QTest::mouseClick(button(d, opening == "NEW" ? "cmdNSOK" : "cmdNSUpdate"), Qt::LeftButton);
        // Records whether the dialog closed by itself, then closes it if not, so that the modal
        // loop ends either way.
        closed = !d->isVisible();
        if (!closed)
            d->close();
    });
    f.main->findChild<QAction*>(opening == "NEW" ? "mnuNew" : "mnuSessSettings")->trigger();

    QVERIFY(closed);
    QCOMPARE(f.env.ui.questions(), asked ? QStringList{qorTrans::GetMessage(1086)} : QStringList());
    QCOMPARE(f.env.ui.messages(), QStringList());
    // Only a question answered Yes stores 2.25. Otherwise 1.5 stays both in the table and in the
    // main window.
    const double kept = asked && answer ? 2.25 : 1.5;
    // Yes stores the typed rate for the country and year; No stores
    // nothing; no other year is touched.
    QString expected = before;
    // Only the 2004 entry of the snapshot may change; 2005's 2.5 must be the same.
    if (kept != 1.5)
        expected.replace(QStringLiteral("/2004=1.5"), QStringLiteral("/2004=2.25"));
    QCOMPARE(fxRates(f.env), expected);
    QCOMPARE(f.main->findChild<jexTxtDbl*>("jexMRate")->RawValue(), kept);
    QCOMPARE(GetYear(gSessionID), 2004);
    QVERIFY(opening == "UPDATE" || gSessionID > 3);
}

void TestGetSesName::newSessionNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<bool>("enter"); // Enter in the name box, else Tab out of it and click OK
    QTest::addColumn<int>("message");
    QTest::addColumn<QString>("name"); // stored, or refused as the message shows it
    // The name box holds 15 characters. The first 15 of the typed text are "O'Brien Golden " with
    // a trailing blank, which is dropped, so the stored name is "O'Brien Golden" (14 characters).
    QTest::newRow("20 characters cut without a trailing blank")
        << "O'Brien Golden Study 2004" << false << false << 0 << "O'Brien Golden";
    QTest::newRow("20 characters, Enter") << "O'Brien Golden Study 2004" << false << true << 0 << "O'Brien Golden";
    QTest::newRow("pasted with blanks around") << "   Pasted one   " << true << false << 0 << "Pasted one";
    // A name in use is refused with message 1043 even when it differs only by case or by blanks
    // around it. "LOOK ALIKE" matches the stored "Look Alike " this way, and a name of blanks only
    // gets message 1042.
    QTest::newRow("a name in use and a blank") << "Study " << false << false << 1043 << "Study";
    QTest::newRow("a name in use and a blank, Enter") << "Study " << false << true << 1043 << "Study";
    QTest::newRow("a name stored with a blank") << "LOOK ALIKE" << false << false << 1043 << "LOOK ALIKE";
    QTest::newRow("pasted: blanks and a name in use") << "  study  " << true << false << 1043 << "study";
    QTest::newRow("blanks only, Enter") << "    " << false << true << 1042 << "";
    // Leading blanks, typed or pasted, do not use up the 15 characters: the stored name is the
    // same as without them.
    QTest::newRow("leading blanks, typed") << "  O'Brien Golden Study 2004" << false << false << 0 << "O'Brien Golden";
    QTest::newRow("leading blanks, pasted") << "  O'Brien Golden Study 2004" << true << false << 0 << "O'Brien Golden";
    QTest::newRow("leading blanks, pasted, Enter")
        << "  O'Brien Golden Study 2004" << true << true << 0 << "O'Brien Golden";
}

void TestGetSesName::newSessionNames()
{
    QFETCH(QString, typed);
    QFETCH(bool, pasted);
    QFETCH(bool, enter);
    QFETCH(int, message);
    QFETCH(QString, name);
    ShellFixture f;
    studySession(f); // "Study"
    // Stored with a trailing blank, so the test can see that the names are compared with the
    // blanks left out.
    f.addSession(4, "Look Alike ");
    const int before = f.env.count("T_SESSION");
    bool refusedAndOpen = false;
    DriveModalForm(f.env.ui, "frmGetSesName", [&](QWidget* d) {
        const ClosedAtEnd closer(d);
        fillNew(d);
        QLineEdit* nameBox = box(d, "txtNSSesName");
        enterBox(nameBox);
        nameBox->selectAll();
        // Deletes the selection, so the name box is empty before the new name goes in.
        nameBox->del();
        if (pasted)
            nameBox->insert(typed); // what a paste does
        else
            QTest::keyClicks(nameBox, typed);
        if (enter) {
            QTest::keyClick(nameBox, Qt::Key_Return);
        } else {
            leaveBox(nameBox);
            // Leaving the box already shows the name as it would be stored or refused, before OK
            // is clicked.
            QCOMPARE(nameBox->text(), name);
            QTest::mouseClick(button(d, "cmdNSOK"), Qt::LeftButton);
        }
        refusedAndOpen = d->isVisible();
        if (refusedAndOpen) {
            QCOMPARE(nameBox->text(), name);
            // On a refusal the dialog stays open, showing the name as the message names it and
            // with all of it selected, ready to be typed over.
            QCOMPARE(nameBox->selectedText(), name);
            QTest::mouseClick(button(d, "cmdNSCancel"), Qt::LeftButton);
        }
    });
    f.main->findChild<QAction*>("mnuNew")->trigger();
    QCOMPARE(refusedAndOpen, message != 0);
    if (message == 0) {
        QCOMPARE(f.env.ui.messages(), QStringList());
        QCOMPARE(f.env.count("T_SESSION"), before + 1);
        QCOMPARE(GetSessionName(gSessionID), name);
        return;
    }
    // The message is built with the refused name in its first placeholder and a line break in its
    // second.
    QCOMPARE(f.env.ui.messages(),
             QStringList{modUtility::FillPlaceholders(qorTrans::GetMessage(message), {name, "\n"})});
    QCOMPARE(f.env.count("T_SESSION"), before);
}

void TestGetSesName::everyNewOpeningStartsClean_data()
{
    QTest::addColumn<QString>("first");
    QTest::newRow("after a new session made") << "NEW-OK";
    QTest::newRow("after a new session cancelled") << "NEW-Cancel";
    QTest::newRow("after the session settings") << "UPDATE";
}

void TestGetSesName::everyNewOpeningStartsClean()
{
    QFETCH(QString, first);
    ShellFixture f;
    studySession(f);
    // The first opening runs as a responsible user, with the private box set and focus left on an
    // option. The second opening must still start clean of all of this.
    gUserResponsible = true;
    // The first use: everything filled and chosen, the focus left on an
    // option.
    DriveModalForm(f.env.ui, "frmGetSesName", [&](QWidget* d) {
        const ClosedAtEnd closer(d);
        QVERIFY(QTest::qWaitForWindowActive(d));
        if (first.startsWith("NEW")) {
            QCOMPARE(QApplication::focusWidget(), box(d, "txtNSSesName"));
            fillNew(d);
            control<QCheckBox>(d, "chkNSPrivate")->setChecked(true);
        } else {
            typeInto(box(d, "txtNSOperName"), "Other op");
        }
        QTest::mouseClick(network(d, 2), Qt::LeftButton);
        // The focus is left on network option 2, so the next opening must move it to the name box
        // rather than keep it there.
        network(d, 2)->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), network(d, 2));
        QTest::mouseClick(button(d, first == "NEW-OK" ? "cmdNSOK" : first == "UPDATE" ? "cmdNSUpdate" : "cmdNSCancel"),
                          Qt::LeftButton);
    });
    f.main->findChild<QAction*>(first == "UPDATE" ? "mnuSessSettings" : "mnuNew")->trigger();
    QVERIFY(!qorForms::Existing("frmGetSesName")->isVisible());
    const int sessions = f.env.count("T_SESSION");

    // The next Session > New.
    bool checked = false;
    DriveModalForm(f.env.ui, "frmGetSesName", [&](QWidget* d) {
        const ClosedAtEnd closer(d);
        QVERIFY(QTest::qWaitForWindowActive(d));
        QLineEdit* name = box(d, "txtNSSesName");
        QCOMPARE(QApplication::focusWidget(), name);
        QVERIFY(name->isEnabled());
        for (const char* b : {"txtNSSesName", "txtNSOperName", "txtNSYear", "txtNSCurr"})
            QVERIFY2(box(d, b)->text().isEmpty(), b);
        // A fresh opening shows a coefficient of 1 in its four-decimal form, while every other box
        // is empty and no list has a choice.
        QCOMPARE(box(d, "txtNSGCC")->text(), QStringLiteral("1.0000"));
        for (const char* l : {"cboNSCountry", "cboNSTraffic", "cboNSAccountancy"})
            QVERIFY2(list(d, l)->currentIndex() == -1, l);
        QVERIFY(network(d, 1)->isChecked());
        QVERIFY(!network(d, 2)->isChecked());
        QVERIFY(!control<QCheckBox>(d, "chkNSPrivate")->isChecked());
        QVERIFY(!button(d, "cmdNSOK")->isEnabled());
        QVERIFY(control<QLabel>(d, "lblNSSesName")->isVisible());
        QVERIFY(control<QLabel>(d, "lblNSSesNameSet") && !control<QLabel>(d, "lblNSSesNameSet")->isVisible());
        // What is typed goes into the name, blanks too.
        QTest::keyClicks(QApplication::focusWidget(), "My 2004");
        QCOMPARE(name->text(), QStringLiteral("My 2004"));
        QVERIFY(!control<QCheckBox>(d, "chkNSPrivate")->isChecked());
        QVERIFY(network(d, 1)->isChecked());
        checked = true;
        QTest::mouseClick(button(d, "cmdNSCancel"), Qt::LeftButton);
    });
    f.main->findChild<QAction*>("mnuNew")->trigger();
    QVERIFY(checked);
    QCOMPARE(f.env.count("T_SESSION"), sessions);
}

void TestGetSesName::nameHoldsFifteenCharacters()
{
    ShellFixture f;
    QWidget* d = showDialog("NEW");
    fillNew(d);
    QLineEdit* name = box(d, "txtNSSesName");
    name->clear();
    // Sixteen letters typed, fifteen kept: the sixteenth key press is dropped.
    QTest::keyClicks(name, "ABCDEFGHIJKLMNOP");
    QCOMPARE(name->text(), QStringLiteral("ABCDEFGHIJKLMNO"));
    // Return closes the dialog through its default button and leaves the accepted name in
    // gNewSessionName and in the pending header.
    QTest::keyClick(name, Qt::Key_Return);
    QVERIFY(!d->isVisible());
    QCOMPARE(gNewSessionName, QStringLiteral("ABCDEFGHIJKLMNO"));
    QVERIFY(gNewSessionHeader);
    QCOMPARE(gNewSessionHeader->name, QStringLiteral("ABCDEFGHIJKLMNO"));
    // A name in use is refused; the dialog stays with the name selected.
    d = showDialog("NEW");
    fillNew(d);
    // The same instance is shown again, so the pointer from the first opening still reaches the
    // name box.
    name->clear();
    QTest::keyClicks(name, "BASE");
    QTest::mouseClick(button(d, "cmdNSOK"), Qt::LeftButton);
    QVERIFY(d->isVisible());
    QCOMPARE(f.env.ui.messages().size(), 1);
    QCOMPARE(name->selectedText(), QStringLiteral("BASE"));
    QVERIFY(!gNewSessionHeader);
}

void TestGetSesName::listsFollowTheLanguage()
{
    ShellFixture f;
    QWidget* d = showDialog("NEW");
    // Four traffic methods, each shown with the txtMethod term of the same index. Accountancy list
    // index i shows optCEAcc term i + 1, so index 1 shows term 2.
    QCOMPARE(list(d, "cboNSTraffic")->count(), 4);
    QCOMPARE(list(d, "cboNSTraffic")->itemText(3), qorTrans::GetTermValue(gConn, 1, "txtMethod", 3));
    QCOMPARE(list(d, "cboNSAccountancy")->itemText(1), qorTrans::GetTermValue(gConn, 1, "optCEAcc", 2));
    QCOMPARE(list(d, "cboNSTraffic")->placeholderText(), qorTrans::GetTermValue(gConn, 1, "cboNSTraffic", 0));
    QCOMPARE(list(d, "cboNSTraffic")->currentIndex(), -1);
    QVERIFY(list(d, "cboNSCountry")->count() > 100);
    d->hide();

    QVERIFY(f.env.exec("INSERT INTO LANG (LA_ID, LA_NAME) VALUES (2, 'Second')"));
    // Language 2 is made as a copy of every language-1 term with " (2)" added, so any text still
    // in language 1 stands out.
    QVERIFY(
        f.env.exec("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_INDEX, TE_TERM, TE_COMMENT) "
                   "SELECT TE_ID, 2, TE_GUI, TE_INDEX, TE_TERM || ' (2)', TE_COMMENT FROM TERM WHERE TE_LANGID = 1"));
    qorModule::gLangID = 2;
    // Retranslating rebuilds the lists of the dialog already open, keeping their four entries and
    // putting their texts in language 2.
    qorTrans::TranslateAll();
    QCOMPARE(list(d, "cboNSTraffic")->count(), 4);
    QCOMPARE(list(d, "cboNSTraffic")->itemText(0), qorTrans::GetTermValue(gConn, 1, "txtMethod", 0) + " (2)");
    QCOMPARE(list(d, "cboNSAccountancy")->itemText(0), qorTrans::GetTermValue(gConn, 1, "optCEAcc", 1) + " (2)");
    // The current session's country, found in the new language's list.
    SetSession(1);
    const QString country = GetCountryNamefromSes(1);
    QVERIFY(country.endsWith(" (2)"));
    // The country index must be found by the country name as the new language writes it.
    const int index = qobject_cast<frmGetSesName*>(d)->GetCountryIndex();
    QVERIFY(index >= 0);
    QCOMPARE(list(d, "cboNSCountry")->itemText(index), country);
    // The language is restored so that later tests in this process read language-1 terms.
    qorModule::gLangID = 1;
    qorTrans::TranslateAll();
}

void TestGetSesName::gccRoundTrip_data()
{
    QTest::addColumn<QString>("opening");
    QTest::newRow("new session") << "NEW";
    QTest::newRow("session settings") << "UPDATE";
}

void TestGetSesName::gccRoundTrip()
{
    QFETCH(QString, opening);
    ShellFixture f;
    studySession(f);
    if (!qorForms::IsRegistered("frmGCC"))
        qorForms::Register("frmGCC", [] { return new FakeGCC; });
    f.env.ui.formHandlers["frmGCC"] = [](const QString& mode, const QVariantMap& properties) {
        return qorForms::Show(QStringLiteral("frmGCC"), mode, true, properties);
    };
    bool checked = false;
    DriveModalForm(f.env.ui, "frmGetSesName", [&](QWidget* d) {
        if (opening == "NEW")
            fillNew(d);
        else
            typeInto(box(d, "txtNSOperName"), "Typed Op");
        QTest::mouseClick(network(d, 2), Qt::LeftButton);
        QTest::mouseClick(button(d, "cmdNSGCC"), Qt::LeftButton);
        // Back from the correction form: what was typed and chosen is
        // there, with the coefficient handed back.
        QVERIFY(d->isVisible());
        QCOMPARE(box(d, "txtNSGCC")->text(), modUtility::FormatNumber(1.25, 4));
        QVERIFY(network(d, 2)->isChecked());
        if (opening == "NEW") {
            QCOMPARE(box(d, "txtNSSesName")->text(), QStringLiteral("Study B"));
            QCOMPARE(box(d, "txtNSYear")->text(), QStringLiteral("2004"));
            QCOMPARE(list(d, "cboNSTraffic")->currentIndex(), 2);
            QVERIFY(button(d, "cmdNSOK")->isVisible());
        } else {
            QCOMPARE(box(d, "txtNSOperName")->text(), QStringLiteral("Typed Op"));
            QVERIFY(button(d, "cmdNSUpdate")->isVisible());
        }
        checked = true;
        QTest::mouseClick(button(d, opening == "NEW" ? "cmdNSOK" : "cmdNSUpdate"), Qt::LeftButton);
    });
    f.main->findChild<QAction*>(opening == "NEW" ? "mnuNew" : "mnuSessSettings")->trigger();
    QVERIFY(checked);
    // Exactly two forms were opened, the settings dialog and then the correction form, in that
    // order.
    QCOMPARE(f.env.ui.forms(), (QStringList{"frmGetSesName", "frmGCC"}));
    const int id = opening == "NEW" ? f.env.scalar("SELECT SE_ID FROM T_SESSION WHERE SE_NAME = 'Study B'").toInt() : 3;
    QVERIFY(id > 3 || opening == "UPDATE");
    QCOMPARE(gSessionID, id);
    QCOMPARE(f.env.scalar("SELECT SE_GCC FROM T_SESSION WHERE SE_ID = ?", {id}).toDouble(), 1.25);
    QCOMPARE(f.env.scalar("SELECT SE_IsGSM FROM T_SESSION WHERE SE_ID = ?", {id}).toInt(), 1);
    if (opening == "UPDATE")
        QCOMPARE(f.env.scalar("SELECT SE_OPNAME FROM T_SESSION WHERE SE_ID = 3").toString(),
                 QStringLiteral("Typed Op"));
    else
        QCOMPARE(f.env.scalar("SELECT SE_IsGSM FROM T_SESSION WHERE SE_ID = 3").toInt(), 0);
}

void TestGetSesName::everyTextExists()
{
    ShellFixture f;
    QWidget* d = showDialog("NEW");
    TALVEN_VERIFY_FORM_TERMS(d);
    // Every message id the dialog uses must exist in the database; a missing one would come back
    // as the fallback text checked here.
    for (long id : {1010L, 1030L, 1042L, 1043L, 1086L, 78342L})
        QVERIFY2(qorTrans::GetMessage(id) != QLatin1String("No message in the database."),
                 qPrintable(QString::number(id)));
}

QTEST_MAIN(TestGetSesName)
#include "tst_getsesname.moc"
