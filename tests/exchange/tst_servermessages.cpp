// The messages the client builds for the central server, byte for byte
// against files written by hand from the protocol, the refusals that keep a
// dataset from leaving, and what the client does with each kind of reply.

#include "GoldenStudy.h"
#include "TestEnv.h"

#include "cp1252.h"
#include "qorComm.h"
#include "qorSecurity.h"
#include "qorSession.h"
#include "qorSettings.h"

#include <QFile>
#include <QtTest>

using namespace qorComm;

namespace {

// Returns an empty array when the file cannot be opened, so a missing fixture fails the later
// isEmpty check instead of being compared as empty bytes.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Encodes to Windows-1252. When Encode reports failure, a marker text is returned instead, so the
// comparison with the fixture fails visibly rather than matching a partial encoding.
QByteArray bytesOf(const QString& text)
{
    QByteArray out;
    if (!cp1252::Encode(text, out))
        return QByteArrayLiteral("<not Windows-1252>");
    return out;
}

// The study the fixture files were worked out for: the golden study, an
// exchange rate of 7 for its country and year, an operator with an accent,
// one unit cost small enough to be written with an exponent and one traffic
// that is not a whole number.
void loadStudy(const TestEnv& env, int repartition = 0)
{
    golden::loadInputs(env);
    golden::loadUnitCosts(env);
    // The operator name carries an accented letter, so the builders must turn a non-ASCII
    // character into its single Windows-1252 byte.
    QVERIFY(env.exec("UPDATE T_SESSION SET SE_OPNAME = ?, SE_REPART = ? WHERE SE_ID = 2",
                     {QString::fromUtf8("Opérateur"), repartition}));
    // The rate row uses the golden country and year 2004; datasetRefused expects that same year in
    // message 1165.
    QVERIFY(env.exec("INSERT INTO FXRATE VALUES (?, 2004, 7)", {golden::kCountry}));
    QVERIFY(env.exec("UPDATE UNITCOST SET UC_AMOUNT = 0.0001 WHERE UC_SESID = 2 AND UC_SERVID = 19"));
    QVERIFY(env.exec("UPDATE TRAFFICVOLUME SET TV_AMOUNT = 12.5 WHERE TV_SESID = 2 AND TV_SERVID = 16"));
    // The in-memory flag is set to the same value written to SE_REPART, so code reading either one
    // sees the same repartition.
    qorSession::gRepartition = repartition;
}

// What the dispatch asked of the form.
class FakeHost final : public CommHost {
public:
    // Returned by Mode(). Dispatch rows override it with "DATASET", "REQUEST" or "" to choose what
    // a login reply of "ok" queues.
    QString mode = QStringLiteral("DATASET");
    QString userBox = QStringLiteral("bench");   // what the user box holds
    // Kept apart from userBox so a test can change the box and still expect the login's user,
    // "bench", in refusal texts.
    QString loginUser = QStringLiteral("bench"); // the user of the login sent
    // Every text passed to Queue, in order. dispatch checks how many there are and the root
    // element of the first.
    QStringList queued;
    // Every form action, in call order. Tests compare the whole list, so a missing, extra or
    // reordered call fails.
    QStringList calls;
    QString Mode() const override { return mode; }
    QString Category() const override { return QStringLiteral("T"); }
    QString UserName() const override { return userBox; }
    QString LoginUser() const override { return loginUser; }
    QString Password() const override { return QStringLiteral("secret"); }
    int SocketState() const override { return 7; }
    void Queue(const QString& message) override { queued << message; }
    void Redirect(const QString& host, int port) override
    {
        calls << QStringLiteral("Redirect %1:%2").arg(host).arg(port);
    }
    void ResetReception() override { calls << QStringLiteral("ResetReception"); }
    void CloseForm() override { calls << QStringLiteral("CloseForm"); }
    void RepartitionReceived() override { calls << QStringLiteral("RepartitionReceived"); }
};

} // namespace

class TestServerMessages : public QObject {
    Q_OBJECT
private slots:
    void buildersByteExact_data();
    void buildersByteExact();
    void datasetRefused_data();
    void datasetRefused();
    void identityTooLongForTheProtocol();
    void dispatch_data();
    void dispatch();
    void refusalNamesTheUserWhoLoggedIn();
    void replyTheDatabaseCannotWrite_data();
    void replyTheDatabaseCannotWrite();
    void serverTextInTheLog_data();
    void serverTextInTheLog();
};

