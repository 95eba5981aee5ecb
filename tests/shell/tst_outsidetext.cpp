// Text from outside of 900,000 characters (a location, a session, operator,
// country, currency, language or login name, the header of an exchange
// file), in each place a window shows it: the window stays within the screen
// with all its buttons, a list box's opened list is no wider than the screen
// either, and a list's entry is there whole, to be chosen.
//
// The screen is that of a small desktop, 1280 pixels wide and high, which
// every window of the program fits while it shows short texts.

#include "ShellFixture.h"

#include "FormDriver.h"
#include "GoldenStudy.h"
#include "costForms.h"
#include "cp1252.h"
#include "exchangeForms.h"
#include "modelForms.h"
#include "qorModule_forms.h"
#include "reportForms.h"
#include "trafficForms.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QScreen>
#include <QTableWidget>

namespace {

const QString kLong = QStringLiteral("Outside").repeated(128572).left(900000);

// A control's place on the screen.
QRect onScreen(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

QString size(const QRect& r)
{
    return QStringLiteral("%1 x %2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// The row of a list, tree or grid holding the long text whole, -1 without.
int rowHolding(const QAbstractItemModel* model, const QString& text)
{
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->index(r, c).data().toString().contains(text))
                return r;
    return -1;
}

// The golden study, current, in Aruba; an administrator logged in.
void loadStudy(ShellFixture& f)
{
    golden::loadInputs(f.env);
    golden::loadDistribution(f.env);
    golden::loadTrafficEq(f.env);
    golden::loadCosts(f.env);
    QVERIFY(f.env.exec("UPDATE T_SESSION SET SE_COUNTRYID = 12 WHERE SE_ID = ?", {golden::kSession}));
    f.env.logIn();
    qorSession::SetSession(golden::kSession);
}

} // namespace

class TestOutsideText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        OfferModelForms();
        OfferCostForms();
        OfferTrafficForms();
        OfferReports();
        OfferExchangeForms();
    }
    void cleanup()
    {
        UnloadFormsButMain();
    }
    void windowStaysOnScreen_data();
    void windowStaysOnScreen();
};

