// The Erlang traffic matrix: the sixteen volumes it derives (the worked
// example and the cases the rules single out), and the form: its row, its
// volumes of method 2, the normalisation it opens and what a refusal keeps.

#include "TestEnv.h"
#include "TermCheck.h"

#include "cConn.h"
#include "frmERL.h"
#include "jexTxtDbl.h"
#include "qorDatabase.h"
#include "qorSession.h"
#include "qorTraffic.h"
#include "qorTransForms.h"
#include "trafficMessages.h"
#include "qorMessages.h"

#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QtTest>

using namespace qorTraffic;

namespace {

using Volumes = QList<double>; // services 1 to 16

// The reading notes' example: INTIN 100, INTOUT 80, INTTRANSIT 10, SSREGIN 20,
// SSREGOUT 30, CAPOV 500, REGOV 400, CAP2REGOV 60, REG2CAPOV 50, OLO2INT 5,
// INT2OLO 4, OLOINICX 40, OLOOUTICX 35, PINTCAP 60, PTTINT 50, PTD2INT 25,
// PTNATIN2CAP 30, PNAT2NAT 10, PCAPINPROV 20 (in index order below).
ErlangInputs example()
{
    ErlangInputs in{};
    const double v[kErlangFields] = {100, 80, 10, 20, 30, 500, 400, 60, 50, 5, 4, 40, 35, 60, 50, 25, 30, 10, 20};
    for (int i = 1; i <= kErlangFields; ++i)
        in[size_t(i)] = v[i - 1];
    return in;
}

const Volumes kExample{624.8,
                       -101.94,
                       69.090909090909,
                       88.333333333333,
                       25.909090909091,
                       17.666666666667,
                       1.25,
                       3.75,
                       1.25,
                       3.75,
                       35.4,
                       70.8,
                       31,
                       4,
                       4,
                       5};

void prepare(TestEnv& env)
{
    QVERIFY(env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_TRAFFIC, SE_VALIDUC) VALUES (2, 'Erlang', 2, 1)"));
    qorSession::SetSession(2);
    env.ui.clear();
}

QLineEdit* box(frmERL& form, int index)
{
    return form.findChild<QLineEdit*>(QLatin1String(ErlangField(index).control));
}

// Types the example into the form's boxes.
void typeExample(frmERL& form)
{
    const ErlangInputs in = example();
    for (int i = 1; i <= kErlangFields; ++i) {
        if (auto* numeric = qobject_cast<jexTxtDbl*>(box(form, i)))
            numeric->setRawValue(in[size_t(i)]);
        else
            box(form, i)->setText(QString::number(in[size_t(i)]));
    }
}

void ok(frmERL& form)
{
    QTest::mouseClick(form.findChild<QPushButton*>("cmdERLOK"), Qt::LeftButton);
}

QList<QVariantList> method2(const TestEnv& env)
{
    return env.rows("SELECT TV_SERVID, TV_AMOUNT, TV_AMOUNT_EQ FROM TRAFFICVOLUME WHERE TV_SESID = 2 AND TV_METHOD = 2 "
                    "ORDER BY TV_SERVID");
}

} // namespace

class TestErlang : public QObject {
    Q_OBJECT
private slots:
    void workedExample()
    {
        const std::array<double, 17> s = ErlangVolumes(example());
        for (int i = 1; i <= 16; ++i)
            QVERIFY2(std::abs(s[size_t(i)] - kExample[i - 1]) < 1e-9,
                     qPrintable(QStringLiteral("service %1: %2").arg(i).arg(s[size_t(i)], 0, 'g', 15)));
    }

