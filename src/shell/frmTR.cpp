#include "frmTR.h"
#include "ui_frmTR.h"

#include "cConn.h"
#include "frmCL.h"
#include "modUtilityWidgets.h"
#include "qorDB.h"
#include "qorErrors.h"
#include "qorLoginMessages.h"
#include "qorLogins.h"
#include "qorMainWindowPort.h"
#include "qorSettings.h"
#include "qorTrans.h"
#include "qorTransForms.h"

#include <QCloseEvent>
#include <QHash>
#include <QHeaderView>
#include <QRegularExpression>
#include <QSet>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTreeWidget>

using qorTrans::CaptionKind;

namespace {

// The item data of the two lists: the tag (index of a key, text as read of a
// line) and the key of a line ("K" + TE_ID + "|" + TE_LANGID).
constexpr int kTagRole = Qt::UserRole;
constexpr int kKeyRole = Qt::UserRole + 1;

QString source(const char* procedure)
{
    return QStringLiteral("frmTR.") + QLatin1String(procedure) + QStringLiteral("()");
}

// Keys of the shapes the synchronisation makes from forms and controls; any
// other key (grid headers such as "grdMain1_0", "txtMethod", report texts
// "rep...") is looked up by the code without a control and never obsolete.
bool isWalkedKeyShape(const QString& gui)
{
    static const QRegularExpression shape(QStringLiteral("^(frm|lbl|fra|cmd|mnu|cbo|chk|opt|tab)"));
    return shape.match(gui).hasMatch();
}

// Whether the walk's rules keep the key (gui, index) in use on `form`.
bool inUseOn(const QWidget* form, const QString& gui, int index)
{
    if (form->objectName() == gui)
        return true;
    for (QObject* o : qorTrans::Controls(form)) {
        if (qorTrans::TermKey(o) != gui)
            continue;
        switch (qorTrans::KindOf(gui)) {
        case CaptionKind::Caption:
        case CaptionKind::ComboText:
            return true;
        case CaptionKind::Option:
            if (qorTrans::ControlIndex(o) == index)
                return true;
            break;
        case CaptionKind::Tabs:
            if (index >= 1 && index <= qorTrans::TabCount(o))
                return true;
            break;
        case CaptionKind::None:
            break;
        }
    }
    return false;
}

// Takes the text of an editor still open in the list into its line: moving
// the current line away and back commits it.
void commitOpenEdit(QTreeWidget* view)
{
    const QModelIndex current = view->currentIndex();
    view->setCurrentIndex(QModelIndex());
    view->setCurrentIndex(current);
}

} // namespace

frmTR::frmTR(QWidget* parent) : TalvenForm(parent), ui(std::make_unique<Ui::frmTR>())
{
    ui->setupUi(this);
    ui->cboTRLang->setInsertPolicy(QComboBox::NoInsert);
    ui->ListView2->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::SelectedClicked);
    ui->ListView2->setColumnWidth(0, 260);
    // The key takes the room; the index column only what its numbers need.
    QHeaderView* keys = ui->ListView1->header();
    keys->setStretchLastSection(false);
    keys->setSectionResizeMode(0, QHeaderView::Stretch);
    keys->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // A key chosen by a click or by the keyboard shows its texts: the lines
    // must never belong to another key than the one marked.
    connect(ui->ListView1, &QTreeWidget::currentItemChanged, this, &frmTR::ListView1_ItemClick);
    connect(ui->cmdTRAddL, &QPushButton::clicked, this, &frmTR::cmdTRAddL_Click);
    connect(ui->cmdTRDelL, &QPushButton::clicked, this, &frmTR::cmdTRDelL_Click);
    connect(ui->cmdTRSend2DB, &QPushButton::clicked, this, &frmTR::cmdTRSend2DB_Click);
    connect(ui->cmdTRSend2Form, &QPushButton::clicked, this, &frmTR::cmdTRSend2Form_Click);
    connect(ui->cmdTRRequery, &QPushButton::clicked, this, &frmTR::cmdTRRequery_Click);
    connect(ui->cmdTRTranslate, &QPushButton::clicked, this, &frmTR::cmdTRTranslate_Click);
    connect(ui->cmdTRSynTerm, &QPushButton::clicked, this, &frmTR::cmdTRSynTerm_Click);
    connect(ui->cmdTRExit, &QPushButton::clicked, this, &frmTR::cmdTRExit_Click);
}

