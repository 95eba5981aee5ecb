// The mark of a text not yet translated, as the user sees it, whatever runs
// around the translation: a handler that a new caption sets off and that
// looks up texts of its own, a form giving a marked label colours of its own
// afterwards, a frame whose title changes language after the controls inside
// were marked.

#include "DrawnText.h"
#include "TestEnv.h"
#include "cConn.h"
#include "qorSettings.h"
#include "qorTrans.h"
#include "qorTransForms.h"

#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace qorTrans;

namespace {

// Language 2 holds a text for every key named in `translated`, a blank for
// the others of `keys`.
void seed(const TestEnv& env, const QStringList& keys, const QStringList& translated)
{
    env.exec("INSERT OR IGNORE INTO LANG (LA_ID, LA_NAME) VALUES (2, 'Deutsch')");
    for (const QString& key : keys) {
        // A key keeps its id when its texts are given again.
        const QVariant known = env.scalar("SELECT TE_ID FROM TERM WHERE TE_GUI = ?", {key});
        const qlonglong id =
            known.isValid() ? known.toLongLong() : env.scalar("SELECT MAX(TE_ID) + 1 FROM TERM").toLongLong();
        env.exec("DELETE FROM TERM WHERE TE_GUI = ?", {key});
        QVERIFY(env.exec("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX, TE_COMMENT) "
                         "VALUES (?, 1, ?, ?, 0, 'GUI'), (?, 2, ?, ?, 0, 'GUI')",
                         {id, key, key + QStringLiteral(" text"), id, key,
                          translated.contains(key) ? key + QStringLiteral(" Text") : QStringLiteral(" ")}));
    }
}

template <class T>
T* named(QWidget* parent, const QString& name)
{
    auto* w = new T(parent);
    w->setObjectName(name);
    if (parent->layout())
        parent->layout()->addWidget(w);
    return w;
}

bool drawnRed(QWidget* w)
{
    return DrawnTextColours(w) == QList<QColor>{kUntranslatedColour};
}

bool drawnPlain(QWidget* w)
{
    const QList<QColor> drawn = DrawnTextColours(w);
    return !drawn.isEmpty() && !drawn.contains(kUntranslatedColour);
}

} // namespace

class TestTransMarks : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { qorModule::gLangID = 1; }
    void lookupsMadeMeanwhileChangeNoMark();
    void colourGivenLaterKeepsTheMark();
    void frameTitleChangesLeaveTheControlsInsideMarked();
};

// A handler run by a new caption looks up a text of its own: that lookup
// neither marks the control whose caption changed nor takes its mark away.
void TestTransMarks::lookupsMadeMeanwhileChangeNoMark()
{
    TestEnv env;
    seed(env, {"frmMarks", "mnuMarksDone", "mnuMarksLeft", "lblMarksOther"}, {"mnuMarksDone"});
    QDialog form;
    form.setObjectName("frmMarks");
    auto* menu = new QMenu(&form);
    QAction* done = menu->addAction("design");
    done->setObjectName("mnuMarksDone");
    QAction* left = menu->addAction("design");
    left->setObjectName("mnuMarksLeft");
    // The translated item's handler reads an untranslated text; the other
    // item's handler reads the flag's state as spent, as a grid refresh
    // does.
    connect(done, &QAction::changed, &form,
            [] { GetTermValue(gTransConn, qorModule::gLangID, QStringLiteral("lblMarksOther"), 0); });
    connect(left, &QAction::changed, &form, [] { qorModule::gUntranslated = 0; });
    qorModule::gLangID = 2;
    TranslateForm(&form);
    QCOMPARE(done->text().remove('&'), QStringLiteral("mnuMarksDone Text"));
    QVERIFY(!done->property("untranslated").toBool());
    QCOMPARE(left->text().remove('&'), QStringLiteral("mnuMarksLeft text"));
    QVERIFY(left->property("untranslated").toBool());
}

// A form that gives a marked label colours of its own at each showing keeps
// the label red; once the text is translated, the label shows the form's
// colours.
void TestTransMarks::colourGivenLaterKeepsTheMark()
{
    TestEnv env;
    seed(env, {"frmMarks", "lblMarksHeader"}, {});
    QDialog form;
    form.setObjectName("frmMarks");
    form.setLayout(new QVBoxLayout);
    auto* header = named<QLabel>(&form, "lblMarksHeader");
    qorModule::gLangID = 2;
    TranslateForm(&form);
    form.show();
    QVERIFY(drawnRed(header));
    const QColor light(255, 255, 239);
    QPalette own = header->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        own.setColor(group, QPalette::WindowText, light);
    header->setPalette(own);
    QVERIFY(header->property("untranslated").toBool());
    QVERIFY(drawnRed(header));
    seed(env, {"lblMarksHeader"}, {"lblMarksHeader"});
    TranslateForm(&form);
    QCOMPARE(header->text(), QStringLiteral("lblMarksHeader Text"));
    QCOMPARE(DrawnTextColours(header), QList<QColor>{light});
}

// A frame's title marked or no longer marked after the controls inside were
// shown and marked (a title the form sets at each showing) leaves their
// marks as they are: only the title changes.
void TestTransMarks::frameTitleChangesLeaveTheControlsInsideMarked()
{
    TestEnv env;
    seed(env, {"frmMarks", "fraMarks", "lblMarksInRed", "lblMarksInBlack"}, {"lblMarksInBlack"});
    QDialog form;
    form.setObjectName("frmMarks");
    form.setLayout(new QVBoxLayout);
    auto* frame = named<QGroupBox>(&form, "fraMarks");
    frame->setLayout(new QVBoxLayout);
    auto* red = named<QLabel>(frame, "lblMarksInRed");
    auto* black = named<QLabel>(frame, "lblMarksInBlack");
    // Shown first in English, then in the language.
    TranslateForm(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    qorModule::gLangID = 2;
    TranslateForm(&form);
    QVERIFY(drawnRed(frame));
    QVERIFY(drawnRed(red));
    for (const bool titleTranslated : {true, false, true}) {
        QVERIFY(ShowCaption(frame, QStringLiteral("Title"), !titleTranslated));
        QCoreApplication::processEvents();
        QCOMPARE(frame->property("untranslated").toBool(), !titleTranslated);
        QVERIFY(titleTranslated ? drawnPlain(frame) : drawnRed(frame));
        QVERIFY2(drawnRed(red), titleTranslated ? "title translated" : "title not translated");
        QVERIFY(drawnPlain(black));
    }
    qorModule::gLangID = 1;
    TranslateForm(&form);
    for (QWidget* w : std::initializer_list<QWidget*>{frame, red, black})
        QVERIFY2(drawnPlain(w), qPrintable(w->objectName()));
}

QTEST_MAIN(TestTransMarks)
#include "tst_transmarks.moc"
