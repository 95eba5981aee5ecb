// The cost distribution matrix form: the repartition flags with the
// session's national-transmission weights, the session's matrix with its
// captions (element 6 "Other", element 7 the cost of capital), services
// without a row, the two modes one after the other, no editable cell, and
// nothing of an earlier display left on the grid.

#include "FormDriver.h"
#include "GoldenStudy.h"
#include "TermCheck.h"

#include "cConn.h"
#include "frmMatrix.h"
#include "modUtility.h"
#include "modelForms.h"
#include "qorSettings.h"
#include "qorTrans.h"
#include "qorTransForms.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace golden;

namespace {

// A fresh TestEnv per test, with the inputs and the cost matrix loaded before any form opens, so
// no test sees another test's rows.
struct Study {
    TestEnv env;

    Study()
    {
        loadInputs(env);
        loadCostMat(env);
    }

    // Shows the form in the given mode and casts it to frmMatrix. While the form stays loaded, a
    // second call hands back the same object, which nothingOfAnEarlierDisplayStays checks by
    // comparing pointers.
    frmMatrix* open(const QString& mode) const
    {
        qorForms::Show("frmMatrix", mode, false, {});
        return qobject_cast<frmMatrix*>(qorForms::Form("frmMatrix"));
    }
};

// Expected captions are read from the same TERM table in language 1, the language
// captionsFollowTheLanguage restores after switching to 2.
QString term(const QString& key)
{
    return qorTrans::GetTermValue(gConn, 1, key, 0);
}

// Looked up by object name. It is visible only in COSTMAT mode.
QPushButton* printButton(const QWidget* form)
{
    return form->findChild<QPushButton*>("cmdMAPrint");
}

} // namespace

class TestFrmMatrix : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void repartitionWithTheSessionsWeights();
    void costMatrixOfTheSession();
    void serviceWithoutARow();
    void decimalsOfCellsAndTotals();
    void modesOneAfterTheOther();
    void noCellIsEditable();
    void nothingOfAnEarlierDisplayStays();
    void printOpensTheReport();
    void captionsFollowTheLanguage();
    void terms();
};

// Runs once before all tests so that "frmMatrix" can be shown by name through qorForms.
void TestFrmMatrix::initTestCase()
{
    OfferModelForms();
    RegisterOffered();
}

// Unloading after each test makes the next test open a new form. Tests that want to reuse a form
// within one test only hide it.
void TestFrmMatrix::cleanup()
{
    qorForms::Unload("frmMatrix");
}

void TestFrmMatrix::repartitionWithTheSessionsWeights()
{
    Study st; // SE_PERCPROVINCE 20, SE_PERCDBLTRAN 35
    frmMatrix* form = st.open("REPMAT");
    // REPMAT stops at element row 14, while COSTMAT shows 15 rows.
    QCOMPARE(form->LastRow(), 14);
    QVERIFY(!printButton(form)->isVisible());
    // These five row-3 cells come from the session weights with 4 decimals. SE_PERCPROVINCE 20
    // shows as 0.2000 for services 3 and 4 and as 1.2000 for 5 and 6. SE_PERCDBLTRAN 35 shows as
    // 0.3500 for service 13.
    QCOMPARE(form->CellText(3, 3), QStringLiteral("0.2000"));
    QCOMPARE(form->CellText(3, 4), QStringLiteral("0.2000"));
    QCOMPARE(form->CellText(3, 5), QStringLiteral("1.2000"));
    QCOMPARE(form->CellText(3, 6), QStringLiteral("1.2000"));
    QCOMPARE(form->CellText(3, 13), QStringLiteral("0.3500"));
    // The total of row 3 is that of the stored flags.
    int flags = 0;
    // The total of row 3 adds the integer flags (column index 2 of kRepMat), not the weights
    // shown, so it stays a whole number.
    for (int s = 0; s < 16; ++s)
        flags += kRepMat[s][2];
    QCOMPARE(form->CellText(3, 17), QString::number(flags));
    // The other cells are the flags, 0 decimals; row r is column r - 1 of
    // the table (element 6 in CRM_INVCAPCST, element 7 in CRM_OTCOMCST).
    for (int r = 1; r <= 14; ++r) {
        int total = 0;
        for (int s = 1; s <= 16; ++s) {
            total += kRepMat[s - 1][r - 1];
            if (r == 3 && (s == 3 || s == 4 || s == 5 || s == 6 || s == 13))
                continue;
            QCOMPARE(form->CellText(r, s), QString::number(kRepMat[s - 1][r - 1]));
        }
        QCOMPARE(form->CellText(r, 17), QString::number(total));
    }
    auto* grid = form->findChild<QTableWidget*>("grdCostDistrib");
    // The flag grid is centred, while the cost grid is right-aligned.
    QCOMPARE(grid->item(0, 0)->textAlignment(), int(Qt::AlignCenter));
}

