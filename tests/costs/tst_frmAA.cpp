// The analytical accountancy form: loading, the spread of the net fixed
// assets with the golden study's analytical inputs, the stored type-1 rows,
// the refusals that leave the store as it was, the hand-over to the cost
// evaluation, and the detail tool opened by F4 or a double-click.

#include "EntryFormTesting.h"
#include "FormDriver.h"
#include "GoldenStudy.h"
#include "TermCheck.h"
#include "TestEnv.h"

#include "costForms.h"
#include "frmAA.h"
#include "jexTxtDbl.h"
#include "qorFieldBoxes.h"
#include "qorMessages.h"
#include "qorSettings.h"
#include "qorSession.h"

#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>

namespace {

// Tests drive a real frmAA over the golden study's inputs for session 2: each test builds its own
// TestEnv, shows the form through showAA, types into its boxes and clicks its buttons. The tests
// then check the NETWDISTRIB and ACCELEMENTS rows, the messages and questions recorded by env.ui,
// and whether frmDISC was asked for. answerDisc replaces the showing of frmDISC with a handler
// that only counts and records, so the hand-over after OK is seen without opening that form. The
// refusal tests compare a snapshot taken before the click with one taken after. cleanup unloads
// both forms, so each test starts with a freshly built form.
const double kNetFixedAssets = 200000000;
// Variant B typed: the golden study's amortisation, maintenance, growth
// rates and periods.
const char* const kGrowth[5] = {"2", "3", "1.5", "2.5", "4"};
// The six elements' shares in percent; they add up to exactly 100.00 and are compared with the
// stored ND_PERC of each element.
const double kPercExpected[6] = {5.03, 6.03, 24.13, 12.07, 50.27, 2.47};
// Each is its share of kNetFixedAssets, for example 24.13 % of 200,000,000 is 48,260,000. The six
// add up to exactly 200,000,000, which goldenInputsTypedAndConfirmed checks against the stored
// sum.
const double kNfaExpected[6] = {10060000, 12060000, 48260000, 24140000, 100540000, 4940000};

// Reload defaults to true, so the boxes are filled from the store when the form is shown, as
// loadShowsStoredRows shows.
frmAA* showAA(bool reload = true)
{
    return entryTesting::show<frmAA>(QStringLiteral("frmAA"), {{QStringLiteral("Reload"), reload}});
}

QString amount(double v)
{
    // Fixed notation with no decimals, so 200000000 is typed as plain digits; the default 'g'
    // format would give "2e+08".
    return QString::number(v, 'f', 0);
}

// The session's NETWDISTRIB and type-1 rows, for "nothing changed" checks.
QList<QVariantList> snapshot(const TestEnv& env)
{
    // The distribution rows come first, then every ACCELEMENTS row of session 2 in a fixed order,
    // so two snapshots compare equal only when no stored figure changed.
    return env.rows("SELECT ND_ELEMENTID, ND_PERC FROM NETWDISTRIB WHERE ND_SESID = 2 ORDER BY 1") +
           env.rows("SELECT * FROM ACCELEMENTS WHERE AE_SESID = 2 ORDER BY AE_ACCTYPE, AE_CELID");
}

void click(frmAA* f, const char* button)
{
    // A real mouse click, so the focus leaves the box being edited and that box's check runs
    // before the button acts; processEvents lets the effects of the click finish before the test
    // checks them.
    QTest::mouseClick(f->findChild<QPushButton*>(button), Qt::LeftButton);
    QCoreApplication::processEvents();
}

} // namespace

// Each slot is one Qt Test case. The fields below are written only by the handler that answerDisc
// installs.
class tst_frmAA : public QObject {
    Q_OBJECT

    int discShown = 0;
    // Along with discShown, these hold the mode and properties of the last frmDISC request;
    // goldenInputsTypedAndConfirmed checks them after OK.
    QString discMode;
    QVariantMap discProperties;

