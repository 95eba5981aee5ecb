// The session exchange file line by line: the tag table against the schema,
// numbers and times as the file writes them, the record reader with its old
// layouts and its refusals, and the header.

#include "TestEnv.h"

#include "cp1252.h"
#include "qorDatabase.h"
#include "qorExportFormat.h"

#include <QSqlQuery>

#include <QtTest>

using namespace qorExport;

namespace {

// A parsed line as one text: "tag|v1|v2|..." with texts quoted and NULL.
QString render(const ParsedLine& p)
{
    QStringList parts{QString::number(p.tag)};
    for (const FileValue& v : p.values) {
        switch (v.type) {
        case FileValue::Null:
            parts << QStringLiteral("NULL");
            break;
        case FileValue::Number:
            parts << QString::number(v.number, 'g', 15);
            break;
        case FileValue::Text:
            parts << QLatin1Char('<') + v.text + QLatin1Char('>');
            break;
        }
    }
    return parts.join(QLatin1Char('|'));
}

QString parse(const QString& line, QString* reason = nullptr)
{
    ParsedLine p;
    LineError err;
    if (!ParseRecordLine(line, p, err)) {
        if (reason)
            *reason = DescribeError(err);
        return QStringLiteral("refused");
    }
    return render(p);
}

QString repeat(const QString& value, int n)
{
    QStringList parts;
    for (int i = 0; i < n; ++i)
        parts << value;
    return parts.join(QLatin1Char(','));
}

} // namespace

class TestExchangeFile : public QObject {
    Q_OBJECT
private slots:
    void tagsMatchTheSchema();
    void insertStatementsPrepare();
    void numberText_data();
    void numberText();
    void readNumber_data();
    void readNumber();
    void times_data();
    void times();
    void readTime_data();
    void readTime();
    void everyTagReads_data();
    void everyTagReads();
    void oldLayouts_data();
    void oldLayouts();
    void badLines_data();
    void badLines();
    void trafficServices_data();
    void trafficServices();
    void textsSurvive_data();
    void textsSurvive();
    void writerRefuses_data();
    void writerRefuses();
    void createInsert();
    void header_data();
    void header();
};

void TestExchangeFile::tagsMatchTheSchema()
{
    // TestEnv supplies the database whose tables the tag table is checked against, and it must
    // stay alive while env.columns and env.scalar are queried.
    TestEnv env;
    // What the file does not carry: the keys the database gives, the owner
    // and the timestamp of the session, and derived columns.
    const QStringList notCarried{"SE_ID", "SE_TIMESTAMP", "SE_UID", "CM_INEFCOMP", "IPE_ID", "SP_IntUrbInDeficit"};
    // The tag table holds exactly kTagCount entries, and entry n must be spelled "XXQOR" plus n in
    // two digits, so tag 7 is "XXQOR07" and tag 0 is "XXQOR00".
    QCOMPARE(FileTables().size(), size_t(kTagCount));
    for (int tag = 0; tag < kTagCount; ++tag) {
        const FileTable& t = FileTables()[size_t(tag)];
        QCOMPARE(QString::fromLatin1(t.tag), QStringLiteral("XXQOR%1").arg(tag, 2, 10, QLatin1Char('0')));
        // TagIndex must map each spelling back to its own position, so the table and the lookup
        // cannot drift apart.
        QCOMPARE(TagIndex(QLatin1String(t.tag)), tag);
        QStringList schema;
        // Builds the schema's column list without the columns the file leaves out and without the
        // table's session column, upper-cased so that a difference in case alone does not fail the
        // comparison.
        for (const QString& c : env.columns(QLatin1String(t.table)))
            if (!notCarried.contains(c, Qt::CaseInsensitive) &&
                c.compare(QLatin1String(t.sessionColumn), Qt::CaseInsensitive) != 0)
                schema << c.toUpper();
        QStringList file;
        for (const FileColumn& c : t.columns) {
            file << QString::fromLatin1(c.name).toUpper();
            const QString type = env.scalar("SELECT type FROM pragma_table_info(?) WHERE name = ?",
                                            {QLatin1String(t.table), QLatin1String(c.name)})
                                     .toString();
            // Quoted columns are the text columns; every other is a number.
            QCOMPARE(type == QLatin1String("TEXT"), c.kind == ColumnKind::Text);
        }
        // Compared as ordered lists, so the file's columns must follow the schema's order and not
        // merely name the same set.
        QVERIFY2(schema == file, qPrintable(QStringLiteral("%1: schema %2, file %3")
                                                .arg(QLatin1String(t.table), schema.join(','), file.join(','))));
        // The session column is left out of the comparison above but must still exist, since every
        // insert fills it.
        QVERIFY(env.columns(QLatin1String(t.table)).contains(QLatin1String(t.sessionColumn), Qt::CaseInsensitive));
    }
    // One past the last tag is unknown, and a lower-case spelling is unknown too: TagIndex matches
    // case-sensitively.
    QCOMPARE(TagIndex(u"XXQOR18"), -1);
    QCOMPARE(TagIndex(u"xxqor07"), -1);
}

