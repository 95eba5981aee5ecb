// The English texts the program ships: spelt right, one product name in its
// titles, and every corrected text listed in superseded.tsv, so that a
// database made by an earlier build can be given the corrected text.

#include "TestEnv.h"
#include "cConn.h"
#include "qorDatabase.h"
#include "qorReferenceData.h"
#include "qorUI.h"

#include <QDirIterator>
#include <QFile>
#include <QtTest>

namespace {

const QString kReference = QStringLiteral(":/data/reference");
const QString kHelp = QStringLiteral(":/data/help");

// Every shipped file of the reference data and the help pages, by path.
QMap<QString, QString> shippedFiles()
{
    QMap<QString, QString> out;
    for (const QString& root : {kReference, kHelp}) {
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                out.insert(path, QString::fromUtf8(f.readAll()));
        }
    }
    return out;
}

qorReferenceData::TsvFile superseded()
{
    qorReferenceData::TsvFile tsv;
    QFile f(kReference + QStringLiteral("/superseded.tsv"));
    if (!f.open(QIODevice::ReadOnly))
        return tsv;
    QString error;
    if (!qorReferenceData::ParseTsv(QStringLiteral("superseded.tsv"), QString::fromUtf8(f.readAll()), &tsv, &error))
        qWarning("%s", qPrintable(error));
    return tsv;
}

} // namespace

class TestShippedTexts : public QObject {
    Q_OBJECT
private slots:
    void wordsSpeltRight_data();
    void wordsSpeltRight();
    void oneProductNameInTitles();
    void correctedTextsAreListed();
    void correctedTextsReachAnEarlierDatabase();
};

void TestShippedTexts::wordsSpeltRight_data()
{
    QTest::addColumn<QString>("wrong");
    QTest::addColumn<QString>("right");
    QTest::newRow("Geographical") << "Geografical" << "Geographical";
    QTest::newRow("Percentage") << "Percetage" << "Percentage";
    QTest::newRow("Advertisement") << "Advertissement" << "Advertisement";
    QTest::newRow("Development") << "Developement" << "Development";
}

void TestShippedTexts::wordsSpeltRight()
{
    QFETCH(QString, wrong);
    QFETCH(QString, right);
    const QMap<QString, QString> files = shippedFiles();
    QVERIFY(files.size() > 10);
    bool rightSomewhere = false;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // The list of superseded texts holds the old spellings on purpose.
        if (it.key().endsWith(QLatin1String("/superseded.tsv")))
            continue;
        QVERIFY2(!it.value().contains(wrong, Qt::CaseInsensitive), qPrintable(it.key()));
        rightSomewhere = rightSomewhere || it.value().contains(right);
    }
    QVERIFY(rightSomewhere);
    // A new database holds the word as corrected.
    TestEnv env;
    QCOMPARE(env.count("TERM", QStringLiteral("TE_LANGID = 1 AND TE_TERM LIKE '%%1%'").arg(wrong)), 0);
    QVERIFY(env.count("TERM", QStringLiteral("TE_LANGID = 1 AND TE_TERM LIKE '%%1%'").arg(right)) > 0);
}

void TestShippedTexts::oneProductNameInTitles()
{
    QCOMPARE(qorUI::AppTitle(), QStringLiteral("TALVEN"));
    TestEnv env;
    QCOMPARE(env.count("TERM", "TE_TERM LIKE '%Price Wright%'"), 0);
    // The windows' titles that name the product name it one way.
    for (const char* gui : {"frmLogin", "frmCL", "frmCreateLogin", "frmModLogin", "frmCurTar", "frmGCC"}) {
        const QString title =
            env.scalar("SELECT TE_TERM FROM TERM WHERE TE_LANGID = 1 AND TE_GUI = ? AND TE_INDEX = 0", {gui})
                .toString();
        QVERIFY2(title.startsWith(QLatin1String("TALVEN - ")), qPrintable(title));
    }
}

