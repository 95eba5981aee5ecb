// Ticket datasets and their location pairs: copying a dataset under another
// location, removing one, and giving pairs their service and capital flags in
// the location information form. Another session holding a dataset of the
// same number is never touched.

#include "TestEnv.h"
#include "TermCheck.h"

#include "cConn.h"
#include "cp1252.h"
#include "frmNumInf.h"
#include "frmTA.h"
#include "modUtility.h"
#include "qorExport.h"
#include "qorSession.h"
#include "qorTrans.h"
#include "qorTraffic.h"
#include "trafficMessages.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QtTest>

namespace {

// Session 2 (current) holds dataset 8 with its pairs, one of them already
// assigned; session 3 holds a dataset numbered 8 too (a session file can
// bring one).
void prepare(TestEnv& env)
{
    // Session 4 gets no tickets at all; tests switch to it when they need a current session whose
    // dataset list is empty.
    QVERIFY(env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_TRAFFIC) VALUES (2, 'Tickets', 1), (3, 'Other', 1), "
                     "(4, 'Empty', 1)"));
    // Session 2's five tickets form four caller->receiver pairs: A->B twice, A->C, B->A and
    // Up->Down->Side. Only B->A is assigned, with service 1 and the caller capital flag. Session
    // 3's single ticket shares dataset number 8 so that leaks across sessions show up.
    QVERIFY(env.exec(
        "INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID, TT_CURLOC, TT_DURATION, TT_CALLERLOC, TT_RECEIVLOC, "
        "TT_TIME, TT_SERVID, TT_CAP_CALLER, TT_CAP_CALLED) VALUES "
        "(2, 8, 'Capital', 2, 'A', 'B', 0.01, 0, 0, 0), (2, 8, 'Capital', 2, 'A', 'B', 0.02, 0, 0, 0), "
        "(2, 8, 'Capital', 2, 'B', 'A', 0.03, 1, 1, 0), (2, 8, 'Capital', 2, 'Up->Down', 'Side', 0.04, 0, 0, 0), "
        "(2, 8, 'Capital', 2, 'A', 'C', 0.05, 0, 0, 0), "
        "(3, 8, 'Elsewhere', 5, 'A', 'B', 0.5, 0, 0, 0)"));
    // The forms read the current session, so it is set before any form is built. The UI record is
    // cleared afterwards so no setup output is counted by the tests.
    qorSession::SetSession(2);
    env.ui.clear();
}

// qFatal ends the whole run when a name is missing, so a renamed control fails at once instead of
// dereferencing null.
template <class T>
T* child(QWidget* form, const char* name)
{
    auto* w = form->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

void click(QWidget* form, const char* button)
{
    QTest::mouseClick(child<QPushButton>(form, button), Qt::LeftButton);
}

// Clicks at the centre of the cell's rectangle in viewport coordinates, so the grid's own mouse
// handling and click signals run as they would for a user.
void clickCell(QTableWidget* grid, int row, int column)
{
    const QRect r = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

// Returns the first row whose pair column matches, skipping rows without an item, or -1 when none
// does.
int rowOf(QTableWidget* grid, const QString& pair)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0) && grid->item(r, 0)->text() == pair)
            return r;
    return -1;
}

// Rows of the given filter in insertion order, with cells joined by '|' and rows by ';'. For
// example, the assigned B->A ticket gives "2|8|B|A|1|1|0". The filter is placed verbatim after
// WHERE, so "1 = 1" takes every session.
QString tickets(const TestEnv& env, const QString& where)
{
    QStringList out;
    for (const auto& row : env.rows("SELECT TT_SESID, TT_DATASETID, TT_CALLERLOC, TT_RECEIVLOC, TT_SERVID, "
                                    "TT_CAP_CALLER, TT_CAP_CALLED FROM TRAFFICTICKETS WHERE " +
                                    where + " ORDER BY rowid")) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << v.toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char(';'));
}

// True only when the file opens and every byte is written.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A control's place on the screen.
QRect onScreen(const QWidget* w)
{
    // Global position of the widget's origin plus its size, comparable with the screen's available
    // geometry.
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

} // namespace