void TestExchangeFile::insertStatementsPrepare()
{
    TestEnv env;
    // The session column comes first as its own placeholder, then the file's values in column
    // order, one placeholder each.
    QCOMPARE(InsertSql(7), QStringLiteral("INSERT INTO NETWDISTRIB (ND_SESID,ND_ELEMENTID,ND_PERC) VALUES (?,?,?)"));
    // For tag 0 the statement also opens with SE_TIMESTAMP, a column the file does not carry; only
    // the prefix is checked.
    QVERIFY(InsertSql(0).startsWith(QStringLiteral("INSERT INTO T_SESSION (SE_TIMESTAMP,SE_NAME,SE_STATUS,SE_YEAR,"
                                                   "SE_OPNAME,SE_COUNTRYID,SE_GCC,SE_TRAFFIC,SE_REPART,SE_ACCOUNTANCY,"
                                                   "SE_PERCURB,SE_PERCNATOUT,SE_VALIDUC,SE_PERCPROVINCE,SE_PERCDBLTRAN,"
                                                   "SE_NORMINT,SE_NORMNAT,SE_IsGSM) VALUES (")));
    // Every statement must prepare against the shared database, which fails on any column or table
    // name the schema lacks.
    for (int tag = 0; tag < kTagCount; ++tag) {
        QSqlQuery q(qorDatabase::Shared());
        QVERIFY2(q.prepare(InsertSql(tag)), qPrintable(InsertSql(tag)));
    }
}

// decimals is the count of places NumberText rounds to; anything smaller rounds away, as 4e-13 at
// 12 places gives "0", and negative zero prints without its sign.
void TestExchangeFile::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 2003.0 << 12 << "2003";
    QTest::newRow("decimal") << 25.5 << 12 << "25.5";
    QTest::newRow("negative") << -2.5 << 12 << "-2.5";
    QTest::newRow("negative zero") << -0.0 << 12 << "0";
    QTest::newRow("1E-05") << 0.00001 << 12 << "1E-05";
    QTest::newRow("0.0001") << 0.0001 << 12 << "0.0001";
    QTest::newRow("1.5E-07") << 1.5e-7 << 12 << "1.5E-07";
    QTest::newRow("1E+15") << 1e15 << 12 << "1E+15";
    QTest::newRow("15 digits") << 123456789012345.0 << 12 << "123456789012345";
    // 0.1 + 0.2 is not exactly 0.3 in binary; rounding to 12 places removes the excess, so the
    // text is "0.3".
    QTest::newRow("binary noise") << 0.1 + 0.2 << 12 << "0.3";
    QTest::newRow("third") << 1.0 / 3.0 << 12 << "0.333333333333";
    QTest::newRow("below 12 places") << 4e-13 << 12 << "0";
    // At most 15 significant digits are written: 1234567.1234567891 becomes "1234567.12345679"
    // even though 12 places were allowed.
    QTest::newRow("16 digits") << 1234567.1234567891 << 12 << "1234567.12345679";
    QTest::newRow("8 places") << 0.123456785 << 8 << "0.12345678";
    QTest::newRow("4 places") << 2.00005 << 4 << "2";
    QTest::newRow("large") << -3.5e20 << 12 << "-3.5E+20";
    // NaN and infinity have no text at all, which is what writerRefuses relies on when it feeds an
    // infinite number to the writer.
    QTest::newRow("nan") << qQNaN() << 12 << "";
    QTest::newRow("infinite") << qInf() << 12 << "";
}

void TestExchangeFile::numberText()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(QString::fromLatin1(NumberText(value, decimals)), text);
    // Every text NumberText writes must be accepted by ReadNumber; only acceptance is checked,
    // since rounding means the value read back can differ from the one written.
    if (!text.isEmpty()) {
        double back = 0;
        QVERIFY(ReadNumber(text.toLatin1(), back));
    }
}

// The rows accept an optional sign, digits with at most one point and at least one digit, and an
// optional exponent that has digits; hex, words, blanks, a comma and the names of NaN and infinity
// are refused.
void TestExchangeFile::readNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("whole") << "12" << true << 12.0;
    QTest::newRow("signs") << "-2.5" << true << -2.5;
    QTest::newRow("plus") << "+3" << true << 3.0;
    QTest::newRow("no int part") << ".5" << true << 0.5;
    QTest::newRow("no fraction") << "5." << true << 5.0;
    QTest::newRow("exponent") << "1E-05" << true << 1e-5;
    QTest::newRow("small e") << "1.5e+15" << true << 1.5e15;
    // A result too small for a double reads as 0 and is accepted, while a result too large, as in
    // "1E999", is refused.
    QTest::newRow("underflow") << "1E-999" << true << 0.0;
    QTest::newRow("word") << "abc" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("comma") << "1,5" << false << 0.0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
    QTest::newRow("double sign") << "--1" << false << 0.0;
    QTest::newRow("hex") << "0x10" << false << 0.0;
    QTest::newRow("nan") << "NaN" << false << 0.0;
    QTest::newRow("inf") << "INF" << false << 0.0;
    QTest::newRow("infinity") << "-Infinity" << false << 0.0;
    QTest::newRow("overflow") << "1E999" << false << 0.0;
    QTest::newRow("bare exponent") << "1E" << false << 0.0;
    QTest::newRow("sign only") << "-" << false << 0.0;
    QTest::newRow("point only") << "." << false << 0.0;
    QTest::newRow("blank inside") << "1 2" << false << 0.0;
}

