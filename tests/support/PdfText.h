#pragma once
// Reading a PDF the program wrote back as text, with poppler's tools.
//
//   const QString text = PdfText::Layout(path);        // pdftotext -layout
//   QVERIFY(PdfText::LineWith(text, "Urban").contains("420,000,000"));
//
// A missing tool is a failure of the test (the install script installs
// poppler-utils), never a skip.

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace PdfText {

// The text of the pages (all when `firstPage` is 0), laid out as on the page;
// pages are separated by a form feed. A null string (and a test failure
// recorded) when the tool is missing or fails.
QString Layout(const QString& pdf, int firstPage = 0, int lastPage = 0);
// The text of each page, in order.
QStringList Pages(const QString& pdf);
// The page count and the size of page 1 in points, from pdfinfo; 0 and an
// empty size when it cannot be read.
int PageCount(const QString& pdf);
QSizeF PageSize(const QString& pdf);
// A word of a page as pdftotext -bbox gives it: its text and its box in
// points from the page's top left corner. The box's height follows the size
// the word was drawn at.
struct Word {
    QString text;
    QRectF box;
};
// The words of one page (1-based); empty (and a test failure recorded) when
// the tool is missing or fails.
QList<Word> Words(const QString& pdf, int page = 1);

// The lines of `text` holding `needle`, in order.
QStringList LinesWith(const QString& text, const QString& needle);
// The first such line, empty when there is none.
QString LineWith(const QString& text, const QString& needle);

} // namespace PdfText
