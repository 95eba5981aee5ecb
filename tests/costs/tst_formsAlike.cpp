// What every data-entry form does alike, driven through the real widgets of
// each form with real mouse clicks and keys (so that the focus moves as it
// does for a user): each showing starts in the form's first entry box, and
// leaving a form by Cancel, Escape or its close button runs no check of the
// box the user was in and stores nothing, while OK clicked over a box that
// refuses what it holds keeps the user in the box. A box that refuses what
// was typed stops the click that left it, every time: each attempt to leave
// it says why, once, the button clicked is not left pressed and does
// nothing, and the box keeps what was typed, for the user to mend. A box
// that says why and then takes what it can (an emptied box its last number
// back) stops that click alike, and the next click acts. Clicks
// come through the window system: the press brings the refusal's box up,
// and the button is let go while it is open (the window under it is blocked
// then). Messages are real modal boxes, each with its own event loop, or the
// test seam's, which return at once.

#include "FormDriver.h"
#include "GoldenStudy.h"
#include "TestEnv.h"

#include "costForms.h"
#include "modUtility.h"
#include "modelForms.h"
#include "qorMessages.h"
#include "qorModule_forms.h"
#include "qorModule_startup.h"
#include "qorSession.h"
#include "trafficForms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

using namespace golden;

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Every row of every table, to show that nothing was stored.
QList<QVariantList> wholeDatabase(const TestEnv& env)
{
    QList<QVariantList> all;
    for (const QVariantList& t : env.rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                          "'sqlite_%' ORDER BY name")) {
        all << QVariantList{t.at(0)};
        all << env.rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t.at(0).toString()));
    }
    return all;
}

// A form as the program shows it: with its mode and properties, in front and
// active.
QWidget* showForm(const QString& name, const QString& mode, const QVariantMap& properties)
{
    if (qorForms::Show(name, mode, false, properties) < 0)
        return nullptr;
    QWidget* form = qorForms::Form(name);
    // The window system may report the last window hidden as inactive only
    // now: activate once that is over.
    settle();
    form->activateWindow();
    // (The offscreen platform does not always activate a window shown
    // again.)
    (void)QTest::qWaitFor([form] { return form->isActiveWindow(); }, 500);
    settle();
    return form;
}

// A control by name, or by name and index in a control array ("txtAAAmm:1").
QWidget* controlOf(const QWidget* form, const QString& address)
{
    const QStringList parts = address.split(QLatin1Char(':'));
    return qorForms::Control(form, parts.at(0), parts.size() > 1 ? parts.at(1).toInt() : -1);
}

// The user clicks into a box of a shown form and types over what it holds.
void typeOver(QLineEdit* entry, const QString& text)
{
    QTest::mouseClick(entry, Qt::LeftButton);
    settle();
    QVERIFY(entry->hasFocus());
    entry->selectAll();
    QTest::keyClicks(entry, text);
    QCOMPARE(entry->text(), text);
}

struct FormCase {
    const char* form;
    const char* mode;
    const char* box;    // where the user types what cannot be taken
    const char* text;   // what is typed
    const char* cancel; // the form's Cancel button
    const char* ok;     // the form's OK button
};

// The forms with boxes that check what they hold, each with a box whose
// check refuses the text typed (or, for the international prices' share,
// stores it when the box is left).
const FormCase kForms[] = {
    {"frmERL", "", "txtERLIntIn", "12x", "cmdERLCancel", "cmdERLOK"},
    {"frmCurTar", "", "jexCTUrban", "12x", "cmdCTCancel", "cmdCTOK"},
    {"frmIPE", "CT", "txtIPETraIn", "12x", "cmdIPECancel", "cmdIPEOK"},
    {"frmIPE", "CT", "jexIPEPerInt", "55", "cmdIPECancel", nullptr},
    {"frmCD", "", "txtCDNatOut", "12x", "cmdCDCancel", "cmdCDOK"},
    {"frmDISC", "2", "txtDIEquity", "12x", "cmdDICancel", "cmdDIOK"},
    {"frmGA", "", "txtGAPur", "12x", "cmdGACancel", "cmdGAOK"},
    {"frmAA", "", "txtAAAmm:1", "12x", "cmdAACancel", "cmdAAOK"},
    {"frmInef", "", "jexINAnnGrow", "12x", "cmdINCancel", "cmdINOK"},
    {"frmGSM", "", "maskGSMLOS", "12x", "CancelButton", "OKButton"},
    {"frmERO", "", "txtEROYear1", "12x", "cmdEROCancel", nullptr},
    {"frmGCC", "", "txtGCCapCost", "12x", "cmdGCCancel", "cmdGCOK"},
    {"frmTAN", "1", "txtTANRealTraffic", "12x", "cmdTANCancel", "cmdTANOK"},
    {"frmGetSesName", "NEW", "txtNSSesName", "   ", "cmdNSCancel", nullptr},
};

} // namespace