// Each row pairs a builder with its hand-written fixture. The rows with flags 0 and 2 share
// dataset.xml, because only flag 1 changes the output.
void TestServerMessages::buildersByteExact_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("repartition");
    QTest::addColumn<QString>("fixture");
    QTest::newRow("login") << "login" << 0 << "login.xml";
    QTest::newRow("repartition request") << "request" << 0 << "request.xml";
    QTest::newRow("dataset") << "dataset" << 0 << "dataset.xml";
    QTest::newRow("dataset, assets dispatched by received percentages") << "dataset" << 1 << "dataset_repartition.xml";
    // Only a flag of exactly 1 leaves the assets out.
    QTest::newRow("dataset, flag 2") << "dataset" << 2 << "dataset.xml";
}

void TestServerMessages::buildersByteExact()
{
    QFETCH(QString, message);
    QFETCH(int, repartition);
    QFETCH(QString, fixture);
    TestEnv env;
    loadStudy(env, repartition);
    // QFINDTESTDATA finds the fixture relative to the test's source or binary directory.
    const QByteArray expected = readFile(QFINDTESTDATA(QStringLiteral("exchange/data/server/") + fixture));
    QVERIFY(!expected.isEmpty());

    // The builders return no value when they refuse, so has_value is checked before the text is
    // encoded.
    std::optional<QString> text;
    if (message == QLatin1String("login"))
        text = ConnectString(QStringLiteral("bench"), QStringLiteral("s3cret"));
    else if (message == QLatin1String("request"))
        text = RequestForRepartition(QStringLiteral("R"));
    else
        text = CreateDataset(QStringLiteral("D"));
    QVERIFY(text.has_value());
    // The encoded bytes are compared, not the QString, so a wrong character encoding shows up as a
    // mismatch.
    QCOMPARE(bytesOf(*text), expected);
    // A build that succeeds shows no message box.
    QCOMPARE(env.ui.messages(), QStringList());
    if (message == QLatin1String("dataset")) {
        QCOMPARE(text->count(QStringLiteral("<cs ")), 21);
        // For flag 1 the assets are left out, so there are 0 "<as " elements. For flags 0 and 2
        // the golden study gives 6.
        QCOMPARE(text->count(QStringLiteral("<as ")), repartition == 1 ? 0 : 6);
    }

    // In plain mode these are the very bytes on the wire.
    qorSettings::SaveSetting(QLatin1String(qorSettings::kSecure), QStringLiteral("n"));
    // With the secure setting at "n", Encipher must hand back the fixture's bytes unchanged.
    QCOMPARE(qorSecurity::Encipher(*text), expected);
}

// Each row is one SQL statement that breaks the loaded study, with the message number the refused
// dataset must show.
void TestServerMessages::datasetRefused_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("message");
    QTest::newRow("unit costs not valid") << "UPDATE T_SESSION SET SE_VALIDUC = 0" << 1056;
    QTest::newRow("no exchange rate") << "DELETE FROM FXRATE" << 1165;
    QTest::newRow("a rate of 0") << "UPDATE FXRATE SET FX_RATE = 0" << 1165;
    QTest::newRow("no unit costs") << "DELETE FROM UNITCOST" << 1037;
    QTest::newRow("no assets") << "DELETE FROM ACCELEMENTS" << 1038;
    QTest::newRow("assets of the other accountancy only") << "UPDATE ACCELEMENTS SET AE_ACCTYPE = 1" << 1038;
    QTest::newRow("no traffic of the chosen method") << "UPDATE TRAFFICVOLUME SET TV_METHOD = 1" << 1039;
}