class TestTicketDatasets : public QObject {
    Q_OBJECT
private slots:
    // Copy: a new dataset of the session with the source's calls under the
    // new name, every pair unassigned; the source and the other session's
    // dataset of the same number stay as they were.
    void copyDataset()
    {
        TestEnv env;
        prepare(env);
        const QString otherBefore = tickets(env, "TT_SESID = 3");
        const QString sourceBefore = tickets(env, "TT_SESID = 2");
        // Tests of the ticket analysis form (copy and delete of datasets), the location
        // information form (pair assignment) and qorTraffic::DatasetList.
        frmTA form;
        form.show();
        // This button opens the dataset frame in copy mode: copy button and name box shown, delete
        // hidden.
        click(&form, "cmdTAImpOth");
        auto* frame = child<QGroupBox>(&form, "fraTA11");
        QVERIFY(frame->isVisible());
        QVERIFY(child<QPushButton>(&form, "cmdTACopy")->isVisible());
        QVERIFY(!child<QPushButton>(&form, "cmdTADel")->isVisible());
        QVERIFY(child<QLineEdit>(&form, "txtTADest")->isVisible());
        QCOMPARE(child<QComboBox>(&form, "cboTAFrom")->currentText(), QStringLiteral("8 - Capital"));
        // Only session 2's dataset is listed, although session 3 also has a dataset 8.
        QCOMPARE(child<QComboBox>(&form, "cboTAFrom")->count(), 1);
        // Copy stays disabled until a destination name is typed.
        QVERIFY(!child<QPushButton>(&form, "cmdTACopy")->isEnabled());
        // The name holds a quote, so the check below shows it is stored exactly as typed.
        QTest::keyClicks(child<QLineEdit>(&form, "txtTADest"), "L'Aquila");
        QVERIFY(child<QPushButton>(&form, "cmdTACopy")->isEnabled());
        click(&form, "cmdTACopy");

        // The copy gets the next number, 9, and all five calls of the source.
        QCOMPARE(env.count("TRAFFICTICKETS", "TT_DATASETID = 9"), 5);
        // Ordered by TT_TIME because the five times are distinct. The literal 'L''Aquila' stands
        // in for the source's location so the other columns must match row by row.
        QCOMPARE(env.rows("SELECT TT_SESID, TT_CURLOC, TT_DURATION, TT_CALLERLOC, TT_RECEIVLOC, TT_TIME FROM "
                          "TRAFFICTICKETS WHERE TT_DATASETID = 9 ORDER BY TT_TIME"),
                 env.rows("SELECT TT_SESID, 'L''Aquila', TT_DURATION, TT_CALLERLOC, TT_RECEIVLOC, TT_TIME FROM "
                          "TRAFFICTICKETS WHERE TT_DATASETID = 8 AND TT_SESID = 2 ORDER BY TT_TIME"));
        // The source's B->A assignment (service 1, caller flag) must not be carried over.
        QCOMPARE(env.count("TRAFFICTICKETS", "TT_DATASETID = 9 AND (TT_SERVID <> 0 OR TT_CAP_CALLER <> 0 OR "
                                             "TT_CAP_CALLED <> 0)"),
                 0);
        // sourceBefore was taken over all of session 2, which then held only dataset 8.
        QCOMPARE(tickets(env, "TT_SESID = 2 AND TT_DATASETID = 8"), sourceBefore);
        QCOMPARE(tickets(env, "TT_SESID = 3"), otherBefore);
        // The frame closes and the new pairs are given their services next.
        QVERIFY(!frame->isVisible());
        QCOMPARE(child<QLineEdit>(&form, "txtTADest")->text(), QString());
        // After the copy, the location information form is opened for the new pairs.
        QCOMPARE(env.ui.forms(), QStringList{"frmNumInf"});
        TALVEN_VERIFY_FORM_TERMS(&form);
    }