frmTR::~frmTR() = default;

void frmTR::fillLanguages()
{
    modUtility::FillList(ui->cboTRLang, gConn, qorDB::sqlLangNames, QStringLiteral("la_name"));
    showMasterLanguage();
}

void frmTR::showMasterLanguage()
{
    ui->cboTRLang->setCurrentIndex(ui->cboTRLang->count() > 0 ? 0 : -1);
}

void frmTR::Form_Activate()
{
    CenterForm();
    if (!gConn.Connected())
        gConn.StartConn();
    qorDB::FillConst();
    fillLanguages();
    FillListView();
    QueryDetail();
    ui->txtTRgLang->setText(qorTrans::GetLang(qorModule::gLangID));
    qorModule::gTermEditorOpen = 1;
    ui->cmdTRSynTerm->setVisible(qorModule::IsDebug());
}

int frmTR::FillListView()
{
    // The callers show the texts of the key chosen after the fill.
    const QSignalBlocker quiet(ui->ListView1);
    ui->ListView1->clear();
    QSqlQuery rs;
    if (!gConn.GetDataset(rs, qorDB::sqlTermGuiKeys + QStringLiteral(" ORDER BY te_gui, te_index"))) {
        qorErrors::LogError(gConn.LastError(), source("FillListView"));
        return 0;
    }
    int n = 0;
    QHash<QString, int> rowsOfKey;
    while (rs.next()) {
        auto* item = new QTreeWidgetItem(ui->ListView1, {rs.value(0).toString()});
        item->setData(0, kTagRole, rs.value(1).toInt());
        item->setData(0, kKeyRole, QStringLiteral("K%1").arg(n++));
        ++rowsOfKey[item->text(0).toLower()];
    }
    // A key that names a control array (the tabs of a tab strip, options,
    // the traffic methods) is listed once per index: the index tells them
    // apart.
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem* item = ui->ListView1->topLevelItem(i);
        if (rowsOfKey.value(item->text(0).toLower()) > 1)
            item->setText(1, QString::number(item->data(0, kTagRole).toInt()));
    }
    if (QTreeWidgetItem* first = ui->ListView1->topLevelItem(0))
        ui->ListView1->setCurrentItem(first);
    return n;
}

void frmTR::FillListView2(const QString& sql)
{
    ui->ListView2->clear();
    QSqlQuery rs;
    if (!gConn.GetDataset(rs, sql + QStringLiteral(" ORDER BY t.te_langid"))) {
        qorErrors::LogError(gConn.LastError(), source("FillListView2"));
        return;
    }
    while (rs.next()) {
        const QString text = rs.value(QStringLiteral("comment")).toString();
        auto* item = new QTreeWidgetItem(ui->ListView2, {text, rs.value(QStringLiteral("name")).toString()});
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        item->setData(0, kTagRole, text);
        item->setData(0, kKeyRole,
                      QStringLiteral("K%1|%2")
                          .arg(rs.value(QStringLiteral("ID")).toLongLong())
                          .arg(rs.value(QStringLiteral("langid")).toLongLong()));
    }
}

void frmTR::QueryDetail()
{
    // An edit still open in the list is taken first, then saved: changing
    // keys never loses a text.
    commitOpenEdit(ui->ListView2);
    if (ui->ListView2->topLevelItemCount() > 0)
        SaveDetail();
    ui->ListView2->clear();
    QTreeWidgetItem* key = ui->ListView1->currentItem();
    if (!key)
        return;
    FillListView2(qorDB::QueryTransl(key->text(0), QString::number(key->data(0, kTagRole).toInt())));
}

