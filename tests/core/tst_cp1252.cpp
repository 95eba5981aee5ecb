// Windows-1252 both ways: every byte decodes, text encodes back to the same
// bytes, and a character the code page lacks is refused with its position.

#include "cp1252.h"

#include <QtTest>

// Checks the Windows-1252 codec in both directions. Decode maps bytes to text and Encode maps text
// back into an output array, returning false and, when asked, the index of the first character it
// cannot map. CanEncode gives the same answer without producing bytes. The data-driven rows pair
// sample strings with their expected bytes.
class TestCp1252 : public QObject {
    Q_OBJECT
private slots:
    void everyByteRoundTrips();
    void knownCharacters_data();
    void knownCharacters();
    void unmappableTextIsRefused();
};

void TestCp1252::everyByteRoundTrips()
{
    QByteArray all;
    // Builds the byte values 0 through 255 in order.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = cp1252::Decode(all);
    // Each byte decodes to exactly one character, with none dropped or merged.
    QCOMPARE(text.size(), 256);
    QByteArray back;
    QVERIFY(cp1252::Encode(text, back));
    QCOMPARE(back, all);
}

void TestCp1252::knownCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QStringLiteral("Op's, (x)") << QByteArray("Op's, (x)");
    // The euro sign sits at 0x80, in the range where Windows-1252 differs from Latin-1.
    QTest::newRow("euro") << QStringLiteral("€") << QByteArray("\x80");
    QTest::newRow("e acute") << QStringLiteral("é") << QByteArray("\xE9");
    QTest::newRow("quotes") << QStringLiteral("‘’“”") << QByteArray("\x91\x92\x93\x94");
    QTest::newRow("oe, Y diaeresis") << QStringLiteral("œŸ") << QByteArray("\x9C\x9F");
    QTest::newRow("nbsp, y diaeresis") << QStringLiteral("\u00A0ÿ") << QByteArray("\xA0\xFF");
}

void TestCp1252::knownCharacters()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QByteArray out;
    QVERIFY(cp1252::Encode(text, out));
    QCOMPARE(out, bytes);
    QCOMPARE(cp1252::Decode(bytes), text);
    QVERIFY(cp1252::CanEncode(text));
}

void TestCp1252::unmappableTextIsRefused()
{
    QByteArray out;
    qsizetype bad = -1;
    QVERIFY(!cp1252::Encode(QStringLiteral("ab\u0101c"), out, &bad)); // a with macron
    // The position is 0-based: "a", "b", then the unmappable character at index 2.
    QCOMPARE(bad, 2);
    QVERIFY(!cp1252::CanEncode(QStringLiteral("日本")));
    // A character that needs a surrogate pair has no single byte, so it is refused.
    QVERIFY(!cp1252::CanEncode(QString::fromUtf8("\xF0\x9F\x98\x80"))); // outside the BMP
}

QTEST_APPLESS_MAIN(TestCp1252)
#include "tst_cp1252.moc"
