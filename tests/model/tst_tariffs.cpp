// Tariffs: the golden scenarios T1 to T5 and the rebalancing cases R1 to R3,
// the status gate, the current-tariffs form, the reasons left in gSimError
// and the failures that must store nothing.

#include "GoldenStudy.h"
#include "ScriptedTariffTab.h"
#include "TestEnv.h"

#include "qorSimulation.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorTrans.h"
#include "qorUI.h"

#include <QtTest>

using namespace golden;

namespace {

struct Study {
    TestEnv env;
    ScriptedTariffTab tab;

    Study()
    {
        loadInputs(env);
        loadUnitCosts(env);
        // The tab shows the stored simulation parameters.
        tab.fields = {2, 1000000, 50, 2, 0.05, 0.12};
        qorSimulation::gUSOAnswerYes = true;
        qorSimulation::gSimError.clear();
    }
    ~Study() { qorSimulation::gUSOAnswerYes = true; }

    QList<QVariant> tariffs() const
    {
        QList<QVariant> out;
        for (const QVariantList& r :
             env.rows("SELECT TA_AMOUNT FROM TARIFF WHERE TA_SESID = ? ORDER BY TA_SERVID", {kSession}))
            out << r.first();
        return out;
    }
    QVariant deficit() const
    {
        return env.scalar("SELECT SP_INEFFICIENCY FROM SIMULPARAMETERS WHERE SP_SESID = ?", {kSession});
    }
    // Marks the results so that a run that stores nothing can be told apart.
    void markResults() const
    {
        QVERIFY(env.exec("UPDATE TARIFF SET TA_AMOUNT = 0.5"));
        QVERIFY(env.exec("UPDATE SIMULPARAMETERS SET SP_INEFFICIENCY = 0.25"));
        QVERIFY(env.exec("DELETE FROM tests"));
        QVERIFY(env.exec("INSERT INTO tests (aaa_CI) VALUES (-7)"));
    }
    bool resultsUnchanged() const
    {
        for (const QVariant& t : tariffs())
            if (t.toDouble() != 0.5)
                return false;
        return deficit().toDouble() == 0.25;
    }
    int traceRows() const { return env.count("tests"); }
};

void compareTariffs(const QList<QVariant>& got, const double (&expected)[16])
{
    QCOMPARE(got.size(), 16);
    for (int s = 1; s <= 16; ++s)
        QVERIFY2(at(got[s - 1], 12) == at(expected[s - 1], 12),
                 qPrintable(QStringLiteral("service %1: %2 instead of %3")
                                .arg(s)
                                .arg(at(got[s - 1], 12), at(expected[s - 1], 12))));
}

// The surcharges times traffic of the surcharged services add up to D.
void checkSurchargesAddUpToDeficit()
{
    const auto& v = qorSimulation::gSimValues;
    double total = 0.0;
    for (int s = 1; s <= 16; ++s)
        total += v.Sur[s] * v.Tv[s];
    QVERIFY(v.D > 0);
    QVERIFY(std::fabs(total - v.D) <= 1e-6 * v.D);
}

QString msg(long id)
{
    return qorTrans::GetMessage(id);
}

} // namespace

class TestTariffs : public QObject {
    Q_OBJECT
private slots:
    void costBasedWithoutDeficit();
    void costBasedWithDeficit();
    void costBasedDeficitUsesTheCurrentTariffs();
    void simulation_data();
    void simulation();
    void negativeDeficit_data();
    void negativeDeficit();
    void rebalancing_data();
    void rebalancing();

    void statusGate();
    void failures_data();
    void failures();
    void incompleteCurrentTariffs_data();
    void incompleteCurrentTariffs();
    void currentTariffsFormComputesAgain();
    void currentTariffsFormAnswers_data();
    void currentTariffsFormAnswers();
    void divisionByZeroInTheRebalancing();
    void rebalancingWithoutLines();
    void numbersShownWithTheProgramsSeparators();
    void defaultTabGivesZeros();
};

