// Stored passwords: salted PBKDF2-SHA256 digests that verify the right
// password only.

#include "TestEnv.h"
#include "modPassword.h"

#include <QtTest>

// Each private slot is one test run by QTest; a slot ending in _data fills the rows for the slot
// of the same name without that suffix.
class TestPassword : public QObject {
    Q_OBJECT
private slots:
    void derivationMatchesTheStandard_data();
    void derivationMatchesTheStandard();
    void rightPasswordVerifiesWrongOneDoesNot();
    void twoDigestsOfOnePasswordDiffer();
    void textsInOtherFormsVerifyNothing_data();
    void textsInOtherFormsVerifyNothing();
    void seededAdminHasPasswordAdmin();
};

// Each row gives the password, salt, iteration count, output length in bytes and expected
// lowercase hex; the last row asks for 64 bytes, which is two 32-byte SHA-256 blocks, so the
// second block of the derivation is checked as well.
void TestPassword::derivationMatchesTheStandard_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("hex");
    // Published PBKDF2-HMAC-SHA256 vectors.
    QTest::newRow("1 iteration") << QByteArray("password") << QByteArray("salt") << 1 << 32
                                 << QByteArray("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    QTest::newRow("2 iterations") << QByteArray("password") << QByteArray("salt") << 2 << 32
                                  << QByteArray("ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
    QTest::newRow("4096 iterations") << QByteArray("password") << QByteArray("salt") << 4096 << 32
                                     << QByteArray("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    QTest::newRow("two blocks") << QByteArray("passwd") << QByteArray("salt") << 1 << 64
                                << QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                                              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
}

void TestPassword::derivationMatchesTheStandard()
{
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(int, length);
    QFETCH(QByteArray, hex);
    // QByteArray::toHex writes lowercase, so the expected hex in the rows must be lowercase too;
    // the derivation takes raw bytes, not QString.
    QCOMPARE(modPassword::Pbkdf2Sha256(password, salt, iterations, length).toHex(), hex);
}

void TestPassword::rightPasswordVerifiesWrongOneDoesNot()
{
    // The password mixes a non-ASCII letter and a space; the failing variants below differ only by
    // the case of the first letter, a trailing space, or being empty.
    const QString stored = modPassword::HashPassword(QStringLiteral("Sécret 1"));
    // The stored text is four parts joined by '$': scheme name, iteration count, salt and digest,
    // as the splits in twoDigestsOfOnePasswordDiffer show.
    QVERIFY(stored.startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(modPassword::kDefaultIterations)));
    QVERIFY(!stored.contains(QStringLiteral("Sécret")));
    QVERIFY(modPassword::VerifyPassword(QStringLiteral("Sécret 1"), stored));
    QVERIFY(!modPassword::VerifyPassword(QStringLiteral("sécret 1"), stored));
    QVERIFY(!modPassword::VerifyPassword(QStringLiteral("Sécret 1 "), stored));
    QVERIFY(!modPassword::VerifyPassword(QString(), stored));

    // The count stored with the digest is the one used, whatever the default.
    const QString cheap = modPassword::HashPassword(QStringLiteral("x"), 10);
    QVERIFY(cheap.startsWith(QStringLiteral("pbkdf2-sha256$10$")));
    QVERIFY(modPassword::VerifyPassword(QStringLiteral("x"), cheap));
    QString tampered = cheap;
    // Only the count changes while the salt and digest stay, so the failure shows that the count
    // read from the text feeds the derivation.
    tampered.replace(QStringLiteral("$10$"), QStringLiteral("$11$"));
    QVERIFY(!modPassword::VerifyPassword(QStringLiteral("x"), tampered));

    // An empty password is a password like another.
    const QString empty = modPassword::HashPassword(QString(), 10);
    QVERIFY(modPassword::VerifyPassword(QString(), empty));
    QVERIFY(!modPassword::VerifyPassword(QStringLiteral(" "), empty));
}

void TestPassword::twoDigestsOfOnePasswordDiffer()
{
    // The same password and count are hashed twice; each call draws a new salt, so the texts
    // differ yet both verify.
    const QString a = modPassword::HashPassword(QStringLiteral("admin"), 10);
    const QString b = modPassword::HashPassword(QStringLiteral("admin"), 10);
    QVERIFY(a != b);
    // Index 2 is the salt and index 3 the digest; both decode from base64 to the fixed sizes
    // kSaltBytes and kDigestBytes.
    QCOMPARE(a.split('$').size(), 4);
    QVERIFY(a.split('$')[2] != b.split('$')[2]); // the salts
    QCOMPARE(QByteArray::fromBase64(a.split('$')[2].toLatin1()).size(), modPassword::kSaltBytes);
    QCOMPARE(QByteArray::fromBase64(a.split('$')[3].toLatin1()).size(), modPassword::kDigestBytes);
    QVERIFY(modPassword::VerifyPassword(QStringLiteral("admin"), a));
    QVERIFY(modPassword::VerifyPassword(QStringLiteral("admin"), b));
}

void TestPassword::textsInOtherFormsVerifyNothing_data()
{
    QTest::addColumn<QString>("stored");
    // One real stored text is split so that each row below breaks a single part and keeps the
    // others valid; every row must then fail for the right password pw.
    const QString good = modPassword::HashPassword(QStringLiteral("pw"), 10);
    const QStringList p = good.split('$');
    QTest::newRow("empty") << QString();
    QTest::newRow("the clear text") << QStringLiteral("pw");
    QTest::newRow("other scheme") << QStringLiteral("md5$10$%1$%2").arg(p[2], p[3]);
    QTest::newRow("no count") << QStringLiteral("pbkdf2-sha256$$%1$%2").arg(p[2], p[3]);
    QTest::newRow("count 0") << QStringLiteral("pbkdf2-sha256$0$%1$%2").arg(p[2], p[3]);
    // A count this large must fail verification just as a count of zero does.
    QTest::newRow("count too large") << QStringLiteral("pbkdf2-sha256$2000000000$%1$%2").arg(p[2], p[3]);
    QTest::newRow("bad base64") << QStringLiteral("pbkdf2-sha256$10$%1$**").arg(p[2]);
    // This is well-formed base64, but it is too short to be a digest of kDigestBytes.
    QTest::newRow("short digest") << QStringLiteral("pbkdf2-sha256$10$%1$AAAA").arg(p[2]);
    QTest::newRow("no salt") << QStringLiteral("pbkdf2-sha256$10$$%1").arg(p[3]);
    // Five '$'-separated parts instead of four.
    QTest::newRow("extra part") << good + QStringLiteral("$x");
}

void TestPassword::textsInOtherFormsVerifyNothing()
{
    QFETCH(QString, stored);
    QVERIFY(!modPassword::VerifyPassword(QStringLiteral("pw"), stored));
}

void TestPassword::seededAdminHasPasswordAdmin()
{
    // TestEnv provides the seeded database, whose admin row holds a stored digest in U_PASSWD
    // rather than the clear text.
    TestEnv env;
    const QString stored = env.scalar("SELECT U_PASSWD FROM USERS WHERE U_NAME = 'admin'").toString();
    QVERIFY(stored.startsWith(QStringLiteral("pbkdf2-sha256$")));
    // Verification is case sensitive, and an empty password fails against the seeded digest.
    QVERIFY(modPassword::VerifyPassword(QStringLiteral("admin"), stored));
    QVERIFY(!modPassword::VerifyPassword(QStringLiteral("Admin"), stored));
    QVERIFY(!modPassword::VerifyPassword(QString(), stored));
}

QTEST_GUILESS_MAIN(TestPassword)
#include "tst_password.moc"
