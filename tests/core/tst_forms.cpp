// Forms: single instances by name, mode and properties set before showing,
// and the activation rule (shown, and again after a modal child closed; never
// after a message box closed).

#include "QtUserInteraction.h"
#include "TalvenForm.h"
#include "qorUI.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

namespace {

class CountingForm : public TalvenForm {
public:
    int activations = 0;
    QString modeAtActivation;
    void Form_Activate() override
    {
        ++activations;
        modeAtActivation = Mode();
    }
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
    void unknownFormIsMinusOne();
    void modalWindowDestroyedWhileShown();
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

QTEST_MAIN(TestForms)
#include "tst_forms.moc"