void TestServerMessages::datasetRefused()
{
    QFETCH(QString, setup);
    QFETCH(int, message);
    TestEnv env;
    loadStudy(env);
    QVERIFY(env.exec(setup));
    // Refreshed after the setup statement and before the build, so the build sees the altered
    // database rather than the state loadStudy left.
    qorSession::getValidUC();
    QVERIFY(!CreateDataset(QStringLiteral("T")).has_value());
    // Exactly one box: the refusal stops at its first reason.
    QCOMPARE(env.ui.messages().size(), 1);
    // Message 1165 has two placeholders. The test expects %1 left empty and %2 filled with 2004,
    // the year of the rate row loadStudy inserted.
    if (message == 1165)
        QCOMPARE(env.ui.messages(),
                 TestEnv::messageTexts({1165}).replaceInStrings("%1", "").replaceInStrings("%2", "2004"));
    else
        QCOMPARE(env.ui.messages(), TestEnv::messageTexts({message}));

    // Without assets a session whose percentages came from the server still
    // sends its dataset.
    if (message == 1038) {
        qorSession::gRepartition = 1;
        // The earlier refusal box is cleared, so the following check sees only what the second
        // build shows.
        env.ui.events.clear();
        QVERIFY(CreateDataset(QStringLiteral("T")).has_value());
        QCOMPARE(env.ui.messages(), QStringList());
    }
}

void TestServerMessages::identityTooLongForTheProtocol()
{
    TestEnv env;
    loadStudy(env);
    // 75 'a' and one 'z' make 76 characters. The comment places the 255 limit between 75 and 76.
    const QString user = QString(75, QLatin1Char('a')) + QLatin1Char('z'); // 'z' at 76 passes 255
    // The last argument is session 2, whose operator name also counts toward the identity.
    QVERIFY(!CanCarryIdentity(user, QStringLiteral("pw"), 2));
    QVERIFY(!ConnectString(user, QStringLiteral("pw")).has_value());
    // Dropping the 'z' leaves 75 characters, which must fit.
    QVERIFY(CanCarryIdentity(user.chopped(1), QStringLiteral("pw"), 2));
    // A six-letter password is still refused, so length is not the only test. Its Cyrillic letters
    // have no Windows-1252 byte.
    QVERIFY(!CanCarryIdentity(QStringLiteral("bench"), QString::fromUtf8("пароль"), 2));
    // An 80-character operator name makes session 2's identity too long even with a short user and
    // password. CreateDataset then refuses as well.
    QVERIFY(env.exec("UPDATE T_SESSION SET SE_OPNAME = ? WHERE SE_ID = 2", {QString(80, QLatin1Char('z'))}));
    QVERIFY(!CanCarryIdentity(QStringLiteral("bench"), QStringLiteral("pw"), 2));
    QVERIFY(!CreateDataset(QStringLiteral("T")).has_value());
}

