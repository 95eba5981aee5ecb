// The analyst's walk through the Erlang matrix, the commercial data with the
// international prices evaluation, and the equivalent traffic view, opened
// from the real main window as the program opens them; the main window's
// exchange rate reaches the mean prices.

#include "FieldTyping.h"
#include "FormDriver.h"
#include "ShellFixture.h"

#include "frmIPE.h"
#include "jexTxtDbl.h"
#include "qorModule_forms.h"
#include "shellMessages.h"
#include "qorTraffic.h"
#include "trafficForms.h"

#include <QRadioButton>
#include <QTableWidget>

namespace {

QLineEdit* edit(QWidget* form, const QString& name)
{
    return form->findChild<QLineEdit*>(name);
}

void click(QWidget* form, const char* button)
{
    QTest::mouseClick(form->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
}

// A session of its own with a traffic method, current; its country's rate
// for the year is 2.
void newSession(ShellFixture& f, int id, int method)
{
    QVERIFY(f.env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_STATUS, SE_YEAR, SE_COUNTRYID, SE_TRAFFIC, "
                       "SE_ACCOUNTANCY, SE_GCC) VALUES (?, ?, 0, 2004, 216, ?, 2, 1)",
                       {id, QStringLiteral("Walk %1").arg(id), method}));
    QVERIFY(f.env.exec("INSERT OR REPLACE INTO FXRATE (FX_COUNTRY, FX_YEAR, FX_RATE) VALUES (216, 2004, 2)"));
    qorSession::SetSession(id);
    f.main->show();
}

QString mainTraffic(ShellFixture& f, int service)
{
    return f.main->TrafficBox(service)->text();
}

// A current tariffs form with the four boxes the means go to.
QWidget* currentTariffsStandIn()
{
    auto* form = new TalvenForm;
    for (const char* name : {"jexCTIntIn", "jexCTIntOut", "jexCTSregIn", "jexCTSregOut"}) {
        auto* b = new jexTxtDbl(form);
        b->setObjectName(QLatin1String(name));
    }
    return form;
}

} // namespace

