// Number text: numbers typed in the user's locale to SQL number text, the
// rounding of stored numbers, screen formats and the format codes of text
// boxes.

#include "TestEnv.h"
#include "modUtility.h"
#include "qorSettings.h"
#include "qorTrans.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace modUtility;

namespace {

// The number routines under test read these two module globals directly, so each row sets both
// before calling them.
void setSeparators(const QString& dec, const QString& thou)
{
    qorModule::gDecimalSep = dec;
    qorModule::gThousandSep = thou;
}

// The three pairs of separators the tests run with.
struct Pair {
    const char* name;
    QString dec;
    QString thou;
};
// In comma-blank the thousands sign is an ordinary space; the no-break spaces are covered
// separately in the typing-habit rows.
const QList<Pair> kPairs = {{"point-comma", ".", ","}, {"comma-point", ",", "."}, {"comma-blank", ",", " "}};

// A number written with "." as decimal sign, in a pair's decimal sign.
QString inLocale(const QString& text, const Pair& p)
{
    // Every "." is replaced, so "0.125" becomes "0,125" for both comma pairs and "1.2.3" becomes
    // "1,2,3". The case texts carry no grouping, so only the decimal sign changes.
    QString t = text;
    return t.replace(QLatin1Char('.'), p.dec);
}

} // namespace

class TestNumberText : public QObject {
    Q_OBJECT
private slots:
    // The globals outlive a row, so they are put back to point-comma after each run; otherwise a
    // failing row would leave its locale to the next one.
    void cleanup() { setSeparators(".", ","); }
    void convTextInEveryLocale_data();
    void convTextInEveryLocale();
    void convTextOfTypingHabits_data();
    void convTextOfTypingHabits();
    void notANumberShowsMessageOnce_data();
    void notANumberShowsMessageOnce();
    void missingSeparatorsFallBack_data();
    void missingSeparatorsFallBack();
    void convDoubleAgreesWithConvText();
    void roundHalfEvenTies_data();
    void roundHalfEvenTies();
    void notFiniteNumbersAreRefused();
    void elimine1000_data();
    void elimine1000();
    void numericTest_data();
    void numericTest();
    void typedEntries_data();
    void typedEntries();
    void screenFormats_data();
    void screenFormats();
    void formatCodes_data();
    void formatCodes();
};

void TestNumberText::convTextInEveryLocale_data()
{
    QTest::addColumn<QString>("dec");
    QTest::addColumn<QString>("thou");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    // Written with "." as the decimal sign and without grouping; each row
    // runs in the three locales.
    const QList<std::tuple<const char*, const char*, int, const char*>> cases = {
        {"empty", "", 2, "0"},
        {"whole", "42", 0, "42"},
        {"sign and exponent", "-12E3", 0, "-12000"},
        {"lower-case exponent", "1e3", 0, "1000"},
        {"negative exponent", "25e-1", 2, "2.5"},
        {"tie to even down", "1234.5", 0, "1234"},
        {"tie to even up", "1235.5", 0, "1236"},
        {"tie at two places", "0.125", 2, "0.12"},
        {"tie at two places up", "0.375", 2, "0.38"},
        {"above the tie", "0.1251", 2, "0.13"},
        {"negative tie", "-2.5", 0, "-2"},
        {"carry over", "99.995", 2, "100"},
        {"no negative zero", "-0.001", 2, "0"},
        {"no trailing zeros", "12.500", 4, "12.5"},
        {"large number", "1.5E20", 0, "150000000000000000000"},
        {"large number rounded", "123456789012345678", 0, "123456789012346000"},
        {"small number", "1.5E-7", 8, "0.00000015"},
        {"tiny number", "1E-20", 12, "0"},
        {"fifteen digits kept", "123456789012.123456789", 12, "123456789012.123"},
        {"twelve decimals", "0.123456789012345", 12, "0.123456789012"},
        {"leading point", ".5", 1, "0.5"},
    };
    // Each of the 21 cases is crossed with the three pairs, giving 63 rows with names such as
    // "comma-point tie at two places"; the expected text is the same in every locale.
    for (const Pair& p : kPairs)
        for (const auto& [name, text, decimals, expected] : cases)
            QTest::addRow("%s %s", p.name, name) << p.dec << p.thou << inLocale(QString::fromLatin1(text), p)
                                                 << decimals << QString::fromLatin1(expected);
}