void TestServerMessages::dispatch_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("queued");    // the root of what was queued, or ""
    QTest::addColumn<QStringList>("calls"); // asked of the form
    QTest::addColumn<QStringList>("boxes"); // the boxes shown: message ids, or literal texts
    // Shared expectations: closing the form, and message 1036, the box every unreadable reply
    // shows.
    const QStringList closed{QStringLiteral("CloseForm")};
    const QStringList unreadable{QStringLiteral("1036")};
    // Reply 1055 closes the form with the literal text "invalid command", whatever the feedback
    // type, even with none.
    QTest::newRow("1055 whatever the type") << "DATASET"
                                            << "<feedback type=\"login\">1055</feedback>"
                                            << "" << closed << QStringList{"invalid command"};
    QTest::newRow("1055 without a type") << "DATASET"
                                         << "<feedback>1055</feedback>"
                                         << "" << closed << QStringList{"invalid command"};
    // After a good login, DATASET mode queues a document whose root is "dataset" and REQUEST mode
    // one whose root is "assets". With an empty mode nothing is queued.
    QTest::newRow("login ok, dataset") << "DATASET"
                                       << "<feedback type=\"login\">ok</feedback>"
                                       << "dataset" << QStringList() << QStringList();
    QTest::newRow("login ok, request") << "REQUEST"
                                       << "<feedback type=\"login\">ok</feedback>"
                                       << "assets" << QStringList() << QStringList();
    QTest::newRow("login ok, no mode") << ""
                                       << "<feedback type=\"login\">ok</feedback>"
                                       << "" << QStringList() << QStringList();
    // A numeric login refusal shows that message, with the user in place of %1, and closes the
    // form.
    QTest::newRow("login refused") << "DATASET"
                                   << "<feedback type=\"login\">1048</feedback>"
                                   << "" << closed << QStringList{"1048"};
    // A login reply that is neither "ok" nor a message number is not read.
    QTest::newRow("login text not a number") << "DATASET"
                                             << "<feedback type=\"login\">refused</feedback>"
                                             << "" << QStringList{"ResetReception"} << unreadable;
    QTest::newRow("login text empty") << "DATASET"
                                      << "<feedback type=\"login\"></feedback>"
                                      << "" << QStringList{"ResetReception"} << unreadable;
    QTest::newRow("asset refused") << "REQUEST"
                                   << "<feedback type=\"asset\">1052</feedback>"
                                   << "" << closed << QStringList{"1052"};
    QTest::newRow("dataset refused") << "DATASET"
                                     << "<feedback type=\"dataset\">1053</feedback>"
                                     << "" << closed << QStringList{"1053"};
    // A refusal of the request names a message by its number; anything else
    // is not a reply the client can read.
    QTest::newRow("asset text not a number") << "REQUEST"
                                             << "<feedback type=\"asset\">oops</feedback>"
                                             << "" << QStringList{"ResetReception"} << unreadable;
    QTest::newRow("dataset text not a number") << "DATASET"
                                               << "<feedback type=\"dataset\">oops</feedback>"
                                               << "" << QStringList{"ResetReception"} << unreadable;
    QTest::newRow("dataset text empty") << "DATASET"
                                        << "<feedback type=\"dataset\"/>"
                                        << "" << QStringList{"ResetReception"} << unreadable;
    // Every document of the server is a root and its elements.
    QTest::newRow("a level deeper than the server's documents") << "REQUEST"
                                                                << "<assets><as sr=\"18\"><v>1</v></as></assets>"
                                                                << "" << QStringList{"ResetReception"} << unreadable;
    // A document type declaration is rejected, even though its entity would expand to an otherwise
    // valid assets reply.
    QTest::newRow("a document type") << "REQUEST"
                                     << "<!DOCTYPE assets [<!ENTITY v \"1\">]><assets><as sr=\"18\">&v;</as></assets>"
                                     << "" << QStringList{"ResetReception"} << unreadable;
    QTest::newRow("redirect") << "DATASET"
                              << "<feedback type=\"redirect\" host=\"h.test\" port=\"2002\"/>"
                              << "" << QStringList{"Redirect h.test:2002"} << QStringList();
    // A redirect needs both host and port. Without the port the reply is unreadable and Redirect
    // is not called.
    QTest::newRow("redirect without a port") << "DATASET"
                                             << "<feedback type=\"redirect\" host=\"h.test\"/>"
                                             << "" << QStringList{"ResetReception"} << unreadable;
    // An unknown feedback type is ignored: no form call, no box, nothing queued.
    QTest::newRow("another type") << "DATASET"
                                  << "<feedback type=\"news\">hello</feedback>"
                                  << "" << QStringList() << QStringList();
    // Unlike 1055, other numbers need a type attribute. 1049 without one is unreadable.
    QTest::newRow("feedback without a type") << "DATASET"
                                             << "<feedback>1049</feedback>"
                                             << "" << QStringList{"ResetReception"} << unreadable;
    // An unknown root closes the form with message 1047.
    QTest::newRow("unknown root") << "DATASET"
                                  << "<login/>"
                                  << "" << closed << QStringList{"1047"};
    // The repartition is reported before the form closes, and the call list checks that order.
    QTest::newRow("assets") << "REQUEST"
                            << "<assets><as sr=\"18\">1</as></assets>"
                            << "" << QStringList{"RepartitionReceived", "CloseForm"} << QStringList();
    // Assets that are all zero are refused as unreadable.
    QTest::newRow("assets all zero") << "REQUEST"
                                     << "<assets><as sr=\"18\">0</as></assets>"
                                     << "" << QStringList{"ResetReception"} << unreadable;
    // Each 1E308 is a finite double, but together they make 2E308, past the largest double (about
    // 1.8E308), so the reply is refused.
    QTest::newRow("assets past the largest number together")
        << "REQUEST"
        << "<assets><as sr=\"17\">1E308</as><as sr=\"18\">1E308</as></assets>"
        << "" << QStringList{"ResetReception"} << unreadable;
    // Element 23 is refused, while elements 17 and 18 pass in other rows.
    QTest::newRow("assets of element 23") << "REQUEST"
                                          << "<assets><as sr=\"23\">1</as></assets>"
                                          << "" << QStringList{"ResetReception"} << unreadable;
    // The maximum is finite as written. The row expects conversion to push it past the largest
    // double; the study carries an exchange rate of 7.
    QTest::newRow("a price past the largest number once converted")
        << "DATASET"
        << "<costs><av sr=\"1\">0.5</av><mx sr=\"1\">1E308</mx></costs>"
        << "" << QStringList{"ResetReception"} << unreadable;
    // A readable costs reply closes the form without a box. A country list causes no form call at
    // all.
    QTest::newRow("costs") << "DATASET"
                           << "<costs><av sr=\"1\">0.5</av></costs>"
                           << "" << closed << QStringList();
    QTest::newRow("country list") << "DATASET"
                                  << "<syncSet><country cn_iso_code=\"QQ\" cn_iso_ccy=\"QQD\"/></syncSet>"
                                  << "" << QStringList() << QStringList();
}

