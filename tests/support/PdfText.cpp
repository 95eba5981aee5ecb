/*
 * Runs poppler's pdftotext and pdfinfo for tests. run finds a tool on the PATH, waits up to two
 * minutes and returns its standard output as UTF-8; when the tool is absent, does not finish in
 * time, crashes or exits non-zero, it records a QTest failure and returns a null string. Layout
 * and Words build pdftotext argument lists, and info picks one "Field: value" line out of
 * pdfinfo's output for PageCount and PageSize. LinesWith and LineWith only search text that was
 * already extracted.
 */
#include "PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace PdfText {

namespace {

QString run(const QString& tool, const QStringList& args)
{
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty()) {
        QTest::qFail(qPrintable(tool + QStringLiteral(" is not installed (poppler-utils)")), __FILE__, __LINE__);
        return QString();
    }
    QProcess p;
    p.start(exe, args);
    // waitForFinished also returns false when the process never started, so a tool that cannot be
    // launched is reported here with whatever it wrote to standard error.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        QTest::qFail(qPrintable(tool + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAllStandardError())),
                     __FILE__, __LINE__);
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString info(const QString& pdf, const QString& field)
{
    const QString out = run(QStringLiteral("pdfinfo"), {pdf});
    // With MultilineOption, ^ and $ match at each line of pdfinfo's output, so only a line
    // starting with the field name and a colon matches; "^Pages:" does not match "Page size:". For
    // "Pages:  3" the capture is "3".
    const QRegularExpression re(QStringLiteral("^") + field + QStringLiteral(":\\s*(.*)$"),
                                QRegularExpression::MultilineOption);
    const auto m = re.match(out);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

} // namespace

QString Layout(const QString& pdf, int firstPage, int lastPage)
{
    QStringList args{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    // A page number of 0 or less leaves out -f or -l, so pdftotext starts at the first page or
    // runs to the last; "-" sends the text to standard output.
    if (firstPage > 0)
        args << QStringLiteral("-f") << QString::number(firstPage);
    if (lastPage > 0)
        args << QStringLiteral("-l") << QString::number(lastPage);
    args << pdf << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), args);
}

QStringList Pages(const QString& pdf)
{
    QStringList pages = Layout(pdf).split(QLatin1Char('\f'));
    // Drops the piece after the last form feed when it is blank, so the list holds one entry per
    // page rather than a trailing empty one.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

int PageCount(const QString& pdf)
{
    // toInt gives 0 for the null string of a failed run or an unreadable value.
    return info(pdf, QStringLiteral("Pages")).toInt();
}

QSizeF PageSize(const QString& pdf)
{
    // "Page size:      841.89 x 595.276 pts (A4)"
    const QRegularExpression re(QStringLiteral("([0-9.]+) x ([0-9.]+)"));
    const auto m = re.match(info(pdf, QStringLiteral("Page size")));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

QList<Word> Words(const QString& pdf, int page)
{
    const QString out =
        run(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"),
             QString::number(page), QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    // Static, so it is compiled once; the coordinate groups accept a minus sign.
    static const QRegularExpression re(QStringLiteral("<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" "
                                                      "xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    QList<Word> words;
    for (auto it = re.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        QString text = m.captured(5);
        // "&amp;" is replaced last, so "&amp;lt;" becomes the literal "&lt;" and not "<".
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
            .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        const double x0 = m.captured(1).toDouble();
        const double y0 = m.captured(2).toDouble();
        // The box's width and height are xMax minus xMin and yMax minus yMin; for example, xMin 10
        // and xMax 42 give a width of 32.
        words.append(Word{text, QRectF(x0, y0, m.captured(3).toDouble() - x0, m.captured(4).toDouble() - y0)});
    }
    return words;
}

QStringList LinesWith(const QString& text, const QString& needle)
{
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.contains(needle))
            out << line;
    return out;
}

QString LineWith(const QString& text, const QString& needle)
{
    // value(0) gives an empty string when no line holds the needle.
    return LinesWith(text, needle).value(0);
}

} // namespace PdfText