class TestTrafficWalk : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { OfferTrafficForms(); }

    void cleanup()
    {
        for (const char* name : {"frmERL", "frmTAN", "frmCD", "frmIPE", "frmEQ", "frmCurTar"})
            qorForms::Unload(QString::fromLatin1(name));
    }

    // Method 2: the matrix typed in, normalised on real international
    // outgoing traffic of 1000; the main window shows the result.
    void erlangMatrix()
    {
        ShellFixture f;
        QVERIFY(f.initialized);
        newSession(f, 2, 2);
        DriveForm(f.env.ui, "frmERL", [](QWidget* form) {
            const double v[qorTraffic::kErlangFields] = {100, 80, 10, 20, 30, 500, 400, 60, 50, 5,
                                                         4,   40, 35, 60, 50, 25,  30,  10, 20};
            for (int i = 1; i <= qorTraffic::kErlangFields; ++i)
                typeInto(edit(form, QLatin1String(qorTraffic::ErlangField(i).control)), QString::number(v[i - 1]));
            click(form, "cmdERLOK");
            return 1;
        });
        DriveForm(f.env.ui, "frmTAN", [](QWidget* form) {
            edit(form, "txtTANRealTraffic")->setText("1000");
            click(form, "cmdTANOK");
            return form->property("Normalised").toBool() ? 1 : 0;
        });
        QTest::mouseClick(f.main->findChild<QPushButton*>("cmdTEGrab"), Qt::LeftButton);
        QCOMPARE(f.env.ui.forms(), (QStringList{"frmERL", "frmTAN"}));
        QCOMPARE(mainTraffic(f, 3), QStringLiteral("1,000"));
        // Service 7 was 1.25 erlangs against 69.0909 for service 3.
        QCOMPARE(mainTraffic(f, 7), QStringLiteral("18"));
        // The matrix gives interurban traffic below 0, which the main window
        // points out.
        QVERIFY(mainTraffic(f, 2).startsWith('-'));
        QCOMPARE(f.env.ui.messages(), TestEnv::messageTexts({shellMsg::kNegativeTraffic}));
    }

    // Method 3: the commercial data with the evaluation's means, the share
    // typed in the evaluation; the main window shows urban and interurban
    // traffic; the equivalent traffic view shows them too.
    void commercialData()
    {
        ShellFixture f;
        QVERIFY(f.initialized);
        newSession(f, 3, 3);
        DriveForm(f.env.ui, "frmIPE", [](QWidget* form) {
            const struct {
                const char* oper;
                const char *normal, *reduced, *in, *out, *rateIn, *rateOut;
                int option;
            } rows[] = {{"North", "4", "2", "100", "100", "0.5", "0.7", 0},
                        {"South", "6", "3", "50", "250", "0.4", "0.6", 1}};
            for (const auto& r : rows) {
                typeInto(edit(form, "txtIPEOper"), r.oper);
                typeInto(edit(form, "jexIPENorPri"), r.normal);
                typeInto(edit(form, "jexIPERedPri"), r.reduced);
                typeInto(edit(form, "txtIPETraIn"), r.in);
                typeInto(edit(form, "txtIPETraOut"), r.out);
                typeInto(edit(form, "jexIPERepTIn"), r.rateIn);
                typeInto(edit(form, "jexIPERepTOut"), r.rateOut);
                qobject_cast<QRadioButton*>(qorForms::Control(form, "optIPE", r.option))->setChecked(true);
                click(form, "cmdIPEAdd");
            }
            typeInto(edit(form, "jexIPEPerInt"), "60");
            click(form, "cmdIPEOK");
            return 1;
        });
        DriveForm(f.env.ui, "frmCD", [](QWidget* form) {
            typeInto(edit(form, "txtCDNatOut"), "1000");
            typeInto(edit(form, "txtCDIntOut"), "2000");
            typeInto(edit(form, "txtCDTurn"), "100000");
            typeInto(edit(form, "jexCDPerDom"), "70");
            typeInto(edit(form, "jexCDPerUrb"), "40");
            const char* prices[][2] = {{"jexCDNorUrb", "0.5"},      {"jexCDRedUrban", "0.3"},
                                       {"jexCDNorInterUrban", "1"}, {"jexCDRedInterUrban", "0.6"},
                                       {"jexCDNorOther", "0.8"},    {"jexCDRedOther", "0.4"}};
            for (const auto& p : prices)
                typeInto(edit(form, QLatin1String(p[0])), QLatin1String(p[1]));
            click(form, "cmdCDAvPri");
            // The evaluation handed over its means and its share.
            if (form->findChild<jexTxtDbl*>("jexCDPerInt")->RawValue() != 60.0)
                QTest::qFail("the share was not handed over", __FILE__, __LINE__);
            click(form, "cmdCDOK");
            return 1;
        });
        QTest::mouseClick(f.main->findChild<QPushButton*>("cmdTEGrab"), Qt::LeftButton);
        QCOMPARE(f.env.ui.forms(), (QStringList{"frmCD", "frmIPE"}));
        QCOMPARE(mainTraffic(f, 1), QStringLiteral("51,705"));
        QCOMPARE(mainTraffic(f, 2), QStringLiteral("77,557"));
        QCOMPARE(f.env.ui.messages(), QStringList());

        // The current tariffs' means use the main window's rate (2).
        qorForms::Register("frmCurTar", [] { return currentTariffsStandIn(); });
        auto* ipe = qobject_cast<frmIPE*>(qorForms::Form("frmIPE"));
        ipe->setMode("CT");
        ipe->ComputeMeanPrices();
        QWidget* tariffs = qorForms::Form("frmCurTar");
        QCOMPARE(tariffs->findChild<jexTxtDbl*>("jexCTIntIn")->RawValue(), 1.0);
        QCOMPARE(tariffs->findChild<jexTxtDbl*>("jexCTSregOut")->RawValue(), 3.6);

        // The equivalent traffic view (shown in debug mode).
        f.main->ShowGuide(true);
        QStringList seen;
        DriveForm(f.env.ui, "frmEQ", [&seen](QWidget* form) {
            auto* g = form->findChild<QTableWidget*>("grdEQ");
            seen << g->item(1, 4)->text() << g->item(7, 4)->text() << g->item(1, 1)->text();
            click(form, "cmdEQOK");
            return 1;
        });
        QTest::mouseClick(f.main->findChild<QPushButton*>("cmdTEEqTraf"), Qt::LeftButton);
        QCOMPARE(seen, (QStringList{"51,705", "0", "0"}));
    }
};

QTEST_MAIN(TestTrafficWalk)
#include "tst_trafficwalk.moc"
