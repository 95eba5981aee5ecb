// The cost results form: its figures for both accountancies against the
// stored rows, element 6 apart from the totals, a growth rate stored with
// its current-cost adjustment or not at all, and OK going on to the GSM or
// the inefficiency form.

#include "FieldTyping.h"
#include "FormDriver.h"
#include "GoldenStudy.h"
#include "TermCheck.h"

#include "frmCI.h"
#include "jexTxtDbl.h"
#include "modUtility.h"
#include "modelForms.h"
#include "qorFieldBoxes.h"
#include "qorModule.h"
#include "qorTrans.h"

#include <QLineEdit>
#include <QPushButton>

#include <cmath>

using namespace golden;

namespace {

// The figures the cost chain leaves for accountancy type `type`: the
// adjusted amortisation and current-cost adjustment are those of the golden
// study; the maintenance and running costs are the computed ones (general)
// or the entered ones (analytical).
double running(int type, int e)
{
    // Type 2 (general) takes the fourth column of kAdjusted as the maintenance and running costs;
    // every other type, 1 included, takes kMaruCstAnalytical. The tests below expect exactly these
    // figures in the txtCIRM boxes.
    return type == 2 ? kAdjusted[e - 1][3] : kMaruCstAnalytical[e - 1];
}

// Writes the result columns into the six element rows of accountancy `type`. Columns 0, 1 and 2 of
// kAdjusted become AE_AMORTADJ, AE_NFAADJ and AE_AMOCURCADJ, in that order. A failed UPDATE fails
// the running test.
void loadResults(const TestEnv& env, int type)
{
    for (int e = 1; e <= 6; ++e)
        QVERIFY(env.exec(
            "UPDATE ACCELEMENTS SET AE_AMORTADJ = ?, AE_NFAADJ = ?, AE_AMOCURCADJ = ?, AE_MARUCST = ? "
            "WHERE AE_SESID = ? AND AE_ACCTYPE = ? AND AE_CELID = ?",
            {kAdjusted[e - 1][0], kAdjusted[e - 1][1], kAdjusted[e - 1][2], running(type, e), kSession, type, e}));
}

// A golden session loaded for one accountancy type. It also holds the test environment whose
// database and UI records the tests inspect.
struct Study {
    TestEnv env;
    int type;

    // The order matters: loadResults only updates rows, so the element rows must already exist
    // when it runs after loadInputs.
    explicit Study(int accType = 2) : type(accType)
    {
        loadInputs(env, accType);
        loadDistribution(env);
        loadResults(env, accType);
        // Rows of the other accountancy that must not show.
        const int other = accType == 1 ? 2 : 1;
        // Each column of these rows is 7, so a 7 showing on the form would mean it read the wrong
        // accountancy. These inserts are not checked for success.
        for (int e = 1; e <= 6; ++e)
            env.exec("INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_AMORT,AE_NFA,AE_AMORTTIME,"
                     "AE_AMORTTIMEREQ,AE_AAGR,AE_AMORTADJ,AE_AMOCURCADJ,AE_MARUCST) VALUES (?,?,?,7,7,7,7,7,7,7,7)",
                     {kSession, other, e});
    }