void TestOutsideText::windowStaysOnScreen_data()
{
    QTest::addColumn<QStringList>("statements"); // "?" is the long text
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("step"); // "pair": the pair chosen; "file": an exchange file read
    QTest::addColumn<int>("listed");   // the characters a list shows of it (-1: all)

    const QString tickets = QStringLiteral(
        "INSERT INTO TRAFFICTICKETS (TT_SESID, TT_DATASETID, TT_CURLOC, TT_DURATION, TT_CALLERLOC, TT_RECEIVLOC, "
        "TT_TIME, TT_SERVID, TT_CAP_CALLER, TT_CAP_CALLED) VALUES (2, 8, %1, 7, %2, 'B', 0.01, 0, 0, 0)");
    const QStringList location{tickets.arg("?", "'A'")};
    const QStringList caller{tickets.arg("'Capital'", "?")};
    const QStringList country{"UPDATE TERM SET TE_TERM = ? WHERE TE_LANGID = 1 AND TE_ID = "
                              "(SELECT CO_NAMEID FROM COUNTRY WHERE CO_ID = 12)"};
    const QStringList currency{"UPDATE COUNTRY SET CO_CCYISO = ? WHERE CO_ID = 12"};
    const QStringList operatorName{"UPDATE T_SESSION SET SE_OPNAME = ? WHERE SE_ID = 2"};
    const QStringList sessionName{"UPDATE T_SESSION SET SE_NAME = ? WHERE SE_ID = 2"};
    const QStringList language{"INSERT INTO LANG (LA_ID, LA_NAME) VALUES (7, ?)",
                               "INSERT INTO TERM (TE_ID, TE_LANGID, TE_GUI, TE_TERM, TE_INDEX) SELECT TE_ID, 7, "
                               "TE_GUI, TE_TERM, TE_INDEX FROM TERM WHERE TE_LANGID = 1"};

    QTest::newRow("data-set location, location information")
        << location << "frmNumInf" << "" << "cboNIFrom" << "" << -1;
    QTest::newRow("caller's location, list of pairs") << caller << "frmNumInf" << "" << "grdNIRel" << "" << -1;
    QTest::newRow("caller's location, pair chosen") << caller << "frmNumInf" << "" << "txtNITo" << "pair" << -1;
    QTest::newRow("country, session settings") << country << "frmGetSesName" << "UPDATE" << "cboNSCountry" << "" << -1;
    QTest::newRow("country, main window") << country << "frmMain" << "" << "txtMCountry" << "" << -1;
    QTest::newRow("currency, session settings") << currency << "frmGetSesName" << "UPDATE" << "txtNSCurr" << "" << -1;
    QTest::newRow("currency, main window") << currency << "frmMain" << "" << "txtMCurr" << "" << -1;
    QTest::newRow("operator, session settings")
        << operatorName << "frmGetSesName" << "UPDATE" << "txtNSOperName" << "" << -1;
    QTest::newRow("operator, main window") << operatorName << "frmMain" << "" << "txtMOperName" << "" << -1;
    QTest::newRow("operator of a price")
        << QStringList{"INSERT INTO PRICESEVAL (IPE_SESID, IPE_OPER, IPE_SERVID) VALUES (2, ?, 5)"} << "frmIPE"
        << "" << "grdIPE" << "" << -1;
    QTest::newRow("language, translation") << language << "frmTR" << "" << "cboTRLang" << "" << -1;
    QTest::newRow("language, language choice") << language << "frmCL" << "" << "cboCLLang" << "" << -1;
    QTest::newRow("login")
        << QStringList{"INSERT INTO USERS (U_ID, U_NAME, U_PASSWD, U_ADMIN, U_RESPONSIBLE) VALUES (9, ?, 'x', 0, 0)"}
        << "frmModLogin" << "" << "cbMLLogin" << "" << -1;
    QTest::newRow("session, status bar") << sessionName << "frmMain" << "" << "pnlMStatus1" << "" << -1;
    // The session lists show the first 36 characters of a name by design.
    QTest::newRow("session, open") << sessionName << "frmOpenSession" << "" << "lstOSSessionList" << "" << 36;
    QTest::newRow("session, export") << sessionName << "frmExp" << "" << "lstExpSessionList" << "" << 36;
    QTest::newRow("exchange file, session") << QStringList() << "frmExp" << "" << "txtExpSess" << "file" << -1;
    QTest::newRow("exchange file, country") << QStringList() << "frmExp" << "" << "txtExpCountry" << "file" << -1;
    QTest::newRow("exchange file, operator") << QStringList() << "frmExp" << "" << "txtExpOper" << "file" << -1;
}

