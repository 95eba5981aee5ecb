// The normalisation form: the reference service takes the real figure, every
// other service of the method is scaled alike, the equivalent traffic is
// recomputed and both real figures are kept with the session; refusals,
// Cancel and switching the option change nothing.

#include "FieldTyping.h"
#include "TestEnv.h"
#include "TermCheck.h"

#include "frmTAN.h"
#include "qorSession.h"
#include "trafficMessages.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

using Amounts = QMap<int, double>;

// Session 2 with traffic of methods 1 and 2: service s holds 10·s, service 3
// holds `service3` (method 1) and 13 holds `service13`.
void prepare(TestEnv& env, double service3 = 200, double service13 = 50, double normInt = 0, double normNat = 0)
{
    QVERIFY(env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_TRAFFIC, SE_GCC, SE_PERCURB, SE_PERCPROVINCE, "
                     "SE_NORMINT, SE_NORMNAT) VALUES (2, 'Tickets', 1, 1.5, 40, 20, ?, ?)",
                     {normInt, normNat}));
    for (int m = 1; m <= 2; ++m)
        for (int s = 1; s <= 16; ++s) {
            const double a = m == 1 && s == 3 ? service3 : m == 1 && s == 13 ? service13 : 10.0 * s;
            QVERIFY(env.exec("INSERT INTO TRAFFICVOLUME (TV_SESID, TV_METHOD, TV_SERVID, TV_AMOUNT, TV_AMOUNT_EQ) "
                             "VALUES (2, ?, ?, ?, 0)",
                             {m, s, a}));
        }
    qorSession::SetSession(2);
    env.ui.clear();
}

Amounts amounts(const TestEnv& env, int method, const char* column = "TV_AMOUNT")
{
    Amounts out;
    for (const auto& row : env.rows(QStringLiteral("SELECT TV_SERVID, %1 FROM TRAFFICVOLUME WHERE TV_SESID = 2 AND "
                                                   "TV_METHOD = ?")
                                        .arg(QLatin1String(column)),
                                    {method}))
        out.insert(row[0].toInt(), row[1].toDouble());
    return out;
}

QLineEdit* box(frmTAN& form)
{
    return form.findChild<QLineEdit*>("txtTANRealTraffic");
}

QRadioButton* option(frmTAN& form, int index)
{
    return qobject_cast<QRadioButton*>(qorForms::Control(&form, "optTANReal", index));
}

void ok(frmTAN& form)
{
    QTest::mouseClick(form.findChild<QPushButton*>("cmdTANOK"), Qt::LeftButton);
}

void open(frmTAN& form, const QString& mode)
{
    form.setMode(mode);
    form.show();
}

} // namespace

class TestNormalisation : public QObject {
    Q_OBJECT
private slots:
    // Counted service 3 = 200, real international 1000: service 3 becomes
    // 1000 and every other service of the method is multiplied by 5.
    void international()
    {
        TestEnv env;
        prepare(env);
        const Amounts before = amounts(env, 1);
        const Amounts method2 = amounts(env, 2);
        frmTAN form;
        open(form, "1");
        box(form)->setText("1000");
        ok(form);
        QVERIFY(form.Normalised());
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(!form.isVisible());
        const Amounts after = amounts(env, 1);
        for (int s = 1; s <= 16; ++s)
            QCOMPARE(after.value(s), s == 3 ? 1000.0 : 5 * before.value(s));
        QCOMPARE(amounts(env, 2), method2);
        // The equivalent traffic follows the new amounts (service 7 is its
        // own, service 2 scaled by the coefficient 1.5).
        const Amounts eq = amounts(env, 1, "TV_AMOUNT_EQ");
        QCOMPARE(eq.value(7), after.value(7));
        QCOMPARE(eq.value(2), after.value(2) * 1.5);
        QCOMPARE(env.scalar("SELECT SE_NORMINT FROM T_SESSION WHERE SE_ID = 2").toDouble(), 1000.0);
        QCOMPARE(env.ui.messages(), QStringList());
        TALVEN_VERIFY_FORM_TERMS(&form);
    }

    // Enter in the figure's box takes it and runs OK.
    void enterInTheBoxPressesOK()
    {
        TestEnv env;
        prepare(env);
        frmTAN form;
        open(form, "1");
        enterBox(box(form));
        box(form)->selectAll();
        QTest::keyClicks(box(form), "1000");
        QTest::keyClick(box(form), Qt::Key_Return);
        QVERIFY(form.Normalised());
        QVERIFY(!form.isVisible());
        QCOMPARE(amounts(env, 1).value(3), 1000.0);
        QCOMPARE(env.scalar("SELECT SE_NORMINT FROM T_SESSION WHERE SE_ID = 2").toDouble(), 1000.0);
        QCOMPARE(env.ui.messages(), QStringList());
    }