void frmTR::SaveDetail()
{
    bool roleChecked = false;
    for (int i = 0; i < ui->ListView2->topLevelItemCount(); ++i) {
        QTreeWidgetItem* line = ui->ListView2->topLevelItem(i);
        const QString text = line->text(0);
        if (text == line->data(0, kTagRole).toString())
            continue;
        // The role is read once there is something to write.
        if (!roleChecked) {
            if (!qorLogins::RequireAdministrator(QString()))
                return;
            roleChecked = true;
        }
        if (qorTrans::UpdateTerm(text, line->data(0, kKeyRole).toString()))
            line->setData(0, kTagRole, text);
    }
}

void frmTR::SendToItem(const QString& text, bool untranslated)
{
    QTreeWidgetItem* key = ui->ListView1->currentItem();
    if (!key)
        return;
    const QString gui = key->text(0);
    const int index = key->data(0, kTagRole).toInt();
    for (const QString& name : qorForms::Names()) {
        QWidget* form = qorForms::Existing(name);
        if (!form)
            continue;
        if (form->objectName() == gui) {
            form->setWindowTitle(text);
            return;
        }
        for (QObject* o : qorTrans::Controls(form)) {
            if (qorTrans::TermKey(o) != gui)
                continue;
            switch (qorTrans::KindOf(gui)) {
            case CaptionKind::Caption:
                // Check boxes take their text from the translation only.
                if (gui.startsWith(QLatin1String("chk")))
                    break;
                qorTrans::ShowCaption(o, text, untranslated);
                break;
            case CaptionKind::Option:
                if (qorTrans::ControlIndex(o) == index)
                    qorTrans::ShowCaption(o, text, untranslated);
                break;
            case CaptionKind::ComboText:
                qorTrans::ShowCaption(o, text, untranslated);
                break;
            case CaptionKind::Tabs:
                qorTrans::ShowTabCaption(o, index, text, untranslated);
                break;
            case CaptionKind::None:
                break;
            }
        }
    }
}

bool frmTR::inCurrentLanguage(const QTreeWidgetItem* line)
{
    // The line's key ends with its language: "K" + TE_ID + "|" + TE_LANGID.
    const QString key = line->data(0, kKeyRole).toString();
    return key.section(QLatin1Char('|'), 1).toLong() == qorModule::gLangID;
}

QTreeWidgetItem* frmTR::currentLine() const
{
    if (QTreeWidgetItem* line = ui->ListView2->currentItem())
        return line;
    return ui->ListView2->topLevelItem(0);
}

void frmTR::ListView1_ItemClick()
{
    QueryDetail();
}

void frmTR::cmdTRAddL_Click()
{
    if (!qorLogins::RequireAdministrator(QString()))
        return;
    const QString name = ui->cboTRLang->currentText().trimmed();
    if (name.isEmpty()) {
        qorTrans::ShowMessage(loginMsg::kLanguageNotAdded);
        return;
    }
    QVariant existing;
    if (!gConn.GetValue(QStringLiteral("SELECT COUNT(LA_ID) FROM LANG WHERE LA_NAME = ?"), existing, {name})) {
        qorErrors::LogError(gConn.LastError(), source("cmdTRAddL_Click"));
        return;
    }
    if (existing.toLongLong() > 0) {
        qorTrans::ShowMessage(loginMsg::kLanguageExists, {name}, qorUI::Icon::None);
        return;
    }
    {
        // The language and its blank texts land together or not at all.
        cTransaction tx;
        const bool ok =
            tx.IsActive() && gConn.Execute(QStringLiteral("INSERT INTO LANG (LA_NAME) VALUES (?)"), {name}) == 1 &&
            gConn.Execute(QStringLiteral("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX) "
                                         "SELECT TE_ID, ?, TE_GUI, ' ', TE_INDEX FROM TERM WHERE TE_LANGID = 1"),
                          {gConn.LastInsertId()}) == 1 &&
            tx.Commit();
        if (!ok) {
            qorErrors::LogError(gConn.LastError(), source("cmdTRAddL_Click"));
            qorTrans::ShowMessage(loginMsg::kLanguageNotAdded);
            return;
        }
    }
    fillLanguages();
    QueryDetail();
}

