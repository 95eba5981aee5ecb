// The English texts the program ships: spelt right, one product name in its
// titles, and every corrected text listed in superseded.tsv, so that a
// database made by an earlier build can be given the corrected text.

#include "TestEnv.h"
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
}

QTEST_MAIN(TestShippedTexts)
#include "tst_shippedtexts.moc"