    // Delete removes the session's dataset only, without asking.
    void deleteDataset()
    {
        TestEnv env;
        prepare(env);
        const QString otherBefore = tickets(env, "TT_SESID = 3");
        frmTA form;
        form.show();
        // The same frame in delete mode: delete shown, copy button, name box and its label hidden.
        click(&form, "cmdTASup");
        QVERIFY(child<QPushButton>(&form, "cmdTADel")->isVisible());
        QVERIFY(!child<QPushButton>(&form, "cmdTACopy")->isVisible());
        QVERIFY(!child<QLineEdit>(&form, "txtTADest")->isVisible());
        QVERIFY(!child<QLabel>(&form, "lblTALoc")->isVisible());
        click(&form, "cmdTADel");
        QCOMPARE(env.count("TRAFFICTICKETS", "TT_SESID = 2"), 0);
        QCOMPARE(tickets(env, "TT_SESID = 3"), otherBefore);
        QVERIFY(!child<QGroupBox>(&form, "fraTA11")->isVisible());
        QCOMPARE(env.ui.messages(), QStringList());
        // Deletion asks no yes/no question.
        QCOMPARE(env.ui.count("AskYesNo"), 0);
        // The next opening of the list no longer has it.
        click(&form, "cmdTASup");
        QCOMPARE(child<QComboBox>(&form, "cboTAFrom")->count(), 0);
    }

