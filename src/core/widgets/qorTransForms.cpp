#include "qorTransForms.h"

#include "TalvenForm.h"
#include "cConn.h"
#include "qorErrors.h"
#include "qorSettings.h"
#include "qorMainWindowPort.h"
#include "qorUI.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QSqlQuery>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

namespace qorTrans {

namespace {

const char* const kMarkProperty = "untranslated";
const char* const kSavedPaletteProperty = "talvenPaletteBeforeMark";
const char* const kHadPaletteProperty = "talvenHadOwnPalette";
const char* const kSavedStyleProperty = "talvenStyleBeforeMark";
// A caption given a keyboard letter here: the caption without it, and the
// caption shown with it.
const char* const kPlainCaptionProperty = "talvenPlainCaption";
const char* const kMnemonicCaptionProperty = "talvenMnemonicCaption";

// The operations called in a fixed order, as "form.operation"; the main
// window's StartGrid comes through the port between the first two.
const QStringList& fixedOrder()
{
    static const QStringList order{QStringLiteral("frmGetSesName.FillCombos"), QStringLiteral("frmIPE.StartGrid"),
                                   QStringLiteral("frmNumInf.StartGrid"), QStringLiteral("frmMatrix.StartGrid")};
    return order;
}

struct Refresh {
    QString form;
    QString key; // form.operation
    RefreshFunction fn;
};

QList<Refresh>& refreshes()
{
    static QList<Refresh> list;
    return list;
}

// Registered operations in calling order: the known ones first, in their
// order, then the others as registered.
QList<Refresh> ordered()
{
    QList<Refresh> out;
    for (const QString& key : fixedOrder())
        for (const Refresh& r : refreshes())
            if (r.key == key)
                out << r;
    for (const Refresh& r : refreshes())
        if (!fixedOrder().contains(r.key))
            out << r;
    return out;
}

void runRefreshes()
{
    // A copy: an operation may register another.
    const QList<Refresh> list = ordered();
    qsizetype i = 0;
    auto run = [](const Refresh& r) {
        if (QWidget* w = qorForms::Existing(r.form))
            r.fn(w);
    };
    if (!list.isEmpty() && list.first().key == fixedOrder().first())
        run(list[i++]);
    qorUI::MainWindow().StartGrid();
    for (; i < list.size(); ++i)
        run(list[i]);
}

// Fills a list from rows of (id, name): the name shown, the id kept as the
// item's data, so that a choice is always read back by its id.
void fillCombo(QComboBox* combo, const QString& sql, const QVariantList& binds, const QString& source)
{
    combo->clear();
    QSqlQuery rs;
    if (!gTransConn.Connected())
        gTransConn.StartConn();
    if (!gTransConn.GetDataset(rs, sql, binds)) {
        qorErrors::LogError(gTransConn.LastError(), source);
        return;
    }
    while (rs.next())
        combo->addItem(rs.value(1).toString(), rs.value(0));
}

// The two lists of names that TranslateAll refills itself. A list missing
// from its form (renamed) is a logged error, not a silent skip. A name not
// translated into the current language is shown in language 1.
void refillLists(const QString& formName, QWidget* form)
{
    const QString source = QStringLiteral("qorTrans.TranslateAll()");
    if (formName == QLatin1String("frmGetSesName")) {
        if (auto* combo = qorForms::ControlAs<QComboBox>(form, QStringLiteral("cboNSCountry")))
            fillCombo(combo,
                      QStringLiteral("SELECT CO_ID, NAME FROM (SELECT COUNTRY.CO_ID, %1 AS NAME FROM COUNTRY) "
                                     "WHERE TRIM(NAME) <> '' ORDER BY NAME COLLATE NOCASE, CO_ID")
                          .arg(NameSql(QStringLiteral("COUNTRY.CO_NAMEID"))),
                      {qorModule::gLangID}, source);
    } else if (formName == QLatin1String("frmNumInf")) {
        if (auto* combo = qorForms::ControlAs<QComboBox>(form, QStringLiteral("cboNIType"))) {
            fillCombo(combo,
                      QStringLiteral("SELECT SERVICE.SR_ID, %1 FROM SERVICE WHERE SERVICE.SR_ID < 17 "
                                     "ORDER BY SERVICE.SR_ID")
                          .arg(NameSql(QStringLiteral("SERVICE.SR_TERMID"))),
                      {qorModule::gLangID}, source);
            if (combo->count() > 0)
                combo->setCurrentIndex(0);
        }
    }
}

// The colour roles that draw a control's own text. Containers and lists are
// left alone: a colour set on them would reach every control inside.
QList<QPalette::ColorRole> textRoles(const QWidget* w)
{
    if (qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w))
        return {QPalette::WindowText, QPalette::ButtonText, QPalette::Text};
    if (qobject_cast<const QComboBox*>(w))
        return {QPalette::PlaceholderText};
    return {};
}

// A marked group box's title: drawn in the colours of a text not yet
// translated, the rest as the application's style draws it. The style is
// given to the group box alone; a style set on a widget does not reach the
// controls inside, as a colour or a style sheet would (a style sheet would
// also take the inside controls' own marks away whenever it changed).
class UntranslatedTitleStyle : public QProxyStyle {
public:
    UntranslatedTitleStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (control != CC_GroupBox || !box) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        QStyleOptionGroupBox marked(*box);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            marked.palette.setColor(group, QPalette::WindowText, kUntranslatedColour);
        marked.palette.setColor(QPalette::Disabled, QPalette::WindowText, kUntranslatedDisabledColour);
        marked.textColor = (box->state & State_Enabled) ? kUntranslatedColour : kUntranslatedDisabledColour;
        QProxyStyle::drawComplexControl(control, &marked, painter, widget);
    }
};