void TestExchangeFile::readNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    // v starts at -1 so that a success that left it untouched would fail the comparison below.
    double v = -1;
    QCOMPARE(ReadNumber(text.toLatin1(), v), ok);
    if (ok)
        QCOMPARE(v, value);
}

// A time is a fraction of a day, seconds divided by 86400; whole days add a date counted from day
// 0 at 1899-12-30, so 1.5 is one day and a half, 1899-12-31 12:00:00, and under one day prints the
// time alone.
void TestExchangeFile::times_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<QString>("text");
    QTest::newRow("midnight") << 0.0 << "00:00:00";
    QTest::newRow("call") << 205.0 / 86400.0 << "00:03:25";
    QTest::newRow("evening") << (23 * 3600 + 59 * 60 + 59) / 86400.0 << "23:59:59";
    QTest::newRow("a day and a half") << 1.5 << "1899-12-31 12:00:00";
    // 38000 whole days after day 0 fall on 2004-01-14, and the quarter day adds 06:00:00.
    QTest::newRow("years on") << 38000.25 << "2004-01-14 06:00:00";
    // A negative fraction, like NaN, has no text.
    QTest::newRow("negative") << -0.1 << "";
    QTest::newRow("nan") << qQNaN() << "";
}

void TestExchangeFile::times()
{
    QFETCH(double, fraction);
    QFETCH(QString, text);
    QCOMPARE(TimeText(fraction), text);
    // The round trip must give back the very same double, so TimeText must not lose the seconds of
    // these values.
    if (!text.isEmpty()) {
        const std::optional<double> back = ReadTime(text);
        QVERIFY(back.has_value());
        QCOMPARE(*back, fraction);
    }
}

void TestExchangeFile::readTime_data()
{
    QTest::addColumn<QString>("text");
    // days is the count of whole days before the time, so the expected fraction is days plus
    // seconds over 86400.
    QTest::addColumn<int>("seconds"); // -1: refused
    QTest::addColumn<int>("days");
    QTest::newRow("h:mm:ss") << "0:03:25" << 205 << 0;
    QTest::newRow("hh:mm:ss") << "13:00:01" << 46801 << 0;
    // With AM or PM, 12 AM is hour 0 and 12 PM hour 12: "12:03:25 AM" is 205 seconds and "1:00:00
    // PM" is 13 * 3600 = 46800.
    QTest::newRow("AM") << "12:03:25 AM" << 205 << 0;
    QTest::newRow("PM") << "1:00:00 PM" << 46800 << 0;
    QTest::newRow("noon") << "12:00:00 pm" << 43200 << 0;
    // The date counts from the same day 0 as TimeText: 1899-12-31 is day 1 and 1900-01-01 day 2,
    // and a date alone is midnight.
    QTest::newRow("with date") << "1899-12-31 01:00:00" << 3600 << 1;
    QTest::newRow("date alone") << "1900-01-01" << 0 << 2;
    QTest::newRow("blanks") << " 00:00:10 " << 10 << 0;
    // Hours run 0 to 23 without AM or PM and 1 to 12 with them, minutes stay below 60, seconds
    // need two digits, and a time needs all three parts.
    QTest::newRow("24 hours") << "24:00:00" << -1 << 0;
    QTest::newRow("minutes") << "1:60:00" << -1 << 0;
    QTest::newRow("13 PM") << "13:00:00 PM" << -1 << 0;
    QTest::newRow("0 AM") << "0:10:00 AM" << -1 << 0;
    QTest::newRow("word") << "abc" << -1 << 0;
    QTest::newRow("two parts") << "03:25" << -1 << 0;
    QTest::newRow("short seconds") << "0:03:5" << -1 << 0;
    // One day before day 0, so no fraction below zero can be read.
    QTest::newRow("before the epoch") << "1899-12-29 00:00:00" << -1 << 0;
    // A date that is not in the calendar is refused rather than rolled into March.
    QTest::newRow("bad date") << "2004-02-30 00:00:00" << -1 << 0;
    QTest::newRow("number") << "0.5" << -1 << 0;
}

void TestExchangeFile::readTime()
{
    QFETCH(QString, text);
    QFETCH(int, seconds);
    QFETCH(int, days);
    const std::optional<double> v = ReadTime(text);
    if (seconds < 0) {
        QVERIFY(!v.has_value());
        return;
    }
    QVERIFY(v.has_value());
    // days is widened to 64 bits before it is multiplied by 86400, then divided as a double the
    // way ReadTime must compute it.
    QCOMPARE(*v, double(qint64(days) * 86400 + seconds) / 86400.0);
}

