#pragma once
// A report layout: five bands (report header on page 1, page header and page
// footer on every page, one detail band per row of the report's command,
// report footer after the last row) holding labels, fields bound to a column
// of the command, and lines. Horizontal places are fractions of the printable
// width, so a change of page set-up lays the report out again; vertical
// places are millimetres from the top of the band. Detail rows have a fixed
// height, so the page count is known before page 1 is drawn.
//
// The places are the design's: before a drawing the columns of the detail
// band (its fields, and the headings and lines above them) get the widths
// that the report's own rows need, within the room the columns share. A
// hidden item that has a line of its own takes no room.
//
// A label's text "%d" is the print date; "%p" and "%P" in a label are the
// page number and the page count.

#include <QList>
#include <QPageLayout>
#include <QString>

#include <functional>

namespace qorReport {

// How a field shows its column. NULL shows blank whatever the format.
enum class ReportFormat {
    Text,     // as stored
    Integer,  // "# ##0": grouped, no decimals
    Fixed2,   // "0,00": two decimals, not grouped
    Decimal4, // "# ##0,0000": grouped, four decimals
    Decimal2, // "# ##0,00": grouped, two decimals
};

struct ReportItem {
    enum class Kind { Label, Field, Line };
    Kind kind = Kind::Label;
    QString name;    // the control's name in the design
    QString text;    // a label's text: the design text until translated
    int column = -1; // a field's column of the command
    ReportFormat format = ReportFormat::Text;
    double x = 0;      // fraction of the printable width
    double width = 1;  // fraction of the printable width
    double top = 0;    // mm from the top of the band
    double height = 5; // mm
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    double pointSize = 9;
    bool bold = false;
    // A label or text field whose words may wrap within its box. The wrapped
    // labels of a band are its headings: they print at one size, the largest
    // at which each fits its box; a heading wraps at blanks and after a "/"
    // or a "-" within a word, nowhere else, and keeps a word space from the
    // heading beside it.
    bool wrap = false;
    bool visible = true;
    // A figure's width against its natural one: below 1 when the figures of
    // the band cannot have their room at the smallest size, then the same
    // for every figure of the band.
    double stretch = 1;
};

struct ReportBand {
    double height = 0; // mm
    QList<ReportItem> items;
};

class ReportTranslation;

struct ReportLayout {
    QString name;    // "TrafRep", ...: the source of its log entries
    QString command; // the qorClientDE command it lists
    QString caption; // the window's title (design text until translated)
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    ReportBand reportHeader;
    ReportBand pageHeader;
    ReportBand detail;
    ReportBand pageFooter;
    ReportBand reportFooter;

    // Sets the texts of this launch (the language, the session, the header
    // figures); a failure of a lookup ends it, the labels not yet set keep
    // their design texts.
    std::function<void(ReportTranslation&)> translate;
    // Figures the layout computes after its translation; may be empty.
    std::function<void(ReportTranslation&)> initialize;

    // The item of that name in any band; nullptr when there is none.
    ReportItem* item(const QString& itemName);
    const ReportItem* item(const QString& itemName) const;
};

// Small builders for the layouts.
ReportItem Label(const QString& name, const QString& text, double x, double width, double top, double height,
                 Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, double pointSize = 9, bool bold = false);
ReportItem Field(const QString& name, int column, ReportFormat format, double x, double width, double top,
                 double height, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, double pointSize = 9);
ReportItem Line(const QString& name, double x, double width, double top);

} // namespace qorReport
