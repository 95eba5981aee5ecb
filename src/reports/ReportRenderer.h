#pragma once
// The report engine: a layout built for one launch (texts of the current
// language and session, header figures, row count), drawn band by band with
// QPainter on any paged device (the preview's printer, a printer, a PDF
// writer). Each drawing reads the report's command forward-only and never
// holds more than one row.
//
//   qorReport::Report r = qorReport::BuildReport(qorReport::LayoutFor("TicketReport"));
//   QString why;
//   if (!qorReport::WritePdf(r, "/tmp/tickets.pdf", &why)) ...

#include "ReportLayout.h"

#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <QVariantList>

class QPainter;
class QPagedPaintDevice;

namespace qorReport {

// What a layout's translation and initialisation use to set the texts of a
// launch. A lookup the database refuses throws; the caller logs it once as
// "<report>.Translation()" (or "<report>.DataReport_Initialize()") and the
// labels not yet set keep their design texts.
class ReportTranslation {
public:
    explicit ReportTranslation(ReportLayout& layout) : m_layout(layout) {}
    ReportLayout& Layout() { return m_layout; }

    // The text of a key in the current language (language 1 for a text not
    // yet translated).
    QString Term(const QString& key, int index = 0);
    // The first row of a query on the shared connection; empty when there is
    // none.
    QVariantList FirstRow(const QString& sql, const QVariantList& binds);

    void SetText(const QString& item, const QString& text);
    void SetTerm(const QString& item, const QString& key, int index = 0) { SetText(item, Term(key, index)); }
    void SetVisible(const QString& item, bool visible);
    void SetCaption(const QString& key) { m_layout.caption = Term(key); }
    // "<session term> <session name>" and "<user term> <user name>".
    void SessionLine(const QString& item);
    void UserLine(const QString& item);

private:
    ReportLayout& m_layout;
};

struct Report {
    ReportLayout layout;    // with the texts of this launch
    qint64 rows = 0;        // rows of its command when it was built
    QPageLayout pageLayout; // A4, 15 mm margins, the layout's orientation
};

// The report of a layout for this launch: translated, with its header
// figures, the date, the row count and its page set-up. A failure of the
// translation or of the figures is logged and leaves design texts; the
// report can be shown all the same.
Report BuildReport(const ReportLayout& layout);

// Rows on the first page and on each further page, and the page count, for a
// printable area of that size in millimetres.
struct Pagination {
    qint64 firstPageRows = 0;
    qint64 otherPageRows = 1;
    int pages = 1;
};
Pagination Paginate(const Report& report, const QSizeF& printableMm);

enum class DrawResult { Done, Cancelled, Failed };

// Draws every page of the report with `painter`, which is active on
// `device`. Reports each page through the seam's progress; a cancel stops
// after the page (Cancelled). Failed: the command could not be read (logged
// as "<report>.Draw()"). `pages` receives the page count.
DrawResult DrawReport(const Report& report, QPainter& painter, QPagedPaintDevice& device, int* pages = nullptr);

// Writes the report as a PDF file, whole or not at all (QSaveFile), with its
// own or the given page set-up. False when it was cancelled (`error` left
// empty) or could not be written (`error` says why); no file is left then.
bool WritePdf(const Report& report, const QString& path, QString* error = nullptr);
bool WritePdf(const Report& report, const QString& path, const QPageLayout& pageLayout, QString* error = nullptr);

// The layout each launcher shows ("TrafficReport" gives TrafRep, ...); a
// layout without name for an unknown launcher.
ReportLayout LayoutFor(const QString& launcher);

// The seven layouts.
ReportLayout TrafRep();
ReportLayout TicketRep();
ReportLayout ErlangRep();
ReportLayout CostDistRep();
ReportLayout UnitRep();
ReportLayout AccRep();
ReportLayout TariffRep();

} // namespace qorReport
