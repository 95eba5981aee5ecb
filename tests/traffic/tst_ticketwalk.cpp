// The analyst's walk through the three ticket forms as the program opens
// them by name: import a file, give every location pair a service, count on
// OK and normalise, and the main window shows method 1.

#include "FormDriver.h"
#include "TestEnv.h"
#include "TicketFileGenerator.h"

#include "qorModule_forms.h"
#include "qorSession.h"
#include "trafficForms.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

// Walks the ticket import through the traffic forms by mouse clicks and checks tickets, services
// and normalised volumes in the database.
class TestTicketWalk : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Done once for all tests, so qorForms can open the traffic forms by name.
        OfferTrafficForms();
        RegisterOffered();
    }

    void cleanup()
    {
        // Each form is unloaded after a test so the next test gets new instances.
        for (const char* name : {"frmTA", "frmNumInf", "frmTAN"})
            qorForms::Unload(QString::fromLatin1(name));
    }

    void walk()
    {
        TestEnv env;
        // Session 2 is created with SE_TRAFFIC 1 and made current; every later check filters on
        // session 2.
        QVERIFY(env.exec("INSERT INTO T_SESSION (SE_ID, SE_NAME, SE_TRAFFIC) VALUES (2, 'Tickets', 1)"));
        qorSession::SetSession(2);
        TicketFiles::Options o;
        o.lines = 150;
        o.days = QStringLiteral("5");
        const QString path = QDir(env.dir()).filePath("calls.txt");
        // The summary's row count is what the import must store.
        const TicketFiles::Summary sum = TicketFiles::WriteTicketFile(path, o);
        // Clears the recorded UI activity so the later checks of forms, calls and messages see
        // only the walk.
        env.ui.clear();

        // The location information: every pair gets service 3 or 13 by row.
        int pairs = 0;
        DriveForm(env.ui, "frmNumInf", [&](QWidget* f) {
            auto* grid = f->findChild<QTableWidget*>("grdNIRel");
            auto* services = f->findChild<QComboBox*>("cboNIType");
            auto* add = f->findChild<QPushButton*>("cmdNIAddM");
            // One grid row per location pair; this count must later equal the distinct caller and
            // receiver pairs among the tickets.
            pairs = grid->rowCount();
            for (int r = 0; r < grid->rowCount(); ++r) {
                // The row is scrolled into view first so the click lands on its cell.
                grid->scrollToItem(grid->item(r, 0));
                const QRect cell = grid->visualRect(grid->model()->index(r, 0));
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                // Even rows take combo index 2 and odd rows index 12; afterwards the tickets must
                // hold only services 3 and 13.
                services->setCurrentIndex(r % 2 == 0 ? 2 : 12);
                QTest::mouseClick(add, Qt::LeftButton);
            }
            QTest::mouseClick(f->findChild<QPushButton*>("cmdNIOK"), Qt::LeftButton);
            return 1;
        });
        // The normalisation: real international outgoing traffic 1,000,000.
        DriveForm(env.ui, "frmTAN", [&](QWidget* f) {
            f->findChild<QLineEdit*>("txtTANRealTraffic")->setText("1000000");
            QTest::mouseClick(f->findChild<QPushButton*>("cmdTANOK"), Qt::LeftButton);
            // The form's Normalised property decides the returned 1 or 0.
            return f->property("Normalised").toBool() ? 1 : 0;
        });

        QVERIFY(qorForms::Show("frmTA", QString(), false, {}) == 0);
        QWidget* ta = qorForms::Form("frmTA");
        // Queues the file that the next file dialog returns.
        env.ui.openFileNames << path;
        QTest::mouseClick(ta->findChild<QPushButton*>("cmdTAImport"), Qt::LeftButton);
        QCOMPARE(env.count("TRAFFICTICKETS", "TT_SESID = 2"), int(sum.rows));
        QVERIFY(pairs > 10);
        QCOMPARE(
            env.scalar("SELECT COUNT(*) FROM (SELECT DISTINCT TT_CALLERLOC, TT_RECEIVLOC FROM TRAFFICTICKETS)").toInt(),
            pairs);
        QCOMPARE(env.count("TRAFFICTICKETS", "TT_SERVID NOT IN (3, 13)"), 0);

        QTest::mouseClick(ta->findChild<QPushButton*>("cmdTAOK"), Qt::LeftButton);
        // Location information opens before normalisation, and the main window's last call is
        // PopulateTraffic.
        QCOMPARE(env.ui.forms(), (QStringList{"frmNumInf", "frmTAN"}));
        QCOMPARE(env.ui.mainWindowCalls().last(), QStringLiteral("PopulateTraffic"));
        QVERIFY(!ta->isVisible());
        // Service 3 carries the full real traffic of 1,000,000.
        QCOMPARE(
            env.scalar("SELECT TV_AMOUNT FROM TRAFFICVOLUME WHERE TV_SESID = 2 AND TV_METHOD = 1 AND TV_SERVID = 3")
                .toDouble(),
            1000000.0);
        // Services 3 and 13 keep the proportions of their tickets.
        const double counted3 = env.scalar("SELECT SUM(TT_TIME / TT_DURATION) * 1440 * 365 FROM TRAFFICTICKETS "
                                           "WHERE TT_SERVID = 3")
                                    .toDouble();
        const double counted13 = env.scalar("SELECT SUM(TT_TIME / TT_DURATION) * 1440 * 365 FROM TRAFFICTICKETS "
                                            "WHERE TT_SERVID = 13")
                                     .toDouble();
        const double stored13 = env.scalar("SELECT TV_AMOUNT FROM TRAFFICVOLUME WHERE TV_SESID = 2 AND TV_METHOD = 1 "
                                           "AND TV_SERVID = 13")
                                    .toDouble();
        // Service 13 must stand to 1,000,000 as its counted traffic stands to service 3's, within
        // 1e-5. If 13 counts half of 3, it stores 500,000.
        QVERIFY(std::abs(stored13 / 1000000.0 - counted13 / counted3) < 1e-5);
        QCOMPARE(env.count("TRAFFICVOLUME", "TV_SESID = 2 AND TV_METHOD = 1"), 16);
        // No message was shown during the walk.
        QCOMPARE(env.ui.messages(), QStringList());
    }
};

QTEST_MAIN(TestTicketWalk)
#include "tst_ticketwalk.moc"