void TestExchangeFile::everyTagReads_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("parsed");
    // The session tag is followed directly by "XXDATENOW" instead of a comma; a doubled quote
    // inside a text reads as one quote, so 'Op''s' gives Op's.
    QTest::newRow("00") << "XXQOR00XXDATENOW,'Study A',2,2003,'Op''s',12,1.2345,1,0,2,50,40,0,30,20,1,1,0)"
                        << "0|<Study A>|2|2003|<Op's>|12|1.2345|1|0|2|50|40|0|30|20|1|1|0";
    QTest::newRow("01") << "XXQOR01,1,2," + repeat("1.5", 12) + ")"
                        << "1|1|2|" + repeat("1.5", 12).replace(',', '|');
    QTest::newRow("02") << "XXQOR02,2,16," + repeat("NULL", 10) + ")"
                        << "2|2|16|" + repeat("NULL", 10).replace(',', '|');
    QTest::newRow("03") << "XXQOR03," + repeat("7", 15) + ")"
                        << "3|" + repeat("7", 15).replace(',', '|');
    QTest::newRow("04") << "XXQOR04," + repeat("-1", 38) + ")"
                        << "4|" + repeat("-1", 38).replace(',', '|');
    // The rendered side is lower case because render prints with 'g', which writes 1e-05; the file
    // itself writes 1E-05.
    QTest::newRow("05") << "XXQOR05,3," + repeat("1E-05", 14) + ")"
                        << "5|3|" + repeat("1e-05", 14).replace(',', '|');
    QTest::newRow("06") << "XXQOR06,4,0.5,0.25,0.1,1E+15)"
                        << "6|4|0.5|0.25|0.1|1e+15";
    QTest::newRow("07") << "XXQOR07,3,25.5)"
                        << "7|3|25.5";
    QTest::newRow("08") << "XXQOR08,14,15057533)"
                        << "8|14|15057533";
    QTest::newRow("09") << "XXQOR09," + repeat("0", 10) + ")"
                        << "9|" + repeat("0", 10).replace(',', '|');
    // Commas and parentheses inside quotes belong to the text and split nothing.
    QTest::newRow("10") << "XXQOR10,'Op, (x)',1,2,3,4,5,6,3)"
                        << "10|<Op, (x)>|1|2|3|4|5|6|3";
    QTest::newRow("10 empty operator") << "XXQOR10,'',1,2,3,4,5,6,3)"
                                       << "10|<>|1|2|3|4|5|6|3";
    QTest::newRow("11") << "XXQOR11,2,1000000,0.05,0.12,50,2,0)"
                        << "11|2|1000000|0.05|0.12|50|2|0";
    QTest::newRow("12") << "XXQOR12,1,0.079,0.05)"
                        << "12|1|0.079|0.05";
    QTest::newRow("13") << "XXQOR13," + repeat("2", 19) + ")"
                        << "13|" + repeat("2", 19).replace(',', '|');
    QTest::newRow("14") << "XXQOR14," + repeat("3", 11) + ")"
                        << "14|" + repeat("3", 11).replace(',', '|');
    // Tag 15's TT_TIME column is quoted in the file but read with ReadTime into a day fraction:
    // '00:03:25' becomes 205 / 86400, while accented and euro texts pass through as text.
    QTest::newRow("15") << "XXQOR15,4,'Genève',30,'Zürich','€ city','00:03:25',1,0,0)"
                        << "15|4|<Genève>|30|<Zürich>|<€ city>|" + QString::number(205.0 / 86400.0, 'g', 15) + "|1|0|0";
    // An empty quoted time becomes NULL, while the empty quoted text columns of the same line stay
    // empty texts.
    QTest::newRow("15 no time") << "XXQOR15,4,'',30,'','','',1,0,0)"
                                << "15|4|<>|30|<>|<>|NULL|1|0|0";
    QTest::newRow("16") << "XXQOR16,0,1,420000000,470400000)"
                        << "16|0|1|420000000|470400000";
    QTest::newRow("17") << "XXQOR17,21,0.05945153)"
                        << "17|21|0.05945153";
    // Blanks around values and after the closing ")", and a trailing CR, are ignored.
    QTest::newRow("blanks and CR") << "XXQOR07, 3 ,  25.5 )  \r"
                                   << "7|3|25.5";
    // The NULL word is recognised in any case.
    QTest::newRow("null any case") << "XXQOR07,3,null)"
                                   << "7|3|NULL";
}

void TestExchangeFile::everyTagReads()
{
    QFETCH(QString, line);
    QFETCH(QString, parsed);
    QString reason;
    // The reason is filled only on refusal; a wrong result shows up as "refused" in the
    // comparison.
    QCOMPARE(parse(line, &reason), parsed);
}

