// What holds for every form of the program and its main window, shown as the
// program shows them, on a complete study: a box that cannot be typed into
// looks locked and takes no focus, every Cancel button carries the mark of the
// buttons that throw typing away, and in a language still being translated
// every control whose text stands in for one not yet translated is marked,
// whether the form was made in that language or before the change to it.

#include "ShellFixture.h"

#include "DrawnText.h"
#include "FormDriver.h"
#include "GoldenStudy.h"
#include "costForms.h"
#include "exchangeForms.h"
#include "frmCL.h"
#include "modelForms.h"
#include "qorFieldBoxes.h"
#include "qorModule_forms.h"
#include "qorTransForms.h"
#include "reportForms.h"
#include "trafficForms.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>

namespace {

// Forms that are no part of a session's work: the start-up's own windows and
// the term editor, which is never translated.
const QStringList kNotShown{"frmMain", "frmSplash", "frmLogin", "frmTR"};

QString termOf(const TestEnv& env, const QString& gui, int lang, int index)
{
    return env
        .scalar("SELECT TE_TERM FROM TERM WHERE TE_GUI = ? AND TE_LANGID = ? AND TE_INDEX = ?", {gui, lang, index})
        .toString();
}

// The session's forms as the program shows them, one after the other:
// shown, then hidden again. `check` runs on each while it is shown.
void showEachForm(const std::function<void(QWidget*)>& check)
{
    for (const QString& name : qorForms::Names()) {
        if (kNotShown.contains(name))
            continue;
        QWidget* form = qorForms::Form(name);
        if (!form || form->property(qorTrans::kOwnTranslationProperty).toBool())
            continue;
        // The forms that load what is stored when told to are shown so, as
        // the program shows them.
        QVariantMap properties;
        if (form->metaObject()->indexOfProperty("Reload") >= 0)
            properties.insert(QStringLiteral("Reload"), true);
        qorForms::Show(name, QString(), false, properties);
        QCoreApplication::processEvents();
        if (form->isVisible())
            check(form);
        form->hide();
    }
}

// The controls of a window whose key holds a text in language 1 but a blank
// one in language 2 and which do not say so, or which say so of a translated
// text. A control showing neither text (a caption the form builds itself) is
// left to the form's own tests.
QStringList wronglyMarked(const TestEnv& env, const QWidget* window)
{
    QStringList wrong;
    for (QObject* o : qorTrans::Controls(window)) {
        const QString name = qorTrans::TermKey(o);
        const qorTrans::CaptionKind kind = qorTrans::KindOf(name);
        if (kind != qorTrans::CaptionKind::Caption && kind != qorTrans::CaptionKind::Option &&
            kind != qorTrans::CaptionKind::ComboText)
            continue;
        if (name.startsWith(QLatin1String("frm")))
            continue;
        if (auto* a = qobject_cast<QAction*>(o); a && a->isSeparator())
            continue;
        const int index = kind == qorTrans::CaptionKind::Option ? qorTrans::ControlIndex(o) : 0;
        const QString master = termOf(env, name, 1, index);
        const QString own = termOf(env, name, 2, index);
        const QString shown = qorTrans::Caption(o);
        const bool untranslated = qorTrans::IsBlank(own) && !qorTrans::IsBlank(master);
        if (shown != (untranslated ? master : own))
            continue;
        const bool marked = o->property("untranslated").toBool();
        // As it is drawn: a label's, button's or frame's text in red (pale
        // while disabled).
        bool red = marked;
        auto* w = qobject_cast<QWidget*>(o);
        if (w && (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QGroupBox*>(w)) &&
            !qorTrans::IsBlank(shown)) {
            const QList<QColor> drawn = DrawnTextColours(w);
            red =
                drawn.contains(w->isEnabled() ? qorTrans::kUntranslatedColour : qorTrans::kUntranslatedDisabledColour);
        }
        if (marked != untranslated || red != untranslated)
            wrong << window->objectName() + QLatin1Char('.') + name;
    }
    return wrong;
}

// Labels showing a text of letters that no key translates. The units beside
// the boxes ("labelPerc", "labelErlang"), the version the about box builds
// and the status bar's user and session names are no words to translate.
QStringList textsWithoutKey(const QWidget* window)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2}"));
    QStringList out;
    for (const QLabel* l : window->findChildren<QLabel*>()) {
        const QString name = qorTrans::TermKey(l);
        if (qorTrans::KindOf(name) != qorTrans::CaptionKind::None || name.startsWith(QLatin1String("label")) ||
            name.startsWith(QLatin1String("pnl")) || name == QLatin1String("lbtVersion") || name.isEmpty())
            continue;
        if (l->isVisibleTo(window) && word.match(l->text()).hasMatch())
            out << window->objectName() + QLatin1Char('.') + name;
    }
    return out;
}