    void rules_data()
    {
        QTest::addColumn<QList<int>>("zeroed");  // indexes set to 0 in the example
        QTest::addColumn<QList<int>>("hundred"); // indexes set to 100
        QTest::addColumn<QList<int>>("zeroServices");
        QTest::addColumn<QList<int>>("services"); // services compared with `values`
        QTest::addColumn<QList<double>>("values");

        QTest::newRow("no outgoing: services 3 and 5 are 0")
            << QList<int>{IntOut, SregOut} << QList<int>{} << QList<int>{3, 5} << QList<int>{} << QList<double>{};
        QTest::newRow("no incoming: services 4 and 6 are 0")
            << QList<int>{IntIn, SregIn} << QList<int>{} << QList<int>{4, 6} << QList<int>{} << QList<double>{};
        QTest::newRow("every percentage 0")
            << QList<int>{PIntCap, PTtInt, PTd2Int, PTNatIn2Cap, PNat2Nat, PCapInProv} << QList<int>{}
            << QList<int>{7, 8, 9, 11, 14} << QList<int>{10, 12} << QList<double>{10, 40 + 100};
        QTest::newRow("a = b = 100 %") << QList<int>{} << QList<int>{PTtInt, PTd2Int} << QList<int>{8, 9, 10}
                                       << QList<int>{7} << QList<double>{10};
    }

    void rules()
    {
        QFETCH(QList<int>, zeroed);
        QFETCH(QList<int>, hundred);
        QFETCH(QList<int>, zeroServices);
        QFETCH(QList<int>, services);
        QFETCH(QList<double>, values);
        ErlangInputs in = example();
        for (const int i : zeroed)
            in[size_t(i)] = 0;
        for (const int i : hundred)
            in[size_t(i)] = 100;
        const std::array<double, 17> s = ErlangVolumes(in);
        for (const int k : zeroServices)
            QCOMPARE(s[size_t(k)], 0.0);
        for (int i = 0; i < services.size(); ++i)
            QCOMPARE(s[size_t(services[i])], values[i]);
    }

    // Every input 0: every volume 0 (the zero-sum rule keeps 3 to 6 at 0).
    void allZero()
    {
        const std::array<double, 17> s = ErlangVolumes(ErlangInputs{});
        for (int i = 1; i <= 16; ++i)
            QCOMPARE(s[size_t(i)], 0.0);
    }

