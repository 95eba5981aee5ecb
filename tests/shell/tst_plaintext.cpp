// Names are shown as text, never as markup: a session, a login or a caption
// typed as "<b>x</b>" shows its tags, in the status bar, in message boxes and
// in the labels of the forms.

#include "ShellFixture.h"

#include "QtUserInteraction.h"
#include "qorMessages.h"

#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

const QString kMarkup = QStringLiteral("<b>x</b>");

// Whether a label lays its text out as the characters it holds: it asks
// for the room of a plain-text label with the same text and font.
bool laidOutAsText(const QLabel* label)
{
    QLabel plain;
    plain.setFont(label->font());
    plain.setMinimumWidth(label->minimumWidth());
    plain.setTextFormat(Qt::PlainText);
    plain.setText(label->text());
    return label->textFormat() == Qt::PlainText && label->sizeHint() == plain.sizeHint();
}

// What the real message box showed, read while it is open, then closed.
struct ShownBox {
    bool seen = false;
    Qt::TextFormat format = Qt::AutoText;
    QString text;
};

void readNextBox(ShownBox& shown)
{
    QTimer::singleShot(0, qApp, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown.seen = true;
        shown.format = box->textFormat();
        shown.text = box->text();
        box->reject();
    });
}

QTreeWidgetItem* selectKey(QWidget* editor, const QString& gui)
{
    auto* keys = editor->findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    for (int i = 0; i < keys->topLevelItemCount(); ++i)
        if (keys->topLevelItem(i)->text(0) == gui) {
            keys->setCurrentItem(keys->topLevelItem(i));
            return keys->topLevelItem(i);
        }
    return nullptr;
}

} // namespace

class TestPlainText : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        for (const char* name : {"frmCL", "frmTR"})
            qorForms::Unload(QString::fromLatin1(name));
    }
    void statusBarShowsTheNameAsText();
    void messageBoxesShowTheNameAsText_data();
    void messageBoxesShowTheNameAsText();
    void longRunWithoutABlankWrapsInTheBox_data();
    void longRunWithoutABlankWrapsInTheBox();
    void progressTextShowsAsText();
    void captionTriedInTheTermEditorShowsAsText();
    void mainWindowLabelsShowText();
};

void TestPlainText::statusBarShowsTheNameAsText()
{
    ShellFixture f;
    f.addSession(7, kMarkup);
    f.env.logIn(1);
    qorSession::SetSession(7);
    auto* panel = f.main->findChild<QLabel*>(QStringLiteral("pnlMStatus1"));
    QCOMPARE(panel->text(), QStringLiteral("admin - ") + kMarkup);
    QVERIFY(laidOutAsText(panel));
    // The comparison can tell: as markup, the same text asks for less room.
    QLabel rich;
    rich.setFont(panel->font());
    rich.setMinimumWidth(panel->minimumWidth());
    rich.setTextFormat(Qt::RichText);
    rich.setText(panel->text());
    QVERIFY(!laidOutAsText(&rich));
}

void TestPlainText::messageBoxesShowTheNameAsText_data()
{
    QTest::addColumn<bool>("question");
    QTest::newRow("message") << false;
    QTest::newRow("question") << true;
}

void TestPlainText::messageBoxesShowTheNameAsText()
{
    QFETCH(bool, question);
    ShellFixture f;
    f.addSession(7, kMarkup);
    QtUserInteraction real;
    qorUI::SetUserInteraction(&real);
    ShownBox shown;
    readNextBox(shown);
    if (question) {
        qorTrans::AskMessage(qorMsg::kConfirmDelete, false, {kMarkup});
    } else {
        // The name is taken: the message names it.
        QVERIFY(!qorSession::checkSessionName(kMarkup));
    }
    qorUI::SetUserInteraction(&f.env.ui);
    QVERIFY(shown.seen);
    QVERIFY(shown.text.contains(kMarkup));
    QCOMPARE(shown.format, Qt::PlainText);
}

void TestPlainText::longRunWithoutABlankWrapsInTheBox_data()
{
    QTest::addColumn<bool>("question");
    QTest::newRow("message") << false;
    QTest::newRow("question") << true;
}

// A value quoted from a file, 256 digits without a blank: the box breaks it
// over several lines within its width, every character kept in order,
// instead of cutting the line off at its edge.
void TestPlainText::longRunWithoutABlankWrapsInTheBox()
{
    QFETCH(bool, question);
    TestEnv env(TestEnv::NoDatabase);
    QtUserInteraction real;
    const QString text = QStringLiteral("Line 8: value \"%1\" (the first 256 of 900000 characters): not a number.")
                             .arg(QString(256, QLatin1Char('9')));
    bool seen = false;
    QString shown;
    int longest = 0;
    int room = 0;
    int lines = 0;
    QTimer::singleShot(0, qApp, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        auto* label = box ? box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")) : nullptr;
        if (!label)
            return;
        seen = true;
        shown = label->text();
        // The widest piece the label cannot break, and the room it has.
        longest = label->minimumSizeHint().width();
        room = label->width();
        lines = label->height() / label->fontMetrics().lineSpacing();
        box->reject();
    });
    if (question)
        real.AskYesNo(text, QString(), false);
    else
        real.MsgBox(text, QString(), qorUI::Icon::Warning);
    QVERIFY(seen);
    QCOMPARE(shown.remove(QChar(0x200B)), text);
    QVERIFY2(longest <= room, qPrintable(QStringLiteral("%1 > %2").arg(longest).arg(room)));
    QVERIFY(lines >= 3);
}

void TestPlainText::progressTextShowsAsText()
{
    ShellFixture f;
    QtUserInteraction real;
    real.BeginProgress(QStringLiteral("Export"), kMarkup, 10);
    QProgressDialog* progress = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<QProgressDialog*>(w))
            progress = p;
    QVERIFY(progress);
    QList<QLabel*> texts;
    for (QLabel* label : progress->findChildren<QLabel*>())
        if (label->text() == kMarkup)
            texts << label;
    QCOMPARE(texts.size(), 1);
    QVERIFY(laidOutAsText(texts.first()));
    real.EndProgress();
}

void TestPlainText::captionTriedInTheTermEditorShowsAsText()
{
    ShellFixture f;
    QVERIFY(f.initialized);
    QWidget* live = qorForms::Form(QStringLiteral("frmCL"));
    live->show();
    QWidget* editor = qorForms::Form(QStringLiteral("frmTR"));
    QVERIFY(editor);
    editor->show();
    QVERIFY(selectKey(editor, QStringLiteral("lblCLLang")));
    auto* lines = editor->findChild<QTreeWidget*>(QStringLiteral("ListView2"));
    QVERIFY(lines->topLevelItemCount() > 0);
    lines->setCurrentItem(lines->topLevelItem(0));
    lines->topLevelItem(0)->setText(0, QStringLiteral("<h1>BIG</h1>"));
    editor->findChild<QPushButton*>(QStringLiteral("cmdTRSend2Form"))->click();
    auto* label = live->findChild<QLabel*>(QStringLiteral("lblCLLang"));
    QCOMPARE(label->text(), QStringLiteral("<h1>BIG</h1>"));
    QVERIFY(laidOutAsText(label));
    editor->hide();
    live->hide();
}

void TestPlainText::mainWindowLabelsShowText()
{
    ShellFixture f;
    const QList<QLabel*> labels = f.main->findChildren<QLabel*>();
    QVERIFY(!labels.isEmpty());
    for (const QLabel* label : labels)
        QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
}

QTEST_MAIN(TestPlainText)
#include "tst_plaintext.moc"