// The boxes of a window that cannot be typed into and look free or take the
// focus.
QStringList readOnlyBoxesNotLocked(const QWidget* window)
{
    QStringList out;
    for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
        const QWidget* parent = box->parentWidget();
        if (!box->isReadOnly() || qobject_cast<const QComboBox*>(parent) ||
            qobject_cast<const QAbstractSpinBox*>(parent))
            continue;
        if (box->focusPolicy() != Qt::NoFocus || !qorFields::IsLockColour(box))
            out << window->objectName() + QLatin1Char('.') + box->objectName();
    }
    return out;
}

// The buttons of a window that leave it as Cancel does and do not carry the
// mark of the buttons that throw typing away, or carry it and still take the
// focus from a click (and so would leave the box being typed in).
QStringList cancelButtonsUnmarked(const QWidget* window)
{
    QStringList out;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        const bool marked = qorForms::DiscardsTyping(b);
        if ((b->text() == QLatin1String("Cancel") && !marked) || (marked && b->focusPolicy() != Qt::TabFocus))
            out << window->objectName() + QLatin1Char('.') + b->objectName();
    }
    return out;
}

// The golden study, current and complete up to its costs; an administrator
// logged in.
void loadStudy(ShellFixture& f)
{
    golden::loadInputs(f.env);
    golden::loadDistribution(f.env);
    golden::loadTrafficEq(f.env);
    golden::loadCosts(f.env);
    QVERIFY(f.env.exec("UPDATE T_SESSION SET SE_STATUS = 2 WHERE SE_ID = 2"));
    f.env.logIn();
    qorSession::SetSession(golden::kSession);
}

} // namespace

class TestEveryForm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        OfferModelForms();
        OfferCostForms();
        OfferTrafficForms();
        OfferReports();
        OfferExchangeForms();
    }
    void cleanup()
    {
        UnloadFormsButMain();
        qorModule::gLangID = 1;
    }
    void boxesThatCannotBeTypedIntoAreLocked();
    void cancelButtonsThrowTypingAway();
    void untranslatedTextsAreMarked_data();
    void untranslatedTextsAreMarked();
};

void TestEveryForm::boxesThatCannotBeTypedIntoAreLocked()
{
    ShellFixture f;
    QVERIFY(f.initialized);
    loadStudy(f);
    f.main->show();
    QStringList notLocked = readOnlyBoxesNotLocked(f.main);
    int forms = 0;
    showEachForm([&](QWidget* form) {
        ++forms;
        notLocked << readOnlyBoxesNotLocked(form);
    });
    QVERIFY(forms > 20);
    QVERIFY2(notLocked.isEmpty(), qPrintable(notLocked.join(", ")));
}

void TestEveryForm::cancelButtonsThrowTypingAway()
{
    ShellFixture f;
    QVERIFY(f.initialized);
    loadStudy(f);
    QStringList unmarked;
    int cancels = 0;
    showEachForm([&](QWidget* form) {
        for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
            cancels += qorForms::DiscardsTyping(b) ? 1 : 0;
        unmarked << cancelButtonsUnmarked(form);
    });
    QVERIFY(cancels > 15);
    QVERIFY2(unmarked.isEmpty(), qPrintable(unmarked.join(", ")));
}

void TestEveryForm::untranslatedTextsAreMarked_data()
{
    QTest::addColumn<bool>("madeBefore");
    QTest::newRow("forms made in the language") << false;
    QTest::newRow("forms made before the change to it") << true;
}

void TestEveryForm::untranslatedTextsAreMarked()
{
    QFETCH(bool, madeBefore);
    ShellFixture f;
    QVERIFY(f.initialized);
    loadStudy(f);
    // A language with one text in three translated, the others still blank.
    QVERIFY(f.env.exec("INSERT INTO LANG (LA_ID, LA_NAME) VALUES (2, 'Deutsch')"));
    QVERIFY(f.env.exec("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX, TE_COMMENT) SELECT TE_ID, 2, "
                       "TE_GUI, CASE WHEN TE_ID % 3 = 0 THEN '~' || TE_TERM ELSE ' ' END, TE_INDEX, TE_COMMENT "
                       "FROM TERM WHERE TE_LANGID = 1"));
    f.main->show();
    if (madeBefore)
        showEachForm([](QWidget*) {});
    qorModule::SwitchLanguage(2);
    QStringList wrong = wronglyMarked(f.env, f.main);
    QStringList withoutKey = textsWithoutKey(f.main);
    int forms = 0;
    showEachForm([&](QWidget* form) {
        ++forms;
        wrong << wronglyMarked(f.env, form);
        withoutKey << textsWithoutKey(form);
    });
    QVERIFY(forms > 20);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(", ")));
    QVERIFY2(withoutKey.isEmpty(), qPrintable(withoutKey.join(", ")));
    // Back in English, nothing is marked.
    qorModule::SwitchLanguage(1);
    for (QWidget* w : f.main->findChildren<QWidget*>())
        QVERIFY2(!w->property("untranslated").toBool(), qPrintable(w->objectName()));
}

QTEST_MAIN(TestEveryForm)
#include "tst_everyform.moc"