QStyle* untranslatedTitleStyle()
{
    static QPointer<UntranslatedTitleStyle> style;
    if (!style) {
        style = new UntranslatedTitleStyle;
        style->setParent(qApp);
    }
    return style;
}

void applyMark(QWidget* w)
{
    QPalette p = w->palette();
    for (QPalette::ColorRole role : textRoles(w)) {
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            p.setColor(group, role, kUntranslatedColour);
        p.setColor(QPalette::Disabled, role, kUntranslatedDisabledColour);
    }
    w->setPalette(p);
}

// Keeps the mark of a marked control when something else sets its colours
// after the translation (a form giving a label a colour of its own at each
// showing): the colours set become the control's own, given back when the
// mark goes, and the text stays red meanwhile.
class MarkKeeper : public QObject {
public:
    static MarkKeeper& instance()
    {
        static MarkKeeper keeper;
        return keeper;
    }
    // Sets the marked colours without taking them for the control's own.
    void apply(QWidget* w)
    {
        ++m_applying;
        applyMark(w);
        --m_applying;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange && m_applying == 0) {
            auto* w = qobject_cast<QWidget*>(watched);
            const QList<QPalette::ColorRole> roles = w ? textRoles(w) : QList<QPalette::ColorRole>();
            if (w && !roles.isEmpty() && w->property(kMarkProperty).toBool() &&
                w->palette().color(QPalette::Active, roles.first()) != kUntranslatedColour) {
                w->setProperty(kHadPaletteProperty, w->testAttribute(Qt::WA_SetPalette));
                w->setProperty(kSavedPaletteProperty, QVariant::fromValue(w->palette()));
                apply(w);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int m_applying = 0;
};

void markWidget(QWidget* w, bool red)
{
    const bool marked = w->property(kMarkProperty).toBool();
    auto* box = qobject_cast<QGroupBox*>(w);
    const QList<QPalette::ColorRole> roles = textRoles(w);
    if (red && !marked && !roles.isEmpty()) {
        w->setProperty(kHadPaletteProperty, w->testAttribute(Qt::WA_SetPalette));
        w->setProperty(kSavedPaletteProperty, QVariant::fromValue(w->palette()));
        w->installEventFilter(&MarkKeeper::instance());
    }
    if (red && !marked && box)
        w->setProperty(kSavedStyleProperty, w->styleSheet());
    if (red) {
        const QString ownSheet = w->property(kSavedStyleProperty).toString();
        if (box && ownSheet.isEmpty()) {
            // Only the title: the controls inside keep their colours.
            if (w->style() != untranslatedTitleStyle())
                w->setStyle(untranslatedTitleStyle());
        } else if (box) {
            // A frame drawn by a style sheet of its own has its title
            // coloured by a rule added to it.
            w->setStyleSheet(ownSheet +
                             QStringLiteral("\nQGroupBox#%1::title:enabled { color: %2; }\n"
                                            "QGroupBox#%1::title:disabled { color: %3; }")
                                 .arg(w->objectName(), kUntranslatedColour.name(), kUntranslatedDisabledColour.name()));
        } else if (!roles.isEmpty()) {
            // Red for the active and inactive looks; a disabled control is
            // marked too, in a pale red, so that it still looks disabled.
            MarkKeeper::instance().apply(w);
        }
    } else if (marked) {
        // Back to what the control had: its own palette, or the one it
        // inherits (so a dark theme keeps its light text).
        w->removeEventFilter(&MarkKeeper::instance());
        if (box && w->property(kSavedStyleProperty).toString().isEmpty())
            w->setStyle(nullptr);
        else if (box)
            w->setStyleSheet(w->property(kSavedStyleProperty).toString());
        else if (w->property(kHadPaletteProperty).toBool())
            w->setPalette(w->property(kSavedPaletteProperty).value<QPalette>());
        else if (!roles.isEmpty())
            w->setPalette(QPalette());
        w->setProperty(kSavedPaletteProperty, QVariant());
        w->setProperty(kHadPaletteProperty, QVariant());
        w->setProperty(kSavedStyleProperty, QVariant());
    }
}

// --- Keyboard letters of menus -------------------------------------------------

// The action a menu or item caption lives in.
QAction* captionAction(QObject* o)
{
    if (auto* m = qobject_cast<QMenu*>(o))
        return m->menuAction();
    return qobject_cast<QAction*>(o);
}

// The caption of an action without a letter added here.
QString plainCaption(const QAction* a)
{
    if (a->property(kMnemonicCaptionProperty).toString() == a->text())
        return a->property(kPlainCaptionProperty).toString();
    return a->text();
}

// The letter a caption marks with "&" ("&&" is an ampersand), lower case;
// null when none.
QChar markedLetter(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text.at(i + 1).toLower();
    }
    return QChar();
}

// Where a caption takes its letter: the first letter or digit of a word not
// yet taken, else any letter or digit not yet taken; -1 when none is free.
qsizetype freeLetter(const QString& text, const QList<QChar>& taken)
{
    auto free = [&](qsizetype i) {
        const QChar c = text.at(i);
        return c.isLetterOrNumber() && !taken.contains(c.toLower());
    };
    for (qsizetype i = 0; i < text.size(); ++i)
        if ((i == 0 || text.at(i - 1).isSpace()) && free(i))
            return i;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (free(i))
            return i;
    return -1;
}

void giveLetters(const QList<QAction*>& actions)
{
    QList<QChar> taken;
    QList<QAction*> without;
    for (QAction* a : actions) {
        if (a->isSeparator())
            continue;
        const QChar marked = markedLetter(plainCaption(a));
        if (marked.isNull())
            without << a;
        else
            taken << marked;
    }
    for (QAction* a : without) {
        const QString plain = plainCaption(a);
        const qsizetype at = freeLetter(plain, taken);
        if (at < 0) {
            a->setText(plain);
            continue;
        }
        taken << plain.at(at).toLower();
        QString shown = plain;
        shown.insert(at, QLatin1Char('&'));
        a->setProperty(kPlainCaptionProperty, plain);
        a->setProperty(kMnemonicCaptionProperty, shown);
        a->setText(shown);
    }
}

// The letters of the menu bar or menu an action stands in, given again.
void giveLettersAround(QAction* a)
{
    for (QObject* container : a->associatedObjects()) {
        if (auto* bar = qobject_cast<QMenuBar*>(container))
            giveLetters(bar->actions());
        else if (auto* menu = qobject_cast<QMenu*>(container))
            giveLetters(menu->actions());
    }
}

// Sets what a control shows as its caption; false when it has none.
bool setCaption(QObject* o, const QString& text)
{
    if (auto* combo = qobject_cast<QComboBox*>(o)) {
        combo->setPlaceholderText(text);
        if (combo->lineEdit())
            combo->lineEdit()->setPlaceholderText(text);
        return true;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(o))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(o))
        l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(o))
        g->setTitle(text);
    else if (auto* m = qobject_cast<QMenu*>(o))
        m->setTitle(text);
    else if (auto* a = qobject_cast<QAction*>(o))
        a->setText(text);
    else if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow())
        w->setWindowTitle(text);
    else
        return false;
    return true;
}

