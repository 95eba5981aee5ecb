// The inefficiency costs: cost element 14 of the golden study after its cost
// chain and in a new run, the idle share's edges, the refusals that write
// nothing, Test against OK, the capacity boxes' lock, and the cost road on
// to the unit costs with element 14 typed through the form.

#include "EntryFormTesting.h"
#include "FormDriver.h"
#include "GoldenStudy.h"
#include "TermCheck.h"
#include "TestEnv.h"

#include "costEntryMessages.h"
#include "costForms.h"
#include "frmInef.h"
#include "jexTxtDbl.h"
#include "modUtility.h"
#include "qorMessages.h"
#include "qorModule.h"
#include "qorSession.h"

#include <QPointer>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

namespace {

// Shows the registered form by name through entryTesting::show and returns it typed as frmInef, so
// the tests can reach its boxes directly.
frmInef* openInef()
{
    return entryTesting::show<frmInef>(QStringLiteral("frmInef"));
}

// Reads session 2's stored cost of element 14. A missing row gives -1, which no expected cost here
// takes, so newSessionAsksOnce can tell "nothing stored" from a cost of 0.
double element14(const TestEnv& env)
{
    const QVariant v = env.scalar("SELECT ONC_COSTAMOUNT FROM OVNETCOSTS WHERE ONC_SESID = 2 AND ONC_CELID = 14");
    return v.isNull() ? -1.0 : v.toDouble();
}

// The study's cost chain of the general accountancy, as the cost evaluation
// runs it: elements 1 to 7 stored, the overhead total of this run known.
void costChain(const TestEnv& env)
{
    golden::loadInputs(env);
    QVERIFY(qorModule::ComputeDistribution("2"));
    QVERIFY(qorModule::ComputeEquivalentTraffic(-1, -1));
    QVERIFY(qorModule::Adjust("2"));
    QVERIFY(qorModule::AdjustCurrentCost("2", 0));
    QVERIFY(qorModule::ComputeSpecificCosts("2"));
    QVERIFY(qorModule::ComputeTotalCost("2"));
    QVERIFY(qorModule::ComputeOVNetCosts("2"));
    QVERIFY(qorModule::ComputeCapitalCosts("2"));
    QVERIFY(qorModule::gOVNetTotal.computedForCurrentSession());
}

// The study with its stored element costs and a fresh run of the program.
void storedCosts(const TestEnv& env)
{
    // Resetting the cached total first gives the state of a new run: the element costs are stored
    // but no total is held in memory.
    qorModule::gOVNetTotal.reset();
    golden::loadInputs(env);
    golden::loadTrafficEq(env);
    golden::loadCosts(env);
}

// Returns every input row of session 2 in the order current capacity, used capacity, annual growth
// and extension time. The refusal tests compare the whole list before and after to show nothing
// was written.
QList<QVariantList> inputs(const TestEnv& env)
{
    return env.rows(
        "SELECT CED_CURRCAP, CED_USEDCAP, CED_ANNGRRATE, CED_EXTTIME FROM COSTEVALDATA WHERE CED_SESID = 2");
}

// Fills the four boxes in the order current, used, growth, years, each through typeInto.
void typeInputs(frmInef* f, const QString& current, const QString& used, const QString& growth, const QString& years)
{
    typeInto(f->txtINCurCap(), current);
    typeInto(f->txtINUseCap(), used);
    typeInto(f->jexINAnnGrow(), growth);
    typeInto(f->txtINExtTime(), years);
}

// Events are processed after the click so that queued work finishes before the test reads the
// database or the caption.
void click(QWidget* f, const char* button)
{
    QTest::mouseClick(f->findChild<QPushButton*>(button), Qt::LeftButton);
    QCoreApplication::processEvents();
}

} // namespace

// Each slot builds its own TestEnv, so one test's database state does not reach the next.
class tst_frmInef : public QObject {
    Q_OBJECT

private slots:
    // The cost forms must be offered and registered before any slot opens frmInef by name.
    void initTestCase()
    {
        OfferCostForms();
        RegisterOffered();
    }

    // Unloading makes the next openInef build a fresh form. Resetting gOVNetTotal keeps a total
    // computed in one slot from becoming another slot's base.
    void cleanup()
    {
        qorForms::Unload(QStringLiteral("frmInef"));
        qorModule::gOVNetTotal.reset();
    }

