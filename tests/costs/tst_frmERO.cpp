// The erosion rate tool, driven through its widgets: the worked examples,
// the order of its checks, the rates offered from the session's country, and
// the handover into the cost evaluation form.

#include "FieldTyping.h"
#include "FormDriver.h"
#include "GoldenStudy.h"
#include "TermCheck.h"
#include "TestEnv.h"

#include "costForms.h"
#include "frmDISC.h"
#include "frmERO.h"
#include "jexTxtDbl.h"
#include "qorTrans.h"
#include "cConn.h"
#include "qorModule_forms.h"
#include "qorSession.h"
#include "qorSettings.h"

#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QtTest>

namespace {

struct ERO {
    TestEnv env;
    frmDISC* disc = nullptr;
    frmERO* form = nullptr;

    ERO()
    {
        golden::loadInputs(env);
        // The study's country has rates for two years; another country too.
        for (const auto& [country, year, rate] :
             {std::tuple{golden::kCountry, 2000, 100.0}, std::tuple{golden::kCountry, 2005, 150.0},
              std::tuple{1, 2000, 999.0}})
            QVERIFY(
                env.exec("INSERT INTO FXRATE (FX_COUNTRY, FX_YEAR, FX_RATE) VALUES (?,?,?)", {country, year, rate}));
        disc = qobject_cast<frmDISC*>(
            OpenForm(env.ui, QStringLiteral("frmDISC"), QStringLiteral("2"), {{QStringLiteral("Reload"), true}}));
        QVERIFY(disc);
        erosion()->setRawValue(3);
    }
    ~ERO()
    {
        for (const char* name : {"frmERO", "frmDISC"})
            qorForms::Unload(QString::fromLatin1(name));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    frmERO* open()
    {
        form = qobject_cast<frmERO*>(OpenForm(env.ui, QStringLiteral("frmERO")));
        return form;
    }
    jexTxtDbl* erosion() const { return qorForms::ControlAs<jexTxtDbl>(disc, QStringLiteral("jexDIAvErRa")); }
    QLineEdit* year(int n) const { return form->findChild<QLineEdit*>(QStringLiteral("txtEROYear%1").arg(n)); }
    jexTxtDbl* rate(int n) const { return form->findChild<jexTxtDbl*>(QStringLiteral("jexEROFX%1").arg(n)); }
    QPushButton* cmd(const char* name) const { return form->findChild<QPushButton*>(QString::fromLatin1(name)); }

    void type(const QString& y1, const QString& fx1, const QString& y2, const QString& fx2) const
    {
        typeInto(rate(1), fx1);
        typeInto(rate(2), fx2);
        typeInto(year(1), y1);
        typeInto(year(2), y2);
    }
};

} // namespace

class TestFrmERO : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void workedExamples_data();
    void workedExamples();
    void checksInTheirOrder_data();
    void checksInTheirOrder();
    void ratesOfTheSessionsCountry();
    void yearThatIsNoNumber();
    void cancelLeavesTheCostEvaluation();
    void openedFromTheCostEvaluation();
    void eachOpeningStartsEmpty();
    void walkingThroughTheForm();
    void terms();
    void yearsKeepTheirTextAfterARefusedOK();
    void firstYearHasTheFocusOnEveryOpening();
    void enterInABoxPressesOK();
    void decimalCommaLocale();
};

void TestFrmERO::initTestCase()
{
    OfferCostForms();
    RegisterOffered();
}

void TestFrmERO::workedExamples_data()
{
    QTest::addColumn<QString>("y1");
    QTest::addColumn<QString>("fx1");
    QTest::addColumn<QString>("y2");
    QTest::addColumn<QString>("fx2");
    QTest::addColumn<double>("expected");
    QTest::newRow("currency losing value") << "2000"
                                           << "100"
                                           << "2005"
                                           << "150" << 7.7892088518;
    QTest::newRow("currency gaining value") << "2001"
                                            << "1.2"
                                            << "2003"
                                            << "1.0" << -9.5445115;
    QTest::newRow("pairs swapped") << "2005"
                                   << "150"
                                   << "2000"
                                   << "100" << 7.7892088518;
    QTest::newRow("no rate in year 1") << "2001"
                                       << "0"
                                       << "2006"
                                       << "150" << 100.0;
}

