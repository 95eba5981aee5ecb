// The equivalent traffic view: one row per service, one column per traffic
// method, whole numbers with the program's grouping, "0" where the session
// has no row, and always the database's content at the moment of showing.

#include "TestEnv.h"
#include "TermCheck.h"

#include "cConn.h"
#include "frmEQ.h"
#include "qorSession.h"
#include "qorTrans.h"

#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

// Reads one cell of the grid named grdEQ; row 0 holds the method captions, column 0 the service
// names, and method m sits in column m + 1.
QString cell(frmEQ& form, int row, int column)
{
    return form.findChild<QTableWidget*>("grdEQ")->item(row, column)->text();
}

} // namespace

class TestEquivalent : public QObject {
    Q_OBJECT
private slots:
    void view()
    {
        TestEnv env;
        QVERIFY(env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME) VALUES (2, 'Study'), (3, 'Other')"));
        for (int s = 1; s <= 16; ++s) {
            // Method 0 gets rows whose TV_AMOUNT_EQ is 0, so its column shows "0" from stored
            // rows, while method 1 has no session 2 rows and session 3's 99 must not appear.
            QVERIFY(env.exec("INSERT INTO TRAFFICVOLUME VALUES (2, 0, ?, 0, 0)", {s}));
            // The equivalent amount for service s is 1000 s + 0.4: service 1 stores 1000.4 and is
            // shown as "1,000", service 16 stores 16000.4 and is shown as "16,000".
            QVERIFY(env.exec("INSERT INTO TRAFFICVOLUME VALUES (2, 2, ?, 1, ?)", {s, 1000.0 * s + 0.4}));
            QVERIFY(env.exec("INSERT INTO TRAFFICVOLUME VALUES (3, 1, ?, 1, 99)", {s}));
        }
        // Service 5 becomes 1234.6, which must show as "1,235", so the grid rounds rather than
        // cuts off the fraction.
        QVERIFY(env.exec("UPDATE TRAFFICVOLUME SET TV_AMOUNT_EQ = 1234.6 WHERE TV_SESID = 2 AND TV_METHOD = 2 AND "
                         "TV_SERVID = 5"));
        qorSession::SetSession(2);
        frmEQ form;
        form.show();
        QTableWidget* g = form.findChild<QTableWidget*>("grdEQ");
        // Seventeen rows are one caption row and sixteen services; five columns are the names and
        // methods 0 to 3.
        QCOMPARE(g->rowCount(), 17);
        QCOMPARE(g->columnCount(), 5);
        for (int m = 0; m <= 3; ++m)
            QCOMPARE(cell(form, 0, m + 1), qorTrans::GetTermValue(gConn, 1, "txtMethod", m));
        for (int s = 1; s <= 16; ++s) {
            QCOMPARE(cell(form, s, 0),
                     qorTrans::GetTermValue(gConn, 1, QStringLiteral("grdCostDistrib0_%1").arg(s), 0));
            QCOMPARE(cell(form, s, 1), QStringLiteral("0")); // rows of 0
            QCOMPARE(cell(form, s, 2), QStringLiteral("0")); // a method never used
            QCOMPARE(cell(form, s, 4), QStringLiteral("0"));
        }
        QCOMPARE(cell(form, 1, 3), QStringLiteral("1,000"));
        QCOMPARE(cell(form, 5, 3), QStringLiteral("1,235"));
        QCOMPARE(cell(form, 16, 3), QStringLiteral("16,000"));
        QVERIFY(g->item(3, 0)->textAlignment() & Qt::AlignRight);

        // Shown again: what the database holds now.
        QTest::mouseClick(form.findChild<QPushButton*>("cmdEQOK"), Qt::LeftButton);
        QVERIFY(!form.isVisible());
        // Both changes are made while the form is hidden, so the values checked after it is shown
        // again can only come from a fresh read.
        QVERIFY(env.exec("UPDATE TRAFFICVOLUME SET TV_AMOUNT_EQ = 7 WHERE TV_SESID = 2 AND TV_METHOD = 0"));
        QVERIFY(env.exec("DELETE FROM TRAFFICVOLUME WHERE TV_SESID = 2 AND TV_METHOD = 2 AND TV_SERVID = 1"));
        form.show();
        QCOMPARE(cell(form, 4, 1), QStringLiteral("7"));
        QCOMPARE(cell(form, 1, 3), QStringLiteral("0"));
        QCOMPARE(cell(form, 2, 3), QStringLiteral("2,000"));
        TALVEN_VERIFY_FORM_TERMS(&form);
        TALVEN_VERIFY_TERMS([&] { form.StartGrid(); });
    }
};

QTEST_MAIN(TestEquivalent)
#include "tst_equivalent.moc"