// ConvText turns locale text into SQL number text, which always uses "." and has no grouping. An
// empty message list shows that valid text converts without bothering the user.
void TestNumberText::convTextInEveryLocale()
{
    QFETCH(QString, dec);
    QFETCH(QString, thou);
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    TestEnv env(TestEnv::NoDatabase);
    setSeparators(dec, thou);
    QCOMPARE(ConvText(text, decimals), expected);
    QVERIFY(env.ui.messages().isEmpty());
}

// Each row here fixes one pair, because a habit only means something against a given locale. With
// "," as decimal sign and "." as thousands sign, "1.234" stays 1234 because the point is followed
// by three digits. "1234.5" is read as 1234.5 because a point followed by one digit cannot group.
void TestNumberText::convTextOfTypingHabits_data()
{
    QTest::addColumn<QString>("dec");
    QTest::addColumn<QString>("thou");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    QTest::newRow("blank grouping") << ","
                                    << " "
                                    << "1 234,567" << 2 << "1234.57";
    // With a blank thousands sign, the no-break space and the narrow no-break space count as
    // grouping too.
    QTest::newRow("no-break space grouping") << ","
                                             << " " << QString("1\u00A0234,5") << 1 << "1234.5";
    QTest::newRow("narrow no-break space grouping") << ","
                                                    << " " << QString("1\u202F234,5") << 1 << "1234.5";
    QTest::newRow("point typed, blank grouping") << ","
                                                 << " "
                                                 << "1234.5" << 2 << "1234.5";
    QTest::newRow("grouped, tie to even") << "."
                                          << ","
                                          << "1,234.5" << 0 << "1234";
    QTest::newRow("grouping of three") << "."
                                       << ","
                                       << "1,234" << 0 << "1234";
    QTest::newRow("comma typed as decimal") << "."
                                            << ","
                                            << "12,5" << 2 << "12.5";
    QTest::newRow("exchanged signs, point locale") << "."
                                                   << ","
                                                   << "1.234,5" << 2 << "1234.5";
    QTest::newRow("point read as comma") << ","
                                         << "."
                                         << "1234.5" << 2 << "1234.5";
    QTest::newRow("exchanged signs, comma locale") << ","
                                                   << "."
                                                   << "1,234.5" << 2 << "1234.5";
    QTest::newRow("thousands stay thousands") << ","
                                              << "."
                                              << "1.234" << 0 << "1234";
    QTest::newRow("grouped, comma locale") << ","
                                           << "."
                                           << "1.234.567,891" << 2 << "1234567.89";
    // Text after the number is ignored, so "12.5 kg" gives 12.5.
    QTest::newRow("text around a number") << "."
                                          << ","
                                          << "12.5 kg" << 1 << "12.5";
    QTest::newRow("plus sign") << "."
                               << ","
                               << "+7" << 0 << "7";
    // Surrounding blanks are dropped, and 3.25 at one decimal ties to the even 3.2.
    QTest::newRow("blanks around") << "."
                                   << ","
                                   << "  3.25  " << 1 << "3.2";
    QTest::newRow("blanks only") << "."
                                 << ","
                                 << "   " << 0 << "0";
}

// The shared body fetches the same five column names, which both data functions declare
// identically.
void TestNumberText::convTextOfTypingHabits()
{
    convTextInEveryLocale();
}

// Four kinds of unreadable text run in each locale, including 1E400, which cannot be held as a
// double.
void TestNumberText::notANumberShowsMessageOnce_data()
{
    QTest::addColumn<QString>("dec");
    QTest::addColumn<QString>("thou");
    QTest::addColumn<QString>("text");
    for (const Pair& p : kPairs) {
        QTest::addRow("%s letters", p.name) << p.dec << p.thou << "abc";
        QTest::addRow("%s two decimal signs", p.name) << p.dec << p.thou << inLocale("1.2.3", p) + "x";
        QTest::addRow("%s lone minus", p.name) << p.dec << p.thou << "-";
        QTest::addRow("%s too large", p.name) << p.dec << p.thou << "1E400";
    }
}

