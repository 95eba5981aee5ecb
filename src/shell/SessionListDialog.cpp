/*
 * Lists the sessions of qorSession::gSessionList in a two-column tree and records the user's
 * choice in qorSession's globals. A subclass builds its own controls and passes them to setUp, and
 * it may add OkOnDoubleClick and override confirmChoice. Each Form_Activate refills the list and
 * reselects row gSelectedIndex. OK asks confirmChoice first, then sets gDialogOK and
 * gSelectedIndex and accepts; reject clears gDialogOK.
 */
#include "SessionListDialog.h"

#include "qorSession.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

namespace {

// The header's colours, light text on a dark ground.
const QColor kHeaderText(0xFF, 0xFF, 0xEF);
const QColor kHeaderBack(0x4B, 0x58, 0x61);

} // namespace

SessionListDialog::SessionListDialog(QWidget* parent) : TalvenForm(parent)
{
}

void SessionListDialog::setUp(QLabel* title, QLabel* header, QTreeWidget* list, QPushButton* ok, QPushButton* cancel)
{
    m_title = title;
    m_header = header;
    m_list = list;
    QPalette p = header->palette();
    // All three colour groups get the header colours, so the header keeps them while the window is
    // inactive or disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::WindowText, kHeaderText);
        p.setColor(group, QPalette::Window, kHeaderBack);
    }
    header->setPalette(p);
    // A label paints no Window background without autofill, so the dark ground would not show.
    header->setAutoFillBackground(true);
    header->setMargin(4);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(ok, &QPushButton::clicked, this, &SessionListDialog::ok);
    connect(cancel, &QPushButton::clicked, this, &SessionListDialog::reject);
}

void SessionListDialog::OkOnDoubleClick()
{
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        m_list->setCurrentItem(item);
        ok();
    });
}

void SessionListDialog::Form_Activate()
{
    CenterForm();
    setWindowTitle(QStringLiteral("TALVEN - ") + m_title->text());
    fillList();
}

void SessionListDialog::fillList()
{
    m_list->clear();
    for (const qorSession::SessionListItem& session : std::as_const(qorSession::gSessionList)) {
        // The text is split at its first tab into the name and the time text. Text without a tab
        // becomes the whole name, with an empty time.
        const qsizetype tab = session.text.indexOf(QLatin1Char('\t'));
        QString name = tab < 0 ? session.text : session.text.left(tab);
        while (name.endsWith(QLatin1Char(' ')))
            name.chop(1);
        const QString when = tab < 0 ? QString() : qorSession::SessionTimeText(session.text.mid(tab + 1));
        auto* item = new QTreeWidgetItem(m_list, {name, when});
        item->setData(0, Qt::UserRole, session.id);
    }
    // The first column ends where the header's second word begins.
    const QString header = m_header->text();
    const QRegularExpressionMatch gap = QRegularExpression(QStringLiteral("\\s{2,}")).match(header);
    // The match ends after the first run of two or more blanks. For a header "Name   Modified",
    // column 0 is as wide as "Name   " in the header's font. Without such a run, column 0 takes
    // half the list's width.
    const int first = gap.hasMatch() ? m_header->fontMetrics().horizontalAdvance(header.left(gap.capturedEnd()))
                                     : m_list->viewport()->width() / 2;
    m_list->setColumnWidth(0, first);
    const int row = qorSession::gSelectedIndex;
    // An index out of range, such as -1, leaves no row current.
    if (row >= 0 && row < m_list->topLevelItemCount())
        m_list->setCurrentItem(m_list->topLevelItem(row));
}

void SessionListDialog::ok()
{
    QTreeWidgetItem* item = m_list->currentItem();
    if (item && !confirmChoice(item->text(0)))
        return;
    qorSession::gDialogOK = true;
    // With no current row, OK still succeeds without asking confirmChoice and stores -1.
    qorSession::gSelectedIndex = item ? m_list->indexOfTopLevelItem(item) : -1;
    accept();
}

void SessionListDialog::reject()
{
    qorSession::gDialogOK = false;
    TalvenForm::reject();
}
