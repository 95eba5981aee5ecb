// The seven report layouts: their bands, controls, bound columns, design
// texts, and what each sets at every launch (texts of the current language,
// session and user lines, header figures).

#include "ReportRenderer.h"

#include "modUtility.h"
#include "qorDB.h"
#include "qorSession.h"

namespace qorReport {

namespace {

// Labels and fields centre their text vertically in the box, while headings sit on the bottom edge
// of theirs. A heading that needs fewer lines than its box allows therefore ends level with its
// neighbours, just above the rule under them.
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kCenter = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment kHeading = Qt::AlignLeft | Qt::AlignBottom;
constexpr Qt::Alignment kHeadingRight = Qt::AlignRight | Qt::AlignBottom;

// The row height and text size shared by the detail bands of TrafRep, UnitRep, AccRep and
// TariffRep. TicketRep keeps this height but prints its fields at 8 points. ErlangRep and
// CostDistRep set their own heights.
constexpr double kRow = 5.5;     // a detail row, mm
constexpr double kRowPoints = 9; // its text

// The report header every layout has: the title, the date, an optional
// method line, the user and the session lines.
struct HeaderNames {
    // Every member is a control's name except titleText and methodText, which are design texts. An
    // empty method name leaves the method line out, which is why TrafRep, UnitRep and TariffRep
    // pass {} for both.
    QString title, titleText;
    QString date;
    QString user;
    QString session;
    QString method, methodText;
};

// The title takes the left three quarters at 16 points bold, with the date label level with it in
// the last quarter. The optional method line starts at 12 mm, and the user and session lines
// follow, 5 mm apart.
ReportBand reportHeader(const HeaderNames& n)
{
    ReportBand b;
    b.items << Label(n.title, n.titleText, 0, 0.75, 0, 10, kLeft, 16, true);
    // Right-aligned in the last quarter, so the date ends at the printable right edge.
    b.items << Label(n.date, QStringLiteral("%d"), 0.75, 0.25, 0, 6, kRight, 9);
    double y = 12;
    if (!n.method.isEmpty()) {
        b.items << Label(n.method, n.methodText, 0, 1, y, 6, kLeft, 10);
        // The 6 mm method line plus a 1 mm gap, which pushes the user and session lines down.
        y += 7;
    }
    // The translate functions pass these two names to UserLine and SessionLine.
    b.items << Label(n.user, QStringLiteral("User:"), 0, 0.6, y, 5, kLeft, 9);
    b.items << Label(n.session, QStringLiteral("Session:"), 0, 0.6, y + 5, 5, kLeft, 9);
    // The session line ends at y + 10, so the band keeps 4 mm below it. Without a method line y
    // stays 12 and the band is 26 mm; with one, y is 19 and the band is 33 mm.
    b.height = y + 14;
    return b;
}

// A column heading of a page header, its words wrapping over `lines` lines.
ReportItem heading(const QString& name, const QString& text, double x, double width, double top, int lines,
                   bool right = false, double pointSize = 9)
{
    // The box height is lines × points × 0.45 mm. A point is about 0.353 mm, so each line gets
    // roughly a quarter of its size as leading. For example, 2 lines at 9 points give 8.1 mm, and
    // 3 lines at 8 points give 10.8 mm.
    ReportItem it =
        Label(name, text, x, width, top, lines * pointSize * 0.45, right ? kHeadingRight : kHeading, pointSize, true);
    // The wrap flag makes this label one of its band's headings. The point size given here fixes
    // the box height; the size it prints at is the one shared by all the band's headings.
    it.wrap = true;
    return it;
}

} // namespace

// Four columns, 0 to 3 of the command: session, method, service and traffic volume. Each heading
// uses the same x and width as the field under it.
ReportLayout TrafRep()
{
    ReportLayout l;
    l.name = QStringLiteral("TrafRep");
    l.command = QStringLiteral("TrafficReport");
    l.caption = QStringLiteral("Traffic Volume");
    // No method line, so this header band is 26 mm tall.
    l.reportHeader = reportHeader({QStringLiteral("lblRepTitle"),
                                   QStringLiteral("Traffic Evaluation"),
                                   QStringLiteral("Label8"),
                                   QStringLiteral("Label10"),
                                   QStringLiteral("Label11"),
                                   {},
                                   {}});
    // The two-line headings run from 1 mm to 9.1 mm, and the rule at 9.5 mm stays inside the 10 mm
    // band.
    l.pageHeader.height = 10;
    l.pageHeader.items << heading(QStringLiteral("lblSession"), QStringLiteral("Session Name"), 0, 0.22, 1, 2)
                       << heading(QStringLiteral("lblMethodName"), QStringLiteral("Method Name"), 0.23, 0.27, 1, 2)
                       << heading(QStringLiteral("lblServiceName"), QStringLiteral("Service Name"), 0.51, 0.31, 1, 2)
                       << heading(QStringLiteral("lblTrafVol"), QStringLiteral("Traffic Volume"), 0.83, 0.17, 1, 2,
                                  true)
                       << Line(QStringLiteral("Line1"), 0, 1, 9.5);
    l.detail.height = kRow;
    l.detail.items
        << Field(QStringLiteral("txtRT_SesName"), 0, ReportFormat::Text, 0, 0.22, 0, kRow, kLeft, kRowPoints)
        << Field(QStringLiteral("txtRT_MethName"), 1, ReportFormat::Text, 0.23, 0.27, 0, kRow, kLeft, kRowPoints)
        << Field(QStringLiteral("txtRT_ServiceName"), 2, ReportFormat::Text, 0.51, 0.31, 0, kRow, kLeft, kRowPoints)
        << Field(QStringLiteral("txtRT_TrafficVol"), 3, ReportFormat::Integer, 0.83, 0.17, 0, kRow, kRight, kRowPoints);
    // Per the translate rule, a failed lookup stops the calls that follow. The session and user
    // lines are set first, and the column headings last.
    l.translate = [](ReportTranslation& t) {
        t.SessionLine(QStringLiteral("Label11"));
        t.UserLine(QStringLiteral("Label10"));
        t.SetCaption(QStringLiteral("repTrafCaption"));
        // A gTrafficMethod of 0 picks the plain title key; any other value picks the evaluation
        // title.
        t.SetTerm(QStringLiteral("lblRepTitle"), qorSession::gTrafficMethod == 0
                                                     ? QStringLiteral("repTrafHeaderTitle")
                                                     : QStringLiteral("repTrafHeaderTitleEval"));
        t.SetTerm(QStringLiteral("lblSession"), QStringLiteral("repTrafPHSession"));
        t.SetTerm(QStringLiteral("lblMethodName"), QStringLiteral("repTrafPHMethod"));
        t.SetTerm(QStringLiteral("lblServiceName"), QStringLiteral("repTrafPHService"));
        t.SetTerm(QStringLiteral("lblTrafVol"), QStringLiteral("repTrafPHVolume"));
    };
    return l;
}

// Shows columns 1 to 6 of the command; column 0 is not printed.
ReportLayout TicketRep()
{
    ReportLayout l;
    l.name = QStringLiteral("TicketRep");
    l.command = QStringLiteral("TicketRep");
    l.caption = QStringLiteral("List of Tickets");
    // This header has a method line (Label11), so the band is 33 mm tall.
    l.reportHeader = reportHeader({QStringLiteral("Label1"), QStringLiteral("List of tickets"),
                                   QStringLiteral("Label9"), QStringLiteral("Label10"), QStringLiteral("Label12"),
                                   QStringLiteral("Label11"), QStringLiteral("Method: Ticket analysis")});
    // Columns by meaning: dataset, collection time, origin, destination,
    // time, type of communication.
    // The service takes the most room: its names are the longest. A column
    // of right-aligned figures keeps a wider gap from the text to its right.
    const double x[] = {0, 0.18, 0.28, 0.44, 0.60, 0.70};
    // Each column ends before the next x. For example, 0 + 0.17 = 0.17 leaves a 0.01 gap before
    // 0.18, while 0.18 + 0.08 = 0.26 leaves a 0.02 gap before the origin at 0.28. The last column
    // ends exactly at 1.00.
    const double w[] = {0.17, 0.08, 0.15, 0.15, 0.08, 0.30};
    // Only the detail fields use 8 points; the headings above keep heading()'s default 9.
    constexpr double points = 8;
    l.pageHeader.height = 10;
    l.pageHeader.items << heading(QStringLiteral("Label2"), QStringLiteral("Dataset Number - Name"), x[0], w[0], 1, 2)
                       << heading(QStringLiteral("Label3"), QStringLiteral("Collection Time"), x[1], w[1], 1, 2, true)
                       << heading(QStringLiteral("Label4"), QStringLiteral("Origin"), x[2], w[2], 1, 2)
                       << heading(QStringLiteral("Label5"), QStringLiteral("Destination"), x[3], w[3], 1, 2)
                       << heading(QStringLiteral("Label6"), QStringLiteral("Time"), x[4], w[4], 1, 2, true)
                       << heading(QStringLiteral("Label7"), QStringLiteral("Type of communication"), x[5], w[5], 1, 2)
                       << Line(QStringLiteral("Line1"), 0, 1, 9.5);
    l.detail.height = kRow;
    // Columns 1 to 6 fill the six places in order. The collection time prints as a grouped
    // integer; the time prints as stored text but right-aligned like a figure.
    l.detail.items << Field(QStringLiteral("Text1"), 1, ReportFormat::Text, x[0], w[0], 0, kRow, kLeft, points)
                   << Field(QStringLiteral("Text2"), 2, ReportFormat::Integer, x[1], w[1], 0, kRow, kRight, points)
                   << Field(QStringLiteral("Text6"), 3, ReportFormat::Text, x[2], w[2], 0, kRow, kLeft, points)
                   << Field(QStringLiteral("Text5"), 4, ReportFormat::Text, x[3], w[3], 0, kRow, kLeft, points)
                   << Field(QStringLiteral("Text4"), 5, ReportFormat::Text, x[4], w[4], 0, kRow, kRight, points)
                   << Field(QStringLiteral("Text3"), 6, ReportFormat::Text, x[5], w[5], 0, kRow, kLeft, points);
    // The footer label spans the full width from 3 mm to 8 mm of an 8 mm band, centred at 8
    // points.
    l.pageFooter.height = 8;
    l.pageFooter.items << Label(QStringLiteral("Label8"), QStringLiteral("%p of %P"), 0, 1, 3, 5, kCenter, 8);
    // Label8 is translated last. If any earlier lookup fails, the footer keeps its design text
    // with both page placeholders.
    l.translate = [](ReportTranslation& t) {
        t.SessionLine(QStringLiteral("Label12"));
        t.UserLine(QStringLiteral("Label10"));
        t.SetCaption(QStringLiteral("repTicketCaption"));
        t.SetTerm(QStringLiteral("Label1"), QStringLiteral("repTicketHeaderTitle"));
        t.SetTerm(QStringLiteral("Label11"), QStringLiteral("repTicketHeaderMethod"));
        t.SetTerm(QStringLiteral("Label2"), QStringLiteral("repTicketPHDataset"));
        t.SetTerm(QStringLiteral("Label3"), QStringLiteral("repTicketPHCTime"));
        t.SetTerm(QStringLiteral("Label4"), QStringLiteral("repTicketPHOrigin"));
        t.SetTerm(QStringLiteral("Label5"), QStringLiteral("repTicketPHDest"));
        t.SetTerm(QStringLiteral("Label6"), QStringLiteral("repTicketPHTime"));
        t.SetTerm(QStringLiteral("Label7"), QStringLiteral("repTicketPHService"));
        t.SetTerm(QStringLiteral("Label8"), QStringLiteral("repTicketPages"));
    };
    return l;
}

// A single row laid out as a form, so the detail band is one tall block rather than a line per
// row.
ReportLayout ErlangRep()
{
    ReportLayout l;
    l.name = QStringLiteral("ErlangRep");
    l.command = QStringLiteral("ErlangRep");
    l.caption = QStringLiteral("Traffic Measures in Erlangs");
    l.reportHeader = reportHeader({QStringLiteral("Label1"), QStringLiteral("Traffic Measures in Erlangs"),
                                   QStringLiteral("Label9"), QStringLiteral("Label25"), QStringLiteral("Label26"),
                                   QStringLiteral("Label11"), QStringLiteral("Method: Affinity Matrix")});

    // One row, shown as a form: the label of each value, its term key, its
    // value box and the column of the command it shows.
    struct Pair {
        // label and box are control names, text is the label's design text, key is the term
        // translate looks up for the label, and column is the command column the box shows.
        const char* label;
        const char* text;
        const char* key;
        const char* box;
        int column;
    };
    // Listed in print order, not column order. Text10 shows column 9 and Text12 shows column 11,
    // for instance, but columns 1 to 13 each appear exactly once here.
    static const Pair flows[] = {
        {"Label5", "International Incoming Traffic", "repErlangDet1", "Text1", 1},
        {"Label2", "Sub-Regional Incoming Traffic", "repErlangDet4", "Text4", 4},
        {"Label3", "Region to Capital Traffic", "repErlangDet10", "Text10", 9},
        {"Label4", "Capital to Region Traffic", "repErlangDet9", "Text9", 8},
        {"Label7", "Regional Overall Traffic", "repErlangDet7", "Text7", 7},
        {"Label8", "Capital Overall Traffic", "repErlangDet6", "Text6", 6},
        {"Label10", "Sub-Regional Outgoing Traffic", "repErlangDet5", "Text5", 5},
        {"Label12", "International Outgoing Traffic", "repErlangDet2", "Text2", 2},
        {"Label13", "International Transit Traffic", "repErlangDet3", "Text3", 3},
        {"Label14", "International to National Icx Traffic", "repErlangDet12", "Text12", 11},
        {"Label22", "National Incoming Icx Traffic", "repErlangDet13", "Text13", 12},
        {"Label23", "National Outgoing Icx Traffic", "repErlangDet14", "Text14", 13},
        {"Label24", "National to International Icx Traffic", "repErlangDet11", "Text11", 10},
    };
    // These take columns 19 down to 14 and print with two decimals. Column 0 is shown in neither
    // table.
    static const Pair shares[] = {
        {"Label16", "Percentage of Capital in Then Province Traffic", "repErlangDet18", "Text24", 19},
        {"Label17", "Percentage of National to National", "repErlangDet19", "Text23", 18},
        {"Label18", "Percentage of National In to Capital", "repErlangDet20", "Text22", 17},
        {"Label19", "Percentage of the transit destined to International", "repErlangDet21", "Text21", 16},
        {"Label20", "Percentage of the Transit Traffic with International Origin", "repErlangDet17", "Text20", 15},
        {"Label21", "Percentage of the International Traffic due to Capital", "repErlangDet16", "Text16", 14},
    };
    constexpr double line = 6.5;
    double y = 2;
    // A generic lambda, so it accepts both arrays despite their different sizes. It captures l and
    // y by reference, so each call appends below the previous one: a 7 mm bold heading, an 8 mm
    // step, one 6.5 mm row per pair, then a 4 mm gap.
    const auto block = [&](const char* headingName, const char* headingText, const auto& pairs, ReportFormat format) {
        l.detail.items << Label(QLatin1String(headingName), QLatin1String(headingText), 0, 1, y, 7, kLeft, 11, true);
        y += 8;
        for (const Pair& p : pairs) {
            // Each label is indented by 0.04 and ends at 0.70, where its right-aligned value box
            // begins; the box runs to 0.92.
            l.detail.items << Label(QLatin1String(p.label), QLatin1String(p.text), 0.04, 0.66, y, line, kLeft, 10);
            l.detail.items << Field(QLatin1String(p.box), p.column, format, 0.70, 0.22, y, line, kRight, 10);
            y += line;
        }
        y += 4;
    };
    // The call order fixes the vertical order, because y carries on from one block to the next.
    block("Label27", "Traffic Data", flows, ReportFormat::Integer);
    block("Label28", "Other Data", shares, ReportFormat::Fixed2);
    // Traced: 2 + 8 = 10, then 13 rows × 6.5 gives 94.5, then +4 gives 98.5. Next, +8 gives 106.5,
    // 6 rows give 145.5, and +4 gives 149.5 mm.
    l.detail.height = y;

    // The row labels take their keys from the same tables that built the band. A row added to
    // flows or shares therefore gets its translation with no further change here.
    l.translate = [](ReportTranslation& t) {
        t.SessionLine(QStringLiteral("Label26"));
        t.UserLine(QStringLiteral("Label25"));
        t.SetCaption(QStringLiteral("repErlangCaption"));
        t.SetTerm(QStringLiteral("Label1"), QStringLiteral("repErlangHeaderTitle"));
        t.SetTerm(QStringLiteral("Label11"), QStringLiteral("repErlangHeaderMethod"));
        for (const Pair& p : flows)
            t.SetTerm(QLatin1String(p.label), QLatin1String(p.key));
        for (const Pair& p : shares)
            t.SetTerm(QLatin1String(p.label), QLatin1String(p.key));
        t.SetTerm(QStringLiteral("Label27"), QStringLiteral("repErlangDetTraf"));
        t.SetTerm(QStringLiteral("Label28"), QStringLiteral("repErlangDetOther"));
    };
    return l;
}

// Landscape, with the cost element's name followed by seventeen equal value columns.
ReportLayout CostDistRep()
{
    ReportLayout l;
    l.name = QStringLiteral("CostDistRep");
    l.command = QStringLiteral("CDRep");
    l.caption = QStringLiteral("Cost Distribution");
    l.orientation = QPageLayout::Landscape;
    // "Method: " is only the design text; translate replaces Label19 with a line built from three
    // terms.
    l.reportHeader = reportHeader({QStringLiteral("Label0"), QStringLiteral("Cost Distribution"),
                                   QStringLiteral("Label18"), QStringLiteral("Label20"), QStringLiteral("Label21"),
                                   QStringLiteral("Label19"), QStringLiteral("Method: ")});
    // The cost element's name, then services 1 to 16 and the total.
    constexpr double name = 0.12;
    // col = 0.88 / 17 ≈ 0.0518. Headings start 0.006 into their column and fields start 0.004 in,
    // and both end at the next column's start. For s = 17 the heading runs from about 0.954 to
    // exactly 1.0.
    constexpr double col = (1.0 - name) / 17;
    l.pageHeader.height = 13;
    // Creates Label1 to Label17, with design texts Service1 to Service16 and Total for the last.
    for (int s = 1; s <= 17; ++s)
        l.pageHeader.items << heading(QStringLiteral("Label%1").arg(s),
                                      s == 17 ? QStringLiteral("Total") : QStringLiteral("Service%1").arg(s),
                                      name + (s - 1) * col + 0.006, col - 0.006, 0.5, 3, true, 8);
    l.pageHeader.items << Line(QStringLiteral("Line2"), 0, 1, 12.5);
    // Taller than kRow so that the wrapped cost element name has room for its second line.
    constexpr double row = 7;
    l.detail.height = row;
    // A long element name takes two lines of its row.
    ReportItem costName = Field(QStringLiteral("Text18"), 1, ReportFormat::Text, 0, name, 0, row, kLeft, 8);
    costName.wrap = true;
    l.detail.items << costName;
    for (int s = 1; s <= 17; ++s)
        l.detail.items << Field(QStringLiteral("Text%1").arg(s), 1 + s, ReportFormat::Decimal2,
                                name + (s - 1) * col + 0.004, col - 0.004, 0, row, kRight, 8);
    // Drawn at the row's full height, so a rule lies under every detail row.
    l.detail.items << Line(QStringLiteral("Line1"), 0, 1, row);
    l.translate = [](ReportTranslation& t) {
        t.SessionLine(QStringLiteral("Label21"));
        t.UserLine(QStringLiteral("Label20"));
        t.SetCaption(QStringLiteral("repCDCaption"));
        t.SetTerm(QStringLiteral("Label0"), QStringLiteral("repCDHeaderTitle"));
        // The second argument to Term is the session's method value and then its accountancy
        // value. Three blanks separate the two parts.
        t.SetText(QStringLiteral("Label19"), t.Term(QStringLiteral("repCDHeaderMethod")) + QLatin1Char(' ') +
                                                 t.Term(QStringLiteral("txtMethod"), qorSession::gTrafficMethod) +
                                                 QStringLiteral("   ") +
                                                 t.Term(QStringLiteral("optCEAcc"), qorSession::gAccountancy));
        // Label17 gets repCDServ17 like the others, so its design text "Total" is replaced too.
        for (int s = 1; s <= 17; ++s)
            t.SetTerm(QStringLiteral("Label%1").arg(s), QStringLiteral("repCDServ%1").arg(s));
    };
    return l;
}

ReportLayout UnitRep()
{
    ReportLayout l;
    l.name = QStringLiteral("UnitRep");
    l.command = QStringLiteral("UnitReport");
    l.caption = QStringLiteral("Unit Costs");
    l.reportHeader = reportHeader({QStringLiteral("Label1"),
                                   QStringLiteral("Unit Costs"),
                                   QStringLiteral("Label8"),
                                   QStringLiteral("Label101"),
                                   QStringLiteral("Label100"),
                                   {},
                                   {}});
    // Columns by meaning: service, mean of the 10 best, average of the
    // group, minimum and maximum of the 10 best, the session's own cost.
    const double x[] = {0, 0.35, 0.48, 0.61, 0.74, 0.87};
    // The x values step by 0.13, so each 0.125-wide column leaves a 0.005 gap, and the last ends
    // at 0.995. The service column is 0.33 wide and ends 0.02 before 0.35.
    constexpr double w = 0.125;
    // The headings fill 1 mm to 9.1 mm, and the rule sits at 10.5 mm in the 11 mm band.
    l.pageHeader.height = 11;
    l.pageHeader.items << heading(QStringLiteral("Label2"), QStringLiteral("Service"), x[0], 0.33, 1, 2)
                       << heading(QStringLiteral("Label3"), QStringLiteral("10 Best Group"), x[1], w, 1, 2, true)
                       << heading(QStringLiteral("Label4"), QStringLiteral("Average Group"), x[2], w, 1, 2, true)
                       << heading(QStringLiteral("Label5"), QStringLiteral("Min 10 Best Group"), x[3], w, 1, 2, true)
                       << heading(QStringLiteral("Label6"), QStringLiteral("Max 10 Best Group"), x[4], w, 1, 2, true)
                       << heading(QStringLiteral("Label7"), QStringLiteral("Current Country"), x[5], w, 1, 2, true)
                       << Line(QStringLiteral("Line1"), 0, 1, 10.5);
    l.detail.height = kRow;
    // Print order differs from column order. Service is column 1, the 10-best mean is column 4,
    // the average column 3, the minimum column 5, the maximum column 6, and the session's own cost
    // column 2.
    l.detail.items << Field(QStringLiteral("Text1"), 1, ReportFormat::Text, x[0], 0.33, 0, kRow, kLeft, kRowPoints)
                   << Field(QStringLiteral("Text4"), 4, ReportFormat::Decimal4, x[1], w, 0, kRow, kRight, kRowPoints)
                   << Field(QStringLiteral("Text5"), 3, ReportFormat::Decimal4, x[2], w, 0, kRow, kRight, kRowPoints)
                   << Field(QStringLiteral("Text3"), 5, ReportFormat::Decimal4, x[3], w, 0, kRow, kRight, kRowPoints)
                   << Field(QStringLiteral("Text2"), 6, ReportFormat::Decimal4, x[4], w, 0, kRow, kRight, kRowPoints)
                   << Field(QStringLiteral("Text6"), 2, ReportFormat::Decimal4, x[5], w, 0, kRow, kRight, kRowPoints);
    l.translate = [](ReportTranslation& t) {
        t.SessionLine(QStringLiteral("Label100"));
        t.UserLine(QStringLiteral("Label101"));
        t.SetCaption(QStringLiteral("repUnitCaption"));
        t.SetTerm(QStringLiteral("Label1"), QStringLiteral("repUnitHeaderTitle"));
        t.SetTerm(QStringLiteral("Label2"), QStringLiteral("repUnitPHService"));
        t.SetTerm(QStringLiteral("Label3"), QStringLiteral("repUnitPH10Best"));
        t.SetTerm(QStringLiteral("Label4"), QStringLiteral("repUnitPHAverage"));
        t.SetTerm(QStringLiteral("Label5"), QStringLiteral("repUnitPHMin10Best"));
        t.SetTerm(QStringLiteral("Label6"), QStringLiteral("repUnitPHMax10Best"));
        t.SetTerm(QStringLiteral("Label7"), QStringLiteral("repUnitPHCurCountry"));
    };
    return l;
}

ReportLayout AccRep()
{
    ReportLayout l;
    l.name = QStringLiteral("AccRep");
    l.command = QStringLiteral("AccRep");
    l.caption = QStringLiteral("Cost Evaluation Data");
    l.reportHeader = reportHeader({QStringLiteral("Label1"), QStringLiteral("Cost Evaluation Data"),
                                   QStringLiteral("Label10"), QStringLiteral("Label13"), QStringLiteral("Label14"),
                                   QStringLiteral("Label15"), QStringLiteral("Method:")});
    // Columns by meaning: element, amortisation, adjustment for asset
    // re-evaluation, maintenance and running costs, total, growth rate, and
    // the amortisation time split into real and required.
    const double x[] = {0, 0.255, 0.365, 0.475, 0.585, 0.70, 0.78, 0.89};
    // Every column ends 0.01 before the next x. For example, 0.585 + 0.105 = 0.69 against 0.70,
    // and the last column, 0.89 + 0.11, ends at 1.00.
    const double w[] = {0.245, 0.10, 0.10, 0.10, 0.105, 0.07, 0.10, 0.11};
    // The two figure lines take 0 to 11 mm. Three-line headings from 17 mm reach 29.15 mm.
    // "Amortisation Time" spans 0.78 to 1.00, from 20.5 mm to 24.55 mm, and is underlined from
    // 0.79 at 24.8 mm. The one-line "Real" and "Required" headings follow at 25 mm, and the rule
    // at 29.5 mm closes the 30 mm band.
    l.pageHeader.height = 30;
    l.pageHeader.items << Label(QStringLiteral("Label11"), QStringLiteral("Other Amortisation: "), 0, 0.7, 0, 5.5)
                       << Label(QStringLiteral("Label12"), QStringLiteral("Net Fixed Assets: "), 0, 0.7, 5.5, 5.5)
                       << heading(QStringLiteral("Label7"), QStringLiteral("Amortisation Time"), x[6],
                                  w[6] + w[7] + 0.01, 20.5, 1, true)
                       << Line(QStringLiteral("Line2"), x[6] + 0.01, 1 - x[6] - 0.01, 24.8)
                       << heading(QStringLiteral("Label2"), QStringLiteral("Amortisation"), x[1], w[1], 17, 3, true)
                       << heading(QStringLiteral("Label9"), QStringLiteral("Adjustment for Asset reevaluation"), x[2],
                                  w[2], 17, 3, true)
                       << heading(QStringLiteral("Label3"), QStringLiteral("Maintenance and Running Costs"), x[3], w[3],
                                  17, 3, true)
                       << heading(QStringLiteral("Label4"), QStringLiteral("Total"), x[4], w[4], 17, 3, true)
                       << heading(QStringLiteral("Label5"), QStringLiteral("CAGR"), x[5], w[5], 17, 3, true)
                       << heading(QStringLiteral("Label6"), QStringLiteral("Real"), x[6], w[6], 25, 1, true)
                       << heading(QStringLiteral("Label8"), QStringLiteral("Required"), x[7], w[7], 25, 1, true)
                       << Line(QStringLiteral("Line1"), 0, 1, 29.5);
    l.detail.height = kRow;
    // Columns 0 to 7 go in place order. The four amounts print as grouped integers; the growth
    // rate and the two times print with two decimals.
    l.detail.items << Field(QStringLiteral("Text1"), 0, ReportFormat::Text, x[0], w[0], 0, kRow, kLeft, kRowPoints)
                   << Field(QStringLiteral("Text2"), 1, ReportFormat::Integer, x[1], w[1], 0, kRow, kRight, kRowPoints)
                   << Field(QStringLiteral("Text3"), 2, ReportFormat::Integer, x[2], w[2], 0, kRow, kRight, kRowPoints)
                   << Field(QStringLiteral("Text4"), 3, ReportFormat::Integer, x[3], w[3], 0, kRow, kRight, kRowPoints)
                   << Field(QStringLiteral("Text5"), 4, ReportFormat::Integer, x[4], w[4], 0, kRow, kRight, kRowPoints)
                   << Field(QStringLiteral("Text6"), 5, ReportFormat::Fixed2, x[5], w[5], 0, kRow, kRight, kRowPoints)
                   << Field(QStringLiteral("Text8"), 6, ReportFormat::Fixed2, x[6], w[6], 0, kRow, kRight, kRowPoints)
                   << Field(QStringLiteral("Text7"), 7, ReportFormat::Fixed2, x[7], w[7], 0, kRow, kRight, kRowPoints);
    // Label15 combines the method term with the accountancy-dependent term. Label9, the second
    // column's heading, takes the last key, repAccPH8.
    l.translate = [](ReportTranslation& t) {
        t.SessionLine(QStringLiteral("Label14"));
        t.UserLine(QStringLiteral("Label13"));
        t.SetCaption(QStringLiteral("repAccCaption"));
        t.SetTerm(QStringLiteral("Label1"), QStringLiteral("repAccHeaderTitle"));
        t.SetText(QStringLiteral("Label15"), t.Term(QStringLiteral("repAccHeaderMethod")) + QLatin1Char(' ') +
                                                 t.Term(QStringLiteral("optCEAcc"), qorSession::gAccountancy));
        t.SetTerm(QStringLiteral("Label2"), QStringLiteral("repAccPH1"));
        t.SetTerm(QStringLiteral("Label3"), QStringLiteral("repAccPH2"));
        t.SetTerm(QStringLiteral("Label4"), QStringLiteral("repAccPH3"));
        t.SetTerm(QStringLiteral("Label5"), QStringLiteral("repAccPH4"));
        t.SetTerm(QStringLiteral("Label6"), QStringLiteral("repAccPH5"));
        t.SetTerm(QStringLiteral("Label7"), QStringLiteral("repAccPH6"));
        t.SetTerm(QStringLiteral("Label8"), QStringLiteral("repAccPH7"));
        t.SetTerm(QStringLiteral("Label9"), QStringLiteral("repAccPH8"));
    };
    // The other amortisation (element 6) and the net fixed assets of
    // elements 1 to 6, above the columns.
    l.initialize = [](ReportTranslation& t) {
        // Five blanks separate each term from its figure.
        const QString gap = QStringLiteral("     ");
        // The adjusted row of element 6 through the catalogue's template, as
        // the cost results read it.
        const QVariantList other =
            t.FirstRow(qorDB::QueryParam(qorDB::sqlSelectAccElementAdj, QString::number(qorSession::gSessionID),
                                         QStringLiteral("N"), QString::number(qorSession::gAccountancy),
                                         QStringLiteral("N"), QStringLiteral("6"), QStringLiteral("N")),
                       {});
        // If the query returns no row, Label11 keeps its design text. Otherwise the first value
        // goes to FormatNumber with 0 as its second argument, as the assets figure does below.
        if (!other.isEmpty())
            t.SetText(QStringLiteral("Label11"),
                      t.Term(QStringLiteral("repAccPHOA")) + gap + modUtility::FormatNumber(other.at(0).toDouble(), 0));
        // A SUM over no row is NULL: the line keeps its design text.
        const QVariantList assets =
            t.FirstRow(QStringLiteral("SELECT SUM(AE_NFA+AE_AMORT-AE_AMORTADJ) FROM ACCELEMENTS WHERE AE_SESID = ? "
                                      "AND AE_ACCTYPE = ? AND AE_CELID < 7"),
                       {qorSession::gSessionID, qorSession::gAccountancy});
        if (!assets.isEmpty() && !assets.at(0).isNull())
            t.SetText(QStringLiteral("Label12"), t.Term(QStringLiteral("repAccPHNFA")) + gap +
                                                     modUtility::FormatNumber(assets.at(0).toDouble(), 0));
    };
    return l;
}

ReportLayout TariffRep()
{
    ReportLayout l;
    l.name = QStringLiteral("TariffRep");
    l.command = QStringLiteral("TariffRep");
    l.caption = QStringLiteral("Tariffs");
    l.reportHeader = reportHeader({QStringLiteral("lblRepTitle"),
                                   QStringLiteral("Tariffs (cost based or oriented)"),
                                   QStringLiteral("Label8"),
                                   QStringLiteral("Label10"),
                                   QStringLiteral("Label11"),
                                   {},
                                   {}});
    // The parameters of the simulation, then the column headings.
    struct Param {
        const char* label;
        const char* text;
        const char* value;
    };
    // The value of each parameter is a label, not a field. Its text is set in translate from the
    // session's stored parameters, so it repeats on every page with the page header.
    static const Param params[] = {
        {"Label3", "Connection Tax: ", "Label12"},
        {"Label4", "Monthly Rental Fee:", "Label13"},
        {"Label5", "Contribution for Universal Service:", "Label14"},
        {"Label6", "Received for Universal Service:", "Label15"},
        {"Label7", "Price for 1 min. Urban:", "Label16"},
        {"Label9", "Price for 1 min. Interurban:", "Label17"},
    };
    constexpr double line = 5.5;
    l.pageHeader.items << Label(QStringLiteral("Label1"), QStringLiteral("Parameters"), 0, 0.5, 0, 6, kLeft, 10, true);
    // Traced: 6 rows × 5.5 mm take y from 6.5 to 39.5, and +3 gives 42.5 mm for the headings. The
    // rule goes at 47.5 mm and the band is 48.5 mm tall.
    double y = 6.5;
    // The post-increment names the placeholders Value1 to Value6 in row order.
    int n = 1;
    for (const Param& p : params) {
        l.pageHeader.items << Label(QLatin1String(p.label), QLatin1String(p.text), 0.03, 0.45, y, line);
        l.pageHeader.items << Label(QLatin1String(p.value), QStringLiteral("Value%1").arg(n++), 0.48, 0.2, y, line,
                                    kRight);
        y += line;
    }
    y += 3;
    // One-line headings at 9 points are 4.05 mm tall, so they end at 46.55 mm, above the rule at y
    // + 5.
    l.pageHeader.items << heading(QStringLiteral("lblServiceName"), QStringLiteral("Service Name"), 0, 0.5, y, 1)
                       << heading(QStringLiteral("lblTrafVol"), QStringLiteral("Tariff"), 0.52, 0.22, y, 1, true)
                       << heading(QStringLiteral("Label2"), QStringLiteral("Profit & Loss"), 0.76, 0.24, y, 1, true)
                       << Line(QStringLiteral("Line1"), 0, 1, y + 5);
    l.pageHeader.height = y + 6;
    l.detail.height = kRow;
    // Columns 0 to 2: service name, then tariff and profit or loss with four decimals.
    l.detail.items
        << Field(QStringLiteral("txtRT_ServiceName"), 0, ReportFormat::Text, 0, 0.5, 0, kRow, kLeft, kRowPoints)
        << Field(QStringLiteral("txtRT_TrafficVol"), 1, ReportFormat::Decimal4, 0.52, 0.22, 0, kRow, kRight, kRowPoints)
        << Field(QStringLiteral("Text1"), 2, ReportFormat::Decimal4, 0.76, 0.24, 0, kRow, kRight, kRowPoints);
    l.translate = [](ReportTranslation& t) {
        // No parameters stored: all 0.
        QVariantList v = t.FirstRow(QStringLiteral("SELECT SP_UNIVSERVPERC,SP_UNIVSERVFUND,SP_CONTAX,SP_MONTHFARE,"
                                                   "SP_INEFFICIENCY,SP_URBPRICECUR,SP_INTRURBRICECUR FROM "
                                                   "SIMULPARAMETERS WHERE SP_SESID = ?"),
                                    {qorSession::gSessionID});
        // Padding to seven entries lets value(i) read any index from 0 to 6. With no stored row,
        // every value is 0 and the tariff counts as cost-based.
        while (v.size() < 7)
            v << 0.0;
        const auto value = [&](int i) { return v.at(i).toDouble(); };
        t.SessionLine(QStringLiteral("Label11"));
        t.UserLine(QStringLiteral("Label10"));
        t.SetCaption(QStringLiteral("repTariffCaption"));
        // Tariffs that carry an inefficiency correction are cost-oriented.
        const bool oriented = value(4) != 0;
        t.SetTerm(QStringLiteral("lblRepTitle"),
                  oriented ? QStringLiteral("repTariffHeaderOrient") : QStringLiteral("repTariffHeaderBased"));
        // The label and the value of both price rows are hidden or shown together. This runs after
        // the title lookup and before the other terms, so a failed title lookup leaves these rows
        // as designed.
        for (const char* item : {"Label7", "Label9", "Label16", "Label17"})
            t.SetVisible(QLatin1String(item), oriented);
        t.SetTerm(QStringLiteral("lblServiceName"), QStringLiteral("repTariffPHSer"));
        t.SetTerm(QStringLiteral("lblTrafVol"), QStringLiteral("repTariffPHTar"));
        t.SetTerm(QStringLiteral("Label2"), QStringLiteral("repTariffPHPL"));
        t.SetTerm(QStringLiteral("Label1"), QStringLiteral("repTariffPHParams"));
        t.SetTerm(QStringLiteral("Label3"), QStringLiteral("repTariffPHCon"));
        t.SetTerm(QStringLiteral("Label4"), QStringLiteral("repTariffPHMon"));
        t.SetTerm(QStringLiteral("Label5"), QStringLiteral("repTariffPHCUS"));
        t.SetTerm(QStringLiteral("Label6"), QStringLiteral("repTariffPHRUS"));
        t.SetTerm(QStringLiteral("Label7"), QStringLiteral("repTariffPHPrU"));
        t.SetTerm(QStringLiteral("Label9"), QStringLiteral("repTariffPHPrI"));
        // The connection tax is index 2 and the monthly fee index 3. The universal service
        // contribution and receipt are indices 0 and 1; the two prices are 5 and 6, printed with
        // four decimals.
        t.SetText(QStringLiteral("Label12"), modUtility::FormatNumber(value(2), 2));
        t.SetText(QStringLiteral("Label13"), modUtility::FormatNumber(value(3), 2));
        t.SetText(QStringLiteral("Label14"), modUtility::FormatNumber(value(0), 2));
        t.SetText(QStringLiteral("Label15"), modUtility::FormatNumber(value(1), 2));
        t.SetText(QStringLiteral("Label16"), modUtility::FormatNumber(value(5), 4));
        t.SetText(QStringLiteral("Label17"), modUtility::FormatNumber(value(6), 4));
    };
    return l;
}

// The launcher's name differs from both the layout's name and its command; UnitCostsReport, for
// instance, yields UnitRep, whose command is UnitReport.
ReportLayout LayoutFor(const QString& launcher)
{
    if (launcher == QLatin1String("TrafficReport"))
        return TrafRep();
    if (launcher == QLatin1String("UnitCostsReport"))
        return UnitRep();
    if (launcher == QLatin1String("TicketReport"))
        return TicketRep();
    if (launcher == QLatin1String("CDReport"))
        return CostDistRep();
    if (launcher == QLatin1String("ErlangReport"))
        return ErlangRep();
    if (launcher == QLatin1String("CostEvalReport"))
        return AccRep();
    if (launcher == QLatin1String("TariffReport"))
        return TariffRep();
    // Any other launcher gets a default layout: empty name and command, bands with no items, and
    // empty translate and initialize functions.
    return ReportLayout();
}

} // namespace qorReport
