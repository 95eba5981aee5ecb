// Forms: single instances by name, mode and properties set before showing,
// the activation rule (shown, and again after a modal child closed; never
// after a message box closed), and a form that grows staying on the screen.

#include "QtUserInteraction.h"
#include "TalvenForm.h"
#include "TestEnv.h"
#include "qorModule_forms.h"
#include "qorUI.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QtTest>

namespace {

class CountingForm : public TalvenForm {
public:
    // Declared the way a form declares a property set only by its openers.
    CountingForm() { setProperty("Reload", false); }
    int activations = 0;
    QString modeAtActivation;
    void Form_Activate() override
    {
        ++activations;
        modeAtActivation = Mode();
    }
};

// A form that centres itself whenever it is activated, as the program's
// forms do.
class CentringForm : public TalvenForm {
public:
    CentringForm() { resize(320, 200); }
    int activations = 0;
    void Form_Activate() override
    {
        CenterForm();
        ++activations;
    }
};

// A caption and a list box side by side, in a form that takes the size its
// controls ask for (as the ticket analysis form does), the list filled as
// the program fills its lists: by the activation, or by its opener once the
// form is shown.
class ListForm : public TalvenForm {
public:
    explicit ListForm(bool byActivation) : m_byActivation(byActivation)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->addWidget(new QLabel(QStringLiteral("Reference locality")));
        list = new QComboBox;
        layout->addWidget(list);
    }
    void Form_Activate() override
    {
        CenterForm();
        if (m_byActivation) {
            list->clear();
            list->addItems(entries);
        }
    }
    QComboBox* list;
    QStringList entries;

private:
    bool m_byActivation;
};

// Closes the next modal window to appear (a form or a message box).
void closeNextModal(int result = QDialog::Accepted)
{
    QTimer::singleShot(50, [result] {
        QWidget* w = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(w))
            box->done(QMessageBox::Ok);
        else if (auto* dlg = qobject_cast<QDialog*>(w))
            dlg->done(result);
    });
}

} // namespace

class TestForms : public QObject {
    Q_OBJECT
private slots:
    void singleInstanceByName();
    void modeAndPropertiesAreSetBeforeTheFormShows();
    void activationRule();
    void formsStayWhereTheyAre();
    void listOfAnyLengthKeepsTheFormOnScreen_data();
    void listOfAnyLengthKeepsTheFormOnScreen();
    void unknownFormIsMinusOne();
    void modalWindowDestroyedWhileShown();
    void undeclaredPropertyIsRefused();
    void callsByNameReportMisses();
    void controlArrays();
    void formOfferedBelowTheShellOpensByName();
};

void TestForms::singleInstanceByName()
{
    qorForms::Register("frmOne", [] { return new CountingForm; });
    QCOMPARE(qorForms::Existing("frmOne"), nullptr);
    QWidget* a = qorForms::Form("frmOne");
    QVERIFY(a);
    QCOMPARE(qorForms::Form("frmOne"), a);
    QCOMPARE(a->objectName(), QStringLiteral("frmOne"));
    qorForms::Unload("frmOne");
    QCOMPARE(qorForms::Existing("frmOne"), nullptr);
    QVERIFY(qorForms::Form("frmOne"));
    qorForms::Unload("frmOne");
}

void TestForms::modeAndPropertiesAreSetBeforeTheFormShows()
{
    qorForms::Register("frmTwo", [] { return new CountingForm; });
    closeNextModal(QDialog::Accepted);
    QCOMPARE(qorForms::Show("frmTwo", "COSTMAT", true, {{"Reload", true}}), 1);
    auto* f = static_cast<CountingForm*>(qorForms::Existing("frmTwo"));
    QCOMPARE(f->modeAtActivation, QStringLiteral("COSTMAT"));
    QCOMPARE(f->property("Reload").toBool(), true);
    closeNextModal(QDialog::Rejected);
    QCOMPARE(qorForms::Show("frmTwo", "REPMAT", true, {}), 0);
    QCOMPARE(f->modeAtActivation, QStringLiteral("REPMAT"));
    qorForms::Unload("frmTwo");
}