void TestOutsideText::windowStaysOnScreen()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, window);
    QFETCH(QString, mode);
    QFETCH(QString, control);
    QFETCH(QString, step);
    QFETCH(int, listed);
    ShellFixture f;
    QVERIFY(f.initialized);
    loadStudy(f);
    for (const QString& sql : std::as_const(statements))
        QVERIFY2(f.env.exec(sql, sql.contains(QLatin1Char('?')) ? QVariantList{kLong} : QVariantList()),
                 qPrintable(sql));
    const QRect screen = f.main->screen()->availableGeometry();

    // The window opened as the program opens it.
    QWidget* shown = nullptr;
    if (window == QLatin1String("frmMain")) {
        shown = f.main;
        f.main->move(screen.topLeft());
        f.main->show();
        qorSession::SetSession(golden::kSession);
    } else if (window == QLatin1String("frmOpenSession")) {
        // The Open command's own dialog, left open.
        f.env.ui.formHandlers.insert(window, [&](const QString& m, const QVariantMap& p) {
            qorForms::Show(window, m, false, p);
            return 0;
        });
        f.main->findChild<QAction*>(QStringLiteral("mnuOpen"))->trigger();
        shown = qorForms::Existing(window);
    } else {
        QWidget* form = qorForms::Form(window);
        QVERIFY(form);
        QVariantMap properties;
        if (form->metaObject()->indexOfProperty("Reload") >= 0)
            properties.insert(QStringLiteral("Reload"), true);
        qorForms::Show(window, mode, false, properties);
        if (window == QLatin1String("frmModLogin"))
            qorForms::Invoke(form, "Initialize");
        shown = form;
    }
    QVERIFY(shown && shown->isVisible());
    QWidget* place = shown->findChild<QWidget*>(control);
    QVERIFY(place);
    if (step == QLatin1String("pair")) {
        auto* grid = shown->findChild<QTableWidget*>(QStringLiteral("grdNIRel"));
        const int row = rowHolding(grid->model(), kLong);
        QVERIFY(row >= 0);
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    } else if (step == QLatin1String("file")) {
        const QString path = f.env.dir() + QStringLiteral("/long.qor");
        QByteArray bytes;
        QVERIFY(cp1252::Encode(QStringLiteral("SessionName:%1\r\nCountryID:999\r\nCountryName:%1\r\nOperator:%1\r\n"
                                              "Year:2003\r\nFXRate:1\r\n")
                                   .arg(kLong),
                               bytes));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        f.env.ui.openFileNames.enqueue(path);
        QTest::mouseClick(shown->findChild<QAbstractButton*>(QStringLiteral("cmdExpFile")), Qt::LeftButton);
    }
    QCoreApplication::processEvents();

    // On the screen, with all its buttons and the place showing the text.
    QVERIFY2(screen.contains(shown->frameGeometry()),
             qPrintable(size(shown->frameGeometry()) + QStringLiteral(" on ") + size(screen)));
    for (const QAbstractButton* b : shown->findChildren<QAbstractButton*>())
        if (b->isVisible())
            QVERIFY2(screen.contains(onScreen(b)), qPrintable(b->objectName() + QStringLiteral(" at ") +
                                                                 size(onScreen(b))));
    QVERIFY2(screen.contains(onScreen(place)), qPrintable(size(onScreen(place))));

    if (auto* list = qobject_cast<QComboBox*>(place)) {
        // Whole among the entries, and chosen from the opened list, which
        // stays on the screen too.
        const int row = rowHolding(list->model(), kLong);
        QVERIFY(row >= 0);
        list->setCurrentIndex(row == 0 ? list->count() - 1 : 0);
        list->showPopup();
        QAbstractItemView* view = list->view();
        QTRY_VERIFY(view->isVisible());
        const QRect opened = view->window()->frameGeometry();
        QVERIFY2(opened.left() >= screen.left() && opened.right() <= screen.right(), qPrintable(size(opened)));
        view->scrollTo(view->model()->index(row, 0));
        const QRect item = view->visualRect(view->model()->index(row, 0)).intersected(view->viewport()->rect());
        QVERIFY(!item.isEmpty());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
        QTRY_VERIFY(!view->isVisible());
        QCOMPARE(list->currentIndex(), row);
        QVERIFY(list->currentText().contains(kLong));
    } else if (auto* items = qobject_cast<QAbstractItemView*>(place)) {
        QVERIFY(rowHolding(items->model(), listed < 0 ? kLong : kLong.left(listed)) >= 0);
    } else if (auto* box = qobject_cast<QLineEdit*>(place)) {
        QVERIFY(box->text().contains(kLong.left(15)));
    } else if (auto* label = qobject_cast<QLabel*>(place)) {
        // It shows the text's start, and asks for no more than the screen
        // wherever it is laid out.
        QVERIFY(label->text().contains(kLong.left(15)));
        QVERIFY2(label->sizeHint().width() <= screen.width(), qPrintable(QString::number(label->sizeHint().width())));
    } else {
        QFAIL("a control of another kind");
    }
}

int main(int argc, char** argv)
{
    // The offscreen screen (800 pixels) seen at a scale of 0.625.
    qputenv("QT_SCREEN_SCALE_FACTORS", "0.625");
    QApplication app(argc, argv);
    TestOutsideText test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_outsidetext.moc"