    // Shows the form non-modally with AccType as a property, then looks it up. The cast gives null
    // if the loaded form is not a frmCI, which is why callers check the pointer.
    frmCI* show() const
    {
        qorForms::Show("frmCI", QString(), false, {{"AccType", QString::number(type)}});
        auto* form = qobject_cast<frmCI*>(qorForms::Form("frmCI"));
        return form;
    }
};

// An index of -1 addresses a single box, such as the totals or txtCINFA. Elements 1 to 6 address
// one box of an indexed row.
QLineEdit* box(const QWidget* form, const char* name, int index = -1)
{
    return qorForms::ControlAs<QLineEdit>(form, QString::fromLatin1(name), index);
}

jexTxtDbl* rate(const QWidget* form, int element)
{
    return qorForms::ControlAs<jexTxtDbl>(form, QStringLiteral("jexCIAAGR"), element);
}

// Formats with no decimals, as the form does, so the text comparisons also hold for the thousands
// separators.
QString whole(double value)
{
    return modUtility::FormatNumber(value, 0);
}

double stored(const TestEnv& env, const char* column, int element, int type = 2)
{
    return env
        .scalar(QStringLiteral("SELECT %1 FROM ACCELEMENTS WHERE AE_SESID = ? AND AE_ACCTYPE = ? AND AE_CELID = ?")
                    .arg(QLatin1String(column)),
                {kSession, type, element})
        .toDouble();
}

// The current-cost adjustment of an element with the golden erosion (3 %).
double currentCostAdjustment(int element, double growthPercent)
{
    // n is half the required period, from kElements column 3. For instance, a required period of
    // 10 gives n = 5, and a growth of 2.5 % gives 1.025^5 / 0.97^5 ≈ 1.1314 / 0.8587 ≈ 1.3175, so
    // an adjusted amortisation of 1000 gives round(317.5) = 318.
    const double n = kElements[element - 1][3] / 2.0;
    const double a = kAdjusted[element - 1][0];
    return std::round(a * (std::pow(1.0 + growthPercent / 100.0, n) / std::pow(0.97, n) - 1.0));
}

// A stand-in for the inefficiency form, its capacity boxes disabled.
class StandInInef : public TalvenForm {
public:
    // Both boxes start disabled, so finding them enabled later shows that the form under test
    // turned them on.
    StandInInef()
    {
        for (const char* name : {"txtINCurCap", "txtINUseCap"}) {
            auto* b = new QLineEdit(this);
            b->setObjectName(QString::fromLatin1(name));
            b->setEnabled(false);
        }
    }
};

} // namespace

class TestFrmCI : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void figuresOfEitherAccountancy_data();
    void figuresOfEitherAccountancy();
    void elementSixIsInNoTotal();
    void rateChangeRecomputesItsElement();
    void refusedRateStoresNothing_data();
    void refusedRateStoresNothing();
    void failedAdjustmentKeepsTheOldRate_data();
    void failedAdjustmentKeepsTheOldRate();
    void unchangedRateRecomputesNothing();
    void okGoesOnToTheEfficiencyForm_data();
    void okGoesOnToTheEfficiencyForm();
    void okStaysWhenACostFails();
    void enterInARateBoxStoresTheRateBeforeOk_data();
    void enterInARateBoxStoresTheRateBeforeOk();
    void escapeLeavesWithoutComputing();
    void anotherSessionShowsNoneOfTheFirst();
    void rateOfAnElementWithoutItsRowIsReadOnly();
    void okSaysWhyWhenTheSessionIsGone();
    void displayBoxesAreReadOnly_data();
    void displayBoxesAreReadOnly();
    void terms();
};

void TestFrmCI::initTestCase()
{
    OfferModelForms();
    RegisterOffered();
    // Registered after the offered forms, so that OK's wireline path has a frmInef whose capacity
    // boxes the test can look up.
    qorForms::Register("frmInef", [] { return new StandInInef; });
}

void TestFrmCI::cleanup()
{
    // Unloading after each test makes the next one start with no loaded instance. Within one test
    // the same instance is reused.
    qorForms::Unload("frmCI");
    qorForms::Unload("frmInef");
}

void TestFrmCI::figuresOfEitherAccountancy_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("analytical") << 1;
    QTest::newRow("general") << 2;
}