void TestServerMessages::dispatch()
{
    QFETCH(QString, mode);
    QFETCH(QString, reply);
    QFETCH(QString, queued);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, boxes);
    TestEnv env;
    loadStudy(env);
    FakeHost host;
    host.mode = mode;
    // ServerResponse reads the reply and acts on the form only through the host's overrides, which
    // record each action.
    ServerResponse(reply, host);
    QCOMPARE(host.calls, calls);
    QStringList texts;
    for (const QString& box : boxes) {
        bool isId = false;
        // A box that parses as an integer is a message number. Anything else is compared as
        // literal text.
        const int id = box.toInt(&isId);
        // A server's message names the user in place of %1.
        texts << (isId ? TestEnv::messageTexts({id}).first().replace(QLatin1String("%1"), QLatin1String("bench"))
                       : box);
    }
    QCOMPARE(env.ui.messages(), texts);
    if (calls.contains(QLatin1String("ResetReception")))
        QCOMPARE(env.count("COSTSRECEIVED"), 0); // nothing of a refused reply is kept
    if (queued.isEmpty()) {
        QCOMPARE(host.queued, QStringList());
    } else {
        QCOMPARE(host.queued.size(), 1);
        // Matching "<" + root + " " stops a longer root with the same start, such as "<datasets",
        // from passing.
        QVERIFY2(host.queued.first().startsWith(QLatin1Char('<') + queued + QLatin1Char(' ')),
                 qPrintable(host.queued.first()));
    }
}

// The user box may have changed since the login went: the refusal is about
// the user who logged in.
void TestServerMessages::refusalNamesTheUserWhoLoggedIn()
{
    TestEnv env;
    loadStudy(env);
    FakeHost host;
    // Only the user box changes; loginUser stays "bench", and the expected text must use that.
    host.userBox = QStringLiteral("typed later");
    ServerResponse(QStringLiteral("<feedback type=\"login\">1048</feedback>"), host);
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1048}).replaceInStrings("%1", "bench"));
    QCOMPARE(host.calls, QStringList{"CloseForm"});
}

// Each row is a valid reply and the table it writes to.
void TestServerMessages::replyTheDatabaseCannotWrite_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("table");
    QTest::newRow("assets") << "REQUEST"
                            << "<assets><as sr=\"18\">1</as></assets>"
                            << "NETWDISTRIB";
    QTest::newRow("costs") << "DATASET"
                           << "<costs><av sr=\"1\">0.5</av></costs>"
                           << "COSTSRECEIVED";
    QTest::newRow("country list") << "DATASET"
                                  << "<syncSet><country cn_iso_code=\"QQ\" cn_iso_ccy=\"QQD\"/></syncSet>"
                                  << "COUNTRY";
}

// A good reply that the database cannot write (here: a read-only file) is not
// an unreadable one: the message gives the database's reason, nothing is kept.
void TestServerMessages::replyTheDatabaseCannotWrite()
{
    QFETCH(QString, mode);
    QFETCH(QString, reply);
    QFETCH(QString, table);
    TestEnv env;
    loadStudy(env);
    // Row count before the reply, compared after it to show nothing was written.
    const int rows = env.count(table);
    FakeHost host;
    host.mode = mode;
    QVERIFY(env.exec("PRAGMA query_only = 1"));
    ServerResponse(reply, host);
    QVERIFY(env.exec("PRAGMA query_only = 0"));
    const QString reason = QStringLiteral("attempt to write a readonly database");
    // A write failure resets reception and does not close the form.
    QCOMPARE(host.calls, QStringList{"ResetReception"});
    // Message 1167 with the database's text in place of %1.
    const QString text = TestEnv::messageTexts({1167}).first();
    const QString shown = env.ui.messages().value(0);
    QCOMPARE(env.ui.messages().size(), 1);
    // Message 1167 is split at %1. The box must start with the text before it plus the database's
    // reason and end with the text after it, which leaves room for more of the driver's text
    // between them.
    QVERIFY2(shown.startsWith(text.left(text.indexOf("%1")) + reason) &&
                 shown.endsWith(text.mid(text.indexOf("%1") + 2)),
             qPrintable(shown));
    QCOMPARE(env.count(table), rows);
    // The last error-log entry's second field must carry the same database reason.
    QVERIFY2(env.errLogEntries().last().at(1).contains(reason), qPrintable(env.errLogEntries().last().at(1)));
}

