// The byte-level reading of ticket lines gives what the text procedures give
// (SliceString, MinutesToTime, TimeToDayFraction) on the decoded line: a table
// of cases that matter and many drawn lines.

#include "TestEnv.h"

#include "cp1252.h"
#include "modUtility.h"
#include "qorTicketLine.h"

#include <QtTest>

#include <random>

using namespace qorTraffic;

namespace {

// Decodes a raw line the way the reference side sees it: as UTF-8 when the whole byte string
// passes IsUtf8, otherwise through cp1252::Decode. So "Z\xFCrich" fails the UTF-8 check and its
// byte 0xFC is read as a Windows-1252 letter.
QString decoded(const QByteArray& bytes)
{
    const std::string_view v(bytes.constData(), size_t(bytes.size()));
    return IsUtf8(v) ? QString::fromUtf8(bytes) : cp1252::Decode(bytes);
}

// The reading of the text procedures: -1 for a bad time, else the seconds.
long referenceSeconds(const QString& piece)
{
    // MinutesToTime reports a bad piece as the text "-1". Any other result goes to
    // TimeToDayFraction, and a fraction outside [0, 1) also counts as bad, so "1440:00", which is
    // exactly one day, yields -1.
    const QString time = modUtility::MinutesToTime(piece);
    if (time == QLatin1String("-1"))
        return -1;
    const double f = modUtility::TimeToDayFraction(time);
    if (f < 0 || f >= 1)
        return -1;
    // The fraction is a double, so it is rounded rather than truncated. This keeps "3:15", which
    // is 195/86400 of a day, at 195 seconds even if f*86400 lands a hair to either side.
    return long(std::llround(f * 86400.0));
}

// Whether the decoded text holds a control character.
bool referenceHasControl(const QString& text)
{
    // Qt's Other_Control category covers C0 with the tab, DEL and C1 (U+0080 to U+009F), but not
    // the blank or the no-break space.
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

// Compares both readings of a line; returns a description of the first
// difference, empty when they agree.
QString compareLine(const QByteArray& bytes)
{
    // Both readings start from the same bytes: the reference decodes first and works on text,
    // while the byte-level side works on the undecoded view and is told only whether it is UTF-8.
    const QString text = decoded(bytes);
    const std::string_view view(bytes.constData(), size_t(bytes.size()));
    // Control characters are compared first, so a line that differs there reports only that and
    // nothing about its pieces.
    if (HasControl(view, IsUtf8(view)) != referenceHasControl(text))
        return QStringLiteral("control character: %1 against %2")
            .arg(HasControl(view, IsUtf8(view)))
            .arg(referenceHasControl(text));
    // The reference splits the decoded text on commas, and the piece counts must match even past
    // the pieces that the splitter keeps.
    const QStringList ref = modUtility::SliceString(text, QStringLiteral(","));
    LineSplitter split;
    const int n = split.Split(std::string_view(bytes.constData(), size_t(bytes.size())));
    const bool utf8 = IsUtf8(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (n != ref.size())
        return QStringLiteral("piece count %1 against %2").arg(n).arg(ref.size());
    // Only the first LineSplitter::kKeptPieces pieces are compared as text; beyond them only the
    // count above is checked.
    for (int i = 0; i < LineSplitter::kKeptPieces && i < n; ++i) {
        const std::string_view p = split.Piece(i);
        const QByteArray pb(p.data(), qsizetype(p.size()));
        // Each piece is decoded with the encoding chosen for the whole line, as decoded() does. A
        // piece that would pass as UTF-8 on its own is still read as Windows-1252 when the line is
        // not UTF-8.
        const QString piece = utf8 ? QString::fromUtf8(pb) : cp1252::Decode(pb);
        if (piece != ref.at(i))
            return QStringLiteral("piece %1 \"%2\" against \"%3\"").arg(i).arg(piece, ref.at(i));
    }
    // The time is the third piece (index 2); a line with fewer than three pieces has no time to
    // compare.
    if (n >= 3) {
        const long mine = CallSeconds(split.Piece(2));
        const long theirs = referenceSeconds(ref.at(2));
        if (mine != theirs)
            return QStringLiteral("time \"%1\": %2 against %3").arg(ref.at(2)).arg(mine).arg(theirs);
        // Beyond equal seconds, mine/86400 must equal the reference day fraction bit for bit. For
        // "3:15", 195/86400.0 must be exactly what TimeToDayFraction returns for that time.
        if (mine >= 0 && double(mine) / 86400.0 != modUtility::TimeToDayFraction(modUtility::MinutesToTime(ref.at(2))))
            return QStringLiteral("day fraction of \"%1\"").arg(ref.at(2));
    }
    // An empty string means both readings agree; the tests compare against QString().
    return QString();
}

} // namespace

// Checks the byte-level ticket reader against the text procedures on fixed cases with known
// answers and on drawn lines, and checks its UTF-8 test, control detection and day parsing on
// their own.
class TestTicketLine : public QObject {
    Q_OBJECT
private slots:
    void bothReadingsAgree_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("pieces");
        QTest::addColumn<int>("seconds"); // -2: fewer than three pieces

        // Seconds are minutes times 60 plus seconds: "3:15" gives 3*60+15 = 195, with blanks
        // before the time.
        QTest::newRow("blanks around") << QByteArray("Paris , London ,  3:15") << 3 << 195;
        QTest::newRow("runs inside a name") << QByteArray("New   York,  Bad  Ischl ,5:07") << 3 << 307;
        // Minutes may pass 59: "90:05" is 5405. The limit is 1439:59 = 86399, and 1440:00 is a
        // whole day and is rejected.
        QTest::newRow("an hour and more") << QByteArray("A,B,90:05") << 3 << 5405;
        QTest::newRow("below the hour") << QByteArray("A,B,59:59") << 3 << 3599;
        QTest::newRow("75 minutes") << QByteArray("A,B,75:30") << 3 << 4530;
        QTest::newRow("last second of the day") << QByteArray("A,B,1439:59") << 3 << 86399;
        QTest::newRow("a whole day") << QByteArray("A,B,1440:00") << 3 << -1;
        // Blanks around the minutes and seconds are accepted, but the rows below reject a blank
        // inside the minutes and a tab before the seconds.
        QTest::newRow("blanks in the time") << QByteArray("A,B,  3 : 15 ") << 3 << 195;
        QTest::newRow("more pieces") << QByteArray("A,B,1:00,extra,more") << 5 << 60;
        QTest::newRow("no seconds") << QByteArray("A,B,7") << 3 << -1;
        QTest::newRow("minutes not a number") << QByteArray("A,B,x:10") << 3 << -1;
        QTest::newRow("seconds over 59") << QByteArray("A,B,3:75") << 3 << -1;
        QTest::newRow("two colons") << QByteArray("A,B,1:05:30") << 3 << -1;
        QTest::newRow("empty minutes") << QByteArray("A,B,:15") << 3 << -1;
        QTest::newRow("empty seconds") << QByteArray("A,B,5:") << 3 << -1;
        QTest::newRow("sign") << QByteArray("A,B,-1:10") << 3 << -1;
        QTest::newRow("blank inside the minutes") << QByteArray("A,B,1 0:10") << 3 << -1;
        QTest::newRow("tab before the seconds") << QByteArray("A,B,3:\t15") << 3 << -1;
        // Up to nine digits are read per field, leading zeros included; a tenth digit makes the
        // time bad even though its value is small.
        QTest::newRow("nine digits") << QByteArray("A,B,000000005:01") << 3 << 301;
        QTest::newRow("ten digits") << QByteArray("A,B,0000000005:01") << 3 << -1;
        QTest::newRow("seconds of nine digits") << QByteArray("A,B,5:000000001") << 3 << 301;
        QTest::newRow("zero") << QByteArray("A,B,0:00") << 3 << 0;
        // 999999999 minutes is far past one day, so the time is bad.
        QTest::newRow("huge minutes") << QByteArray("A,B,999999999:00") << 3 << -1;
        // Bytes outside ASCII in the minutes make the time bad for both readings.
        QTest::newRow("other digits") << QByteArray("A,B,\xD9\xA1:10") << 3 << -1;
        // Here no time is checked; an empty or blank-only line still counts as one piece.
        QTest::newRow("two pieces") << QByteArray("A,B") << 2 << -2;
        QTest::newRow("empty line") << QByteArray("") << 1 << -2;
        QTest::newRow("blanks only") << QByteArray("   ") << 1 << -2;
        // ",," splits into three empty pieces, and an empty third piece is a bad time rather than
        // a missing one.
        QTest::newRow("empty pieces") << QByteArray(",,") << 3 << -1;
        // The same names in UTF-8 and in Windows-1252 bytes must split alike and leave the time at
        // 60 seconds.
        QTest::newRow("utf-8 names") << QByteArray("Saint-\xC3\x89tienne,Z\xC3\xBCrich,1:00") << 3 << 60;
        QTest::newRow("windows-1252 names") << QByteArray("Saint-\xC9tienne,Z\xFCrich,1:00") << 3 << 60;
        QTest::newRow("tab kept in a name") << QByteArray("\tA ,B\t,1:00") << 3 << 60;
    }

    void bothReadingsAgree()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, pieces);
        QFETCH(int, seconds);
        TestEnv env(TestEnv::NoDatabase); // the error log of MinutesToTime
        // Both readings must agree before the known count and seconds are checked on the splitter
        // alone.
        QCOMPARE(compareLine(line), QString());
        LineSplitter split;
        QCOMPARE(split.Split(std::string_view(line.constData(), size_t(line.size()))), pieces);
        // -2 skips the time, since Piece(2) does not exist on such lines.
        if (seconds != -2)
            QCOMPARE(CallSeconds(split.Piece(2)), long(seconds));
    }

    // Drawn lines over the bytes that matter: blanks, commas, colons, digits,
    // letters, tabs and the bytes of UTF-8 and Windows-1252 letters.
    void drawnLinesAgree()
    {
        TestEnv env(TestEnv::NoDatabase);
        // Blanks, commas and zeros appear twice so they are drawn more often. The UTF-8 lead and
        // continuation bytes, C1-range bytes, NUL, DEL and 0x1F make many lines invalid UTF-8,
        // forcing the Windows-1252 path.
        const char alphabet[] = {' ',    ' ',    ',',    ',',    ':',    '0',    '1',    '5',    '9',
                                 '6',    '0',    '2',    'a',    'Z',    '\t',   '\xC3',  '\xA9',  '\x89',
                                 '\xE9', '\xED', '\xA0', '\x80', '\xF0', '\xBF', '\0',    '\x7F',  '\xC2',
                                 '\x81', '\x9D', '\x1F'};
        // The fixed seed 7 draws the same 1500 lines on every run, so a failure repeats.
        std::mt19937 gen(7);
        // MinutesToTime writes every bad time to the error log, which costs a
        // disk write each: the fuzz entry draws far more.
        for (int i = 0; i < 1500; ++i) {
            QByteArray line;
            // Lines are 0 to 23 bytes long, so empty lines and lines with under three pieces occur
            // too.
            const int len = int(gen() % 24);
            for (int k = 0; k < len; ++k)
                line += alphabet[gen() % sizeof alphabet];
            const QString diff = compareLine(line);
            if (!diff.isEmpty())
                QFAIL(qPrintable(QStringLiteral("\"%1\": %2").arg(QString::fromLatin1(line.toHex(' ')), diff)));
        }
    }

    // A control character is found where the decoded line holds one: the
    // C0 range with the tab, DEL, and the C1 range whether it comes as UTF-8
    // or as a Windows-1252 byte that has no letter. The blank is none.
    void controlCharacters_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("control");
        QTest::newRow("blanks only") << QByteArray("A , B,  1:00") << false;
        QTest::newRow("NUL") << QByteArray("LA") + char(0) + "KE,B,1:00" << true;
        QTest::newRow("NUL at the end") << QByteArray("A,B,1:00") + char(0) << true;
        QTest::newRow("tab") << QByteArray("A\t,B,1:00") << true;
        QTest::newRow("carriage return") << QByteArray("A\rB,C,1:00") << true;
        QTest::newRow("unit separator") << QByteArray("A\x1F,B,1:00") << true;
        QTest::newRow("delete") << QByteArray("A\x7F,B,1:00") << true;
        QTest::newRow("UTF-8 letters") << QByteArray("Saint-\xC3\x89tienne,Z\xC3\xBCrich,1:00") << false;
        // U+00A0 is a separator, not a control character, though its bytes sit next to the C1
        // range.
        QTest::newRow("UTF-8 no-break space") << QByteArray("A\xC2\xA0" "B,C,1:00") << false;
        QTest::newRow("UTF-8 next line") << QByteArray("A\xC2\x85" "B,C,1:00") << true;
        QTest::newRow("UTF-8 first of the upper range") << QByteArray("A\xC2\x80,B,1:00") << true;
        QTest::newRow("UTF-8 last of the upper range") << QByteArray("A\xC2\x9F,B,1:00") << true;
        QTest::newRow("Windows-1252 letters") << QByteArray("Saint-\xC9tienne,Z\xFCrich,1:00") << false;
        // These bytes have Windows-1252 signs, so they are not control even though the same values
        // as code points would be C1.
        QTest::newRow("Windows-1252 euro and quotes") << QByteArray("\x80\x91\x92\x9F,B,1:00") << false;
        // These five bytes have no Windows-1252 sign. The leading 0xC9 keeps the line from being
        // UTF-8, so both readings must report control for each.
        for (const char b : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'})
            QTest::addRow("Windows-1252 byte %02X", int(static_cast<unsigned char>(b)))
                << QByteArray("\xC9" "A") + b + ",B,1:00" << true;
    }

    void controlCharacters()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, control);
        const std::string_view v(line.constData(), size_t(line.size()));
        // The byte check and the reference must each give the expected answer, not merely agree
        // with each other.
        QCOMPARE(HasControl(v, IsUtf8(v)), control);
        QCOMPARE(referenceHasControl(decoded(line)), control);
    }

    // The UTF-8 check accepts exactly what decodes and encodes back unchanged.
    void utf8Check_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ascii") << QByteArray("abc") << true;
        QTest::newRow("two bytes") << QByteArray("\xC3\xA9") << true;
        QTest::newRow("three bytes") << QByteArray("\xE2\x82\xAC") << true;
        QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x98\x80") << true;
        QTest::newRow("windows-1252") << QByteArray("\xE9t\xE9") << false;
        QTest::newRow("cut short") << QByteArray("\xC3") << false;
        QTest::newRow("overlong") << QByteArray("\xC0\xAF") << false;
        QTest::newRow("overlong three") << QByteArray("\xE0\x80\xAF") << false;
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
        QTest::newRow("above the range") << QByteArray("\xF4\x90\x80\x80") << false;
        QTest::newRow("lone continuation") << QByteArray("\x80") << false;
    }

    void utf8Check()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        const std::string_view v(bytes.constData(), size_t(bytes.size()));
        QCOMPARE(IsUtf8(v), valid);
        // Ties IsUtf8 to Qt's own round trip: fromUtf8 replaces bad sequences, so re-encoding
        // equals the input exactly when the bytes are valid.
        QCOMPARE(IsUtf8(v), QString::fromUtf8(bytes).toUtf8() == bytes);
    }

    void days_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("days");
        // Accepted days are plain decimals above zero, with a point allowed at either end; zero,
        // signs, exponents, empty text, a lone point, two points and expressions are rejected.
        QTest::newRow("whole") << QByteArray("7") << true << 7.0;
        QTest::newRow("decimal") << QByteArray("12.5") << true << 12.5;
        QTest::newRow("leading point") << QByteArray(".5") << true << 0.5;
        QTest::newRow("trailing point") << QByteArray("5.") << true << 5.0;
        QTest::newRow("zero") << QByteArray("0") << false << 0.0;
        QTest::newRow("zero with decimals") << QByteArray("0.00") << false << 0.0;
        QTest::newRow("negative") << QByteArray("-1") << false << 0.0;
        QTest::newRow("text") << QByteArray("abc") << false << 0.0;
        QTest::newRow("exponent") << QByteArray("1e3") << false << 0.0;
        QTest::newRow("empty") << QByteArray("") << false << 0.0;
        QTest::newRow("point only") << QByteArray(".") << false << 0.0;
        QTest::newRow("two points") << QByteArray("1.2.3") << false << 0.0;
        QTest::newRow("expression") << QByteArray("7+1") << false << 0.0;
    }

    void days()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, ok);
        QFETCH(double, days);
        // value starts at -1 and is compared only on success, so what ParseDays leaves in it on
        // failure is not checked.
        double value = -1;
        QCOMPARE(ParseDays(std::string_view(text.constData(), size_t(text.size())), &value), ok);
        if (ok)
            QCOMPARE(value, days);
    }
};

QTEST_GUILESS_MAIN(TestTicketLine)
#include "tst_ticketline.moc"
