// The cost evaluation form, driven through its widgets: the golden study's
// cost evaluation typed in and the cost chain run by OK, the chain stopping
// at each failing step, saves that land whole, the required periods, the
// beta box, the after-tax return and the erosion adjustment.

#include "GoldenEntry.h"
#include "TermCheck.h"
#include "TestEnv.h"

#include "costForms.h"
#include "frmDISC.h"
#include "jexTxtDbl.h"
#include "cConn.h"
#include "modUtilityWidgets.h"
#include "qorDB.h"
#include "qorFieldBoxes.h"
#include "qorModule.h"
#include "qorModule_forms.h"
#include "qorSession.h"
#include "qorTrans.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QtTest>

using namespace golden;

namespace {

// Per-test fixture. It owns the test environment and the form that open() shows. The helpers below
// dereference form, so open() must succeed before any of them is called. The destructor tears down
// the forms a test may have opened.
struct DISC {
    TestEnv env;
    // Null until open() runs; open() replaces it on each call, so a test that reopens the form
    // keeps working with the new instance.
    frmDISC* form = nullptr;

    ~DISC()
    {
        // Both the form under test and the erosion tool it can start are unloaded, whether or not
        // the test opened them.
        for (const char* name : {"frmDISC", "frmERO"})
            qorForms::Unload(QString::fromLatin1(name));
        // Runs any deferred deletions queued by the unloading, so no widgets of this test outlive
        // the fixture into the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The study with its inputs and distribution, without its cost evaluation
    // row; its required periods and adjusted figures not yet stored.
    void loadStudy(int accType = 2)
    {
        // The golden test compares this running total, so it is cleared before each study loads.
        qorModule::gOVNetTotal.reset();
        loadInputs(env, accType);
        loadDistribution(env);
        // No cost evaluation row: the form opens on an empty study.
        QVERIFY(env.exec("DELETE FROM COSTEVALDATA"));
        // Required periods at 0 and no element marked as adjusted, so a stored period or a set
        // AE_USEADJ can only come from the form.
        QVERIFY(env.exec("UPDATE ACCELEMENTS SET AE_AMORTTIMEREQ = 0, AE_USEADJ = 0"));
        // Both session flags are set in the table and in the globals alike, so a test can tell
        // which of the two the chain clears.
        QVERIFY(env.exec("UPDATE T_SESSION SET SE_VALIDUC = 1, SE_REPART = 1 WHERE SE_ID = ?", {kSession}));
        qorSession::gValidUC = 1;
        qorSession::gRepartition = 1;
    }

    // The mode is passed as the accountancy type; the default "2" matches loadStudy's default.
    // With Reload set, every opening reads the data again.
    frmDISC* open(const QString& mode = QStringLiteral("2"), bool reload = true)
    {
        form = qobject_cast<frmDISC*>(
            OpenForm(env.ui, QStringLiteral("frmDISC"), mode, {{QStringLiteral("Reload"), reload}}));
        return form;
    }
    // Index -1 finds a single box; txtDIDTR is a control array indexed 1 to 5, one box per
    // element.
    QLineEdit* box(const char* name, int index = -1) const
    {
        return qorForms::ControlAs<QLineEdit>(form, QString::fromLatin1(name), index);
    }
    jexTxtDbl* jex(const char* name) const { return qorForms::ControlAs<jexTxtDbl>(form, QString::fromLatin1(name)); }
    QCheckBox* chk(const char* name) const { return form->findChild<QCheckBox*>(QString::fromLatin1(name)); }
    QPushButton* cmd(const char* name) const { return form->findChild<QPushButton*>(QString::fromLatin1(name)); }

    void typeStudy() const { typeCostEvaluation(form); }
    QVariant ced(const char* column) const
    {
        return env.scalar(QStringLiteral("SELECT %1 FROM COSTEVALDATA WHERE CED_SESID = ?").arg(QLatin1String(column)),
                          {qorSession::gSessionID});
    }
    // Required periods of elements 1 to 5 in element order, for the given accountancy, so they can
    // be compared to a five-value list.
    QList<double> required(int accType = 2) const
    {
        QList<double> out;
        for (const auto& r : env.rows("SELECT AE_AMORTTIMEREQ FROM ACCELEMENTS WHERE AE_SESID = ? AND AE_ACCTYPE = ? "
                                      "AND AE_CELID BETWEEN 1 AND 5 ORDER BY AE_CELID",
                                      {qorSession::gSessionID, accType}))
            out << r.first().toDouble();
        return out;
    }
    // The cost elements the chain has written net costs for, in ascending order; empty when the
    // chain stopped before writing any.
    QList<int> costElements() const
    {
        QList<int> out;
        for (const auto& r :
             env.rows("SELECT ONC_CELID FROM OVNETCOSTS WHERE ONC_SESID = ? ORDER BY 1", {qorSession::gSessionID}))
            out << r.first().toInt();
        return out;
    }
    // Reads one session flag as an int, to compare with the matching global.
    int flag(const char* column) const
    {
        return env
            .scalar(QStringLiteral("SELECT %1 FROM T_SESSION WHERE SE_ID = ?").arg(QLatin1String(column)),
                    {qorSession::gSessionID})
            .toInt();
    }
};

// Builds a QList<double> from a braced list, so QCOMPARE sees the same type on both sides.
QList<double> doubles(std::initializer_list<double> v)
{
    return QList<double>(v);
}

} // namespace

// Every slot builds its own DISC fixture, so each test starts from a freshly loaded study.
class TestFrmDISC : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void goldenStudy();
    void chainStopsAtTheFailingStep_data();
    void chainStopsAtTheFailingStep();
    void withoutARowEverythingIsZero();
    void requiredPeriodsSurviveASave();
    void missingElementRowLeavesItsBox();
    void beta();
    void afterTaxReturnOncePerTick();
    void internationalCostsLockedWithoutSwitchAssets();
    void notANumberSavesNothing();
    void refusedSaveWritesNothing();
    void adjustment_data();
    void adjustment();
    void refusedAdjustment();
    void adjustButtonEnabledByTheInputs();
    void cancelOnlyHides();
    void unknownModeRunsNothing();
    void walkingThroughTheForm();
    void terms();
    void erosionToolsRateIsSaved();
    void adjustedReturnAboveHundredIsSaved();
    void enterInABoxPressesOK();
    void negativeCostRefusedOnLeaving();
};

