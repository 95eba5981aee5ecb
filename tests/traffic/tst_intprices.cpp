// The international prices evaluation: the mean prices (a table of cases,
// the integer-division trap among them), where they are written for each
// mode, and the form's rows: add, modify in place, delete, the blank only
// row, refusals, and the share stored whenever its box is left.

#include "FieldTyping.h"
#include "FormDriver.h"
#include "TestEnv.h"
#include "TermCheck.h"

#include "frmIPE.h"
#include "jexTxtDbl.h"
#include "qorModule_forms.h"
#include "qorSession.h"
#include "qorTraffic.h"
#include "trafficForms.h"
#include "trafficMessages.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

using qorTraffic::MeanPrices;
using qorTraffic::PriceRow;

namespace {

using Rows = QList<PriceRow>;
using Means = QList<double>; // normal, reduced, in3, out3, in5, out5

const QStringList kCurrentTariffBoxes{"jexCTIntIn", "jexCTIntOut", "jexCTSregIn", "jexCTSregOut"};

void prepare(TestEnv& env)
{
    QVERIFY(env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_TRAFFIC) VALUES (2, 'Prices', 3), (3, 'Other', 3)"));
    qorSession::SetSession(2);
    env.ui.clear();
}

frmIPE* ipe()
{
    return qobject_cast<frmIPE*>(qorForms::Form(QStringLiteral("frmIPE")));
}

template <class T = QLineEdit>
T* control(QWidget* form, const char* name)
{
    return form->findChild<T*>(QLatin1String(name));
}

struct Entry {
    QString oper;
    QString normal, reduced, in, out, rateIn, rateOut;
    bool subRegional = false;
};

void fill(const Entry& e)
{
    QWidget* f = ipe();
    typeInto(control(f, "txtIPEOper"), e.oper);
    typeInto(control(f, "jexIPENorPri"), e.normal);
    typeInto(control(f, "jexIPERedPri"), e.reduced);
    typeInto(control(f, "txtIPETraIn"), e.in);
    typeInto(control(f, "txtIPETraOut"), e.out);
    typeInto(control(f, "jexIPERepTIn"), e.rateIn);
    typeInto(control(f, "jexIPERepTOut"), e.rateOut);
    qobject_cast<QRadioButton*>(qorForms::Control(f, "optIPE", e.subRegional ? 1 : 0))->setChecked(true);
}

void click(const char* button)
{
    QTest::mouseClick(control<QPushButton>(ipe(), button), Qt::LeftButton);
}

QTableWidget* grid()
{
    return control<QTableWidget>(ipe(), "grdIPE");
}

QStringList gridRow(int r)
{
    QStringList out;
    for (int c = 0; c < grid()->columnCount(); ++c)
        out << (grid()->item(r, c) ? grid()->item(r, c)->text() : QString());
    return out;
}

void clickRow(int r)
{
    const QRect rect = grid()->visualRect(grid()->model()->index(r, 1));
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, rect.center());
}

QList<QVariantList> evaluation(const TestEnv& env)
{
    return env.rows("SELECT IPE_ID, IPE_SESID, IPE_OPER, IPE_NORPRICE, IPE_REDPRICE, IPE_TRAFFICIN, IPE_TRAFFICOUT, "
                    "IPE_REPTAXIN, IPE_REPTAXOUT, IPE_SERVID FROM PRICESEVAL ORDER BY IPE_ID");
}

// A current tariffs form with the four boxes the means go to.
QWidget* currentTariffsStandIn()
{
    auto* f = new TalvenForm;
    for (const QString& name : kCurrentTariffBoxes) {
        auto* b = new jexTxtDbl(f);
        b->setObjectName(name);
        b->setPrecision(4);
        b->setRawValue(-1);
    }
    return f;
}

bool same(const Means& a, const Means& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > 1e-12)
            return false;
    return true;
}

Means boxes(QWidget* form, const QStringList& names)
{
    Means out;
    for (const QString& n : names)
        out << form->findChild<jexTxtDbl*>(n)->RawValue();
    return out;
}

} // namespace