// Lines in an older, shorter layout are accepted and padded with defaults up to the current column
// count.
void TestExchangeFile::oldLayouts_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("parsed");
    // A 16-value session line is the layout before SE_IsGSM, which is then filled with 0.
    QTest::newRow("session without SE_IsGSM")
        << "XXQOR00XXDATENOW,'Study A',2,2003,'Op''s',12,1.2345,1,0,2,50,40,0,30,20,1,1)"
        << "0|<Study A>|2|2003|<Op's>|12|1.2345|1|0|2|50|40|0|30|20|1|1|0";
    QTest::newRow("old session, comma in the operator")
        << "XXQOR00XXDATENOW,'Study, A',2,2003,'Op, Inc',12,1,1,0,2,50,40,0,30,20,1,1)"
        << "0|<Study, A>|2|2003|<Op, Inc>|12|1|1|0|2|50|40|0|30|20|1|1|0";
    // Fourteen cogeneration values are the older layout; the fifteenth is filled with 0.
    QTest::newRow("cogen without intangibles") << "XXQOR03," + repeat("7", 14) + ")"
                                               << "3|" + repeat("7", 14).replace(',', '|') + "|0";
    // Tag 4 accepts 30, 37 or 38 values: 30 gets six zeros and a 1 appended, 37 gets a 1, and any
    // count in between is refused.
    QTest::newRow("cost evaluation of 30") << "XXQOR04," + repeat("5", 30) + ")"
                                           << "4|" + repeat("5", 30).replace(',', '|') + "|0|0|0|0|0|0|0|1";
    QTest::newRow("cost evaluation of 37") << "XXQOR04," + repeat("5", 37) + ")"
                                           << "4|" + repeat("5", 37).replace(',', '|') + "|1";
    QTest::newRow("cost evaluation of 38") << "XXQOR04," + repeat("5", 38) + ")"
                                           << "4|" + repeat("5", 38).replace(',', '|');
    QTest::newRow("cost evaluation of 31") << "XXQOR04," + repeat("5", 31) + ")"
                                           << "refused";
    QTest::newRow("cost evaluation of 36") << "XXQOR04," + repeat("5", 36) + ")"
                                           << "refused";
    // Fifteen session values match no layout.
    QTest::newRow("session of 15 values") << "XXQOR00XXDATENOW,'A',2,2003,'B',12,1,1,0,2,50,40,0,30,20,1)"
                                          << "refused";
    QTest::newRow("cogen of 13") << "XXQOR03," + repeat("7", 13) + ")"
                                 << "refused";
    // Tag 15 has no shorter layout, so a line missing its last value is refused, not padded.
    QTest::newRow("tickets are never completed") << "XXQOR15,4,'a',30,'b','c','00:00:01',1,0)"
                                                 << "refused";
}

void TestExchangeFile::oldLayouts()
{
    QFETCH(QString, line);
    QFETCH(QString, parsed);
    QCOMPARE(parse(line), parsed);
}