void markTab(QTabBar* bar, int i, bool untranslated)
{
    bar->setTabTextColor(i, untranslated ? kUntranslatedColour : QColor());
}

void translateTabs(QObject* o, const QString& name)
{
    QTabBar* bar = qobject_cast<QTabBar*>(o);
    QTabWidget* tabs = qobject_cast<QTabWidget*>(o);
    if (tabs)
        bar = tabs->tabBar();
    if (!bar)
        return;
    for (int i = 0; i < bar->count(); ++i) {
        const Term term = LookUpTerm(gTransConn, qorModule::gLangID, name, i + 1);
        if (tabs)
            tabs->setTabText(i, term.text);
        else
            bar->setTabText(i, term.text);
        // Each tab shows its own fallback.
        markTab(bar, i, term.untranslated);
    }
}

void translateControl(QObject* o)
{
    const QString name = TermKey(o);
    const QString prefix = name.left(3);
    if (auto* a = qobject_cast<QAction*>(o); a && a->isSeparator())
        return;
    const long lang = qorModule::gLangID;
    // The mark follows this control's own lookup: a lookup made meanwhile
    // (by a handler that a new caption sets off) neither marks nor clears it.
    Term term;
    if (prefix == QLatin1String("lbl") || prefix == QLatin1String("cmd") || prefix == QLatin1String("frm") ||
        prefix == QLatin1String("mnu") || prefix == QLatin1String("chk")) {
        term = LookUpTerm(gTransConn, lang, name, 0);
        setCaption(o, term.text);
    } else if (prefix == QLatin1String("fra")) {
        term = LookUpTerm(gTransConn, lang, name, 0);
        setCaption(o, IsBlank(term.text) ? QString() : term.text);
    } else if (prefix == QLatin1String("opt")) {
        term = LookUpTerm(gTransConn, lang, name, o->property("index").toInt());
        setCaption(o, term.text);
    } else if (prefix == QLatin1String("cbo")) {
        if (qobject_cast<QComboBox*>(o)) {
            term = LookUpTerm(gTransConn, lang, name, 0);
            setCaption(o, term.text);
        }
    } else if (prefix == QLatin1String("tab")) {
        translateTabs(o, name);
    }
    MarkUntranslated(o, term.untranslated);
}