void TestFrmCI::figuresOfEitherAccountancy()
{
    QFETCH(int, type);
    Study st(type);
    frmCI* form = st.show();
    QVERIFY(form && form->isVisible());
    double amm = 0, adj = 0, rm = 0, total = 0, nfa = 0;
    // Elements 1 to 5 each have a full row of boxes and count in the totals.
    for (int e = 1; e <= 5; ++e) {
        const double a = kAdjusted[e - 1][0], c = kAdjusted[e - 1][2], m = running(type, e);
        QCOMPARE(box(form, "txtCIAmm", e)->text(), whole(a));
        QCOMPARE(box(form, "txtCIAdj", e)->text(), whole(c));
        QCOMPARE(box(form, "txtCIRM", e)->text(), whole(m));
        QCOMPARE(box(form, "txtCITotal", e)->text(), whole(a + c + m));
        QCOMPARE(box(form, "txtCITime", e)->text(), whole(kElements[e - 1][2]));
        QCOMPARE(box(form, "txtCITimeReq", e)->text(), whole(kElements[e - 1][3]));
        QCOMPARE(rate(form, e)->RawValue(), kElements[e - 1][4]);
        QCOMPARE(rate(form, e)->text(), modUtility::FormatNumber(kElements[e - 1][4], 2));
        amm += a;
        adj += c;
        rm += m;
        total += a + c + m;
    }
    // The NFA figure runs over all six elements. For each one it adds kElements columns 1 and 0
    // and subtracts the adjusted amortisation, matching the AE_NFA + AE_AMORT − AE_AMORTADJ sum
    // used in elementSixIsInNoTotal.
    for (int e = 1; e <= 6; ++e)
        nfa += kElements[e - 1][1] + kElements[e - 1][0] - kAdjusted[e - 1][0];
    // Element 6 shows only its amortisation box, and that value is not part of txtCIAmmT.
    QCOMPARE(box(form, "txtCIAmm", 6)->text(), whole(kAdjusted[5][0]));
    QCOMPARE(box(form, "txtCIAmmT")->text(), whole(amm));
    QCOMPARE(box(form, "txtCIAdjT")->text(), whole(adj));
    QCOMPARE(box(form, "txtCIRMT")->text(), whole(rm));
    QCOMPARE(box(form, "txtCITotalT")->text(), whole(total));
    QCOMPARE(box(form, "txtCINFA")->text(), whole(nfa));
    // A spot value in the program's number form.
    QCOMPARE(box(form, "txtCIAmm", 1)->text(), QStringLiteral("1,333,333"));
    // Display boxes take no input.
    QVERIFY(box(form, "txtCIAmm", 3)->isReadOnly());
    QVERIFY(box(form, "txtCINFA")->isReadOnly());
    // The growth rates are the only editable boxes of the grid.
    QVERIFY(!rate(form, 3)->isReadOnly());
    QVERIFY(st.env.ui.messages().isEmpty());
}

void TestFrmCI::elementSixIsInNoTotal()
{
    Study st;
    // Element 6 gets distinctive figures: 500 must show in its own box but not in the amortisation
    // total. The NFA figure, however, includes 1000 + 800 − 500 = 1300.
    QVERIFY(st.env.exec("UPDATE ACCELEMENTS SET AE_AMORTADJ = 500, AE_AMORT = 800, AE_NFA = 1000 "
                        "WHERE AE_SESID = ? AND AE_ACCTYPE = 2 AND AE_CELID = 6",
                        {kSession}));
    frmCI* form = st.show();
    QCOMPARE(box(form, "txtCIAmm", 6)->text(), QStringLiteral("500"));
    double amm = 0, nfa = 1000 + 800 - 500;
    for (int e = 1; e <= 5; ++e) {
        amm += kAdjusted[e - 1][0];
        nfa += kElements[e - 1][1] + kElements[e - 1][0] - kAdjusted[e - 1][0];
    }
    QCOMPARE(box(form, "txtCIAmmT")->text(), whole(amm));
    QCOMPARE(box(form, "txtCINFA")->text(), whole(nfa));
}

void TestFrmCI::rateChangeRecomputesItsElement()
{
    Study st;
    frmCI* form = st.show();
    // Snapshots the 20 grid texts, name by name and then element by element. This is the order in
    // which the later loop walks them with i.
    QStringList before;
    for (const char* name : {"txtCIAmm", "txtCIAdj", "txtCIRM", "txtCITotal"})
        for (int e = 1; e <= 5; ++e)
            before << box(form, name, e)->text();
    // Typing the new rate into element 3 is what makes the form store the rate and recompute that
    // element's adjustment.
    typeInto(rate(form, 3), "2.5");

    QCOMPARE(stored(st.env, "AE_AAGR", 3), 2.5);
    const double adjusted = currentCostAdjustment(3, 2.5);
    QCOMPARE(stored(st.env, "AE_AMOCURCADJ", 3), adjusted);
    // If the new adjustment happened to equal the old one, the "changed" checks below would prove
    // nothing.
    QVERIFY(adjusted != kAdjusted[2][2]);
    // Only element 3 changed in the database.
    for (int e : {1, 2, 4, 5}) {
        QCOMPARE(stored(st.env, "AE_AAGR", e), kElements[e - 1][4]);
        QCOMPARE(stored(st.env, "AE_AMOCURCADJ", e), kAdjusted[e - 1][2]);
    }
    // Its two columns changed, the rest of the grid did not; the totals
    // follow at once.
    const double delta = adjusted - kAdjusted[2][2];
    // i must advance in the same nesting as the snapshot, or the comparisons would pair the wrong
    // boxes.
    int i = 0;
    for (const char* name : {"txtCIAmm", "txtCIAdj", "txtCIRM", "txtCITotal"})
        for (int e = 1; e <= 5; ++e, ++i) {
            // Only element 3's adjustment and total may change. Its amortisation and running costs
            // do not depend on the growth rate.
            const bool changes = e == 3 && (qstrcmp(name, "txtCIAdj") == 0 || qstrcmp(name, "txtCITotal") == 0);
            QVERIFY2((box(form, name, e)->text() != before[i]) == changes, name);
        }
    QCOMPARE(box(form, "txtCIAdj", 3)->text(), whole(adjusted));
    double adj = 0, total = 0;
    for (int e = 1; e <= 5; ++e) {
        adj += kAdjusted[e - 1][2];
        total += kAdjusted[e - 1][0] + kAdjusted[e - 1][2] + kAdjusted[e - 1][3];
    }
    // Each total moves by exactly the change in element 3's adjustment.
    QCOMPARE(box(form, "txtCIAdjT")->text(), whole(adj + delta));
    QCOMPARE(box(form, "txtCITotalT")->text(), whole(total + delta));
    // The accepted rate is shown again with two decimals.
    QCOMPARE(rate(form, 3)->text(), QStringLiteral("2.50"));
    QVERIFY(st.env.ui.messages().isEmpty());
}

