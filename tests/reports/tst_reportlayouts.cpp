// The seven report layouts as a reader of their PDF sees them: titles, header
// lines, headings, each figure on its name's line, in the program's
// separators; page numbers, orientation, the Erlang form, the tariff
// parameters, translation and its failure, numbers never cut.

#include "PdfText.h"
#include "ReportStudy.h"
#include "TermCheck.h"

#include "ReportRenderer.h"
#include "qorReport.h"
#include "qorDB.h"
#include "qorSettings.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

using namespace golden;

namespace {

// Numbers of the checks are written with "." decimals and "," groups; in a
// locale of "," decimals and "." groups the two are exchanged.
bool commaLocale()
{
    return qorModule::gDecimalSep == QLatin1String(",");
}

QString inLocale(const QString& token)
{
    static const QRegularExpression number(QStringLiteral("^-?[0-9][0-9.,]*$"));
    if (!commaLocale() || !number.match(token).hasMatch())
        return token;
    QString out = token;
    for (QChar& c : out)
        c = c == QLatin1Char('.') ? QLatin1Char(',') : c == QLatin1Char(',') ? QLatin1Char('.') : c;
    return out;
}

// A line holding the tokens in this order, each standing alone (blanks or
// the line's ends around it); a last token "$" means nothing follows.
QRegularExpression lineOf(const QStringList& tokens)
{
    QString re = QStringLiteral("(^|\\s)");
    for (int i = 0; i < tokens.size(); ++i) {
        if (tokens[i] == QLatin1String("$")) {
            re += QStringLiteral("\\s*$");
            break;
        }
        if (i > 0)
            re += QStringLiteral("\\s(.*\\s)?");
        re += QRegularExpression::escape(inLocale(tokens[i])).replace(QStringLiteral("\\ "), QStringLiteral("\\s+"));
        if (i + 1 == tokens.size() || tokens[i + 1] != QLatin1String("$"))
            re += QStringLiteral("(?=\\s|$)");
    }
    return QRegularExpression(re);
}

bool hasLine(const QString& text, const QStringList& tokens)
{
    const QRegularExpression re = lineOf(tokens);
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (re.match(line).hasMatch())
            return true;
    return false;
}

// Launches the report, builds it and writes it as a PDF; its path.
QString writeReport(const TestEnv& env, const QString& launcher)
{
    if (!qorReport::Launch(launcher)) {
        QTest::qFail("the launch failed", __FILE__, __LINE__);
        return QString();
    }
    const qorReport::Report report = qorReport::BuildReport(qorReport::LayoutFor(launcher));
    const QString path = env.dir() + QLatin1Char('/') + launcher + QStringLiteral(".pdf");
    QString error;
    if (!qorReport::WritePdf(report, path, &error)) {
        QTest::qFail(qPrintable(QStringLiteral("not written: ") + error), __FILE__, __LINE__);
        return QString();
    }
    return path;
}

void setSeparators(bool comma)
{
    qorModule::gDecimalSep = comma ? QStringLiteral(",") : QStringLiteral(".");
    qorModule::gThousandSep = comma ? QStringLiteral(".") : QStringLiteral(",");
}

using Lines = QList<QStringList>;

// Millimetres of the layout as points of the PDF.
double pt(double mm)
{
    return mm * 72 / 25.4;
}

// The words of a page whose middle lies between two heights, in points.
QList<PdfText::Word> wordsBetween(const QList<PdfText::Word>& words, double top, double bottom)
{
    QList<PdfText::Word> out;
    for (const PdfText::Word& w : words)
        if (w.box.center().y() > top && w.box.center().y() < bottom)
            out << w;
    return out;
}

// The words of a text, split at blanks.
QStringList wordsOf(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// The report of a launcher with its amounts multiplied, as they stand in its
// report table after the launch: figures in the billions.
QString writeScaledReport(const TestEnv& env, const QString& launcher, const QString& scale,
                          qorReport::Report* built = nullptr)
{
    if (!qorReport::Launch(launcher)) {
        QTest::qFail("the launch failed", __FILE__, __LINE__);
        return QString();
    }
    if (!scale.isEmpty() && !env.exec(scale)) {
        QTest::qFail("the amounts could not be scaled", __FILE__, __LINE__);
        return QString();
    }
    const qorReport::Report report = qorReport::BuildReport(qorReport::LayoutFor(launcher));
    if (built)
        *built = report;
    const QString path = env.dir() + QLatin1Char('/') + launcher + QStringLiteral("-scaled.pdf");
    QString error;
    if (!qorReport::WritePdf(report, path, &error)) {
        QTest::qFail(qPrintable(QStringLiteral("not written: ") + error), __FILE__, __LINE__);
        return QString();
    }
    return path;
}

// The first word of the print date: 9 pt, regular, on page 1 of every
// report. Sizes are measured against it, whatever font the machine has.
double dateHeight(const QList<PdfText::Word>& words)
{
    const QString date = wordsOf(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)).value(0);
    for (const PdfText::Word& w : words)
        if (w.text == date)
            return w.box.height();
    return 0;
}


// Each report with its amounts in the billions: the statement that scales
// its report table after the launch.
struct Scaled {
    const char* row;
    const char* launcher;
    const char* scale;
};

const QList<Scaled>& billions()
{
    static const QList<Scaled> reports{
        {"traffic", "TrafficReport", "UPDATE RPTS_TRAFFICVOLUME SET RT_TrafficVol = RT_TrafficVol * 1000"},
        {"tickets", "TicketReport", "UPDATE RPTS_TICKETLIST SET RT_DURATION = 1234567890"},
        {"erlangs", "ErlangReport",
         "UPDATE RPTS_ERLANG SET TEL_INTIN = TEL_INTIN * 1000000, "
         "TEL_CAPOV = TEL_CAPOV * 1000000, TEL_OLOOUTICX = TEL_OLOOUTICX * 1000000"},
        {"cost distribution", "CDReport",
         "UPDATE RPTS_COSTDISTRIB SET CM_SERV1 = CM_SERV1 * 1000, CM_SERV2 = CM_SERV2 * 1000, "
         "CM_SERV3 = CM_SERV3 * 1000, CM_SERV4 = CM_SERV4 * 1000, CM_SERV5 = CM_SERV5 * 1000, "
         "CM_SERV6 = CM_SERV6 * 1000, CM_SERV7 = CM_SERV7 * 1000, CM_SERV8 = CM_SERV8 * 1000, "
         "CM_SERV9 = CM_SERV9 * 1000, CM_SERV10 = CM_SERV10 * 1000, CM_SERV11 = CM_SERV11 * 1000, "
         "CM_SERV12 = CM_SERV12 * 1000, CM_SERV13 = CM_SERV13 * 1000, CM_SERV14 = CM_SERV14 * 1000, "
         "CM_SERV15 = CM_SERV15 * 1000, CM_SERV16 = CM_SERV16 * 1000, CM_SERVTOTAL = CM_SERVTOTAL * 1000"},
        {"unit costs", "UnitCostsReport",
         "UPDATE RPTS_UNITCOSTS SET UCR_AMOUNT = UCR_AMOUNT * 10000000000, "
         "UCR_MEANPRICE = 1234567890.1234, UCR_MEAN10BEST = 2345678901.2345, "
         "UCR_MIN10BEST = 3456789012.3456, UCR_MAX10BEST = 4567890123.4567"},
        {"cost evaluation", "CostEvalReport",
         "UPDATE RPTS_ACCOUNTANCY SET AE_AMORTADJ = AE_AMORTADJ * 1000, "
         "AE_AMOCURCADJ = AE_AMOCURCADJ * 1000, AE_MARUCST = AE_MARUCST * 1000, "
         "AE_TOTAL = AE_TOTAL * 1000"},
        {"tariffs", "TariffReport",
         "UPDATE RPTS_TARIFF SET TA_AMOUNT = TA_AMOUNT * 10000000000, TA_PL = TA_PL * 10000000000"},
    };
    return reports;
}

// Text advances in the font the reports print with (the application's, as
// the renderer takes it), measured as the PDF writer measures them: in
// points, whatever fonts the machine has.
class Advance {
public:
    Advance() : m_writer(&m_sink) {}
    double operator()(const QString& text, double points, bool bold)
    {
        QFont f = QGuiApplication::font();
        f.setPointSizeF(points);
        f.setBold(bold);
        f.setStyleStrategy(QFont::PreferNoShaping);
        return QFontMetricsF(f, &m_writer).horizontalAdvance(text) * 72.0 / m_writer.logicalDpiX();
    }

private:
    QBuffer m_sink;
    QPdfWriter m_writer;
};

// The pieces a heading may wrap between: its words, and within a word the
// parts after a "/" or a "-".
QStringList piecesOf(const QString& text)
{
    static const QRegularExpression after(QStringLiteral("(?<=[/-])(?=[^\\s])"));
    QStringList pieces;
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        pieces << word.split(after, Qt::SkipEmptyParts);
    return pieces;
}

// Size in points of a word of the page, against the 9 pt of the date,
// rounded to the quarter points the renderer sizes by.
double pointsOf(const PdfText::Word& w, double nine)
{
    return std::round(9 * w.box.height() / nine * 4) / 4;
}

// The two bands above the rows on page 1, with their tops in millimetres
// from the top of the page.
QList<std::pair<const qorReport::ReportBand*, double>> upperBands(const qorReport::ReportLayout& l)
{
    constexpr double margin = 15;
    return {{&l.reportHeader, margin}, {&l.pageHeader, margin + l.reportHeader.height}};
}

// On every line of headings of page 1, two words stand at least a word
// space of their size apart: the words of one heading are a word space
// apart, two headings side by side at least as much, so that they never
// read as one. `compared` counts the pairs measured.
void checkHeadingsApart(const QList<PdfText::Word>& words, double nine, const qorReport::ReportLayout& l,
                        int& compared)
{
    Advance advance;
    for (const auto& [band, top] : upperBands(l)) {
        QSet<QString> headingPieces, texts;
        bool bold = false;
        for (const qorReport::ReportItem& it : band->items) {
            if (!it.visible || it.kind != qorReport::ReportItem::Kind::Label)
                continue;
            for (const QString& p : piecesOf(it.text))
                (it.wrap ? headingPieces : texts) << p;
            bold = bold || (it.wrap && it.bold);
        }
        const QSet<QString> only = headingPieces - texts;
        QMap<std::pair<int, int>, QList<PdfText::Word>> lines;
        for (const PdfText::Word& w : wordsBetween(words, pt(top), pt(top + band->height))) {
            const QStringList pieces = piecesOf(w.text);
            if (std::all_of(pieces.begin(), pieces.end(), [&](const QString& p) { return only.contains(p); }))
                lines[{qRound(w.box.top() * 4), qRound(w.box.height() * 4)}] << w;
        }
        for (QList<PdfText::Word>& line : lines) {
            std::sort(line.begin(), line.end(),
                      [](const PdfText::Word& a, const PdfText::Word& b) { return a.box.left() < b.box.left(); });
            for (qsizetype i = 1; i < line.size(); ++i) {
                const double space = advance(QStringLiteral(" "), pointsOf(line[i], nine), bold);
                const double gap = line[i].box.left() - line[i - 1].box.right();
                ++compared;
                QVERIFY2(gap >= 0.97 * space,
                         qPrintable(QStringLiteral("\"%1\" and \"%2\" are %3 pt apart, a word space is %4 pt")
                                        .arg(line[i - 1].text, line[i].text)
                                        .arg(gap, 0, 'f', 2)
                                        .arg(space, 0, 'f', 2)));
            }
        }
    }
}
} // namespace

