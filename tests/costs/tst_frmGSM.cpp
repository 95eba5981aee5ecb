// The efficiency of GSM networks: the inverse Erlang B search, the average
// fee, the stored inputs and results, the refusals that store nothing, and
// the inefficiency form opened after a successful OK.

#include "DrawnText.h"
#include "EntryFormTesting.h"
#include "FormDriver.h"
#include "TermCheck.h"
#include "TestEnv.h"

#include "costEntryMessages.h"
#include "cConn.h"
#include "costForms.h"
#include "frmCL.h"
#include "frmGSM.h"
#include "modUtility.h"
#include "qorMessages.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorTrans.h"
#include "qorTransForms.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Given to qorSession::gSessionID and used as the key of every query below.
constexpr int kSession = 4;
// S, C, L, Q, Y, M, H of the worked example: 10 stations of 20 channels
// (16 traffic channels each) carry 4,915 customers of 0.02 Erlang at a
// blocking of 2 %; 4,000 use them.
const QStringList kWorked = {"10", "20", "2", "3000", "1000", "20", "0.02"};

void makeSession(const TestEnv& env, bool costEvalRow = true, bool simulRow = true)
{
    // The form reads these globals, so each test sets them before opening it.
    qorSession::gSessionID = kSession;
    qorSession::gIsGSM = 1;
    // The values 777 and 5 in COSTEVALDATA and 50 and 2 in SIMULPARAMETERS show which columns OK
    // rewrites: the equity 777 and the tax 50 come back unchanged, while the current capacity 5
    // and the fare 2 are replaced.
    if (costEvalRow)
        QVERIFY(
            env.exec("INSERT INTO COSTEVALDATA (CED_SESID, CED_EQUITY, CED_CURRCAP) VALUES (?, 777, 5)", {kSession}));
    if (simulRow)
        QVERIFY(
            env.exec("INSERT INTO SIMULPARAMETERS (SP_SESID, SP_CONTAX, SP_MONTHFARE) VALUES (?, 50, 2)", {kSession}));
}

QList<QVariantList> stored(const TestEnv& env)
{
    // The columns follow the seven boxes in order, then used and current capacity and equity; a
    // missing row in either table shortens the list instead of adding nulls.
    return env.rows("SELECT CED_GSMBTS, CED_GSMCHN, CED_GSMLOSS, CED_GSMPSP, CED_GSMPRP, CED_GSMMSF, CED_GSMTMH, "
                    "CED_USEDCAP, CED_CURRCAP, CED_EQUITY FROM COSTEVALDATA WHERE CED_SESID = ?",
                    {kSession}) +
           env.rows("SELECT SP_MONTHFARE, SP_CONTAX FROM SIMULPARAMETERS WHERE SP_SESID = ?", {kSession});
}

frmGSM* openGSM()
{
    return entryTesting::show<frmGSM>(QStringLiteral("frmGSM"));
}

void typeAll(frmGSM* f, const QStringList& values)
{
    // Boxes 0 to 6 take S, C, L, Q, Y, M and H in that order, so values needs at least seven
    // entries.
    for (int k = 0; k < 7; ++k)
        typeInto(f->Box(k), values.at(k));
}

} // namespace

class tst_frmGSM : public QObject {
    Q_OBJECT

    int inefShown = 0;

    // Counts openings of frmInef; an opening with a mode or properties sets the count to -100, so
    // every later check against 0 or 1 fails.
    void answerInef(TestEnv& env)
    {
        inefShown = 0;
        env.ui.formHandlers[QStringLiteral("frmInef")] = [this](const QString& mode, const QVariantMap& properties) {
            ++inefShown;
            // Opened by name with nothing set.
            if (!mode.isEmpty() || !properties.isEmpty())
                inefShown = -100;
            return 1;
        };
    }

private slots:
    void initTestCase()
    {
        OfferCostForms();
        RegisterOffered();
    }

    void cleanup()
    {
        qorForms::Unload(QStringLiteral("frmGSM"));
        // The created hook and the language are reset after each test, so a test that stops before
        // switching back to language 1 leaves nothing behind for the next.
        qorForms::SetCreatedHook(nullptr);
        qorModule::gLangID = 1;
    }