void frmTR::cmdTRDelL_Click()
{
    if (!qorLogins::RequireAdministrator(QString()))
        return;
    const QString name = ui->cboTRLang->currentText();
    if (ui->cboTRLang->count() > 0 && name.compare(ui->cboTRLang->itemText(0), Qt::CaseInsensitive) == 0) {
        qorTrans::ShowMessage(loginMsg::kMasterLanguage, {}, qorUI::Icon::None);
        return;
    }
    if (!qorTrans::AskMessage(loginMsg::kDeleteLanguage, false, {name}))
        return;
    const long deleted = qorTrans::GetLangID(name);
    bool ok;
    {
        cQuietScope quiet(gConn);
        cTransaction tx;
        ok = tx.IsActive() &&
             gConn.Execute(
                 QStringLiteral("DELETE FROM TERM WHERE TE_LANGID = (SELECT LA_ID FROM LANG WHERE LA_NAME = ?)"),
                 {name}) == 1 &&
             gConn.Execute(QStringLiteral("DELETE FROM LANG WHERE LA_NAME = ?"), {name}) == 1 &&
             gConn.RowsAffected() > 0 && tx.Commit();
    }
    if (!ok) {
        qorErrors::LogError(gConn.LastError(), source("cmdTRDelL_Click"));
        qorTrans::ShowMessage(loginMsg::kLanguageNotDeleted, {}, qorUI::Icon::None);
        return;
    }
    // The application must not go on (nor start next time) in a language
    // that no longer has texts.
    if (deleted != 0 && deleted == qorModule::gLangID) {
        qorModule::SwitchLanguage(qorTrans::kMasterLangID);
        ui->txtTRgLang->setText(qorTrans::GetLang(qorModule::gLangID));
    }
    fillLanguages();
    QueryDetail();
}

void frmTR::cmdTRSend2DB_Click()
{
    commitOpenEdit(ui->ListView2);
    SaveDetail();
}

void frmTR::cmdTRSend2Form_Click()
{
    if (QTreeWidgetItem* line = currentLine())
        SendToItem(line->text(0), !inCurrentLanguage(line));
}

void frmTR::cmdTRRequery_Click()
{
    if (QTreeWidgetItem* line = currentLine())
        SendToItem(line->data(0, kTagRole).toString(), !inCurrentLanguage(line));
    for (int i = 0; i < ui->ListView2->topLevelItemCount(); ++i) {
        QTreeWidgetItem* line = ui->ListView2->topLevelItem(i);
        line->setText(0, line->data(0, kTagRole).toString());
    }
}

void frmTR::cmdTRTranslate_Click()
{
    const QString name = ui->cboTRLang->currentText();
    if (!qorTrans::TranslationExists(name)) {
        qorTrans::ShowMessage(loginMsg::kLanguageWithoutTexts, {name}, qorUI::Icon::None);
        return;
    }
    ui->txtTRgLang->setText(name);
    // Re-caption even in debug mode, without touching the user's setting.
    const QString debug = qorModule::gDebug;
    qorModule::gDebug = QStringLiteral("0");
    qorModule::SwitchLanguage(qorTrans::GetLangID(name));
    qorModule::gDebug = debug;
}

void frmTR::cmdTRSynTerm_Click()
{
    if (qorModule::gLangID != qorTrans::kMasterLangID || !qorLogins::RequireAdministrator(QString()))
        return;
    SynchronizeAll();
    FillListView();
    QueryDetail();
}

