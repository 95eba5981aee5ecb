// The analytical accountancy's asset checks: the amortisation of the
// international switch (element 2) and of the national transmission
// (element 3) against the session's traffic, called directly and raised by
// the change of an amortisation box.

#include "EntryFormTesting.h"
#include "FormDriver.h"
#include "ShellFixture.h"
#include "TermCheck.h"
#include "TestEnv.h"

#include "costForms.h"
#include "frmAA.h"
#include "qorFieldBoxes.h"
#include "qorMessages.h"
#include "qorSession.h"
#include "qorUI.h"

#include <QSignalBlocker>
#include <QtTest>

namespace {

constexpr int kSession = 7;

// Traffic of the session's method (0): service 9 is both international and
// long distance. Rows of other services and of another method never count.
void loadTraffic(const TestEnv& env, bool withTraffic)
{
    for (int s : {1, 11, 13, 14})
        QVERIFY(env.exec("INSERT INTO TRAFFICVOLUME (TV_SESID,TV_METHOD,TV_SERVID,TV_AMOUNT) VALUES (?,0,?,5000)",
                         {kSession, s}));
    QVERIFY(
        env.exec("INSERT INTO TRAFFICVOLUME (TV_SESID,TV_METHOD,TV_SERVID,TV_AMOUNT) VALUES (?,1,9,5000)", {kSession}));
    if (withTraffic)
        QVERIFY(env.exec("INSERT INTO TRAFFICVOLUME (TV_SESID,TV_METHOD,TV_SERVID,TV_AMOUNT) VALUES (?,0,9,1200)",
                         {kSession}));
}

void makeSession()
{
    qorSession::gSessionID = kSession;
    qorSession::gTrafficMethod = 0;
    qorSession::gAccountancy = 1;
}

// The state of a dependent box: text, enabled, yellow.
QString state(const QLineEdit* box)
{
    return QStringLiteral("%1|%2|%3")
        .arg(box->text(), box->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"),
             qorFields::IsLockColour(box) ? QStringLiteral("yellow") : QStringLiteral("white"));
}

// Box texts set without raising the change check.
void setQuietly(QLineEdit* box, const QString& text)
{
    const QSignalBlocker block(box);
    box->setText(text);
}

} // namespace