    void calculeTrafic_data()
    {
        QTest::addColumn<double>("p");
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("traffic");
        // The traffics are compared bit for bit, with 17 digits printed on failure; one channel at
        // 50 % gives 1.0009765625, just above the exact Erlang B answer of 1.
        QTest::newRow("one channel at 0.5") << 0.5 << 1 << 1.0009765625;
        QTest::newRow("16 channels at 0.02") << 0.02 << 16 << 9.8297119140625;
        QTest::newRow("8 channels at 0.02") << 0.02 << 8 << 3.62701416015625;
        QTest::newRow("no blocking") << 0.0 << 16 << 0.0;
        // No blocking, no channel or a negative channel count each give 0 and still count as
        // converged.
        QTest::newRow("no channel") << 0.5 << 0 << 0.0;
        QTest::newRow("negative channels") << 0.02 << -16 << 0.0;
    }

    void calculeTrafic()
    {
        QFETCH(double, p);
        QFETCH(int, n);
        QFETCH(double, traffic);
        bool converged = false;
        const double got = frmGSM::CalculeTrafic(p, n, &converged);
        QVERIFY2(got == traffic, qPrintable(QString::number(got, 'g', 17)));
        // The flag starts false, so a call that never sets it fails here.
        QVERIFY(converged);
    }

    void searchAlwaysEnds()
    {
        TestEnv env;
        // A blocking of 100 % is never reached within the interval searched:
        // the search gives up, logged.
        bool converged = true;
        // With a blocking of 1 the search stops unconverged yet returns a positive traffic, and
        // logs one error under the method's name.
        const double got = frmGSM::CalculeTrafic(1.0, 4, &converged);
        QVERIFY(!converged);
        QVERIFY(got > 0);
        QCOMPARE(env.errLogEntries().size(), 1);
        QCOMPARE(env.errLogEntries().first().at(2), QStringLiteral("frmGSM.CalculeTrafic([double],[long])"));
    }

    void averageMSF_data()
    {
        QTest::addColumn<double>("q");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("m");
        QTest::addColumn<double>("fee");
        // The rows fit Q × M / (Q + Y): 3000 × 20 / 4000 = 15, and no customers at all gives 0
        // rather than a division by zero.
        QTest::newRow("worked") << 3000.0 << 1000.0 << 20.0 << 15.0;
        QTest::newRow("post-paid only") << 500.0 << 0.0 << 12.5 << 12.5;
        QTest::newRow("no customers") << 0.0 << 0.0 << 20.0 << 0.0;
    }

    void averageMSF()
    {
        QFETCH(double, q);
        QFETCH(double, y);
        QFETCH(double, m);
        QFETCH(double, fee);
        QCOMPARE(frmGSM::AverageMSF(q, y, m), fee);
    }