    // Resets the counter and takes over the showing of frmDISC in this test's env. It must be
    // called before OK is clicked, or the hand-over is not recorded.
    void answerDisc(TestEnv& env)
    {
        discShown = 0;
        env.ui.formHandlers[QStringLiteral("frmDISC")] = [this](const QString& mode, const QVariantMap& properties) {
            ++discShown;
            discMode = mode;
            discProperties = properties;
            return 1;
        };
    }

private slots:
    void initTestCase()
    {
        // The cost forms are registered once, for all the tests in this file.
        OfferCostForms();
        RegisterOffered();
    }

    void cleanup()
    {
        // Without this, the next showAA could get back the same form object, still holding earlier
        // text and Reload state.
        qorForms::Unload(QStringLiteral("frmAA"));
        qorForms::Unload(QStringLiteral("frmAAT"));
    }

    void newSessionShowsZeros()
    {
        TestEnv env;
        golden::loadInputs(env, 1);
        // With session 2's element rows deleted, the form has nothing stored to load and shows
        // zeros.
        QVERIFY(env.exec("DELETE FROM ACCELEMENTS WHERE AE_SESID = 2"));
        // The study has traffic: the zeros loaded over no stored rows are
        // nobody's edit and ask nothing.
        frmAA* f = showAA();
        QVERIFY(f);
        QVERIFY(f->isVisible());
        // Element 6 has only an amortisation box, so maintenance, growth rate and period are
        // checked for elements 1 to 5 only.
        for (int i = 1; i <= 6; ++i) {
            QCOMPARE(f->txtAAAmm(i)->text(), QStringLiteral("0"));
            if (i < 6) {
                QCOMPARE(f->txtAAMaint(i)->text(), QStringLiteral("0"));
                QCOMPARE(f->jexAAGR(i)->RawValue(), 0.0);
                QCOMPARE(f->txtAAPeriod(i)->text(), QStringLiteral("0"));
            }
        }
        QCOMPARE(f->txtAANFA()->text(), QStringLiteral("0"));
        // The amortisation and maintenance boxes show the up-arrow cursor, checked here on the
        // first and last of them.
        QCOMPARE(f->txtAAAmm(1)->cursor().shape(), Qt::UpArrowCursor);
        QCOMPARE(f->txtAAMaint(5)->cursor().shape(), Qt::UpArrowCursor);
        QCOMPARE(env.ui.questions(), QStringList());
        QCOMPARE(f->findChild<QTextBrowser*>("wbAA")->property("helpPage").toString(),
                 qorModule::gHelpPath + QStringLiteral("1/wbAA.html"));
        TALVEN_VERIFY_FORM_TERMS(f);
    }

    void loadShowsStoredRows()
    {
        TestEnv env;
        golden::loadInputs(env, 1);
        frmAA* f = showAA();
        // Stored figures are shown with thousands separators, and the growth rate's raw 1.5 is
        // shown as "1.50".
        QCOMPARE(f->txtAAAmm(3)->text(), QStringLiteral("8,000,000"));
        QCOMPARE(f->txtAAMaint(5)->text(), QStringLiteral("12,000,000"));
        QCOMPARE(f->jexAAGR(3)->RawValue(), 1.5);
        QCOMPARE(f->jexAAGR(3)->text(), QStringLiteral("1.50"));
        QCOMPARE(f->txtAAPeriod(5)->text(), QStringLiteral("20"));
        QCOMPARE(f->txtAAAmm(6)->text(), QStringLiteral("1,500,000"));
        QCOMPARE(f->txtAANFA()->text(), QStringLiteral("200,000,000"));

        // Reload false: an activation keeps what the boxes hold.
        f->txtAAAmm(4)->setText(QStringLiteral("77"));
        f->hide();
        qorForms::Show(QStringLiteral("frmAA"), QString(), false, {{QStringLiteral("Reload"), false}});
        QCOMPARE(f->txtAAAmm(4)->text(), QStringLiteral("77"));
        // Reload true (never reset by the form): reloaded at every activation.
        f->hide();
        qorForms::Show(QStringLiteral("frmAA"), QString(), false, {{QStringLiteral("Reload"), true}});
        QCOMPARE(f->txtAAAmm(4)->text(), QStringLiteral("6,000,000"));
        f->hide();
        // The text is changed while the form is hidden, then the form is shown without going
        // through qorForms::Show: because Reload is still true, the stored figure comes back.
        f->txtAAAmm(4)->setText(QStringLiteral("77"));
        f->show();
        QCOMPARE(f->txtAAAmm(4)->text(), QStringLiteral("6,000,000"));
        QVERIFY(f->Reload());
    }