Q_DECLARE_METATYPE(Lines)

class TestReportLayouts : public QObject {
    Q_OBJECT
private slots:
    void goldenStudy_data();
    void goldenStudy();
    void ticketPagesAreNumbered();
    void onlyTheCostDistributionIsLandscape_data();
    void onlyTheCostDistributionIsLandscape();
    void erlangValuesBesideTheirLabels();
    void tariffParameters_data();
    void tariffParameters();
    void accountancyLinesWithoutRows();
    void netFixedAssetsIncludeOtherElement();
    void otherAmortisationThroughTheCatalogue();
    void trafficTitleByMethod();
    void numbersAreNeverCut();
    void numbersNeverRunIntoTheirNeighbours();
    void shippedNamesShowWhole_data();
    void shippedNamesShowWhole();
    void pagination_data();
    void pagination();
    void reportFooterAfterTheLastRow();
    void cancelledPdfLeavesNoFile();
    void translationFailureKeepsDesignTexts();
    void readableAtEverySize_data();
    void readableAtEverySize();
    void figuresNarrowedOnlyAsThePageRequires_data();
    void figuresNarrowedOnlyAsThePageRequires();
    void headingsStandAWordSpaceApart_data();
    void headingsStandAWordSpaceApart();
    void neighbouringHeadingsKeepAWordSpace();
    void hiddenTariffLinesTakeNoRoom();
    void fewerRowsThanCountedAreLogged();
    void everyReportsTermsExist();
};

