#include "qorOutsideText.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

#include <limits>

namespace qorForms {

namespace {

constexpr int kListChars = 60;
constexpr char kBoundProperty[] = "talvenListWidthBound";

QRect screenArea(const QWidget* w)
{
    QScreen* screen = w->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// No character is narrower than a pixel (characters of no width aside): of
// a text, no more than its first `width` + 1 characters can show in `width`
// pixels, and the rest of a long text is not measured.
int shownWidth(const QFontMetrics& fm, const QString& text, int width)
{
    return fm.horizontalAdvance(text.size() > width ? text.left(width + 1) : text);
}

QString shortLine(const QFontMetrics& fm, const QString& line, int width)
{
    if (line.size() <= width)
        return fm.elidedText(line, Qt::ElideRight, width);
    const QString head = line.left(width + 1);
    if (fm.horizontalAdvance(head) <= width)
        return head + QChar(0x2026);
    return fm.elidedText(head, Qt::ElideRight, width);
}

// Keeps the width a list box asks for at that of its widest entry, within
// ListWidthBound, and its opened list within OutsideTextWidth. The list box
// sizes itself by its minimum contents length (in widths of "X", beside room
// for an icon), set here from the entries measured as they come and go, and
// never below the length it was designed with.
class ListWidth final : public QObject {
public:
    explicit ListWidth(QComboBox* list)
        : QObject(list), m_list(list), m_popup(list->view()->window()), m_designed(list->minimumContentsLength())
    {
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        const QAbstractItemModel* model = list->model();
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex& parent, int first, int last) {
                    if (!parent.isValid())
                        widen(first, last);
                });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to) { widen(from.row(), to.row()); });
        connect(model, &QAbstractItemModel::rowsRemoved, this, &ListWidth::measureAll);
        connect(model, &QAbstractItemModel::modelReset, this, &ListWidth::measureAll);
        connect(model, &QAbstractItemModel::layoutChanged, this, &ListWidth::measureAll);
        m_popup->installEventFilter(this);
        measureAll();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The opened list is placed and sized before it shows.
        if (watched == m_popup && event->type() == QEvent::Show)
            narrowPopup();
        return false;
    }

private:
    void measureAll()
    {
        m_widest = 0;
        widen(0, m_list->count() - 1);
    }

    void widen(int first, int last)
    {
        const QFontMetrics fm = m_list->fontMetrics();
        const int bound = ListWidthBound(m_list);
        for (int i = qMax(first, 0); i <= last && i < m_list->count(); ++i)
            m_widest = qMax(m_widest, shownWidth(fm, m_list->itemText(i), bound));
        // An empty list is as wide as Qt makes one.
        const int width = qMin(qMax(m_widest, 7 * fm.horizontalAdvance(QLatin1Char('x'))), bound);
        const int x = qMax(1, fm.horizontalAdvance(QLatin1Char('X')));
        const int icon = m_list->iconSize().width() + 4;
        m_list->setMinimumContentsLength(qMax(m_designed, qMax(1, (width - icon + x - 1) / x)));
        // The box of an editable list holds an entry chosen whole (Qt's own
        // limit for a line edit is 32767 characters); a limit the form set is
        // its own.
        if (QLineEdit* box = m_list->lineEdit(); box && box->maxLength() == kLineEditDefaultLength)
            box->setMaxLength(std::numeric_limits<int>::max());
    }

    // Qt opens the list as wide as its widest entry, up to the whole screen:
    // it is kept within OutsideTextWidth (or the width of the box, where
    // that is wider), under the box as far as the screen allows; the
    // entries show cut short, each held whole.
    void narrowPopup()
    {
        const int most = qMax(m_list->width(), OutsideTextWidth(m_list));
        QRect r = m_popup->geometry();
        if (r.width() <= most)
            return;
        const QRect area = screenArea(m_list);
        r.setWidth(most);
        r.moveLeft(m_list->mapToGlobal(QPoint(0, 0)).x());
        if (area.isValid())
            r.moveLeft(qMax(area.left(), qMin(r.left(), area.right() + 1 - most)));
        m_popup->setGeometry(r);
    }

    static constexpr int kLineEditDefaultLength = 32767;
    QComboBox* m_list;
    QWidget* m_popup;
    int m_designed;
    int m_widest = 0;
};

} // namespace

int OutsideTextWidth(const QWidget* w)
{
    const QRect area = screenArea(w);
    return area.isValid() ? area.width() * 3 / 4 : 1024;
}

int ListWidthBound(const QWidget* list)
{
    const int chars = kListChars * list->fontMetrics().averageCharWidth();
    const QRect area = screenArea(list);
    return area.isValid() ? qMin(chars, area.width() / 2) : chars;
}

void BoundListWidths(QWidget* root)
{
    for (QComboBox* list : root->findChildren<QComboBox*>()) {
        if (list->property(kBoundProperty).toBool())
            continue;
        list->setProperty(kBoundProperty, true);
        new ListWidth(list);
    }
}

void ShowOutsideText(QLabel* label, const QString& text)
{
    const int width = OutsideTextWidth(label);
    const QFontMetrics fm = label->fontMetrics();
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = shortLine(fm, line, width);
    label->setText(lines.join(QLatin1Char('\n')));
}

} // namespace qorForms
