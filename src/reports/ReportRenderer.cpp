#include "ReportRenderer.h"

#include "cConn.h"
#include "modUtility.h"
#include "qorClientDE.h"
#include "qorErrors.h"
#include "qorSession.h"
#include "qorSettings.h"
#include "qorTrans.h"
#include "qorUI.h"

#include <QDate>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <climits>
#include <cmath>
#include <memory>

namespace qorReport {

// --- Layout helpers ---------------------------------------------------------------

ReportItem* ReportLayout::item(const QString& itemName)
{
    for (ReportBand* band : {&reportHeader, &pageHeader, &detail, &pageFooter, &reportFooter})
        for (ReportItem& it : band->items)
            if (it.name == itemName)
                return &it;
    return nullptr;
}

const ReportItem* ReportLayout::item(const QString& itemName) const
{
    return const_cast<ReportLayout*>(this)->item(itemName);
}

ReportItem Label(const QString& name, const QString& text, double x, double width, double top, double height,
                 Qt::Alignment align, double pointSize, bool bold)
{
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
    it.height = 0;
    return it;
}

// --- Translation ------------------------------------------------------------------

namespace {

struct LookupFailure {
    ErrInfo err;
};

} // namespace

QString ReportTranslation::Term(const QString& key, int index)
{
    const QString text = qorTrans::GetTermValue(gConn, qorModule::gLangID, key, index);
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

Report BuildReport(const ReportLayout& layout)
{
    Report report;
    report.layout = layout;
    ReportTranslation t(report.layout);
    const auto run = [&](const std::function<void(ReportTranslation&)>& step, const char* procedure) {
        if (!step)
            return;
        try {
            step(t);
        } catch (const LookupFailure& f) {
            qorErrors::LogError(f.err, layout.name + QLatin1Char('.') + QLatin1String(procedure));
        }
    };
    run(layout.translate, "Translation()");
    run(layout.initialize, "DataReport_Initialize()");

    // The print date, in the system's short format.
    const QString date = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    for (ReportBand* band : {&report.layout.reportHeader, &report.layout.pageHeader, &report.layout.detail,
                             &report.layout.pageFooter, &report.layout.reportFooter})
        for (ReportItem& it : band->items)
            if (it.kind == ReportItem::Kind::Label && it.text == QLatin1String("%d"))
                it.text = date;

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
    const double body = printableMm.height() - l.pageHeader.height - l.pageFooter.height;
    const double row = l.detail.height > 0 ? l.detail.height : 1;
    // A detail taller than the first page's room starts on page 2; a page
    // always takes at least one row.
    p.firstPageRows = std::max<qint64>(0, qint64(std::floor((body - l.reportHeader.height) / row + 1e-9)));
    p.otherPageRows = std::max<qint64>(1, qint64(std::floor(body / row + 1e-9)));
    const qint64 rows = report.rows;
    qint64 pages = 1;
    qint64 onLast = std::min(rows, p.firstPageRows);
    double roomOnLast = body - l.reportHeader.height - onLast * row;
    if (rows > p.firstPageRows) {
        const qint64 rest = rows - p.firstPageRows;
        pages += (rest + p.otherPageRows - 1) / p.otherPageRows;
        onLast = rest - (pages - 2) * p.otherPageRows;
        roomOnLast = body - onLast * row;
    }
    if (l.reportFooter.height > 0 && roomOnLast < l.reportFooter.height - 1e-9)
        ++pages;
    p.pages = int(std::min<qint64>(pages, INT_MAX));
    return p;
}

namespace {

// Fonts, their metrics and the widths of the texts met, per size and weight.
struct FontEntry {
    QFont font;
    std::unique_ptr<QFontMetricsF> metrics;
    QHash<QString, double> widths;
};

class BandPainter {
public:
    BandPainter(QPainter& painter, QPaintDevice& device) : m_p(painter), m_device(device)
    {
        m_pxPerMmX = device.logicalDpiX() / 25.4;
        m_pxPerMmY = device.logicalDpiY() / 25.4;
        m_width = device.width();
        m_base = QGuiApplication::font();
    }

    double pxPerMmY() const { return m_pxPerMmY; }
    QSizeF printableMm() const { return {m_width / m_pxPerMmX, m_device.height() / m_pxPerMmY}; }

    // Draws a band whose top is `topMm` from the top of the printable area.
    void draw(const ReportBand& band, double topMm, const qorClientDE::Recordset* row, int page, int pages)
    {
        const double top = topMm * m_pxPerMmY;
        for (const ReportItem& it : band.items) {
            if (!it.visible)
                continue;
            switch (it.kind) {
            case ReportItem::Kind::Line:
                drawLine(it, top);
                break;
            case ReportItem::Kind::Label:
                drawLabel(it, top, page, pages);
                break;
            case ReportItem::Kind::Field:
                if (!row)
                    break;
                if (it.wrap && it.format == ReportFormat::Text)
                    drawWrapped(it, top, fieldText(it, *row));
                else
                    drawText(it, top, fieldText(it, *row), it.format != ReportFormat::Text);
                break;
            }
        }
    }

private:
    static QString fieldText(const ReportItem& it, const qorClientDE::Recordset& row)
    {
        if (row.IsNull(it.column))
            return QString();
        switch (it.format) {
        case ReportFormat::Text:
            return row.Text(it.column);
        case ReportFormat::Integer:
            return modUtility::FormatNumber(row.Number(it.column), 0);
        case ReportFormat::Fixed2:
            return modUtility::FormatNumberPlain(row.Number(it.column), 2);
        case ReportFormat::Decimal4:
            return modUtility::FormatNumber(row.Number(it.column), 4);
        }
        return QString();
    }

    FontEntry& font(double pointSize, bool bold)
    {
        const int key = int(std::lround(pointSize * 4)) * 2 + (bold ? 1 : 0);
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            auto entry = std::make_shared<FontEntry>();
            entry->font = m_base;
            entry->font.setPointSizeF(pointSize);
            entry->font.setBold(bold);
            // Latin text needs no shaping; without it no ligature hides a
            // word from a reader of the PDF, and rows draw faster.
            entry->font.setStyleStrategy(QFont::PreferNoShaping);
            entry->metrics = std::make_unique<QFontMetricsF>(entry->font, &m_device);
            it = m_fonts.insert(key, entry);
        }
        return **it;
    }

    void use(FontEntry& f)
    {
        if (m_current != &f) {
            m_p.setFont(f.font);
            m_current = &f;
        }
    }

    static double width(FontEntry& f, const QString& text)
    {
        auto it = f.widths.constFind(text);
        if (it != f.widths.constEnd())
            return *it;
        if (f.widths.size() > 50000)
            f.widths.clear();
        const double w = f.metrics->horizontalAdvance(text);
        f.widths.insert(text, w);
        return w;
    }

    QRectF box(const ReportItem& it, double top) const
    {
        return QRectF(it.x * m_width, top + it.top * m_pxPerMmY, it.width * m_width, it.height * m_pxPerMmY);
    }

    void drawLine(const ReportItem& it, double top)
    {
        const double y = top + it.top * m_pxPerMmY;
        m_p.save();
        m_p.setPen(QPen(Qt::black, 0.2 * m_pxPerMmY));
        m_p.drawLine(QPointF(it.x * m_width, y), QPointF((it.x + it.width) * m_width, y));
        m_p.restore();
    }

    void drawLabel(const ReportItem& it, double top, int page, int pages)
    {
        QString text = it.text;
        if (text.contains(QLatin1Char('%'))) {
            text.replace(QLatin1String("%p"), QString::number(page));
            text.replace(QLatin1String("%P"), QString::number(pages));
        }
        if (!it.wrap) {
            drawText(it, top, text, false);
            return;
        }
        // Words wrap within the box; when they still do not fit, the font
        // shrinks, down to 5 pt.
        // The size found is kept for the label's next page.
        const QRectF r = box(it, top);
        const int flags = int(it.align) | Qt::TextWordWrap;
        FontEntry* f = m_wrapped.value(&it);
        if (!f) {
            f = &font(it.pointSize, it.bold);
            for (double size = it.pointSize - 0.5; size >= 5.0 - 1e-9; size -= 0.5) {
                const QRectF need = f->metrics->boundingRect(r, flags, text);
                if (need.width() <= r.width() + 0.01 && need.height() <= r.height() + 0.01)
                    break;
                f = &font(size, it.bold);
            }
            if (!text.contains(QLatin1Char('%')))
                m_wrapped.insert(&it, f);
        }
        use(*f);
        m_p.drawText(r, flags, text);
    }

    // A text too long for one line takes the lines its box holds; one that
    // needs more (or has a word wider than the box) is elided on one line.
    void drawWrapped(const ReportItem& it, double top, const QString& text)
    {
        const QRectF r = box(it, top);
        FontEntry& f = font(it.pointSize, it.bold);
        if (text.isEmpty() || width(f, text) <= r.width()) {
            drawText(it, top, text, false);
            return;
        }
        const int flags = int(it.align) | Qt::TextWordWrap;
        const QRectF need = f.metrics->boundingRect(r, flags, text);
        if (need.width() > r.width() + 0.01 || need.height() > r.height() + 0.01) {
            drawText(it, top, text, false);
            return;
        }
        use(f);
        m_p.drawText(r, flags, text);
    }

    // One line of text in its box: a number is never cut (its font shrinks,
    // down to 5 pt, then it is narrowed) and never runs out of its box; a
    // text is elided at its end.
    void drawText(const ReportItem& it, double top, QString text, bool number)
    {
        if (text.isEmpty())
            return;
        const QRectF r = box(it, top);
        FontEntry* f = &font(it.pointSize, it.bold);
        double w = width(*f, text);
        if (w > r.width()) {
            if (number) {
                for (double size = it.pointSize - 0.5; size >= 5.0 - 1e-9 && w > r.width(); size -= 0.5) {
                    f = &font(size, it.bold);
                    w = width(*f, text);
                }
            } else {
                // Rows repeat their texts: a text is elided once per box.
                QHash<QString, QString>& elided = m_elided[&it];
                auto e = elided.constFind(text);
                if (e == elided.constEnd()) {
                    if (elided.size() > 20000)
                        elided.clear();
                    e = elided.insert(text, f->metrics->elidedText(text, Qt::ElideRight, r.width()));
                }
                text = *e;
                w = width(*f, text);
            }
        }
        const double baseline = r.top() + (r.height() + f->metrics->ascent() - f->metrics->descent()) / 2;
        use(*f);
        if (w > r.width()) {
            // A figure still wider than its cell at the smallest size is
            // narrowed to the cell: run into its neighbour, both would be
            // unreadable.
            m_p.save();
            m_p.translate(r.left(), baseline);
            m_p.scale(r.width() / w, 1);
            m_p.drawText(QPointF(0, 0), text);
            m_p.restore();
            return;
        }
        double x = r.left();
        if (it.align & Qt::AlignRight)
            x = r.right() - w;
        else if (it.align & Qt::AlignHCenter)
            x = r.left() + (r.width() - w) / 2;
        m_p.drawText(QPointF(x, baseline), text);
    }

    QPainter& m_p;
    QPaintDevice& m_device;
    double m_pxPerMmX = 1;
    double m_pxPerMmY = 1;
    double m_width = 0;
    QFont m_base;
    QHash<int, std::shared_ptr<FontEntry>> m_fonts;
    FontEntry* m_current = nullptr;
    QHash<const ReportItem*, FontEntry*> m_wrapped;
    QHash<const ReportItem*, QHash<QString, QString>> m_elided;
};

} // namespace

DrawResult DrawReport(const Report& report, QPainter& painter, QPagedPaintDevice& device, int* pagesOut)
{
    const ReportLayout& l = report.layout;
    BandPainter bands(painter, device);
    const Pagination pg = Paginate(report, bands.printableMm());
    if (pagesOut)
        *pagesOut = pg.pages;
    const double pageHeight = bands.printableMm().height();

    qorClientDE::Recordset rs(l.command);
    const auto failed = [&](const ErrInfo& err) {
        qorErrors::LogError(err, l.name + QStringLiteral(".Draw()"));
        return DrawResult::Failed;
    };
    if (!rs.IsOpen())
        return failed(rs.LastError());

    qorUI::ProgressScope progress(qorUI::AppTitle(), l.caption, pg.pages);
    qint64 drawn = 0;
    bool footerDrawn = l.reportFooter.height <= 0;
    for (int page = 1; page <= pg.pages; ++page) {
        if (page > 1 && !device.newPage())
            return failed(ErrInfo{-1, QStringLiteral("A new page could not be started.")});
        double y = 0;
        if (page == 1) {
            bands.draw(l.reportHeader, y, nullptr, page, pg.pages);
            y += l.reportHeader.height;
        }
        bands.draw(l.pageHeader, y, nullptr, page, pg.pages);
        y += l.pageHeader.height;
        const qint64 limit = page == 1 ? pg.firstPageRows : pg.otherPageRows;
        for (qint64 i = 0; i < limit && drawn < report.rows; ++i) {
            if (!rs.Next()) {
                if (rs.Failed())
                    return failed(rs.LastError());
                drawn = report.rows; // fewer rows than counted: the rest stays blank
                break;
            }
            bands.draw(l.detail, y, &rs, page, pg.pages);
            y += l.detail.height;
            ++drawn;
        }
        if (!footerDrawn && drawn >= report.rows && y + l.reportFooter.height <= pageHeight - l.pageFooter.height) {
            bands.draw(l.reportFooter, y, nullptr, page, pg.pages);
            footerDrawn = true;
        }
        bands.draw(l.pageFooter, pageHeight - l.pageFooter.height, nullptr, page, pg.pages);
        if (!progress.Step(page))
            return DrawResult::Cancelled;
    }
    return DrawResult::Done;
}

bool WritePdf(const Report& report, const QString& path, QString* error)
{
    return WritePdf(report, path, report.pageLayout, error);
}

bool WritePdf(const Report& report, const QString& path, const QPageLayout& pageLayout, QString* error)
{
    if (error)
        error->clear();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    DrawResult result = DrawResult::Failed;
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(pageLayout);
        writer.setTitle(report.layout.caption);
        writer.setCreator(qorUI::AppTitle());
        QPainter painter;
        if (painter.begin(&writer)) {
            result = DrawReport(report, painter, writer);
            painter.end();
        }
    }
    if (result != DrawResult::Done) {
        file.cancelWriting();
        if (error && result == DrawResult::Failed)
            *error = QStringLiteral("The report could not be drawn.");
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace qorReport