void TestReportLayouts::goldenStudy_data()
{
    QTest::addColumn<QString>("launcher");
    QTest::addColumn<bool>("comma");
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QStringList>("absent");

    const Lines common{{"User: analyst"}, {"Session: Golden"}};
    const QList<std::tuple<const char*, Lines, QStringList>> reports{
        {"TrafficReport",
         common + Lines{{"Traffic Volume"},
                        {"Session Name", "Method Name", "Service Name", "Traffic Volume"},
                        {"Golden", "Validated set or manual entry", "Urban", "420,000,000", "$"},
                        {"Golden", "Validated set or manual entry", "National to international", "11,000,000", "$"}},
         {"Traffic Evaluation"}},
        {"UnitCostsReport",
         common + Lines{{"Unit Costs"},
                        {"10 Best", "Average", "Min 10 Best", "Max 10 Best", "Current"},
                        {"Urban", "0.0000", "0.0000", "0.0000", "0.0000", "0.0949", "$"},
                        {"Network access", "0.0000", "0.0000", "0.0000", "0.0000", "0.0595", "$"}},
         {}},
        {"CDReport",
         common + Lines{{"Cost Distribution"},
                        {"Method:", "Validated set or manual entry", "General accountancy", "$"},
                        {"Urban", "Interurban"},
                        {"Other", "729,072.91", "1,350,000.01", "$"},
                        {"Cost of capital", "7,769,074.79", "14,519,999.98", "$"},
                        {"Inefficiency component", "8,131,881.01", "15,057,533.01", "$"}},
         {}},
        {"CostEvalReport",
         common + Lines{{"Cost Evaluation Data"},
                        {"Method: General accountancy", "$"},
                        {"Other Amortisation:", "1,500,000", "$"},
                        {"Net Fixed Assets:", "208,466,667", "$"},
                        {"Amortisation Time"},
                        {"Amortisation", "Total", "CAGR", "Real", "Required"},
                        {"Network access", "8,000,000", "11,114,373", "10,819,459", "29,933,832", "4.00", "20.00",
                         "25.00", "$"},
                        {"Total", "20,533,333", "16,887,865", "25,020,000", "62,441,198", "$"}},
         {}},
        {"TariffReport",
         common + Lines{{"Cost-Based Tariffs"},
                        {"Parameters"},
                        {"Connection Tax:", "50.00", "$"},
                        {"Monthly Rental Fee:", "2.00", "$"},
                        {"Contribution for Universal Service:", "2.00", "$"},
                        {"Received for Universal Service:", "1,000,000.00", "$"},
                        {"Service Name", "Tariff", "Profit & Loss"},
                        {"Urban", "0.0790", "-0.0290", "$"},
                        {"International outgoing", "0.1944", "0.6056", "$"}},
         {"Price for 1 min.", "Cost-Oriented"}},
        {"TicketReport",
         common + Lines{{"List of tickets"},
                        {"Method: Ticket analysis"},
                        {"Origin", "Destination"},
                        {"1 - Paris", "7", "Caller 0003", "Receiver 3", "00:03:15", "International outgoing", "$"},
                        {"Page 1 of 1"}},
         {}},
        {"ErlangReport",
         common + Lines{{"Traffic Measures in Erlangs"},
                        {"Method: Affinity Matrix"},
                        {"Traffic Data"},
                        {"International Incoming Traffic", "1,000", "$"},
                        {"Other Data"},
                        {"Percentage of the International Traffic due to Capital", "21.00", "$"}},
         {}},
    };
    for (bool comma : {false, true})
        for (const auto& [launcher, lines, absent] : reports)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(launcher), comma ? "comma" : "point")))
                << QString::fromLatin1(launcher) << comma << lines << absent;
}

void TestReportLayouts::goldenStudy()
{
    QFETCH(QString, launcher);
    QFETCH(bool, comma);
    QFETCH(Lines, lines);
    QFETCH(QStringList, absent);
    TestEnv env;
    reportstudy::load(env);
    setSeparators(comma);
    const QString pdf = writeReport(env, launcher);
    const QString text = PdfText::Layout(pdf);
    QVERIFY(!text.isEmpty());
    for (const QStringList& line : lines)
        QVERIFY2(hasLine(text, line), qPrintable(QStringLiteral("no line ") + line.join(QStringLiteral(" | ")) +
                                                 QStringLiteral(" in:\n") + text));
    for (const QString& a : absent)
        QVERIFY2(!text.contains(a), qPrintable(a));
    QCOMPARE(env.ui.messages(), QStringList());
    QCOMPARE(env.errLogEntries().size(), 0);
}

void TestReportLayouts::ticketPagesAreNumbered()
{
    TestEnv env;
    reportstudy::load(env, 300);
    const QString pdf = writeReport(env, "TicketReport");
    const int n = PdfText::PageCount(pdf);
    QVERIFY(n > 1);
    const QStringList pages = PdfText::Pages(pdf);
    QCOMPARE(pages.size(), n);
    for (int p = 1; p <= n; ++p)
        QVERIFY2(hasLine(pages[p - 1], {QStringLiteral("Page %1 of %2").arg(p).arg(n), "$"}), qPrintable(pages[p - 1]));
    // The page count was known before page 1: the report's own pagination.
    const qorReport::Report report = qorReport::BuildReport(qorReport::TicketRep());
    QCOMPARE(report.rows, qint64(300));
    QCOMPARE(qorReport::Paginate(report, QSizeF(180, 267)).pages, n);
    // Every ticket once, in dataset order: the last is of L'Aquila.
    const QString text = pages.join(QString());
    QCOMPARE(PdfText::LinesWith(text, QStringLiteral("Caller 0")).size(), 300);
    QVERIFY(hasLine(pages.first(), {"1 - Paris", "7", "Caller 0003", "Receiver 3", "00:03:15"}));
    QVERIFY(hasLine(pages.last(), {"3 - L'Aquila", "7", "Caller 0299"}));
    // The progress of the drawing went page by page.
    QCOMPARE(env.ui.progressSteps.size(), n);
}

void TestReportLayouts::onlyTheCostDistributionIsLandscape_data()
{
    QTest::addColumn<QString>("launcher");
    QTest::addColumn<bool>("landscape");
    for (const QString& l : qorReport::Launchers())
        QTest::newRow(qPrintable(l)) << l << (l == QLatin1String("CDReport"));
}

void TestReportLayouts::onlyTheCostDistributionIsLandscape()
{
    QFETCH(QString, launcher);
    QFETCH(bool, landscape);
    TestEnv env;
    reportstudy::load(env);
    const QSizeF size = PdfText::PageSize(writeReport(env, launcher));
    QVERIFY(!size.isEmpty());
    QCOMPARE(size.width() > size.height(), landscape);
    // A4.
    QCOMPARE(qRound(std::max(size.width(), size.height())), 842);
    QCOMPARE(qRound(std::min(size.width(), size.height())), 595);
}