void TestShippedTexts::correctedTextsAreListed()
{
    const qorReferenceData::TsvFile tsv = superseded();
    QCOMPARE(tsv.header, (QStringList{"gui", "index", "text"}));
    QVERIFY(!tsv.rows.isEmpty());
    TestEnv env;
    QStringList oldTexts;
    for (const QStringList& row : tsv.rows) {
        const QString gui = row.value(0);
        const int index = row.value(1).toInt();
        const QString old = qorReferenceData::Unescape(row.value(2));
        oldTexts << old;
        // Each row names a text shipped today, and today's text is another.
        const QVariant now = env.scalar("SELECT TE_TERM FROM TERM WHERE TE_LANGID = 1 AND TE_GUI = ? AND TE_INDEX = ?",
                                        {gui, index});
        QVERIFY2(now.isValid() && !now.isNull(), qPrintable(gui));
        QVERIFY2(now.toString() != old, qPrintable(gui));
    }
    // Every misspelling and every title of the old product name is there.
    for (const char* wrong : {"Geografical", "Percetage", "Advertissement", "Developement"}) {
        bool listed = false;
        for (const QString& old : oldTexts)
            listed = listed || old.contains(QLatin1String(wrong));
        QVERIFY2(listed, wrong);
    }
    for (const char* old : {"Price Wright - Login", "Price Wright - Change Language", "About Price Wright"})
        QVERIFY2(oldTexts.contains(QLatin1String(old)), old);
    // The Erlang form's percentages and the bad ticket line's message.
    for (const char* old : {"Int trf due to Cap", "Transit trf with Int orig", "Trf dest to National",
                            "The ticket file contains a line that cannot be read. The import has been cancelled; see "
                            "the log for details."})
        QVERIFY2(oldTexts.contains(QLatin1String(old)), old);
}

// A database that still holds the earlier texts, as the builds that shipped
// them left it, holds today's after the next start: every row of the list,
// each earlier text of a key in a start of its own.
void TestShippedTexts::correctedTextsReachAnEarlierDatabase()
{
    const qorReferenceData::TsvFile tsv = superseded();
    QVERIFY(!tsv.rows.isEmpty());
    // Round n gives each key its n-th earlier text.
    QList<QList<std::pair<QPair<QString, int>, QString>>> rounds;
    QMap<QPair<QString, int>, int> seen;
    for (const QStringList& row : tsv.rows) {
        const QPair<QString, int> key{row.value(0).toLower(), row.value(1).toInt()};
        const int n = seen[key]++;
        if (rounds.size() <= n)
            rounds.resize(n + 1);
        rounds[n].append({{row.value(0), key.second}, qorReferenceData::Unescape(row.value(2))});
    }
    TestEnv env;
    const QString now = QStringLiteral("SELECT TE_TERM FROM TERM WHERE TE_LANGID = 1 AND TE_GUI = ? AND TE_INDEX = ?");
    QMap<QPair<QString, int>, QString> shipped;
    for (const auto& round : rounds)
        for (const auto& [key, earlier] : round)
            shipped[key] = env.scalar(now, {key.first, key.second}).toString();
    for (const auto& round : rounds) {
        for (const auto& [key, earlier] : round) {
            QVERIFY(env.exec("UPDATE TERM SET TE_TERM = ? WHERE TE_LANGID = 1 AND TE_GUI = ? AND TE_INDEX = ?",
                             {earlier, key.first, key.second}));
            QCOMPARE(env.scalar(now, {key.first, key.second}).toString(), earlier);
        }
        QVERIFY(env.exec("UPDATE DBINFO SET DI_VALUE = 'an earlier build' WHERE DI_KEY = 'REFERENCE'"));
        gConn.EndConn();
        QVERIFY(!qorDatabase::IsOpen());
        QVERIFY(gConn.StartConn());
        for (const auto& [key, earlier] : round)
            QCOMPARE(env.scalar(now, {key.first, key.second}).toString(), shipped.value(key));
    }
    QCOMPARE(env.ui.messages(), QStringList());
}

QTEST_MAIN(TestShippedTexts)
#include "tst_shippedtexts.moc"