void TestExchangeFile::badLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("reason");
    // Each reason is only part of DescribeError's text; badLines checks that it is contained.
    QTest::newRow("unknown tag") << "XXQOR18,1,2)"
                                 << "unknown tag \"XXQOR18\"";
    // A one-digit tag is read as an unknown tag, not as a line without a tag.
    QTest::newRow("short tag") << "XXQOR7,,3,25.5)"
                               << "unknown tag";
    // A line counts as having a tag only when it starts with "XXQOR" in capitals; anything else
    // gets this message.
    QTest::newRow("lower case") << "xxqor07,3,25.5)"
                                << "does not begin with a record tag";
    QTest::newRow("other prefix") << "YYQOR07,3,25.5)"
                                  << "does not begin with a record tag";
    QTest::newRow("no tag") << "3,25.5)"
                            << "does not begin with a record tag";
    QTest::newRow("empty") << ""
                           << "does not begin with a record tag";
    // Counts name the table and the number of values it carries without its session column, so
    // NETWDISTRIB has 2.
    QTest::newRow("no values") << "XXQOR07)"
                               << "0 values where NETWDISTRIB has 2";
    QTest::newRow("too many") << "XXQOR07,3,25.5,1)"
                              << "3 values where NETWDISTRIB has 2";
    QTest::newRow("too few") << "XXQOR12,1,2)"
                             << "2 values where TARIFF has 3";
    // Tag 0 requires "XXDATENOW" right after the tag.
    QTest::newRow("no XXDATENOW") << "XXQOR00,'A',2)"
                                  << "lacks \"XXDATENOW\"";
    QTest::newRow("unterminated quote") << "XXQOR10,'Op,1,2,3,4,5,6,3)"
                                        << "value 1: a text without its closing quote";
    QTest::newRow("missing )") << "XXQOR07,3,25.5"
                               << "without its closing \")\"";
    QTest::newRow("junk after )") << "XXQOR07,3,25.5) x"
                                  << "text after the closing \")\"";
    // Reading stops at the first ")", so a second record on the same line is leftover text.
    QTest::newRow("two lines in one") << "XXQOR07,3,25.5)XXQOR07,4,1)"
                                      << "text after the closing";
    // Values are numbered from 1 after the tag, and the message gives the column name and the raw
    // text, quotes included.
    QTest::newRow("text in a number") << "XXQOR07,'3',25.5)"
                                      << "value 1 (ND_ELEMENTID) \"'3'\": a quoted text where a number belongs";
    QTest::newRow("bare word") << "XXQOR07,3,abc)"
                               << "value 2 (ND_PERC) \"abc\": not a number";
    QTest::newRow("bare word in a text") << "XXQOR10,Op,1,2,3,4,5,6,3)"
                                         << "value 1 (IPE_OPER) \"Op\": a text must be quoted";
    // A decimal comma splits one value into two, so it surfaces as a count error.
    QTest::newRow("decimal comma") << "XXQOR07,3,1,5)"
                                   << "3 values where NETWDISTRIB has 2";
    QTest::newRow("1.2.3") << "XXQOR07,3,1.2.3)"
                           << "\"1.2.3\": not a number";
    QTest::newRow("--1") << "XXQOR07,3,--1)"
                         << "not a number";
    QTest::newRow("hex") << "XXQOR07,3,0x10)"
                         << "not a number";
    QTest::newRow("NaN") << "XXQOR07,3,NaN)"
                         << "not a number";
    QTest::newRow("INF") << "XXQOR07,3,INF)"
                         << "not a number";
    QTest::newRow("1E999") << "XXQOR07,3,1E999)"
                           << "not a number";
    QTest::newRow("empty value") << "XXQOR07,,25.5)"
                                 << "value 1: an empty value";
    // A blank inside a value ends it, and the reader then wants a separator.
    QTest::newRow("blank inside a value") << "XXQOR07,3,2 5)"
                                          << "\",\" or \")\" expected";
    // The time is checked while the line is read, not afterwards.
    QTest::newRow("bad time") << "XXQOR15,4,'a',30,'b','c','25:00:00',1,0,0)"
                              << "value 6 (TT_TIME) \"'25:00:00'\": not a time";
    QTest::newRow("bare time") << "XXQOR15,4,'a',30,'b','c',0.5,1,0,0)"
                               << "a time must be quoted";
    QTest::newRow("session value place") << "XXQOR00XXDATENOW,'A',x,2003,'B',12,1,1,0,2,50,40,0,30,20,1,1,0)"
                                         << "value 3 (SE_STATUS) \"x\": not a number";
    // A character with no byte in the file's code page cannot be in a line.
    QTest::newRow("outside the code page")
        << QString::fromUtf8("XXQOR10,'Ω',1,2,3,4,5,6,3)") << "is not of the file's code page";
    // A value in parentheses is not read as a value; the line is refused with a message about what
    // was expected.
    QTest::newRow("injection") << "XXQOR07,3,(SELECT U_PASSWD FROM USERS))"
                               << "expected";
}

void TestExchangeFile::badLines()
{
    QFETCH(QString, line);
    QFETCH(QString, reason);
    QString got;
    // Every row must be refused, and the reason only has to be part of the message.
    QCOMPARE(parse(line, &got), QStringLiteral("refused"));
    QVERIFY2(got.contains(reason), qPrintable(got));
}

void TestExchangeFile::trafficServices_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("reason"); // empty: the row is taken
    // TV_SERVID must be a whole number from 1 to 16; TT_SERVID also allows 0 for a pair with no
    // service yet.
    QTest::newRow("traffic of service 1") << "XXQOR16,1,1,420,0)" << QString();
    QTest::newRow("traffic of service 16") << "XXQOR16,0,16,420,0)" << QString();
    QTest::newRow("traffic of service 17") << "XXQOR16,1,17,420,0)"
                                           << "value 2 (TV_SERVID) \"17\": not a service of the traffic (1 to 16)";
    QTest::newRow("traffic of service 0") << "XXQOR16,1,0,420,0)"
                                          << "value 2 (TV_SERVID) \"0\": not a service";
    QTest::newRow("traffic of service 1.5") << "XXQOR16,1,1.5,420,0)"
                                            << "value 2 (TV_SERVID) \"1.5\": not a service";
    QTest::newRow("a pair not given a service") << "XXQOR15,4,'a',30,'b','c','00:01:00',0,0,0)" << QString();
    QTest::newRow("a pair of service 16") << "XXQOR15,4,'a',30,'b','c','00:01:00',16,1,0)" << QString();
    QTest::newRow("a pair of service 17")
        << "XXQOR15,4,'a',30,'b','c','00:01:00',17,1,0)"
        << "value 7 (TT_SERVID) \"17\": not a service of the traffic (1 to 16, or 0 for a pair not given one yet)";
    QTest::newRow("a pair of service -1") << "XXQOR15,4,'a',30,'b','c','00:01:00',-1,1,0)"
                                          << "value 7 (TT_SERVID) \"-1\"";
    // Other tables' services are not the traffic's.
    QTest::newRow("unit cost of service 21") << "XXQOR17,21,0.5)" << QString();
}