void translateOnCreation(const QString& name, QWidget* form)
{
    // As around a re-translation, the term store's connection is left as it
    // was found.
    const bool wasOpen = gTransConn.Connected();
    if (!qorModule::IsDebug())
        TranslateForm(form);
    refillLists(name, form);
    if (!wasOpen)
        gTransConn.EndConn();
    for (const Refresh& r : ordered())
        if (r.form == name)
            r.fn(form);
}

} // namespace

void MarkUntranslated(QObject* ctrl)
{
    const bool red = qorModule::gUntranslated != 0;
    // The flag belongs to the lookup made for this control, whatever the
    // control can show.
    qorModule::gUntranslated = 0;
    MarkUntranslated(ctrl, red);
}

void MarkUntranslated(QObject* ctrl, bool untranslated)
{
    if (!ctrl)
        return;
    if (auto* w = qobject_cast<QWidget*>(ctrl))
        markWidget(w, untranslated);
    if (untranslated)
        ctrl->setProperty(kMarkProperty, true);
    else if (ctrl->property(kMarkProperty).isValid())
        ctrl->setProperty(kMarkProperty, QVariant());
}

bool ShowCaption(QObject* control, const QString& text, bool untranslated)
{
    if (!SetCaption(control, text))
        return false;
    MarkUntranslated(control, untranslated);
    return true;
}

void ShowTabCaption(QObject* control, int number, const QString& text, bool untranslated)
{
    SetTabCaption(control, number, text);
    auto* tabs = qobject_cast<QTabWidget*>(control);
    if (QTabBar* bar = tabs ? tabs->tabBar() : qobject_cast<QTabBar*>(control);
        bar && number >= 1 && number <= bar->count())
        markTab(bar, number - 1, untranslated);
}

void TranslateForm(QWidget* frm)
{
    if (!frm || frm->objectName() == QLatin1String("frmTR") || frm->property(kOwnTranslationProperty).toBool())
        return;
    // A title bar cannot be coloured.
    frm->setWindowTitle(LookUpTerm(gTransConn, qorModule::gLangID, frm->objectName(), 0).text);
    for (QObject* o : Controls(frm))
        translateControl(o);
    GiveMnemonics(frm);
}

void GiveMnemonics(QWidget* form)
{
    if (!form)
        return;
    for (QMenuBar* bar : form->findChildren<QMenuBar*>())
        giveLetters(bar->actions());
    for (QMenu* menu : form->findChildren<QMenu*>())
        giveLetters(menu->actions());
}

QString TermKey(const QObject* control)
{
    if (!control)
        return QString();
    const QString key = control->property(kTermKeyProperty).toString();
    return key.isEmpty() ? control->objectName() : key;
}