    void workedExampleStored()
    {
        TestEnv env;
        makeSession(env);
        answerInef(env);
        frmGSM* f = openGSM();
        QVERIFY(f);
        typeAll(f, kWorked);
        QTest::mouseClick(f->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
        QCOMPARE(env.ui.messages(), QStringList());
        // 16 channels at 2 % carry 9.8297 Erlang per station; 10 stations carry 98.297, which at
        // 0.02 Erlang per customer is 4914.86, stored as the current capacity 4,915. Used is 3000
        // + 1000 = 4000, and the fee 15 replaces the stored 2.
        QCOMPARE(stored(env), (QList<QVariantList>{{10.0, 20.0, 2.0, 3000.0, 1000.0, 20.0, 0.02, 4000.0, 4915.0, 777.0},
                                                   {15.0, 50.0}}));
        QVERIFY(!f->isVisible());
        // The inefficiency form is opened exactly once, once the results are stored and this form
        // is hidden.
        QCOMPARE(inefShown, 1);
        TALVEN_VERIFY_FORM_TERMS(f);
    }

    void inputsStoredWithTheirDecimals()
    {
        TestEnv env;
        makeSession(env);
        answerInef(env);
        frmGSM* f = openGSM();
        // S and C keep their decimals, Q and Y are stored whole (3000.4 as 3000, 999.6 as 1000), M
        // with four decimals, and the loss and H with twelve.
        typeAll(f, {"10.5", "21.75", "2.1234567890123", "3000.4", "999.6", "20.123456", "0.0251234567891234"});
        f->OKButton_Click();
        const QVariantList r = stored(env).first();
        QCOMPARE(r.at(0).toDouble(), 10.5);
        QCOMPARE(r.at(1).toDouble(), 21.75);
        QCOMPARE(r.at(2).toDouble(), 2.123456789012);
        QCOMPARE(r.at(3).toDouble(), 3000.0);
        QCOMPARE(r.at(4).toDouble(), 1000.0);
        QCOMPARE(r.at(5).toDouble(), 20.1235);
        QCOMPARE(r.at(6).toDouble(), 0.025123456789);
        QCOMPARE(r.at(7).toDouble(), 4000.0); // 3000.4 + 999.6
        QCOMPARE(inefShown, 1);
    }

    void missingRows()
    {
        TestEnv env;
        makeSession(env, false, false);
        answerInef(env);
        frmGSM* f = openGSM();
        // Without either row every box shows 0.
        for (int k = 0; k < 7; ++k)
            QCOMPARE(f->Box(k)->text(), QStringLiteral("0"));
        typeAll(f, kWorked);
        f->OKButton_Click();
        // The inputs and capacities are kept in a row of their own; the fee
        // waits for the tariff parameters.
        QCOMPARE(stored(env),
                 (QList<QVariantList>{{10.0, 20.0, 2.0, 3000.0, 1000.0, 20.0, 0.02, 4000.0, 4915.0, 0.0}}));
        // OK adds no SIMULPARAMETERS row, and the COSTEVALDATA row it inserts has an equity of 0.
        QCOMPARE(env.count("SIMULPARAMETERS"), 0);
        QCOMPARE(inefShown, 1);
    }

    void storedFiguresShown()
    {
        TestEnv env;
        makeSession(env);
        QVERIFY(env.exec("UPDATE COSTEVALDATA SET CED_GSMBTS = 12, CED_GSMLOSS = 2.5, CED_GSMTMH = 0.0125, "
                         "CED_GSMPSP = NULL WHERE CED_SESID = ?",
                         {kSession}));
        frmGSM* f = openGSM();
        QCOMPARE(f->Box(0)->text(), QStringLiteral("12"));
        QCOMPARE(f->Box(2)->text(), QStringLiteral("2.5"));
        QCOMPARE(f->Box(6)->text(), QStringLiteral("0.0125"));
        // A NULL column and a column never set both show 0.
        QCOMPARE(f->Box(3)->text(), QStringLiteral("0"));
        QCOMPARE(f->Box(1)->text(), QStringLiteral("0"));
    }

    void refusals_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("message");
        // Losses of 0, 95 and 120 are all refused with the same message; a busy-hour traffic of 0
        // gets a message of its own.
        QTest::newRow("loss 0") << 2 << "0" << int(costEntryMsg::kGsmLossOutOfRange);
        QTest::newRow("loss 120") << 2 << "120" << int(costEntryMsg::kGsmLossOutOfRange);
        QTest::newRow("loss 95") << 2 << "95" << int(costEntryMsg::kGsmLossOutOfRange);
        QTest::newRow("busy-hour traffic 0") << 6 << "0" << int(costEntryMsg::kCapacityZero);
        // A letter O in place of a zero, an empty box and a negative station or channel count are
        // each reported as not numbers.
        QTest::newRow("no number") << 3 << "3O00" << int(qorMsg::kFieldsNotNumbers);
        QTest::newRow("empty") << 5 << "" << int(qorMsg::kFieldsNotNumbers);
        QTest::newRow("negative stations") << 0 << "-10" << int(qorMsg::kFieldsNotNumbers);
        QTest::newRow("negative channels") << 1 << "-20" << int(qorMsg::kFieldsNotNumbers);
    }