    void goldenInputsTypedAndConfirmed()
    {
        TestEnv env;
        golden::loadInputs(env, 1);
        // Both tables are emptied, so every row checked below was written by this one click on OK.
        QVERIFY(env.exec("DELETE FROM ACCELEMENTS WHERE AE_SESID = 2"));
        QVERIFY(env.exec("DELETE FROM NETWDISTRIB"));
        answerDisc(env);
        frmAA* f = showAA();
        QCOMPARE(env.ui.count("AskYesNo"), 0);
        for (int i = 1; i <= 6; ++i) {
            // Element 1 typed with a half: stored whole (half to even).
            typeInto(f->txtAAAmm(i), i == 1 ? QStringLiteral("2000000.5") : amount(golden::kElements[i - 1][0]));
            if (i < 6) {
                typeInto(f->txtAAMaint(i), amount(golden::kMaruCstAnalytical[i - 1]));
                typeInto(f->jexAAGR(i), QString::fromLatin1(kGrowth[i - 1]));
                typeInto(f->txtAAPeriod(i), amount(golden::kElements[i - 1][2]));
            }
        }
        typeInto(f->txtAANFA(), amount(kNetFixedAssets));
        click(f, "cmdAAOK");

        QCOMPARE(env.ui.messages(), QStringList());
        QCOMPARE(env.ui.questions(), QStringList());
        const auto perc = env.rows("SELECT ND_ELEMENTID, ND_PERC FROM NETWDISTRIB WHERE ND_SESID = 2 ORDER BY 1");
        QCOMPARE(perc.size(), 6);
        for (int e = 1; e <= 6; ++e)
            QCOMPARE(golden::at(perc.at(e - 1).at(1), 8), golden::at(kPercExpected[e - 1], 8));
        const auto rows =
            env.rows("SELECT AE_CELID, AE_AMORT, AE_NFA, AE_MARUCST, AE_AAGR, AE_AMORTTIME FROM ACCELEMENTS "
                     "WHERE AE_SESID = 2 AND AE_ACCTYPE = 1 ORDER BY AE_CELID");
        // Six element rows plus one total row, whose AE_CELID is 16.
        QCOMPARE(rows.size(), 7);
        double nfaSum = 0;
        for (int e = 1; e <= 6; ++e) {
            const QVariantList& r = rows.at(e - 1);
            QCOMPARE(r.at(0).toInt(), e);
            QCOMPARE(golden::at(r.at(1), 6), golden::at(golden::kElements[e - 1][0], 6));
            QCOMPARE(golden::at(r.at(2), 6), golden::at(kNfaExpected[e - 1], 6));
            nfaSum += r.at(2).toDouble();
            if (e < 6) {
                QCOMPARE(golden::at(r.at(3), 6), golden::at(golden::kMaruCstAnalytical[e - 1], 6));
                // The growth rate is compared exactly, while the amounts are compared through
                // golden::at.
                QCOMPARE(r.at(4).toDouble(), golden::kElements[e - 1][4]);
                QCOMPARE(golden::at(r.at(5), 6), golden::at(golden::kElements[e - 1][2], 6));
            } else {
                QCOMPARE(golden::at(r.at(3), 6), golden::at(0.0, 6));
                QCOMPARE(golden::at(r.at(4), 6), golden::at(0.0, 6));
                QCOMPARE(golden::at(r.at(5), 6), golden::at(0.0, 6));
            }
        }
        // The stored amounts add up exactly to the typed net fixed assets, so the spread leaves no
        // remainder.
        QCOMPARE(nfaSum, kNetFixedAssets);
        // The total row, computed by the model.
        QCOMPARE(rows.at(6).at(0).toInt(), 16);
        QCOMPARE(golden::at(rows.at(6).at(1), 2), golden::at(30500000.0, 2));
        QCOMPARE(golden::at(rows.at(6).at(2), 2), golden::at(kNetFixedAssets, 2));
        QCOMPARE(f->ElementNFA(), QList<double>(std::begin(kNfaExpected), std::end(kNfaExpected)));

        // After a successful OK the form hides and asks for frmDISC once, in mode "1" with Reload
        // true, and asks for no other form.
        QVERIFY(!f->isVisible());
        QCOMPARE(discShown, 1);
        QCOMPARE(discMode, QStringLiteral("1"));
        QCOMPARE(discProperties.value(QStringLiteral("Reload")), QVariant(true));
        QCOMPARE(env.ui.forms(), QStringList{QStringLiteral("frmDISC")});
        TALVEN_VERIFY_FORM_TERMS(f);
    }