CaptionKind KindOf(const QString& controlName)
{
    const QString prefix = controlName.left(3);
    for (const char* p : {"lbl", "cmd", "frm", "mnu", "chk", "fra"})
        if (prefix == QLatin1String(p))
            return CaptionKind::Caption;
    if (prefix == QLatin1String("opt"))
        return CaptionKind::Option;
    if (prefix == QLatin1String("cbo"))
        return CaptionKind::ComboText;
    if (prefix == QLatin1String("tab"))
        return CaptionKind::Tabs;
    return CaptionKind::None;
}

bool SetCaption(QObject* control, const QString& text)
{
    if (!control || !setCaption(control, text))
        return false;
    // A menu or item whose caption changed takes its letter again.
    if (QAction* a = captionAction(control))
        giveLettersAround(a);
    return true;
}

QString Caption(const QObject* control)
{
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->placeholderText();
    if (auto* b = qobject_cast<const QAbstractButton*>(control))
        return b->text();
    if (auto* l = qobject_cast<const QLabel*>(control))
        return l->text();
    if (auto* g = qobject_cast<const QGroupBox*>(control))
        return g->title();
    if (auto* m = qobject_cast<const QMenu*>(control))
        return plainCaption(m->menuAction());
    if (auto* a = qobject_cast<const QAction*>(control))
        return plainCaption(a);
    if (auto* w = qobject_cast<const QWidget*>(control); w && w->isWindow())
        return w->windowTitle();
    return QString();
}

namespace {

const QTabBar* tabBarOf(const QObject* control)
{
    if (auto* tabs = qobject_cast<const QTabWidget*>(control))
        return tabs->tabBar();
    return qobject_cast<const QTabBar*>(control);
}

} // namespace

int TabCount(const QObject* control)
{
    const QTabBar* bar = tabBarOf(control);
    return bar ? bar->count() : 0;
}

QString TabCaption(const QObject* control, int number)
{
    const QTabBar* bar = tabBarOf(control);
    return bar && number >= 1 && number <= bar->count() ? bar->tabText(number - 1) : QString();
}

void SetTabCaption(QObject* control, int number, const QString& text)
{
    if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
        if (number >= 1 && number <= tabs->count())
            tabs->setTabText(number - 1, text);
    } else if (auto* bar = qobject_cast<QTabBar*>(control)) {
        if (number >= 1 && number <= bar->count())
            bar->setTabText(number - 1, text);
    }
}

int ControlIndex(const QObject* control)
{
    return control ? control->property("index").toInt() : 0;
}

QList<QObject*> Controls(const QWidget* form)
{
    return form ? form->findChildren<QObject*>() : QList<QObject*>();
}

void TranslateAll()
{
    const bool wasOpen = gTransConn.Connected();
    if (!wasOpen && !gTransConn.StartConn())
        return;
    qorForms::SetCreatedHook(translateOnCreation);
    if (!qorModule::IsDebug()) {
        for (const QString& name : qorForms::Names())
            if (QWidget* w = qorForms::Existing(name))
                TranslateForm(w);
    }
    for (const QString& name : {QStringLiteral("frmGetSesName"), QStringLiteral("frmNumInf")})
        if (QWidget* w = qorForms::Existing(name))
            refillLists(name, w);
    if (!wasOpen)
        gTransConn.EndConn();
    runRefreshes();
    qorSettings::SaveSetting(QLatin1String(qorSettings::kLangID), QString::number(qorModule::gLangID));
    SetHelpFile(HelpFileFor(qorModule::gLangID));
}

void RegisterRefresh(const QString& formName, const QString& operation, const RefreshFunction& refresh)
{
    const QString key = formName + QLatin1Char('.') + operation;
    for (Refresh& r : refreshes())
        if (r.key == key) {
            r.fn = refresh;
            return;
        }
    refreshes() << Refresh{formName, key, refresh};
}

void UnregisterRefresh(const QString& formName, const QString& operation)
{
    const QString key = formName + QLatin1Char('.') + operation;
    refreshes().removeIf([&](const Refresh& r) { return r.key == key; });
}

QStringList RefreshOrder()
{
    QStringList out;
    for (const Refresh& r : ordered())
        out << r.key;
    return out;
}

void RefreshForm(const QString& formName, QWidget* form)
{
    if (!form)
        return;
    refillLists(formName, form);
    for (const Refresh& r : ordered())
        if (r.form == formName)
            r.fn(form);
}

bool ExistsInList(const QComboBox* combo, const QString& text)
{
    if (!combo)
        return false;
    const QString wanted = text.toLower();
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).toLower() == wanted)
            return true;
    return false;
}

} // namespace qorTrans