class TestIntPrices : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        OfferTrafficForms();
        RegisterOffered();
    }

    void cleanup()
    {
        for (const char* name : {"frmIPE", "frmCD", "frmCurTar"})
            qorForms::Unload(QString::fromLatin1(name));
    }

    void means_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<double>("p");
        QTest::addColumn<double>("r");
        QTest::addColumn<Means>("expected");

        // normal, reduced, in, out, rate in, rate out, service
        const Rows notes{{4, 2, 100, 100, 0.5, 0.7, 3}, {6, 3, 50, 250, 0.4, 0.6, 5}};
        QTest::newRow("no rows") << Rows{} << 60.0 << 2.0 << Means{0, 0, 0, 0, 0, 0};
        QTest::newRow("10 and 20 over 100 and 300 minutes")
            << Rows{{10, 1, 60, 40, 0, 0, 3}, {20, 1, 100, 200, 0, 0, 5}} << 0.0 << 1.0 << Means{17.5, 1, 0, 1, 0, 1};
        QTest::newRow("whole numbers, P = 60, R = 2") << notes << 60.0 << 2.0 << Means{5.2, 2.6, 1.0, 1.8, 0.8, 3.6};
        QTest::newRow("P = 100: normal prices") << notes << 100.0 << 1.0 << Means{5.2, 2.6, 0.5, 3.3, 0.4, 5.4};
        QTest::newRow("P = 0: reduced prices") << notes << 0.0 << 1.0 << Means{5.2, 2.6, 0.5, 1.3, 0.4, 2.4};
        QTest::newRow("R scales only the settlements")
            << notes << 60.0 << 10.0 << Means{5.2, 2.6, 5.0, 3.2 - 7.0, 4.0, 4.8 - 6.0};
        QTest::newRow("service 3 only") << Rows{{4, 2, 100, 100, 0.5, 0.7, 3}} << 60.0 << 2.0
                                        << Means{4, 2, 1.0, 1.8, 0, 0};
        QTest::newRow("a service without outgoing traffic")
            << Rows{{4, 2, 100, 0, 0.5, 0.7, 3}} << 60.0 << 2.0 << Means{4, 2, 1.0, 0, 0, 0};
    }

    void means()
    {
        QFETCH(Rows, rows);
        QFETCH(double, p);
        QFETCH(double, r);
        QFETCH(Means, expected);
        const auto m = MeanPrices(rows, p, r);
        QVERIFY(!m.noTraffic);
        const Means got{m.normal, m.reduced, m.in3, m.out3, m.in5, m.out5};
        for (int i = 0; i < 6; ++i)
            QVERIFY2(std::abs(got[i] - expected[i]) < 1e-12,
                     qPrintable(QStringLiteral("mean %1: %2 against %3").arg(i).arg(got[i]).arg(expected[i])));
    }

    void rowsWithoutTraffic() { QVERIFY(MeanPrices({{4, 2, 0, 0, 0.5, 0.7, 3}}, 60, 2).noTraffic); }

    // Mode "CD": the two international prices of the commercial data form,
    // with P from the session's share and R from the main window; the
    // integers stored must not divide as integers.
    void commercialData()
    {
        TestEnv env;
        prepare(env);
        env.ui.exchangeRate = "2";
        QVERIFY(env.exec("INSERT INTO PRICESEVAL (IPE_SESID, IPE_OPER, IPE_NORPRICE, IPE_REDPRICE, IPE_TRAFFICIN, "
                         "IPE_TRAFFICOUT, IPE_REPTAXIN, IPE_REPTAXOUT, IPE_SERVID) VALUES "
                         "(2, 'North', 4, 2, 100, 100, 0.5, 0.7, 3), (2, 'South', 6, 3, 50, 250, 0.4, 0.6, 5), "
                         "(3, 'Elsewhere', 100, 100, 1, 1, 1, 1, 3)"));
        QVERIFY(env.exec("INSERT INTO TRAFFICGR (TGR_SESID, TGR_PERCINTTRFNOR) VALUES (2, 60)"));
        ipe()->setMode("CD");
        ipe()->ComputeMeanPrices();
        QWidget* cd = qorForms::Form("frmCD");
        QVERIFY(same(boxes(cd, {"jexCDNorInt", "jexCDRedInt"}), Means{5.2, 2.6}));
        QCOMPARE(env.ui.messages(), QStringList());
    }

    // Rows without traffic: 1018 and no box written.
    void withoutTraffic()
    {
        TestEnv env;
        prepare(env);
        QVERIFY(
            env.exec("INSERT INTO PRICESEVAL (IPE_SESID, IPE_OPER, IPE_NORPRICE, IPE_SERVID) VALUES (2, 'X', 4, 3)"));
        QWidget* cd = qorForms::Form("frmCD");
        cd->findChild<jexTxtDbl*>("jexCDNorInt")->setRawValue(9);
        ipe()->setMode("CD");
        ipe()->ComputeMeanPrices();
        QCOMPARE(env.ui.messages(), TestEnv::messageTexts({trafficMsg::kEvaluationWithoutTraffic}));
        QCOMPARE(boxes(cd, {"jexCDNorInt"}), (Means{9}));
    }

    // (Runs before a current tariffs form is registered.) Mode "CT" in a
    // build without the current tariffs form: nothing written, logged.
    void currentTariffsMissing()
    {
        TestEnv env;
        prepare(env);
        QVERIFY(!qorForms::IsRegistered("frmCurTar"));
        ipe()->setMode("CT");
        ipe()->ComputeMeanPrices();
        QCOMPARE(env.errLogEntries().size(), 1);
        QCOMPARE(env.errLogEntries().first()[2], QStringLiteral("frmIPE.ComputeMeanPrices()"));
        QVERIFY(!qorForms::Existing("frmCD"));
    }

    // Mode "CT": the four service means go to the current tariffs form; its
    // OK still hands the share to the commercial data form.
    void currentTariffs()
    {
        TestEnv env;
        prepare(env);
        qorForms::Register("frmCurTar", [] { return currentTariffsStandIn(); });
        env.ui.exchangeRate = "2";
        QVERIFY(env.exec("INSERT INTO PRICESEVAL (IPE_SESID, IPE_OPER, IPE_NORPRICE, IPE_REDPRICE, IPE_TRAFFICIN, "
                         "IPE_TRAFFICOUT, IPE_REPTAXIN, IPE_REPTAXOUT, IPE_SERVID) VALUES "
                         "(2, 'North', 4, 2, 100, 100, 0.5, 0.7, 3)"));
        QVERIFY(env.exec("INSERT INTO TRAFFICGR (TGR_SESID, TGR_PERCINTTRFNOR) VALUES (2, 60)"));
        QCOMPARE(qorForms::Show("frmIPE", "CT", false, {}), 0);
        QCOMPARE(control<jexTxtDbl>(ipe(), "jexIPEPerInt")->RawValue(), 60.0);
        click("cmdIPEOK");
        QVERIFY(same(boxes(qorForms::Form("frmCurTar"), kCurrentTariffBoxes), Means{1.0, 1.8, 0, 0}));
        QCOMPARE(qorForms::Form("frmCD")->findChild<jexTxtDbl*>("jexCDPerInt")->RawValue(), 60.0);
        QVERIFY(!ipe()->isVisible());
        TALVEN_VERIFY_FORM_TERMS(ipe());
    }

    // Add stores the row as typed (a quote intact, traffic whole) and the
    // grid shows its real id; a click loads it, Add changes it in place.
    void addAndModify()
    {
        TestEnv env;
        prepare(env);
        QVERIFY(env.exec("INSERT INTO PRICESEVAL (IPE_SESID, IPE_OPER, IPE_SERVID) VALUES (3, 'Elsewhere', 3)"));
        QCOMPARE(qorForms::Show("frmIPE", "CD", false, {}), 0);
        QCOMPARE(grid()->rowCount(), 1);
        QCOMPARE(gridRow(0).join(""), QString());
        fill({"O'Brien Tel", "4", "2", "120.6", "100", "0.5", "0.7", false});
        click("cmdIPEAdd");
        fill({"South", "6", "3", "50", "1250", "0.4", "0.6", true});
        click("cmdIPEAdd");
        QCOMPARE(evaluation(env).size(), 3);
        QCOMPARE(evaluation(env)[1], (QVariantList{2, 2, "O'Brien Tel", 4.0, 2.0, 121.0, 100.0, 0.5, 0.7, 3}));
        QCOMPARE(gridRow(0),
                 (QStringList{"2", "O'Brien Tel", "4.00", "2.00", "121", "100", "0.50", "0.70", "International Out"}));
        QCOMPARE(gridRow(1),
                 (QStringList{"3", "South", "6.00", "3.00", "50", "1,250", "0.40", "0.60", "Sub-Regional Out"}));
        // The fields are clean again (the service option as it was).
        QCOMPARE(control(ipe(), "txtIPEOper")->text(), QString());
        QCOMPARE(control(ipe(), "txtIPETraOut")->text(), QStringLiteral("0"));
        QVERIFY(qobject_cast<QRadioButton*>(qorForms::Control(ipe(), "optIPE", 1))->isChecked());

        clickRow(0);
        QCOMPARE(ipe()->SelectedID(), QStringLiteral("2"));
        QCOMPARE(control(ipe(), "txtIPEOper")->text(), QStringLiteral("O'Brien Tel"));
        QCOMPARE(control(ipe(), "txtIPETraIn")->text(), QStringLiteral("121"));
        QVERIFY(qobject_cast<QRadioButton*>(qorForms::Control(ipe(), "optIPE", 0))->isChecked());
        typeInto(control(ipe(), "txtIPETraIn"), "300");
        click("cmdIPEAdd");
        QCOMPARE(ipe()->SelectedID(), QString());
        QCOMPARE(evaluation(env)[1][5].toDouble(), 300.0);
        QCOMPARE(gridRow(0)[0], QStringLiteral("2"));
        QCOMPARE(gridRow(0)[4], QStringLiteral("300"));
        QCOMPARE(gridRow(1)[1], QStringLiteral("South"));
        QCOMPARE(env.ui.messages(), QStringList());
        // The grid's service names are texts of their own.
        TALVEN_VERIFY_TERMS([&] { ipe()->PopulateGrid(); });
    }

    // Delete removes the clicked row; the only row is blanked and takes the
    // next Add; a blank row does nothing when clicked or deleted.
    void deleteRows()
    {
        TestEnv env;
        prepare(env);
        QVERIFY(env.exec("INSERT INTO PRICESEVAL (IPE_ID, IPE_SESID, IPE_OPER, IPE_TRAFFICIN, IPE_SERVID) VALUES "
                         "(5, 2, 'A', 1, 3), (6, 2, 'B', 2, 5)"));
        QCOMPARE(qorForms::Show("frmIPE", "CD", false, {}), 0);
        QCOMPARE(grid()->rowCount(), 2);
        clickRow(0);
        click("cmdIPEDel");
        QCOMPARE(env.count("PRICESEVAL"), 1);
        QCOMPARE(grid()->rowCount(), 1);
        QCOMPARE(gridRow(0)[1], QStringLiteral("B"));
        clickRow(0);
        click("cmdIPEDel");
        QCOMPARE(env.count("PRICESEVAL"), 0);
        QCOMPARE(grid()->rowCount(), 1);
        QCOMPARE(gridRow(0).join(""), QString());
        clickRow(0);
        QCOMPARE(ipe()->SelectedID(), QString());
        click("cmdIPEDel");
        QCOMPARE(grid()->rowCount(), 1);
        fill({"C", "1", "1", "10", "10", "0", "0", false});
        click("cmdIPEAdd");
        QCOMPARE(grid()->rowCount(), 1);
        QCOMPARE(gridRow(0)[0], env.scalar("SELECT IPE_ID FROM PRICESEVAL").toString());
        QCOMPARE(gridRow(0)[0], QStringLiteral("7"));
        // An empty operator adds nothing.
        click("cmdIPEAdd");
        QCOMPARE(env.count("PRICESEVAL"), 1);
    }

    // Clear and Delete throw away what is typed: they run without taking the
    // box the user is in, whatever it holds, and say nothing of it.
    void clearAndDeleteThrowTypingAway_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("rowsLeft");
        QTest::newRow("Clear") << "cmdIPEClear" << 2;
        QTest::newRow("Delete") << "cmdIPEDel" << 1;
    }

    void clearAndDeleteThrowTypingAway()
    {
        QFETCH(QString, button);
        QFETCH(int, rowsLeft);
        TestEnv env;
        prepare(env);
        QVERIFY(env.exec("INSERT INTO PRICESEVAL (IPE_ID, IPE_SESID, IPE_OPER, IPE_NORPRICE, IPE_TRAFFICIN, "
                         "IPE_SERVID) VALUES (5, 2, 'A', 4, 1, 3), (6, 2, 'B', 6, 2, 5)"));
        QCOMPARE(qorForms::Show("frmIPE", "CD", false, {}), 0);
        ipe()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ipe()));
        clickRow(0);
        QCOMPARE(ipe()->SelectedID(), QStringLiteral("5"));
        auto* price = control<jexTxtDbl>(ipe(), "jexIPENorPri");
        QTest::mouseClick(price, Qt::LeftButton);
        QApplication::processEvents();
        QVERIFY(price->hasFocus());
        price->selectAll();
        QTest::keyClicks(price, "abc");
        env.ui.clear();
        click(qPrintable(button));
        QApplication::processEvents();
        QCOMPARE(env.ui.messages(), QStringList());
        QCOMPARE(env.count("PRICESEVAL"), rowsLeft);
        QCOMPARE(env.scalar("SELECT IPE_NORPRICE FROM PRICESEVAL WHERE IPE_ID = 6").toDouble(), 6.0);
        QCOMPARE(ipe()->SelectedID(), QString());
        QCOMPARE(control(ipe(), "txtIPEOper")->text(), QString());
        QVERIFY(price->text() != QStringLiteral("abc"));
        ipe()->hide();
    }

    // A refused insert takes its grid row away and keeps the fields; a
    // refused change keeps the row loaded for the next try.
    void refusals()
    {
        TestEnv env;
        prepare(env);
        QVERIFY(env.exec("INSERT INTO PRICESEVAL (IPE_ID, IPE_SESID, IPE_OPER, IPE_TRAFFICIN, IPE_SERVID) VALUES "
                         "(5, 2, 'A', 1, 3)"));
        QVERIFY(env.exec("CREATE TRIGGER refuse BEFORE INSERT ON PRICESEVAL BEGIN SELECT RAISE(ABORT, 'no'); END"));
        QVERIFY(env.exec("CREATE TRIGGER refuse2 BEFORE UPDATE ON PRICESEVAL BEGIN SELECT RAISE(ABORT, 'no'); END"));
        QCOMPARE(qorForms::Show("frmIPE", "CD", false, {}), 0);
        fill({"New", "1", "1", "10", "10", "0", "0", false});
        click("cmdIPEAdd");
        QCOMPARE(grid()->rowCount(), 1);
        QCOMPARE(gridRow(0)[1], QStringLiteral("A"));
        QCOMPARE(control(ipe(), "txtIPEOper")->text(), QStringLiteral("New"));
        QCOMPARE(control(ipe(), "txtIPETraIn")->text(), QStringLiteral("10"));

        clickRow(0);
        typeInto(control(ipe(), "txtIPEOper"), "Changed");
        click("cmdIPEAdd");
        QCOMPARE(ipe()->SelectedID(), QStringLiteral("5"));
        QCOMPARE(gridRow(0)[1], QStringLiteral("A"));
        QCOMPARE(control(ipe(), "txtIPEOper")->text(), QStringLiteral("Changed"));
        QCOMPARE(env.scalar("SELECT IPE_OPER FROM PRICESEVAL").toString(), QStringLiteral("A"));
        QVERIFY(env.exec("DROP TRIGGER refuse2"));
        click("cmdIPEAdd");
        QCOMPARE(env.scalar("SELECT IPE_OPER FROM PRICESEVAL").toString(), QStringLiteral("Changed"));
        QCOMPARE(gridRow(0)[1], QStringLiteral("Changed"));
    }

    // The grid's captions come from the terms of the language; when they
    // cannot be read the header stays as it was and one entry names the
    // grid's layout as the place.
    void startGridKeepsTheHeaderOnAFailure()
    {
        TestEnv env;
        prepare(env);
        QCOMPARE(qorForms::Show("frmIPE", "CD", false, {}), 0);
        auto* grid = control<QTableWidget>(ipe(), "grdIPE");
        QStringList before;
        for (int c = 1; c < grid->columnCount(); ++c)
            before << grid->horizontalHeaderItem(c)->text();
        QVERIFY(!before.first().isEmpty());
        QVERIFY(env.exec("ALTER TABLE TERM RENAME TO TERM_AWAY"));
        ipe()->StartGrid();
        QVERIFY(env.exec("ALTER TABLE TERM_AWAY RENAME TO TERM"));
        QStringList after;
        for (int c = 1; c < grid->columnCount(); ++c)
            after << grid->horizontalHeaderItem(c)->text();
        QCOMPARE(after, before);
        int entries = 0;
        for (const QStringList& e : env.errLogEntries())
            entries += e[2] == QStringLiteral("frmIPE.StartGrid()") ? 1 : 0;
        QCOMPARE(entries, 1);
    }

    // Enter in the share box stores the share as leaving would, then runs
    // OK.
    void enterInABoxPressesOK()
    {
        TestEnv env;
        prepare(env);
        QCOMPARE(qorForms::Show("frmIPE", "CD", false, {}), 0);
        QLineEdit* share = control(ipe(), "jexIPEPerInt");
        // The form has become the active window, its first box entered.
        QCoreApplication::processEvents();
        enterBox(share);
        share->selectAll();
        QTest::keyClicks(share, "70");
        QTest::keyClick(share, Qt::Key_Return);
        QVERIFY(!ipe()->isVisible());
        QCOMPARE(env.rows("SELECT TGR_PERCINTTRFNOR FROM TRAFFICGR"), (QList<QVariantList>{{70.0}}));
        QCOMPARE(qorForms::Form("frmCD")->findChild<jexTxtDbl*>("jexCDPerInt")->RawValue(), 70.0);
        QCOMPARE(env.ui.messages(), QStringList());
    }

    // A negative price is refused as its box is left; no row is added with it.
    void negativePriceRefused()
    {
        TestEnv env;
        prepare(env);
        QCOMPARE(qorForms::Show("frmIPE", "CD", false, {}), 0);
        typeInto(control(ipe(), "jexIPENorPri"), "-4");
        QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1198}));
        QCOMPARE(control<jexTxtDbl>(ipe(), "jexIPENorPri")->RawValue(), -4.0);
        QVERIFY(control<jexTxtDbl>(ipe(), "jexIPENorPri")->Model().ErrorPending());
        typeInto(control(ipe(), "jexIPENorPri"), "4");
        QCOMPARE(control<jexTxtDbl>(ipe(), "jexIPENorPri")->RawValue(), 4.0);
        QCOMPARE(env.ui.messages().size(), 1);
        click("cmdIPECancel");
    }

    // Leaving the share box stores it at once, even when the form is then
    // cancelled: a session without traffic row gets one holding the share.
    void shareStoredOnLeaving()
    {
        TestEnv env;
        prepare(env);
        QCOMPARE(qorForms::Show("frmIPE", "CD", false, {}), 0);
        typeInto(control(ipe(), "jexIPEPerInt"), "45");
        click("cmdIPECancel");
        QVERIFY(!ipe()->isVisible());
        QCOMPARE(env.rows("SELECT TGR_SESID, TGR_PERCINTTRFNOR, TGR_NATOUTTRF, TGR_CATOT FROM TRAFFICGR"),
                 (QList<QVariantList>{{2, 45.0, 0.0, 0.0}}));
        QCOMPARE(qorForms::Show("frmIPE", "CD", false, {}), 0);
        QCOMPARE(control<jexTxtDbl>(ipe(), "jexIPEPerInt")->RawValue(), 45.0);
        typeInto(control(ipe(), "jexIPEPerInt"), "55");
        QCOMPARE(env.rows("SELECT TGR_SESID, TGR_PERCINTTRFNOR FROM TRAFFICGR"), (QList<QVariantList>{{2, 55.0}}));
        // Out of range: refused by the box, nothing stored.
        typeInto(control(ipe(), "jexIPEPerInt"), "150");
        QCOMPARE(env.rows("SELECT TGR_PERCINTTRFNOR FROM TRAFFICGR"), (QList<QVariantList>{{55.0}}));
    }

    // Shown again, the form starts at the operator, wherever the user was
    // when it last closed: a name typed at once goes to the operator box.
    void reopenedAtTheOperator()
    {
        TestEnv env;
        prepare(env);
        qorForms::Register("frmCurTar", [] { return currentTariffsStandIn(); });
        DriveModalForm(env.ui, "frmIPE", [](QWidget* f) {
            if (!QTest::qWaitForWindowActive(f))
                qWarning("the form did not become active");
            auto* rate = control<jexTxtDbl>(f, "jexIPERepTIn");
            QTest::mouseClick(rate, Qt::LeftButton);
            QTest::keyClicks(rate, "0.5");
            QTest::mouseClick(control<QPushButton>(f, "cmdIPEOK"), Qt::LeftButton);
        });
        QCOMPARE(qorUI::ShowForm("frmIPE", "CT", true), 1);
        QString typedInto;
        DriveModalForm(env.ui, "frmIPE", [&typedInto](QWidget* f) {
            if (!QTest::qWaitForWindowActive(f))
                qWarning("the form did not become active");
            QCoreApplication::processEvents();
            QWidget* w = QApplication::focusWidget();
            typedInto = w ? w->objectName() : QString();
            if (w)
                QTest::keyClicks(w, "O'Neill Telecom");
            QTest::keyClick(f, Qt::Key_Escape);
        });
        qorUI::ShowForm("frmIPE", "CT", true);
        QCOMPARE(typedInto, QStringLiteral("txtIPEOper"));
        QCOMPARE(control(ipe(), "txtIPEOper")->text(), QStringLiteral("O'Neill Telecom"));
    }
};

QTEST_MAIN(TestIntPrices)
#include "tst_intprices.moc"