void TestFrmERO::workedExamples()
{
    QFETCH(QString, y1);
    QFETCH(QString, fx1);
    QFETCH(QString, y2);
    QFETCH(QString, fx2);
    QFETCH(double, expected);
    ERO t;
    QVERIFY(t.open());
    t.type(y1, fx1, y2, fx2);
    t.cmd("cmdEROOK")->click();
    QVERIFY(t.env.ui.messages().isEmpty());
    QVERIFY2(qAbs(t.erosion()->RawValue() - expected) < 1e-6, qPrintable(QString::number(t.erosion()->RawValue())));
    // The rate shows with two decimals and survives the form's activation.
    QCOMPARE(t.erosion()->text(), QLocale::c().toString(expected, 'f', 2));
    QVERIFY(!t.disc->Reload());
    QVERIFY(t.form->isHidden());
    // Nothing is written by the tool.
    QCOMPARE(t.env.scalar("SELECT CED_AVEROSRATE FROM COSTEVALDATA WHERE CED_SESID = 2").toDouble(), 3.0);
}

void TestFrmERO::checksInTheirOrder_data()
{
    QTest::addColumn<QString>("y1");
    QTest::addColumn<QString>("fx1");
    QTest::addColumn<QString>("y2");
    QTest::addColumn<QString>("fx2");
    QTest::addColumn<int>("message");
    const QString thisYear = QString::number(QDate::currentDate().year());
    const QString afterLast = QString::number(frmERO::LastYear() + 1);
    QTest::newRow("no rate in year 2 comes first") << "2001"
                                                   << "1"
                                                   << "2001"
                                                   << "0" << 1080;
    QTest::newRow("the same year twice") << "2000"
                                         << "1"
                                         << "2000"
                                         << "2" << 1097;
    QTest::newRow("before 1980") << "1979"
                                 << "-1"
                                 << "2000"
                                 << "2" << 1085;
    QTest::newRow("after the last year") << "2000"
                                         << "1" << afterLast << "2" << 1085;
    QTest::newRow("a year too large for a year") << "2000"
                                                 << "1"
                                                 << "99999999999"
                                                 << "2" << 1085;
    QTest::newRow("a negative rate") << "2000"
                                     << "-1"
                                     << "2005"
                                     << "2" << 1081;
    QTest::newRow("1980 and 2025 are in") << "1980"
                                          << "1"
                                          << "2025"
                                          << "2" << 0;
    QTest::newRow("this year is in") << "2020"
                                     << "1" << thisYear << "2" << 0;
}

void TestFrmERO::checksInTheirOrder()
{
    QFETCH(QString, y1);
    QFETCH(QString, fx1);
    QFETCH(QString, y2);
    QFETCH(QString, fx2);
    QFETCH(int, message);
    ERO t;
    QVERIFY(t.open());
    t.type(y1, fx1, y2, fx2);
    QVERIFY(t.env.ui.messages().isEmpty());
    t.cmd("cmdEROOK")->click();
    QCOMPARE(t.env.ui.messages(), message ? TestEnv::messageTexts({message}) : QStringList());
    // Refused: the tool stays open and the cost evaluation as it was.
    QCOMPARE(t.form->isVisible(), message != 0);
    QCOMPARE(t.disc->Reload(), message != 0);
    QCOMPARE(t.erosion()->RawValue() == 3.0, message != 0);
}

