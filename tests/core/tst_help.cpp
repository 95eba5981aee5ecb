// The guide pages: where a page is looked for (the help folder of the
// settings, the pages built into the program, then English), the pages
// shipped for language 1, and a guide pane that follows their links.

#include "TestEnv.h"

#include "qorModule_help.h"
#include "qorSettings.h"
#include "qorTrans.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>

namespace {

// The pages the program names: the guide of each tab, the data-entry forms
// and the contents.
const QStringList kPages{"wbMain1", "wbMain2", "wbMain3", "wbMain4", "wbAA", "wbDISC", "wbGA",
                         "wbCD",    "wbERL",   "wbIPE",   "wbNI",    "wbTA", "wbTAN",  "PriceWright1"};

void writePage(const QString& file, const QString& text)
{
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("<html><head><title>%1</title></head><body><p>%1</p></body></html>").arg(text).toUtf8());
}

QString builtInText(const QString& page)
{
    QFile f(QStringLiteral(":/data/help/1/") + page);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString plainText(const QUrl& url)
{
    QTextBrowser b;
    b.setSource(url);
    return b.toPlainText();
}

// The settings' help folder and language of one test, put back afterwards.
struct HelpSettings {
    QString path = qorModule::gHelpPath;
    int lang = qorModule::gLangID;
    ~HelpSettings()
    {
        qorModule::gHelpPath = path;
        qorModule::gLangID = lang;
    }
};

} // namespace

class TestHelp : public QObject {
    Q_OBJECT
private slots:
    void location_data();
    void location();
    void builtInPageByDefault();
    void helpFolderComesFirst_data();
    void helpFolderComesFirst();
    void languageWithoutPagesShowsEnglish();
    void contentsPageOfALanguage();
    void pageFoundNowhereLeavesThePaneBlank();
    void everyPageIsBuiltIn_data();
    void everyPageIsBuiltIn();
    void contentsLinksEveryPage();
    void paneFollowsLinksAndGoesBack();
};

void TestHelp::location_data()
{
    QTest::addColumn<QString>("helpPath");
    QTest::addColumn<int>("lang");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("expected");
    QTest::newRow("default") << "help/" << 1 << "wbMain"
                             << "1"
                             << "help/1/wbMain1.html";
    QTest::newRow("backslash") << "help\\" << 1 << "wbMain"
                               << "1"
                               << "help/1/wbMain1.html";
    QTest::newRow("no separator") << "help" << 1 << "wbMain"
                                  << "1"
                                  << "help1/wbMain1.html";
    QTest::newRow("form, language 2") << "help\\" << 2 << "wbGA"
                                      << ""
                                      << "help/2/wbGA.html";
    QTest::newRow("absolute") << "/opt/guide/" << 3 << "wbMain"
                              << "4"
                              << "/opt/guide/3/wbMain4.html";
}

void TestHelp::location()
{
    QFETCH(QString, helpPath);
    QFETCH(int, lang);
    QFETCH(QString, control);
    QFETCH(QString, suffix);
    QFETCH(QString, expected);
    HelpSettings keep;
    qorModule::gHelpPath = helpPath;
    qorModule::gLangID = lang;
    QCOMPARE(qorModule::HelpLocation(control, suffix), expected);
}

void TestHelp::builtInPageByDefault()
{
    TestEnv env(TestEnv::NoDatabase);
    HelpSettings keep;
    qorModule::gHelpPath = "help/";
    qorModule::gLangID = 1;
    const QUrl url = qorModule::FindHelpFile("wbGA.html");
    QCOMPARE(url.scheme(), QStringLiteral("qrc"));
    QVERIFY(url.path().endsWith("/help/1/wbGA.html"));
    QVERIFY(plainText(url).contains("General Accountancy"));
}

void TestHelp::helpFolderComesFirst_data()
{
    // How the setting names the folder of the test's pages.
    QTest::addColumn<QString>("form");
    QTest::newRow("absolute") << "absolute";
    QTest::newRow("relative to the program") << "relative";
    QTest::newRow("relative with a backslash") << "backslash";
    QTest::newRow("without the trailing separator") << "bare";
}

