// A language made by the term editor, with only two of its texts translated,
// chosen for the whole program: every name it has no text for shows in
// English (countries, services), and a session's header shows its own
// country, currency and stored rate, whatever name its country shows.

#include "ShellFixture.h"

#include "FormDriver.h"
#include "FormControls.h"
#include "jexTxtDbl.h"
#include "qorModule_forms.h"
#include "qorTraffic.h"
#include "trafficForms.h"

#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>

using namespace qorSession;

namespace {

constexpr int kSwitzerland = 216;
constexpr int kSession = 3;

// Gives the key's text in the language as a translator does: the key chosen
// in the editor's list, the language's line edited, Save changes.
void translate(QWidget* editor, const QString& gui, const QString& language, const QString& text)
{
    auto* keys = child<QTreeWidget>(editor, "ListView1");
    const QList<QTreeWidgetItem*> found = keys->findItems(gui, Qt::MatchFixedString);
    QVERIFY2(!found.isEmpty(), qPrintable(gui));
    keys->setCurrentItem(found.first());
    auto* lines = child<QTreeWidget>(editor, "ListView2");
    QTreeWidgetItem* line = nullptr;
    for (int i = 0; i < lines->topLevelItemCount(); ++i)
        if (lines->topLevelItem(i)->text(1) == language)
            line = lines->topLevelItem(i);
    QVERIFY2(line, qPrintable(language));
    line->setText(0, text);
    click(editor, "cmdTRSend2DB");
}

QString header(ShellFixture& f, const char* box)
{
    return child<QLineEdit>(f.main, box)->text();
}

} // namespace

class TestAddedLanguage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        OfferTrafficForms();
        RegisterOffered();
    }
    void cleanup()
    {
        for (const char* name : {"frmTR", "frmGetSesName", "frmNumInf"})
            qorForms::Unload(QString::fromLatin1(name));
        qorModule::gLangID = 1;
    }
    void untranslatedNamesShowInEnglish();
};

void TestAddedLanguage::untranslatedNamesShowInEnglish()
{
    ShellFixture f;
    QVERIFY(f.initialized);
    f.env.logIn(); // an administrator
    QVERIFY(f.env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_STATUS, SE_YEAR, SE_OPNAME, SE_COUNTRYID, SE_GCC, "
                       "SE_TRAFFIC, SE_ACCOUNTANCY) VALUES (?, 'Swiss study', 0, 2004, 'Helvetel', ?, 1, 1, 2)",
                       {kSession, kSwitzerland}));
    QVERIFY(f.env.exec("INSERT OR REPLACE INTO FXRATE (FX_COUNTRY, FX_YEAR, FX_RATE) VALUES (?, 2004, 1.3)",
                       {kSwitzerland}));
    QVERIFY(f.env.exec("INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID, TT_CURLOC, TT_CALLERLOC, TT_RECEIVLOC, "
                       "TT_SERVID) VALUES (?, 9, 'Bern', 'Bern', 'Basel', 1)",
                       {kSession}));

    // The translator adds "Deutsch", translates two texts and chooses it.
    QWidget* editor = qorForms::Form("frmTR");
    editor->show();
    auto* languages = child<QComboBox>(editor, "cboTRLang");
    languages->setEditText("Deutsch");
    click(editor, "cmdTRAddL");
    QVERIFY(f.env.ui.messages().isEmpty());
    translate(editor, "lblNSCou", "Deutsch", "Land");
    translate(editor, "lblNSYear", "Deutsch", "Jahr");
    languages->setCurrentIndex(languages->findText("Deutsch"));
    click(editor, "cmdTRTranslate");
    QCOMPARE(qorModule::gLangID, 2);

    // The new-session dialog: every country, by its English name.
    qorForms::Show("frmGetSesName", "NEW", false, {});
    QWidget* dialog = qorForms::Existing("frmGetSesName");
    QCOMPARE(child<QLabel>(dialog, "lblNSCou")->text(), QStringLiteral("Land"));
    auto* countries = child<QComboBox>(dialog, "cboNSCountry");
    QCOMPARE(countries->count(), f.env.count("COUNTRY"));
    for (int i = 0; i < countries->count(); ++i)
        QVERIFY2(!countries->itemText(i).trimmed().isEmpty(), qPrintable(QString::number(i)));
    const int swiss = countries->findText("Switzerland");
    QVERIFY(swiss >= 0);
    countries->setCurrentIndex(swiss);
    emit countries->activated(swiss);
    QCOMPARE(child<QLineEdit>(dialog, "txtNSCurr")->text(), QStringLiteral("CHF"));
    dialog->hide();

    // The session's header: its own country, currency and stored rate.
    SetSession(kSession);
    f.main->FillSessInfo();
    QCOMPARE(header(f, "txtMCountry"), QStringLiteral("Switzerland"));
    QCOMPARE(header(f, "txtMCurr"), QStringLiteral("CHF"));
    QCOMPARE(child<jexTxtDbl>(f.main, "jexMRate")->RawValue(), 1.3);
    // A name of its own in the language changes only the name shown.
    translate(editor, "cntrCH", "Deutsch", "Schweiz");
    f.main->FillSessInfo();
    QCOMPARE(header(f, "txtMCountry"), QStringLiteral("Schweiz"));
    QCOMPARE(header(f, "txtMCurr"), QStringLiteral("CHF"));
    QCOMPARE(child<jexTxtDbl>(f.main, "jexMRate")->RawValue(), 1.3);

    // Services: the list of the location pairs' form and the pairs' names.
    QWidget* pairs = qorForms::Form("frmNumInf");
    auto* services = child<QComboBox>(pairs, "cboNIType");
    QCOMPARE(services->count(), 16);
    QCOMPARE(services->itemText(0), QStringLiteral("Urban"));
    QCOMPARE(services->itemData(0).toInt(), 1);
    bool ok = false;
    const QList<qorTraffic::LocationPair> found =
        qorTraffic::DatasetPairs(kSession, 9, qorModule::gLangID, 100, &ok, QStringLiteral("test"));
    QVERIFY(ok);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().service, QStringLiteral("Urban"));
    QCOMPARE(f.env.errLogEntries().size(), 0);
}

QTEST_MAIN(TestAddedLanguage)
#include "tst_addedlanguage.moc"