// The traffic's rows name a service of the traffic: a row of another one
// would be left out of the traffic matrix without a word.
void TestExchangeFile::trafficServices()
{
    QFETCH(QString, line);
    QFETCH(QString, reason);
    ParsedLine row;
    LineError err;
    // Every row here parses; the service ids are judged only by CheckRowValues, which runs after
    // ParseRecordLine on the parsed row.
    QVERIFY(ParseRecordLine(line, row, err));
    const bool taken = CheckRowValues(row, err);
    // A row is taken exactly when no reason is expected, and a refusal's message must start with
    // the expected reason.
    QCOMPARE(taken, reason.isEmpty());
    if (!taken)
        QVERIFY2(DescribeError(err).startsWith(reason), qPrintable(DescribeError(err)));
}

void TestExchangeFile::textsSurvive_data()
{
    // Each text, with separators, quotes, tag and placeholder look-alikes, the NULL word, accents,
    // blanks or nothing at all, must come back unchanged from the writer through the reader.
    QTest::addColumn<QString>("text");
    QTest::newRow("comma") << "a, b";
    QTest::newRow("parenthesis") << "a) b";
    QTest::newRow("quotes") << "Op's ''x'' '";
    QTest::newRow("tag") << "XXQOR07,3,1)";
    QTest::newRow("session id") << "XXSESSID";
    QTest::newRow("date now") << "XXDATENOW";
    QTest::newRow("null") << "NULL";
    QTest::newRow("accents") << "Genève é";
    QTest::newRow("euro") << "€ 5";
    QTest::newRow("blanks") << "  two  blanks  ";
    QTest::newRow("empty") << "";
    QTest::newRow("undefined byte") << QString(QChar(0x81));
}

void TestExchangeFile::textsSurvive()
{
    QFETCH(QString, text);
    // Eight values fit tag 10's layout: one text, then seven numbers, as in row "10" of
    // everyTagReads.
    const QList<FileValue> values{FileValue::str(text), FileValue::num(1), FileValue::num(2), FileValue::num(3),
                                  FileValue::num(4),    FileValue::num(5), FileValue::num(6), FileValue::num(3)};
    LineError err;
    // RecordLine returns empty bytes when it refuses and fills err.
    const QByteArray line = RecordLine(10, values, err);
    QVERIFY2(!line.isEmpty(), qPrintable(DescribeError(err)));
    ParsedLine p;
    QVERIFY2(ParseRecordLine(QByteArrayView(line), p, err), qPrintable(DescribeError(err)));
    QCOMPARE(p.tag, 10);
    // The lists compare kind as well as content, so "NULL" must stay a text and "" an empty text
    // rather than NULL.
    QCOMPARE(p.values, values);

    // The same in the session line, old layout included.
    QList<FileValue> session{FileValue::str(text), FileValue::num(2), FileValue::num(2003), FileValue::str(text)};
    for (int i = 0; i < 13; ++i)
        session << FileValue::num(i);
    const QByteArray sessionLine = RecordLine(0, session, err);
    // err is not checked after RecordLine; a refused line would fail this parse.
    QVERIFY(ParseRecordLine(QByteArrayView(sessionLine), p, err));
    QCOMPARE(p.values, session);
}

void TestExchangeFile::writerRefuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    QTest::newRow("CR") << "a\rb"
                        << "value 1 (IPE_OPER): the text \"a b\" holds a line break";
    QTest::newRow("LF") << "a\nb"
                        << "holds a line break";
    QTest::newRow("outside the code page") << QString::fromUtf8("Ωmega") << "holds the character \"Ω\"";
}

void TestExchangeFile::writerRefuses()
{
    QFETCH(QString, text);
    QFETCH(QString, reason);
    const QList<FileValue> values{FileValue::str(text), FileValue::num(1), FileValue::num(2), FileValue::num(3),
                                  FileValue::num(4),    FileValue::num(5), FileValue::num(6), FileValue::num(3)};
    LineError err;
    // out starts with other bytes to show that a refused record leaves the buffer exactly as it
    // was.
    QByteArray out("kept");
    QVERIFY(!AppendRecordLine(out, 10, values, err));
    QCOMPARE(out, QByteArray("kept"));
    QVERIFY2(DescribeError(err).contains(reason), qPrintable(DescribeError(err)));

    // A number where a text belongs, a wrong count, an infinite number.
    QVERIFY(!AppendRecordLine(out, 7, QList<FileValue>{FileValue::num(1)}, err));
    // Two values is the right count for tag 7, but an infinite ND_PERC has no text and is refused
    // by name.
    QVERIFY(!AppendRecordLine(out, 7, QList<FileValue>{FileValue::num(1), FileValue::num(qInf())}, err));
    QVERIFY(DescribeError(err).contains(QStringLiteral("ND_PERC")));
    QCOMPARE(out, QByteArray("kept"));
}