void TestTariffs::costBasedWithoutDeficit()
{
    // T1: the USO answer NO; the rebalancing that follows finds no negative
    // tariff and stores the same values (R1).
    Study st;
    st.markResults();
    qorSimulation::gUSOAnswerYes = false;
    qorSimulation::gSimError = "stale";
    QVERIFY(qorSimulation::ComputeTariffs("C"));
    QVERIFY(qorSimulation::gSimError.isEmpty());
    compareTariffs(st.tariffs(), kTariffT1);
    QCOMPARE(at(st.deficit(), 2), QStringLiteral("0.00"));
    QCOMPARE(st.traceRows(), 1); // no trace without the deficit step
    QCOMPARE(st.tab.accessDeficits, QStringList{"0.00"});
    QCOMPARE(st.env.ui.mainWindowCalls(), QStringList{"PopulateTariffs"});

    st.markResults();
    QVERIFY(qorSimulation::RebalanceTariffs());
    compareTariffs(st.tariffs(), kTariffT1);
    QCOMPARE(at(st.deficit(), 2), QStringLiteral("0.00"));
    QCOMPARE(st.traceRows(), 1);
    QCOMPARE(st.env.ui.messages(), QStringList{});
    QCOMPARE(st.env.errLogEntries().size(), 0);
}

void TestTariffs::costBasedWithDeficit()
{
    // T2: the default answer YES; the deficit uses the current tariffs of
    // services 1 and 2, and service 1 gets the tab's urban price.
    Study st;
    st.markResults();
    QVERIFY(qorSimulation::ComputeTariffs("C"));
    compareTariffs(st.tariffs(), kTariffT2);
    QCOMPARE(at(st.deficit(), 2), QStringLiteral("3048404.25"));
    QCOMPARE(st.tab.accessDeficits.last(), QStringLiteral("3,048,404.25"));
    checkSurchargesAddUpToDeficit();
    QCOMPARE(st.traceRows(), 16);
    QCOMPARE(at(st.env.scalar("SELECT SUM(aaa_CI) FROM tests"), 8), at(2.68469253, 8)); // the unit costs 1 to 16
    // Service 2's row: unit cost, contribution, tax, subscription shares and surcharge.
    const auto trace = st.env.rows("SELECT aaa_CI, aaa_USO, aaa_FI, aaa_PA, aaa_vd FROM tests ORDER BY rowid");
    QCOMPARE(trace.size(), 16);
    const double service2[5] = {0.15363228, 0.0032322854, 0.0079819896, 0.0369795211, 0.0079216957};
    for (int c = 0; c < 5; ++c)
        QCOMPARE(at(trace[1][c], 10), at(service2[c], 10));
    QCOMPARE(st.env.ui.events.size(), 1); // PopulateTariffs
    QCOMPARE(st.env.errLogEntries().size(), 0);
}

void TestTariffs::costBasedDeficitUsesTheCurrentTariffs()
{
    // Mode "C" with the answer YES and the interurban service in the
    // deficit: the deficit is measured against the current tariffs 0.05 and
    // 0.12, while services 1 and 2 get the prices typed on the tab.
    const double expected[16] = {0.040000000000, 0.100000000000, 0.202982708360, 0.261220069726,
                                 0.225560325079, 0.290051390777, 0.144505129068, 0.144505129068,
                                 0.144505117971, 0.144505195650, 0.157993501185, 0.182056292477,
                                 0.102763960592, 0.121325293627, 0.219479984524, 0.214768992766};
    Study st;
    st.markResults();
    QVERIFY(st.env.exec("UPDATE SIMULPARAMETERS SET SP_IntUrbInDeficit = 1"));
    st.tab.fields.PriUrb = 0.04;
    st.tab.fields.PriInt = 0.10;
    QVERIFY(qorSimulation::ComputeTariffs("C"));
    compareTariffs(st.tariffs(), expected);
    QCOMPARE(at(st.deficit(), 2), QStringLiteral("1324216.12"));
    checkSurchargesAddUpToDeficit();
    QCOMPARE(qorSimulation::gSimValues.Sur[2], 0.0);
    QCOMPARE(st.traceRows(), 16);
    QCOMPARE(st.env.errLogEntries().size(), 0);
}

void TestTariffs::simulation_data()
{
    QTest::addColumn<QVariant>("interurbanInDeficit");
    QTest::addColumn<QString>("expectedDeficit");
    QTest::addColumn<int>("scenario");
    QTest::newRow("T3") << QVariant(0) << "7248404.25" << 3;
    QTest::newRow("T4") << QVariant(1) << "8524216.12" << 4;
    QTest::newRow("T4, check box stored as 2") << QVariant(2) << "8524216.12" << 4;
}