void TestForms::activationRule()
{
    QtUserInteraction ui;
    qorUI::SetUserInteraction(&ui);
    qorForms::Register("frmParent", [] { return new CountingForm; });
    qorForms::Register("frmChild", [] { return new CountingForm; });

    auto* parent = static_cast<CountingForm*>(qorForms::Form("frmParent"));
    parent->show();
    QVERIFY(QTest::qWaitForWindowActive(parent));
    QCOMPARE(parent->activations, 1);

    // A message box closing does not activate the form again.
    closeNextModal();
    qorUI::MsgBox("hello");
    QCOMPARE(parent->activations, 1);

    // A modal child opened by name: when it closes, the opener's activate
    // handler runs again.
    closeNextModal();
    QCOMPARE(qorUI::ShowForm("frmChild", "X"), 1);
    auto* child = static_cast<CountingForm*>(qorForms::Existing("frmChild"));
    QCOMPARE(child->activations, 1);
    QCOMPARE(parent->activations, 2);

    // Hiding and showing again is a new activation.
    parent->hide();
    parent->show();
    QCOMPARE(parent->activations, 3);

    qorForms::Unload("frmChild");
    qorForms::Unload("frmParent");
    qorUI::SetUserInteraction(nullptr);
}

void TestForms::formsStayWhereTheyAre()
{
    QtUserInteraction ui;
    qorUI::SetUserInteraction(&ui);
    qorForms::Register("frmStays", [] { return new CentringForm; });
    qorForms::Register("frmCover", [] { return new CentringForm; });
    auto* form = static_cast<CentringForm*>(qorForms::Form("frmStays"));
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form));

    // Centred at its first showing, frame and all.
    const QRect area = form->screen()->availableGeometry();
    const QPoint offset = form->frameGeometry().center() - area.center();
    QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
             qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    const QRect placed = form->frameGeometry();

    // Covered by another form and back in front, again and again: it does
    // not move.
    for (int i = 0; i < 4; ++i) {
        // In front again (the window system says so) before the next cover.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        closeNextModal();
        QCOMPARE(qorUI::ShowForm("frmCover", "X"), 1);
        QCOMPARE(form->frameGeometry(), placed);
    }
    // Hidden and shown again: the same place.
    for (int i = 0; i < 3; ++i) {
        form->hide();
        form->show();
        QCOMPARE(form->frameGeometry(), placed);
    }
    QCOMPARE(form->activations, 8);

    // Where the user puts it, it stays.
    const QPoint moved = form->pos() + QPoint(37, 23);
    form->move(moved);
    QVERIFY(QTest::qWaitForWindowActive(form));
    closeNextModal();
    QCOMPARE(qorUI::ShowForm("frmCover", "X"), 1);
    QCOMPARE(form->pos(), moved);
    form->hide();
    form->show();
    QCOMPARE(form->pos(), moved);
    QCOMPARE(form->activations, 10);

    qorForms::Unload("frmCover");
    qorForms::Unload("frmStays");
    qorUI::SetUserInteraction(nullptr);
}

void TestForms::listOfAnyLengthKeepsTheFormOnScreen_data()
{
    QTest::addColumn<bool>("byActivation");
    QTest::newRow("filled by the activation") << true;
    QTest::newRow("filled once shown") << false;
}

// The user moved the form to the right edge of the screen; its list then
// gets an entry of 900,000 characters, and grows: the form is back on the
// screen whole, the entry whole in its list.
void TestForms::listOfAnyLengthKeepsTheFormOnScreen()
{
    QFETCH(bool, byActivation);
    TestEnv env(TestEnv::NoDatabase);
    ListForm form(byActivation);
    form.entries = QStringList{QStringLiteral("8 - Capital")};
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect area = form.screen()->availableGeometry();
    form.move(area.right() + 1 - form.frameGeometry().width(), form.frameGeometry().y());
    QCoreApplication::processEvents();

    form.entries << QStringLiteral("9 - ") + QString(900000, QLatin1Char('L'));
    if (byActivation) {
        form.hide();
        form.show();
    } else {
        form.list->addItem(form.entries.last());
    }
    QCoreApplication::processEvents();
    QVERIFY2(area.contains(form.frameGeometry()),
             qPrintable(QStringLiteral("%1 wide at %2").arg(form.frameGeometry().width()).arg(form.frameGeometry().x())));
    QCOMPARE(form.list->itemText(form.list->count() - 1), form.entries.last());
}

void TestForms::unknownFormIsMinusOne()
{
    QtUserInteraction ui;
    qorUI::SetUserInteraction(&ui);
    QCOMPARE(qorUI::ShowForm("frmNothing"), -1);
    qorUI::SetUserInteraction(nullptr);
}

