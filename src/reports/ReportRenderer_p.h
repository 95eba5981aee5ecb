#pragma once
// The band painter the report renderer draws with: it fits a layout to its
// rows (the figures' size, the columns' widths, the headings' size and their
// wrapping, in ReportRenderer_layout.cpp) and draws each band's items on the
// page (ReportRenderer.cpp). Not part of the report interface.

#include "ReportRenderer.h"
#include "modUtility.h"
#include "qorClientDE.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

namespace qorReport::detail {

// Fonts, their metrics and the widths of the texts met, per size and weight.
struct FontEntry {
    QFont font;
    std::unique_ptr<QFontMetricsF> metrics;
    QHash<QString, double> widths;
};

// No figure prints smaller than this, in points; a figure that does not fit
// its cell at this size is narrowed, never made lower.
constexpr double kMinFigurePoints = 7;
// The smallest size a band's headings go to before a piece too wide for its
// box is narrowed; and the size they are kept at when the columns can make
// room for them.
constexpr double kMinHeadingPoints = 4;
constexpr double kReadableHeadingPoints = 6;
// The narrowest a figure is drawn against its natural width before its
// headings give up their readable size.
constexpr double kMinFigureStretch = 0.5;
// Room beside the widest text of a column, in millimetres.
constexpr double kColumnPadMm = 0.4;

// A column of the detail band: its fields share one place.
struct Column {
    double x = 0;
    double width = 0;
    QList<int> fields;   // indexes in the detail band
    bool wrap = false;   // its texts may take two lines
    double widest = 0;   // widest text of its rows at the band's size, px
    QList<int> headings; // indexes in the page header of the headings over it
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

    // Lays the layout out for its rows, read from `rs`: one size for the
    // figures of the detail band, column widths from the widest text of each
    // column, one size for the headings of each band. False when the rows
    // could not be read.
    bool fit(ReportLayout& l, qorClientDE::Recordset& rs);

    // Draws a band whose top is `topMm` from the top of the printable area.
    void draw(const ReportBand& band, double topMm, const qorClientDE::Recordset* row, int page, int pages);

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
        case ReportFormat::Decimal2:
            return modUtility::FormatNumber(row.Number(it.column), 2);
        }
        return QString();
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

    // --- Fitting (ReportRenderer_layout.cpp) ----------------------------------

    static std::optional<QList<double>> allocate(const QList<double>& need, const QList<double>& design);
    static void placeColumns(ReportLayout& l, const QList<Column>& columns, const QList<double>& widths);
    bool linesFit(const ReportItem& it, FontEntry& f, int lines) const;
    double headingNeed(const ReportItem& it, double pointSize, const std::pair<double, double>& inset);
    void fitColumns(ReportLayout& l, QList<Column>& columns, double size);
    static void setFigureSize(ReportLayout& l, double points);
    QStringList wrapLines(FontEntry& f, const QString& text, double boxWidth);
    static bool isHeading(const ReportItem& it);
    QHash<int, std::pair<double, double>> headingInsets(const ReportBand& band, double pointSize);
    static double innerWidth(double boxWidth, const std::pair<double, double>& inset);
    bool headingFits(const ReportItem& it, double pointSize, const std::pair<double, double>& inset);
    bool headingsFit(const ReportBand& band, double pointSize);
    void fitHeadings(ReportBand& band);
    FontEntry& font(double pointSize, bool bold);

    // --- Drawing (ReportRenderer.cpp) -----------------------------------------

    void drawLine(const ReportItem& it, double top);
    void drawLine(const QString& text, FontEntry& f, double left, double right, double baseline, Qt::Alignment align,
                  double stretch = 1);
    void drawLabel(const ReportItem& it, double top, int page, int pages);
    void drawWrapped(const ReportItem& it, double top, const QString& text);
    void drawText(const ReportItem& it, double top, QString text, bool number);

    QPainter& m_p;
    QPaintDevice& m_device;
    double m_pxPerMmX = 1;
    double m_pxPerMmY = 1;
    double m_width = 0;
    QFont m_base;
    QHash<int, std::shared_ptr<FontEntry>> m_fonts;
    FontEntry* m_current = nullptr;
    QHash<const ReportItem*, QHash<QString, QString>> m_elided;
};

} // namespace qorReport::detail