    // The international option with 0 falls back to the national figure
    // and service 13.
    void nationalFallback()
    {
        TestEnv env;
        prepare(env, 200, 50, 0, 500);
        const Amounts before = amounts(env, 1);
        frmTAN form;
        open(form, "1");
        QCOMPARE(box(form)->text(), QStringLiteral("0"));
        ok(form);
        QVERIFY(form.Normalised());
        const Amounts after = amounts(env, 1);
        for (int s = 1; s <= 16; ++s)
            QCOMPARE(after.value(s), s == 13 ? 500.0 : 10 * before.value(s));
        QCOMPARE(env.scalar("SELECT SE_NORMNAT FROM T_SESSION WHERE SE_ID = 2").toDouble(), 500.0);
    }

    void refused_data()
    {
        QTest::addColumn<double>("service3");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("deleteReference");
        QTest::addColumn<int>("message");
        QTest::newRow("both figures 0") << 200.0 << "0" << false << int(trafficMsg::kNoRealTraffic);
        QTest::newRow("no reference row") << 200.0 << "1000" << true << int(trafficMsg::kNoReferenceRow);
        QTest::newRow("reference counted 0") << 0.0 << "1000" << false << int(trafficMsg::kReferenceZero);
    }

    // Each refusal: its message, nothing changed, the form stays open.
    void refused()
    {
        QFETCH(double, service3);
        QFETCH(QString, typed);
        QFETCH(bool, deleteReference);
        QFETCH(int, message);
        TestEnv env;
        prepare(env, service3);
        if (deleteReference)
            QVERIFY(env.exec("DELETE FROM TRAFFICVOLUME WHERE TV_SERVID = 3"));
        const auto before = env.rows("SELECT * FROM TRAFFICVOLUME ORDER BY TV_METHOD, TV_SERVID");
        frmTAN form;
        open(form, "1");
        box(form)->setText(typed);
        ok(form);
        QCOMPARE(env.ui.messages(), TestEnv::messageTexts({message}));
        QCOMPARE(env.rows("SELECT * FROM TRAFFICVOLUME ORDER BY TV_METHOD, TV_SERVID"), before);
        QVERIFY(!form.Normalised());
        QVERIFY(form.isVisible());
        QCOMPARE(env.scalar("SELECT SE_NORMINT FROM T_SESSION WHERE SE_ID = 2").toDouble(), 0.0);
    }

    // One box for two figures: switching keeps both, and OK keeps both with
    // the session; Cancel changes nothing.
    void switchingAndCancel()
    {
        TestEnv env;
        prepare(env, 200, 50, 1234, 0);
        const auto before = env.rows("SELECT * FROM TRAFFICVOLUME ORDER BY TV_METHOD, TV_SERVID");
        frmTAN form;
        open(form, "1");
        QCOMPARE(box(form)->text(), QStringLiteral("1,234"));
        box(form)->setText("2000");
        option(form, 1)->click();
        QCOMPARE(box(form)->text(), QStringLiteral("0"));
        box(form)->setText("700");
        option(form, 0)->click();
        QCOMPARE(box(form)->text(), QStringLiteral("2,000"));
        // Clicking the chosen option again swaps nothing.
        option(form, 0)->click();
        QCOMPARE(box(form)->text(), QStringLiteral("2,000"));
        option(form, 1)->click();
        QCOMPARE(box(form)->text(), QStringLiteral("700"));
        QTest::mouseClick(form.findChild<QPushButton*>("cmdTANCancel"), Qt::LeftButton);
        QVERIFY(!form.Normalised());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(env.rows("SELECT * FROM TRAFFICVOLUME ORDER BY TV_METHOD, TV_SERVID"), before);
        QCOMPARE(env.scalar("SELECT SE_NORMINT FROM T_SESSION WHERE SE_ID = 2").toDouble(), 1234.0);

        // Shown again: the session's figures; typed and confirmed: both kept.
        open(form, "1");
        QCOMPARE(box(form)->text(), QStringLiteral("0")); // the national option is still chosen
        box(form)->setText("700");
        option(form, 0)->click();
        box(form)->setText("2000");
        ok(form);
        QVERIFY(form.Normalised());
        QCOMPARE(env.rows("SELECT SE_NORMINT, SE_NORMNAT FROM T_SESSION WHERE SE_ID = 2"),
                 (QList<QVariantList>{{2000.0, 700.0}}));
        // Normalising again with the same figure changes nothing.
        const Amounts once = amounts(env, 1);
        open(form, "1");
        ok(form);
        QCOMPARE(amounts(env, 1), once);
    }