class TestFormsAlike : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qorModule::FormNames();
        OfferModelForms();
        OfferCostForms();
        OfferTrafficForms();
        RegisterOffered();
    }

    void cleanup()
    {
        UnloadFormsButMain();
    }

    // Leaving by Cancel, Escape or the close button: the form goes without a
    // word. A click on OK instead, while the box holds what it refuses: the
    // box's message, once; the user stays in the box and the form open.
    // Nothing stored either way.
    void leavingRunsNoCheckAndStoresNothing_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("way"); // a button's name, "Escape" or "close"
        QTest::addColumn<bool>("kept");   // the button acts on what is typed
        for (const FormCase& c : kForms) {
            for (const QString& way :
                 {QString::fromLatin1(c.cancel), QStringLiteral("Escape"), QStringLiteral("close")})
                QTest::addRow("%s %s, %s", c.form, c.box, qPrintable(way))
                    << QString::fromLatin1(c.form) << QString::fromLatin1(c.mode) << QString::fromLatin1(c.box)
                    << QString::fromLatin1(c.text) << way << false;
            if (c.ok)
                QTest::addRow("%s %s, %s", c.form, c.box, c.ok)
                    << QString::fromLatin1(c.form) << QString::fromLatin1(c.mode) << QString::fromLatin1(c.box)
                    << QString::fromLatin1(c.text) << QString::fromLatin1(c.ok) << true;
        }
    }

    void leavingRunsNoCheckAndStoresNothing()
    {
        QFETCH(QString, form);
        QFETCH(QString, mode);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, way);
        QFETCH(bool, kept);
        TestEnv env;
        loadInputs(env);
        makeCurrent(2);
        QPointer<QWidget> f = showForm(form, mode, {});
        QVERIFY(f);
        auto* entry = qobject_cast<QLineEdit*>(controlOf(f, box));
        QVERIFY(entry);
        const QList<QVariantList> before = wholeDatabase(env);
        env.ui.clear();

        typeOver(entry, text);

        if (way == QLatin1String("Escape")) {
            QTest::keyClick(entry, Qt::Key_Escape);
        } else if (way == QLatin1String("close")) {
            f->close();
        } else {
            auto* button = qobject_cast<QPushButton*>(controlOf(f, way));
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        settle();

        if (kept) {
            QVERIFY2(f && f->isVisible(), "the form closed");
            QCOMPARE(env.ui.messages().size(), 1);
            QCOMPARE(f->focusWidget(), entry);
        } else {
            QVERIFY2(!f || !f->isVisible(), "the form stayed");
            QCOMPARE(env.ui.messages(), QStringList());
        }
        QCOMPARE(wholeDatabase(env), before);
    }

    void eachShowingStartsInTheFirstBox_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("later"); // a control the user was in when the form last closed
        QTest::newRow("current tariffs, left on OK") << "frmCurTar"
                                                     << "" << QVariantMap{{"Reload", true}} << "jexCTUrban"
                                                     << "cmdCTOK";
        QTest::newRow("current tariffs, left in a box") << "frmCurTar"
                                                        << "" << QVariantMap{{"Reload", true}} << "jexCTUrban"
                                                        << "jexCTFare";
        QTest::newRow("international prices") << "frmIPE"
                                              << "CT" << QVariantMap() << "txtIPEOper"
                                              << "jexIPERepTIn";
        QTest::newRow("Erlang matrix") << "frmERL"
                                       << "" << QVariantMap() << "txtERLIntIn"
                                       << "txtERLIntOut";
        QTest::newRow("cost evaluation") << "frmDISC"
                                         << "2" << QVariantMap{{"Reload", true}} << "txtDINetFinDebt"
                                         << "txtDIEquity";
        QTest::newRow("inefficiency") << "frmInef"
                                      << "" << QVariantMap() << "txtINCurCap"
                                      << "jexINAnnGrow";
        QTest::newRow("commercial data") << "frmCD"
                                         << "" << QVariantMap() << "txtCDNatOut"
                                         << "txtCDIntOut";
        QTest::newRow("erosion rates") << "frmERO"
                                       << "" << QVariantMap() << "txtEROYear1"
                                       << "jexEROFX1";
        QTest::newRow("new session") << "frmGetSesName"
                                     << "NEW" << QVariantMap() << "txtNSSesName"
                                     << "txtNSYear";
    }

    void eachShowingStartsInTheFirstBox()
    {
        QFETCH(QString, form);
        QFETCH(QString, mode);
        QFETCH(QVariantMap, properties);
        QFETCH(QString, first);
        QFETCH(QString, later);
        TestEnv env;
        loadInputs(env);
        makeCurrent(2);
        for (int showing = 1; showing <= 2; ++showing) {
            QWidget* f = showForm(form, mode, properties);
            QVERIFY(f);
            // The control that has the focus while the form is active.
            QCOMPARE(f->focusWidget(), controlOf(f, first));
            // The user goes elsewhere, then leaves the form.
            QWidget* elsewhere = controlOf(f, later);
            QTest::mouseClick(elsewhere, Qt::LeftButton);
            settle();
            QCOMPARE(f->focusWidget(), elsewhere);
            QTest::keyClick(elsewhere, Qt::Key_Escape);
            settle();
            QVERIFY(!f->isVisible());
        }
    }

    void refusedBoxStopsEachClick_data();
    void refusedBoxStopsEachClick();
    void boxTakenWithAMessageStopsOneClick_data();
    void boxTakenWithAMessageStopsOneClick();
};