// A full TestEnv is used because the message text is looked up. ConvText returns an empty string
// and shows exactly one message, 1109, under the application title.
void TestNumberText::notANumberShowsMessageOnce()
{
    QFETCH(QString, dec);
    QFETCH(QString, thou);
    QFETCH(QString, text);
    TestEnv env;
    setSeparators(dec, thou);
    QCOMPARE(ConvText(text, 2), QString());
    // Without this, the next comparison could pass merely because both ids fall back to the same
    // text.
    QVERIFY(qorTrans::GetMessage(1109) != qorTrans::GetMessage(999999999)); // a text of its own
    QCOMPARE(env.ui.messages(), QStringList{qorTrans::GetMessage(1109)});
    QCOMPARE(env.ui.events.at(0).title, qorUI::AppTitle());
}

// The rows give unusable separators: a literal "NotFound", empty strings, or the same sign for
// both. In each case the routines below behave as in the point-comma locale and show no message.
void TestNumberText::missingSeparatorsFallBack_data()
{
    QTest::addColumn<QString>("dec");
    QTest::addColumn<QString>("thou");
    QTest::newRow("NotFound") << "NotFound"
                              << "NotFound";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("same sign twice") << "."
                                     << ".";
}

void TestNumberText::missingSeparatorsFallBack()
{
    QFETCH(QString, dec);
    QFETCH(QString, thou);
    TestEnv env(TestEnv::NoDatabase);
    setSeparators(dec, thou);
    QCOMPARE(ConvText("12.5", 1), QStringLiteral("12.5"));
    QCOMPARE(ConvText("1,234.5", 2), QStringLiteral("1234.5"));
    QCOMPARE(Elimine1000("12.5"), QStringLiteral("12.5"));
    QCOMPARE(FormatNumber(1234.5, 2), QStringLiteral("1,234.50"));
    QVERIFY(env.ui.messages().isEmpty());
}

// NumberText gives the value in the locale's decimal sign, so the text path goes through the
// locale parsing, while ConvDouble rounds the double directly.
void TestNumberText::convDoubleAgreesWithConvText()
{
    // What model code rounds and stores agrees with the text of the same
    // number going through ConvText, in every locale.
    TestEnv env(TestEnv::NoDatabase);
    // The fixed values include decimal fractions that binary cannot hold exactly (0.1 + 0.2,
    // 2.675, 1.005), exact halves for ties, and magnitudes where an exponent form would appear.
    QList<double> values = {
        0,     0.1 + 0.2,        2.675, 1.005, 1.015, 1e20, -1234.5, 1.0 / 3, 2.0 / 3, 123456.785, -0.0049,
        5e-13, 12345678901234.5, 0.5,   1.5,   2.5};
    // A fixed seed makes the random values the same on every run, so a failure repeats.
    QRandomGenerator rng(20240611);
    for (int i = 0; i < 400; ++i) {
        // The exponent is drawn from -6 up to 11, as the upper bound is excluded. generateDouble
        // lies in [0, 1), so subtracting 0.3 gives about 30% negatives. For example, a magnitude
        // of 10^3 with a draw of 0.5 gives 200.
        const double mag = std::pow(10.0, rng.bounded(-6, 12));
        const double v = (rng.generateDouble() - 0.3) * mag;
        // Values rounded to three decimals put rounding at 2 decimals right next to ties such as
        // x.125.
        values << v << std::round(v * 1000) / 1000; // and a value with few decimals
    }
    for (const Pair& p : kPairs) {
        setSeparators(p.dec, p.thou);
        for (const double v : values) {
            // Decimals run from 0 to 12, the largest count the ConvText cases use.
            for (const int d : {0, 2, 4, 8, 12}) {
                const QString viaDouble = ConvDouble(v, d);
                const QString viaText = ConvText(NumberText(v), d);
                QVERIFY2(
                    viaDouble == viaText,
                    qPrintable(QStringLiteral("%1 at %2: %3 vs %4").arg(v, 0, 'g', 17).arg(d).arg(viaDouble, viaText)));
                // RoundHalfEven is the same rounding as a number.
                QCOMPARE(RoundHalfEven(v, d), viaDouble.toDouble());
                // No exponent may appear, even for 1e20 or 5e-13, since the result is plain
                // decimal text.
                QVERIFY(!viaDouble.contains(QLatin1Char('e'), Qt::CaseInsensitive));
            }
        }
    }
    QVERIFY(env.ui.messages().isEmpty());
}