class tst_frmAAchecks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        OfferCostForms();
        RegisterOffered();
    }

    void cleanup() { qorForms::Unload(QStringLiteral("frmAA")); }

    void checkAssets_data()
    {
        QTest::addColumn<int>("element");
        QTest::addColumn<QVariant>("stored"); // AE_AMORT; invalid: no row
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("traffic");
        QTest::addColumn<int>("answer"); // -1: no question expected; 0 No; 1 Yes
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("boxAfter");
        QTest::addColumn<QString>("dependents"); // "locked", "free" or "as before"

        const QVariant none;
        // Element 2: the international switch.
        QTest::newRow("2 no row, 0, no traffic") << 2 << none << "0" << false << -1 << true << "0"
                                                 << "as before";
        QTest::newRow("2 no row, 0, traffic, Yes") << 2 << none << "0" << true << 1 << false << "0"
                                                   << "as before";
        QTest::newRow("2 no row, 0, traffic, No") << 2 << none << "0" << true << 0 << false << "0"
                                                  << "as before";
        QTest::newRow("2 no row, amount, traffic") << 2 << none << "500" << true << -1 << true << "500"
                                                   << "as before";
        QTest::newRow("2 row, 0, traffic, No") << 2 << QVariant(700.0) << "0" << true << 0 << false << "700"
                                               << "as before";
        QTest::newRow("2 row, 0, traffic, Yes") << 2 << QVariant(700.0) << "0" << true << 1 << false << "700"
                                                << "as before";
        QTest::newRow("2 row of 0, 0, traffic, No") << 2 << QVariant(0.0) << "0" << true << 0 << false << "0"
                                                    << "as before";
        QTest::newRow("2 row, 0, no traffic") << 2 << QVariant(700.0) << "0" << false << -1 << true << "0"
                                              << "locked";
        QTest::newRow("2 row, amount, traffic") << 2 << QVariant(700.0) << "900" << true << -1 << true << "900"
                                                << "free";
        QTest::newRow("2 row, amount, no traffic") << 2 << QVariant(700.0) << "1,900" << false << -1 << true << "1,900"
                                                   << "free";
        QTest::newRow("2 row, empty, no traffic") << 2 << QVariant(700.0) << "" << false << -1 << true << ""
                                                  << "locked";
        // Element 3: the national transmission.
        QTest::newRow("3 no row, 0, no traffic") << 3 << none << "0" << false << -1 << true << "0"
                                                 << "as before";
        QTest::newRow("3 no row, 0, traffic, Yes") << 3 << none << "0" << true << 1 << false << "0"
                                                   << "as before";
        QTest::newRow("3 no row, amount, traffic") << 3 << none << "10" << true << -1 << true << "10"
                                                   << "as before";
        QTest::newRow("3 row, 0, traffic, No") << 3 << QVariant(400.5) << "0" << true << 0 << false << "400.5"
                                               << "as before";
        QTest::newRow("3 row, 0, traffic, Yes") << 3 << QVariant(400.0) << "0" << true << 1 << false << "400"
                                                << "as before";
        QTest::newRow("3 row, 0, no traffic") << 3 << QVariant(400.0) << "0" << false << -1 << true << "0"
                                              << "locked";
        QTest::newRow("3 row, amount, traffic") << 3 << QVariant(400.0) << "250" << true << -1 << true << "250"
                                                << "free";
        // Other elements check nothing.
        QTest::newRow("1") << 1 << QVariant(0.0) << "123" << true << -1 << false << "123"
                           << "as before";
        QTest::newRow("4") << 4 << QVariant(0.0) << "0" << true << -1 << false << "0"
                           << "as before";
    }

    void checkAssets()
    {
        QFETCH(int, element);
        QFETCH(QVariant, stored);
        QFETCH(QString, box);
        QFETCH(bool, traffic);
        QFETCH(int, answer);
        QFETCH(bool, result);
        QFETCH(QString, boxAfter);
        QFETCH(QString, dependents);

        TestEnv env;
        makeSession();
        loadTraffic(env, traffic);
        if (stored.isValid())
            QVERIFY(env.exec("INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_AMORT) VALUES (?,1,?,?)",
                             {kSession, element, stored}));
        // The same element stored for the general accountancy never counts.
        QVERIFY(env.exec("INSERT OR IGNORE INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_AMORT) VALUES (?,2,?,99)",
                         {kSession, element}));

        auto* f = entryTesting::show<frmAA>(QStringLiteral("frmAA"), {{QStringLiteral("Reload"), false}});
        QVERIFY(f);
        // Every dependent box starts filled, locked and yellow; what a check
        // changes shows against that.
        const QList<QLineEdit*> deps2 = {f->txtAAAmm(1), f->txtAAMaint(1), f->txtAAMaint(2)};
        const QList<QLineEdit*> deps3 = {f->txtAAMaint(3)};
        for (QLineEdit* d : deps2 + deps3) {
            setQuietly(d, QStringLiteral("123"));
            d->setEnabled(false);
            qorFields::SetLockColour(d, true);
        }
        QLineEdit* amm = f->txtAAAmm(element);
        setQuietly(amm, box);
        if (answer >= 0)
            env.ui.yesNoAnswers.enqueue(answer == 1);

        QCOMPARE(f->CheckAssetsAA(element), result);

        const long message = element == 2 ? qorMsg::kNoInternationalAssets : qorMsg::kNoNationalTransmissionAssets;
        QCOMPARE(env.ui.questions(), answer >= 0 ? TestEnv::messageTexts({int(message)}) : QStringList());
        if (answer >= 0)
            QCOMPARE(env.ui.events.first().title, qorUI::AppTitle());
        QCOMPARE(f->isVisible(), answer != 1);
        QCOMPARE(env.ui.mainWindowCalls(),
                 answer == 1 ? QStringList{QStringLiteral("Return_to_traffic")} : QStringList());
        QCOMPARE(env.ui.messages(), QStringList());
        if (element == 2 || element == 3) {
            QCOMPARE(amm->text(), boxAfter);
            QVERIFY(amm->isEnabled());
        }
        const QString before = QStringLiteral("123|off|yellow");
        const QString expected = dependents == QLatin1String("locked") ? QStringLiteral("0|off|yellow")
                                 : dependents == QLatin1String("free") ? QStringLiteral("123|on|white")
                                                                       : before;
        for (QLineEdit* d : deps2)
            QCOMPARE(state(d), element == 2 ? expected : before);
        for (QLineEdit* d : deps3)
            QCOMPARE(state(d), element == 3 ? expected : before);
    }

    void trafficSums()
    {
        TestEnv env;
        makeSession();
        frmAA form;
        QCOMPARE(form.IsInternationalTraffic(), 0.0);
        QCOMPARE(form.IsLongDistanceTraffic(), 0.0);
        loadTraffic(env, false);
        QCOMPARE(form.IsInternationalTraffic(), 0.0);
        QCOMPARE(form.IsLongDistanceTraffic(), 0.0);
        // International 3 to 10, 15, 16; long distance 2, 5, 6, 8 to 10, 12.
        for (int s : {2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 15, 16})
            QVERIFY(env.exec("INSERT INTO TRAFFICVOLUME (TV_SESID,TV_METHOD,TV_SERVID,TV_AMOUNT) VALUES (?,0,?,?)",
                             {kSession, s, double(s)}));
        QCOMPARE(form.IsInternationalTraffic(), 3.0 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 15 + 16);
        QCOMPARE(form.IsLongDistanceTraffic(), 2.0 + 5 + 6 + 8 + 9 + 10 + 12);
    }

    void typingChecksOnlyNumbers()
    {
        TestEnv env;
        makeSession();
        loadTraffic(env, true);
        // Loading puts 0 into both boxes over traffic and no stored rows:
        // nobody typed them, nothing is asked.
        auto* f = entryTesting::show<frmAA>(QStringLiteral("frmAA"), {{QStringLiteral("Reload"), true}});
        QVERIFY(f);
        QCOMPARE(env.ui.count("AskYesNo"), 0);
        QVERIFY(f->isVisible());
        // No row yet: a first amount typed against existing traffic asks
        // nothing, whatever its digits.
        typeInto(f->txtAAAmm(2), QStringLiteral("1050"));
        typeInto(f->txtAAAmm(3), QStringLiteral("20"));
        QCOMPARE(env.ui.count("AskYesNo"), 0);
        // Text that is no number runs no check.
        typeInto(f->txtAAAmm(2), QStringLiteral("-"));
        f->txtAAAmm(2)->setText(QString());
        QCOMPARE(env.ui.count("AskYesNo"), 0);
        // A 0 typed with traffic and no stored row: asked once.
        env.ui.yesNoAnswers.enqueue(false);
        typeInto(f->txtAAAmm(2), QStringLiteral("0"));
        QCOMPARE(env.ui.questions(), TestEnv::messageTexts({qorMsg::kNoInternationalAssets}));
    }

    void restoreChecksOnce()
    {
        TestEnv env;
        makeSession();
        loadTraffic(env, true);
        QVERIFY(env.exec("INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_AMORT) VALUES (?,1,2,5000)",
                         {kSession}));
        QVERIFY(
            env.exec("INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_AMORT) VALUES (?,1,3,300)", {kSession}));
        auto* f = entryTesting::show<frmAA>(QStringLiteral("frmAA"), {{QStringLiteral("Reload"), true}});
        QVERIFY(f);
        QCOMPARE(f->txtAAAmm(2)->text(), QStringLiteral("5,000"));
        QCOMPARE(env.ui.count("AskYesNo"), 0);
        env.ui.yesNoAnswers.enqueue(false);
        typeInto(f->txtAAAmm(2), QStringLiteral("0"));
        // The stored value put back raises the change again; that change is
        // not checked a second time.
        QCOMPARE(env.ui.count("AskYesNo"), 1);
        // Put back as a plain number, shown grouped once the box is left.
        QCOMPARE(f->txtAAAmm(2)->text(), QStringLiteral("5,000"));
        QVERIFY(f->isVisible());
    }

    void unlockLeavesForcedZero()
    {
        TestEnv env;
        makeSession();
        loadTraffic(env, false);
        QVERIFY(
            env.exec("INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_AMORT,AE_MARUCST) VALUES (?,1,2,0,80)",
                     {kSession}));
        QVERIFY(
            env.exec("INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_AMORT,AE_MARUCST) VALUES (?,1,1,30,40)",
                     {kSession}));
        auto* f = entryTesting::show<frmAA>(QStringLiteral("frmAA"), {{QStringLiteral("Reload"), true}});
        QVERIFY(f);
        // Loading element 2's 0 locked element 1's boxes and its own maintenance.
        QCOMPARE(state(f->txtAAAmm(1)), QStringLiteral("0|off|yellow"));
        QCOMPARE(state(f->txtAAMaint(2)), QStringLiteral("0|off|yellow"));
        typeInto(f->txtAAAmm(2), QStringLiteral("15"));
        QCOMPARE(state(f->txtAAAmm(1)), QStringLiteral("0|on|white"));
        QCOMPARE(state(f->txtAAMaint(1)), QStringLiteral("0|on|white"));
        QCOMPARE(state(f->txtAAMaint(2)), QStringLiteral("0|on|white"));
        QCOMPARE(env.ui.count("AskYesNo"), 0);
    }

    void lockFollowsTheLoadedSession()
    {
        TestEnv env;
        makeSession();
        // Session 7: element 2 stored with no amortisation, no traffic: its
        // dependent boxes lock. Session 8: nothing stored yet.
        QVERIFY(
            env.exec("INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_AMORT) VALUES (?,1,2,0)", {kSession}));
        auto* f = entryTesting::show<frmAA>(QStringLiteral("frmAA"), {{QStringLiteral("Reload"), true}});
        QVERIFY(f);
        QCOMPARE(state(f->txtAAAmm(1)), QStringLiteral("0|off|yellow"));
        QCOMPARE(state(f->txtAAMaint(2)), QStringLiteral("0|off|yellow"));
        f->hide();

        // Opening session 8 loads the same texts, yet its boxes are free.
        qorSession::gSessionID = kSession + 1;
        QVERIFY(qorForms::Show(QStringLiteral("frmAA"), QString(), false, {{QStringLiteral("Reload"), true}}) >= 0);
        for (QLineEdit* d : {f->txtAAAmm(1), f->txtAAMaint(1), f->txtAAMaint(2), f->txtAAMaint(3)})
            QCOMPARE(state(d), QStringLiteral("0|on|white"));
        f->hide();

        // And back to session 7: locked again, though no text changed.
        qorSession::gSessionID = kSession;
        QVERIFY(qorForms::Show(QStringLiteral("frmAA"), QString(), false, {{QStringLiteral("Reload"), true}}) >= 0);
        QCOMPARE(state(f->txtAAAmm(1)), QStringLiteral("0|off|yellow"));
        QCOMPARE(state(f->txtAAMaint(1)), QStringLiteral("0|off|yellow"));
        QCOMPARE(state(f->txtAAMaint(2)), QStringLiteral("0|off|yellow"));
        QCOMPARE(env.ui.count("AskYesNo"), 0);
    }

    // Loading never questions the analyst, whatever is stored and whatever
    // the traffic; the dependent boxes follow what was loaded.
    void loadingNeverAsks_data()
    {
        QTest::addColumn<QVariant>("stored2"); // AE_AMORT of elements 2; invalid: no row
        QTest::addColumn<QVariant>("stored3");
        QTest::addColumn<bool>("traffic");
        QTest::addColumn<QString>("deps2"); // the state of txtAAMaint(2) once loaded
        QTest::addColumn<QString>("deps3"); // of txtAAMaint(3)
        const QVariant none;
        QTest::newRow("new session, traffic") << none << none << true << "0|on|white"
                                              << "0|on|white";
        QTest::newRow("stored zeros, traffic") << QVariant(0.0) << QVariant(0.0) << true << "0|on|white"
                                               << "0|on|white";
        QTest::newRow("stored 0 and amount, traffic") << QVariant(10.0) << QVariant(0.0) << true << "0|on|white"
                                                      << "0|on|white";
        QTest::newRow("stored zeros, no traffic") << QVariant(0.0) << QVariant(0.0) << false << "0|off|yellow"
                                                  << "0|off|yellow";
        QTest::newRow("stored amounts, no traffic") << QVariant(10.0) << QVariant(20.0) << false << "0|on|white"
                                                    << "0|on|white";
    }

    void loadingNeverAsks()
    {
        QFETCH(QVariant, stored2);
        QFETCH(QVariant, stored3);
        QFETCH(bool, traffic);
        QFETCH(QString, deps2);
        QFETCH(QString, deps3);
        TestEnv env;
        makeSession();
        loadTraffic(env, traffic);
        if (stored2.isValid())
            QVERIFY(env.exec("INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_AMORT) VALUES (?,1,2,?)",
                             {kSession, stored2}));
        if (stored3.isValid())
            QVERIFY(env.exec("INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_AMORT) VALUES (?,1,3,?)",
                             {kSession, stored3}));
        // A Yes, were anything asked, would take the analyst away.
        env.ui.yesNoAnswers << true << true;
        auto* f = entryTesting::show<frmAA>(QStringLiteral("frmAA"), {{QStringLiteral("Reload"), true}});
        QVERIFY(f);
        QCoreApplication::processEvents();
        QCOMPARE(env.ui.count("AskYesNo"), 0);
        QCOMPARE(env.ui.mainWindowCalls(), QStringList());
        QVERIFY(f->isVisible());
        QCOMPARE(f->txtAAAmm(2)->text(), stored2.isValid() ? QString::number(stored2.toInt()) : QStringLiteral("0"));
        QCOMPARE(state(f->txtAAMaint(2)), deps2);
        QCOMPARE(state(f->txtAAMaint(3)), deps3);
        QVERIFY(env.errLogEntries().isEmpty());
    }

    // The first Compute of a new analytical session with traffic, from the
    // main window: the form shows with nothing asked; the analyst's own 0 in
    // an asset box is still questioned, and so is OK over the loaded 0.
    void computeOnANewSessionAsksNothing()
    {
        ShellFixture shell;
        shell.addSession(kSession, QStringLiteral("Analytical study"), QVariant(), 1);
        QVERIFY(shell.env.exec("UPDATE T_SESSION SET SE_ACCOUNTANCY = 1 WHERE SE_ID = ?", {kSession}));
        loadTraffic(shell.env, true);
        qorSession::SetSession(kSession);
        QCOMPARE(qorSession::gAccountancy, 1);
        shell.main->AccChange(1);
        shell.env.ui.yesNoAnswers << true << true;

        // What the analyst met, step by step: the questions asked when the
        // form showed, after typing the 0, and after OK.
        QList<QStringList> asked;
        bool shownWhenDriven = false;
        bool stillShownAfterOk = false;
        DriveForm(shell.env.ui, QStringLiteral("frmAA"), [&](QWidget* w) {
            auto* f = qobject_cast<frmAA*>(w);
            shownWhenDriven = f && f->isVisible() && f->txtAAAmm(2)->text() == QLatin1String("0");
            if (!f)
                return 0;
            asked << shell.env.ui.questions();
            // The analyst's own 0 over the international traffic: asked; No.
            shell.env.ui.yesNoAnswers.clear();
            shell.env.ui.yesNoAnswers.enqueue(false);
            typeInto(f->txtAAAmm(2), QStringLiteral("0"));
            asked << shell.env.ui.questions();
            // OK over the 0 of element 2: asked again; No keeps the form.
            shell.env.ui.yesNoAnswers.clear();
            shell.env.ui.yesNoAnswers.enqueue(false);
            QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("cmdAAOK")), Qt::LeftButton);
            asked << shell.env.ui.questions();
            stillShownAfterOk = f->isVisible();
            f->hide();
            return 0;
        });
        QTest::mouseClick(shell.main->findChild<QPushButton*>(QStringLiteral("cmdCECom")), Qt::LeftButton);
        QVERIFY(shownWhenDriven);
        const QString q1102 = qorTrans::GetMessage(qorMsg::kNoInternationalAssets);
        QCOMPARE(asked, (QList<QStringList>{{}, {q1102}, {q1102, q1102}}));
        QVERIFY(stillShownAfterOk);
        QCOMPARE(shell.env.ui.forms(), QStringList{QStringLiteral("frmAA")});
        QCOMPARE(shell.env.count("ACCELEMENTS"), 0);
    }

    void okChecksZeroAmortisation()
    {
        TestEnv env;
        makeSession();
        loadTraffic(env, true);
        QVERIFY(env.exec("INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_AMORT) VALUES (?,1,2,5000)",
                         {kSession}));
        QVERIFY(
            env.exec("INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_AMORT) VALUES (?,1,3,300)", {kSession}));
        env.ui.knownForms << QStringLiteral("frmDISC");
        auto* f = entryTesting::show<frmAA>(QStringLiteral("frmAA"), {{QStringLiteral("Reload"), true}});
        QVERIFY(f);
        // Emptied box 2 counts as 0 on OK: asked, No keeps the form open with
        // the stored figure back and nothing saved.
        setQuietly(f->txtAAAmm(2), QString());
        env.ui.yesNoAnswers.enqueue(false);
        f->cmdAAOK_Click();
        QCOMPARE(env.ui.questions(), TestEnv::messageTexts({qorMsg::kNoInternationalAssets}));
        QCOMPARE(f->txtAAAmm(2)->text(), QStringLiteral("5000"));
        QVERIFY(f->isVisible());
        QCOMPARE(env.count("NETWDISTRIB"), 0);
        QCOMPARE(env.ui.forms(), QStringList());
        // A second OK passes the check with the stored figure back.
        env.ui.clear();
        f->cmdAAOK_Click();
        QCOMPARE(env.ui.count("AskYesNo"), 0);
        QCOMPARE(env.ui.forms(), QStringList{QStringLiteral("frmDISC")});
        QCOMPARE(env.count("NETWDISTRIB", "ND_SESID = 7"), 6);
        TALVEN_VERIFY_FORM_TERMS(f);
    }
};

QTEST_MAIN(tst_frmAAchecks)
#include "tst_frmAAchecks.moc"