void TestServerMessages::serverTextInTheLog_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("reply");  // "%1" stands for the server's text
    QTest::addColumn<QString>("logged"); // "%1" stands for what the log keeps of it
    QTest::addColumn<int>("length");     // of the server's text
    // 300000 characters, well past the 65536 the log keeps, so the truncated form is checked.
    const int huge = 300000;
    const struct {
        const char* name;
        const char* mode;
        const char* reply;
        const char* logged;
        // Defaults to true. Only the country case sets it false.
        bool shortRefused = true; // a short text is refused too
    } cases[] = {
        {"login reply", "DATASET", "<feedback type=\"login\">%1</feedback>",
         "The login reply %1 is not a message number."},
        {"asset reply", "REQUEST", "<feedback type=\"asset\">%1</feedback>",
         "The asset reply %1 is not a message number."},
        {"asset value", "REQUEST", "<assets><as sr=\"18\">%1</as></assets>", "an asset that is not a number: %1"},
        {"price value", "DATASET", "<costs><av sr=\"1\">%1</av></costs>", "a price that is not a number: %1"},
        {"element attribute", "REQUEST", "<assets><as sr=\"%1\">1</as></assets>", "an asset of element %1"},
        {"service attribute", "DATASET", "<costs><av sr=\"%1\">1</av></costs>", "a price of service %1"},
        // A short code of letters is a country's.
        {"country attribute", "DATASET", "<syncSet><country cn_iso_code=\"%1\" cn_iso_ccy=\"QQD\"/></syncSet>",
         "a country %1 of currency \"QQD\"", false},
    };
    for (const auto& c : cases) {
        QTest::addRow("%s, %d characters", c.name, huge) << c.mode << c.reply << c.logged << huge;
        // The country case gets no short row, since a short letter code is taken as a country's
        // and the reply is not refused.
        if (c.shortRefused)
            QTest::addRow("%s, short", c.name) << c.mode << c.reply << c.logged << 7;
    }
}

// What the server sends, however long, reaches the log as its bytes do: the
// first 64 KiB and its whole size; a short text whole.
void TestServerMessages::serverTextInTheLog()
{
    QFETCH(QString, mode);
    QFETCH(QString, reply);
    QFETCH(QString, logged);
    QFETCH(int, length);
    TestEnv env;
    loadStudy(env);
    FakeHost host;
    host.mode = mode;
    // Letters a number never holds: no row reads it as a number.
    QString text;
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(char('a' + i % 26));
    // The text replaces %1 in the row's reply template, in a value or an attribute depending on
    // the row.
    ServerResponse(reply.arg(text), host);
    QCOMPARE(host.calls, QStringList{"ResetReception"});
    // Whatever the text's length, the reply is unreadable and shows message 1036 once.
    QCOMPARE(env.ui.messages(), TestEnv::messageTexts({1036}));
    const QList<QStringList> entries = env.errLogEntries();
    QCOMPARE(entries.size(), 1);
    // A 300000-character text is logged as its first 65536 characters in quotes, followed by "(the
    // first 65536 of 300000 characters)". A 7-character text is logged whole, in quotes.
    const QString kept =
        length > 65536 ? QStringLiteral("\"%1\" (the first 65536 of %2 characters)").arg(text.left(65536)).arg(length)
                       : QStringLiteral("\"%1\"").arg(text);
    const QString desc = entries.first().at(1);
    // On failure only the first 200 and last 100 characters of the entry are printed, keeping the
    // output readable for huge texts.
    QVERIFY2(desc == logged.arg(kept), qPrintable(desc.left(200) + QStringLiteral("...") + desc.right(100)));
}

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestServerMessages)
#include "tst_servermessages.moc"