void TestReportLayouts::erlangValuesBesideTheirLabels()
{
    TestEnv env;
    reportstudy::load(env);
    const QString text = PdfText::Layout(writeReport(env, "ErlangReport"));
    // Each label with the column it shows.
    const QList<std::pair<const char*, int>> pairs{
        {"International Incoming Traffic", 1},
        {"International Outgoing Traffic", 2},
        {"International Transit Traffic", 3},
        {"Sub-Regional Incoming Traffic", 4},
        {"Sub-Regional Outgoing Traffic", 5},
        {"Capital Overall Traffic", 6},
        {"Regional Overall Traffic", 7},
        {"Capital to Region Traffic", 8},
        {"Region to Capital Traffic", 9},
        {"National to International Icx Traffic", 10},
        {"International to National Icx Traffic", 11},
        {"National Incoming Icx Traffic", 12},
        {"National Outgoing Icx Traffic", 13},
        {"Percentage of the International Traffic due to Capital", 14},
        {"Percentage of the Transit Traffic with International Origin", 15},
        {"Percentage of the Transit destined to International", 16},
        {"Percentage of National In to Capital", 17},
        {"Percentage of National to National", 18},
        {"Percentage of the Capital in the Province Traffic", 19},
    };
    QSet<QString> values;
    for (const auto& [label, column] : pairs) {
        const double v = reportstudy::erlangValue(column);
        const QString shown = column <= 13 ? QLocale(QLocale::English, QLocale::UnitedStates).toString(qRound(v))
                                           : QString::number(v, 'f', 2);
        values << shown;
        QVERIFY2(hasLine(text, {QLatin1String(label), shown, "$"}), qPrintable(QLatin1String(label) + ' ' + shown));
    }
    QCOMPARE(values.size(), 19);
    // The traffic block comes first.
    QVERIFY(text.indexOf("Traffic Data") < text.indexOf("National Outgoing Icx Traffic"));
    QVERIFY(text.indexOf("National Outgoing Icx Traffic") < text.indexOf("Other Data"));
    QVERIFY(text.indexOf("Other Data") < text.indexOf("Percentage of National to National"));
}

void TestReportLayouts::tariffParameters_data()
{
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("cost-based") << "UPDATE SIMULPARAMETERS SET SP_INEFFICIENCY = 0"
                                << Lines{{"Cost-Based Tariffs"}, {"Connection Tax:", "50.00", "$"}}
                                << QStringList{"Cost-Oriented", "Price for 1 min.", "0.0500", "0.1200"};
    QTest::newRow("cost-oriented") << "UPDATE SIMULPARAMETERS SET SP_INEFFICIENCY = 3048404.25"
                                   << Lines{{"Cost-Oriented Tariffs"},
                                            {"Price for 1 min. Urban:", "0.0500", "$"},
                                            {"Price for 1 min. Interurban:", "0.1200", "$"},
                                            {"Monthly Rental Fee:", "2.00", "$"}}
                                   << QStringList{"Cost-Based"};
    QTest::newRow("no parameters") << "DELETE FROM SIMULPARAMETERS"
                                   << Lines{{"Cost-Based Tariffs"},
                                            {"Connection Tax:", "0.00", "$"},
                                            {"Monthly Rental Fee:", "0.00", "$"},
                                            {"Contribution for Universal Service:", "0.00", "$"},
                                            {"Received for Universal Service:", "0.00", "$"}}
                                   << QStringList{"Price for 1 min."};
}

void TestReportLayouts::tariffParameters()
{
    QFETCH(QString, parameters);
    QFETCH(Lines, lines);
    QFETCH(QStringList, absent);
    TestEnv env;
    reportstudy::load(env);
    QVERIFY(env.exec(parameters));
    const QString text = PdfText::Layout(writeReport(env, "TariffReport"));
    for (const QStringList& line : lines)
        QVERIFY2(hasLine(text, line), qPrintable(line.join(" | ") + "\n" + text));
    for (const QString& a : absent)
        QVERIFY2(!text.contains(a), qPrintable(a));
}

void TestReportLayouts::accountancyLinesWithoutRows()
{
    TestEnv env;
    reportstudy::load(env);
    // A session of the other accountancy type: no row to sum.
    qorSession::gAccountancy = 1;
    const qorReport::Report r = qorReport::BuildReport(qorReport::AccRep());
    QCOMPARE(r.layout.item("Label11")->text, QStringLiteral("Other Amortisation: "));
    QCOMPARE(r.layout.item("Label12")->text, QStringLiteral("Net Fixed Assets: "));
    QCOMPARE(r.layout.item("Label15")->text, QStringLiteral("Method: Analytical accountancy"));
    QCOMPARE(env.errLogEntries().size(), 0);
}

void TestReportLayouts::netFixedAssetsIncludeOtherElement()
{
    TestEnv env;
    reportstudy::load(env);
    QVERIFY(env.exec("DELETE FROM ACCELEMENTS"));
    QVERIFY(env.exec("INSERT INTO ACCELEMENTS (AE_SESID,AE_ACCTYPE,AE_CELID,AE_NFA,AE_AMORT,AE_AMORTADJ) VALUES "
                     "(2,2,1,1000,200,150),(2,2,6,500,100,50),(2,2,16,9999,9999,0),(2,1,2,7777,0,0)"));
    const qorReport::Report r = qorReport::BuildReport(qorReport::AccRep());
    QCOMPARE(r.layout.item("Label11")->text, QStringLiteral("Other Amortisation:     50"));
    QCOMPARE(r.layout.item("Label12")->text, QStringLiteral("Net Fixed Assets:     1,600"));
}

void TestReportLayouts::otherAmortisationThroughTheCatalogue()
{
    // The line reads element 6 through the shared template: a template that
    // answers otherwise shows in the line.
    TestEnv env;
    reportstudy::load(env);
    const QString kept = qorDB::sqlSelectAccElementAdj;
    const auto restore = qScopeGuard([&] { qorDB::sqlSelectAccElementAdj = kept; });
    qorDB::sqlSelectAccElementAdj = QStringLiteral("SELECT 4242 + AE_CELID FROM ACCELEMENTS WHERE AE_SESID = %1 AND "
                                                   "AE_ACCTYPE = %2 AND AE_CELID = %3 ");
    const qorReport::Report r = qorReport::BuildReport(qorReport::AccRep());
    QCOMPARE(r.layout.item("Label11")->text, QStringLiteral("Other Amortisation:     4,248"));
    QCOMPARE(env.errLogEntries().size(), 0);
}

void TestReportLayouts::trafficTitleByMethod()
{
    TestEnv env;
    reportstudy::load(env);
    for (int s = 1; s <= 16; ++s)
        QVERIFY(
            env.exec("INSERT INTO TRAFFICVOLUME (TV_SESID,TV_METHOD,TV_SERVID,TV_AMOUNT) VALUES (2,2,?,1234567)", {s}));
    qorSession::gTrafficMethod = 2;
    const QString text = PdfText::Layout(writeReport(env, "TrafficReport"));
    QVERIFY(hasLine(text, {"Traffic Evaluation", "$"}));
    QVERIFY(hasLine(text, {"Golden", "Erlang matrix", "Urban", "1,234,567", "$"}));
    QVERIFY(!text.contains("Validated set"));
}

