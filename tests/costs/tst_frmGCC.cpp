// The geographical correction coefficient: computed from the four figures,
// bounded below by 1, written with four decimals into the session dialog
// (a stand-in with a Mode and a txtNSGCC) together with the dialog's mode
// "GCC"; Cancel sets that mode only.

#include "EntryFormTesting.h"
#include "FormDriver.h"
#include "TermCheck.h"
#include "TestEnv.h"

#include "costEntryMessages.h"
#include "costForms.h"
#include "frmGCC.h"
#include "qorMessages.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// What the session dialog offers the coefficient form.
class SessionDialogStandIn : public TalvenForm {
public:
    SessionDialogStandIn()
    {
        setObjectName(QStringLiteral("frmGetSesName"));
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("txtNSGCC"));
        box->setText(QStringLiteral("1.2000"));
        setMode(QStringLiteral("NEW"));
    }
};

// Looks the dialog up by name; the factory registered in initTestCase makes it a
// SessionDialogStandIn.
QWidget* dialog()
{
    return qorForms::Form(QStringLiteral("frmGetSesName"));
}

QString dialogBox()
{
    return dialog()->findChild<QLineEdit*>(QStringLiteral("txtNSGCC"))->text();
}

QString dialogMode()
{
    return dialog()->property("Mode").toString();
}

frmGCC* openGCC()
{
    dialog(); // the dialog is there first: it opens the form
    return entryTesting::show<frmGCC>(QStringLiteral("frmGCC"));
}

QLineEdit* box(frmGCC* f, const char* name)
{
    // Returns null for an unknown name and the callers dereference it, so the names passed must
    // match the form's boxes.
    return f->findChild<QLineEdit*>(QString::fromLatin1(name));
}

} // namespace