    // A refusal says why, stores nothing and puts the user into the box at
    // fault with its text selected.
    void refusals()
    {
        QFETCH(int, box);
        QFETCH(QString, text);
        QFETCH(int, message);
        TestEnv env;
        makeSession(env);
        answerInef(env);
        frmGSM* f = openGSM();
        // Read before typing, so the comparison after OK shows that a refusal stores nothing at
        // all.
        const auto before = stored(env);
        QStringList values = kWorked;
        values[box] = text;
        typeAll(f, values);
        QTest::mouseClick(f->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
        // Lets any focus change the form posted take effect before the focus is checked.
        QCoreApplication::processEvents();
        QCOMPARE(stored(env), before);
        QCOMPARE(env.ui.messages(), TestEnv::messageTexts({message}));
        QVERIFY(f->isVisible());
        QCOMPARE(inefShown, 0);
        QCOMPARE(f->focusWidget(), f->Box(box));
        // The box at fault keeps its text as typed, unformatted, with all of it selected.
        QCOMPARE(f->Box(box)->selectedText(), f->Box(box)->text());
        QCOMPARE(f->Box(box)->text(), text);
    }

    // Figures that put more customers on the network than its stations
    // carry are refused by this form, with both capacities named: the
    // inefficiency form would keep them locked and refuse them there.
    void usedAboveCurrentRefused_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("fault"); // the box the user is put into
        // 0.025 Erlang per customer: 3,932 customers carried.
        QTest::newRow("busier customers") << QStringList{"10", "20", "2", "3000", "1000", "20", "0.025"} << "4,000"
                                          << "3,932" << 3;
        // 3915 + 1001 = 4916 customers exceed the 4,915 the worked network carries by one; in both
        // customer rows the focus goes to the post-paid box.
        QTest::newRow("one customer too many") << QStringList{"10", "20", "2", "3915", "1001", "20", "0.02"} << "4,916"
                                               << "4,915" << 3;
        // With no stations, or with fewer channels than stations, the current capacity is 0, and
        // the focus goes to the stations or the channels box instead.
        QTest::newRow("no stations") << QStringList{"0", "20", "2", "1", "0", "20", "0.02"} << "1"
                                     << "0" << 0;
        QTest::newRow("fewer channels than stations") << QStringList{"10", "1", "2", "1", "0", "20", "0.02"} << "1"
                                                      << "0" << 1;
    }