void TestFrmERO::ratesOfTheSessionsCountry()
{
    ERO t;
    QVERIFY(t.open());
    typeInto(t.year(1), "2000");
    QCOMPARE(t.rate(1)->RawValue(), 100.0);
    // A rate already there is never replaced.
    typeInto(t.rate(2), "160");
    typeInto(t.year(2), "2005");
    QCOMPARE(t.rate(2)->RawValue(), 160.0);
    typeInto(t.year(1), "2005");
    QCOMPARE(t.rate(1)->RawValue(), 100.0);
    // No stored rate: 0, and OK says the second one is missing.
    typeInto(t.rate(2), "0");
    typeInto(t.year(2), "2010");
    QCOMPARE(t.rate(2)->RawValue(), 0.0);
    t.cmd("cmdEROOK")->click();
    QCOMPARE(t.env.ui.messages(), TestEnv::messageTexts({1080}));
    // A year too large for one: logged, the rate left as it is.
    typeInto(t.year(2), "99999999999");
    QCOMPARE(t.rate(2)->RawValue(), 0.0);
    const auto log = t.env.errLogEntries();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().at(2), QStringLiteral("frmERO.txtEROYear2_LostFocus()"));
}

void TestFrmERO::yearThatIsNoNumber()
{
    ERO t;
    QVERIFY(t.open());
    typeInto(t.year(1), "two thousand");
    QCOMPARE(t.env.ui.messages(), TestEnv::messageTexts({1109}));
    QCOMPARE(t.year(1)->text(), QString());
    QCOMPARE(t.rate(1)->RawValue(), 0.0);
    // An empty year is left alone.
    t.env.ui.clear();
    typeInto(t.year(2), "");
    QVERIFY(t.env.ui.messages().isEmpty());
}

void TestFrmERO::cancelLeavesTheCostEvaluation()
{
    ERO t;
    QVERIFY(t.open());
    t.type("2000", "100", "2005", "150");
    t.cmd("cmdEROCancel")->click();
    QVERIFY(t.form->isHidden());
    QCOMPARE(t.erosion()->RawValue(), 3.0);
    // The cost evaluation's next activation keeps what was typed there.
    QVERIFY(!t.disc->Reload());
    QVERIFY(t.env.ui.messages().isEmpty());
}

// The cost evaluation's "Erosion Rate" button opens the tool; the rate it
// hands over stays through the form's next activation and is stored by its
// next save.
void TestFrmERO::openedFromTheCostEvaluation()
{
    ERO t;
    DriveForm(t.env.ui, QStringLiteral("frmERO"), [&t](QWidget* form) {
        t.form = qobject_cast<frmERO*>(form);
        t.type("2000", "100", "2005", "150");
        t.cmd("cmdEROOK")->click();
        return 1;
    });
    t.disc->findChild<QPushButton*>(QStringLiteral("cmdDIAvErRa"))->click();
    QCOMPARE(t.env.ui.forms(), (QStringList{"frmDISC", "frmERO"}));
    t.disc->Form_Activate();
    QVERIFY(qAbs(t.erosion()->RawValue() - 7.7892088518) < 1e-6);
    QVERIFY(t.disc->SaveData());
    QCOMPARE(t.env.scalar("SELECT CED_AVEROSRATE FROM COSTEVALDATA WHERE CED_SESID = 2").toDouble(), 7.7892);
}

void TestFrmERO::eachOpeningStartsEmpty()
{
    ERO t;
    QVERIFY(t.open());
    t.type("2000", "100", "2005", "150");
    t.cmd("cmdEROCancel")->click();
    QVERIFY(t.open());
    QCOMPARE(t.year(1)->text(), QString());
    QCOMPARE(t.year(2)->text(), QString());
    QCOMPARE(t.rate(1)->RawValue(), 0.0);
    QCOMPARE(t.rate(2)->RawValue(), 0.0);
    QVERIFY(frmERO::LastYear() >= 2025);
    QVERIFY(frmERO::LastYear() >= QDate::currentDate().year());
}

// A walk through the form as a user makes it: the focus reaches every box
// with Tab, nothing is said on the way, the captions are the term table's,
// and Escape leaves as Cancel does.
void TestFrmERO::walkingThroughTheForm()
{
    ERO t;
    QVERIFY(t.open());
    QVERIFY(QTest::qWaitForWindowActive(t.form));
    TALVEN_VERIFY_FORM_WALK(t.form, t.env.ui);
}

void TestFrmERO::terms()
{
    ERO t;
    QVERIFY(t.open());
    TALVEN_VERIFY_FORM_TERMS(t.form);
}