void TestForms::modalWindowDestroyedWhileShown()
{
    // A form that is no dialog, unloaded while it is shown modally: the wait
    // for it ends instead of reading a window that is gone.
    qorForms::Register("frmPlain", [] { return new QWidget; });
    QTimer::singleShot(50, [] { qorForms::Unload("frmPlain"); });
    QCOMPARE(qorForms::Show("frmPlain", QString(), true, {}), 0);
    QCOMPARE(qorForms::Existing("frmPlain"), nullptr);
}

void TestForms::undeclaredPropertyIsRefused()
{
    TestEnv env(TestEnv::NoDatabase);
    QStringList refused;
    // The test environment fails a test on a misspelt property; here the
    // refusal itself is what is tested.
    qorForms::SetPropertyErrorHook(
        [&](const QString& form, const QString& property) { refused << form + QLatin1Char('.') + property; });
    qorForms::Register("frmThree", [] { return new CountingForm; });
    QCOMPARE(qorForms::Show("frmThree", "", false, {{"Reload", true}, {"Relaod", true}}), 0);
    QWidget* f = qorForms::Existing("frmThree");
    QCOMPARE(refused, QStringList{"frmThree.Relaod"});
    QCOMPARE(f->property("Reload").toBool(), true);
    QVERIFY(!f->property("Relaod").isValid());
    // Mode is a declared property of every form.
    QCOMPARE(qorForms::Show("frmThree", "", false, {{"Mode", "GCC"}}), 0);
    QCOMPARE(static_cast<CountingForm*>(f)->Mode(), QStringLiteral("GCC"));
    QCOMPARE(refused.size(), 1);
    QCOMPARE(env.errLogEntries().size(), 1);
    QVERIFY(env.errLogEntries().first().at(1).contains("Relaod"));
    qorForms::Unload("frmThree");
}

void TestForms::callsByNameReportMisses()
{
    TestEnv env(TestEnv::NoDatabase);
    QWidget form;
    form.setObjectName("frmFour");
    auto* box = new QLineEdit(&form);
    box->setObjectName("txtFourA");
    QCOMPARE(qorForms::Control(&form, "txtFourA"), box);
    QVERIFY(qorForms::Invoke(&form, "deleteLater"));
    QCOMPARE(env.errLogEntries().size(), 0);
    QCOMPARE(qorForms::Control(&form, "txtFourB"), nullptr);
    QVERIFY(!qorForms::Invoke(&form, "NoSuchMethod"));
    QVERIFY(!qorForms::Invoke(nullptr, "PopulateData"));
    const auto log = env.errLogEntries();
    QCOMPARE(log.size(), 3);
    QVERIFY(log.at(0).at(1).contains("txtFourB"));
    QVERIFY(log.at(1).at(1).contains("NoSuchMethod"));
}

void TestForms::controlArrays()
{
    TestEnv env(TestEnv::NoDatabase);
    QWidget form;
    QList<QWidget*> boxes;
    for (int i = 0; i < 3; ++i)
        boxes << new QLineEdit(&form);
    qorForms::MakeArray("txtArr", boxes);
    for (int i = 1; i <= 3; ++i) {
        QWidget* w = qorForms::Control(&form, "txtArr", i);
        QCOMPARE(w, boxes.at(i - 1));
        QCOMPARE(w->objectName(), QStringLiteral("txtArr"));
    }
    QCOMPARE(qorForms::Control(&form, "txtArr", 4), nullptr);
    QCOMPARE(env.errLogEntries().size(), 1);
}

void TestForms::formOfferedBelowTheShellOpensByName()
{
    // This program links no shell: a form offered to the start-up's list is
    // registered by it and opens through the seam.
    TestEnv env(TestEnv::NoDatabase);
    QtUserInteraction qtUi;
    qorUI::SetUserInteraction(&qtUi);
    qorModule::AddFormFactory("frmOffered", [] { return new CountingForm; });
    QVERIFY(qorModule::IsOffered("frmOffered"));
    QVERIFY(!qorForms::IsRegistered("frmOffered"));
    qorModule::RegisterOfferedForms();
    QVERIFY(qorForms::IsRegistered("frmOffered"));
    closeNextModal(QDialog::Accepted);
    QCOMPARE(qorUI::ShowForm("frmOffered", "X", true, {{"Reload", true}}), 1);
    QCOMPARE(static_cast<CountingForm*>(qorForms::Existing("frmOffered"))->modeAtActivation, QStringLiteral("X"));
    qorUI::SetUserInteraction(&env.ui);
    qorForms::Unload("frmOffered");
}

QTEST_MAIN(TestForms)
#include "tst_forms.moc"