// 2.675 is stored just below the tie in binary, yet 2.68 is expected, so the rounding follows the
// decimal value as written. 0.125 is exact and goes to the even 0.12. A negative decimal count is
// taken as 0, so 7.5 rounds to 8.
void TestNumberText::roundHalfEvenTies_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("expected");
    QTest::newRow("0.125 at 2") << 0.125 << 2 << 0.12;
    QTest::newRow("0.135 at 2") << 0.135 << 2 << 0.14;
    QTest::newRow("1234.5 at 0") << 1234.5 << 0 << 1234.0;
    QTest::newRow("1235.5 at 0") << 1235.5 << 0 << 1236.0;
    QTest::newRow("2.675 at 2") << 2.675 << 2 << 2.68;
    QTest::newRow("-0.5 at 0") << -0.5 << 0 << 0.0;
    QTest::newRow("-1.5 at 0") << -1.5 << 0 << -2.0;
    QTest::newRow("computed 0.1+0.2 at 1") << 0.1 + 0.2 << 1 << 0.3;
    QTest::newRow("negative decimals are 0") << 7.5 << -1 << 8.0;
    QTest::newRow("large") << 1.5e20 << 0 << 1.5e20;
}

void TestNumberText::roundHalfEvenTies()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, expected);
    QCOMPARE(RoundHalfEven(value, decimals), expected);
}

// NaN and both infinities give an empty string rather than any text. The error log is read back to
// check the refusals were recorded.
void TestNumberText::notFiniteNumbersAreRefused()
{
    TestEnv env(TestEnv::NoDatabase);
    QCOMPARE(ConvDouble(std::numeric_limits<double>::quiet_NaN(), 2), QString());
    QCOMPARE(ConvDouble(std::numeric_limits<double>::infinity(), 0), QString());
    QCOMPARE(SqlText(-std::numeric_limits<double>::infinity()), QString());
    const QList<QStringList> log = env.errLogEntries();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0].at(2), QStringLiteral("modUtility.ConvDouble([double],[integer])"));
}

// Elimine1000 keeps digits, the minus sign, the exponent letter and the locale's decimal sign, and
// drops everything else. So "+1e3" becomes "1E3", with the plus dropped and the letter
// upper-cased. In a comma locale, "1 234.567,5" loses its blank and its point to give "1234567,5".
void TestNumberText::elimine1000_data()
{
    QTest::addColumn<QString>("dec");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sign and exponent") << "."
                                       << "-12E3"
                                       << "-12E3";
    QTest::newRow("lower-case exponent") << "."
                                         << "+1e3"
                                         << "1E3";
    QTest::newRow("grouping dropped") << ","
                                      << "1 234.567,5"
                                      << "1234567,5";
    QTest::newRow("point dropped in comma locale") << ","
                                                   << "1.5"
                                                   << "15";
    QTest::newRow("letters and blanks") << "."
                                        << "a1 b2.c"
                                        << "12.";
}

void TestNumberText::elimine1000()
{
    QFETCH(QString, dec);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The thousands sign is always the other of "." and ",", so a row only names its decimal sign.
    setSeparators(dec, dec == "," ? "." : ",");
    QCOMPARE(Elimine1000(text), expected);
}