    void usedAboveCurrentRefused()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, used);
        QFETCH(QString, current);
        QFETCH(int, fault);
        TestEnv env;
        makeSession(env);
        answerInef(env);
        frmGSM* f = openGSM();
        const auto before = stored(env);
        typeAll(f, values);
        // The user was last in the loss box.
        f->Box(2)->setFocus(Qt::MouseFocusReason);
        // Because the focus starts in the loss box, the check below shows the form moving it to
        // the box at fault.
        QTest::mouseClick(f->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(env.ui.messages(), QStringList{modUtility::FillPlaceholders(
                                        qorTrans::GetMessage(costEntryMsg::kGsmUsedAboveCurrent), {used, current})});
        QCOMPARE(stored(env), before);
        QCOMPARE(inefShown, 0);
        QVERIFY(f->isVisible());
        QCOMPARE(f->focusWidget(), f->Box(fault));
        QCOMPARE(f->Box(fault)->selectedText(), f->Box(fault)->text());
        // Corrected, the same form goes on.
        typeInto(f->Box(6), QStringLiteral("0.02"));
        typeInto(f->Box(0), QStringLiteral("10"));
        typeInto(f->Box(1), QStringLiteral("20"));
        typeInto(f->Box(3), QStringLiteral("3000"));
        typeInto(f->Box(4), QStringLiteral("1000"));
        QTest::mouseClick(f->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
        QCOMPARE(inefShown, 1);
        // 4,915 is the current capacity of the worked figures, stored by the same form instance
        // that refused them before.
        QCOMPARE(stored(env).first().at(8).toDouble(), 4915.0);
    }

    // The figures show grouped, with their decimals, once loaded and once a
    // box is left; the loss and the busy-hour traffic show their units.
    void figuresShownGroupedWithUnits()
    {
        TestEnv env;
        makeSession(env);
        QVERIFY(env.exec("UPDATE COSTEVALDATA SET CED_GSMBTS = 1200, CED_GSMCHN = 36000, CED_GSMLOSS = 2.5, "
                         "CED_GSMPSP = 1250000, CED_GSMPRP = 0, CED_GSMMSF = 1234.5, CED_GSMTMH = 0.025 "
                         "WHERE CED_SESID = ?",
                         {kSession}));
        frmGSM* f = openGSM();
        QStringList shown;
        for (int k = 0; k < 7; ++k)
            shown << f->Box(k)->text();
        // Loaded figures show with thousands separators and their own decimals: 1234.5 as 1,234.5,
        // 0.025 unchanged.
        QCOMPARE(shown, (QStringList{"1,200", "36,000", "2.5", "1,250,000", "0", "1,234.5", "0.025"}));
        typeInto(f->Box(3), QStringLiteral("2500000"));
        QCOMPARE(f->Box(3)->text(), QStringLiteral("2,500,000"));
        typeInto(f->Box(6), QStringLiteral("0.0125"));
        QCOMPARE(f->Box(6)->text(), QStringLiteral("0.0125"));
        // What is no number stays as typed, for OK to point at.
        typeInto(f->Box(4), QStringLiteral("12x"));
        QCOMPARE(f->Box(4)->text(), QStringLiteral("12x"));
        QCOMPARE(env.ui.messages(), QStringList());

        // A unit beside its box, on the same row.
        const auto unitBeside = [f](const char* label, int box) {
            auto* l = f->findChild<QLabel*>(QString::fromLatin1(label));
            // An absent or hidden label counts as no unit.
            if (!l || !l->isVisible())
                return QString();
            const QRect b = f->Box(box)->geometry();
            const QRect u = l->geometry();
            // The label must start at or right of the box's right edge, with its vertical centre
            // within the box's rows.
            return u.left() >= b.right() && u.center().y() >= b.top() && u.center().y() <= b.bottom() ? l->text()
                                                                                                      : QString();
        };
        QCOMPARE(unitBeside("labelPerc", 2), QStringLiteral("%"));
        QCOMPARE(unitBeside("labelErlang", 6), QStringLiteral("Erlang"));
        TALVEN_VERIFY_FORM_TERMS(f);

        // Translated, every label shows whole: as wide as its text, and the
        // fee is the post-paid customers', not the cut "cstmrs".
        QCoreApplication::processEvents();
        // A visible label narrower than its size hint would cut its text.
        for (const QLabel* l : f->findChildren<QLabel*>())
            QVERIFY2(!l->isVisible() || l->width() >= l->sizeHint().width(), qPrintable(l->objectName()));
        QCOMPARE(f->findChild<QLabel*>("lblGSM5")->text(),
                 QStringLiteral("Monthly rental fee applied to post-paid customers"));
    }

    void tooManyChannels()
    {
        TestEnv env;
        makeSession(env);
        answerInef(env);
        frmGSM* f = openGSM();
        const auto before = stored(env);
        // A billion channels on one station brings no message: OK logs one error under its own
        // name, stores nothing and keeps the form open.
        typeAll(f, {"1", "1000000000", "2", "3000", "1000", "20", "0.025"});
        f->OKButton_Click();
        QCOMPARE(stored(env), before);
        QCOMPARE(inefShown, 0);
        QVERIFY(f->isVisible());
        QCOMPARE(env.errLogEntries().size(), 1);
        QCOMPARE(env.errLogEntries().first().at(2), QStringLiteral("frmGSM.OKButton_Click()"));
    }

    void noCustomersNoStations()
    {
        TestEnv env;
        makeSession(env);
        answerInef(env);
        frmGSM* f = openGSM();
        // No stations and no customers pass: used 0 does not exceed current 0, and the fee is 0,
        // as AverageMSF gives for no customers.
        typeAll(f, {"0", "20", "2", "0", "0", "20", "0.025"});
        f->OKButton_Click();
        QCOMPARE(stored(env),
                 (QList<QVariantList>{{0.0, 20.0, 2.0, 0.0, 0.0, 20.0, 0.025, 0.0, 0.0, 777.0}, {0.0, 50.0}}));
        QCOMPARE(inefShown, 1);
    }

    void cancelUnloads()
    {
        TestEnv env;
        makeSession(env);
        frmGSM* f = openGSM();
        QPointer<frmGSM> first(f);
        const auto before = stored(env);
        typeInto(f->Box(0), QStringLiteral("99"));
        QTest::mouseClick(f->findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
        QVERIFY(!f->isVisible());
        QCoreApplication::processEvents();
        // The QPointer is read after processEvents, so a deletion posted to the event loop is
        // enough to make it null.
        QVERIFY(first.isNull());
        QCOMPARE(stored(env), before);
        // A new form, loaded from the database.
        f = openGSM();
        // The 99 typed before Cancel was never stored, so the new form shows the 0 from the
        // database.
        QCOMPARE(f->Box(0)->text(), QStringLiteral("0"));
    }

    void untranslatedLabelsAreMarked_data()
    {
        QTest::addColumn<bool>("shownBefore");
        QTest::newRow("first showing in the language") << false;
        QTest::newRow("after a change of language") << true;
    }

    // In a language with only the number of stations translated, every
    // other label of the form shows its English text in red, the session's
    // line over the boxes too, however the form came to show it.
    void untranslatedLabelsAreMarked()
    {
        QFETCH(bool, shownBefore);
        TestEnv env;
        makeSession(env);
        QVERIFY(env.exec("INSERT INTO LANG (LA_ID, LA_NAME) VALUES (2, 'Deutsch')"));
        // Language 2 copies every language-1 term with a single space as its text, except
        // lblGSM1's; each of those is expected to fall back to the English text.
        QVERIFY(env.exec("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX, TE_COMMENT) SELECT TE_ID, 2, "
                         "TE_GUI, CASE TE_GUI WHEN 'lblGSM1' THEN 'Anzahl der Stationen' ELSE ' ' END, TE_INDEX, "
                         "TE_COMMENT FROM TERM WHERE TE_LANGID = 1"));
        qorTrans::TranslateAll();
        if (shownBefore) {
            frmGSM* f = openGSM();
            // Shown in language 1, no label carries the untranslated property.
            QCOMPARE(f->findChild<QLabel*>("lblGSM2")->property("untranslated"), QVariant());
            f->hide();
        }
        // In the second data row the form already shown and hidden meets the switch, so both ways
        // of coming to show language 2 are covered.
        qorModule::SwitchLanguage(2);
        frmGSM* f = openGSM();
        // The session's line and the buttons by the keys their design gives
        // them.
        const QStringList english{"Label1",  "lblGSM2", "lblGSM3",  "lblGSM4",     "lblGSM5",
                                  "lblGSM6", "lblGSM7", "OKButton", "CancelButton"};
        for (const QString& name : english) {
            auto* control = f->findChild<QWidget*>(name);
            QVERIFY2(control && control->isVisible(), qPrintable(name));
            // Each caption equals the language-1 term for the control's key, and the control is
            // drawn in the untranslated colour only.
            QCOMPARE(qorTrans::Caption(control), qorTrans::GetTermValue(gConn, 1, qorTrans::TermKey(control), 0));
            QVERIFY2(control->property("untranslated").toBool(), qPrintable(name));
            QCOMPARE(DrawnTextColours(control), QList<QColor>{qorTrans::kUntranslatedColour});
        }
        QCOMPARE(f->findChild<QLabel*>("Label1")->text(), QStringLiteral("Radio network and customers of the session"));
        auto* translated = f->findChild<QLabel*>("lblGSM1");
        QCOMPARE(translated->text(), QStringLiteral("Anzahl der Stationen"));
        QVERIFY(!translated->property("untranslated").toBool());
        QVERIFY(!DrawnTextColours(translated).contains(qorTrans::kUntranslatedColour));
        auto* frame = f->findChild<QGroupBox*>("frame1");
        // The group box frame1 is marked and coloured too.
        QVERIFY(frame->property("untranslated").toBool());
        QCOMPARE(DrawnTextColours(frame), QList<QColor>{qorTrans::kUntranslatedColour});
        qorModule::SwitchLanguage(1);
        // Switching back to language 1 clears the mark on the same form instance.
        QVERIFY(!f->findChild<QLabel*>("lblGSM2")->property("untranslated").toBool());
    }
};

QTEST_MAIN(tst_frmGSM)
#include "tst_frmGSM.moc"