// Registers the cost forms once for the whole run, before any test opens one.
void TestFrmDISC::initTestCase()
{
    OfferCostForms();
    RegisterOffered();
}

void TestFrmDISC::goldenStudy()
{
    DISC t;
    t.loadStudy();
    t.env.ui.knownForms << QStringLiteral("frmCI");
    QVERIFY(t.open());
    // The required periods start from the real ones.
    for (int e = 1; e <= 5; ++e)
        QCOMPARE(t.box("txtDIDTR", e)->text(), QString::number(kElements[e - 1][2]));
    // typeStudy fills in the golden study's cost evaluation.
    t.typeStudy();
    // Leaving the beta box saved once already; OK saves again.
    t.cmd("cmdDIOK")->click();
    QVERIFY(t.env.ui.messages().isEmpty());
    QCOMPARE(t.env.errLogEntries().size(), 0);

    // Every typed value lands as its stored value, in exactly one row.
    QCOMPARE(t.env.count("COSTEVALDATA"), 1);
    for (const TypedValue& v : costEvaluation())
        QVERIFY2(t.ced(v.column).toDouble() == v.stored, v.column);
    // The periods typed by typeStudy are stored, and all five elements are marked to use their
    // adjusted figures.
    QCOMPARE(t.required(), doubles({15, 10, 20, 12, 25}));
    QCOMPARE(t.env.count("ACCELEMENTS", "AE_ACCTYPE = 2 AND AE_CELID BETWEEN 1 AND 5 AND AE_USEADJ = 1"), 5);
    const auto el = t.env.rows("SELECT AE_AMORTADJ, AE_NFAADJ, AE_AMOCURCADJ, AE_MARUCST FROM ACCELEMENTS "
                               "WHERE AE_SESID = ? AND AE_ACCTYPE = 2 AND AE_CELID < 7 ORDER BY AE_CELID",
                               {kSession});
    // The adjusted figures are checked for elements 1 to 6, and net costs for all 13 cost
    // elements.
    QCOMPARE(el.size(), 6);
    for (int e = 1; e <= 6; ++e)
        for (int c = 0; c < 4; ++c)
            QCOMPARE(at(el[e - 1][c], 0), at(kAdjusted[e - 1][c], 0));
    const auto costs =
        t.env.rows("SELECT ONC_CELID, ONC_COSTAMOUNT FROM OVNETCOSTS WHERE ONC_SESID = ? ORDER BY 1", {kSession});
    QCOMPARE(costs.size(), 13);
    for (int e = 1; e <= 13; ++e)
        QCOMPARE(at(costs[e - 1][1], 0), at(kCosts[e - 1], 0));
    QCOMPARE(at(static_cast<double>(qorModule::gOVNetTotal), 0), at(kOVNetTotal, 0));
    // A successful chain clears the unit-cost flag in both the table and the global, and leaves
    // the repartition flag set.
    QCOMPARE(t.flag("SE_VALIDUC"), 0);
    QCOMPARE(qorSession::gValidUC, 0);
    QCOMPARE(t.flag("SE_REPART"), 1);
    // Then the cost results, once, for the general accountancy.
    QCOMPARE(t.env.ui.forms(), (QStringList{"frmDISC", "frmCI"}));
    // The last UI event is the opening of frmCI; it must carry the general accountancy "2".
    const UIEvent ci = t.env.ui.events.last();
    QCOMPARE(ci.properties.value("AccType").toString(), QStringLiteral("2"));
    QVERIFY(t.form->isHidden());
}

