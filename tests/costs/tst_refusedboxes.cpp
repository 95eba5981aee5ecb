// A box that refuses what was typed stops the click that left it, every
// time: each attempt to leave it says why, once, the button clicked is not
// left pressed and does nothing, and the box keeps what was typed, for the
// user to mend. Driven as a user does, through the window system: the press
// brings the refusal's box up, and the button is let go while it is open
// (the window under it is blocked then). Messages are real modal boxes, each
// with its own event loop, or the test seam's, which return at once.

#include "FormDriver.h"
#include "GoldenStudy.h"
#include "TestEnv.h"

#include "costForms.h"
#include "modelForms.h"
#include "qorMessages.h"
#include "qorModule_forms.h"
#include "qorModule_startup.h"
#include "trafficForms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using namespace golden;

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// A form as the program shows it, in front and active.
QWidget* showForm(const QString& name, const QString& mode, const QVariantMap& properties)
{
    if (qorForms::Show(name, mode, false, properties) < 0)
        return nullptr;
    QWidget* form = qorForms::Form(name);
    settle();
    form->activateWindow();
    (void)QTest::qWaitFor([form] { return form->isActiveWindow(); }, 2000);
    settle();
    return form;
}

} // namespace

class TestRefusedBoxes : public QObject {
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
        for (const QString& name : qorForms::Names())
            if (name != QLatin1String("frmMain"))
                qorForms::Unload(name);
    }

    void refusedBoxStopsEachClick_data();
    void refusedBoxStopsEachClick();
};

void TestRefusedBoxes::refusedBoxStopsEachClick_data()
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
void TestRefusedBoxes::refusedBoxStopsEachClick()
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
    const QStringList address = box.split(QLatin1Char(':'));
    auto* entry = qorForms::ControlAs<QLineEdit>(f, address.at(0), address.size() > 1 ? address.at(1).toInt() : -1);
    auto* button = f->findChild<QAbstractButton*>(ok);
    QVERIFY(entry && button);
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    env.ui.realModalBoxes = realBoxes;

    QTest::mouseClick(entry, Qt::LeftButton);
    settle();
    QVERIFY(entry->hasFocus());
    entry->selectAll();
    QTest::keyClicks(entry, QStringLiteral("-5"));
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

QTEST_MAIN(TestRefusedBoxes)
#include "tst_refusedboxes.moc"
