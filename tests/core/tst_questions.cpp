// The real question box, headless: its Yes and No buttons, Enter, Escape and
// the window's close button, for a plain Yes/No question (closing it is No)
// and for one that can be closed without an answer (closing it is neither).

#include "QtUserInteraction.h"
#include "qorUI.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest>

Q_DECLARE_METATYPE(qorUI::Answer)

namespace {

// What the box looked like when it was answered.
struct SeenBox {
    bool seen = false;
    QString text;
    QString title;
    int buttons = 0;
};

// Answers the next question box to appear among the top-level windows by
// `action`: "Yes", "No" (its buttons), "Enter", "Escape" (keys typed in its window) or
// "close button" (the window closed as its title bar's button does).
void answerNextBox(const QString& action, SeenBox& seen)
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action, &seen] {
        QMessageBox* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
                box = b;
        if (!box)
            return;
        timer->deleteLater();
        timer->stop();
        seen.seen = true;
        seen.text = box->text();
        seen.title = box->windowTitle();
        seen.buttons = int(box->buttons().size());
        if (action == QLatin1String("Yes"))
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        else if (action == QLatin1String("No"))
            QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
        else if (action == QLatin1String("Enter"))
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        else if (action == QLatin1String("Escape"))
            QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
        else
            box->windowHandle()->close(); // the way the window system closes it
    });
    timer->start(10);
}

} // namespace

class TestQuestions : public QObject {
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
};

void TestQuestions::answers_data()
{
    QTest::addColumn<bool>("closable");
    QTest::addColumn<bool>("defaultYes");
    QTest::addColumn<QString>("action");
    QTest::addColumn<qorUI::Answer>("answer");

    using A = qorUI::Answer;
    QTest::newRow("plain, Yes") << false << false << "Yes" << A::Yes;
    QTest::newRow("plain, No") << false << true << "No" << A::No;
    QTest::newRow("plain, Enter, default Yes") << false << true << "Enter" << A::Yes;
    QTest::newRow("plain, Escape") << false << true << "Escape" << A::No;
    QTest::newRow("plain, close button") << false << true << "close button" << A::No;
    QTest::newRow("closable, Yes") << true << false << "Yes" << A::Yes;
    QTest::newRow("closable, No") << true << true << "No" << A::No;
    QTest::newRow("closable, Enter, default Yes") << true << true << "Enter" << A::Yes;
    QTest::newRow("closable, Enter, default No") << true << false << "Enter" << A::No;
    QTest::newRow("closable, Escape") << true << true << "Escape" << A::Closed;
    QTest::newRow("closable, close button") << true << true << "close button" << A::Closed;
}

void TestQuestions::answers()
{
    QFETCH(bool, closable);
    QFETCH(bool, defaultYes);
    QFETCH(QString, action);
    QFETCH(qorUI::Answer, answer);

    QtUserInteraction real;
    SeenBox seen;
    answerNextBox(action, seen);
    const QString text = QStringLiteral("Go on?");
    const QString title = QStringLiteral("A question");
    const qorUI::Answer given = closable
                                    ? real.AskYesNoOrClose(text, title, defaultYes)
                                    : (real.AskYesNo(text, title, defaultYes) ? qorUI::Answer::Yes : qorUI::Answer::No);
    QVERIFY(seen.seen);
    QCOMPARE(given, answer);
    // Either question looks the same: its text, its title, Yes and No.
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.title, title);
    QCOMPARE(seen.buttons, 2);
}

QTEST_MAIN(TestQuestions)
#include "tst_questions.moc"