void TestFormsAlike::refusedBoxStopsEachClick_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<int>("message");
    QTest::addColumn<bool>("realBoxes");
    struct Case {
        const char* name;
        const char* form;
        const char* mode;
        QVariantMap properties;
        const char* box;
        const char* ok;
        long message;
    };
    const Case cases[] = {
        {"general accountancy", "frmGA", "", {}, "txtGAPur", "cmdGAOK", qorMsg::kNegativeCost},
        {"general accountancy, assets", "frmGA", "", {}, "txtGANFANFA", "cmdGAOK", qorMsg::kNegativeAsset},
        {"asset details", "frmAA", "", {}, "txtAAAmm:1", "cmdAAOK", qorMsg::kNegativeAmortisation},
        {"amortisation table",
         "frmAAT",
         "",
         {{"Element", 1}, {"DetailType", 1}},
         "txtAATValue:1",
         "cmdAATOK",
         qorMsg::kNegativeAmortisation},
        {"geographical correction", "frmGCC", "", {}, "txtGCCapCost", "cmdGCOK", qorMsg::kNegativeCost},
        {"cost evaluation", "frmDISC", "2", {}, "txtDICProCli", "cmdDIOK", qorMsg::kNegativeCost},
        {"current tariffs", "frmCurTar", "", {}, "jexCTUrban", "cmdCTOK", qorMsg::kNegativePrice},
        {"current tariffs, share", "frmCurTar", "", {}, "jexCTContr", "cmdCTOK", qorMsg::kPercentRange},
        {"commercial data", "frmCD", "", {}, "jexCDNorUrb", "cmdCDOK", qorMsg::kNegativePrice},
    };
    for (const Case& c : cases)
        for (const bool real : {true, false})
            QTest::addRow("%s, %s", c.name, real ? "modal boxes" : "seam")
                << QString::fromLatin1(c.form) << QString::fromLatin1(c.mode) << c.properties
                << QString::fromLatin1(c.box) << QString::fromLatin1(c.ok) << int(c.message) << real;
}

// "-5" typed, then OK clicked twice: the box's message each time, OK's
// handler never run, the button not left down, the box still holding what
// was typed with the focus in it. Mended, the next click is OK's again.
void TestFormsAlike::refusedBoxStopsEachClick()
{
    QFETCH(QString, form);
    QFETCH(QString, mode);
    QFETCH(QVariantMap, properties);
    QFETCH(QString, box);
    QFETCH(QString, ok);
    QFETCH(int, message);
    QFETCH(bool, realBoxes);
    TestEnv env;
    loadInputs(env);
    makeCurrent(2);
    QPointer<QWidget> f = showForm(form, mode, properties);
    QVERIFY(f);
    auto* entry = qobject_cast<QLineEdit*>(controlOf(f, box));
    auto* button = f->findChild<QAbstractButton*>(ok);
    QVERIFY(entry && button);
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    env.ui.realModalBoxes = realBoxes;
    typeOver(entry, QStringLiteral("-5"));
    env.ui.clear();

    for (int attempt = 1; attempt <= 2; ++attempt) {
        UserClick(env.ui, button);
        QVERIFY2(f && f->isVisible(), "the form closed");
        QCOMPARE(env.ui.kinds(), QStringList(attempt, QStringLiteral("MsgBox")));
        QCOMPARE(env.ui.messages(), TestEnv::messageTexts(QList<long>(attempt, message)));
        QVERIFY2(!button->isDown(), "the button was left pressed");
        QCOMPARE(clicked.size(), 0);
        QCOMPARE(entry->text(), QStringLiteral("-5"));
        // (The offscreen platform leaves the window inactive once a modal box
        // closed: the box is where the focus goes when it is active again.)
        QTRY_COMPARE(f->focusWidget(), entry);
    }

    // Mended: the click is OK's.
    entry->selectAll();
    QTest::keyClicks(entry, QStringLiteral("5"));
    env.ui.realModalBoxes = false;
    UserClick(env.ui, button);
    QCOMPARE(clicked.size(), 1);
}