void TestHelp::helpFolderComesFirst()
{
    QFETCH(QString, form);
    TestEnv env(TestEnv::NoDatabase);
    HelpSettings keep;
    qorModule::gLangID = 1;
    // A folder beside the program for the relative forms.
    QTemporaryDir dir(QCoreApplication::applicationDirPath() + "/helptest-XXXXXX");
    QVERIFY(dir.isValid());
    const QString name = QFileInfo(dir.path()).fileName();
    QString folder; // where language 1's pages must lie
    if (form == "absolute") {
        qorModule::gHelpPath = dir.path() + "/";
        folder = dir.path() + "/1/";
    } else if (form == "relative") {
        qorModule::gHelpPath = name + "/";
        folder = dir.path() + "/1/";
    } else if (form == "backslash") {
        qorModule::gHelpPath = name + "\\";
        folder = dir.path() + "/1/";
    } else {
        qorModule::gHelpPath = name + "/guide";
        folder = dir.path() + "/guide1/";
    }
    writePage(folder + "wbGA.html", "A page of the help folder");
    writePage(folder + "wbNew.html", "A page only the folder has");

    QTextBrowser wb;
    wb.setObjectName("wbGA");
    qorModule::SetHelp(&wb, QString());
    QVERIFY(wb.toPlainText().contains("A page of the help folder"));
    QCOMPARE(qorModule::FindHelpFile("wbNew.html"), QUrl::fromLocalFile(folder + "wbNew.html"));
    // What the folder does not have still comes from the program.
    QCOMPARE(qorModule::FindHelpFile("wbCD.html").scheme(), QStringLiteral("qrc"));
    QVERIFY(env.ui.events.isEmpty());
}

void TestHelp::languageWithoutPagesShowsEnglish()
{
    TestEnv env(TestEnv::NoDatabase);
    HelpSettings keep;
    QTemporaryDir dir;
    qorModule::gHelpPath = dir.path() + "/";
    qorModule::gLangID = 2;
    QTextBrowser wb;
    wb.setObjectName("wbMain");
    qorModule::SetHelp(&wb, "2");
    QCOMPARE(wb.property("helpPage").toString(), dir.path() + "/2/wbMain2.html");
    QVERIFY(wb.toPlainText().contains("Cost of Elements"));
    QCOMPARE(wb.source().scheme(), QStringLiteral("qrc"));
    // An English page in the help folder stands before the built-in one.
    writePage(dir.path() + "/1/wbMain2.html", "English, from the folder");
    qorModule::SetHelp(&wb, "2");
    QVERIFY(wb.toPlainText().contains("English, from the folder"));
    // Once language 2 has its own page, it shows.
    writePage(dir.path() + "/2/wbMain2.html", "Seite zwei");
    qorModule::SetHelp(&wb, "2");
    QVERIFY(wb.toPlainText().contains("Seite zwei"));
    QVERIFY(env.ui.events.isEmpty());
}

void TestHelp::contentsPageOfALanguage()
{
    TestEnv env(TestEnv::NoDatabase);
    HelpSettings keep;
    QTemporaryDir dir;
    qorModule::gHelpPath = dir.path() + "/";
    qorModule::gLangID = 2;
    // Language 2 has no contents page: the English one stands in, found by
    // its page name or by the help file of the language.
    const QUrl english = qorModule::FindHelpFile("PriceWright1.html", 1);
    QVERIFY(!english.isEmpty());
    QCOMPARE(qorModule::FindHelpFile("PriceWright2.html"), english);
    QCOMPARE(qorModule::FindHelpFile(qorTrans::HelpFileFor(2)), english);
    writePage(dir.path() + "/2/PriceWright2.html", "Inhalt");
    QCOMPARE(qorModule::FindHelpFile(qorTrans::HelpFileFor(2)),
             QUrl::fromLocalFile(dir.path() + "/2/PriceWright2.html"));
    QCOMPARE(qorModule::FindHelpFile("PriceWright2.html"), QUrl::fromLocalFile(dir.path() + "/2/PriceWright2.html"));
}

void TestHelp::pageFoundNowhereLeavesThePaneBlank()
{
    TestEnv env(TestEnv::NoDatabase);
    HelpSettings keep;
    qorModule::gLangID = 2;
    QTextBrowser wb;
    wb.setObjectName("wbMain");
    qorModule::SetHelp(&wb, "1");
    QVERIFY(!wb.toPlainText().isEmpty());
    wb.setObjectName("wbNoSuchForm");
    qorModule::SetHelp(&wb, QString());
    QVERIFY(wb.toPlainText().isEmpty());
    QVERIFY(qorModule::FindHelpFile("wbNoSuchForm.html").isEmpty());
    QVERIFY(qorModule::FindHelpFile(QString()).isEmpty());
    QVERIFY(env.ui.events.isEmpty());
    // No browser at all is logged, nothing more.
    qorModule::SetHelp(nullptr, "1");
    QCOMPARE(env.errLogEntries().size(), 1);
    QCOMPARE(env.errLogEntries().first().at(2), QStringLiteral("qorModule.SetHelp([webBrowser],[string])"));
}