void TestTariffs::simulation()
{
    QFETCH(QVariant, interurbanInDeficit);
    QFETCH(QString, expectedDeficit);
    QFETCH(int, scenario);
    Study st;
    st.markResults();
    QVERIFY(st.env.exec("UPDATE SIMULPARAMETERS SET SP_IntUrbInDeficit = ?", {interurbanInDeficit}));
    st.tab.fields.PriUrb = 0.04;
    st.tab.fields.PriInt = 0.10;
    qorSimulation::gUSOAnswerYes = false; // a simulation always computes the deficit
    QVERIFY(qorSimulation::ComputeTariffs("S"));
    compareTariffs(st.tariffs(), scenario == 3 ? kTariffT3 : kTariffT4);
    QCOMPARE(at(st.deficit(), 2), expectedDeficit);
    checkSurchargesAddUpToDeficit();
    if (scenario == 4)
        QCOMPARE(qorSimulation::gSimValues.Sur[2], 0.0);
    QCOMPARE(st.traceRows(), 16);
}

void TestTariffs::negativeDeficit_data()
{
    QTest::addColumn<bool>("rebalance");
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
}

void TestTariffs::negativeDeficit()
{
    // T5: a simulated urban price above cost gives a negative deficit.
    QFETCH(bool, rebalance);
    Study st;
    st.markResults();
    st.tab.fields.PriUrb = 0.07;
    st.tab.fields.PriInt = 0.10;
    st.env.ui.yesNoAnswers.enqueue(rebalance);
    QCOMPARE(qorSimulation::ComputeTariffs("S"), rebalance);
    QCOMPARE(at(qorSimulation::gSimValues.D, 2), QString(rebalance ? "0.00" : "-5351595.75"));
    QCOMPARE(st.env.ui.questions(), QStringList{msg(1107)});
    QCOMPARE(st.env.ui.events.first().title, qorUI::AppTitle() + " - " + msg(1108));
    QCOMPARE(st.traceRows(), 16); // the trace is written before the question
    if (rebalance) {
        QVERIFY(qorSimulation::gSimError.isEmpty());
        compareTariffs(st.tariffs(), kTariffT1);
        QCOMPARE(at(st.deficit(), 2), QStringLiteral("0.00"));
    } else {
        QCOMPARE(qorSimulation::gSimError, msg(1093));
        QVERIFY(st.resultsUnchanged());
    }
}

void TestTariffs::rebalancing_data()
{
    QTest::addColumn<double>("fare");
    QTest::addColumn<double>("conTax");
    QTest::addColumn<QStringList>("summary"); // its words; "#n" is the text of message n
    QTest::newRow("R2: the rental absorbs it")
        << 12.0 << 50.0 << QStringList{"#1068", "#1113", "CUR", "50.0000", "#1114", "CUR", "9.6535"};
    QTest::newRow("R3: the connection charge too")
        << 2.0 << 4000.0 << QStringList{"#1068", "#1115", "CUR", "2,311.6771"};
}

void TestTariffs::rebalancing()
{
    QFETCH(double, fare);
    QFETCH(double, conTax);
    QFETCH(QStringList, summary);
    Study st;
    for (QString& word : summary)
        if (word.startsWith('#'))
            word = msg(word.mid(1).toLong());
    st.markResults();
    st.tab.fields.Fare = fare;
    st.tab.fields.ConTax = conTax;
    qorSimulation::gSimError = "stale";
    QVERIFY(!qorSimulation::RebalanceTariffs());
    QCOMPARE(qorSimulation::gSimError, summary.join(' '));
    QVERIFY(st.resultsUnchanged());
    QCOMPARE(st.traceRows(), 1);
    QCOMPARE(st.env.ui.events.size(), 0);
    QCOMPARE(st.env.errLogEntries().size(), 0);
    // The five services with a negative cost-oriented tariff.
    QList<int> negative;
    for (int s = 1; s <= 16; ++s)
        if (qorSimulation::gSimValues.P[s] < 0)
            negative << s;
    QCOMPARE(negative, (QList<int>{1, 2, 3, 5, 13}));
}