    void noDatasetChosen_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("strangeEntry");
        QTest::newRow("copy, empty list") << "cmdTACopy" << false;
        QTest::newRow("delete, empty list") << "cmdTADel" << false;
        // An entry like "x - Foo" has a number part that is not numeric.
        QTest::newRow("copy, entry without a number") << "cmdTACopy" << true;
        QTest::newRow("delete, entry without a number") << "cmdTADel" << true;
    }

    // No dataset, or an entry whose number part is not a number: 1095 and
    // nothing changes.
    void noDatasetChosen()
    {
        QFETCH(QString, button);
        QFETCH(bool, strangeEntry);
        TestEnv env;
        prepare(env);
        // With session 4 current the list starts empty, so an added odd entry is the only item, at
        // index 0.
        qorSession::SetSession(4);
        const QString before = tickets(env, "1 = 1");
        frmTA form;
        form.show();
        click(&form, button == "cmdTACopy" ? "cmdTAImpOth" : "cmdTASup");
        if (strangeEntry) {
            child<QComboBox>(&form, "cboTAFrom")->addItem("x - Foo");
            child<QComboBox>(&form, "cboTAFrom")->setCurrentIndex(0);
        }
        // A name is typed so the copy button is enabled and the click reaches its handler.
        QTest::keyClicks(child<QLineEdit>(&form, "txtTADest"), "Copy");
        // Cleared so only messages caused by the click are compared.
        env.ui.clear();
        click(&form, button.toLatin1().constData());
        QCOMPARE(env.ui.messages(), TestEnv::messageTexts({trafficMsg::kNoDatasetChosen}));
        QCOMPARE(tickets(env, "1 = 1"), before);
        // After the refusal the frame stays open for another choice.
        QVERIFY(child<QGroupBox>(&form, "fraTA11")->isVisible());
    }

    // The copy button follows the new name; the frame's Cancel empties it.
    void datasetFrameCancel()
    {
        TestEnv env;
        prepare(env);
        frmTA form;
        form.show();
        click(&form, "cmdTAImpOth");
        auto* name = child<QLineEdit>(&form, "txtTADest");
        QTest::keyClicks(name, "X");
        QVERIFY(child<QPushButton>(&form, "cmdTACopy")->isEnabled());
        // Emptying the name disables copy again.
        name->clear();
        QVERIFY(!child<QPushButton>(&form, "cmdTACopy")->isEnabled());
        QTest::keyClicks(name, "Y");
        // The frame's own Cancel, distinct from the form's cmdTACancel.
        click(&form, "cmdTACanc2");
        QCOMPARE(name->text(), QString());
        QVERIFY(!child<QPushButton>(&form, "cmdTACopy")->isEnabled());
        QVERIFY(!child<QGroupBox>(&form, "fraTA11")->isVisible());
        // All six seeded tickets are still there.
        QCOMPARE(env.count("TRAFFICTICKETS"), 6);
    }

    void longLocationKeepsTheFormOnScreen_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("calls"); // of the long location
        // A ticket file's header line holds at most 64 KiB; an exchange
        // file's line up to a mebibyte.
        QTest::newRow("ticket file") << "tickets" << 65000 << 2;
        // With an eight-character word, 65000 and 900000 characters are whole repetitions. The
        // ticket file has two calls at the long location; the exchange file has one, plus a call
        // at "Port".
        QTest::newRow("exchange file") << "exchange" << 900000 << 1;
    }

    // A data set whose location is a long run without a blank, brought by a
    // file: the data-set page of the ticket analysis form stays on the
    // screen, its buttons with it, and the data set is there whole to be
    // chosen from the opened list and deleted.
    void longLocationKeepsTheFormOnScreen()
    {
        QFETCH(QString, route);
        QFETCH(int, length);
        QFETCH(int, calls);
        TestEnv env;
        prepare(env);
        // "Location" has 8 characters, so length / 8 repetitions give exactly `length` characters
        // with no blank.
        const QString location = QStringLiteral("Location").repeated(length / 8);
        frmTA form;
        form.show();
        if (route == QLatin1String("tickets")) {
            const QString path = env.dir() + QStringLiteral("/long.txt");
            QVERIFY(writeBytes(path, (location + QStringLiteral(", 7\nA,B,1:00\nB,A,2:30\n")).toUtf8()));
            // Queued as the answer to the next open-file prompt, which the import button raises.
            env.ui.openFileNames.enqueue(path);
            click(&form, "cmdTAImport");
        } else {
            const QString path = env.dir() + QStringLiteral("/long.qor");
            const QString text = QStringLiteral("SessionName:Long\r\nCountryID:12\r\nCountryName:Aruba\r\n"
                                                "Operator:Op\r\nYear:2003\r\nFXRate:1\r\n"
                                                "XXQOR00XXDATENOW,'Long',2,2003,'Op',12,1,1,0,2,50,40,0,30,20,1,1,0)"
                                                "\r\nXXQOR15,3,'") +
                                 location +
                                 QStringLiteral("',7,'A','B','00:01:00',0,0,0)\r\n"
                                                "XXQOR15,4,'Port',7,'A','B','00:02:00',0,0,0)\r\n");
            QByteArray bytes;
            // The exchange file is written in cp1252, imported as a new session, and that session
            // is made current.
            QVERIFY(cp1252::Encode(text, bytes));
            QVERIFY(writeBytes(path, bytes));
            const int session = qorExport::ImportFile(path, QStringLiteral("Long"));
            QVERIFY(session > 0);
            qorSession::SetSession(session);
        }
        // The count matches only if the full-length location was stored, not a shortened one.
        QCOMPARE(env.count("TRAFFICTICKETS", "TT_CURLOC = '" + location + "'"), calls);
        env.ui.clear();

        click(&form, "cmdTASup");
        // Pending layout and resize events run before the geometry is measured.
        QCoreApplication::processEvents();
        // The available geometry leaves out areas such as task bars, so the form must fit inside
        // the usable part.
        const QRect screen = form.screen()->availableGeometry();
        QVERIFY2(screen.contains(form.frameGeometry()),
                 qPrintable(QStringLiteral("form %1 x %2 on a screen of %3 x %4")
                                .arg(form.frameGeometry().width())
                                .arg(form.frameGeometry().height())
                                .arg(screen.width())
                                .arg(screen.height())));
        // Every control the data-set page needs must lie fully on the screen as well as the frame.
        for (const char* name : {"cboTAFrom", "cmdTADel", "cmdTACanc2", "cmdTAOK", "cmdTACancel"})
            QVERIFY2(screen.contains(onScreen(child<QWidget>(&form, name))), name);

        // Whole in the list, among another data set, chosen from the opened
        // list.
        auto* list = child<QComboBox>(&form, "cboTAFrom");
        // Two entries in each route: session 2's dataset 8 and the imported one, or the exchange
        // session's long dataset and "Port".
        QCOMPARE(list->count(), 2);
        int row = -1;
        // The match needs the entry to end with the full location, so a shortened entry text
        // fails.
        for (int i = 0; i < list->count(); ++i)
            if (list->itemText(i).endsWith(QStringLiteral(" - ") + location))
                row = i;
        QVERIFY(row >= 0);
        // Another entry is made current first, so the click below must really change the choice.
        list->setCurrentIndex(row == 0 ? list->count() - 1 : 0);
        list->showPopup();
        QAbstractItemView* view = list->view();
        QTRY_VERIFY(view->isVisible());
        // The opened list's window must also fit on the screen.
        QVERIFY2(screen.contains(view->window()->geometry()),
                 qPrintable(QStringLiteral("opened list %1 wide").arg(view->window()->geometry().width())));
        // The long item can be wider than the viewport, so the click goes to the centre of its
        // visible part, which must exist.
        const QRect item = view->visualRect(view->model()->index(row, 0));
        QVERIFY(view->viewport()->rect().intersects(item));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.intersected(view->viewport()->rect()).center());
        QTRY_VERIFY(!view->isVisible());
        QCOMPARE(list->currentIndex(), row);
        click(&form, "cmdTADel");
        QCOMPARE(env.ui.messages(), QStringList());
        QCOMPARE(env.count("TRAFFICTICKETS", "TT_CURLOC = '" + location + "'"), 0);
        // Session 3's ticket survives the deletion.
        QCOMPARE(env.count("TRAFFICTICKETS", "TT_SESID = 3"), 1);
    }

    // The pairs of the first dataset, a pair chosen in the pair column, its
    // flags and service shown, then given to every ticket of the pair.
    void assignPair()
    {
        TestEnv env;
        prepare(env);
        frmNumInf form;
        form.show();
        auto* grid = child<QTableWidget>(&form, "grdNIRel");
        QCOMPARE(child<QComboBox>(&form, "cboNIFrom")->currentText(), QStringLiteral("8 - Capital"));
        // Five tickets give four pairs, sorted by text; A->B appears once.
        QCOMPARE(grid->rowCount(), 4);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("A->B"));
        QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("A->C"));
        QCOMPARE(grid->item(2, 0)->text(), QStringLiteral("B->A"));
        // The service column shows the service's term in language 1.
        QCOMPARE(grid->item(2, 3)->text(), env.scalar("SELECT TE_TERM FROM TERM INNER JOIN SERVICE ON TE_ID = "
                                                      "SR_TERMID WHERE SR_ID = 1 AND TE_LANGID = 1")
                                               .toString());
        QCOMPARE(grid->item(0, 3)->text(), QString());
        // The header text comes from the term table, not from text fixed in the form.
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), qorTrans::GetTermValue(gConn, 1, "grdNIRel0_0", 0));
        auto* add = child<QPushButton>(&form, "cmdNIAddM");
        // Adding is disabled until a pair is chosen.
        QVERIFY(!add->isEnabled());

        // An assigned pair shows its flags and service.
        clickCell(grid, 2, 0);
        QVERIFY(child<QCheckBox>(&form, "chkNISouCap")->isChecked());
        QVERIFY(!child<QCheckBox>(&form, "chkNIDesCap")->isChecked());
        // Combo index i stands for service i + 1, as the assignments below show (index 1 stores 2,
        // 15 stores 16, 2 stores 3).
        QCOMPARE(child<QComboBox>(&form, "cboNIType")->currentIndex(), 0);
        QCOMPARE(child<QLineEdit>(&form, "txtNITo")->text(), QStringLiteral("B->A"));
        QVERIFY(add->isEnabled());

        clickCell(grid, 0, 0);
        QVERIFY(!child<QCheckBox>(&form, "chkNISouCap")->isChecked());
        child<QComboBox>(&form, "cboNIType")->setCurrentIndex(1);
        child<QCheckBox>(&form, "chkNIDesCap")->setChecked(true);
        QTest::mouseClick(add, Qt::LeftButton);
        // Both of session 2's A->B tickets get service 2 and the called capital flag. The third
        // A->B row is session 3's and keeps 0|0|0. A->C is untouched.
        QCOMPARE(tickets(env, "TT_CALLERLOC = 'A' AND TT_RECEIVLOC = 'B'"),
                 QStringLiteral("2|8|A|B|2|0|1;2|8|A|B|2|0|1;3|8|A|B|0|0|0"));
        QCOMPARE(tickets(env, "TT_CALLERLOC = 'A' AND TT_RECEIVLOC = 'C'"), QStringLiteral("2|8|A|C|0|0|0"));
        const QString name2 = child<QComboBox>(&form, "cboNIType")->itemText(1);
        // After adding, the grid shows the new service name and the choice is reset.
        QCOMPARE(grid->item(0, 3)->text(), name2);
        QVERIFY(!child<QCheckBox>(&form, "chkNIDesCap")->isChecked());
        QCOMPARE(child<QLineEdit>(&form, "txtNITo")->text(), QString());
        QVERIFY(!add->isEnabled());

        // Assigned again: service and flags replaced.
        clickCell(grid, 0, 0);
        QVERIFY(child<QCheckBox>(&form, "chkNIDesCap")->isChecked());
        QCOMPARE(child<QComboBox>(&form, "cboNIType")->currentIndex(), 1);
        child<QComboBox>(&form, "cboNIType")->setCurrentIndex(15);
        child<QCheckBox>(&form, "chkNIDesCap")->setChecked(false);
        child<QCheckBox>(&form, "chkNISouCap")->setChecked(true);
        QTest::mouseClick(add, Qt::LeftButton);
        // Limited to session 2: the new values replace the old ones entirely.
        QCOMPARE(tickets(env, "TT_SESID = 2 AND TT_CALLERLOC = 'A' AND TT_RECEIVLOC = 'B'"),
                 QStringLiteral("2|8|A|B|16|1|0;2|8|A|B|16|1|0"));
        QCOMPARE(env.ui.messages(), QStringList());
        TALVEN_VERIFY_FORM_TERMS(&form);
    }

    // Only the pair column selects.
    void otherColumnsSelectNothing()
    {
        TestEnv env;
        prepare(env);
        frmNumInf form;
        form.show();
        auto* grid = child<QTableWidget>(&form, "grdNIRel");
        // Clicks in columns 1 to 3 must leave the pair box empty and adding disabled.
        for (int c = 1; c <= 3; ++c) {
            clickCell(grid, 1, c);
            QCOMPARE(child<QLineEdit>(&form, "txtNITo")->text(), QString());
            QVERIFY(!child<QPushButton>(&form, "cmdNIAddM")->isEnabled());
        }
    }

    // A location holding "->" is taken from its own column.
    void locationHoldingArrow()
    {
        TestEnv env;
        prepare(env);
        frmNumInf form;
        form.show();
        auto* grid = child<QTableWidget>(&form, "grdNIRel");
        // The pair's text holds two arrows, so splitting it by text would give the wrong caller.
        const int row = rowOf(grid, "Up->Down->Side");
        QVERIFY(row >= 0);
        clickCell(grid, row, 0);
        child<QComboBox>(&form, "cboNIType")->setCurrentIndex(2);
        click(&form, "cmdNIAddM");
        // The caller is taken from its own column as "Up->Down".
        QCOMPARE(tickets(env, "TT_CALLERLOC = 'Up->Down'"), QStringLiteral("2|8|Up->Down|Side|3|0|0"));
        // Only that one ticket gets service 3.
        QCOMPARE(env.count("TRAFFICTICKETS", "TT_SERVID = 3"), 1);
    }

    void serviceNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("known");
        QTest::newRow("unknown") << "No such service" << false;
        QTest::newRow("with a quote") << "Transit d'arrivée" << true;
    }

    // The chosen name is looked up as it stands: an unknown one gives 1005
    // (the pair keeps its values), one with a quote is found.
    void serviceNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, known);
        TestEnv env;
        prepare(env);
        // Term 102 is the one shown at combo index 1 (service 2), renamed here to a name with a
        // quote.
        if (known)
            QVERIFY(env.exec("UPDATE TERM SET TE_TERM = ? WHERE TE_ID = 102 AND TE_LANGID = 1", {name}));
        frmNumInf form;
        form.show();
        auto* services = child<QComboBox>(&form, "cboNIType");
        // The unknown name is added and chosen before the pair is clicked, which keeps it as the
        // current text.
        if (!known) {
            services->addItem(name);
            services->setCurrentIndex(services->count() - 1);
        }
        clickCell(child<QTableWidget>(&form, "grdNIRel"), 0, 0);
        if (known)
            services->setCurrentIndex(1);
        // The lookup uses this displayed text as it stands.
        QCOMPARE(services->currentText(), name);
        click(&form, "cmdNIAddM");
        if (known) {
            QCOMPARE(env.ui.messages(), QStringList());
            QCOMPARE(env.count("TRAFFICTICKETS", "TT_SESID = 2 AND TT_CALLERLOC = 'A' AND TT_RECEIVLOC = 'B' AND "
                                                 "TT_SERVID = 2"),
                     2);
        } else {
            // The message's placeholder is filled with the unknown name.
            QCOMPARE(env.ui.messages(), QStringList{modUtility::FillPlaceholders(
                                            qorTrans::GetMessage(trafficMsg::kServiceUnknown), {name})});
            // Only the seeded B->A ticket has a service, so nothing was assigned.
            QCOMPARE(env.count("TRAFFICTICKETS", "TT_SERVID <> 0"), 1);
        }
    }

    // The data-set list of the tickets and pairs forms: each data set and
    // location of the session once, by data set (tickets without one first)
    // then location, whatever the other sessions hold.
    void datasetList_data()
    {
        QTest::addColumn<QString>("tickets"); // (session, data set, location), ...
        QTest::addColumn<QStringList>("expected");
        // Only another session's tickets: empty list.
        QTest::newRow("none of the session") << "(3, 8, 'Elsewhere')" << QStringList();
        // Repeated data set and location pairs collapse to one entry.
        QTest::newRow("one data set") << "(2, 8, 'Capital'), (2, 8, 'Capital'), (2, 8, 'Capital')"
                                      << QStringList{"8 - Capital"};
        // Data sets are ordered by value (8, 10, 12), not as text, and session 3's are left out.
        QTest::newRow("among another session's")
            << "(2, 12, 'North'), (3, 10, 'X'), (2, 8, 'Capital'), (3, 9, 'Y'), (2, 12, 'North'), (2, 10, 'South'), "
               "(3, 13, 'Z')"
            << QStringList{"8 - Capital", "10 - South", "12 - North"};
        // Locations differing only in case share one entry; in this data it is the spelling
        // inserted first.
        QTest::newRow("two locations in a data set, case aside")
            << "(2, 8, 'capital'), (2, 8, 'Port'), (2, 8, 'Capital'), (2, 9, 'Zed'), (2, 8, 'port')"
            << QStringList{"8 - capital", "8 - Port", "9 - Zed"};
        // A NULL data set or location shows as empty text around " - ". Entries without a data set
        // come first.
        QTest::newRow("without a data set or a location")
            << "(2, NULL, 'Loose'), (2, NULL, NULL), (2, 5, NULL), (2, 5, 'Five'), (2, NULL, 'Loose'), (2, 5, NULL)"
            << QStringList{" - ", " - Loose", "5 - ", "5 - Five"};
        // Numeric ids are ordered by value (2 before 2.5) and the text id comes after them.
        QTest::newRow("ids that are not whole numbers")
            << "(2, 2.5, 'Half'), (2, 'x', 'Text'), (2, 2, 'Two'), (2, 2.5, 'Half')"
            << QStringList{"2 - Two", "2.5 - Half", "x - Text"};
    }

    void datasetList()
    {
        QFETCH(QString, tickets);
        QFETCH(QStringList, expected);
        TestEnv env;
        QVERIFY(env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_TRAFFIC) VALUES (2, 'Tickets', 1), "
                         "(3, 'Other', 1)"));
        // The row's text is spliced into VALUES, filling session, data set and location.
        QVERIFY(env.exec("INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID, TT_CURLOC) VALUES " + tickets));
        // The list is built directly for session 2, without any form.
        QCOMPARE(qorTraffic::DatasetList(2), expected);
        QCOMPARE(env.ui.count("MsgBox"), 0);
        // Odd ids must raise no message box and log no error.
        QVERIFY(env.errLogEntries().isEmpty());
    }

    // A session without tickets, right after one that had them: empty
    // lists, one blank row, nothing to add.
    void sessionWithoutTickets()
    {
        TestEnv env;
        prepare(env);
        frmNumInf form;
        form.show();
        QCOMPARE(child<QTableWidget>(&form, "grdNIRel")->rowCount(), 4);
        // Hiding, switching to session 4 and showing again makes the form reload for the new
        // session.
        form.hide();
        qorSession::SetSession(4);
        form.show();
        auto* grid = child<QTableWidget>(&form, "grdNIRel");
        QCOMPARE(child<QComboBox>(&form, "cboNIFrom")->count(), 0);
        // An empty session still shows one blank row in the grid.
        QCOMPARE(grid->rowCount(), 1);
        for (int c = 0; c < 4; ++c)
            QCOMPARE(grid->item(0, c)->text(), QString());
        // Clicking the blank row chooses no pair.
        clickCell(grid, 0, 0);
        QVERIFY(!child<QPushButton>(&form, "cmdNIAddM")->isEnabled());
        // The service list is still filled, with its 16 entries.
        QCOMPARE(child<QComboBox>(&form, "cboNIType")->count(), 16);
    }
};

QTEST_MAIN(TestTicketDatasets)
#include "tst_ticketdatasets.moc"
