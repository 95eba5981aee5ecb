// Fitting a report's layout to its rows before it is drawn: one size for the
// figures of the detail band, column widths from the widest text of each
// column, one size for the headings of each band, and the lines a heading
// wraps into; with the fonts and their metrics that measure the texts.

#include "ReportRenderer_p.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qorReport::detail {

namespace {

// The pieces a heading wraps between: its words, and within a word the parts
// that follow a "/" or a "-" ("sub-reg./int." wraps as "sub-", "reg./",
// "int."). `joined` tells whether the piece follows a blank or is glued to
// the one before.
struct Piece {
    QString text;
    bool joined = false;
};

QList<Piece> Pieces(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QList<Piece> pieces;
    for (const QString& word : text.split(blanks, Qt::SkipEmptyParts)) {
        qsizetype start = 0;
        for (qsizetype i = 0; i + 1 < word.size(); ++i) {
            if (i > start && (word[i] == QLatin1Char('/') || word[i] == QLatin1Char('-'))) {
                pieces.append(Piece{word.mid(start, i + 1 - start), start > 0});
                start = i + 1;
            }
        }
        pieces.append(Piece{word.mid(start), start > 0});
    }
    return pieces;
}

} // namespace

bool BandPainter::fit(ReportLayout& l, qorClientDE::Recordset& rs)
{
    ReportBand& detail = l.detail;
    // The figures of a band print at one size: its largest.
    double size = 0;
    for (const ReportItem& it : detail.items)
        if (it.kind == ReportItem::Kind::Field && it.visible)
            size = std::max(size, it.pointSize);
    QList<Column> columns;
    for (int i = 0; i < detail.items.size(); ++i) {
        ReportItem& it = detail.items[i];
        if (it.kind != ReportItem::Kind::Field || !it.visible)
            continue;
        it.pointSize = size;
        auto c = std::find_if(columns.begin(), columns.end(), [&](const Column& col) {
            return std::abs(col.x - it.x) < 1e-9 && std::abs(col.width - it.width) < 1e-9;
        });
        if (c == columns.end()) {
            columns.append(Column{it.x, it.width, {}, false, 0, {}});
            c = columns.end() - 1;
        }
        c->wrap = c->wrap || it.wrap;
        c->fields << i;
    }
    if (!columns.isEmpty()) {
        while (rs.Next()) {
            for (Column& c : columns)
                for (int i : c.fields) {
                    const ReportItem& it = detail.items.at(i);
                    c.widest = std::max(c.widest, width(font(it.pointSize, it.bold), fieldText(it, rs)));
                }
        }
        if (rs.Failed())
            return false;
        std::sort(columns.begin(), columns.end(), [](const Column& a, const Column& b) { return a.x < b.x; });
        bool apart = true;
        for (qsizetype i = 1; i < columns.size(); ++i)
            apart = apart && columns[i - 1].x + columns[i - 1].width <= columns[i].x + 1e-9;
        if (apart)
            fitColumns(l, columns, size);
    }
    for (ReportBand* band : {&l.reportHeader, &l.pageHeader, &l.detail, &l.pageFooter, &l.reportFooter})
        fitHeadings(*band);
    return true;
}

// The widths of columns that need `need` (fractions of the page), within
// the room of their design widths `design`: a column that needs more gets
// it from those that need less than they have, each giving the same share
// of what it can spare. Nothing when the needs exceed the room.
std::optional<QList<double>> BandPainter::allocate(const QList<double>& need, const QList<double>& design)
{
    double room = 0, wanted = 0, deficit = 0, slack = 0;
    for (qsizetype i = 0; i < need.size(); ++i) {
        room += design[i];
        wanted += need[i];
        deficit += std::max(0.0, need[i] - design[i]);
        slack += std::max(0.0, design[i] - need[i]);
    }
    if (wanted > room + 1e-9)
        return std::nullopt;
    QList<double> out = design;
    if (deficit <= 0)
        return out;
    const double share = deficit / slack;
    for (qsizetype i = 0; i < need.size(); ++i)
        out[i] = need[i] > design[i] ? need[i] : design[i] - (design[i] - need[i]) * share;
    return out;
}

