// Drawing a report: each band's items on the page (lines, labels and
// headings, fields, every text in its box), the pages of a report with its
// progress, and the report written as a PDF file. Fitting the layout to the
// rows first is in ReportRenderer_layout.cpp.

#include "ReportRenderer_p.h"

#include "qorErrors.h"
#include "qorUI.h"

#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

namespace qorReport {

namespace detail {

void BandPainter::draw(const ReportBand& band, double topMm, const qorClientDE::Recordset* row, int page, int pages)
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

void BandPainter::drawLine(const ReportItem& it, double top)
{
    const double y = top + it.top * m_pxPerMmY;
    m_p.save();
    m_p.setPen(QPen(Qt::black, 0.2 * m_pxPerMmY));
    m_p.drawLine(QPointF(it.x * m_width, y), QPointF((it.x + it.width) * m_width, y));
    m_p.restore();
}

// One line of text at a baseline within [left, right]: narrowed to
// `stretch` of its width, and further when it is still wider than the
// room, then placed by the alignment.
void BandPainter::drawLine(const QString& text, FontEntry& f, double left, double right, double baseline,
                           Qt::Alignment align, double stretch)
{
    use(f);
    const double natural = width(f, text);
    const double room = right - left;
    const double scale = natural > room ? std::min(stretch, room / natural) : stretch;
    const double w = natural * scale;
    double x = left;
    if (align & Qt::AlignRight)
        x = right - w;
    else if (align & Qt::AlignHCenter)
        x = left + (room - w) / 2;
    if (scale < 1) {
        m_p.save();
        m_p.translate(x, baseline);
        m_p.scale(scale, 1);
        m_p.drawText(QPointF(0, 0), text);
        m_p.restore();
        return;
    }
    m_p.drawText(QPointF(x, baseline), text);
}

void BandPainter::drawLabel(const ReportItem& it, double top, int page, int pages)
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
    // A heading: at its band's size, wrapping between its pieces, the
    // block of lines placed in the box by the alignment.
    const QRectF r = box(it, top);
    FontEntry& f = font(it.pointSize, it.bold);
    const QStringList lines = wrapLines(f, text, r.width());
    const double lineHeight = f.metrics->height();
    const double block = lines.size() * lineHeight;
    double y = r.top();
    if (it.align & Qt::AlignBottom)
        y = r.bottom() - block;
    else if (it.align & Qt::AlignVCenter)
        y = r.top() + (r.height() - block) / 2;
    for (const QString& line : lines) {
        drawLine(line, f, r.left(), r.right(), y + f.metrics->ascent(), it.align);
        y += lineHeight;
    }
}

// A text too long for one line takes the lines its box holds; one that
// needs more (or has a word wider than the box) is elided on one line.
void BandPainter::drawWrapped(const ReportItem& it, double top, const QString& text)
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
// down to the smallest size of a figure, then it is narrowed) and never
// runs out of its box; a text is elided at its end.
void BandPainter::drawText(const ReportItem& it, double top, QString text, bool number)
{
    if (text.isEmpty())
        return;
    const QRectF r = box(it, top);
    FontEntry* f = &font(it.pointSize, it.bold);
    const double stretch = number ? it.stretch : 1;
    double w = width(*f, text) * stretch;
    if (w > r.width()) {
        if (number) {
            const double smallest = std::min(it.pointSize, kMinFigurePoints);
            for (double size = it.pointSize - 0.5; size >= smallest - 1e-9 && w > r.width(); size -= 0.5) {
                f = &font(size, it.bold);
                w = width(*f, text) * stretch;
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
        }
    }
    const double baseline = r.top() + (r.height() + f->metrics->ascent() - f->metrics->descent()) / 2;
    // A figure still wider than its cell at the smallest size is
    // narrowed to the cell: run into its neighbour, both would be
    // unreadable.
    drawLine(text, *f, r.left(), r.right(), baseline, it.align, number ? it.stretch : 1);
}

} // namespace detail

using detail::BandPainter;

DrawResult DrawReport(const Report& report, QPainter& painter, QPagedPaintDevice& device, int* pagesOut)
{
    BandPainter bands(painter, device);
    const Pagination pg = Paginate(report, bands.printableMm());
    if (pagesOut)
        *pagesOut = pg.pages;
    const double pageHeight = bands.printableMm().height();

    ReportLayout l = report.layout;
    const auto failed = [&](const ErrInfo& err) {
        qorErrors::LogError(err, l.name + QStringLiteral(".Draw()"));
        return DrawResult::Failed;
    };
    {
        // The widths of the columns come from the rows: a first reading.
        qorClientDE::Recordset measure(l.command);
        if (!measure.IsOpen())
            return failed(measure.LastError());
        if (!bands.fit(l, measure))
            return failed(measure.LastError());
    }

    qorClientDE::Recordset rs(l.command);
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
                // Fewer rows than counted (the table changed since): the
                // rest of the pages stays blank, and the log says why.
                qorErrors::LogError(ErrInfo{-1, QStringLiteral("The report has %1 rows, %2 were counted: the pages "
                                                               "after the last row are blank.")
                                                    .arg(drawn)
                                                    .arg(report.rows)},
                                    l.name + QStringLiteral(".Draw()"));
                drawn = report.rows;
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