// The chain over its failing step: what was computed, the session's flags,
// no cost results, the form still open.
void TestFrmDISC::chainStopsAtTheFailingStep_data()
{
    // Each row types one value that makes a single step of the chain fail, then gives what must be
    // true after OK: the message, the cost elements written, whether the depreciation and
    // current-cost adjustments were stored, and both session flags.
    QTest::addColumn<int>("accType");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("message");
    QTest::addColumn<QList<int>>("elements");
    QTest::addColumn<bool>("adjusted");
    QTest::addColumn<bool>("currentCostAdjusted");
    QTest::addColumn<int>("validUC");
    QTest::addColumn<int>("repartition");
    const QList<int> none;
    // The capital step fails after the net costs are written, so every element but 7 has a row.
    const QList<int> allButCapital{1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13};
    QTest::newRow("adjustment: no required period") << 2 << "txtDIDTR"
                                                    << "0" << 1063 << none << false << false << 1 << 1;
    QTest::newRow("current cost: erosion of 100 %") << 2 << "jexDIAvErRa"
                                                    << "100" << 1033 << none << true << false << 1 << 1;
    QTest::newRow("specific costs exceed the expenses") << 2 << "txtDICRaD"
                                                        << "999999999" << 1069 << none << true << true << 1 << 1;
    // Once the chain reaches the capital step, SE_VALIDUC is already 0. In the analytical
    // accountancy (type 1) SE_REPART is cleared too, but in the general one (type 2) it stays 1.
    QTest::newRow("capital: no equity nor debt, general")
        << 2 << "txtDIEquity"
        << "-60000000" << 1024 << allButCapital << true << true << 0 << 1;
    QTest::newRow("capital: no equity nor debt, analytical")
        << 1 << "txtDIEquity"
        << "-60000000" << 1024 << allButCapital << true << true << 0 << 0;
}

void TestFrmDISC::chainStopsAtTheFailingStep()
{
    QFETCH(int, accType);
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(int, message);
    QFETCH(QList<int>, elements);
    QFETCH(bool, adjusted);
    QFETCH(bool, currentCostAdjusted);
    QFETCH(int, validUC);
    QFETCH(int, repartition);
    DISC t;
    t.loadStudy(accType);
    t.env.ui.knownForms << QStringLiteral("frmCI");
    QVERIFY(t.open(QString::number(accType)));
    t.typeStudy();
    // Only the period boxes form an array; the failing period is typed into the first element's
    // box.
    typeInto(t.box(qPrintable(box), box == "txtDIDTR" ? 1 : -1), text);
    // Earlier messages are cleared so that exactly the one raised by OK is counted.
    t.env.ui.clear();
    t.cmd("cmdDIOK")->click();
    const QStringList shown = t.env.ui.messages();
    QCOMPARE(shown.size(), 1);
    // The stored message text holds a "%1" placeholder filled when it is shown, so only the part
    // before it is matched. For a text without a placeholder, that part is the whole text.
    QVERIFY2(shown.first().startsWith(qorTrans::GetMessage(message).section("%1", 0, 0)), qPrintable(shown.first()));
    QCOMPARE(t.costElements(), elements);
    const QString where = QStringLiteral("AE_SESID = 2 AND AE_ACCTYPE = %1 AND AE_CELID BETWEEN 1 AND 5").arg(accType);
    QCOMPARE(t.env.count("ACCELEMENTS", where + " AND AE_AMORTADJ <> 0") > 0, adjusted);
    QCOMPARE(t.env.count("ACCELEMENTS", where + " AND AE_AMOCURCADJ <> 0") > 0, currentCostAdjusted);
    QCOMPARE(t.flag("SE_VALIDUC"), validUC);
    QCOMPARE(qorSession::gValidUC, validUC);
    QCOMPARE(t.flag("SE_REPART"), repartition);
    // A failed chain neither opens the cost results nor hides the form.
    QVERIFY(!t.env.ui.forms().contains("frmCI"));
    QVERIFY(t.form->isVisible());
}

void TestFrmDISC::withoutARowEverythingIsZero()
{
    DISC t;
    t.loadStudy();
    QVERIFY(t.open());
    for (const TypedValue& v : costEvaluation()) {
        const QString shown = t.box(v.box)->text();
        // Depending on the box's format, a zero is shown as "0" or "0.00".
        QVERIFY2(shown == "0" || shown == "0.00", v.box);
    }
    QCOMPARE(t.box("mskBeta")->text(), QStringLiteral("0.00"));
    QVERIFY(!t.chk("chkDIWithTax")->isChecked());
    // Saving an empty form still inserts the session's row.
    QVERIFY(t.form->SaveData());
    QCOMPARE(t.env.count("COSTEVALDATA"), 1);
    // The columns the form does not hold keep their defaults.
    QCOMPARE(t.ced("CED_CURRCAP").toDouble(), 0.0);
    QCOMPARE(t.ced("CED_NFDEBT").toDouble(), 0.0);
}

// A typed required period is stored, and stays through the saves that
// follow (leaving the beta box, OK); the next opening starts again from the
// real period.
void TestFrmDISC::requiredPeriodsSurviveASave()
{
    DISC t;
    t.loadStudy();
    t.env.ui.knownForms << QStringLiteral("frmCI");
    QVERIFY(t.open());
    t.typeStudy(); // the periods typed last
    typeInto(t.box("mskBeta"), "1.2");
    // Leaving the beta box saved the form, and the typed periods were kept rather than replaced by
    // the stored ones.
    QCOMPARE(t.box("txtDIDTR", 1)->text(), QStringLiteral("15"));
    QCOMPARE(t.required(), doubles({15, 10, 20, 12, 25}));
    t.cmd("cmdDIOK")->click();
    QCOMPARE(t.required(), doubles({15, 10, 20, 12, 25}));
    // Opened again: the real periods.
    QVERIFY(t.open());
    QCOMPARE(t.box("txtDIDTR", 3)->text(), QStringLiteral("12"));
    // Stored with two decimals (leaving the box would show it whole).
    t.box("txtDIDTR", 2)->setText("7.125");
    QVERIFY(t.form->SaveData());
    QCOMPARE(t.required().at(1), 7.12);
}