void TestTariffs::statusGate()
{
    Study st;
    st.markResults();
    qorSession::gStatus = 2;
    qorSimulation::gSimError = "stale";
    QVERIFY(!qorSimulation::ComputeTariffs("S"));
    QVERIFY(!qorSimulation::RebalanceTariffs());
    QCOMPARE(st.env.ui.messages(), (QStringList{msg(1064), msg(1064)}));
    QVERIFY(st.env.ui.messageIcons() == (QList<qorUI::Icon>{qorUI::Icon::None, qorUI::Icon::None}));
    QVERIFY(qorSimulation::gSimError.isEmpty()); // the box said it; nothing more to show
    QVERIFY(st.resultsUnchanged());
    QCOMPARE(st.traceRows(), 1);
    QCOMPARE(st.tab.reads, 2); // the boxes are read before the gate
}

void TestTariffs::failures_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<long>("message");
    QTest::addColumn<bool>("boxInRebalancing"); // the rebalancing shows it at once
    QTest::newRow("no traffic") << "UPDATE TRAFFICVOLUME SET TV_AMOUNT = 0" << 1058L << true;
    QTest::newRow("tax 100 percent") << "UPDATE COSTEVALDATA SET CED_CORPTAXRATE = 100" << 1027L << true;
    QTest::newRow("no unit costs") << "UPDATE UNITCOST SET UC_AMOUNT = 0" << 1026L << true;
    QTest::newRow("no cost of the surcharged services")
        << "UPDATE UNITCOST SET UC_AMOUNT = 0 WHERE UC_SERVID > 1" << 1026L << true;
    QTest::newRow("no cost-evaluation row") << "DELETE FROM COSTEVALDATA" << 1031L << false;
}

void TestTariffs::failures()
{
    QFETCH(QString, change);
    QFETCH(long, message);
    QFETCH(bool, boxInRebalancing);
    Study st;
    st.markResults();
    QVERIFY(st.env.exec(change));
    qorSimulation::gSimError = "stale";
    QVERIFY(!qorSimulation::ComputeTariffs("C"));
    QCOMPARE(qorSimulation::gSimError, msg(message));
    QCOMPARE(st.env.ui.events.size(), 0);
    QVERIFY(st.resultsUnchanged());
    QCOMPARE(st.traceRows(), 1);

    qorSimulation::gSimError = "stale";
    QVERIFY(!qorSimulation::RebalanceTariffs());
    if (boxInRebalancing) {
        QCOMPARE(st.env.ui.messages(), QStringList{msg(message)});
        QVERIFY(qorSimulation::gSimError.isEmpty());
    } else {
        QCOMPARE(st.env.ui.events.size(), 0);
        QCOMPARE(qorSimulation::gSimError, msg(message));
    }
    QVERIFY(st.resultsUnchanged());
    QCOMPARE(st.env.errLogEntries().size(), 0);
}

void TestTariffs::incompleteCurrentTariffs_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("complete");
    QTest::newRow("zero tariff of a service with traffic")
        << "UPDATE TARIFF SET TA_CUR_AMOUNT = 0 WHERE TA_SERVID = 5" << false;
    QTest::newRow("missing tariff row") << "DELETE FROM TARIFF WHERE TA_SERVID = 14" << false;
    QTest::newRow("zero tariff without traffic") << "UPDATE TARIFF SET TA_CUR_AMOUNT = 0 WHERE TA_SERVID = 6; "
                                                    "UPDATE TRAFFICVOLUME SET TV_AMOUNT = 0 WHERE TV_SERVID = 6"
                                                 << true;
    QTest::newRow("transit services need no tariff") << "DELETE FROM TARIFF WHERE TA_SERVID IN (7, 8, 9, 10)" << true;
}

void TestTariffs::incompleteCurrentTariffs()
{
    QFETCH(QString, change);
    QFETCH(bool, complete);
    Study st;
    QVERIFY(st.env.script(change));
    QCOMPARE(qorSimulation::RebalanceT(), complete);
    if (complete)
        return;
    st.markResults();
    QVERIFY(!qorSimulation::ComputeTariffs("C"));
    QCOMPARE(st.env.ui.forms(), QStringList{"frmCurTar"});
    QCOMPARE(st.env.ui.events.first().properties.value("Reload").toBool(), true);
    QCOMPARE(qorSimulation::gSimError, msg(1112));
    QVERIFY(st.resultsUnchanged());

    st.env.ui.clear();
    QVERIFY(!qorSimulation::RebalanceTariffs());
    QCOMPARE(st.env.ui.forms(), QStringList{"frmCurTar"});
    QCOMPARE(st.env.ui.messages(), QStringList{});
    QVERIFY(qorSimulation::gSimError.isEmpty());
    QVERIFY(st.resultsUnchanged());
}