void TestFrmCI::refusedRateStoresNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("message");
    // Both out-of-range rates give the same message; text that is not a number gives another one.
    QTest::newRow("above 100") << "150" << 1091;
    QTest::newRow("below -100") << "-100.5" << 1091;
    QTest::newRow("not a number") << "abc" << 1109;
}

void TestFrmCI::refusedRateStoresNothing()
{
    QFETCH(QString, typed);
    QFETCH(int, message);
    Study st;
    frmCI* form = st.show();
    typeInto(rate(form, 3), typed);
    QCOMPARE(st.env.ui.messages(), TestEnv::messageTexts({message}));
    // After the refusal, the stored rate, the stored adjustment and the shown adjustment all keep
    // their loaded values.
    QCOMPARE(stored(st.env, "AE_AAGR", 3), kElements[2][4]);
    QCOMPARE(stored(st.env, "AE_AMOCURCADJ", 3), kAdjusted[2][2]);
    QCOMPARE(box(form, "txtCIAdj", 3)->text(), whole(kAdjusted[2][2]));
}

void TestFrmCI::failedAdjustmentKeepsTheOldRate_data()
{
    QTest::addColumn<QString>("breakIt");
    QTest::addColumn<int>("message");
    QTest::newRow("no cost evaluation data") << "DELETE FROM COSTEVALDATA" << 1029;
    QTest::newRow("erosion of 100 %") << "UPDATE COSTEVALDATA SET CED_AVEROSRATE = 100" << 1033;
}

void TestFrmCI::failedAdjustmentKeepsTheOldRate()
{
    QFETCH(QString, breakIt);
    QFETCH(int, message);
    Study st;
    frmCI* form = st.show();
    // The data is broken only after showing, so the form loads normally and only the recomputation
    // for the new rate fails.
    QVERIFY(st.env.exec(breakIt));
    typeInto(rate(form, 4), "9");
    QCOMPARE(st.env.ui.messages(), TestEnv::messageTexts({message}));
    // The rate that could not be applied is not kept, and the box says so.
    QCOMPARE(stored(st.env, "AE_AAGR", 4), kElements[3][4]);
    QCOMPARE(stored(st.env, "AE_AMOCURCADJ", 4), kAdjusted[3][2]);
    // The box goes back to the stored rate. "2.50" is how element 4's loaded rate is shown.
    QCOMPARE(rate(form, 4)->RawValue(), kElements[3][4]);
    QCOMPARE(rate(form, 4)->text(), QStringLiteral("2.50"));
}

void TestFrmCI::unchangedRateRecomputesNothing()
{
    Study st;
    frmCI* form = st.show();
    // A stored adjustment that a recomputation would change.
    QVERIFY(st.env.exec("UPDATE ACCELEMENTS SET AE_AMOCURCADJ = 1 WHERE AE_ACCTYPE = 2 AND AE_CELID = 2"));
    typeInto(rate(form, 2), "3");
    QCOMPARE(stored(st.env, "AE_AMOCURCADJ", 2), 1.0);
    QVERIFY(st.env.ui.messages().isEmpty());
}