    void goldenAfterCostChain()
    {
        TestEnv env;
        costChain(env);
        // The chain itself stores no element 14, so the row read after the showing can only be the
        // form's.
        QCOMPARE(env.count("OVNETCOSTS", "ONC_SESID = 2 AND ONC_CELID = 14"), 0);
        frmInef* f = openInef();
        QVERIFY(f);
        // The showing computes element 14 from the stored inputs.
        QCOMPARE(golden::at(element14(env), 0), golden::at(golden::kCosts[13], 0));
        // The golden inputs give 700,000 × 1.05³ ≈ 810,337.5 of traffic after 3 years against
        // 1,000,000 of capacity. That leaves 189,662.5 idle, which is 18.97 %.
        QCOMPARE(f->windowTitle(), QStringLiteral("Inefficiency=18.97%"));
        // Capacities show with thousands separators, growth with two decimals and the years as a
        // whole number.
        QCOMPARE(f->txtINCurCap()->text(), QStringLiteral("1,000,000"));
        QCOMPARE(f->txtINUseCap()->text(), QStringLiteral("700,000"));
        QCOMPARE(f->jexINAnnGrow()->text(), QStringLiteral("5.00"));
        QCOMPARE(f->txtINExtTime()->text(), QStringLiteral("3"));
        // A successful showing neither shows a message nor logs an error.
        QCOMPARE(env.ui.events.size(), 0);
        QCOMPARE(env.errLogEntries().size(), 0);
        TALVEN_VERIFY_FORM_TERMS(f);
    }

    void goldenInANewRun()
    {
        TestEnv env;
        costChain(env);
        // A new run of the program: the base is the session's stored total,
        // never 0 nor another session's.
        qorModule::gOVNetTotal.reset();
        frmInef* f = openInef();
        QCOMPARE(golden::at(element14(env), 0), golden::at(golden::kCosts[13], 0));
        QCOMPARE(f->windowTitle(), QStringLiteral("Inefficiency=18.97%"));

        // The same for a session whose costs were stored in an earlier run.
        f->hide();
        // The stored cost is set to 1 so that the next check can only pass if the second showing
        // recomputes element 14 from the stored total.
        QVERIFY(env.exec("UPDATE OVNETCOSTS SET ONC_COSTAMOUNT = 1 WHERE ONC_SESID = 2 AND ONC_CELID = 14"));
        qorModule::gOVNetTotal.reset();
        f->show();
        QCoreApplication::processEvents();
        QCOMPARE(golden::at(element14(env), 0), golden::at(golden::kCosts[13], 0));
    }

