/*
 * Turns a report layout into a printable report. Small helpers find and make items, and
 * ReportTranslation lets a layout's translate and initialize callbacks set texts and visibility
 * from translated terms and query rows, raising a LookupFailure on any lookup error. BuildReport
 * copies the layout, runs both callbacks, removes the room of hidden items from each band, puts
 * the date into "%d" labels, counts the data rows and sets an A4 page with 15 mm margins. Paginate
 * then derives the rows per page and the page count from the band heights.
 */
#include "ReportRenderer.h"

#include "cConn.h"
#include "qorClientDE.h"
#include "qorErrors.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorTrans.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <climits>

// The report as data: its layout's items, the translation of its texts and
// its pages. Drawing it is the renderer's (ReportRenderer.cpp).
namespace qorReport {
// --- Layout helpers ---------------------------------------------------------------

ReportItem* ReportLayout::item(const QString& itemName)
{
    // Bands are searched in this order and the first name that matches wins, so a name repeated in
    // a later band is never found. The pointer points into the band's item list.
    for (ReportBand* band : {&reportHeader, &pageHeader, &detail, &pageFooter, &reportFooter})
        for (ReportItem& it : band->items)
            if (it.name == itemName)
                return &it;
    return nullptr;
}

const ReportItem* ReportLayout::item(const QString& itemName) const
{
    // Reuses the non-const search; the search itself changes nothing.
    return const_cast<ReportLayout*>(this)->item(itemName);
}

ReportItem Label(const QString& name, const QString& text, double x, double width, double top, double height,
                 Qt::Alignment align, double pointSize, bool bold)
{
    // Members not set here keep ReportItem's defaults; only a label takes bold.
    ReportItem it;
    it.kind = ReportItem::Kind::Label;
    it.name = name;
    it.text = text;
    it.x = x;
    it.width = width;
    it.top = top;
    it.height = height;
    it.align = align;
    it.pointSize = pointSize;
    it.bold = bold;
    return it;
}

ReportItem Field(const QString& name, int column, ReportFormat format, double x, double width, double top,
                 double height, Qt::Alignment align, double pointSize)
{
    ReportItem it;
    it.kind = ReportItem::Kind::Field;
    it.name = name;
    it.column = column;
    it.format = format;
    it.x = x;
    it.width = width;
    it.top = top;
    it.height = height;
    it.align = align;
    it.pointSize = pointSize;
    return it;
}

ReportItem Line(const QString& name, double x, double width, double top)
{
    ReportItem it;
    it.kind = ReportItem::Kind::Line;
    it.name = name;
    it.x = x;
    it.width = width;
    it.top = top;
    // A line has zero height, so hiding it frees no room in CollapseHidden.
    it.height = 0;
    return it;
}

// --- Translation ------------------------------------------------------------------

namespace {

// Carries the connection's error to the catch in BuildReport; nothing else here catches it.
struct LookupFailure {
    ErrInfo err;
};

} // namespace

QString ReportTranslation::Term(const QString& key, int index)
{
    const QString text = qorTrans::GetTermValue(gConn, qorModule::gLangID, key, index);
    // Failure is judged by the connection's state, not by an empty text.
    if (gConn.LastFailed())
        throw LookupFailure{gConn.LastError()};
    return text;
}

QVariantList ReportTranslation::FirstRow(const QString& sql, const QVariantList& binds)
{
    QSqlQuery rs;
    if (!gConn.GetDataset(rs, sql, binds))
        throw LookupFailure{gConn.LastError()};
    QVariantList row;
    // No matching row gives an empty list; only a failed query throws.
    if (rs.next())
        for (int i = 0; i < rs.record().count(); ++i)
            row << rs.value(i);
    return row;
}

void ReportTranslation::SetText(const QString& item, const QString& text)
{
    ReportItem* it = m_layout.item(item);
    if (!it)
        throw LookupFailure{ErrInfo{340, QStringLiteral("Control does not exist: ") + item}};
    it->text = text;
}

void ReportTranslation::SetVisible(const QString& item, bool visible)
{
    ReportItem* it = m_layout.item(item);
    if (!it)
        throw LookupFailure{ErrInfo{340, QStringLiteral("Control does not exist: ") + item}};
    it->visible = visible;
}

void ReportTranslation::SessionLine(const QString& item)
{
    SetText(item, Term(QStringLiteral("repHeaderSession")) + QLatin1Char(' ') +
                      qorSession::GetSessionName(qorSession::gSessionID));
}

void ReportTranslation::UserLine(const QString& item)
{
    SetText(item, Term(QStringLiteral("repHeaderUser")) + QLatin1Char(' ') + qorSession::gUserName);
}

namespace {

// Takes out of the band the heights that only hidden items cover: a
// vertical span under a hidden item that no visible item reaches into is
// removed, the items below it and the band's height move up by it.
void CollapseHidden(ReportBand& band)
{
    QList<std::pair<double, double>> spans;
    for (const ReportItem& it : band.items)
        if (!it.visible && it.height > 0)
            spans.append({it.top, it.top + it.height});
    if (spans.isEmpty())
        return;
    std::sort(spans.begin(), spans.end());
    QList<std::pair<double, double>> merged;
    for (const auto& s : spans) {
        // Spans that touch or overlap merge. For example, [10,20] and [20,30] become [10,30].
        if (!merged.isEmpty() && s.first <= merged.last().second + 1e-9)
            merged.last().second = std::max(merged.last().second, s.second);
        else
            merged.append(s);
    }
    // From the bottom up, so that the spans above keep their places.
    for (qsizetype i = merged.size() - 1; i >= 0; --i) {
        const auto [from, to] = merged.at(i);
        bool reached = false;
        for (const ReportItem& it : band.items) {
            const double bottom = it.top + it.height;
            // A visible item that overlaps the span keeps the whole span in place.
            if (it.visible && it.top < to - 1e-9 && bottom > from + 1e-9)
                reached = true;
        }
        if (reached)
            continue;
        const double gap = to - from;
        for (ReportItem& it : band.items)
            if (it.top >= to - 1e-9)
                it.top -= gap;
        band.height = std::max(0.0, band.height - gap);
    }
}

} // namespace

Report BuildReport(const ReportLayout& layout)
{
    Report report;
    report.layout = layout;
    ReportTranslation t(report.layout);
    // An empty callback is skipped. A LookupFailure is logged under the layout name and procedure,
    // and any other exception passes on to the caller.
    const auto run = [&](const std::function<void(ReportTranslation&)>& step, const char* procedure) {
        if (!step)
            return;
        try {
            step(t);
        } catch (const LookupFailure& f) {
            qorErrors::LogError(f.err, layout.name + QLatin1Char('.') + QLatin1String(procedure));
        }
    };
    // Translation runs before initialization, so initialize can overwrite translated texts or hide
    // items.
    run(layout.translate, "Translation()");
    run(layout.initialize, "DataReport_Initialize()");

    // A hidden line takes no room: the items below it move up.
    for (ReportBand* band : {&report.layout.reportHeader, &report.layout.pageHeader, &report.layout.detail,
                             &report.layout.pageFooter, &report.layout.reportFooter})
        CollapseHidden(*band);

    // The print date, in the system's short format.
    const QString date = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    for (ReportBand* band : {&report.layout.reportHeader, &report.layout.pageHeader, &report.layout.detail,
                             &report.layout.pageFooter, &report.layout.reportFooter})
        for (ReportItem& it : band->items)
            if (it.kind == ReportItem::Kind::Label && it.text == QLatin1String("%d"))
                it.text = date;

    // A negative row count is clamped to 0.
    report.rows = std::max<qint64>(0, qorClientDE::RowCount(layout.command));
    report.pageLayout =
        QPageLayout(QPageSize(QPageSize::A4), layout.orientation, QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    return report;
}

// --- Pages ------------------------------------------------------------------------

Pagination Paginate(const Report& report, const QSizeF& printableMm)
{
    const ReportLayout& l = report.layout;
    Pagination p;
    // The room per page for the report header, detail rows and report footer, after the page
    // header and footer.
    const double body = printableMm.height() - l.pageHeader.height - l.pageFooter.height;
    // A detail band of zero height counts as 1 mm per row, which keeps the divisions below finite.
    const double row = l.detail.height > 0 ? l.detail.height : 1;
    // A detail taller than the first page's room starts on page 2; a page
    // always takes at least one row.
    p.firstPageRows = std::max<qint64>(0, qint64(std::floor((body - l.reportHeader.height) / row + 1e-9)));
    // For example, with printable height 267, page header and footer 10 each, a report header of
    // 30 and a detail of 5: body is 247, the first page holds floor(217/5) = 43 rows and the
    // others floor(247/5) = 49.
    p.otherPageRows = std::max<qint64>(1, qint64(std::floor(body / row + 1e-9)));
    const qint64 rows = report.rows;
    qint64 pages = 1;
    qint64 onLast = std::min(rows, p.firstPageRows);
    double roomOnLast = body - l.reportHeader.height - onLast * row;
    if (rows > p.firstPageRows) {
        const qint64 rest = rows - p.firstPageRows;
        // Continuing the example, 100 rows leave 57 after the first page, which adds (57 + 48) /
        // 49 = 2 pages. The last page then holds 57 - 49 = 8 rows, leaving 247 - 40 = 207 mm.
        pages += (rest + p.otherPageRows - 1) / p.otherPageRows;
        onLast = rest - (pages - 2) * p.otherPageRows;
        roomOnLast = body - onLast * row;
    }
    // A report footer that does not fit in the room left on the last page adds a page. With zero
    // rows the room is whatever the first page leaves after the report header.
    if (l.reportFooter.height > 0 && roomOnLast < l.reportFooter.height - 1e-9)
        ++pages;
    // The count is clamped so that it fits an int.
    p.pages = int(std::min<qint64>(pages, INT_MAX));
    return p;
}

} // namespace qorReport