void TestTariffs::currentTariffsFormComputesAgain()
{
    // The form's OK completes the tariffs and computes them, inside the
    // first computation: that is the result, without a complaint about the
    // incomplete tariffs it found first.
    Study st;
    st.markResults();
    QVERIFY(st.env.exec("UPDATE TARIFF SET TA_CUR_AMOUNT = 0 WHERE TA_SERVID = 5"));
    bool inner = false;
    st.env.ui.formHandlers.insert("frmCurTar", [&](const QString&, const QVariantMap&) {
        st.env.exec("UPDATE TARIFF SET TA_CUR_AMOUNT = 0.5 WHERE TA_SERVID = 5");
        inner = qorSimulation::ComputeTariffs("C");
        return 1;
    });
    QVERIFY(qorSimulation::ComputeTariffs("C"));
    QVERIFY(inner);
    QVERIFY(qorSimulation::gSimError.isEmpty());
    QCOMPARE(st.env.ui.forms(), QStringList{"frmCurTar"});
    compareTariffs(st.tariffs(), kTariffT2);
    QCOMPARE(at(st.deficit(), 2), QStringLiteral("3048404.25"));
}

void TestTariffs::currentTariffsFormAnswers_data()
{
    QTest::addColumn<QString>("call");    // "C", "S" or "rebalance"
    QTest::addColumn<bool>("complete");   // the form completes the current tariffs
    QTest::addColumn<int>("result");      // the form's result: 1 OK, 0 cancelled
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("scenario");    // the tariffs stored; 0: none
    QTest::newRow("C, OK completed them") << "C" << true << 1 << true << 2;
    QTest::newRow("C, OK left them incomplete") << "C" << false << 1 << false << 0;
    QTest::newRow("C, cancelled") << "C" << false << 0 << false << 0;
    QTest::newRow("S, OK completed them: the simulation goes on") << "S" << true << 1 << true << 3;
    QTest::newRow("S, cancelled") << "S" << false << 0 << false << 0;
    QTest::newRow("rebalancing, OK completed them: it goes on") << "rebalance" << true << 1 << true << 1;
    QTest::newRow("rebalancing, cancelled") << "rebalance" << false << 0 << false << 0;
}

void TestTariffs::currentTariffsFormAnswers()
{
    QFETCH(QString, call);
    QFETCH(bool, complete);
    QFETCH(int, result);
    QFETCH(bool, ok);
    QFETCH(int, scenario);
    Study st;
    st.markResults();
    QVERIFY(st.env.exec("UPDATE TARIFF SET TA_CUR_AMOUNT = 0 WHERE TA_SERVID = 5"));
    if (call == "S") {
        // The simulated prices, as typed.
        st.tab.fields.PriUrb = 0.04;
        st.tab.fields.PriInt = 0.10;
    }
    int inner = 0;
    st.env.ui.formHandlers.insert("frmCurTar", [&](const QString&, const QVariantMap&) {
        if (complete) {
            // What the form's OK does: the tariffs saved, then computed.
            st.env.exec("UPDATE TARIFF SET TA_CUR_AMOUNT = 0.5 WHERE TA_SERVID = 5");
            ++inner;
            qorSimulation::ComputeTariffs("C");
        }
        return result;
    });
    bool done = false;
    if (call == "rebalance")
        done = qorSimulation::RebalanceTariffs();
    else
        done = qorSimulation::ComputeTariffs(call);
    QCOMPARE(done, ok);
    QCOMPARE(st.env.ui.forms(), QStringList{"frmCurTar"});
    QCOMPARE(inner, complete ? 1 : 0);
    QCOMPARE(st.env.ui.messages(), QStringList{});
    if (ok) {
        QVERIFY(qorSimulation::gSimError.isEmpty());
        if (call != "rebalance")
            QCOMPARE(qorSimulation::gMode, call);
        compareTariffs(st.tariffs(), scenario == 1 ? kTariffT1 : scenario == 2 ? kTariffT2 : kTariffT3);
    } else {
        QCOMPARE(qorSimulation::gSimError, call == "rebalance" ? QString() : msg(1112));
        QVERIFY(st.resultsUnchanged());
    }
}