void TestReportLayouts::numbersAreNeverCut()
{
    TestEnv env;
    reportstudy::load(env);
    QVERIFY(env.exec("UPDATE COSTMAT SET CM_NETACC = 123456789012.34 WHERE CM_SERVID = 2"));
    QVERIFY(env.exec("UPDATE TERM SET TE_TERM = 'An element whose name is far too long for its column, "
                     "even over the two lines of its row' "
                     "WHERE TE_ID = 201 AND TE_LANGID = 1"));
    const QString text = PdfText::Layout(writeReport(env, "CDReport"));
    QVERIFY2(text.contains(QStringLiteral("123,456,789,012.34")), qPrintable(text));
    // The total of network access: the stored amounts of the other services
    // and the large one.
    QVERIFY(text.contains(QStringLiteral("123,480,702,073.60")));
    // A name too long for the lines of its row is cut at its end.
    const QString named = PdfText::LineWith(text, QStringLiteral("An element"));
    QVERIFY2(named.contains(QChar(0x2026)) && !named.contains(QStringLiteral("column")), qPrintable(named));
}

void TestReportLayouts::numbersNeverRunIntoTheirNeighbours()
{
    TestEnv env;
    reportstudy::load(env);
    // Amounts of a currency of many units: network access in the billions,
    // wider than its cell even at the smallest size.
    QVERIFY(env.exec("UPDATE COSTMAT SET CM_NETACC = CM_NETACC * 1000"));
    const QString text = PdfText::Layout(writeReport(env, "CDReport"));
    // Each amount stands apart from the next, total included.
    QVERIFY2(
        hasLine(text, {"Network access", "16,954,778,070.00", "6,487,797,730.00", "878,015,290.00", "1,379,738,320.00",
                       "250,861,510.00", "292,671,760.00", "0.00", "0.00", "0.00", "0.00", "1,513,819,470.00",
                       "519,023,820.00", "2,124,153,020.00", "0.00", "0.00", "0.00", "30,400,858,990.00", "$"}),
        qPrintable(PdfText::LineWith(text, "Network access")));
}

void TestReportLayouts::shippedNamesShowWhole_data()
{
    // The longest service and cost element names the program ships, in the
    // reports that list them in a column of their own.
    QTest::addColumn<QString>("launcher");
    QTest::addColumn<Lines>("lines");
    QTest::newRow("tickets") << "TicketReport"
                             << Lines{{"Transit international/international", "$"},
                                      {"Transit sub-regional/sub-regional", "$"},
                                      {"National incoming, double transit", "$"}};
    QTest::newRow("cost evaluation") << "CostEvalReport"
                                     << Lines{{"International transmission", "1,333,333"},
                                              {"National transmission", "4,800,000"}};
    // Long element names take two lines of their row.
    QTest::newRow("cost distribution")
        << "CDReport" << Lines{{"International"},           {"transmission"},     {"Specific: far international"},
                               {"Specific: international"}, {"incoming traffic"}, {"Specific: interconnection"}};
}

void TestReportLayouts::shippedNamesShowWhole()
{
    QFETCH(QString, launcher);
    QFETCH(Lines, lines);
    TestEnv env;
    reportstudy::load(env, 40);
    const QString text = PdfText::Layout(writeReport(env, launcher));
    QVERIFY2(!text.contains(QChar(0x2026)), qPrintable(text));
    for (const QStringList& line : lines)
        QVERIFY2(hasLine(text, line), qPrintable(line.join(" | ") + "\n" + text));
}

void TestReportLayouts::pagination_data()
{
    // A page of 100 mm: report header 20, page header and footer 10 each,
    // rows of 10, a report footer of 15 (0: none).
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<double>("detail");
    QTest::addColumn<double>("footer");
    QTest::addColumn<qint64>("firstPageRows");
    QTest::addColumn<qint64>("otherPageRows");
    QTest::addColumn<int>("pages");
    QTest::newRow("no row") << qint64(0) << 10.0 << 0.0 << qint64(6) << qint64(8) << 1;
    QTest::newRow("first page full") << qint64(6) << 10.0 << 0.0 << qint64(6) << qint64(8) << 1;
    QTest::newRow("one more") << qint64(7) << 10.0 << 0.0 << qint64(6) << qint64(8) << 2;
    QTest::newRow("two pages full") << qint64(14) << 10.0 << 0.0 << qint64(6) << qint64(8) << 2;
    QTest::newRow("footer fits") << qint64(4) << 10.0 << 15.0 << qint64(6) << qint64(8) << 1;
    QTest::newRow("footer on a page of its own") << qint64(5) << 10.0 << 15.0 << qint64(6) << qint64(8) << 2;
    QTest::newRow("footer after full pages") << qint64(14) << 10.0 << 15.0 << qint64(6) << qint64(8) << 3;
    QTest::newRow("detail taller than page 1's room") << qint64(1) << 70.0 << 0.0 << qint64(0) << qint64(1) << 2;
    QTest::newRow("detail taller than a page") << qint64(2) << 90.0 << 0.0 << qint64(0) << qint64(1) << 3;
}

void TestReportLayouts::pagination()
{
    QFETCH(qint64, rows);
    QFETCH(double, detail);
    QFETCH(double, footer);
    QFETCH(qint64, firstPageRows);
    QFETCH(qint64, otherPageRows);
    QFETCH(int, pages);
    qorReport::Report r;
    r.rows = rows;
    r.layout.reportHeader.height = 20;
    r.layout.pageHeader.height = 10;
    r.layout.pageFooter.height = 10;
    r.layout.detail.height = detail;
    r.layout.reportFooter.height = footer;
    const qorReport::Pagination p = qorReport::Paginate(r, QSizeF(150, 100));
    QCOMPARE(p.firstPageRows, firstPageRows);
    QCOMPARE(p.otherPageRows, otherPageRows);
    QCOMPARE(p.pages, pages);
}

void TestReportLayouts::reportFooterAfterTheLastRow()
{
    TestEnv env;
    reportstudy::load(env);
    QVERIFY(qorReport::Launch("TrafficReport"));
    qorReport::ReportLayout layout = qorReport::TrafRep();
    layout.reportFooter.height = 10;
    layout.reportFooter.items << qorReport::Label("lblEnd", "End of the list", 0, 1, 2, 6);
    // Rows of 15 mm: 15 rows fill page 1 but for the footer.
    layout.detail.height = 15;
    const qorReport::Report r = qorReport::BuildReport(layout);
    const QString path = env.dir() + "/footer.pdf";
    QVERIFY(qorReport::WritePdf(r, path));
    const QStringList pages = PdfText::Pages(path);
    QCOMPARE(pages.size(), qorReport::Paginate(r, QSizeF(180, 267)).pages);
    QVERIFY(pages.size() > 1);
    const QString last = pages.last();
    QVERIFY2(last.contains("End of the list"), qPrintable(last));
    QVERIFY(pages.join(QString()).count("End of the list") == 1);
    const QString all = pages.join(QString());
    QVERIFY(all.indexOf("National to international") < all.indexOf("End of the list"));
}