// IsNumber accepts a thousands sign only between groups of exactly three digits after the first
// group. So "1,5", "1,50", "1234,567", "1,23,456" and a sign inside the decimals are all refused.
// 1e-400 underflows to an accepted zero, while 1e400 and 400 nines overflow and are refused. A
// lone leading or trailing decimal sign is accepted, as in ",5" and "5.".
void TestNumberText::numericTest_data()
{
    QTest::addColumn<QString>("dec");
    QTest::addColumn<QString>("thou");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");
    QTest::newRow("grouped") << "."
                             << ","
                             << "1,234.5" << true << 1234.5;
    QTest::newRow("grouped comma") << ","
                                   << "."
                                   << "1.234,5" << true << 1234.5;
    QTest::newRow("grouped blank") << ","
                                   << " "
                                   << " 1 234,5 " << true << 1234.5;
    QTest::newRow("trailing sign") << "."
                                   << ","
                                   << "5." << true << 5.0;
    QTest::newRow("leading sign") << ","
                                  << "."
                                  << ",5" << true << 0.5;
    QTest::newRow("exponent") << "."
                              << ","
                              << "-2.5e-2" << true << -0.025;
    QTest::newRow("underflow is zero") << "."
                                       << ","
                                       << "1e-400" << true << 0.0;
    QTest::newRow("overflow") << "."
                              << ","
                              << "1e400" << false << 0.0;
    QTest::newRow("overflow by digits") << "."
                                        << "," << QString(400, '9') << false << 0.0;
    QTest::newRow("empty") << "."
                           << ","
                           << "" << false << 0.0;
    QTest::newRow("point alone") << "."
                                 << ","
                                 << "." << false << 0.0;
    QTest::newRow("exponent without digits") << "."
                                             << ","
                                             << "1e" << false << 0.0;
    QTest::newRow("two signs") << "."
                               << ","
                               << "--1" << false << 0.0;
    QTest::newRow("wrong decimal sign") << ","
                                        << " "
                                        << "1.5" << false << 0.0;
    QTest::newRow("two decimal signs") << "."
                                       << ","
                                       << "1.2.3" << false << 0.0;
    QTest::newRow("digit of another script") << "."
                                             << "," << QString::fromUtf8("1\u0663") << false << 0.0;
    // A group separator counts only where it groups.
    QTest::newRow("comma does not group one digit") << "."
                                                    << ","
                                                    << "1,5" << false << 0.0;
    QTest::newRow("comma does not group two digits") << "."
                                                     << ","
                                                     << "1,50" << false << 0.0;
    QTest::newRow("grouped millions") << "."
                                      << ","
                                      << "1,234,567.5" << true << 1234567.5;
    QTest::newRow("negative grouped") << "."
                                      << ","
                                      << "-12,345" << true << -12345.0;
    QTest::newRow("four leading digits") << "."
                                         << ","
                                         << "1234,567" << false << 0.0;
    QTest::newRow("group of two inside") << "."
                                         << ","
                                         << "1,23,456" << false << 0.0;
    QTest::newRow("separator first") << "."
                                     << ","
                                     << ",123" << false << 0.0;
    QTest::newRow("separator last") << "."
                                    << ","
                                    << "123," << false << 0.0;
    QTest::newRow("separator in the decimals") << "."
                                               << ","
                                               << "1.234,567" << false << 0.0;
    QTest::newRow("decimal comma") << ","
                                   << "."
                                   << "1,5" << true << 1.5;
    QTest::newRow("decimal comma, grouped by points") << ","
                                                      << "."
                                                      << "1.234.567,5" << true << 1234567.5;
    QTest::newRow("point does not group one digit") << ","
                                                    << "."
                                                    << "1.5" << false << 0.0;
    // A decimal sign from another script is accepted once it is the locale's decimal sign, but a
    // digit of another script is refused.
    QTest::newRow("decimal sign of another script")
        << QString::fromUtf8("\u066B") << "," << QString::fromUtf8("2\u066B5") << true << 2.5;
}

void TestNumberText::numericTest()
{
    QFETCH(QString, dec);
    QFETCH(QString, thou);
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(double, value);
    setSeparators(dec, thou);
    QCOMPARE(IsNumber(text), isNumber);
    // Starting ok at the opposite of the expected answer proves that ParseNumber writes ok in both
    // outcomes.
    bool ok = !isNumber;
    // A refused text reads as 0.
    QCOMPARE(ParseNumber(text, &ok), value);
    QCOMPARE(ok, isNumber);
}