    void storedFiguresUpdatedInPlace()
    {
        TestEnv env;
        golden::loadInputs(env, 1);
        // Element 6 is given a growth rate and a required period that differ from the golden
        // inputs, so the test can see whether OK overwrites them.
        QVERIFY(env.exec(
            "UPDATE ACCELEMENTS SET AE_AAGR = 7.25, AE_AMORTTIMEREQ = 33 WHERE AE_SESID = 2 AND AE_CELID = 6"));
        answerDisc(env);
        frmAA* f = showAA();
        // Only the net fixed assets are typed; every other figure is the one loaded from the
        // store.
        typeInto(f->txtAANFA(), amount(kNetFixedAssets));
        click(f, "cmdAAOK");
        QCOMPARE(discShown, 1);
        // The same inputs as typed above give the same spread.
        const auto nfa =
            env.rows("SELECT AE_NFA FROM ACCELEMENTS WHERE AE_SESID = 2 AND AE_ACCTYPE = 1 AND AE_CELID < 7 "
                     "ORDER BY AE_CELID");
        for (int e = 1; e <= 6; ++e)
            QCOMPARE(golden::at(nfa.at(e - 1).at(0), 2), golden::at(kNfaExpected[e - 1], 2));
        // Element 6's maintenance, rate and period are left as they were, and
        // no row's required period is touched.
        const auto six = env.rows("SELECT AE_MARUCST, AE_AAGR, AE_AMORTTIME, AE_AMORTTIMEREQ FROM ACCELEMENTS "
                                  "WHERE AE_SESID = 2 AND AE_ACCTYPE = 1 AND AE_CELID = 6")
                             .first();
        QCOMPARE(six.at(0).toDouble(), 500000.0);
        QCOMPARE(six.at(1).toDouble(), 7.25);
        QCOMPARE(six.at(2).toDouble(), 5.0);
        QCOMPARE(six.at(3).toDouble(), 33.0);
        // The required period of element 3 keeps its stored value of 20.
        QCOMPARE(
            env.scalar("SELECT AE_AMORTTIMEREQ FROM ACCELEMENTS WHERE AE_SESID = 2 AND AE_ACCTYPE = 1 AND AE_CELID = 3")
                .toDouble(),
            20.0);
    }

    void spreadWithoutAmortisation()
    {
        TestEnv env;
        golden::loadInputs(env, 1);
        // No traffic: zero amortisation of elements 2 and 3 locks their
        // dependent boxes and asks nothing.
        QVERIFY(env.exec("DELETE FROM TRAFFICVOLUME"));
        answerDisc(env);
        frmAA* f = showAA();
        for (int i = 1; i <= 6; ++i)
            if (f->txtAAAmm(i)->isEnabled())
                typeInto(f->txtAAAmm(i), QStringLiteral("0"));
        typeInto(f->txtAANFA(), QStringLiteral("1000"));
        click(f, "cmdAAOK");
        QCOMPARE(env.ui.count("AskYesNo"), 0);
        QCOMPARE(env.ui.messages(), QStringList());
        // All six shares are stored as 0.
        QCOMPARE(env.rows("SELECT ND_PERC FROM NETWDISTRIB WHERE ND_SESID = 2 ORDER BY ND_ELEMENTID"),
                 QList<QVariantList>(6, QVariantList{0.0}));
        // Spread over six shares of 0 %, the whole amount lands on the first.
        QCOMPARE(env.rows("SELECT AE_NFA FROM ACCELEMENTS WHERE AE_SESID = 2 AND AE_ACCTYPE = 1 AND AE_CELID < 7 "
                          "ORDER BY AE_CELID"),
                 (QList<QVariantList>{{1000.0}, {0.0}, {0.0}, {0.0}, {0.0}, {0.0}}));
        QCOMPARE(discShown, 1);
    }