    // Worked row: 600 used, growing 5 % a year for 3 years, reaches 600 × 1.05³ ≈ 694.6 of the
    // 1000 capacity. That leaves 305.4 idle, which is 30.54 %, and 30.54 % of 79,391,198 rounds to
    // 24,248,057.
    void idleShare_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("growth");
        QTest::addColumn<QString>("years");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<double>("cost");
        // The overhead total of the study is 79,391,198.
        QTest::newRow("worked") << "1000"
                                << "600"
                                << "5"
                                << "3"
                                << "Inefficiency=30.54%" << 24248057.0;
        QTest::newRow("no growth, full") << "700000"
                                         << "700000"
                                         << "0"
                                         << "3"
                                         << "Inefficiency=0.00%" << 0.0;
        // Here 990 × 1.05³ ≈ 1146 outgrows the 1000 of capacity, so the share shows as 0.00 % with
        // no cost rather than going negative.
        QTest::newRow("outgrown") << "1000"
                                  << "990"
                                  << "5"
                                  << "3"
                                  << "Inefficiency=0.00%" << 0.0;
        // Negative growth shrinks the traffic: 600 × 0.9² = 486 of 1000, leaving 51.40 % idle.
        QTest::newRow("shrinking traffic") << "1000"
                                           << "600"
                                           << "-10"
                                           << "2"
                                           << "Inefficiency=51.40%" << 40807076.0;
        // With nothing used, the whole overhead total becomes the cost of element 14.
        QTest::newRow("nothing used") << "5000"
                                      << "0"
                                      << "12"
                                      << "4"
                                      << "Inefficiency=100.00%" << 79391198.0;
    }

    // Test stores both the inputs and element 14 and leaves the form open. The stored inputs must
    // equal the typed text as read by modUtility::ParseNumber.
    void idleShare()
    {
        QFETCH(QString, current);
        QFETCH(QString, used);
        QFETCH(QString, growth);
        QFETCH(QString, years);
        QFETCH(QString, caption);
        QFETCH(double, cost);
        TestEnv env;
        storedCosts(env);
        frmInef* f = openInef();
        typeInputs(f, current, used, growth, years);
        click(f, "cmdINTest");
        QCOMPARE(env.ui.messages(), QStringList());
        QCOMPARE(f->windowTitle(), caption);
        // An exact comparison against whole numbers, while the raw product here is about
        // 24,248,056.6, so the stored cost is rounded.
        QCOMPARE(element14(env), cost);
        QCOMPARE(inputs(env).first(), (QVariantList{modUtility::ParseNumber(current), modUtility::ParseNumber(used),
                                                    modUtility::ParseNumber(growth), modUtility::ParseNumber(years)}));
        QVERIFY(f->isVisible());
    }

    // Test stores only element 14: it builds no cost matrix rows and makes no main window call. OK
    // then does both and closes the form.
    void testStoresWithoutMatrix()
    {
        TestEnv env;
        storedCosts(env);
        frmInef* f = openInef();
        QCOMPARE(golden::at(element14(env), 0), golden::at(golden::kCosts[13], 0));
        env.ui.clear();
        typeInputs(f, QStringLiteral("1000"), QStringLiteral("600"), QStringLiteral("5"), QStringLiteral("3"));
        click(f, "cmdINTest");
        QCOMPARE(element14(env), 24248057.0);
        QCOMPARE(env.count("COSTMAT"), 0);
        QCOMPARE(env.ui.mainWindowCalls(), QStringList());
        QVERIFY(f->isVisible());
        // OK refreshes the main window's cost boxes and rebuilds the matrix.
        typeInputs(f, QStringLiteral("1000000"), QStringLiteral("700000"), QStringLiteral("5"), QStringLiteral("3"));
        click(f, "cmdINOK");
        QVERIFY(!f->isVisible());
        QCOMPARE(env.ui.mainWindowCalls(), QStringList{QStringLiteral("PopulateCosts")});
        // Sixteen rows, one per service of the study. Service 1's CM_INEFCOMP matches element 14's
        // column of the golden matrix.
        QCOMPARE(env.count("COSTMAT", "CM_SESID = 2"), 16);
        QCOMPARE(golden::at(env.scalar("SELECT CM_INEFCOMP FROM COSTMAT WHERE CM_SESID = 2 AND CM_SERVID = 1"), 2),
                 golden::at(golden::kCostMat[0][14], 2));
    }

    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("growth");
        QTest::addColumn<QString>("years");
        QTest::addColumn<int>("message"); // 0: logged only
        QTest::newRow("no current capacity") << "0"
                                             << "0"
                                             << "5"
                                             << "3" << int(costEntryMsg::kCapacityZero);
        // A negative capacity is refused with the same message as a zero one.
        QTest::newRow("negative current capacity") << "-10"
                                                   << "-20"
                                                   << "5"
                                                   << "3" << int(costEntryMsg::kCapacityZero);
        QTest::newRow("used above current") << "1000"
                                            << "1001"
                                            << "5"
                                            << "3" << int(costEntryMsg::kUsedAboveCurrent);
        // The used capacity is written with letter O's, not zeros, so it does not parse as a
        // number.
        QTest::newRow("no number") << "1000"
                                   << "6OO"
                                   << "5"
                                   << "3" << int(qorMsg::kFieldsNotNumbers);
        // A growth of 150 % is refused with the not-a-number message, so the growth box also
        // bounds its value.
        QTest::newRow("growth out of range") << "1000"
                                             << "600"
                                             << "150"
                                             << "3" << int(qorMsg::kFieldsNotNumbers);
    }

    // Each refusal is tried with both Test and OK, each in a fresh environment. Neither may change
    // the inputs, element 14, the matrix or the caption; the form must stay open and the main
    // window must not be called.
    void refusalsWriteNothing()
    {
        QFETCH(QString, current);
        QFETCH(QString, used);
        QFETCH(QString, growth);
        QFETCH(QString, years);
        QFETCH(int, message);
        for (const char* button : {"cmdINTest", "cmdINOK"}) {
            TestEnv env;
            storedCosts(env);
            frmInef* f = openInef();
            const QString captionBefore = f->windowTitle();
            const auto before = inputs(env);
            const double costBefore = element14(env);
            env.ui.clear();
            f->txtINCurCap()->setText(current);
            f->txtINUseCap()->setText(used);
            f->jexINAnnGrow()->setText(growth);
            f->txtINExtTime()->setText(years);
            click(f, button);
            QCOMPARE(env.ui.messages(), message ? TestEnv::messageTexts({message}) : QStringList());
            QCOMPARE(inputs(env), before);
            QCOMPARE(element14(env), costBefore);
            QCOMPARE(env.count("COSTMAT"), 0);
            QCOMPARE(f->windowTitle(), captionBefore);
            QVERIFY(f->isVisible());
            QCOMPARE(env.ui.mainWindowCalls(), QStringList());
            // Unloading inside the loop makes the OK pass open a new form instead of reusing the
            // one the Test pass left.
            qorForms::Unload(QStringLiteral("frmInef"));
        }
    }

    // Figures that give no share (a growth of -100 % over a negative time is
    // an overflow): Test and OK say so, store nothing, and the caption no
    // longer shows the share of the figures before.
    void overflowSaysSoAndClearsTheShare()
    {
        for (const char* button : {"cmdINTest", "cmdINOK"}) {
            TestEnv env;
            storedCosts(env);
            frmInef* f = openInef();
            QCOMPARE(f->windowTitle(), QStringLiteral("Inefficiency=18.97%"));
            const auto before = inputs(env);
            const double costBefore = element14(env);
            env.ui.clear();
            typeInputs(f, QStringLiteral("1000"), QStringLiteral("600"), QStringLiteral("-100"), QStringLiteral("-2"));
            click(f, button);
            QCOMPARE(env.ui.messages(), TestEnv::messageTexts({int(costEntryMsg::kInefficiencyOutOfRange)}));
            // On failure the caption falls back to the form's plain title instead of keeping the
            // earlier 18.97 %.
            QCOMPARE(f->windowTitle(), QStringLiteral("Cost of Elements - Inefficiency Costs"));
            QCOMPARE(inputs(env), before);
            QCOMPARE(element14(env), costBefore);
            QCOMPARE(env.count("COSTMAT"), 0);
            QVERIFY(f->isVisible());
            // Both buttons log exactly one error, and it names frmInef.SaveData().
            QCOMPARE(env.errLogEntries().size(), 1);
            QCOMPARE(env.errLogEntries().first().at(2), QStringLiteral("frmInef.SaveData()"));
            // Figures that give a share again show it.
            typeInputs(f, QStringLiteral("1000"), QStringLiteral("600"), QStringLiteral("5"), QStringLiteral("3"));
            click(f, "cmdINTest");
            QCOMPARE(f->windowTitle(), QStringLiteral("Inefficiency=30.54%"));
            qorForms::Unload(QStringLiteral("frmInef"));
        }
    }

    // A session without capacities: the form is on screen when message
    // 1096 comes, which then stands over it.
    void capacityMessageOverTheForm()
    {
        TestEnv env;
        storedCosts(env);
        // With no input rows the capacity reads as zero, and that is what raises message 1096 on
        // showing.
        QVERIFY(env.exec("DELETE FROM COSTEVALDATA"));
        // QPointer becomes null if the form is destroyed, so the handler checks it before touching
        // the widget.
        QPointer<QWidget> inef = qorForms::Form(QStringLiteral("frmInef"));
        QStringList seen;
        // At the moment each message appears, this records whether the form widget and its native
        // window are visible, as 1 or 0 each.
        env.ui.onMessage = [&](const QString&) {
            const QWindow* window = inef ? inef->windowHandle() : nullptr;
            seen << QStringLiteral("%1 %2").arg(inef && inef->isVisible()).arg(window && window->isVisible());
        };
        // The driver processes pending events and then closes the form, which lets the modal
        // ShowForm return.
        DriveModalForm(env.ui, QStringLiteral("frmInef"), [&](QWidget* w) {
            QCoreApplication::processEvents();
            if (w)
                w->close();
        });
        qorUI::ShowForm(QStringLiteral("frmInef"), QString(), true);
        env.ui.onMessage = nullptr;
        QCOMPARE(env.ui.messages(), TestEnv::messageTexts({costEntryMsg::kCapacityZero}));
        // Exactly one message appeared, and at that moment both the widget and its window were
        // visible.
        QCOMPARE(seen, QStringList{QStringLiteral("1 1")});
    }

    void newSessionAsksOnce()
    {
        TestEnv env;
        storedCosts(env);
        QVERIFY(env.exec("DELETE FROM COSTEVALDATA"));
        // With neither inputs nor element 14 stored, the showing asks once, shows the plain
        // caption and a capacity of 0, and stores nothing.
        QVERIFY(env.exec("DELETE FROM OVNETCOSTS WHERE ONC_CELID = 14"));
        frmInef* f = openInef();
        QCoreApplication::processEvents();
        QCOMPARE(env.ui.messages(), TestEnv::messageTexts({costEntryMsg::kCapacityZero}));
        QCOMPARE(f->windowTitle(), QStringLiteral("Cost of Elements - Inefficiency Costs"));
        QCOMPARE(f->txtINCurCap()->text(), QStringLiteral("0"));
        QCOMPARE(element14(env), -1.0);
        QCOMPARE(env.count("COSTEVALDATA"), 0);
        // Typed inputs are kept in a row of their own.
        typeInputs(f, QStringLiteral("1000"), QStringLiteral("600"), QStringLiteral("5"), QStringLiteral("3"));
        click(f, "cmdINTest");
        // Test creates the session's first input row from the typed values.
        QCOMPARE(inputs(env), (QList<QVariantList>{{1000.0, 600.0, 5.0, 3.0}}));
        QCOMPARE(element14(env), 24248057.0);
        // The count stays at one: Test on valid figures adds no message box.
        QCOMPARE(env.ui.count("MsgBox"), 1);
    }

    // Shown again before the first showing's computation ran: one
    // computation, one message.
    void twoActivationsSpeakOnce()
    {
        TestEnv env;
        storedCosts(env);
        QVERIFY(env.exec("DELETE FROM COSTEVALDATA"));
        // Shown non-modally. The hide and show before processEvents make a second activation
        // before the first one's computation has run.
        QVERIFY(qorForms::Show(QStringLiteral("frmInef"), QString(), false, {}) >= 0);
        QWidget* f = qorForms::Form(QStringLiteral("frmInef"));
        f->hide();
        f->show();
        QCoreApplication::processEvents();
        QCOMPARE(env.ui.messages(), TestEnv::messageTexts({costEntryMsg::kCapacityZero}));
        // A later showing computes again.
        f->hide();
        f->show();
        QCoreApplication::processEvents();
        // Once events have been processed, a new showing computes and asks again, making two
        // message boxes in all.
        QCOMPARE(env.ui.count("MsgBox"), 2);
    }

    // Cancel stores nothing typed, yet it still calls PopulateCosts, so the main window shows what
    // the showing stored.
    void cancelRefreshesOnly()
    {
        TestEnv env;
        storedCosts(env);
        frmInef* f = openInef();
        const double cost = element14(env);
        typeInputs(f, QStringLiteral("1000"), QStringLiteral("600"), QStringLiteral("5"), QStringLiteral("3"));
        click(f, "cmdINCancel");
        QVERIFY(!f->isVisible());
        QCOMPARE(element14(env), cost);
        QCOMPARE(env.ui.mainWindowCalls(), QStringList{QStringLiteral("PopulateCosts")});
        // The inputs stay at the study's 1,000,000, 700,000, 5 and 3, and the typed 1000 and 600
        // are dropped.
        QCOMPARE(inputs(env), (QList<QVariantList>{{1000000.0, 700000.0, 5.0, 3.0}}));
    }

    // Escape takes the Cancel path: the form hides and the cost is untouched.
    void escapeIsCancel()
    {
        TestEnv env;
        storedCosts(env);
        frmInef* f = openInef();
        const double cost = element14(env);
        QTest::keyClick(f, Qt::Key_Escape);
        QVERIFY(!f->isVisible());
        QCOMPARE(element14(env), cost);
        // The main window's cost fields show what the showing stored.
        QCOMPARE(env.ui.mainWindowCalls(), QStringList{QStringLiteral("PopulateCosts")});
    }

    // On each showing the capacity boxes' enabled state follows SE_IsGSM in T_SESSION.
    // qorSession::gIsGSM is set to the opposite value each time to show the cached flag is not
    // used.
    void capacityLock()
    {
        TestEnv env;
        storedCosts(env);
        // The session's own flag decides, whatever the run last cached (a
        // session opened after another, a wireless one created earlier).
        QVERIFY(env.exec("UPDATE T_SESSION SET SE_IsGSM = 1 WHERE SE_ID = 2"));
        qorSession::gIsGSM = 0;
        frmInef* f = openInef();
        QVERIFY(!f->txtINCurCap()->isEnabled());
        QVERIFY(!f->txtINUseCap()->isEnabled());
        QVERIFY(f->txtINExtTime()->isEnabled());
        QVERIFY(f->jexINAnnGrow()->isEnabled());
        f->hide();
        // A wireline session: free, whatever the last showing left.
        QVERIFY(env.exec("UPDATE T_SESSION SET SE_IsGSM = 0 WHERE SE_ID = 2"));
        qorSession::gIsGSM = 1;
        f->show();
        QVERIFY(f->txtINCurCap()->isEnabled());
        QVERIFY(f->txtINUseCap()->isEnabled());
        // A caller that locked them for a wireline session does not carry.
        f->hide();
        // Disabling a box by hand before showing does not survive the next showing.
        f->txtINCurCap()->setEnabled(false);
        f->show();
        QVERIFY(f->txtINCurCap()->isEnabled());
    }

    // This is the full road: the cost chain, then the form driven to OK, then the unit costs
    // computed from the matrix that OK built.
    void costRoadThroughTheForm()
    {
        TestEnv env;
        costChain(env);
        // The cost results form goes on to the inefficiency form by name; the
        // analyst types the capacities there and confirms.
        DriveForm(env.ui, QStringLiteral("frmInef"), [](QWidget* w) {
            auto* f = qobject_cast<frmInef*>(w);
            typeInputs(f, QStringLiteral("1000000"), QStringLiteral("700000"), QStringLiteral("5"),
                       QStringLiteral("3"));
            QTest::mouseClick(f->findChild<QPushButton*>("cmdINOK"), Qt::LeftButton);
            // The driver returns 1 when OK closed the form and 0 when it stayed open, and ShowForm
            // must return 1.
            return f->isVisible() ? 0 : 1;
        });
        QCOMPARE(qorUI::ShowForm(QStringLiteral("frmInef")), 1);
        QCOMPARE(golden::at(element14(env), 0), golden::at(golden::kCosts[13], 0));
        const auto matrix = env.rows("SELECT * FROM COSTMAT WHERE CM_SESID = 2 ORDER BY CM_SERVID");
        QCOMPARE(matrix.size(), 16);
        // Each matrix row has two leading columns before its 15 cost columns, so row column c + 2
        // is compared with golden column c.
        for (int s = 1; s <= 16; ++s)
            for (int c = 0; c < 15; ++c)
                QVERIFY2(golden::at(matrix[s - 1][c + 2], 2) == golden::at(golden::kCostMat[s - 1][c], 2),
                         qPrintable(QStringLiteral("service %1 column %2").arg(s).arg(c)));
        QVERIFY(qorModule::ComputeUnitCost());
        const auto unit = env.rows("SELECT UC_AMOUNT FROM UNITCOST WHERE UC_SESID = 2 ORDER BY UC_SERVID");
        // The unit costs cover 21 services, whereas the matrix has 16 rows.
        QCOMPARE(unit.size(), 21);
        for (int s = 1; s <= 21; ++s)
            QCOMPARE(golden::at(unit[s - 1][0], 8), golden::at(golden::kUnitCost[s - 1], 8));
        QCOMPARE(env.ui.messages(), QStringList());
    }
};

QTEST_MAIN(tst_frmInef)
#include "tst_frmInef.moc"