void TestFrmDISC::missingElementRowLeavesItsBox()
{
    DISC t;
    t.loadStudy();
    // Element 3 has no row, so loading cannot fill its box.
    QVERIFY(t.env.exec("DELETE FROM ACCELEMENTS WHERE AE_CELID = 3"));
    QVERIFY(t.open());
    t.box("txtDIDTR", 3)->setText("33");
    t.chk("chkDIWithTax")->setChecked(true);
    // The box text and the tick are set first so that reloading shows what it overwrote and what
    // it did not.
    t.form->PopulateData();
    QCOMPARE(t.box("txtDIDTR", 3)->text(), QStringLiteral("33"));
    // The next element's box is still filled from its own row.
    QCOMPARE(t.box("txtDIDTR", 4)->text(), QStringLiteral("8"));
    // The loading went on past it.
    QVERIFY(!t.chk("chkDIWithTax")->isChecked());
    QVERIFY(!t.env.errLogEntries().isEmpty());
}

void TestFrmDISC::beta()
{
    DISC t;
    t.loadStudy();
    QVERIFY(t.open());
    // Four decimals stored, two shown.
    typeInto(t.box("mskBeta"), "1.23456");
    // 1.23456 is stored with four decimals as 1.2346 and shown with two as 1.23.
    QCOMPARE(t.ced("CED_BETA").toDouble(), 1.2346);
    QCOMPARE(t.box("mskBeta")->text(), QStringLiteral("1.23"));
    // Entering shows the value in full, leaving it unchanged keeps it.
    enterBox(t.box("mskBeta"));
    QCOMPARE(t.box("mskBeta")->text(), QStringLiteral("1.2346"));
    leaveBox(t.box("mskBeta"));
    QCOMPARE(t.ced("CED_BETA").toDouble(), 1.2346);
    // The form check leaves the beta alone.
    QVERIFY(modUtility::CheckFormControls(t.form));
    QCOMPARE(t.box("mskBeta")->text(), QStringLiteral("1.23"));
    // No number: told, "1", nothing saved.
    t.env.ui.clear();
    typeInto(t.box("mskBeta"), "abc");
    QCOMPARE(t.env.ui.messages(), TestEnv::messageTexts({1109}));
    // After that message the box falls back to "1". The stored 1.2346 stays until the next save,
    // which stores 1.0.
    QCOMPARE(t.box("mskBeta")->text(), QStringLiteral("1"));
    QCOMPARE(t.ced("CED_BETA").toDouble(), 1.2346);
    // The next save stores that 1.
    QVERIFY(t.form->SaveData());
    QCOMPARE(t.ced("CED_BETA").toDouble(), 1.0);
}

void TestFrmDISC::afterTaxReturnOncePerTick()
{
    DISC t;
    t.loadStudy();
    QVERIFY(t.open());
    typeInto(t.jex("jexDICorTax"), "30");
    typeInto(t.jex("jexDIAdReCa"), "12");
    // With a 30 % tax and the tick set, saving turns the 12 % return into 12 × (1 − 0.30) = 8.4
    // and clears the tick.
    t.chk("chkDIWithTax")->click();
    QVERIFY(t.form->SaveData());
    QCOMPARE(t.ced("CED_EXPRETURNADJ").toDouble(), 8.4);
    QCOMPARE(t.jex("jexDIAdReCa")->RawValue(), 8.4);
    QVERIFY(!t.chk("chkDIWithTax")->isChecked());
    // With the tick cleared, a second save must not convert again (which would give 5.88), so 8.4
    // stays.
    QVERIFY(t.form->SaveData());
    QCOMPARE(t.ced("CED_EXPRETURNADJ").toDouble(), 8.4);
    // A refused save converts nothing and keeps the tick.
    t.chk("chkDIWithTax")->click();
    // A non-number in the equity box makes the save fail before any conversion.
    t.box("txtDIEquity")->setText("much");
    QVERIFY(!t.form->SaveData());
    QVERIFY(t.chk("chkDIWithTax")->isChecked());
    QCOMPARE(t.jex("jexDIAdReCa")->RawValue(), 8.4);
    QCOMPARE(t.ced("CED_EXPRETURNADJ").toDouble(), 8.4);
}