    void spreadWithoutAssets()
    {
        TestEnv env;
        golden::loadInputs(env, 1);
        answerDisc(env);
        frmAA* f = showAA();
        typeInto(f->txtAANFA(), QStringLiteral("0"));
        click(f, "cmdAAOK");
        QCOMPARE(env.rows("SELECT ND_PERC FROM NETWDISTRIB WHERE ND_SESID = 2 ORDER BY ND_ELEMENTID"),
                 QList<QVariantList>(6, QVariantList{0.0}));
        QCOMPARE(env.rows("SELECT AE_NFA FROM ACCELEMENTS WHERE AE_SESID = 2 AND AE_ACCTYPE = 1 AND AE_CELID < 7"),
                 QList<QVariantList>(6, QVariantList{0.0}));
        // Element 5's stored amortisation of 10,000,000 stays as loaded; only the spread becomes
        // zero.
        QCOMPARE(golden::at(env.scalar("SELECT AE_AMORT FROM ACCELEMENTS WHERE AE_SESID = 2 AND AE_ACCTYPE = 1 "
                                       "AND AE_CELID = 5"),
                            2),
                 golden::at(10000000.0, 2));
    }

    void negativeFigureRefused_data()
    {
        QTest::addColumn<QString>("box");
        // Index 0 stands for all six amortisation boxes, and -1 for a box with no index.
        QTest::addColumn<int>("index");
        // The message of the box as it is left (0: none, OK refuses).
        QTest::addColumn<int>("refusal");
        QTest::newRow("amortisation") << "txtAAAmm" << 4 << 1197;
        QTest::newRow("other amortisation") << "txtAAAmm" << 6 << 1197;
        QTest::newRow("period") << "txtAAPeriod" << 3 << 0;
        QTest::newRow("net fixed assets") << "txtAANFA" << -1 << 1196;
        // Every amortisation negative: the weights would all come out
        // positive, the figures are refused all the same.
        QTest::newRow("all amortisation") << "txtAAAmm" << 0 << 1197;
    }

    void negativeFigureRefused()
    {
        QFETCH(QString, box);
        QFETCH(int, index);
        QFETCH(int, refusal);
        TestEnv env;
        golden::loadInputs(env, 1);
        golden::loadDistribution(env);
        answerDisc(env);
        frmAA* f = showAA();
        // A spread made earlier in the form's life is not saved either.
        QVERIFY(f->DistributeNFA());
        QVERIFY(!f->ElementNFA().isEmpty());
        // The distribution is loaded again before the baseline is taken, so the baseline holds the
        // golden distribution rows.
        golden::loadDistribution(env);
        const auto before = snapshot(env);
        if (index == 0) {
            for (int i = 1; i <= 6; ++i)
                typeInto(f->txtAAAmm(i), QStringLiteral("-5"));
        } else {
            typeInto(qorForms::ControlAs<QLineEdit>(f, box, index), QStringLiteral("-5"));
        }
        // A negative amount is refused as its box is left, with the box's own
        // message; the user is kept in the box, so a click on OK is one more
        // attempt to leave it: the message again, and nothing more.
        QStringList expected;
        if (refusal != 0) {
            // Six messages when all six boxes were left negative, and one otherwise.
            QCOMPARE(env.ui.messages(), TestEnv::messageTexts(QList<long>(index == 0 ? 6 : 1, refusal)));
            expected = TestEnv::messageTexts({refusal});
        } else {
            // The period box says nothing when it is left; the click on OK reports this text
            // instead.
            expected = QStringList{QStringLiteral("ArrayDoubleToPercentage: value of input array negative.")};
        }
        env.ui.clear();
        click(f, "cmdAAOK");
        QVERIFY2(env.ui.messages() == expected, qPrintable(env.ui.messages().join(" | ")));
        QCOMPARE(snapshot(env), before);
        // A spread refused by the distribution is forgotten (one refused on
        // leaving never got that far).
        if (refusal == 0)
            QVERIFY(f->ElementNFA().isEmpty());
        QVERIFY(f->isVisible());
        QCOMPARE(discShown, 0);
    }