void TestFrmCI::okGoesOnToTheEfficiencyForm_data()
{
    QTest::addColumn<int>("wireless");
    QTest::addColumn<QString>("next");
    QTest::newRow("wireline") << 0 << "frmInef";
    QTest::newRow("wireless") << 1 << "frmGSM";
}

void TestFrmCI::okGoesOnToTheEfficiencyForm()
{
    QFETCH(int, wireless);
    QFETCH(QString, next);
    Study st;
    // SE_IsGSM chooses the form that OK opens next: 0 gives frmInef, 1 gives frmGSM.
    QVERIFY(st.env.exec("UPDATE T_SESSION SET SE_IsGSM = ? WHERE SE_ID = ?", {wireless, kSession}));
    // Listing the names lets the recording UI accept showing these forms and log them in forms().
    st.env.ui.knownForms << "frmGSM"
                         << "frmInef";
    bool boxesEnabled = false;
    // Runs when frmInef is shown and records whether both capacity boxes were already enabled at
    // that moment. Its return value of 1 stands as the result of showing the form.
    st.env.ui.formHandlers.insert("frmInef", [&](const QString&, const QVariantMap&) {
        QWidget* inef = qorForms::Form("frmInef");
        boxesEnabled = inef->findChild<QLineEdit*>("txtINCurCap")->isEnabled() &&
                       inef->findChild<QLineEdit*>("txtINUseCap")->isEnabled();
        return 1;
    });
    frmCI* form = st.show();
    // OK computes the overhead network costs and the capital cost before moving on.
    QTest::mouseClick(form->findChild<QPushButton*>("cmdCIOK"), Qt::LeftButton);

    // The overhead network costs and the capital cost were computed.
    for (int e = 1; e <= 7; ++e)
        QCOMPARE(at(st.env.scalar("SELECT ONC_COSTAMOUNT FROM OVNETCOSTS WHERE ONC_SESID = ? AND ONC_CELID = ?",
                                  {kSession, e}),
                    0),
                 at(kCosts[e - 1], 0));
    QVERIFY(!form->isVisible());
    QCOMPARE(st.env.ui.forms(), QStringList{next});
    // Only the wireline path opens frmInef, so the enabled-box check applies there alone.
    if (next == "frmInef")
        QVERIFY(boxesEnabled);
}

void TestFrmCI::okStaysWhenACostFails()
{
    Study st;
    // With no cost evaluation data, the capital cost computation fails during OK.
    QVERIFY(st.env.exec("DELETE FROM COSTEVALDATA"));
    st.env.ui.knownForms << "frmGSM"
                         << "frmInef";
    frmCI* form = st.show();
    QTest::mouseClick(form->findChild<QPushButton*>("cmdCIOK"), Qt::LeftButton);
    // The capital cost needs the cost evaluation data.
    QCOMPARE(st.env.ui.messages(), TestEnv::messageTexts({1031}));
    // After the failure the form stays open and no next form is shown.
    QVERIFY(form->isVisible());
    QVERIFY(st.env.ui.forms().isEmpty());
}

void TestFrmCI::enterInARateBoxStoresTheRateBeforeOk_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("storedRate");
    QTest::addColumn<bool>("goesOn");
    QTest::newRow("a new rate") << "2.5" << 2.5 << true;
    // An out-of-range rate is refused, so the stored rate keeps its loaded value and OK must not
    // go on.
    QTest::newRow("a refused rate") << "150" << kElements[2][4] << false;
}