// Moves the columns to their new widths, keeping the gaps between them,
// and every item of the page header and the detail band with them: an
// edge between two column edges keeps its relative place.
void BandPainter::placeColumns(ReportLayout& l, const QList<Column>& columns, const QList<double>& widths)
{
    QList<double> from, to;
    double x = columns.first().x;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (i > 0)
            x += columns[i].x - (columns[i - 1].x + columns[i - 1].width);
        from << columns[i].x << columns[i].x + columns[i].width;
        to << x << x + widths[i];
        x += widths[i];
    }
    const auto map = [&](double p) {
        if (p <= from.first())
            return p + (to.first() - from.first());
        for (qsizetype i = 1; i < from.size(); ++i) {
            if (p <= from[i]) {
                const double span = from[i] - from[i - 1];
                const double t = span > 1e-12 ? (p - from[i - 1]) / span : 1;
                return to[i - 1] + t * (to[i] - to[i - 1]);
            }
        }
        return p + (to.last() - from.last());
    };
    for (ReportBand* band : {&l.pageHeader, &l.detail}) {
        for (ReportItem& it : band->items) {
            const double left = map(it.x);
            const double right = map(it.x + it.width);
            it.x = left;
            it.width = std::max(0.0, right - left);
        }
    }
}

// Whether the lines of a heading fit its box's height at a size (a single
// line always does).
bool BandPainter::linesFit(const ReportItem& it, FontEntry& f, int lines) const
{
    return lines <= 1 || lines * f.metrics->height() <= it.height * m_pxPerMmY + 0.01 * m_pxPerMmY;
}

// The narrowest box a heading can have at a size, px: as wide as its
// widest piece where its lines then fit the box's height, else as wide
// as the fewer lines need; and what it keeps free for its neighbours.
double BandPainter::headingNeed(const ReportItem& it, double pointSize, const std::pair<double, double>& inset)
{
    FontEntry& f = font(pointSize, it.bold);
    double low = 0;
    for (const Piece& piece : Pieces(it.text))
        low = std::max(low, width(f, piece.text));
    double high = std::max(low, width(f, wrapLines(f, it.text, std::numeric_limits<double>::infinity()).value(0)));
    if (!linesFit(it, f, int(wrapLines(f, it.text, low).size()))) {
        for (int step = 0; step < 24 && high - low > 0.05; ++step) {
            const double mid = (low + high) / 2;
            (linesFit(it, f, int(wrapLines(f, it.text, mid).size())) ? high : low) = mid;
        }
        low = high;
    }
    return low + inset.first + inset.second;
}