    void failedWriteLeavesAll_data()
    {
        QTest::addColumn<QString>("trigger");
        // Each clause completes CREATE TRIGGER refuse and aborts the write of one element row or
        // one distribution row.
        QTest::newRow("an element row") << "BEFORE UPDATE ON ACCELEMENTS WHEN NEW.AE_CELID = 4";
        QTest::newRow("a distribution row") << "BEFORE INSERT ON NETWDISTRIB WHEN NEW.ND_ELEMENTID = 5";
    }

    void failedWriteLeavesAll()
    {
        QFETCH(QString, trigger);
        TestEnv env;
        golden::loadInputs(env, 1);
        golden::loadDistribution(env);
        answerDisc(env);
        frmAA* f = showAA();
        typeInto(f->txtAANFA(), QStringLiteral("123456789"));
        typeInto(f->txtAAAmm(5), QStringLiteral("999"));
        const auto before = snapshot(env);
        QVERIFY(
            env.exec("CREATE TRIGGER refuse " + trigger + " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
        click(f, "cmdAAOK");
        // The spread and the rows land together or not at all.
        QCOMPARE(snapshot(env), before);
        QVERIFY(f->isVisible());
        QCOMPARE(discShown, 0);
        // The failure is written to the error log exactly once.
        QCOMPARE(env.errLogEntries().size(), 1);
    }

    void failedTotalKeepsRows()
    {
        TestEnv env;
        golden::loadInputs(env, 1);
        answerDisc(env);
        frmAA* f = showAA();
        typeInto(f->txtAANFA(), amount(kNetFixedAssets));
        // Only the insert of the total row (element 16) is aborted; the element rows and the
        // distribution rows are written before it.
        QVERIFY(env.exec("CREATE TRIGGER refuse BEFORE INSERT ON ACCELEMENTS WHEN NEW.AE_CELID = 16 "
                         "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
        click(f, "cmdAAOK");
        // The rows stay saved; the form stays open and goes no further.
        QCOMPARE(golden::at(env.scalar("SELECT AE_NFA FROM ACCELEMENTS WHERE AE_SESID = 2 AND AE_ACCTYPE = 1 "
                                       "AND AE_CELID = 5"),
                            2),
                 golden::at(kNfaExpected[4], 2));
        // Unlike in failedWriteLeavesAll, the six distribution rows stay saved.
        QCOMPARE(env.count("NETWDISTRIB", "ND_SESID = 2"), 6);
        QCOMPARE(env.count("ACCELEMENTS", "AE_SESID = 2 AND AE_CELID = 16"), 0);
        QVERIFY(f->isVisible());
        QCOMPARE(discShown, 0);
    }

    void wrongEntryStopsOK()
    {
        TestEnv env;
        golden::loadInputs(env, 1);
        golden::loadDistribution(env);
        answerDisc(env);
        frmAA* f = showAA();
        const auto before = snapshot(env);
        // Leaving the box with "abc" in it gives message 1109 at once.
        typeInto(f->txtAAMaint(4), QStringLiteral("abc"));
        QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1109}));
        env.ui.clear();
        // OK's handler is called directly, so no focus moves and the box is not checked again; the
        // handler's own check refuses the figures with message 1040.
        f->cmdAAOK_Click();
        QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1040}));
        QCOMPARE(snapshot(env), before);
        QVERIFY(f->isVisible());
        QCOMPARE(discShown, 0);
    }

    void cancelWritesNothing()
    {
        TestEnv env;
        golden::loadInputs(env, 1);
        answerDisc(env);
        frmAA* f = showAA();
        const auto before = snapshot(env);
        typeInto(f->txtAAAmm(5), QStringLiteral("123"));
        click(f, "cmdAACancel");
        QVERIFY(!f->isVisible());
        QCOMPARE(snapshot(env), before);
        // Cancel only hides the form: the typed text stays in the box, and the store is untouched.
        QCOMPARE(f->txtAAAmm(5)->text(), QStringLiteral("123"));
        QCOMPARE(discShown, 0);
    }

    // --- The detail tool --------------------------------------------------------

    void popUp_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("byF4");
        QTest::addColumn<int>("detailType");
        // DetailType is 2 for maintenance and 1 for the other boxes; Element is the index of the
        // box the user was in.
        QTest::newRow("F4 amortisation 6") << "txtAAAmm" << 6 << true << 1;
        QTest::newRow("F4 maintenance 2") << "txtAAMaint" << 2 << true << 2;
        QTest::newRow("F4 growth rate 3") << "jexAAGR" << 3 << true << 1;
        QTest::newRow("F4 period 5") << "txtAAPeriod" << 5 << true << 1;
        QTest::newRow("double-click amortisation 1") << "txtAAAmm" << 1 << false << 1;
        QTest::newRow("double-click maintenance 4") << "txtAAMaint" << 4 << false << 2;
        QTest::newRow("double-click growth rate 5") << "jexAAGR" << 5 << false << 1;
        QTest::newRow("double-click period 2") << "txtAAPeriod" << 2 << false << 1;
    }

    void popUp()
    {
        QFETCH(QString, box);
        QFETCH(int, index);
        QFETCH(bool, byF4);
        QFETCH(int, detailType);
        TestEnv env;
        golden::loadInputs(env, 1);
        // frmAAT is named as a known form, so its showing is recorded in env.ui.
        env.ui.knownForms << QStringLiteral("frmAAT");
        frmAA* f = showAA();
        auto* w = qorForms::ControlAs<QLineEdit>(f, box, index);
        QVERIFY(w);
        if (byF4) {
            w->setFocus();
            // Only a key release is sent, since the form acts on the key coming up.
            QTest::keyRelease(w, Qt::Key_F4);
        } else {
            QTest::mouseDClick(w, Qt::LeftButton);
        }
        QCOMPARE(env.ui.forms(), QStringList{QStringLiteral("frmAAT")});
        const UIEvent& shown = env.ui.events.last();
        QCOMPARE(shown.properties.value(QStringLiteral("Element")).toInt(), index);
        QCOMPARE(shown.properties.value(QStringLiteral("DetailType")).toInt(), detailType);
        // The detail tool gets exactly these two properties and nothing else.
        QCOMPARE(shown.properties.size(), 2);
    }

    void popUpElsewhereOpensNothing_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("net fixed assets") << "txtAANFA";
        QTest::newRow("OK button") << "cmdAAOK";
        QTest::newRow("help pane") << "wbAA";
    }

    void popUpElsewhereOpensNothing()
    {
        QFETCH(QString, control);
        TestEnv env;
        golden::loadInputs(env, 1);
        env.ui.knownForms << QStringLiteral("frmAAT");
        frmAA* f = showAA();
        QWidget* w = f->findChild<QWidget*>(control);
        QVERIFY(w);
        w->setFocus();
        // F4 goes both through the focused control and straight to Form_KeyUp, so neither route
        // opens the tool from here.
        QTest::keyRelease(w, Qt::Key_F4);
        f->Form_KeyUp(Qt::Key_F4);
        // The double-click is not sent to the OK button, where it would act as clicks on OK.
        if (!qobject_cast<QPushButton*>(w))
            QTest::mouseDClick(w, Qt::LeftButton);
        QCOMPARE(env.ui.forms(), QStringList());
        // Another key on a box opens nothing either.
        f->txtAAAmm(2)->setFocus();
        // Another key released on an amortisation box, and another key passed to Form_KeyUp, open
        // nothing.
        QTest::keyRelease(f->txtAAAmm(2), Qt::Key_F5);
        f->Form_KeyUp(Qt::Key_F3);
        QCOMPARE(env.ui.forms(), QStringList());
    }
};

QTEST_MAIN(tst_frmAA)
#include "tst_frmAA.moc"