void TestFrmDISC::internationalCostsLockedWithoutSwitchAssets()
{
    // Runs once with no switching assets on element 2 and once with 15,000,000 of them.
    for (const double switchAssets : {0.0, 15000000.0}) {
        DISC t;
        t.loadStudy();
        QVERIFY(t.env.exec("UPDATE ACCELEMENTS SET AE_NFA = ? WHERE AE_CELID = 2", {switchAssets}));
        // Nonzero stored values, so a locked box showing "0" is the form's doing and not the data.
        QVERIFY(t.env.exec("INSERT INTO COSTEVALDATA (CED_SESID, CED_PROVINTOP, CED_COSTINTOP, CED_INTSERVREIC, "
                           "CED_INTTRANSIT, CED_INTACCOUNT, CED_PROVLOCOP) VALUES (2, 1, 2, 3, 4, 5, 6)"));
        QVERIFY(t.open());
        const bool locked = switchAssets == 0;
        // Without switching assets, the five international boxes are disabled, coloured as locked
        // and show 0 even though 1 to 5 are stored. With assets, they are enabled and show the
        // stored figures.
        for (const char* name : {"txtDICProInt", "txtDICCosInt", "txtDICIntSer", "txtDICIntFees", "txtDICIntAcCos"}) {
            QLineEdit* b = t.box(name);
            QCOMPARE(b->isEnabled(), !locked);
            QCOMPARE(qorFields::IsLockColour(b), locked);
            QCOMPARE(b->text() == "0", locked);
        }
        // The local operations box is never locked, and its 6 survives the save in both runs.
        QVERIFY(t.box("txtDICProLoc")->isEnabled());
        QVERIFY(t.form->SaveData());
        // Saving writes 0 for a locked box, so the stored 1 to 5 are replaced only in the run
        // without assets.
        for (const char* column :
             {"CED_PROVINTOP", "CED_COSTINTOP", "CED_INTSERVREIC", "CED_INTTRANSIT", "CED_INTACCOUNT"})
            QCOMPARE(t.ced(column).toDouble() == 0, locked);
        QCOMPARE(t.ced("CED_PROVLOCOP").toDouble(), 6.0);
    }
}

void TestFrmDISC::notANumberSavesNothing()
{
    DISC t;
    t.loadStudy();
    // A stored equity of 5 shows whether a later save wrote anything.
    QVERIFY(t.env.exec("INSERT INTO COSTEVALDATA (CED_SESID, CED_EQUITY) VALUES (2, 5)"));
    QVERIFY(t.open());
    t.box("txtDIEquity")->setText("77");
    // A non-number in one period box makes SaveData refuse, with the message checked below.
    t.box("txtDIDTR", 2)->setText("x");
    QVERIFY(!t.form->SaveData());
    QCOMPARE(t.env.ui.messages(), TestEnv::messageTexts({1109}));
    // Nothing is written: neither the valid equity typed alongside nor any period, and both boxes
    // keep their typed text.
    QCOMPARE(t.ced("CED_EQUITY").toDouble(), 5.0);
    QCOMPARE(t.required(), doubles({0, 0, 0, 0, 0}));
    QCOMPARE(t.box("txtDIDTR", 2)->text(), QStringLiteral("x"));
    QCOMPARE(t.box("txtDIEquity")->text(), QStringLiteral("77"));
    // On OK the form check says so first.
    t.env.ui.clear();
    // OK runs the form check before any save, so a different message is shown and still nothing is
    // written.
    t.cmd("cmdDIOK")->click();
    QCOMPARE(t.env.ui.messages(), TestEnv::messageTexts({1040}));
    QCOMPARE(t.ced("CED_EQUITY").toDouble(), 5.0);
}