void BandPainter::fitColumns(ReportLayout& l, QList<Column>& columns, double size)
{
    // The headings over a single column.
    const ReportBand& header = l.pageHeader;
    for (int h = 0; h < header.items.size(); ++h) {
        const ReportItem& it = header.items.at(h);
        if (!isHeading(it))
            continue;
        for (Column& c : columns) {
            const double overlap = std::min(it.x + it.width, c.x + c.width) - std::max(it.x, c.x);
            if (overlap >= 0.8 * it.width)
                c.headings << h;
        }
    }
    QList<double> design;
    for (const Column& c : columns)
        design << c.width;
    const double pad = kColumnPadMm * m_pxPerMmX;
    // A column whose texts may wrap asks for one line when there is room,
    // else keeps its design width and wraps.
    const auto dataNeeds = [&](double points, bool wrapWhole = false) {
        QList<double> need;
        for (const Column& c : columns)
            need << (c.wrap && !wrapWhole ? c.width : (c.widest * points / size + pad) / m_width);
        return need;
    };
    double headingSize = 0;
    for (const ReportItem& it : header.items)
        if (it.kind == ReportItem::Kind::Label && it.wrap && it.visible)
            headingSize = std::max(headingSize, it.pointSize);

    // The figures at the largest size down to the smallest at which they
    // fit, the headings at the largest at which their pieces fit; first
    // with headings that read well, then at any size.
    const double smallest = std::min(size, kMinFigurePoints);
    for (const double headingFloor : {kReadableHeadingPoints, kMinHeadingPoints}) {
        for (double points = size; points >= smallest - 1e-9; points -= 0.5) {
            for (const bool wrapWhole : {true, false}) {
                const QList<double> data = dataNeeds(points, wrapWhole);
                if (!allocate(data, design))
                    continue;
                for (double hs = headingSize; headingSize > 0 && hs >= headingFloor - 1e-9; hs -= 0.25) {
                    const auto insets = headingInsets(header, hs);
                    QList<double> need = data;
                    for (qsizetype i = 0; i < columns.size(); ++i)
                        for (int h : columns[i].headings)
                            need[i] = std::max(need[i],
                                               (headingNeed(header.items.at(h), hs, insets.value(h)) + pad) / m_width);
                    const auto widths = allocate(need, design);
                    if (!widths)
                        continue;
                    ReportLayout trial = l;
                    placeColumns(trial, columns, *widths);
                    if (!headingsFit(trial.pageHeader, hs))
                        continue;
                    setFigureSize(l, points);
                    placeColumns(l, columns, *widths);
                    return;
                }
                if (headingSize <= 0) {
                    setFigureSize(l, points);
                    placeColumns(l, columns, *allocate(data, design));
                    return;
                }
            }
        }
    }
    // The headings cannot have their room: the figures have theirs, at
    // the largest size that fits.
    for (double points = size; points >= smallest - 1e-9; points -= 0.5) {
        if (const auto widths = allocate(dataNeeds(points), design)) {
            setFigureSize(l, points);
            placeColumns(l, columns, *widths);
            return;
        }
    }
    // Not even the figures fit at the smallest size: they are narrowed,
    // all of them alike, so that the digits of a column stay in line and
    // the page reads as set in a condensed face. Each column is as wide
    // as its widest figure so narrowed, or as its heading's widest piece
    // at a readable size where that is wider; a column that may wrap
    // keeps its width.
    setFigureSize(l, smallest);
    const QList<double> figure = dataNeeds(smallest);
    double room = 0;
    for (qsizetype i = 0; i < columns.size(); ++i)
        room += columns[i].wrap ? 0 : design[i];
    const auto widthsAt = [&](double stretch, double headingPoints) {
        const auto insets =
            headingPoints > 0 ? headingInsets(header, headingPoints) : QHash<int, std::pair<double, double>>();
        QList<double> widths;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (columns[i].wrap) {
                widths << design[i];
                continue;
            }
            double w = (figure[i] * m_width - pad) * stretch + pad;
            // A heading's box keeps its share of its column.
            for (int h : headingPoints > 0 ? columns[i].headings : QList<int>()) {
                const ReportItem& it = header.items.at(h);
                const double share = std::min(1.0, it.width / columns[i].width);
                w = std::max(w, headingNeed(it, headingPoints, insets.value(h)) / share + pad);
            }
            widths << w / m_width;
        }
        return widths;
    };
    const auto used = [&](const QList<double>& widths) {
        double sum = 0;
        for (qsizetype i = 0; i < columns.size(); ++i)
            sum += columns[i].wrap ? 0 : widths[i];
        return sum;
    };
    // The headings at a readable size as long as the figures keep half
    // their width; below that the figures come first.
    double headingPoints = kReadableHeadingPoints;
    while (headingPoints > kMinHeadingPoints + 1e-9 && used(widthsAt(kMinFigureStretch, headingPoints)) > room)
        headingPoints -= 0.25;
    // Headings whose pieces fill the row by themselves give way.
    if (used(widthsAt(0, headingPoints)) > room)
        headingPoints = 0;
    double low = 0, high = 1;
    for (int step = 0; step < 40; ++step) {
        const double mid = (low + high) / 2;
        (used(widthsAt(mid, headingPoints)) > room ? high : low) = mid;
    }
    QList<double> widths = widthsAt(low, headingPoints);
    // What the bisection leaves over goes to the columns in the measure
    // of their widths.
    const double sum = used(widths);
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (!columns[i].wrap && sum > 0)
            widths[i] *= room / sum;
    for (ReportItem& it : l.detail.items)
        if (it.kind == ReportItem::Kind::Field && it.format != ReportFormat::Text)
            it.stretch = low;
    placeColumns(l, columns, widths);
}

void BandPainter::setFigureSize(ReportLayout& l, double points)
{
    for (ReportItem& it : l.detail.items)
        if (it.kind == ReportItem::Kind::Field)
            it.pointSize = points;
}