void TestReportLayouts::cancelledPdfLeavesNoFile()
{
    TestEnv env;
    reportstudy::load(env, 300);
    QVERIFY(qorReport::Launch("TicketReport"));
    const qorReport::Report report = qorReport::BuildReport(qorReport::TicketRep());
    const QString path = env.dir() + "/cancelled.pdf";
    env.ui.cancelAtStep = 2;
    QString error = "stale";
    QVERIFY(!qorReport::WritePdf(report, path, &error));
    QVERIFY(error.isEmpty());
    QVERIFY(!QFile::exists(path));
    QCOMPARE(env.ui.progressSteps, (QList<qint64>{1, 2}));
    // An existing file stays as it was.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QVERIFY(!qorReport::WritePdf(report, path, &error));
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("old"));
}

void TestReportLayouts::translationFailureKeepsDesignTexts()
{
    TestEnv env;
    reportstudy::load(env);
    QVERIFY(qorReport::Launch("TrafficReport"));
    // The term store is gone: the first lookup fails.
    QVERIFY(env.exec("ALTER TABLE TERM RENAME TO TERM_GONE"));
    const qorReport::Report r = qorReport::BuildReport(qorReport::TrafRep());
    QStringList sources;
    for (const QStringList& e : env.errLogEntries())
        sources << e.value(2);
    QCOMPARE(sources.count("TrafRep.Translation()"), 1);
    QCOMPARE(r.layout.caption, QStringLiteral("Traffic Volume"));
    QCOMPARE(r.layout.item("lblRepTitle")->text, QStringLiteral("Traffic Evaluation"));
    QCOMPARE(r.layout.item("Label11")->text, QStringLiteral("Session:"));
    QCOMPARE(r.layout.item("lblTrafVol")->text, QStringLiteral("Traffic Volume"));
    // The report opens all the same, with its rows.
    const QString path = env.dir() + "/t.pdf";
    QVERIFY(qorReport::WritePdf(r, path));
    QVERIFY(hasLine(PdfText::Layout(path), {"Golden", "Urban", "420,000,000", "$"}));
}

void TestReportLayouts::readableAtEverySize_data()
{
    // Each report with its amounts in the billions.
    QTest::addColumn<QString>("launcher");
    QTest::addColumn<QString>("scale");
    for (const Scaled& r : billions())
        QTest::newRow(r.row) << QString::fromLatin1(r.launcher) << QString::fromLatin1(r.scale);
}

void TestReportLayouts::readableAtEverySize()
{
    QFETCH(QString, launcher);
    QFETCH(QString, scale);
    TestEnv env;
    reportstudy::load(env);
    qorReport::Report report;
    const QString pdf = writeScaledReport(env, launcher, scale, &report);
    QVERIFY(!pdf.isEmpty());
    const QList<PdfText::Word> words = PdfText::Words(pdf, 1);
    QVERIFY(!words.isEmpty());
    const double nine = dateHeight(words);
    QVERIFY2(nine > 0, "the print date is not on page 1");

    // No figure lower than 7 pt, on any page.
    static const QRegularExpression figure(QStringLiteral("^-?[0-9][0-9.,:]*$"));
    int figures = 0;
    bool billions = false;
    for (int page = 1; page <= PdfText::PageCount(pdf); ++page) {
        for (const PdfText::Word& w : page == 1 ? words : PdfText::Words(pdf, page)) {
            if (!figure.match(w.text).hasMatch())
                continue;
            ++figures;
            billions = billions || w.text.count(QRegularExpression(QStringLiteral("[0-9]"))) >= 10;
            const double points = 9 * w.box.height() / nine;
            QVERIFY2(points >= 7 - 0.05, qPrintable(QStringLiteral("%1 at %2 pt").arg(w.text).arg(points)));
        }
    }
    QVERIFY(figures > 0);
    QVERIFY2(billions, "no amount in the billions was printed");

    // The figures of one size print at one width too: a figure narrowed to
    // fit is narrowed as much as every other, so the digits of a column stay
    // in line. Each figure's width is its digits' advance and its
    // separators' advance, the same two in every figure of that size.
    {
        QHash<int, QList<const PdfText::Word*>> bySize;
        static const QRegularExpression amount(QStringLiteral("^[0-9][0-9.,]*$"));
        for (const PdfText::Word& w : words)
            if (amount.match(w.text).hasMatch())
                bySize[qRound(w.box.height() * 10)] << &w;
        for (const QList<const PdfText::Word*>& group : std::as_const(bySize)) {
            // Least squares of width = digits * d + separators * s.
            double aa = 0, ab = 0, bb = 0, ay = 0, by = 0;
            for (const PdfText::Word* w : group) {
                const double a = w->text.count(QRegularExpression(QStringLiteral("[0-9]")));
                const double b = w->text.size() - a;
                aa += a * a, ab += a * b, bb += b * b, ay += a * w->box.width(), by += b * w->box.width();
            }
            const double det = aa * bb - ab * ab;
            if (std::abs(det) < 1e-9)
                continue;
            const double d = (ay * bb - by * ab) / det, sep = (aa * by - ab * ay) / det;
            for (const PdfText::Word* w : group) {
                const double a = w->text.count(QRegularExpression(QStringLiteral("[0-9]")));
                const double expected = a * d + (w->text.size() - a) * sep;
                QVERIFY2(std::abs(w->box.width() - expected) <= 0.02 * expected + 0.3,
                         qPrintable(QStringLiteral("%1 is %2 pt wide, its neighbours' measure gives %3")
                                        .arg(w->text)
                                        .arg(w->box.width())
                                        .arg(expected)));
            }
        }
    }

    // Each band with headings: every heading piece whole (a heading wraps
    // between words, and after a "/" or a "-" within one), all at one
    // height; nothing in the band but the words of its texts.
    const qorReport::ReportLayout& l = report.layout;
    int bandsWithHeadings = 0;
    for (const auto& [band, top] : upperBands(l)) {
        QSet<QString> texts;
        QSet<QString> headingPieces;
        for (const qorReport::ReportItem& it : band->items) {
            if (!it.visible || it.kind != qorReport::ReportItem::Kind::Label)
                continue;
            for (const QString& p : it.wrap ? piecesOf(it.text) : wordsOf(it.text))
                (it.wrap ? headingPieces : texts) << p;
        }
        if (headingPieces.isEmpty())
            continue;
        ++bandsWithHeadings;
        const QSet<QString> only = headingPieces - texts;
        QSet<QString> found;
        QList<double> heights;
        for (const PdfText::Word& w : wordsBetween(words, pt(top), pt(top + band->height))) {
            const QStringList pieces = piecesOf(w.text);
            const bool ofHeadings = std::all_of(pieces.begin(), pieces.end(),
                                                [&](const QString& p) { return headingPieces.contains(p); });
            QVERIFY2(ofHeadings || texts.contains(w.text) || QDate::currentDate().toString().contains(w.text) ||
                         figure.match(w.text).hasMatch(),
                     qPrintable(QStringLiteral("\"%1\" is no word of the band").arg(w.text)));
            if (ofHeadings)
                for (const QString& p : pieces)
                    found << p;
            if (std::all_of(pieces.begin(), pieces.end(), [&](const QString& p) { return only.contains(p); }))
                heights << w.box.height();
        }
        for (const QString& p : headingPieces)
            QVERIFY2(found.contains(p), qPrintable(QStringLiteral("the heading piece \"%1\" is not whole").arg(p)));
        QVERIFY(!heights.isEmpty());
        const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
        QVERIFY2(*high - *low <= 0.02 * *high,
                 qPrintable(QStringLiteral("heading heights from %1 to %2").arg(*low).arg(*high)));
        // And a size that reads: not below 6 pt.
        QVERIFY2(9 * *low / nine >= 6 - 0.05, qPrintable(QStringLiteral("headings at %1 pt").arg(9 * *low / nine)));
    }
    // Two headings side by side never read as one.
    int compared = 0;
    checkHeadingsApart(words, nine, l, compared);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(bandsWithHeadings > 0 || launcher == QLatin1String("ErlangReport"));

    if (launcher == QLatin1String("CDReport")) {
        // The amounts are grouped, as in the other reports.
        const QString text = PdfText::Layout(pdf);
        QVERIFY2(hasLine(text, {"Network access", "16,954,778,070.00"}), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("30,400,858,990.00")), qPrintable(text));
        QVERIFY(!text.contains(QRegularExpression(QStringLiteral("[0-9]{4}\\.[0-9]{2}"))));
    }
}