    // A session without a row opens with zeros; OK stores a row of zeros and
    // sixteen volumes of 0, then the normalisation of method 2 and the main
    // window, whatever the normalisation answered.
    void emptySession_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("normalised") << 1;
        QTest::newRow("normalisation cancelled") << 0;
    }

    void emptySession()
    {
        QFETCH(int, answer);
        TestEnv env;
        prepare(env);
        env.ui.formHandlers["frmTAN"] = [answer](const QString&, const QVariantMap&) { return answer; };
        frmERL form;
        form.show();
        for (int i = 1; i <= kErlangFields; ++i)
            QCOMPARE(box(form, i)->text(), ErlangField(i).percentage ? QStringLiteral("0.00") : QStringLiteral("0"));
        ok(form);
        QCOMPARE(env.count("TRAFFICERLANGS", "TEL_SESID = 2"), 1);
        QCOMPARE(env.scalar("SELECT TEL_INTIN + TEL_PCAPINPROV + TEL_OLOOUTICX FROM TRAFFICERLANGS").toDouble(), 0.0);
        const auto rows = method2(env);
        QCOMPARE(rows.size(), 16);
        for (const auto& r : rows)
            QCOMPARE(r[1].toDouble(), 0.0);
        QCOMPARE(env.ui.forms(), QStringList{"frmTAN"});
        QCOMPARE(env.ui.events.first().title, QStringLiteral("2"));
        QCOMPARE(env.ui.mainWindowCalls(), QStringList{"PopulateTraffic"});
        QCOMPARE(env.ui.events.last().text, QStringLiteral("2"));
        QVERIFY(!form.isVisible());
        TALVEN_VERIFY_FORM_TERMS(&form);
    }

    // Each of the six percentage boxes is labelled as one, as shown in the
    // language of the session.
    void percentageLabels()
    {
        TestEnv env;
        prepare(env);
        frmERL form;
        form.show();
        for (int i = 1; i <= 6; ++i) {
            const auto* label = form.findChild<QLabel*>(QStringLiteral("lblERLP%1").arg(i));
            QVERIFY2(label, qPrintable(QString::number(i)));
            QVERIFY2(label->text().trimmed().endsWith(QLatin1Char('%')), qPrintable(label->text()));
        }
    }

    // A database made by a build that shipped the labels without their
    // "%": after the next start the form shows them with it, and a label an
    // administrator changed keeps the change.
    void percentageLabelsReachAnEarlierDatabase()
    {
        TestEnv env;
        const QStringList earlier{"Transit trf with Int orig", "Trf dest to National", "Int trf due to Cap"};
        for (int i = 1; i <= 3; ++i)
            QVERIFY(env.exec("UPDATE TERM SET TE_TERM = ? WHERE TE_LANGID = 1 AND TE_GUI = ?",
                             {earlier[i - 1], QStringLiteral("lblERLP%1").arg(i)}));
        QVERIFY(env.exec("UPDATE TERM SET TE_TERM = 'Our own wording' WHERE TE_LANGID = 1 AND TE_GUI = 'lblERLP4'"));
        QVERIFY(env.exec("UPDATE DBINFO SET DI_VALUE = 'an earlier build' WHERE DI_KEY = 'REFERENCE'"));
        // The program ends and starts again on that file.
        gConn.EndConn();
        QVERIFY(!qorDatabase::IsOpen());
        QVERIFY(gConn.StartConn());
        prepare(env);
        frmERL form;
        // Translated as the program translates a form it makes.
        qorTrans::TranslateForm(&form);
        form.show();
        for (int i = 1; i <= 3; ++i) {
            const auto* label = form.findChild<QLabel*>(QStringLiteral("lblERLP%1").arg(i));
            QCOMPARE(label->text(), earlier[i - 1] + QStringLiteral(" %"));
        }
        QCOMPARE(form.findChild<QLabel*>(QStringLiteral("lblERLP4"))->text(), QStringLiteral("Our own wording"));
        QCOMPARE(env.ui.messages(), QStringList());
    }

    // The example typed in: the row as typed, the volumes (4 decimals) from
    // the stored row; saving twice keeps one row; the unit costs no longer
    // valid.
    void typedExample()
    {
        TestEnv env;
        prepare(env);
        env.ui.knownForms << "frmTAN";
        frmERL form;
        form.show();
        typeExample(form);
        ok(form);
        QCOMPARE(env.scalar("SELECT TEL_PINTCAP FROM TRAFFICERLANGS WHERE TEL_SESID = 2").toDouble(), 60.0);
        QCOMPARE(env.scalar("SELECT TEL_OLOOUTICX FROM TRAFFICERLANGS WHERE TEL_SESID = 2").toDouble(), 35.0);
        const auto rows = method2(env);
        QCOMPARE(rows.size(), 16);
        for (int i = 0; i < 16; ++i) {
            QCOMPARE(rows[i][0].toInt(), i + 1);
            QCOMPARE(rows[i][1].toDouble(), std::round(kExample[i] * 10000) / 10000);
            QCOMPARE(rows[i][2].toDouble(), 0.0);
        }
        QCOMPARE(qorSession::gValidUC, 0);
        form.show();
        QCOMPARE(box(form, IntIn)->text(), QStringLiteral("100"));
        QCOMPARE(qobject_cast<jexTxtDbl*>(box(form, PCapInProv))->RawValue(), 20.0);
        ok(form);
        QCOMPARE(env.count("TRAFFICERLANGS"), 1);
        QCOMPARE(method2(env), rows);
    }

    // Cancel keeps the stored row and volumes; a box that is no number gives
    // 1040 and saves nothing.
    void cancelAndBadBox()
    {
        TestEnv env;
        prepare(env);
        env.ui.knownForms << "frmTAN";
        frmERL form;
        form.show();
        typeExample(form);
        ok(form);
        const auto row = env.rows("SELECT * FROM TRAFFICERLANGS");
        const auto volumes = method2(env);
        form.show();
        box(form, IntIn)->setText("999");
        QTest::mouseClick(form.findChild<QPushButton*>("cmdERLCancel"), Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(env.rows("SELECT * FROM TRAFFICERLANGS"), row);
        QCOMPARE(method2(env), volumes);

        form.show();
        box(form, IntIn)->setText("999");
        box(form, CapOv)->setText("lots");
        env.ui.clear();
        ok(form);
        QCOMPARE(env.ui.messages(), TestEnv::messageTexts({qorMsg::kFieldsNotNumbers}));
        QCOMPARE(env.rows("SELECT * FROM TRAFFICERLANGS"), row);
        QCOMPARE(method2(env), volumes);
        QVERIFY(form.isVisible());
        QCOMPARE(env.ui.forms(), QStringList());
    }

    void refused_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("the row refused") << "BEFORE INSERT ON TRAFFICERLANGS";
        QTest::newRow("a volume refused") << "BEFORE INSERT ON TRAFFICVOLUME WHEN NEW.TV_SERVID = 9";
    }

    // A refusal on the way keeps the old row and the old volumes, and opens
    // no normalisation.
    void refused()
    {
        QFETCH(QString, trigger);
        TestEnv env;
        prepare(env);
        env.ui.knownForms << "frmTAN";
        frmERL form;
        form.show();
        typeExample(form);
        ok(form);
        const auto row = env.rows("SELECT * FROM TRAFFICERLANGS");
        const auto volumes = method2(env);
        QVERIFY(env.exec("CREATE TRIGGER refuse " + trigger + " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        form.show();
        box(form, IntIn)->setText("50");
        env.ui.clear();
        ok(form);
        QCOMPARE(env.rows("SELECT * FROM TRAFFICERLANGS"), row);
        QCOMPARE(method2(env), volumes);
        QCOMPARE(env.ui.forms(), QStringList());
        QVERIFY(form.isVisible());
        QVERIFY(!env.errLogEntries().isEmpty());
    }

    // A database that cannot write: one message with the database's reason,
    // the old row and volumes kept, no normalisation.
    void databaseCannotWrite()
    {
        TestEnv env;
        prepare(env);
        env.ui.knownForms << "frmTAN";
        frmERL form;
        form.show();
        typeExample(form);
        ok(form);
        const auto row = env.rows("SELECT * FROM TRAFFICERLANGS");
        const auto volumes = method2(env);
        form.show();
        box(form, IntIn)->setText("50");
        env.ui.clear();
        QVERIFY(env.exec("PRAGMA query_only = 1"));
        ok(form);
        QVERIFY(env.exec("PRAGMA query_only = 0"));
        QCOMPARE(env.ui.messages().size(), 1);
        QVERIFY2(env.ui.messages().first().startsWith("Execute: attempt to write a readonly database"),
                 qPrintable(env.ui.messages().first()));
        QCOMPARE(env.rows("SELECT * FROM TRAFFICERLANGS"), row);
        QCOMPARE(method2(env), volumes);
        QCOMPARE(env.ui.forms(), QStringList());
    }

    // Counting without a row: message 1015, the volumes kept.
    void countWithoutRow()
    {
        TestEnv env;
        prepare(env);
        QVERIFY(env.exec("INSERT INTO TRAFFICVOLUME (TV_SESID, TV_METHOD, TV_SERVID, TV_AMOUNT) VALUES (2, 2, 1, 7)"));
        frmERL form;
        QVERIFY(!form.CountErlTraffic());
        QCOMPARE(env.ui.messages(), TestEnv::messageTexts({trafficMsg::kNoErlangRow}));
        QCOMPARE(env.count("TRAFFICVOLUME"), 1);
    }
};

QTEST_MAIN(TestErlang)
#include "tst_erlang.moc"