class tst_frmGCC : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        OfferCostForms();
        RegisterOffered();
        qorForms::Register(QStringLiteral("frmGetSesName"), [] { return new SessionDialogStandIn; });
    }

    void cleanup()
    {
        qorForms::Unload(QStringLiteral("frmGCC"));
        qorForms::Unload(QStringLiteral("frmGetSesName"));
    }

    void computeGCC_data()
    {
        QTest::addColumn<QString>("co");
        QTest::addColumn<QString>("tc");
        QTest::addColumn<QString>("cc");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("message");    // 0: none
        QTest::addColumn<QString>("result"); // empty: the dialog is left alone
        // The expected results fit (outlying cost × capital traffic) / (capital cost × outlying
        // traffic): 150 × 1000 / (100 × 500) = 3 passes silently, while with an outlying traffic
        // of 400 the quotient 3.75 is kept and only reported.
        QTest::newRow("3 exactly") << "150"
                                   << "1000"
                                   << "100"
                                   << "500" << 0 << "3.0000";
        QTest::newRow("above 3 kept") << "150"
                                      << "1000"
                                      << "100"
                                      << "400" << int(costEntryMsg::kGccAboveThree) << "3.7500";
        QTest::newRow("outlying cost 0") << "0"
                                         << "1000"
                                         << "100"
                                         << "500" << int(costEntryMsg::kGccBelowOne) << "1.0000";
        QTest::newRow("capital traffic 0") << "150"
                                           << "0"
                                           << "100"
                                           << "500" << int(costEntryMsg::kGccBelowOne) << "1.0000";
        // 90 × 1000 / (100 × 1000) = 0.9 is raised to 1 with a message, as is the 0 a zero
        // numerator gives; exactly 1 passes without one.
        QTest::newRow("below 1") << "90"
                                 << "1000"
                                 << "100"
                                 << "1000" << int(costEntryMsg::kGccBelowOne) << "1.0000";
        QTest::newRow("1 exactly") << "100"
                                   << "500"
                                   << "100"
                                   << "500" << 0 << "1.0000";
        // A zero capital cost or outlying traffic makes the divisor zero: the form reports it,
        // writes nothing to the dialog and stays open.
        QTest::newRow("capital cost 0") << "150"
                                        << "1000"
                                        << "0"
                                        << "500" << int(costEntryMsg::kGccInputsZero) << "";
        QTest::newRow("outlying traffic 0") << "150"
                                            << "1000"
                                            << "100"
                                            << "0" << int(costEntryMsg::kGccInputsZero) << "";
        // Costs per unit of traffic keep their decimals.
        QTest::newRow("decimals") << "0.15"
                                  << "1000"
                                  << "0.1"
                                  << "600" << 0 << "2.5000";
        // Grouped figures are read as numbers: 1500 × 2000 / (1000 × 1234.5) = 2.43013..., written
        // as 2.4301.
        QTest::newRow("grouped") << "1,500"
                                 << "2,000"
                                 << "1,000"
                                 << "1,234.5" << 0 << "2.4301";
        QTest::newRow("four decimals") << "1.2345"
                                       << "1"
                                       << "1"
                                       << "1" << 0 << "1.2345";
    }

    void computeGCC()
    {
        QFETCH(QString, co);
        QFETCH(QString, tc);
        QFETCH(QString, cc);
        QFETCH(QString, to);
        QFETCH(int, message);
        QFETCH(QString, result);
        TestEnv env;
        frmGCC* f = openGCC();
        QVERIFY(f);
        // The boxes are filled in an order other than the columns', so each figure is tied to its
        // box by name only.
        typeInto(box(f, "txtGCCapCost"), cc);
        typeInto(box(f, "txtGCCapTraf"), tc);
        typeInto(box(f, "txtGCOutCost"), co);
        typeInto(box(f, "txtGCOutTraf"), to);
        QTest::mouseClick(f->findChild<QPushButton*>("cmdGCOK"), Qt::LeftButton);
        // Each row expects exactly the message it names, or none at all; messageTexts turns the
        // message number into its text.
        QCOMPARE(env.ui.messages(), message ? TestEnv::messageTexts({message}) : QStringList());
        if (result.isEmpty()) {
            QCOMPARE(dialogBox(), QStringLiteral("1.2000"));
            QCOMPARE(dialogMode(), QStringLiteral("NEW"));
            QVERIFY(f->isVisible());
        } else {
            QCOMPARE(dialogBox(), result);
            QCOMPARE(dialogMode(), QStringLiteral("GCC"));
            QVERIFY(!f->isVisible());
        }
        // Whatever OK does, the session table holds exactly one row in every case.
        QCOMPARE(env.count("T_SESSION"), 1);
        TALVEN_VERIFY_FORM_TERMS(f);
    }

    void reopeningShowsZeros()
    {
        TestEnv env;
        frmGCC* f = openGCC();
        for (const char* name : {"txtGCCapCost", "txtGCCapTraf", "txtGCOutCost", "txtGCOutTraf"})
            QCOMPARE(box(f, name)->text(), QStringLiteral("0"));
        // The capital cost box has the focus on opening.
        QCOMPARE(f->focusWidget(), box(f, "txtGCCapCost"));
        typeInto(box(f, "txtGCCapCost"), QStringLiteral("100"));
        typeInto(box(f, "txtGCCapTraf"), QStringLiteral("1000"));
        typeInto(box(f, "txtGCOutCost"), QStringLiteral("150"));
        typeInto(box(f, "txtGCOutTraf"), QStringLiteral("500"));
        // After a successful OK the typed figures are not carried into the next opening: the boxes
        // start at 0 again.
        f->cmdGCOK_Click();
        f = openGCC();
        for (const char* name : {"txtGCCapCost", "txtGCCapTraf", "txtGCOutCost", "txtGCOutTraf"})
            QCOMPARE(box(f, name)->text(), QStringLiteral("0"));
    }

    void typedFiguresKeepFourDecimals()
    {
        TestEnv env;
        frmGCC* f = openGCC();
        typeInto(box(f, "txtGCOutCost"), QStringLiteral("0.15"));
        box(f, "txtGCOutTraf")->setFocus();
        // Moving the focus out of the box is what reformats it: 0.15 becomes 0.1500.
        QCOMPARE(box(f, "txtGCOutCost")->text(), QStringLiteral("0.1500"));
    }

    void wrongEntry()
    {
        TestEnv env;
        frmGCC* f = openGCC();
        // setText puts the text in without typing, so it is the check at OK that must catch the
        // letter.
        box(f, "txtGCCapCost")->setText(QStringLiteral("12x"));
        f->cmdGCOK_Click();
        QCOMPARE(env.ui.messages(), TestEnv::messageTexts({qorMsg::kFieldsNotNumbers}));
        QCOMPARE(dialogBox(), QStringLiteral("1.2000"));
        QCOMPARE(dialogMode(), QStringLiteral("NEW"));
        QVERIFY(f->isVisible());
    }

    void cancelSetsOnlyTheMode()
    {
        TestEnv env;
        frmGCC* f = openGCC();
        typeInto(box(f, "txtGCCapCost"), QStringLiteral("100"));
        QTest::mouseClick(f->findChild<QPushButton*>("cmdGCCancel"), Qt::LeftButton);
        QVERIFY(!f->isVisible());
        QCOMPARE(dialogMode(), QStringLiteral("GCC"));
        QCOMPARE(dialogBox(), QStringLiteral("1.2000"));
        QCOMPARE(env.ui.messages(), QStringList());
        // Escape is Cancel too.
        f = openGCC();
        // The mode is set to UPDATE first, so the GCC read after Escape comes from Escape and not
        // from the earlier Cancel.
        qorForms::SetProperty(dialog(), "Mode", QStringLiteral("UPDATE"));
        QTest::keyClick(f, Qt::Key_Escape);
        QVERIFY(!f->isVisible());
        QCOMPARE(dialogMode(), QStringLiteral("GCC"));
    }
};

QTEST_MAIN(tst_frmGCC)
#include "tst_frmGCC.moc"