void TestFrmDISC::refusedSaveWritesNothing()
{
    DISC t;
    t.loadStudy();
    QVERIFY(t.env.exec("INSERT INTO COSTEVALDATA (CED_SESID, CED_EQUITY) VALUES (2, 5)"));
    QVERIFY(t.open());
    // The trigger aborts any update of element 4's row.
    QVERIFY(t.env.exec("CREATE TRIGGER refuseElement BEFORE UPDATE ON ACCELEMENTS WHEN NEW.AE_CELID = 4 "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    t.box("txtDIEquity")->setText("77");
    // Element 1's period is valid, but it must not be stored because element 4's update fails in
    // the same save.
    t.box("txtDIDTR", 1)->setText("30");
    QVERIFY(!t.form->SaveData());
    QCOMPARE(t.ced("CED_EQUITY").toDouble(), 5.0);
    QCOMPARE(t.required(), doubles({0, 0, 0, 0, 0}));
    QCOMPARE(t.box("txtDIEquity")->text(), QStringLiteral("77"));
    const auto log = t.env.errLogEntries();
    QCOMPARE(log.size(), 1);
    // The log entry's third field names the method that failed.
    QCOMPARE(log.first().at(2), QStringLiteral("frmDISC.SaveData()"));
    // Adjust and OK stop there.
    t.env.ui.clear();
    t.cmd("cmdDIOK")->click();
    // The failed save stops OK: no cost results and no net costs written.
    QVERIFY(!t.env.ui.forms().contains("frmCI"));
    QCOMPARE(t.env.count("OVNETCOSTS"), 0);
}

// The adjustment of the return and the interest rate for the erosion over
// the loan time.
void TestFrmDISC::adjustment_data()
{
    // Each row gives loan time, erosion, interest and return, typed into the form, then the beta,
    // whether Adjust refuses, and the rates that must be stored afterwards.
    QTest::addColumn<QString>("years");
    QTest::addColumn<double>("erosion");
    QTest::addColumn<double>("interest");
    QTest::addColumn<double>("ret");
    QTest::addColumn<QString>("beta");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<double>("newReturn");
    QTest::addColumn<double>("newInterest");
    // The expected figures keep one relation: the return rises by beta times the rise in interest.
    // In the first row, 14.65647 − 8 = 6.65647, and 12 + 1.2 × 6.65647 = 19.98776. With beta 0 the
    // return stays 10.
    QTest::newRow("10 years, 5 %") << "10" << 5.0 << 8.0 << 12.0 << "1.2" << false << 19.98776 << 14.65647;
    QTest::newRow("5 years, 3 %") << "5" << 3.0 << 6.0 << 10.0 << "1" << false << 13.42409 << 9.424093;
    QTest::newRow("beta 0 keeps the return") << "5" << 3.0 << 6.0 << 10.0 << "0" << false << 10.0 << 9.424093;
    // Refused rows expect the inputs stored unchanged and the box showing them.
    QTest::newRow("no erosion") << "10" << 0.0 << 8.0 << 12.0 << "1" << true << 12.0 << 8.0;
    QTest::newRow("erosion -100 %") << "10" << -100.0 << 8.0 << 12.0 << "1" << true << 12.0 << 8.0;
    QTest::newRow("no loan time") << "0" << 5.0 << 8.0 << 12.0 << "1" << true << 12.0 << 8.0;
    // Two years at -150 % leave the formula without a denominator.
    QTest::newRow("no finite rate") << "2" << -150.0 << 6.0 << 12.0 << "1" << true << 12.0 << 6.0;
}

void TestFrmDISC::adjustment()
{
    QFETCH(QString, years);
    QFETCH(double, erosion);
    QFETCH(double, interest);
    QFETCH(double, ret);
    QFETCH(QString, beta);
    QFETCH(bool, refused);
    QFETCH(double, newReturn);
    QFETCH(double, newInterest);
    DISC t;
    t.loadStudy();
    QVERIFY(t.open());
    typeInto(t.box("txtDIAvLoTi"), years);
    // The erosion tool may hand over what the box's own check refuses.
    t.jex("jexDIAvErRa")->setRawValue(erosion);
    typeInto(t.jex("jexDIAdAvInRa"), QString::number(interest));
    typeInto(t.jex("jexDIAdReCa"), QString::number(ret));
    typeInto(t.box("mskBeta"), beta);
    t.env.ui.clear();
    t.cmd("cmdDIAdjust")->click();
    // Only refused rows show a message; the others are silent.
    QCOMPARE(t.env.ui.messages(), refused ? TestEnv::messageTexts({1023}) : QStringList());
    // The box shows the stored adjusted return in every case.
    QCOMPARE(t.jex("jexDIAdReCa")->RawValue(), t.ced("CED_EXPRETURNADJ").toDouble());
    QVERIFY2(qAbs(t.ced("CED_EXPRETURNADJ").toDouble() - newReturn) < 1e-5,
             qPrintable(t.ced("CED_EXPRETURNADJ").toString()));
    QVERIFY2(qAbs(t.ced("CED_AVINTRATEADJ").toDouble() - newInterest) < 1e-5,
             qPrintable(t.ced("CED_AVINTRATEADJ").toString()));
    // Adjust saves the beta and the erosion rate whether or not it adjusted.
    QCOMPARE(t.ced("CED_BETA").toDouble(), beta.toDouble());
    QCOMPARE(t.ced("CED_AVEROSRATE").toDouble(), erosion);
    // Disabled after the press, whatever came of it.
    QVERIFY(!t.cmd("cmdDIAdjust")->isEnabled());
    // The beta box is disabled together with the button.
    QVERIFY(!t.box("mskBeta")->isEnabled());
}

// The adjusted rates refused by the database: its message, the boxes with
// the rates stored, nothing adjusted.
void TestFrmDISC::refusedAdjustment()
{
    DISC t;
    t.loadStudy();
    QVERIFY(t.open());
    typeInto(t.box("txtDIAvLoTi"), "10");
    typeInto(t.jex("jexDIAvErRa"), "5");
    typeInto(t.jex("jexDIAdAvInRa"), "8");
    typeInto(t.jex("jexDIAdReCa"), "12");
    // Leaving the beta saves the inputs.
    typeInto(t.box("mskBeta"), "1.2");
    // The interest rate is stored before the trigger exists, so the trigger can tell a changed
    // rate from an unchanged one.
    QCOMPARE(t.ced("CED_AVINTRATEADJ").toDouble(), 8.0);
    // Only an update that changes the interest rate is refused.
    QVERIFY(t.env.exec("CREATE TRIGGER refuseRates BEFORE UPDATE ON COSTEVALDATA WHEN NEW.CED_AVINTRATEADJ <> "
                       "OLD.CED_AVINTRATEADJ BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    t.env.ui.clear();
    t.cmd("cmdDIAdjust")->click();
    QCOMPARE(t.env.ui.count("MsgBox"), 1);
    // The message comes from the database failure, not from the form's own checks.
    QVERIFY(t.env.ui.messages().first().startsWith("Execute: "));
    QCOMPARE(t.ced("CED_EXPRETURNADJ").toDouble(), 12.0);
    QCOMPARE(t.ced("CED_AVINTRATEADJ").toDouble(), 8.0);
    QCOMPARE(t.jex("jexDIAdReCa")->RawValue(), 12.0);
    QCOMPARE(t.jex("jexDIAdAvInRa")->RawValue(), 8.0);
    // After the failure the boxes show the stored rates, and the beta keeps its two-decimal
    // display.
    QCOMPARE(t.box("mskBeta")->text(), QStringLiteral("1.20"));
    const auto log = t.env.errLogEntries();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().at(2), QStringLiteral("frmDISC.cmdDIAdjust_Click()"));
    // Once the database takes them, the same press adjusts.
    QVERIFY(t.env.exec("DROP TRIGGER refuseRates"));
    // Entering the erosion box enables Adjust again after its earlier press.
    enterBox(t.jex("jexDIAvErRa"));
    t.cmd("cmdDIAdjust")->click();
    // With 10 years, 5 % and 8 %, the same figures as the first adjustment row, the interest
    // becomes 14.65647.
    QVERIFY(qAbs(t.ced("CED_AVINTRATEADJ").toDouble() - 14.65647) < 1e-5);
    QCOMPARE(t.jex("jexDIAdAvInRa")->RawValue(), t.ced("CED_AVINTRATEADJ").toDouble());
}

void TestFrmDISC::adjustButtonEnabledByTheInputs()
{
    DISC t;
    t.loadStudy();
    QVERIFY(t.open());
    // Each of these six moves must enable Adjust again after a press.
    const QList<std::function<void()>> moves{
        [&] { enterBox(t.jex("jexDIAdAvInRa")); }, [&] { enterBox(t.jex("jexDIAdReCa")); },
        [&] { enterBox(t.jex("jexDIAvErRa")); },   [&] { enterBox(t.box("txtDIAvLoTi")); },
        [&] { enterBox(t.cmd("cmdDIAvErRa")); },   [&] { t.chk("chkDIWithTax")->click(); },
    };
    // Each round first presses Adjust to disable the button, then tries one move.
    for (int i = 0; i < moves.size(); ++i) {
        t.cmd("cmdDIAdjust")->click();
        QVERIFY(!t.cmd("cmdDIAdjust")->isEnabled());
        // Moving into the other boxes does not.
        enterBox(t.box("txtDIEquity"));
        QVERIFY(!t.cmd("cmdDIAdjust")->isEnabled());
        moves[i]();
        QVERIFY2(t.cmd("cmdDIAdjust")->isEnabled(), qPrintable(QString::number(i)));
        // Whatever enables Adjust also enables the beta box.
        QVERIFY(t.box("mskBeta")->isEnabled());
    }
}

void TestFrmDISC::cancelOnlyHides()
{
    DISC t;
    t.loadStudy();
    QVERIFY(t.open());
    t.box("txtDIEquity")->setText("1234");
    t.cmd("cmdDICancel")->click();
    QVERIFY(t.form->isHidden());
    // Cancel saves nothing.
    QCOMPARE(t.env.count("COSTEVALDATA"), 0);
    // Reload still set: the next opening discards what was typed.
    QVERIFY(t.open());
    QCOMPARE(t.box("txtDIEquity")->text(), QStringLiteral("0"));
}

void TestFrmDISC::unknownModeRunsNothing()
{
    DISC t;
    t.loadStudy();
    QVERIFY(t.env.exec("INSERT INTO COSTEVALDATA (CED_SESID, CED_EQUITY) VALUES (2, 5)"));
    // Mode "3" is neither accountancy type.
    QVERIFY(t.open(QStringLiteral("3")));
    // Equity shows 0 even though 5 is stored, so nothing was loaded in this mode.
    QCOMPARE(t.box("txtDIEquity")->text(), QStringLiteral("0"));
    t.box("txtDIEquity")->setText("9");
    t.cmd("cmdDIOK")->click();
    QCOMPARE(t.ced("CED_EQUITY").toDouble(), 5.0);
    // OK in this mode writes nothing and opens no cost results, and both the activation and OK log
    // errors.
    QVERIFY(t.env.ui.forms() == QStringList{"frmDISC"});
    const auto log = t.env.errLogEntries();
    QVERIFY(log.size() >= 2);
    QCOMPARE(log.first().at(2), QStringLiteral("frmDISC.Form_Activate()"));
    QCOMPARE(log.last().at(2), QStringLiteral("frmDISC.cmdDIOK_Click()"));
}

// A walk through the form as a user makes it: the focus reaches every box
// with Tab, nothing is said on the way, the captions are the term table's,
// and Escape leaves as Cancel does.
void TestFrmDISC::walkingThroughTheForm()
{
    DISC t;
    t.loadStudy();
    QVERIFY(t.open());
    // The window must be active before keystrokes can move the focus through the form.
    QVERIFY(QTest::qWaitForWindowActive(t.form));
    TALVEN_VERIFY_FORM_WALK(t.form, t.env.ui);
}

void TestFrmDISC::terms()
{
    DISC t;
    t.loadStudy();
    QVERIFY(t.open());
    TALVEN_VERIFY_FORM_TERMS(t.form);
}

// The erosion tool hands over -9.54 (a currency gaining value), below the
// box's own range: OK keeps it, saves and opens the cost results.
void TestFrmDISC::erosionToolsRateIsSaved()
{
    DISC t;
    t.loadStudy();
    t.env.ui.knownForms << QStringLiteral("frmCI");
    QVERIFY(t.open());
    t.typeStudy();
    // Handles frmERO when it opens: types two exchange rates and two years, then presses its OK.
    DriveForm(t.env.ui, QStringLiteral("frmERO"), [](QWidget* ero) {
        const auto box = [ero](const char* name) { return ero->findChild<QLineEdit*>(QString::fromLatin1(name)); };
        typeInto(box("jexEROFX1"), "1.2");
        typeInto(box("jexEROFX2"), "1.0");
        typeInto(box("txtEROYear1"), "2001");
        typeInto(box("txtEROYear2"), "2003");
        ero->findChild<QPushButton*>(QStringLiteral("cmdEROOK"))->click();
        return 1;
    });
    t.cmd("cmdDIAvErRa")->click();
    // After the tool and a fresh activation, the box shows the rate with two decimals.
    t.form->Form_Activate();
    QCOMPARE(t.jex("jexDIAvErRa")->text(), QStringLiteral("-9.54"));
    // Passing through the box keeps the rate.
    enterBox(t.jex("jexDIAvErRa"));
    leaveBox(t.jex("jexDIAvErRa"));
    // The rate lies below the box's own range, yet entering and leaving the box neither complains
    // nor changes it.
    QVERIFY(t.env.ui.messages().isEmpty());
    QCOMPARE(t.jex("jexDIAvErRa")->text(), QStringLiteral("-9.54"));
    t.cmd("cmdDIOK")->click();
    QVERIFY2(t.env.ui.messages().isEmpty(), qPrintable(t.env.ui.messages().join(" | ")));
    // The rate is stored with four decimals, -9.5445, and OK completes to the cost results.
    QCOMPARE(t.ced("CED_AVEROSRATE").toDouble(), -9.5445);
    QVERIFY(t.env.ui.forms().contains(QStringLiteral("frmCI")));
    QVERIFY(t.form->isHidden());
}

// Adjust may give a return above 100 % (loan time 10, erosion 30 %,
// interest 20 %, return 15 %): OK keeps it and saves.
void TestFrmDISC::adjustedReturnAboveHundredIsSaved()
{
    DISC t;
    t.loadStudy();
    t.env.ui.knownForms << QStringLiteral("frmCI");
    QVERIFY(t.open());
    t.typeStudy();
    typeInto(t.box("txtDIAvLoTi"), "10");
    typeInto(t.jex("jexDIAvErRa"), "30");
    typeInto(t.jex("jexDIAdAvInRa"), "20");
    typeInto(t.jex("jexDIAdReCa"), "15");
    QVERIFY(t.env.ui.messages().isEmpty());
    t.cmd("cmdDIAdjust")->click();
    QVERIFY(t.env.ui.messages().isEmpty());
    const double adjusted = t.jex("jexDIAdReCa")->RawValue();
    QVERIFY2(qAbs(adjusted - 101.65) < 0.01, qPrintable(QString::number(adjusted)));
    t.cmd("cmdDIOK")->click();
    QVERIFY2(t.env.ui.messages().isEmpty(), qPrintable(t.env.ui.messages().join(" | ")));
    // The adjusted return above 100 % is stored as computed, within 1e-4.
    QVERIFY(qAbs(t.ced("CED_EXPRETURNADJ").toDouble() - adjusted) < 1e-4);
    QVERIFY(t.env.ui.forms().contains(QStringLiteral("frmCI")));
}

// Enter in a box takes the figure typed there, then runs OK.
void TestFrmDISC::enterInABoxPressesOK()
{
    DISC t;
    t.loadStudy();
    t.env.ui.knownForms << QStringLiteral("frmCI");
    QVERIFY(t.open());
    t.typeStudy();
    QLineEdit* equity = t.box("txtDIEquity");
    enterBox(equity);
    // Selecting everything first makes the typed digits replace the box's content.
    equity->selectAll();
    QTest::keyClicks(equity, "123456");
    // Return takes the typed figure, then runs OK: it is saved, the cost results open and the form
    // hides.
    QTest::keyClick(equity, Qt::Key_Return);
    QVERIFY2(t.env.ui.messages().isEmpty(), qPrintable(t.env.ui.messages().join(" | ")));
    QCOMPARE(t.ced("CED_EQUITY").toDouble(), 123456.0);
    QVERIFY(t.env.ui.forms().contains(QStringLiteral("frmCI")));
    QVERIFY(t.form->isHidden());
}

void TestFrmDISC::negativeCostRefusedOnLeaving()
{
    DISC t;
    t.loadStudy();
    QVERIFY(t.open());
    // A negative advertising cost is refused with a message when the box is left.
    typeInto(t.box("txtDICAdv"), "-100");
    QCOMPARE(t.env.ui.messages(), TestEnv::messageTexts({1195}));
    // A negative figure where one can be (the net financial debt) passes.
    t.env.ui.clear();
    typeInto(t.box("txtDINetFinDebt"), "-100");
    QVERIFY(t.env.ui.messages().isEmpty());
}

// Builds the test executable's main, which runs every private slot in declaration order.
QTEST_MAIN(TestFrmDISC)
#include "tst_frmDISC.moc"