void TestFrmMatrix::costMatrixOfTheSession()
{
    Study st;
    frmMatrix* form = st.open("COSTMAT");
    QCOMPARE(form->LastRow(), 15);
    QVERIFY(printButton(form)->isVisible());
    // Captions: services over the columns, elements down the rows.
    QCOMPARE(form->CellText(0, 1), term("grdCostDistrib0_1"));
    QCOMPARE(form->CellText(0, 17), term("grdCostDistrib0_17"));
    QCOMPARE(form->CellText(6, 0), QStringLiteral("Other"));
    QCOMPARE(form->CellText(7, 0), QStringLiteral("Cost of capital"));
    QCOMPARE(form->CellText(15, 0), term("grdCostDistrib15_0"));
    // Service 1: element 6 ("Other") and the cost of capital.
    QCOMPARE(form->CellText(6, 1), QStringLiteral("729,072.91"));
    QCOMPARE(form->CellText(7, 1), QStringLiteral("7,769,074.79"));
    QCOMPARE(form->CellText(15, 1), QStringLiteral("8,131,881.01"));
    for (int r = 1; r <= 15; ++r) {
        double total = 0;
        for (int s = 1; s <= 16; ++s) {
            QCOMPARE(form->CellText(r, s), modUtility::FormatNumber(kCostMat[s - 1][r - 1], 2));
            total += kCostMat[s - 1][r - 1];
        }
        QCOMPARE(form->CellText(r, 17), modUtility::FormatNumber(total, 0));
    }
    QCOMPARE(form->CellText(7, 17), QStringLiteral("14,520,000"));
    auto* grid = form->findChild<QTableWidget*>("grdCostDistrib");
    QCOMPARE(grid->item(0, 0)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    // Filling the whole matrix must not write to the error log.
    QVERIFY(st.env.errLogEntries().isEmpty());
}

void TestFrmMatrix::serviceWithoutARow()
{
    Study st;
    // Without service 9's row, its column stays blank rather than showing 0.00. Each row total
    // adds only the other 15 services.
    QVERIFY(st.env.exec("DELETE FROM COSTMAT WHERE CM_SERVID = 9"));
    frmMatrix* form = st.open("COSTMAT");
    for (int r = 1; r <= 15; ++r) {
        QVERIFY(form->CellText(r, 9).isEmpty());
        double total = 0;
        for (int s = 1; s <= 16; ++s)
            if (s != 9)
                total += kCostMat[s - 1][r - 1];
        QCOMPARE(form->CellText(r, 17), modUtility::FormatNumber(total, 0));
    }
}

void TestFrmMatrix::decimalsOfCellsAndTotals()
{
    Study st;
    // Only service 4 keeps a value in row 13. Its 7.26 shows as 7.26, service 5 as 0.00, and the
    // total 7.26 rounds to 7 at 0 decimals.
    QVERIFY(st.env.exec("UPDATE COSTMAT SET CM_LOCOP = 0"));
    QVERIFY(st.env.exec("UPDATE COSTMAT SET CM_LOCOP = 7.26 WHERE CM_SERVID = 4"));
    frmMatrix* form = st.open("COSTMAT");
    QCOMPARE(form->CellText(13, 4), QStringLiteral("7.26"));
    QCOMPARE(form->CellText(13, 5), QStringLiteral("0.00"));
    QCOMPARE(form->CellText(13, 17), QStringLiteral("7"));
}

void TestFrmMatrix::modesOneAfterTheOther()
{
    Study st;
    // The same form switches modes. REPMAT must clear the row-15 caption, hide printing and show
    // flags without decimals. COSTMAT must then bring all three back.
    frmMatrix* form = st.open("COSTMAT");
    QCOMPARE(form->CellText(15, 0), term("grdCostDistrib15_0"));
    form->hide();
    st.open("REPMAT");
    QCOMPARE(form->LastRow(), 14);
    QVERIFY(form->CellText(15, 0).isEmpty());
    QVERIFY(!printButton(form)->isVisible());
    QCOMPARE(form->CellText(1, 1), QStringLiteral("0"));
    form->hide();
    st.open("COSTMAT");
    QCOMPARE(form->LastRow(), 15);
    QCOMPARE(form->CellText(15, 0), term("grdCostDistrib15_0"));
    QCOMPARE(form->CellText(15, 1), QStringLiteral("8,131,881.01"));
    QCOMPARE(form->CellText(1, 1), QStringLiteral("0.00"));
    QVERIFY(printButton(form)->isVisible());
}

void TestFrmMatrix::noCellIsEditable()
{
    Study st;
    frmMatrix* form = st.open("COSTMAT");
    auto* grid = form->findChild<QTableWidget*>("grdCostDistrib");
    // Checks the grid's edit triggers and also each item's flags, so neither path can open an
    // editor.
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            QVERIFY(!(grid->item(r, c)->flags() & Qt::ItemIsEditable));
    // A double click opens no editor and changes nothing.
    const QRect rect = grid->visualItemRect(grid->item(0, 0));
    // The double click goes to the viewport at the centre of the top-left item. No QLineEdit may
    // appear there, and the cell text must stay unchanged.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    QVERIFY(!grid->viewport()->findChild<QLineEdit*>());
    QCOMPARE(form->CellText(1, 1), QStringLiteral("0.00"));
}

void TestFrmMatrix::nothingOfAnEarlierDisplayStays()
{
    // A QPointer outlives the first Study. The comparison below then proves the second environment
    // reuses the same form object.
    QPointer<frmMatrix> form;
    {
        Study st;
        form = st.open("COSTMAT");
        QCOMPARE(form->CellText(6, 1), QStringLiteral("729,072.91"));
        form->hide();
    }
    // Another database: its session has a matrix row the grid cannot read.
    Study st;
    QVERIFY(st.env.exec("DELETE FROM COSTMAT"));
    // Service 1's only row has a NULL CM_INTTRANS. Every cell from (1,1) to (15,17) must then be
    // blank, and the last error-log entry must name FillGrid.
    QVERIFY(st.env.exec("INSERT INTO COSTMAT (CM_SESID, CM_SERVID, CM_INTTRANS) VALUES (?, 1, NULL)", {kSession}));
    QCOMPARE(st.open("COSTMAT"), form.data());
    for (int r = 1; r <= 15; ++r)
        for (int c = 1; c <= 17; ++c)
            QVERIFY2(form->CellText(r, c).isEmpty(), qPrintable(QStringLiteral("%1,%2").arg(r).arg(c)));
    QCOMPARE(st.env.errLogEntries().last().at(2), QStringLiteral("frmMatrix.FillGrid()"));
    // A session without any matrix row shows empty services and 0 totals.
    form->hide();
    // With no matrix rows at all, service cells are blank and the totals read 0.
    QVERIFY(st.env.exec("DELETE FROM COSTMAT"));
    st.open("COSTMAT");
    QVERIFY(form->CellText(6, 1).isEmpty());
    QCOMPARE(form->CellText(6, 17), QStringLiteral("0"));
}

void TestFrmMatrix::printOpensTheReport()
{
    Study st;
    // Adding CDReport to the known forms lets the UI stub accept it. Print must open only that
    // form, leave the matrix visible, and OK then hides it.
    st.env.ui.knownForms << "CDReport";
    frmMatrix* form = st.open("COSTMAT");
    QTest::mouseClick(printButton(form), Qt::LeftButton);
    QCOMPARE(st.env.ui.forms(), QStringList{"CDReport"});
    QVERIFY(form->isVisible());
    QTest::mouseClick(form->findChild<QPushButton*>("cmdMAOK"), Qt::LeftButton);
    QVERIFY(!form->isVisible());
}

void TestFrmMatrix::captionsFollowTheLanguage()
{
    Study st;
    frmMatrix* form = st.open("REPMAT");
    form->hide();
    // StartGrid must be in the refresh order, or RefreshForm would not rebuild the grid captions.
    QVERIFY(qorTrans::RefreshOrder().contains("frmMatrix.StartGrid"));
    // A second language with its own caption of the first service.
    QVERIFY(st.env.exec("INSERT INTO LANG (LA_ID, LA_NAME) VALUES (2, 'Second')"));
    // Copies every grdCostDistrib term into language 2 with " (2)" appended, so a caption shows
    // which language it came from.
    QVERIFY(st.env.exec("INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_INDEX, TE_TERM, TE_COMMENT) "
                        "SELECT TE_ID, 2, TE_GUI, TE_INDEX, TE_TERM || ' (2)', TE_COMMENT FROM TERM "
                        "WHERE TE_LANGID = 1 AND TE_GUI LIKE 'grdCostDistrib%'"));
    qorModule::gLangID = 2;
    qorTrans::RefreshForm("frmMatrix", form);
    QCOMPARE(form->CellText(0, 1), term("grdCostDistrib0_1") + " (2)");
    QCOMPARE(form->CellText(14, 0), term("grdCostDistrib14_0") + " (2)");
    // Back to language 1, which the other tests' expected captions use.
    qorModule::gLangID = 1;
}

void TestFrmMatrix::terms()
{
    Study st;
    frmMatrix* form = st.open("COSTMAT");
    // The macro checks the form's terms once it is open.
    TALVEN_VERIFY_FORM_TERMS(form);
    // What an activation looks up, the caption of row 15 included.
    const auto reopen = [&] {
        form->hide();
        st.open("COSTMAT");
    };
    const QStringList keys = TermCheck::LookedUpKeys(reopen);
    // The row-15 caption and the column-17 caption must both be looked up, and no looked-up key
    // may lack a term.
    QVERIFY(keys.contains("grdCostDistrib15_0 (0)"));
    QVERIFY(keys.contains("grdCostDistrib0_17 (0)"));
    QVERIFY(TermCheck::MissingTermKeys(reopen).isEmpty());
}

QTEST_MAIN(TestFrmMatrix)
#include "tst_frmMatrix.moc"
