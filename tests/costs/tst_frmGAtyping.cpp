// The general accountancy form as an analyst types a study through it: the
// amortisations typed with Tab through the boxes between them are stored as
// typed, only a changed box re-dispatches them, and a save the database
// refuses during a dispatch stops it with its message, the boxes showing
// what is stored.

#include "GAFixture.h"
#include "TermCheck.h"

#include "costForms.h"

#include <QApplication>

#include <numeric>

namespace {

// Element rows with periods 10, 20, 10, 5, 25, the percentages 10, 20, 30,
// 10, 20, 10 and a cost row whose global amortisation is 1000: the form
// opens with both repartitions known.
void storeStudy(const TestEnv& env)
{
    newSession(env);
    storeDistribution(env, kSes, {10, 20, 30, 10, 20, 10});
    storeElements(env, kSes, {{1, 100, 10}, {1, 200, 20}, {1, 300, 10}, {1, 100, 5}, {1, 200, 25}, {1, 500, 10}});
    QVERIFY(env.exec("INSERT INTO COGEN (CG_SESID, CG_AMODOT, CG_AMO, CG_PERCSOT, CG_AMORT_INTANGIBLE) "
                     "VALUES (3, 1000, 1000, 20, 100)"));
}

// The key presses of a user: the text of the box with the focus replaced by
// `text` (nothing typed for an empty one), then Tab.
void typeAndTab(const QString& text)
{
    QWidget* w = QApplication::focusWidget();
    QVERIFY(w);
    if (!text.isEmpty()) {
        auto* box = qobject_cast<QLineEdit*>(w);
        QVERIFY2(box, qPrintable(w->objectName()));
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    QTest::keyClick(w, Qt::Key_Tab);
    QCoreApplication::processEvents();
}

const QList<double> kTyped{2000000, 3000000, 4000000, 1500000, 2500000, 900000};

} // namespace

class TestFrmGATyping : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void amortisationsTypedWithTabAreStoredAsTyped();
    void unchangedBoxDispatchesNothing_data();
    void unchangedBoxDispatchesNothing();
    void tabbingThroughAnAmortisationKeepsTheDepreciation();
    void changedBoxDispatches_data();
    void changedBoxDispatches();
    void refusedSaveInADispatch_data();
    void refusedSaveInADispatch();
};

void TestFrmGATyping::initTestCase()
{
    OfferCostForms();
    RegisterOffered();
}

// Amortisation, Tab, the period as stored, Tab, the next amortisation ...:
// OK stores the amortisations typed, then a changed period re-dispatches.
void TestFrmGATyping::amortisationsTypedWithTabAreStoredAsTyped()
{
    GA t;
    storeStudy(t.env);
    t.env.ui.knownForms << QStringLiteral("frmDISC");
    QVERIFY(t.open());
    QVERIFY(QTest::qWaitForWindowActive(t.form));
    QVERIFY(t.chk("chkGADRep")->isChecked());
    t.box("txtGAD", 1)->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    for (int e = 1; e <= 6; ++e) {
        QCOMPARE(QApplication::focusWidget(), t.box("txtGAD", e));
        typeAndTab(QString::number(kTyped.at(e - 1), 'f', 0));
        if (e <= 5) {
            QCOMPARE(QApplication::focusWidget(), t.box("txtGADT", e));
            typeAndTab(QString());
        }
    }
    QCOMPARE(t.storedColumn("AE_AMORT"), kTyped);
    QCOMPARE(t.texts("txtGAD"),
             (QStringList{"2,000,000", "3,000,000", "4,000,000", "1,500,000", "2,500,000", "900,000"}));
    QVERIFY(t.env.ui.messages().isEmpty());

    // A period typed anew re-dispatches the total by asset share over period.
    QLineEdit* period = t.box("txtGADT", 2);
    period->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    typeAndTab(QStringLiteral("10"));
    QCOMPARE(t.stored("AE_AMORTTIME", 2), 10.0);
    const QList<double> redispatched = t.storedColumn("AE_AMORT");
    QVERIFY(redispatched != kTyped);
    // The telephone total (the typed ones less 80 % of the intangible 100)
    // with the intangible share back on element 6.
    QCOMPARE(std::accumulate(redispatched.begin(), redispatched.end(), 0.0), 13900000.0);

    // OK stores what the boxes show.
    t.cmd("cmdGAOK")->click();
    QCOMPARE(t.storedColumn("AE_AMORT"), redispatched);
    QCOMPARE(t.env.ui.forms(), (QStringList{"frmGA", "frmDISC"}));
}

// Entering and leaving a box without typing re-dispatches nothing, whatever
// the box: the amortisations typed stay.
void TestFrmGATyping::unchangedBoxDispatchesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::newRow("period") << "txtGADT" << 3;
    QTest::newRow("depreciation") << "txtGADamDot" << -1;
    QTest::newRow("intangible amortisation") << "txtGAAmort" << -1;
    QTest::newRow("share of other services") << "jexGACPerOther" << -1;
    QTest::newRow("net fixed assets") << "txtGANFA" << 4;
}

void TestFrmGATyping::unchangedBoxDispatchesNothing()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    GA t;
    storeStudy(t.env);
    QVERIFY(t.open());
    for (int e = 1; e <= 6; ++e)
        typeInto(t.box("txtGAD", e), QString::number(kTyped.at(e - 1), 'f', 0));
    QCOMPARE(t.storedColumn("AE_AMORT"), kTyped);
    auto* box = qorForms::ControlAs<QLineEdit>(t.form, name, index);
    QVERIFY(box);
    enterBox(box);
    leaveBox(box);
    QCOMPARE(t.storedColumn("AE_AMORT"), kTyped);
    QCOMPARE(t.box("txtGAD", 3)->text(), QStringLiteral("4,000,000"));
    QVERIFY(t.env.ui.messages().isEmpty());
    QVERIFY(t.env.errLogEntries().isEmpty());
}