void TestHelp::everyPageIsBuiltIn_data()
{
    QTest::addColumn<QString>("page");
    for (const QString& p : kPages)
        QTest::newRow(qPrintable(p)) << p + ".html";
}

void TestHelp::everyPageIsBuiltIn()
{
    QFETCH(QString, page);
    const QString html = builtInText(page);
    QVERIFY2(!html.isEmpty(), "not built in");
    QTextDocument doc;
    doc.setHtml(html);
    QVERIFY(!doc.metaInformation(QTextDocument::DocumentTitle).trimmed().isEmpty());
    // A page that helps: more than a heading.
    QVERIFY2(doc.toPlainText().size() > 800, qPrintable(QString::number(doc.toPlainText().size())));
    // Plain pages: no script, image or way out of the program.
    for (const char* banned : {"<script", "<img", "http:", "https:", "src=", "javascript:", "<iframe"})
        QVERIFY2(!html.contains(QLatin1String(banned), Qt::CaseInsensitive), banned);
    // Every link reaches a page of language 1 (and its anchor, if any).
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    int links = 0;
    for (auto it = href.globalMatch(html); it.hasNext(); ++links) {
        const QString link = it.next().captured(1);
        const QString file = link.section('#', 0, 0);
        const QString anchor = link.section('#', 1);
        QVERIFY2(!file.isEmpty() || !anchor.isEmpty(), qPrintable(link));
        const QString target = file.isEmpty() ? page : file;
        QVERIFY2(!qorModule::FindHelpFile(target, 1).isEmpty(), qPrintable(link));
        if (!anchor.isEmpty())
            QVERIFY2(builtInText(target).contains(QStringLiteral("name=\"%1\"").arg(anchor)), qPrintable(link));
    }
    // Every page leads somewhere: back to the contents at least.
    QVERIFY(links > 0);
    if (page != "PriceWright1.html")
        QVERIFY(html.contains("href=\"PriceWright1.html\""));
}

void TestHelp::contentsLinksEveryPage()
{
    const QString html = builtInText("PriceWright1.html");
    for (const QString& p : kPages)
        if (p != "PriceWright1")
            QVERIFY2(html.contains(QStringLiteral("href=\"%1.html\"").arg(p)), qPrintable(p));
}

void TestHelp::paneFollowsLinksAndGoesBack()
{
    TestEnv env(TestEnv::NoDatabase);
    HelpSettings keep;
    qorModule::gHelpPath = "help/";
    qorModule::gLangID = 2; // no pages of its own: links take the same road
    QTextBrowser wb;
    wb.setObjectName("wbMain");
    wb.resize(300, 400);
    qorModule::SetHelp(&wb, "1");
    const QUrl first = wb.source();
    QVERIFY(first.path().endsWith("/wbMain1.html"));
    // The user tabs to the first link of the page and presses Enter.
    wb.show();
    QTest::keyClick(&wb, Qt::Key_Tab);
    const QString link = wb.textCursor().charFormat().anchorHref();
    QVERIFY(!link.isEmpty());
    QTest::keyClick(&wb, Qt::Key_Return);
    QCOMPARE(wb.source().fileName(), QUrl(link).fileName());
    QCOMPARE(wb.source().scheme(), QStringLiteral("qrc"));
    emit wb.anchorClicked(first.resolved(QUrl("wbMain2.html")));
    QVERIFY(wb.source().path().endsWith("/wbMain2.html"));
    QVERIFY(wb.toPlainText().contains("Cost of Elements"));
    // A link to a page that exists nowhere goes nowhere.
    emit wb.anchorClicked(first.resolved(QUrl("wbNowhere.html")));
    QVERIFY(wb.source().path().endsWith("/wbMain2.html"));
    // An outside link goes nowhere either.
    emit wb.anchorClicked(QUrl("https://example.org/page.html"));
    QVERIFY(wb.source().path().endsWith("/wbMain2.html"));
    QVERIFY(wb.isBackwardAvailable());
    wb.backward();
    wb.backward();
    QCOMPARE(wb.source(), first);
    QVERIFY(wb.toPlainText().contains("Traffic Estimation"));
    // A page taken from the help folder links to built-in ones alike.
    QTemporaryDir dir;
    qorModule::gHelpPath = dir.path() + "/";
    writePage(dir.path() + "/2/wbMain1.html", "Seite eins");
    qorModule::SetHelp(&wb, "1");
    QCOMPARE(wb.source(), QUrl::fromLocalFile(dir.path() + "/2/wbMain1.html"));
    emit wb.anchorClicked(wb.source().resolved(QUrl("wbGA.html")));
    QCOMPARE(wb.source().scheme(), QStringLiteral("qrc"));
    QVERIFY(wb.toPlainText().contains("General Accountancy"));
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