    // Method 2 is normalised on its own rows; the factor keeps seven
    // significant digits.
    void methodTwoInSinglePrecision()
    {
        TestEnv env;
        prepare(env);
        const Amounts method1 = amounts(env, 1);
        const Amounts before = amounts(env, 2);
        frmTAN form;
        open(form, "2");
        box(form)->setText("10000");
        ok(form);
        QVERIFY(form.Normalised());
        QCOMPARE(amounts(env, 1), method1);
        const Amounts after = amounts(env, 2);
        const double factor = QString::number(double(10000.0f / 30.0f), 'g', 7).toDouble();
        QCOMPARE(factor, 333.3333);
        for (int s = 1; s <= 16; ++s)
            QCOMPARE(after.value(s), s == 3 ? 10000.0 : factor * before.value(s));
    }

    // A figure a single cannot hold exactly: the session keeps the same
    // seven-digit value the reference service received, not the single's
    // binary value (1234567936).
    void unrepresentableFigure_data()
    {
        QTest::addColumn<int>("optionIndex");
        QTest::addColumn<int>("service");
        QTest::addColumn<QString>("column");
        QTest::newRow("international") << 0 << 3 << "SE_NORMINT";
        QTest::newRow("national") << 1 << 13 << "SE_NORMNAT";
    }
    void unrepresentableFigure()
    {
        QFETCH(int, optionIndex);
        QFETCH(int, service);
        QFETCH(QString, column);
        TestEnv env;
        prepare(env);
        frmTAN form;
        open(form, "1");
        option(form, optionIndex)->click();
        box(form)->setText("1234567890");
        ok(form);
        QVERIFY(form.Normalised());
        QCOMPARE(amounts(env, 1).value(service), 1234568000.0);
        QCOMPARE(env.scalar(QStringLiteral("SELECT %1 FROM T_SESSION WHERE SE_ID = 2").arg(column)).toDouble(),
                 1234568000.0);
        // Shown again: the figure the session holds, not the single's
        // binary value; switching to the other figure and back keeps it.
        open(form, "1");
        QCOMPARE(box(form)->text(), QStringLiteral("1,234,568,000"));
        option(form, 1 - optionIndex)->click();
        QCOMPARE(box(form)->text(), QStringLiteral("0"));
        option(form, optionIndex)->click();
        QCOMPARE(box(form)->text(), QStringLiteral("1,234,568,000"));
        // A figure typed and not yet confirmed is shown as typed.
        box(form)->setText("987654321");
        option(form, 1 - optionIndex)->click();
        option(form, optionIndex)->click();
        QCOMPARE(box(form)->text(), QStringLiteral("987,654,321"));
        QTest::mouseClick(form.findChild<QPushButton*>("cmdTANCancel"), Qt::LeftButton);
    }

    // Neither "1" nor "2": refused, nothing changed.
    void otherMode()
    {
        TestEnv env;
        prepare(env);
        const auto before = env.rows("SELECT * FROM TRAFFICVOLUME ORDER BY TV_METHOD, TV_SERVID");
        frmTAN form;
        open(form, "3");
        box(form)->setText("1000");
        ok(form);
        QVERIFY(!form.Normalised());
        QCOMPARE(env.rows("SELECT * FROM TRAFFICVOLUME ORDER BY TV_METHOD, TV_SERVID"), before);
        QVERIFY(env.errLogEntries().size() >= 1);
    }

    // A failure on the way (the session's figures refused) undoes the
    // scaling as well.
    void wholeOrNothing()
    {
        TestEnv env;
        prepare(env);
        QVERIFY(env.exec("CREATE TRIGGER refuse BEFORE UPDATE OF SE_NORMINT ON T_SESSION "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        const auto before = env.rows("SELECT * FROM TRAFFICVOLUME ORDER BY TV_METHOD, TV_SERVID");
        frmTAN form;
        open(form, "1");
        box(form)->setText("1000");
        ok(form);
        QVERIFY(!form.Normalised());
        QCOMPARE(env.rows("SELECT * FROM TRAFFICVOLUME ORDER BY TV_METHOD, TV_SERVID"), before);
        QCOMPARE(env.scalar("SELECT SE_NORMINT FROM T_SESSION WHERE SE_ID = 2").toDouble(), 0.0);
        QVERIFY(form.isVisible());
    }
};

QTEST_MAIN(TestNormalisation)
#include "tst_normalisation.moc"
