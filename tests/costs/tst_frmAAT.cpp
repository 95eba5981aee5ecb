// The asset detail tool: its two layouts, the stored detail row, the totals
// and weighted rate and period written back into the analytical accountancy
// form, the questions on a zero amortisation of elements 2 and 3, Cancel,
// a wrong entry, and the frame caption in the current language.

#include "EntryFormTesting.h"
#include "FormDriver.h"
#include "TermCheck.h"
#include "TestEnv.h"

#include "cConn.h"
#include "costForms.h"
#include "frmAA.h"
#include "frmAAT.h"
#include "jexTxtDbl.h"
#include "modUtility.h"
#include "qorFieldBoxes.h"
#include "qorMessages.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorTrans.h"
#include "qorTransForms.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// Session id used by every row inserted here, by qorSession::gSessionID, and by the AD_SESID
// filter in detailRow, so all three must agree.
constexpr int kSession = 7;

// An analytical session whose six stored rows load into frmAA: amortisation
// 100 * element, maintenance 10 * element, rate 1.25, period 9; element 2's
// amortisation `amortisation2`. With `traffic`, the session carries traffic
// that needs elements 2 and 3 (service 9 is international and long
// distance); without, none.
frmAA* openAccountancy(const TestEnv& env, double amortisation2 = 200, bool traffic = false)
{
    // Set before frmAA is shown, because its reload is expected to find the rows stored under
    // kSession and the traffic stored under method 0.
    qorSession::gSessionID = kSession;
    qorSession::gTrafficMethod = 0;
    qorSession::gAccountancy = 1;
    // Method 0 matches gTrafficMethod above and service 9 is the one that counts as both
    // international and long distance, so this single row makes both asset questions possible.
    if (traffic)
        env.exec("INSERT INTO TRAFFICVOLUME (TV_SESID,TV_METHOD,TV_SERVID,TV_AMOUNT) VALUES (?,0,9,1200)", {kSession});
    // Element e stores amortisation 100*e and maintenance 10*e, except element 2, which takes
    // amortisation2. For example, element 4 loads 400 and 40, which is why the maintenance box of
    // element 4 is later expected to read "40".
    for (int e = 1; e <= 6; ++e)
        env.exec("INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_AMORT,AE_MARUCST,AE_AAGR,AE_AMORTTIME) "
                 "VALUES (?,1,?,?,?,1.25,9)",
                 {kSession, e, e == 2 ? amortisation2 : 100.0 * e, 10.0 * e});
    // Reload true asks the form to load the stored rows as it shows; tests read aa->Reload()
    // afterwards to see whether the tool wrote back.
    return entryTesting::show<frmAA>(QStringLiteral("frmAA"), {{QStringLiteral("Reload"), true}});
}

// Detail type 1 opens the amortisation layout, with value, rate and period per group; type 2 opens
// the maintenance layout, with values only. Other numbers are used only by
// unknownFigureStaysEmpty.
frmAAT* openTool(int element, int detailType)
{
    return entryTesting::show<frmAAT>(
        QStringLiteral("frmAAT"), {{QStringLiteral("Element"), element}, {QStringLiteral("DetailType"), detailType}});
}

// The boxes of frmAA that a tool may write, as text, for "nothing else
// changed" checks.
QStringList accountancyTexts(frmAA* aa)
{
    QStringList out;
    // The list has 21 entries: for elements 1 to 5, amortisation, maintenance, rate and period in
    // that order, then element 6's amortisation alone. Element i's amortisation therefore sits at
    // index 4*(i-1).
    for (int i = 1; i <= 6; ++i) {
        out << aa->txtAAAmm(i)->text();
        if (i < 6)
            out << aa->txtAAMaint(i)->text() << aa->jexAAGR(i)->text() << aa->txtAAPeriod(i)->text();
    }
    return out;
}