// Fifteen digits, such as 999999999999999, are accepted; sixteen digits, 1e15 and 1e300 are out of
// range. 1e400, which does not fit a double, is not a number at all. Only significant digits
// count: 0.00123456789012345000 has fifteen and passes, while 0.1234567890123456 has sixteen.
void TestNumberText::typedEntries_data()
{
    QTest::addColumn<QString>("dec");
    QTest::addColumn<QString>("thou");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // EntryCheck
    QTest::addColumn<double>("value");
    const int number = int(EntryCheck::Number);
    const int none = int(EntryCheck::NotANumber);
    const int range = int(EntryCheck::OutOfRange);
    QTest::newRow("plain") << "."
                           << ","
                           << "2001" << number << 2001.0;
    QTest::newRow("grouped") << "."
                             << ","
                             << "1,234,567.5" << number << 1234567.5;
    QTest::newRow("misplaced comma") << "."
                                     << ","
                                     << "1,5" << none << 0.0;
    QTest::newRow("decimal comma") << ","
                                   << "."
                                   << "1,5" << number << 1.5;
    QTest::newRow("huge exponent") << "."
                                   << ","
                                   << "1e300" << range << 0.0;
    QTest::newRow("too large for a double") << "."
                                            << ","
                                            << "1e400" << none << 0.0;
    QTest::newRow("fifteen digits") << "."
                                    << ","
                                    << "999999999999999" << number << 999999999999999.0;
    QTest::newRow("sixteen digits") << "."
                                    << ","
                                    << "1234567890123456" << range << 0.0;
    QTest::newRow("1E15") << "."
                          << ","
                          << "1e15" << range << 0.0;
    QTest::newRow("sixteen significant decimals") << "."
                                                  << ","
                                                  << "0.1234567890123456" << range << 0.0;
    QTest::newRow("fifteen significant decimals, zeros around") << "."
                                                                << ","
                                                                << "0.00123456789012345000" << number
                                                                << 0.00123456789012345;
    QTest::newRow("negative huge") << "."
                                   << ","
                                   << "-2e20" << range << 0.0;
    QTest::newRow("words") << "."
                           << ","
                           << "abc" << none << 0.0;
}

// What a box makes of a typed text: numbers beyond what the model and the
// exchange file carry exactly are refused as out of range.
void TestNumberText::typedEntries()
{
    QFETCH(QString, dec);
    QFETCH(QString, thou);
    QFETCH(QString, text);
    QFETCH(int, expected);
    QFETCH(double, value);
    setSeparators(dec, thou);
    // Presetting -1 shows that CheckEntry leaves the output untouched whenever it refuses the
    // text.
    double read = -1;
    QCOMPARE(int(CheckEntry(text, &read)), expected);
    if (expected == int(EntryCheck::Number))
        QCOMPARE(read, value);
    else
        QCOMPARE(read, -1.0);
    // The format check of a plain box says the same, with the message to
    // show.
    const NumberCheck c = CheckNumberText(text, QString());
    // With an empty format code, CheckNumberText must accept exactly what CheckEntry accepts.
    QCOMPARE(c.isNumber, expected == int(EntryCheck::Number));
    // The refusal is 1199 for out of range, 1109 for not a number, and 0 when the text is
    // accepted.
    QCOMPARE(c.refusal, expected == int(EntryCheck::OutOfRange) ? 1199L
                        : expected == int(EntryCheck::NotANumber) ? 1109L
                                                                  : 0L);
}