void TestExchangeFile::createInsert()
{
    TestEnv env;
    // The session id 42 is bound first, before the line's values, matching InsertSql's column
    // order.
    auto ins = CreateInsert(QStringLiteral("XXQOR07,3,25.5)"), 42, QStringLiteral("2024-01-01 10:00:00"));
    QVERIFY(ins.has_value());
    QCOMPARE(ins->sql, InsertSql(7));
    QCOMPARE(ins->binds, (QList<FileValue>{FileValue::num(42), FileValue::num(3), FileValue::num(25.5)}));
    // A 16-value session line gives 18 binds: the timestamp text in place of XXDATENOW, the 16
    // values, and SE_IsGSM padded with 0.
    ins = CreateInsert(QStringLiteral("XXQOR00XXDATENOW,'A',2,2003,'B',12,1,1,0,2,50,40,0,30,20,1,1)"), 42,
                       QStringLiteral("2024-01-01 10:00:00"));
    QVERIFY(ins.has_value());
    QCOMPARE(ins->binds.size(), 18);
    QCOMPARE(ins->binds.first(), FileValue::str(QStringLiteral("2024-01-01 10:00:00")));
    QCOMPARE(ins->binds.last(), FileValue::num(0));
    // An unknown tag gives no insert and writes one entry to the error log, whose third field
    // names the function.
    QVERIFY(!CreateInsert(QStringLiteral("XXQOR99,1)"), 42, QString()).has_value());
    const auto log = env.errLogEntries();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().at(2), QStringLiteral("qorExport.CreateInsert([string])"));
}

void TestExchangeFile::header_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // name|id|country|operator|year|rate, or the reason
    // A header is six "Key:value" lines in a fixed order.
    const QString good =
        "SessionName:Study A\r\nCountryID:12\r\nCountryName:Land\r\nOperator:Op's\r\nYear:2003\r\nFXRate:1.2345\r\n";
    QTest::newRow("good") << good << "Study A|12|Land|Op's|2003|1.2345";
    // Only the first colon separates key from value, so colons inside a value are kept.
    QTest::newRow("colon in the name") << QString(good).replace("Study A", "A:B") << "A:B|12|Land|Op's|2003|1.2345";
    // Blanks around a value are trimmed and blanks inside it kept.
    QTest::newRow("blanks kept inside") << QString(good).replace("Study A", " A  B ")
                                        << "A  B|12|Land|Op's|2003|1.2345";
    QTest::newRow("LF only") << QString(good).replace("\r\n", "\n") << "Study A|12|Land|Op's|2003|1.2345";
    // Texts that look like placeholders are texts like any other.
    QTest::newRow("percent signs") << QString(good).replace("Study A", "Plan %1 %2").replace("Op's", "50%5 %6")
                                   << "Plan %1 %2|12|Land|50%5 %6|2003|1.2345";
    QTest::newRow("empty") << ""
                           << "The file is empty.";
    // Cutting before "Operator" leaves the first three lines.
    QTest::newRow("short") << good.left(good.indexOf("Operator")) << "The file ends after 3 lines, within its header.";
    // Keys are checked by position, and the message names the line number and the key it expects
    // there.
    QTest::newRow("wrong key") << QString(good).replace("Year:", "Yr:") << "Line 5 is not the header line \"Year:\".";
    QTest::newRow("country id") << QString(good).replace("ID:12", "ID:x")
                                << "Line 2: the country id \"x\" is not a whole number.";
    QTest::newRow("rate") << QString(good).replace("1.2345", "1,2345")
                          << "Line 6: the exchange rate \"1,2345\" is not a number.";
}

void TestExchangeFile::header()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QByteArray bytes;
    // The test text is encoded to cp1252 bytes and split on LF; any CR stays on each line for
    // ParseHeader to drop, and a final LF leaves an empty last piece that is removed.
    QVERIFY(cp1252::Encode(text, bytes));
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    FileHeader h;
    qorErrors::Reason reason;
    if (ParseHeader(lines, h, reason)) {
        // Joins the six fields the way the expected column is written, the rate as its text rather
        // than a parsed number.
        const auto fields = [](const FileHeader& x) {
            return QStringList{x.sessionName,  QString::number(x.countryId), x.countryName,
                               x.operatorName, QString::number(x.year),      x.fxRateText}
                .join(QLatin1Char('|'));
        };
        QCOMPARE(fields(h), expected);
        // Written again, the header reads back the same, line for line.
        const QString written = HeaderText(h);
        // HeaderText ends each of its kHeaderLines lines with CRLF, so the text always ends in an
        // empty piece after the split.
        QCOMPARE(written.count(QStringLiteral("\r\n")), kHeaderLines);
        QByteArray again;
        QVERIFY(cp1252::Encode(written, again));
        QList<QByteArray> againLines = again.split('\n');
        againLines.removeLast();
        FileHeader h2;
        QVERIFY2(ParseHeader(againLines, h2, reason), qPrintable(reason.log));
        QCOMPARE(fields(h2), expected);
    } else {
        // A short value is quoted alike in the message and the log.
        QCOMPARE(reason.message, expected);
        QCOMPARE(reason.log, expected);
    }
}

// The test runs with no GUI application object; the moc include is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestExchangeFile)
#include "tst_exchangefile.moc"