// The lines of a heading in a box `boxWidth` wide: its pieces as they
// stand in the text as long as they fit, a piece too wide alone on its
// line.
QStringList BandPainter::wrapLines(FontEntry& f, const QString& text, double boxWidth)
{
    QStringList lines;
    QString line;
    for (const Piece& piece : Pieces(text)) {
        const QString joined =
            line.isEmpty() ? piece.text : line + (piece.joined ? QString() : QStringLiteral(" ")) + piece.text;
        if (line.isEmpty() || width(f, joined) <= boxWidth + 0.01) {
            line = joined;
        } else {
            lines << line;
            line = piece.text;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

bool BandPainter::isHeading(const ReportItem& it)
{
    return it.kind == ReportItem::Kind::Label && it.wrap && it.visible && it.width > 0;
}

// What each heading keeps free inside its box so that its text stands a
// word space (of the headings' size) at least from the text of a heading
// beside it: where two boxes on one line are closer than that, each
// gives half of what is missing. Left and right, px, by index of the
// band's items; headings with room enough are not listed.
QHash<int, std::pair<double, double>> BandPainter::headingInsets(const ReportBand& band, double pointSize)
{
    QHash<int, std::pair<double, double>> insets;
    for (int a = 0; a < band.items.size(); ++a) {
        const ReportItem& left = band.items.at(a);
        if (!isHeading(left))
            continue;
        for (int b = 0; b < band.items.size(); ++b) {
            const ReportItem& right = band.items.at(b);
            if (b == a || !isHeading(right) || right.x <= left.x || right.x + right.width <= left.x + left.width ||
                right.top >= left.top + left.height || left.top >= right.top + right.height)
                continue;
            const double space = std::max(width(font(pointSize, left.bold), QStringLiteral(" ")),
                                          width(font(pointSize, right.bold), QStringLiteral(" ")));
            const double missing = space - (right.x - (left.x + left.width)) * m_width;
            if (missing <= 0)
                continue;
            insets[a].second = std::max(insets[a].second, missing / 2);
            insets[b].first = std::max(insets[b].first, missing / 2);
        }
    }
    return insets;
}

// The room of a heading's lines: its box, less what it keeps free for
// its neighbours.
double BandPainter::innerWidth(double boxWidth, const std::pair<double, double>& inset)
{
    return std::max(0.0, boxWidth - inset.first - inset.second);
}

// Whether a heading fits its box at a size: every piece within the
// width left by its insets, the lines within its height.
bool BandPainter::headingFits(const ReportItem& it, double pointSize, const std::pair<double, double>& inset)
{
    FontEntry& f = font(pointSize, it.bold);
    const QRectF r = box(it, 0);
    const double room = innerWidth(r.width(), inset);
    const QStringList lines = wrapLines(f, it.text, room);
    for (const QString& line : lines)
        if (width(f, line) > room + 0.01)
            return false;
    return linesFit(it, f, int(lines.size()));
}

bool BandPainter::headingsFit(const ReportBand& band, double pointSize)
{
    const auto insets = headingInsets(band, pointSize);
    for (int i = 0; i < band.items.size(); ++i)
        if (isHeading(band.items.at(i)) && !headingFits(band.items.at(i), pointSize, insets.value(i)))
            return false;
    return true;
}

// The headings of a band at one size: the largest at which every one
// fits its box, down to the smallest size; then each box gives up what
// its heading keeps free for its neighbours.
void BandPainter::fitHeadings(ReportBand& band)
{
    double largest = 0;
    for (const ReportItem& it : band.items)
        if (isHeading(it))
            largest = std::max(largest, it.pointSize);
    if (largest <= 0)
        return;
    double size = largest;
    while (size > kMinHeadingPoints + 1e-9 && !headingsFit(band, size))
        size -= 0.25;
    const auto insets = headingInsets(band, size);
    for (int i = 0; i < band.items.size(); ++i) {
        ReportItem& it = band.items[i];
        if (it.kind != ReportItem::Kind::Label || !it.wrap)
            continue;
        it.pointSize = size;
        if (const auto inset = insets.constFind(i); inset != insets.constEnd()) {
            const double full = it.width;
            it.x += inset->first / m_width;
            it.width = innerWidth(full * m_width, *inset) / m_width;
        }
    }
}

FontEntry& BandPainter::font(double pointSize, bool bold)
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

} // namespace qorReport::detail