// A depreciation that could not be dispatched (no percentages yet) is not
// replaced by the sum of the element amortisations when the analyst tabs
// through one of them; typing one sums them again.
void TestFrmGATyping::tabbingThroughAnAmortisationKeepsTheDepreciation()
{
    GA t;
    newSession(t.env);
    storeElements(t.env, kSes,
                  {{10, 100, 10}, {20, 200, 10}, {30, 300, 10}, {40, 100, 10}, {50, 100, 10}, {60, 100, 10}});
    QVERIFY(t.open());
    typeInto(t.box("txtGADamDot"), "5000");
    QCOMPARE(t.box("txtGADamDot")->text(), QStringLiteral("5,000"));
    enterBox(t.box("txtGAD", 1));
    leaveBox(t.box("txtGAD", 1));
    QCOMPARE(t.box("txtGADamDot")->text(), QStringLiteral("5,000"));
    typeInto(t.box("txtGAD", 1), "15");
    QCOMPARE(t.box("txtGADamDot")->text(), QStringLiteral("215"));
    QCOMPARE(t.stored("AE_AMORT", 1), 15.0);
}

// The same boxes typed anew do re-dispatch; the same number in another
// grouping is no change.
void TestFrmGATyping::changedBoxDispatches_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("dispatched");
    QTest::newRow("period") << "txtGADT" << 3 << "12" << true;
    QTest::newRow("period, same number") << "txtGADT" << 3 << "10.0" << false;
    QTest::newRow("depreciation") << "txtGADamDot" << -1 << "2000" << true;
    QTest::newRow("depreciation regrouped") << "txtGADamDot" << -1 << "17374900" << false;
    QTest::newRow("intangible amortisation") << "txtGAAmort" << -1 << "200" << true;
    QTest::newRow("share of other services") << "jexGACPerOther" << -1 << "30" << true;
    QTest::newRow("net fixed assets") << "txtGANFA" << 4 << "150" << true;
}

void TestFrmGATyping::changedBoxDispatches()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(QString, typed);
    QFETCH(bool, dispatched);
    GA t;
    storeStudy(t.env);
    QVERIFY(t.open());
    for (int e = 1; e <= 6; ++e)
        typeInto(t.box("txtGAD", e), QString::number(kTyped.at(e - 1), 'f', 0));
    QCOMPARE(t.box("txtGADamDot")->text(), QStringLiteral("17,374,900"));
    auto* box = qorForms::ControlAs<QLineEdit>(t.form, name, index);
    QVERIFY(box);
    typeInto(box, typed);
    QCOMPARE(t.storedColumn("AE_AMORT") != kTyped, dispatched);
    QVERIFY(t.env.ui.messages().isEmpty());
}

// A save refused while the amortisation is dispatched or redistributed: the
// database's message, nothing reported as done (the frame is not switched
// to the elements), the rows as they were and the boxes showing them.
void TestFrmGATyping::refusedSaveInADispatch_data()
{
    QTest::addColumn<QString>("trigger");
    // Refused at the first save (the dispatch by the asset percentages) or
    // only at the second (the redistribution by asset share over period).
    QTest::newRow("dispatch") << "BEFORE UPDATE ON ACCELEMENTS";
    QTest::newRow("redistribution") << "BEFORE UPDATE ON ACCELEMENTS WHEN (SELECT COUNT(*) FROM ACCELEMENTS WHERE "
                                       "AE_SESID = 3 AND AE_AMORT = 100) = 0";
}

void TestFrmGATyping::refusedSaveInADispatch()
{
    QFETCH(QString, trigger);
    GA t;
    newSession(t.env);
    storeDistribution(t.env, kSes, {10, 20, 30, 10, 20, 10});
    storeElements(t.env, kSes, {{7, 100, 10}, {7, 200, 10}, {7, 300, 10}, {7, 100, 10}, {7, 200, 10}, {7, 100, 10}});
    QVERIFY(t.open());
    t.chk("chkGADRep")->setChecked(false);
    typeInto(t.box("txtGADAll"), "1000");
    const auto before = t.snapshot();
    QVERIFY(t.env.exec("CREATE TRIGGER refuse " + trigger + " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    t.env.ui.clear();
    t.cmd("cmdGADamDis")->click();
    QCOMPARE(t.env.ui.count("MsgBox"), 1);
    QVERIFY(t.env.ui.messages().first().startsWith("Execute: "));
    QVERIFY(!t.chk("chkGADRep")->isChecked());
    QCOMPARE(t.snapshot(), before);
    QCOMPARE(t.texts("txtGAD"), QStringList(6, "7"));
    QCOMPARE(t.texts("txtGADT", 5), QStringList(5, "10"));

    // Typing the depreciation dispatches the same way: refused, told, not
    // switched.
    t.env.ui.clear();
    typeInto(t.box("txtGADamDot"), "1250");
    QCOMPARE(t.env.ui.count("MsgBox"), 1);
    QVERIFY(!t.chk("chkGADRep")->isChecked());
    QCOMPARE(t.snapshot(), before);
    QCOMPARE(t.texts("txtGAD"), QStringList(6, "7"));
    TALVEN_VERIFY_FORM_TERMS(t.form);
}

QTEST_MAIN(TestFrmGATyping)
#include "tst_frmGAtyping.moc"