void TestTariffs::divisionByZeroInTheRebalancing()
{
    // No lines (K1 = K2 = 0) and a tax rate above 100 %: every tariff is
    // negative and the connection charge would be divided by 0.
    Study st;
    st.markResults();
    QVERIFY(st.env.exec("UPDATE COSTEVALDATA SET CED_USEDCAP = 0, CED_CORPTAXRATE = 110"));
    QVERIFY(!qorSimulation::RebalanceTariffs());
    QVERIFY(!qorSimulation::gSimError.isEmpty());
    QVERIFY(!qorSimulation::gSimError.contains("inf"));
    QVERIFY(st.resultsUnchanged());
    const auto log = st.env.errLogEntries();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0][0], QStringLiteral("11"));
    QCOMPARE(log[0][2], QStringLiteral("qorSimulation.RebalanceTariffs()"));

    // A growth rate of -100 % leaves no lines to average over.
    QVERIFY(st.env.exec("UPDATE COSTEVALDATA SET CED_USEDCAP = 700000, CED_CORPTAXRATE = 30, CED_ANNGRRATE = -100"));
    QVERIFY(!qorSimulation::ComputeTariffs("C"));
    QVERIFY(!qorSimulation::gSimError.isEmpty());
    QVERIFY(st.resultsUnchanged());
    QCOMPARE(st.env.errLogEntries().size(), 2);
    QCOMPARE(st.env.errLogEntries()[1][2], QStringLiteral("qorSimulation.ComputeTariffs([string])"));
}

void TestTariffs::rebalancingWithoutLines()
{
    // No lines (K1 = 0): the surplus stays a yearly amount, compared with the
    // rental as it is. A tax rate of 110 % makes every tariff negative; their
    // surplus is 33 673 814.421 a year, which a rental of 10^9 absorbs.
    Study st;
    st.markResults();
    QVERIFY(st.env.exec("UPDATE COSTEVALDATA SET CED_USEDCAP = 0, CED_CORPTAXRATE = 110"));
    st.tab.fields.Fare = 1e9;
    QVERIFY(!qorSimulation::RebalanceTariffs());
    QCOMPARE(qorSimulation::gSimError,
             QStringList({msg(1068), msg(1113), "CUR", "50.0000", msg(1114), "CUR", "966,326,185.5790"}).join(' '));
    QVERIFY(st.resultsUnchanged());
    QCOMPARE(st.env.errLogEntries().size(), 0);
}

void TestTariffs::numbersShownWithTheProgramsSeparators()
{
    // The access deficit and the rebalancing summary are written with the
    // separators the program reads from the user's settings.
    Study st;
    qorModule::gDecimalSep = ",";
    qorModule::gThousandSep = ".";
    QVERIFY(qorSimulation::ComputeTariffs("C"));
    QCOMPARE(st.tab.accessDeficits.last(), QStringLiteral("3.048.404,25"));
    st.tab.fields.ConTax = 4000;
    QVERIFY(!qorSimulation::RebalanceTariffs());
    QVERIFY2(qorSimulation::gSimError.endsWith(" CUR 2.311,6771"), qPrintable(qorSimulation::gSimError));
    QCOMPARE(st.tab.accessDeficits.size(), 2); // nothing shown by the rebalancing that stores nothing
}

void TestTariffs::defaultTabGivesZeros()
{
    // Without a main window the tab's values are 0: the tariffs are the unit
    // costs plus the tax share.
    TestEnv env;
    loadInputs(env);
    loadUnitCosts(env);
    qorSimulation::gUSOAnswerYes = false;
    QVERIFY(qorSimulation::ComputeTariffs("C"));
    const auto& v = qorSimulation::gSimValues;
    QCOMPARE(v.c, 0.0);
    QCOMPARE(v.Rsub, 0.0);
    const double tar1 = env.scalar("SELECT TA_AMOUNT FROM TARIFF WHERE TA_SESID = 2 AND TA_SERVID = 1").toDouble();
    QVERIFY(std::fabs(tar1 - (0.09491934 + 0.0049315495)) < 1e-9);
    qorSimulation::gUSOAnswerYes = true;
}

QTEST_GUILESS_MAIN(TestTariffs)
#include "tst_tariffs.moc"