// FormatNumber rounds, groups and pads to the decimal count. NumberText gives the unrounded value
// without grouping, and FormatNumberPlain rounds and pads without grouping. -0.004 at 2 decimals
// shows "0.00", not "-0.00"; 2.5 at 0 ties to "2"; 1.5e-7 keeps its full decimal form in
// NumberText.
void TestNumberText::screenFormats_data()
{
    QTest::addColumn<QString>("dec");
    QTest::addColumn<QString>("thou");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("formatted");
    QTest::addColumn<QString>("unformatted");
    QTest::addColumn<QString>("plain");
    QTest::newRow("point") << "."
                           << "," << 1234567.891 << 2 << "1,234,567.89"
                           << "1234567.891"
                           << "1234567.89";
    QTest::newRow("comma") << ","
                           << "." << 1234567.891 << 2 << "1.234.567,89"
                           << "1234567,891"
                           << "1234567,89";
    QTest::newRow("blank") << ","
                           << " " << -1234567.891 << 2 << "-1 234 567,89"
                           << "-1234567,891"
                           << "-1234567,89";
    QTest::newRow("padded decimals") << ","
                                     << "." << 12.5 << 2 << "12,50"
                                     << "12,5"
                                     << "12,50";
    QTest::newRow("zero with four") << "."
                                    << "," << 0.0 << 4 << "0.0000"
                                    << "0"
                                    << "0.0000";
    QTest::newRow("no negative zero") << "."
                                      << "," << -0.004 << 2 << "0.00"
                                      << "-0.004"
                                      << "0.00";
    QTest::newRow("tie") << "."
                         << "," << 2.5 << 0 << "2"
                         << "2.5"
                         << "2";
    QTest::newRow("large") << "."
                           << "," << 1e20 << 0 << "100,000,000,000,000,000,000"
                           << "100000000000000000000"
                           << "100000000000000000000";
    QTest::newRow("small") << "."
                           << "," << 1.5e-7 << 2 << "0.00"
                           << "0.00000015"
                           << "0.00";
}

void TestNumberText::screenFormats()
{
    QFETCH(QString, dec);
    QFETCH(QString, thou);
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, formatted);
    QFETCH(QString, unformatted);
    QFETCH(QString, plain);
    setSeparators(dec, thou);
    QCOMPARE(FormatNumber(value, decimals), formatted);
    QCOMPARE(FormatNumberPlain(value, decimals), plain);
    QCOMPARE(NumberText(value), unformatted);
    // Both read back as the number they show.
    QCOMPARE(ParseNumber(formatted), RoundHalfEven(value, decimals));
    QCOMPARE(ParseNumber(unformatted), value);
    // The SQL text never depends on the locale.
    QVERIFY(!SqlText(value).contains(QLatin1Char(',')));
    QCOMPARE(SqlText(value).toDouble(), value);
}

// A leading digit in the code sets the decimal count; any other code or none gives 0 decimals, so
// 12.5 becomes 12 and 13.5 becomes 14. With P, 0 to 100 passes and anything outside gets 1079.
// With P-, -100 to 100 passes and anything outside gets 1091. The range is checked after rounding,
// so 100.004 passes as 100.00.
void TestNumberText::formatCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("rangeMessage");
    QTest::newRow("2") << "2"
                       << "1234.567" << true << "1,234.57" << 0;
    QTest::newRow("4 empty") << "4"
                             << "" << true << "0.0000" << 0;
    QTest::newRow("other code") << "x"
                                << "12.5" << true << "12" << 0;
    QTest::newRow("no code") << ""
                             << "13.5" << true << "14" << 0;
    QTest::newRow("2P in range") << "2P"
                                 << "100" << true << "100.00" << 0;
    QTest::newRow("2P rounds into range") << "2P"
                                          << "100.004" << true << "100.00" << 0;
    QTest::newRow("2P above") << "2P"
                              << "150" << true << "150.00" << 1079;
    QTest::newRow("2P below") << "2P"
                              << "-0.01" << true << "-0.01" << 1079;
    QTest::newRow("2P- lowest") << "2P-"
                                << "-100" << true << "-100.00" << 0;
    QTest::newRow("2P- highest") << "2P-"
                                 << "100" << true << "100.00" << 0;
    QTest::newRow("2P- below") << "2P-"
                               << "-100.01" << true << "-100.01" << 1091;
    QTest::newRow("not a number") << "2"
                                  << "abc" << false << "abc" << 0;
}

void TestNumberText::formatCodes()
{
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(QString, shown);
    QFETCH(int, rangeMessage);
    setSeparators(".", ",");
    const NumberCheck r = CheckNumberText(text, code);
    QCOMPARE(r.isNumber, isNumber);
    QCOMPARE(r.text, shown);
    // Out of range, the text still shows the rounded number; text that is not a number is shown
    // unchanged.
    QCOMPARE(int(r.rangeMessage), rangeMessage);
}

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