void TestReportLayouts::figuresNarrowedOnlyAsThePageRequires_data()
{
    QTest::addColumn<QString>("scale");
    QTest::newRow("golden study") << QString();
    for (const Scaled& r : billions())
        if (QLatin1String(r.launcher) == QLatin1String("CDReport"))
            QTest::newRow("billions") << QString::fromLatin1(r.scale);
}

void TestReportLayouts::figuresNarrowedOnlyAsThePageRequires()
{
    // The cost distribution's figures do not fit their columns at the
    // smallest size: they are narrowed, by one factor, and only as much as
    // the room of their columns requires once each heading has the width of
    // its widest piece at a readable size.
    QFETCH(QString, scale);
    TestEnv env;
    reportstudy::load(env);
    qorReport::Report report;
    const QString pdf = writeScaledReport(env, "CDReport", scale, &report);
    QVERIFY(!pdf.isEmpty());
    const QList<PdfText::Word> words = PdfText::Words(pdf, 1);
    const double nine = dateHeight(words);
    QVERIFY(nine > 0);
    const qorReport::ReportLayout& l = report.layout;

    // The columns of figures and their headings, as designed, left to right;
    // the room they share in points.
    QList<const qorReport::ReportItem*> fields, headings;
    for (const qorReport::ReportItem& it : l.detail.items)
        if (it.kind == qorReport::ReportItem::Kind::Field && it.format != qorReport::ReportFormat::Text)
            fields << &it;
    for (const qorReport::ReportItem& it : l.pageHeader.items)
        if (it.kind == qorReport::ReportItem::Kind::Label && it.wrap && it.visible)
            headings << &it;
    const auto byX = [](const qorReport::ReportItem* a, const qorReport::ReportItem* b) { return a->x < b->x; };
    std::sort(fields.begin(), fields.end(), byX);
    std::sort(headings.begin(), headings.end(), byX);
    QCOMPARE(headings.size(), fields.size());
    const double printable = PdfText::PageSize(pdf).width() - 2 * pt(15);
    double room = 0;
    for (const qorReport::ReportItem* f : fields)
        room += f->width * printable;

    // The figures as printed, in columns by their right edges.
    static const QRegularExpression amount(QStringLiteral("^-?[0-9][0-9.,]*$"));
    const double rowsTop = pt(15 + l.reportHeader.height + l.pageHeader.height);
    QList<const PdfText::Word*> figures;
    for (const PdfText::Word& w : words)
        if (w.box.top() > rowsTop && amount.match(w.text).hasMatch())
            figures << &w;
    QVERIFY(!figures.isEmpty());
    std::sort(figures.begin(), figures.end(),
              [](const PdfText::Word* a, const PdfText::Word* b) { return a->box.right() < b->box.right(); });
    Advance advance;
    QList<double> widest{0};
    QList<double> factors;
    double lastRight = figures.first()->box.right();
    for (const PdfText::Word* w : figures) {
        if (w->box.right() - lastRight > 3)
            widest << 0;
        lastRight = w->box.right();
        const double points = pointsOf(*w, nine);
        QVERIFY2(points >= 7 - 0.05, qPrintable(QStringLiteral("%1 at %2 pt").arg(w->text).arg(points)));
        const double natural = advance(w->text, points, false);
        widest.last() = std::max(widest.last(), natural);
        factors << w->box.width() / natural;
    }
    QCOMPARE(widest.size(), fields.size());
    // One factor for the band.
    const auto [low, high] = std::minmax_element(factors.begin(), factors.end());
    QVERIFY2(*high - *low <= 0.015, qPrintable(QStringLiteral("factors from %1 to %2").arg(*low).arg(*high)));
    const double factor = (*low + *high) / 2;

    // What the page requires: the largest factor at which every column, as
    // wide as its widest figure so narrowed or as its heading's widest piece
    // at 6 pt (the readable size of a heading) where that is wider, with
    // half a millimetre beside it, fits the room.
    QList<double> piece;
    for (const qorReport::ReportItem* h : headings) {
        double w = 0;
        for (const QString& p : piecesOf(h->text))
            w = std::max(w, advance(p, 6, h->bold));
        piece << w;
    }
    const auto used = [&](double f) {
        double sum = 0;
        for (qsizetype i = 0; i < widest.size(); ++i)
            sum += std::max(widest[i] * f, piece[i]) + pt(0.5);
        return sum;
    };
    double lo = used(1) <= room ? 1 : 0, hi = 1;
    for (int step = 0; step < 40 && lo < 1; ++step)
        (used((lo + hi) / 2) > room ? hi : lo) = (lo + hi) / 2;
    if (lo >= 1) {
        // Room enough: the figures keep their natural width.
        QVERIFY2(factor >= 0.995, qPrintable(QStringLiteral("figures narrowed to %1 % with room for all of them")
                                                 .arg(factor * 100, 0, 'f', 1)));
        return;
    }
    QVERIFY2(factor >= lo - 0.005, qPrintable(QStringLiteral("figures narrowed to %1 % where the page allows %2 %")
                                                  .arg(factor * 100, 0, 'f', 1)
                                                  .arg(lo * 100, 0, 'f', 1)));
    // And no wider than the room allows.
    QVERIFY2(factor <= lo + 0.03, qPrintable(QStringLiteral("figures at %1 % where the page allows %2 %")
                                                 .arg(factor * 100, 0, 'f', 1)
                                                 .arg(lo * 100, 0, 'f', 1)));
}

void TestReportLayouts::headingsStandAWordSpaceApart_data()
{
    // The golden study's amounts; readableAtEverySize asks the same of the
    // amounts in the billions.
    QTest::addColumn<QString>("launcher");
    for (const QString& l : qorReport::Launchers())
        QTest::newRow(qPrintable(l)) << l;
}