void frmTR::SynchronizeAll()
{
    if (!gTransConn.Connected())
        gTransConn.StartConn();
    // Every form takes part, opened or not: a form not yet made would make
    // its keys look obsolete.
    QList<QWidget*> forms;
    for (const QString& name : qorForms::Names())
        if (QWidget* form = qorForms::Form(name))
            forms << form;
    const QString one = QStringLiteral("1");

    // 1. Missing master keys. A caption the translation could not find is no
    //    text to keep.
    auto masterText = [](const QString& text) {
        return text.startsWith(QLatin1String("No entry for ")) ? qorTrans::kUntranslated : text;
    };
    for (QWidget* form : forms) {
        // Windows that set their own texts are left alone, as the
        // translation leaves them: their captions are no keys.
        if (form->objectName() == QLatin1String("frmTR") ||
            form->property(qorTrans::kOwnTranslationProperty).toBool())
            continue;
        if (!qorTrans::TermExists(one, QString(), form->objectName()))
            qorTrans::vInsertTerm(form->objectName(), masterText(form->windowTitle()));
        for (QObject* o : qorTrans::Controls(form)) {
            const QString name = qorTrans::TermKey(o);
            switch (qorTrans::KindOf(name)) {
            case CaptionKind::Caption:
            case CaptionKind::ComboText:
                if (!name.startsWith(QLatin1String("frm")) && !qorTrans::TermExists(one, QString(), name))
                    qorTrans::vInsertTerm(name, masterText(qorTrans::Caption(o)));
                break;
            case CaptionKind::Option: {
                const QString index = QString::number(qorTrans::ControlIndex(o));
                if (!qorTrans::TermExists(one, index, name))
                    qorTrans::InsertTermPlus(name, masterText(qorTrans::Caption(o)), index);
                break;
            }
            case CaptionKind::Tabs:
                for (int t = 1; t <= qorTrans::TabCount(o); ++t)
                    if (!qorTrans::TermExists(one, QString::number(t), name))
                        qorTrans::InsertTermPlus(name, masterText(qorTrans::TabCaption(o, t)), QString::number(t));
                break;
            case CaptionKind::None:
                break;
            }
        }
    }

    // 2. The other languages get a blank copy of every master row they lack
    //    (by the table's key, so messages and names are found too).
    QSqlQuery langs;
    if (!gTransConn.GetDataset(langs, qorDB::sqlOtherLangIds)) {
        qorErrors::LogError(gTransConn.LastError(), source("SynchronizeAll"));
        return;
    }
    QList<qlonglong> others;
    while (langs.next())
        others << langs.value(0).toLongLong();
    for (qlonglong lang : others) {
        if (gTransConn.Execute(
                QStringLiteral("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX, TE_COMMENT) "
                               "SELECT t1.TE_ID, ?, t1.TE_GUI, ' ', t1.TE_INDEX, t1.TE_COMMENT FROM TERM AS t1 "
                               "WHERE t1.TE_LANGID = 1 AND NOT EXISTS (SELECT 1 FROM TERM AS t2 WHERE t2.TE_LANGID = ? "
                               "AND (t2.TE_ID = t1.TE_ID OR (t2.TE_GUI = t1.TE_GUI AND t2.TE_INDEX = t1.TE_INDEX)))"),
                {lang, lang}) != 1)
            qorErrors::LogError(gTransConn.LastError(), source("SynchronizeAll"));
    }

    // 3. Keys the walk makes that no form or control bears any more.
    QSqlQuery rows;
    if (!gTransConn.GetDataset(rows, QStringLiteral("SELECT TE_ID, TE_LANGID, TE_GUI, TE_INDEX FROM TERM "
                                                    "WHERE TE_COMMENT = 'GUI'"))) {
        qorErrors::LogError(gTransConn.LastError(), source("SynchronizeAll"));
        return;
    }
    QList<QPair<qlonglong, qlonglong>> obsolete;
    while (rows.next()) {
        const QString gui = rows.value(2).toString();
        if (!isWalkedKeyShape(gui))
            continue;
        const int index = rows.value(3).toInt();
        bool used = false;
        for (const QWidget* form : forms)
            if ((used = inUseOn(form, gui, index)))
                break;
        if (!used)
            obsolete << qMakePair(rows.value(0).toLongLong(), rows.value(1).toLongLong());
    }
    rows.finish();
    for (const auto& [id, lang] : obsolete)
        if (gTransConn.Execute(QStringLiteral("DELETE FROM TERM WHERE TE_ID = ? AND TE_LANGID = ?"), {id, lang}) != 1)
            qorErrors::LogError(gTransConn.LastError(), source("SynchronizeAll"));
}

void frmTR::cmdTRExit_Click()
{
    qorModule::gTermEditorOpen = 0;
    hide();
}

void frmTR::closeEvent(QCloseEvent* event)
{
    qorModule::gTermEditorOpen = 0;
    TalvenForm::closeEvent(event);
}