// The form check leaves the years as typed: no grouping put into them.
void TestFrmERO::yearsKeepTheirTextAfterARefusedOK()
{
    ERO t;
    QVERIFY(t.open());
    t.type("2001", "1.2", "2001", "1.0");
    t.cmd("cmdEROOK")->click();
    QCOMPARE(t.env.ui.messages(), TestEnv::messageTexts({1097}));
    QCOMPARE(t.year(1)->text(), QStringLiteral("2001"));
    QCOMPARE(t.year(2)->text(), QStringLiteral("2001"));
    // Corrected, the same years pass.
    typeInto(t.year(2), "2003");
    t.cmd("cmdEROOK")->click();
    QVERIFY(t.form->isHidden());
    QVERIFY(qAbs(t.erosion()->RawValue() - -9.5445115) < 1e-6);
}

void TestFrmERO::firstYearHasTheFocusOnEveryOpening()
{
    ERO t;
    for (int opening = 0; opening < 2; ++opening) {
        QVERIFY(t.open());
        QCoreApplication::processEvents();
        // The box the focus is in while the form is the active window.
        QCOMPARE(t.form->focusWidget(), static_cast<QWidget*>(t.year(1)));
        // Left elsewhere when the tool closes.
        t.rate(2)->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QCOMPARE(t.form->focusWidget(), static_cast<QWidget*>(t.rate(2)));
        t.cmd("cmdEROCancel")->click();
        QVERIFY(t.form->isHidden());
    }
}

// Enter in the last box takes the year (its stored rate offered as leaving
// would) and then runs OK.
void TestFrmERO::enterInABoxPressesOK()
{
    ERO t;
    QVERIFY(t.open());
    typeInto(t.year(1), "2000");
    QCOMPARE(t.rate(1)->RawValue(), 100.0);
    enterBox(t.year(2));
    QTest::keyClicks(t.year(2), "2005");
    QTest::keyClick(t.year(2), Qt::Key_Return);
    QVERIFY(t.env.ui.messages().isEmpty());
    QCOMPARE(t.rate(2)->RawValue(), 150.0);
    QVERIFY(t.form->isHidden());
    QVERIFY(qAbs(t.erosion()->RawValue() - 7.7892088518) < 1e-6);
    // In a rate box, the rate typed counts.
    QVERIFY(t.open());
    t.type("2001", "1.2", "2003", "2");
    enterBox(t.rate(2));
    t.rate(2)->selectAll();
    QTest::keyClicks(t.rate(2), "1");
    QTest::keyClick(t.rate(2), Qt::Key_Enter);
    QVERIFY(t.form->isHidden());
    QVERIFY(qAbs(t.erosion()->RawValue() - -9.5445115) < 1e-6);
}

// Under a decimal comma with the point grouping (the separators the system
// gives for German), "1,2" is 1.2 and the years stay years; under the C
// locale's point, "1,2" is refused rather than read as 12.
void TestFrmERO::decimalCommaLocale()
{
    ERO t;
    qorModule::ReadInternationalSettings(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(qorModule::gDecimalSep, QStringLiteral(","));
    QCOMPARE(qorModule::gThousandSep, QStringLiteral("."));
    QVERIFY(t.open());
    t.type("2001", "1,2", "2003", "1,0");
    QCOMPARE(t.rate(1)->RawValue(), 1.2);
    t.cmd("cmdEROOK")->click();
    QVERIFY(t.env.ui.messages().isEmpty());
    QVERIFY(qAbs(t.erosion()->RawValue() - -9.5445115) < 1e-6);
    QCOMPARE(t.erosion()->text(), QStringLiteral("-9,54"));

    qorModule::ReadInternationalSettings(QLocale::c());
    QVERIFY(t.open());
    typeInto(t.rate(1), "1,2");
    QCOMPARE(t.env.ui.messages(), TestEnv::messageTexts({1109}));
    QCOMPARE(t.rate(1)->RawValue(), 0.0);
}

QTEST_MAIN(TestFrmERO)
#include "tst_frmERO.moc"