void TestReportLayouts::headingsStandAWordSpaceApart()
{
    QFETCH(QString, launcher);
    TestEnv env;
    reportstudy::load(env);
    qorReport::Report report;
    const QString pdf = writeScaledReport(env, launcher, QString(), &report);
    QVERIFY(!pdf.isEmpty());
    const QList<PdfText::Word> words = PdfText::Words(pdf, 1);
    const double nine = dateHeight(words);
    QVERIFY(nine > 0);
    int compared = 0;
    checkHeadingsApart(words, nine, report.layout, compared);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(compared > 0 || launcher == QLatin1String("ErlangReport"));
}

void TestReportLayouts::neighbouringHeadingsKeepAWordSpace()
{
    // Two headings whose boxes all but touch, the left one set against its
    // right edge, the right one against its left edge: their texts keep a
    // word space between them all the same.
    TestEnv env;
    reportstudy::load(env);
    QVERIFY(qorReport::Launch("TrafficReport"));
    qorReport::ReportLayout layout = qorReport::TrafRep();
    qorReport::ReportItem* session = layout.item("lblSession");
    qorReport::ReportItem* method = layout.item("lblMethodName");
    QVERIFY(session && method);
    session->align = Qt::AlignRight | Qt::AlignBottom;
    const double right = method->x + method->width;
    method->x = session->x + session->width + 0.001;
    method->width = right - method->x;
    const qorReport::Report report = qorReport::BuildReport(layout);
    const QString path = env.dir() + "/touching.pdf";
    QVERIFY(qorReport::WritePdf(report, path));
    const QList<PdfText::Word> words = PdfText::Words(path, 1);
    const double nine = dateHeight(words);
    QVERIFY(nine > 0);
    // "Session Name" then "Method Name" on the headings' line.
    const PdfText::Word* sessionName = nullptr;
    const PdfText::Word* methodWord = nullptr;
    QStringList all;
    for (const PdfText::Word& w : words) {
        all << w.text;
        if (w.text == QLatin1String("Method") && !methodWord)
            methodWord = &w;
    }
    QVERIFY2(methodWord, qPrintable(QStringLiteral("the two headings read as one: ") + all.join(QLatin1Char(' '))));
    for (const PdfText::Word& w : words)
        if (w.text == QLatin1String("Name") && std::abs(w.box.top() - methodWord->box.top()) < 0.5 &&
            w.box.right() <= methodWord->box.left() + 0.5 && (!sessionName || w.box.left() > sessionName->box.left()))
            sessionName = &w;
    QVERIFY(sessionName);
    Advance advance;
    const double space = advance(QStringLiteral(" "), pointsOf(*methodWord, nine), true);
    const double gap = methodWord->box.left() - sessionName->box.right();
    QVERIFY2(gap >= 0.97 * space, qPrintable(QStringLiteral("the headings are %1 pt apart, a word space is %2 pt")
                                                 .arg(gap, 0, 'f', 2)
                                                 .arg(space, 0, 'f', 2)));
}

void TestReportLayouts::hiddenTariffLinesTakeNoRoom()
{
    // The space between the last parameter shown and the headings is the
    // same whether the two price lines show or not.
    const auto gap = [](bool oriented) -> double {
        TestEnv env;
        reportstudy::load(env);
        if (!env.exec(oriented ? "UPDATE SIMULPARAMETERS SET SP_INEFFICIENCY = 1"
                               : "UPDATE SIMULPARAMETERS SET SP_INEFFICIENCY = 0"))
            return -1;
        const QList<PdfText::Word> words = PdfText::Words(writeReport(env, "TariffReport"), 1);
        double last = -1, heading = -1;
        for (const PdfText::Word& w : words) {
            if (w.text == QLatin1String(oriented ? "Interurban:" : "Received"))
                last = w.box.bottom();
            if (w.text == QLatin1String("Tariff") && heading < 0)
                heading = w.box.bottom();
        }
        return last < 0 || heading < 0 ? -1 : heading - last;
    };
    const double shown = gap(true);
    const double hidden = gap(false);
    QVERIFY(shown > 0);
    QVERIFY(hidden > 0);
    QVERIFY2(std::abs(shown - hidden) < 0.5, qPrintable(QStringLiteral("%1 against %2").arg(hidden).arg(shown)));
    // And the band is shorter by the two lines.
    TestEnv env;
    reportstudy::load(env);
    QVERIFY(env.exec("UPDATE SIMULPARAMETERS SET SP_INEFFICIENCY = 0"));
    const qorReport::Report based = qorReport::BuildReport(qorReport::TariffRep());
    QVERIFY(env.exec("UPDATE SIMULPARAMETERS SET SP_INEFFICIENCY = 1"));
    const qorReport::Report oriented = qorReport::BuildReport(qorReport::TariffRep());
    QCOMPARE(based.layout.pageHeader.height, oriented.layout.pageHeader.height - 11);
}

void TestReportLayouts::fewerRowsThanCountedAreLogged()
{
    TestEnv env;
    reportstudy::load(env, 300);
    QVERIFY(qorReport::Launch("TicketReport"));
    const qorReport::Report report = qorReport::BuildReport(qorReport::TicketRep());
    QCOMPARE(report.rows, qint64(300));
    // The table loses rows between the count and the drawing.
    QVERIFY(env.exec("DELETE FROM RPTS_TICKETLIST WHERE rowid IN (SELECT rowid FROM RPTS_TICKETLIST "
                     "ORDER BY RT_DATASETID LIMIT 200 OFFSET 100)"));
    const QString path = env.dir() + "/fewer.pdf";
    QVERIFY(qorReport::WritePdf(report, path));
    const QList<QStringList> entries = env.errLogEntries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().value(2), QStringLiteral("TicketRep.Draw()"));
    QVERIFY2(entries.first().join(' ').contains("100"), qPrintable(entries.first().join(' ')));
    QVERIFY2(entries.first().join(' ').contains("300"), qPrintable(entries.first().join(' ')));
}

void TestReportLayouts::everyReportsTermsExist()
{
    TestEnv env;
    reportstudy::load(env);
    TALVEN_VERIFY_TERMS([&] {
        for (const QString& launcher : qorReport::Launchers()) {
            QVERIFY(qorReport::Launch(launcher));
            qorReport::BuildReport(qorReport::LayoutFor(launcher));
        }
    });
    // The titles the other method and the cost-oriented tariffs choose.
    qorSession::gTrafficMethod = 1;
    QVERIFY(env.exec("UPDATE SIMULPARAMETERS SET SP_INEFFICIENCY = 1"));
    TALVEN_VERIFY_TERMS([&] {
        qorReport::BuildReport(qorReport::TrafRep());
        qorReport::BuildReport(qorReport::TariffRep());
    });
}

QTEST_MAIN(TestReportLayouts)
#include "tst_reportlayouts.moc"