void TestFrmCI::enterInARateBoxStoresTheRateBeforeOk()
{
    QFETCH(QString, typed);
    QFETCH(double, storedRate);
    QFETCH(bool, goesOn);
    Study st;
    st.env.ui.knownForms << "frmGSM"
                         << "frmInef";
    // Showing frmInef does nothing more than report 1.
    st.env.ui.formHandlers.insert("frmInef", [](const QString&, const QVariantMap&) { return 1; });
    frmCI* form = st.show();
    // Typed, then Enter: the default button runs while the box keeps the
    // focus.
    jexTxtDbl* box = rate(form, 3);
    // Gives the box the focus and clears it, as a user would before typing. The Return then goes
    // to the focused rate box.
    focus(box, QEvent::FocusIn);
    box->selectAll();
    box->del();
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Return);
    // Lets any work queued by the Return finish before the database and the UI are checked.
    QCoreApplication::processEvents();

    QCOMPARE(stored(st.env, "AE_AAGR", 3), storedRate);
    if (goesOn) {
        // The costs were computed with the adjustment of the new rate.
        QCOMPARE(stored(st.env, "AE_AMOCURCADJ", 3), currentCostAdjustment(3, 2.5));
        QVERIFY(!form->isVisible());
        QCOMPARE(st.env.ui.forms(), QStringList{"frmInef"});
        QVERIFY(st.env.ui.messages().isEmpty());
    } else {
        QCOMPARE(st.env.ui.messages(), TestEnv::messageTexts({1091}));
        QVERIFY(form->isVisible());
        QVERIFY(st.env.ui.forms().isEmpty());
        // No overhead cost rows means that OK computed nothing after the refused rate.
        QCOMPARE(st.env.count("OVNETCOSTS"), 0);
    }
}

void TestFrmCI::escapeLeavesWithoutComputing()
{
    Study st;
    st.env.ui.knownForms << "frmGSM"
                         << "frmInef";
    frmCI* form = st.show();
    // Escape closes the form by the cancel route: no costs are computed and no next form is shown.
    QTest::keyClick(form, Qt::Key_Escape);
    QVERIFY(!form->isVisible());
    QCOMPARE(st.env.count("OVNETCOSTS"), 0);
    QVERIFY(st.env.ui.forms().isEmpty());
}

void TestFrmCI::anotherSessionShowsNoneOfTheFirst()
{
    // A QPointer becomes null if the form is destroyed. This lets the later comparison detect a
    // new instance replacing the first one.
    QPointer<frmCI> form;
    {
        // This first session and its environment end with the block.
        Study st;
        form = st.show();
        QCOMPARE(box(form, "txtCIAmm", 2)->text(), whole(kAdjusted[1][0]));
        form->hide();
    }
    // A session whose element 2 has no row, shown by the same instance.
    Study st;
    // The second session's element 2 has no row in the general accountancy.
    QVERIFY(st.env.exec("DELETE FROM ACCELEMENTS WHERE AE_ACCTYPE = 2 AND AE_CELID = 2"));
    // The registry hands back the same instance, which must now show the second session.
    QCOMPARE(st.show(), form.data());
    // Element 2's boxes must be emptied, not left holding the first session's figures.
    for (const char* name : {"txtCIAmm", "txtCIAdj", "txtCIRM", "txtCITotal", "txtCITime", "txtCITimeReq"})
        QVERIFY2(box(form, name, 2)->text().isEmpty(), name);
    QVERIFY(rate(form, 2)->text().isEmpty());
    double amm = 0;
    for (int e : {1, 3, 4, 5})
        amm += kAdjusted[e - 1][0];
    // Without element 2's row, the amortisation total sums the four remaining elements.
    QCOMPARE(box(form, "txtCIAmmT")->text(), whole(amm));
}

void TestFrmCI::rateOfAnElementWithoutItsRowIsReadOnly()
{
    Study st;
    QVERIFY(st.env.exec("DELETE FROM ACCELEMENTS WHERE AE_ACCTYPE = 2 AND AE_CELID = 2"));
    frmCI* form = st.show();
    // Without a row there is nothing to store a rate in, so the box is locked in every way:
    // read-only, lock colour and no focus.
    QVERIFY(rate(form, 2)->isReadOnly());
    QVERIFY(qorFields::IsLockColour(rate(form, 2)));
    QCOMPARE(rate(form, 2)->focusPolicy(), Qt::NoFocus);
    for (int e : {1, 3, 4, 5}) {
        QVERIFY(!rate(form, e)->isReadOnly());
        QCOMPARE(rate(form, e)->focusPolicy(), Qt::StrongFocus);
    }
    // Passing through the box, twice, says nothing and stores nothing.
    for (int pass = 0; pass < 2; ++pass) {
        focus(rate(form, 2), QEvent::FocusIn);
        focus(rate(form, 2), QEvent::FocusOut);
    }
    QVERIFY2(st.env.ui.messages().isEmpty(), qPrintable(st.env.ui.messages().join('|')));
    // Leaving the box must not create the missing row.
    QCOMPARE(st.env.count("ACCELEMENTS", "AE_ACCTYPE = 2 AND AE_CELID = 2"), 0);
    // Once the element has its row, its rate can be given again.
    QVERIFY(st.env.exec("INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_AMORT,AE_NFA,AE_AMORTTIME,"
                        "AE_AMORTTIMEREQ,AE_AAGR,AE_AMORTADJ,AE_AMOCURCADJ,AE_MARUCST) VALUES (?,2,2,1,1,1,1,1,1,1,1)",
                        {kSession}));
    // Hiding and showing again makes the form re-read the rows, now including element 2's new row.
    form->hide();
    QCOMPARE(st.show(), form);
    QVERIFY(!rate(form, 2)->isReadOnly());
    QVERIFY(!qorFields::IsLockColour(rate(form, 2)));
    QCOMPARE(rate(form, 2)->focusPolicy(), Qt::StrongFocus);
}