QVariantList detailRow(const TestEnv& env, int element, int detailType)
{
    // The twelve columns come in four groups of value, rate and period (TEQ, EEQ, BUIL, OI), so
    // group g (from 0) has its value at 3*g.
    const auto rows = env.rows("SELECT AD_TEQ,AD_TEQCAGR,AD_TEQPER,AD_EEQ,AD_EEQCAGR,AD_EEQPER,AD_BUIL,AD_BUILCAGR,"
                               "AD_BUILPER,AD_OI,AD_OICAGR,AD_OIPER FROM AADETAILED "
                               "WHERE AD_SESID = ? AND AD_CELID = ? AND AD_TYPE = ?",
                               {kSession, element, detailType});
    // An empty list means no row is stored for that element and type; callers use this to prove
    // nothing was written.
    return rows.isEmpty() ? QVariantList() : rows.first();
}

void click(QWidget* f, const char* button)
{
    // Looks the button up by object name, so a renamed button makes findChild return null.
    QTest::mouseClick(f->findChild<QPushButton*>(button), Qt::LeftButton);
    // Lets queued events from the click run before the caller asserts.
    QCoreApplication::processEvents();
}

} // namespace

class tst_frmAAT : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Registers the cost forms with qorForms so that forms such as "frmAA" and "frmAAT" can be
        // shown and unloaded by name.
        OfferCostForms();
        RegisterOffered();
    }

    void cleanup()
    {
        // Both forms are unloaded so that the next test shows fresh instances rather than reusing
        // the state of this one.
        qorForms::Unload(QStringLiteral("frmAAT"));
        qorForms::Unload(QStringLiteral("frmAA"));
        qorForms::SetCreatedHook(nullptr);
        // Caption tests switch to language 2; resetting here keeps later tests in language 1 even
        // when one of them fails early.
        qorModule::gLangID = 1;
    }

    void amortisationWeighted_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("rates");
        QTest::addColumn<QStringList>("periods");
        QTest::addColumn<QString>("total");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("period");
        // Weighted by value: the rate is (10*2+30*6)/40 = 5, and so is the period; groups with a
        // value of 0 add nothing.
        QTest::newRow("10 and 30") << QStringList{"10", "0", "30", "0"} << QStringList{"2", "0", "6", "0"}
                                   << QStringList{"2", "0", "6", "0"} << "40" << 5.0 << "5.00";
        // The total 5000 is shown grouped. The rate is (1000*1.5+3000*2+0*9+1000*-1)/5000 = 1.3,
        // so a negative rate is accepted. The period is (10000+60000+0+5000)/5000 = 15.
        QTest::newRow("four groups") << QStringList{"1000", "3000", "0", "1000"} << QStringList{"1.5", "2", "9", "-1"}
                                     << QStringList{"10", "20", "50", "5"} << "5,000" << 1.3 << "15.00";
        // The period is (1*10+2*11)/3 = 10.666..., shown with two decimals as "10.67"; rates of 0
        // give 0.
        QTest::newRow("uneven period") << QStringList{"1", "2", "0", "0"} << QStringList{"0", "0", "0", "0"}
                                       << QStringList{"10", "11", "0", "0"} << "3" << 0.0 << "10.67";
    }

    void amortisationWeighted()
    {
        QFETCH(QStringList, values);
        QFETCH(QStringList, rates);
        QFETCH(QStringList, periods);
        QFETCH(QString, total);
        QFETCH(double, rate);
        QFETCH(QString, period);
        TestEnv env;
        frmAA* aa = openAccountancy(env);
        QVERIFY(aa->Reload());
        frmAAT* t = openTool(4, 1);
        QVERIFY(t);
        // No AADETAILED row exists for element 4, type 1, so the tool starts from 0.
        QCOMPARE(t->txtAATValue(1)->text(), QStringLiteral("0"));
        for (int i = 1; i <= 4; ++i) {
            typeInto(t->txtAATValue(i), values.at(i - 1));
            typeInto(t->jexAATGR(i), rates.at(i - 1));
            typeInto(t->txtAATPeriod(i), periods.at(i - 1));
        }
        QStringList expected = accountancyTexts(aa);
        click(t, "cmdAATOK");

        QCOMPARE(env.ui.messages(), QStringList());
        QVERIFY(!t->isVisible());
        QVERIFY(aa->isVisible());
        QVERIFY(!aa->Reload());
        QCOMPARE(aa->txtAAAmm(4)->text(), total);
        // The rate is compared as the box's raw double, not its text, so the expected 1.3 does not
        // depend on display formatting.
        QCOMPARE(aa->jexAAGR(4)->RawValue(), rate);
        QCOMPARE(aa->txtAAPeriod(4)->text(), period);
        // Nothing else of the form changed.
        expected[3 * 4 * 1 + 0] = total;
        QStringList now = accountancyTexts(aa);
        // Indices 12 to 15 are element 4's four boxes. They are skipped here and checked one by
        // one above and below.
        QCOMPARE(now.mid(0, 12), expected.mid(0, 12));
        QCOMPARE(now.mid(16), expected.mid(16));
        // Maintenance keeps the loaded 10*4, so an amortisation detail does not touch the
        // maintenance box of its element.
        QCOMPARE(aa->txtAAMaint(4)->text(), QStringLiteral("40"));

        const QVariantList row = detailRow(env, 4, 1);
        QCOMPARE(row.size(), 12);
        for (int i = 0; i < 4; ++i) {
            // Each stored column equals the typed text parsed as a number, group by group; for
            // example "1.5" in rates feeds column 3*0+1.
            QCOMPARE(row.at(3 * i).toDouble(), modUtility::ParseNumber(values.at(i)));
            QCOMPARE(row.at(3 * i + 1).toDouble(), modUtility::ParseNumber(rates.at(i)));
            QCOMPARE(row.at(3 * i + 2).toDouble(), modUtility::ParseNumber(periods.at(i)));
        }
        TALVEN_VERIFY_FORM_TERMS(t);
    }

    void valuesStoredWhole()
    {
        TestEnv env;
        openAccountancy(env);
        frmAAT* t = openTool(1, 1);
        // Group 2 maps to columns 3, 4 and 5 of the detail row.
        typeInto(t->txtAATValue(2), QStringLiteral("12.5"));
        typeInto(t->txtAATPeriod(2), QStringLiteral("7.5"));
        typeInto(t->jexAATGR(2), QStringLiteral("3.125"));
        // Calls the slot directly rather than clicking, so no event processing runs before the row
        // is read.
        t->cmdAATOK_Click();
        const QVariantList row = detailRow(env, 1, 1);
        // Value and period are stored as whole numbers while the rate keeps its decimals. The
        // expected 12 for 12.5 and 8 for 7.5 agree with rounding a half to the even whole number.
        QCOMPARE(row.at(3).toDouble(), 12.0);
        QCOMPARE(row.at(4).toDouble(), 3.125);
        QCOMPARE(row.at(5).toDouble(), 8.0);
    }

    void maintenanceWritesOnlyItsBox()
    {
        TestEnv env;
        frmAA* aa = openAccountancy(env);
        frmAAT* t = openTool(3, 2);
        QVERIFY(t);
        // The layout of a maintenance detail: values only, further right.
        for (int i = 1; i <= 4; ++i) {
            QVERIFY(!t->jexAATGR(i)->isVisible());
            QVERIFY(!t->txtAATPeriod(i)->isVisible());
            QCOMPARE(t->txtAATValue(i)->x(), 173);
            QCOMPARE(t->txtAATValue(i)->property("HelpContextID").toInt(), 6090);
        }
        QVERIFY(!t->findChild<QLabel*>("lblAATGR")->isVisible());
        QVERIFY(!t->findChild<QLabel*>("lblAATAmoTime")->isVisible());
        QCOMPARE(t->findChild<QLabel*>("lblAATAmoTE")->x(), 61);
        QCOMPARE(t->findChild<QLabel*>("lblAATAmoB")->x(), 77);
        QCOMPARE(t->findChild<QGroupBox*>("fraAAT")->title(), QStringLiteral("Maintenance - National transmission"));

        // Hidden rate and period boxes holding figures are stored as 0.
        t->jexAATGR(1)->setRawValue(4);
        t->txtAATPeriod(1)->setText(QStringLiteral("12"));
        for (int i = 1; i <= 4; ++i)
            typeInto(t->txtAATValue(i), QString::number(100 * i));
        QStringList expected = accountancyTexts(aa);
        click(t, "cmdAATOK");
        // Index 2*4+1 = 9 is element 3's maintenance. The total 100+200+300+400 = 1000 goes there,
        // shown grouped, and every other entry is expected unchanged.
        expected[2 * 4 + 1] = QStringLiteral("1,000");
        QCOMPARE(accountancyTexts(aa), expected);
        QCOMPARE(detailRow(env, 3, 2),
                 (QVariantList{100.0, 0.0, 0.0, 200.0, 0.0, 0.0, 300.0, 0.0, 0.0, 400.0, 0.0, 0.0}));
        // A maintenance detail writes only its own type's row; the type 1 row of the same element
        // stays absent.
        QVERIFY(detailRow(env, 3, 1).isEmpty());
        QVERIFY(!aa->Reload());
    }

    void elementSixGetsItsTotalOnly()
    {
        TestEnv env;
        frmAA* aa = openAccountancy(env);
        frmAAT* t = openTool(6, 1);
        QVERIFY(t->jexAATGR(1)->isVisible());
        // The amortisation layout puts the value boxes at x 112, left of the maintenance layout's
        // 173, with separate help contexts for value, rate and period.
        QCOMPARE(t->txtAATValue(1)->x(), 112);
        QCOMPARE(t->txtAATValue(3)->property("HelpContextID").toInt(), 6060);
        QCOMPARE(t->jexAATGR(3)->property("HelpContextID").toInt(), 6220);
        QCOMPARE(t->txtAATPeriod(3)->property("HelpContextID").toInt(), 6170);
        typeInto(t->txtAATValue(1), QStringLiteral("700"));
        typeInto(t->jexAATGR(1), QStringLiteral("3"));
        typeInto(t->txtAATPeriod(1), QStringLiteral("4"));
        typeInto(t->txtAATValue(4), QStringLiteral("50"));
        QStringList expected = accountancyTexts(aa);
        click(t, "cmdAATOK");
        // Element 6 has only its amortisation entry in accountancyTexts, the last one; 700+50 =
        // 750 is expected there and nowhere else.
        expected.last() = QStringLiteral("750");
        QCOMPARE(accountancyTexts(aa), expected);
    }

    void noDetailRowStoresZeros()
    {
        TestEnv env;
        frmAA* aa = openAccountancy(env);
        // A row of type 2 for the same element, stored before the type 1 tool opens.
        QVERIFY(env.exec("INSERT INTO AADETAILED (AD_SESID,AD_CELID,AD_TYPE,AD_TEQ) VALUES (?,4,2,55)", {kSession}));
        frmAAT* t = openTool(4, 1);
        for (int i = 1; i <= 4; ++i) {
            // The type 2 row must not feed the type 1 tool, so every box shows 0.
            QCOMPARE(t->txtAATValue(i)->text(), QStringLiteral("0"));
            QCOMPARE(t->jexAATGR(i)->RawValue(), 0.0);
            QCOMPARE(t->txtAATPeriod(i)->text(), QStringLiteral("0"));
        }
        click(t, "cmdAATOK");
        // OK over all zeros still stores a full row of twelve zeros.
        QCOMPARE(detailRow(env, 4, 1), QVariantList(12, 0.0));
        QCOMPARE(aa->txtAAAmm(4)->text(), QStringLiteral("0"));
        QCOMPARE(aa->jexAAGR(4)->RawValue(), 0.0);
        // With a total of 0 the rate and period are written as 0, the period in its two-decimal
        // form; element 4 raises no asset question.
        QCOMPARE(aa->txtAAPeriod(4)->text(), QStringLiteral("0.00"));
        // The other kind's row of the same element is its own.
        QCOMPARE(detailRow(env, 4, 2).value(0).toDouble(), 55.0);
    }

    void storedDetailShown()
    {
        TestEnv env;
        openAccountancy(env);
        QVERIFY(
            env.exec("INSERT INTO AADETAILED (AD_SESID,AD_CELID,AD_TYPE,AD_TEQ,AD_TEQCAGR,AD_TEQPER,AD_OI,AD_OICAGR,"
                     "AD_OIPER) VALUES (?,5,1,1234567,2.75,12,8,-1.5,3)",
                     {kSession}));
        frmAAT* t = openTool(5, 1);
        // The stored value is shown with thousands separators, while the period box shows its
        // stored 12 as is.
        QCOMPARE(t->txtAATValue(1)->text(), QStringLiteral("1,234,567"));
        QCOMPARE(t->jexAATGR(1)->RawValue(), 2.75);
        QCOMPARE(t->txtAATPeriod(1)->text(), QStringLiteral("12"));
        QCOMPARE(t->txtAATValue(4)->text(), QStringLiteral("8"));
        QCOMPARE(t->jexAATGR(4)->RawValue(), -1.5);
        // Columns left out of the insert, such as the EEQ group, show as "0".
        QCOMPARE(t->txtAATValue(2)->text(), QStringLiteral("0"));
        // Focus starts on the first value box.
        QCOMPARE(t->focusWidget(), t->txtAATValue(1));
    }

    void zeroAmortisationAsks_data()
    {
        QTest::addColumn<int>("element");
        QTest::addColumn<bool>("yes");
        QTest::newRow("2, Yes") << 2 << true;
        QTest::newRow("2, No") << 2 << false;
        QTest::newRow("3, Yes") << 3 << true;
        QTest::newRow("3, No") << 3 << false;
    }

    void zeroAmortisationAsks()
    {
        QFETCH(int, element);
        QFETCH(bool, yes);
        TestEnv env;
        // Traffic is present, so a zero total for element 2 or 3 raises the matching question.
        frmAA* aa = openAccountancy(env, 200, true);
        const QStringList before = accountancyTexts(aa);
        frmAAT* t = openTool(element, 1);
        // The queued answer is consumed by the single question the OK raises.
        env.ui.yesNoAnswers.enqueue(yes);
        click(t, "cmdAATOK");
        QCOMPARE(env.ui.questions(), TestEnv::messageTexts({element == 2 ? qorMsg::kNoInternationalAssets
                                                                         : qorMsg::kNoNationalTransmissionAssets}));
        QCOMPARE(env.ui.events.first().title, qorUI::AppTitle());
        // Index 4*(element-1) is that element's loaded amortisation (200 or 300), so whatever the
        // answer, the zero total does not replace it.
        QCOMPARE(aa->txtAAAmm(element)->text(), before.at(4 * (element - 1)));
        QVERIFY(!aa->Reload());
        QVERIFY(!t->isVisible());
        // The detail row is stored whatever the answer.
        QCOMPARE(detailRow(env, element, 1), QVariantList(12, 0.0));
        if (yes) {
            QVERIFY(!aa->isVisible());
            // Yes hides frmAA and asks the main window to go back to traffic entry, leaving every
            // box as loaded.
            QCOMPARE(env.ui.mainWindowCalls(), QStringList{QStringLiteral("Return_to_traffic")});
            QCOMPARE(accountancyTexts(aa), before);
        } else {
            QVERIFY(aa->isVisible());
            QCOMPARE(env.ui.mainWindowCalls(), QStringList());
            // No keeps frmAA open; the amortisation stays, but the rate and period from the zero
            // total are written.
            QCOMPARE(aa->jexAAGR(element)->RawValue(), 0.0);
            QCOMPARE(aa->txtAAPeriod(element)->text(), QStringLiteral("0.00"));
        }
    }

    // Without traffic that needs the element, a total of 0 is no question:
    // it is written, and the boxes that depend on the element lock, as a 0
    // typed there would.
    void zeroWithoutTrafficLocks_data()
    {
        QTest::addColumn<int>("element");
        QTest::newRow("2") << 2;
        QTest::newRow("3") << 3;
    }

    void zeroWithoutTrafficLocks()
    {
        QFETCH(int, element);
        TestEnv env;
        frmAA* aa = openAccountancy(env);
        frmAAT* t = openTool(element, 1);
        env.ui.yesNoAnswers.enqueue(true);
        click(t, "cmdAATOK");
        QCOMPARE(env.ui.count("AskYesNo"), 0);
        QVERIFY(aa->isVisible());
        QCOMPARE(aa->txtAAAmm(element)->text(), QStringLiteral("0"));
        QCOMPARE(aa->txtAAPeriod(element)->text(), QStringLiteral("0.00"));
        // The element's maintenance box is disabled and coloured as locked.
        QVERIFY(!aa->txtAAMaint(element)->isEnabled());
        QVERIFY(qorFields::IsLockColour(aa->txtAAMaint(element)));
        // Element 2's zero also disables element 1's amortisation; element 3's zero leaves it
        // enabled.
        QCOMPARE(aa->txtAAAmm(1)->isEnabled(), element != 2);
    }

    void zeroOverZeroAsksNothing()
    {
        TestEnv env;
        // Element 2 is stored with amortisation 0 and there is no traffic.
        frmAA* aa = openAccountancy(env, 0);
        // No traffic: element 2's 0 locked the boxes that depend on it.
        QVERIFY(!aa->txtAAMaint(2)->isEnabled());
        frmAAT* t = openTool(2, 1);
        t->cmdAATOK_Click();
        QCOMPARE(env.ui.count("AskYesNo"), 0);
        QCOMPARE(aa->txtAAAmm(2)->text(), QStringLiteral("0"));
        QCOMPARE(aa->txtAAPeriod(2)->text(), QStringLiteral("0.00"));
        // A total written back runs the asset check as typing would: the
        // boxes are free again.
        t = openTool(2, 1);
        // 60 in the third group makes a total of 60 for element 2.
        typeInto(t->txtAATValue(3), QStringLiteral("60"));
        t->cmdAATOK_Click();
        QCOMPARE(aa->txtAAAmm(2)->text(), QStringLiteral("60"));
        // Writing a non-zero total frees the boxes its earlier zero had locked, including element
        // 1's amortisation.
        QVERIFY(aa->txtAAMaint(2)->isEnabled());
        QVERIFY(aa->txtAAAmm(1)->isEnabled());
        QVERIFY(!qorFields::IsLockColour(aa->txtAAMaint(2)));
    }

    void cancelWritesNothing()
    {
        TestEnv env;
        frmAA* aa = openAccountancy(env);
        const QStringList before = accountancyTexts(aa);
        frmAAT* t = openTool(1, 1);
        // Typed into the tool only; Cancel must discard it.
        typeInto(t->txtAATValue(1), QStringLiteral("999"));
        click(t, "cmdAATCancel");
        QVERIFY(!t->isVisible());
        QVERIFY(!aa->Reload());
        QCOMPARE(accountancyTexts(aa), before);
        // Cancel stores no detail row at all.
        QCOMPARE(env.count("AADETAILED"), 0);
        // The next showing loads the stored detail again, not what was typed.
        t = openTool(1, 1);
        // A new showing reads the table again, which is still empty, so the discarded 999 does not
        // return.
        QCOMPARE(t->txtAATValue(1)->text(), QStringLiteral("0"));
    }

    void escapeIsCancel()
    {
        TestEnv env;
        frmAA* aa = openAccountancy(env);
        // Typed in the accountancy form, not saved yet.
        typeInto(aa->txtAAAmm(4), QStringLiteral("4444"));
        frmAAT* t = openTool(4, 1);
        typeInto(t->txtAATValue(1), QStringLiteral("999"));
        // Escape sent to the tool behaves as Cancel: the tool hides and writes nothing.
        QTest::keyClick(t, Qt::Key_Escape);
        QVERIFY(!t->isVisible());
        QVERIFY(!aa->Reload());
        QCOMPARE(env.count("AADETAILED"), 0);
        // The accountancy form, active again, keeps what was typed there.
        aa->Form_Activate();
        // After the form is activated again, the 4444 typed earlier is still there, now shown
        // grouped.
        QCOMPARE(aa->txtAAAmm(4)->text(), QStringLiteral("4,444"));
    }

    void wrongEntryKeepsDetail()
    {
        TestEnv env;
        frmAA* aa = openAccountancy(env);
        QVERIFY(env.exec("INSERT INTO AADETAILED (AD_SESID,AD_CELID,AD_TYPE,AD_TEQ,AD_TEQCAGR,AD_TEQPER) "
                         "VALUES (?,5,1,40,2,8)",
                         {kSession}));
        const QStringList before = accountancyTexts(aa);
        frmAAT* t = openTool(5, 1);
        // Set directly so the box holds text that is not a number.
        t->txtAATValue(2)->setText(QStringLiteral("12abc"));
        t->cmdAATOK_Click();
        // OK reports kFieldsNotNumbers; the tool stays open and frmAA still expects a reload, so
        // nothing was written back.
        QCOMPARE(env.ui.messages(), TestEnv::messageTexts({qorMsg::kFieldsNotNumbers}));
        QVERIFY(t->isVisible());
        QVERIFY(aa->Reload());
        QCOMPARE(accountancyTexts(aa), before);
        // The stored row keeps its 40, 2 and 8 in the first group, so a failed OK writes nothing
        // to the table.
        QCOMPARE(detailRow(env, 5, 1), (QVariantList{40.0, 2.0, 8.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}));
    }

    void captionInCurrentLanguage()
    {
        TestEnv env;
        openAccountancy(env);
        QVERIFY(env.exec("INSERT INTO LANG (LA_ID, LA_NAME) VALUES (2, 'Second')"));
        QVERIFY(
            env.exec("INSERT INTO TERM (TE_ID,TE_LANGID,TE_GUI,TE_TERM,TE_INDEX,TE_COMMENT) SELECT TE_ID, 2, TE_GUI, "
                     "'Amortissement', 0, 'GUI' FROM TERM WHERE TE_GUI = 'lblAAAmo' AND TE_LANGID = 1"));
        QVERIFY(
            env.exec("INSERT INTO TERM (TE_ID,TE_LANGID,TE_GUI,TE_TERM,TE_INDEX,TE_COMMENT) SELECT TE_ID, 2, TE_GUI, "
                     "'Commutation nationale', 0, 'GUI' FROM TERM WHERE TE_GUI = 'grdCostDistrib4_0' "
                     "AND TE_LANGID = 1"));
        qorModule::gLangID = 2;
        frmAAT* t = openTool(4, 1);
        // The frame title is made of the detail's term, " - " and the element's term; element 4
        // takes its name from grdCostDistrib4_0.
        QCOMPARE(t->findChild<QGroupBox*>("fraAAT")->title(), QStringLiteral("Amortissement - Commutation nationale"));
        // Hidden before the language is switched back and the tool is shown for another element.
        t->hide();
        qorModule::gLangID = 1;
        t = openTool(6, 1);
        // Back in language 1, element 6's title uses the language 1 terms.
        QCOMPARE(t->findChild<QGroupBox*>("fraAAT")->title(), QStringLiteral("Amortisation - Other"));
    }

    void frameIsMarkedByWhatItShows_data()
    {
        QTest::addColumn<bool>("detailTranslated");
        QTest::addColumn<bool>("elementTranslated");
        QTest::newRow("both translated") << true << true;
        QTest::newRow("the detail not yet") << false << true;
        QTest::newRow("the element not yet") << true << false;
    }

    // The frame's title is made at each showing from what is detailed and
    // for which element: it is marked as a text not yet translated by these
    // two texts, not by the frame's own key, which it never shows.
    void frameIsMarkedByWhatItShows()
    {
        QFETCH(bool, detailTranslated);
        QFETCH(bool, elementTranslated);
        TestEnv env;
        openAccountancy(env);
        QVERIFY(env.exec("INSERT INTO LANG (LA_ID, LA_NAME) VALUES (2, 'Second')"));
        QVERIFY(
            env.exec("INSERT INTO TERM (TE_ID,TE_LANGID,TE_GUI,TE_TERM,TE_INDEX,TE_COMMENT) SELECT TE_ID, 2, "
                     "TE_GUI, CASE TE_GUI WHEN 'lblAAAmo' THEN ? WHEN 'grdCostDistrib4_0' THEN ? ELSE ' ' END, "
                     "TE_INDEX, TE_COMMENT FROM TERM WHERE TE_LANGID = 1",
                     {detailTranslated ? "Amortissement" : " ", elementTranslated ? "Commutation nationale" : " "}));
        qorModule::gLangID = 2;
        // Made by the registry in the language, so translated as it is made.
        qorTrans::TranslateAll();
        frmAAT* t = openTool(4, 1);
        auto* frame = t->findChild<QGroupBox*>("fraAAT");
        // A detail or element term left untranslated falls back to its language 1 text, which here
        // is fetched with GetTermValue.
        QCOMPARE(frame->title(), (detailTranslated ? QStringLiteral("Amortissement") : QStringLiteral("Amortisation")) +
                                     QStringLiteral(" - ") +
                                     (elementTranslated ? QStringLiteral("Commutation nationale")
                                                        : qorTrans::GetTermValue(gConn, 1, "grdCostDistrib4_0", 0)));
        // The frame is marked untranslated unless both of its parts are translated.
        QCOMPARE(frame->property("untranslated").toBool(), !(detailTranslated && elementTranslated));
        qorForms::SetCreatedHook(nullptr);
    }

    void captionKeysExist()
    {
        TestEnv env;
        // Constructed directly, not through qorForms, so that ShowFields can be run for every
        // combination without showing the form.
        frmAAT tool;
        TALVEN_VERIFY_TERMS([&] {
            // Twelve pairs: detail types 1 and 2 for each of elements 1 to 6.
            for (int t = 1; t <= 2; ++t)
                for (int e = 1; e <= 6; ++e) {
                    tool.setElement(e);
                    tool.setDetailType(t);
                    tool.ShowFields();
                }
        });
        TALVEN_VERIFY_FORM_TERMS(&tool);
    }

    void unknownFigureStaysEmpty_data()
    {
        QTest::addColumn<int>("element");
        QTest::addColumn<int>("detailType");
        // Element 0, element 7 and detail type 3 are each outside the ranges used elsewhere in
        // these tests.
        QTest::newRow("element 0") << 0 << 1;
        QTest::newRow("element 7") << 7 << 2;
        QTest::newRow("type 3") << 2 << 3;
    }

    void unknownFigureStaysEmpty()
    {
        QFETCH(int, element);
        QFETCH(int, detailType);
        TestEnv env;
        frmAA* aa = openAccountancy(env);
        const QStringList before = accountancyTexts(aa);
        frmAAT* t = openTool(element, detailType);
        QVERIFY(t);
        // With an element or type outside those ranges, the value boxes stay empty and an error is
        // logged instead of a row being loaded.
        QCOMPARE(t->txtAATValue(1)->text(), QString());
        QVERIFY(!env.errLogEntries().isEmpty());
        // OK over such a tool stores no row and leaves every box of frmAA as it was.
        t->cmdAATOK_Click();
        QCOMPARE(env.count("AADETAILED"), 0);
        QCOMPARE(accountancyTexts(aa), before);
    }
};

QTEST_MAIN(tst_frmAAT)
#include "tst_frmAAT.moc"