void TestFormsAlike::boxTakenWithAMessageStopsOneClick_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<bool>("realBoxes");
    struct Case {
        const char* name;
        const char* form;
        const char* mode;
        const char* box;
        const char* typed;
        const char* ok;
    };
    // Each box takes what it is left with after saying why: an emptied box
    // gets its last number back, the erosion form's year is cleared.
    const Case cases[] = {
        {"general accountancy, purchases", "frmGA", "", "txtGAPur", "", "cmdGAOK"},
        {"general accountancy, amortisation", "frmGA", "", "txtGAAmort", "", "cmdGAOK"},
        {"general accountancy, assets", "frmGA", "", "txtGANFANFA", "", "cmdGAOK"},
        {"asset details", "frmAA", "", "txtAANFA", "", "cmdAAOK"},
        {"geographical correction", "frmGCC", "", "txtGCCapCost", "", "cmdGCOK"},
        {"cost evaluation", "frmDISC", "2", "txtDICProCli", "", "cmdDIOK"},
        {"inefficiency", "frmInef", "", "jexINAnnGrow", "", "cmdINOK"},
        {"current tariffs", "frmCurTar", "", "jexCTUrban", "", "cmdCTOK"},
        {"commercial data", "frmCD", "", "jexCDNorUrb", "", "cmdCDOK"},
        {"international prices", "frmIPE", "CT", "txtIPETraIn", "", "cmdIPEOK"},
        {"Erlang matrix", "frmERL", "", "txtERLIntIn", "", "cmdERLOK"},
        {"erosion rates, year", "frmERO", "", "txtEROYear1", "12x", "cmdEROOK"},
    };
    for (const Case& c : cases)
        for (const bool real : {true, false})
            QTest::addRow("%s, %s", c.name, real ? "modal boxes" : "seam")
                << QString::fromLatin1(c.form) << QString::fromLatin1(c.mode) << QString::fromLatin1(c.box)
                << QString::fromLatin1(c.typed) << QString::fromLatin1(c.ok) << real;
}

// A box that says why and then takes what it can (an emptied box its last
// number back) stops the click that left it, as a refusal does: one
// message, the button not left down, nothing run; the next click is the
// button's, with nothing more said of the box.
void TestFormsAlike::boxTakenWithAMessageStopsOneClick()
{
    QFETCH(QString, form);
    QFETCH(QString, mode);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, ok);
    QFETCH(bool, realBoxes);
    TestEnv env;
    loadInputs(env);
    makeCurrent(2);
    QPointer<QWidget> f = showForm(form, mode, {});
    QVERIFY(f);
    auto* entry = qobject_cast<QLineEdit*>(controlOf(f, box));
    auto* button = f->findChild<QAbstractButton*>(ok);
    QVERIFY(entry && button);
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    // An emptied box gets back the number it last took: one typed and left.
    const bool emptied = typed.isEmpty();
    if (emptied) {
        typeOver(entry, QStringLiteral("32"));
        QTest::keyClick(entry, Qt::Key_Tab);
        settle();
        QVERIFY(!entry->hasFocus());
        QVERIFY(EmptyBox(entry));
    } else {
        typeOver(entry, typed);
    }
    env.ui.realModalBoxes = realBoxes;
    env.ui.clear();
    const QString said = TestEnv::messageTexts({qorMsg::kNotANumber}).constFirst();

    UserClick(env.ui, button);
    QCOMPARE(env.ui.kinds(), QStringList{"MsgBox"});
    QCOMPARE(env.ui.messages(), QStringList{said});
    QVERIFY2(!button->isDown(), "the button was left pressed");
    QCOMPARE(clicked.size(), 0);
    QVERIFY(f && f->isVisible());
    if (emptied)
        QCOMPARE(modUtility::ParseNumber(entry->text()), 32.0);
    else
        QCOMPARE(entry->text(), QString());

    UserClick(env.ui, button);
    QVERIFY2(!button->isDown(), "the button was left pressed");
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(env.ui.messages().count(said), 1);
}

QTEST_MAIN(TestFormsAlike)
#include "tst_formsAlike.moc"