void TestFrmCI::okSaysWhyWhenTheSessionIsGone()
{
    Study st;
    st.env.ui.knownForms << "frmGSM"
                         << "frmInef";
    frmCI* form = st.show();
    // The session is deleted while its cost results are shown.
    QVERIFY(st.env.exec("DELETE FROM T_SESSION WHERE SE_ID = ?", {kSession}));
    QTest::mouseClick(form->findChild<QPushButton*>("cmdCIOK"), Qt::LeftButton);
    QCOMPARE(st.env.ui.messages(), TestEnv::messageTexts({1191}));
    // The message must come with the warning icon, and no next form is opened.
    QVERIFY(st.env.ui.messageIcons() == QList<qorUI::Icon>{qorUI::Icon::Warning});
    QVERIFY(st.env.ui.forms().isEmpty());
}

void TestFrmCI::displayBoxesAreReadOnly_data()
{
    // first and last give the range of indexes to check. A value of -1 for both checks one
    // unindexed box.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("required period") << "txtCITimeReq" << 1 << 5;
    QTest::newRow("real period") << "txtCITime" << 1 << 5;
    // Amortisation runs to 6 because element 6 has only this box.
    QTest::newRow("amortisation") << "txtCIAmm" << 1 << 6;
    QTest::newRow("adjustment") << "txtCIAdj" << 1 << 5;
    QTest::newRow("running costs") << "txtCIRM" << 1 << 5;
    QTest::newRow("element totals") << "txtCITotal" << 1 << 5;
    for (const char* total : {"txtCIAmmT", "txtCIAdjT", "txtCIRMT", "txtCITotalT", "txtCINFA"})
        QTest::newRow(total) << total << -1 << -1;
}

// The figures are shown, not taken: no box takes the focus or a key, and each
// has the locked boxes' colour; the growth rates stay open and white.
void TestFrmCI::displayBoxesAreReadOnly()
{
    QFETCH(QString, name);
    QFETCH(int, first);
    QFETCH(int, last);
    Study st;
    frmCI* form = st.show();
    // Lets pending events run before the boxes are inspected.
    QCoreApplication::processEvents();
    for (int i = first; i <= last; ++i) {
        QLineEdit* b = qorForms::ControlAs<QLineEdit>(form, name, i);
        QVERIFY(b);
        const QString shown = b->text();
        QVERIFY2(b->isReadOnly(), qPrintable(QStringLiteral("%1(%2)").arg(name).arg(i)));
        QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        QVERIFY2(qorFields::IsLockColour(b), qPrintable(QStringLiteral("%1(%2)").arg(name).arg(i)));
        // Typing checks that no key gets through, beyond what the read-only and focus flags say.
        QTest::keyClicks(b, QStringLiteral("99"));
        QCOMPARE(b->text(), shown);
    }
    // The growth rates of elements 1 to 5 are the counter-case: they are open and not in the lock
    // colour.
    for (int e = 1; e <= 5; ++e) {
        QVERIFY(!rate(form, e)->isReadOnly());
        QVERIFY(!qorFields::IsLockColour(rate(form, e)));
    }
}

void TestFrmCI::terms()
{
    Study st;
    frmCI* form = st.show();
    TALVEN_VERIFY_FORM_TERMS(form);
}

QTEST_MAIN(TestFrmCI)
#include "tst_frmCI.moc"
