// The width a list box asks for, whatever its entries hold: that of its
// widest entry while they are ordinary (no entry cut, as Qt sizes a list
// box by its entries), never below the length the form designed, at most
// ListWidthBound for an entry of any length, and narrower again once the
// long entry has gone; an editable list's box holds an entry chosen whole.
// A label shows a text of any length cut short, asking for no more than the
// screen.

#include "qorOutsideText.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QtTest>

namespace {

const QString kLong = QStringLiteral("Location").repeated(112500);
const QStringList kOrdinary{"Aruba", "Saint Helena, Ascension and Tristan da Cunha", "Zürich"};

// What Qt asks for a list box sized by its entries.
int naturalWidth(const QStringList& entries, int designed)
{
    QComboBox list;
    list.setSizeAdjustPolicy(QComboBox::AdjustToContents);
    list.setMinimumContentsLength(designed);
    list.addItems(entries);
    return list.sizeHint().width();
}

// The room the bound list box may take beyond its widest entry: a rounding
// to the width of an "X", and the room of an icon.
int slack(const QComboBox* list)
{
    return list->fontMetrics().horizontalAdvance(QLatin1Char('X')) + list->iconSize().width() + 4;
}

} // namespace

class TestListWidths : public QObject {
    Q_OBJECT
private slots:
    void width_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("designed"); // the design's minimum contents length
        QTest::addColumn<bool>("bound");   // an entry too long to ask for whole
        QTest::newRow("ordinary entries") << kOrdinary << 0 << false;
        QTest::newRow("no entry") << QStringList() << 0 << false;
        QTest::newRow("designed wider than the entries") << QStringList{"English"} << 18 << false;
        QTest::newRow("a long entry among ordinary ones") << (kOrdinary + QStringList{"9 - " + kLong}) << 0 << true;
        QTest::newRow("a long entry, designed") << QStringList{"9 - " + kLong} << 18 << true;
    }

    // The same whether the entries were there when the list box was bound or
    // came after.
    void width()
    {
        QFETCH(QStringList, entries);
        QFETCH(int, designed);
        QFETCH(bool, bound);
        for (const bool before : {true, false}) {
            QWidget window;
            auto* list = new QComboBox(&window);
            list->setMinimumContentsLength(designed);
            if (before)
                list->addItems(entries);
            qorForms::BoundListWidths(&window);
            if (!before)
                list->addItems(entries);
            const int width = list->sizeHint().width();
            if (bound) {
                const int frame = QComboBox().sizeHint().width();
                QVERIFY2(width <= qorForms::ListWidthBound(list) + frame, qPrintable(QString::number(width)));
                QVERIFY(width <= window.screen()->availableGeometry().width() / 2 + frame);
            } else {
                const int natural = naturalWidth(entries, designed);
                QVERIFY2(width >= natural && width <= natural + slack(list),
                         qPrintable(QStringLiteral("%1 for %2").arg(width).arg(natural)));
            }
            QCOMPARE(list->count(), entries.size());
            for (int i = 0; i < entries.size(); ++i)
                QCOMPARE(list->itemText(i), entries.at(i));
        }
    }

    void narrowerOnceTheLongEntryHasGone()
    {
        QWidget window;
        auto* list = new QComboBox(&window);
        qorForms::BoundListWidths(&window);
        list->addItems({"8 - Capital", "9 - " + kLong});
        QVERIFY(list->sizeHint().width() > naturalWidth({"8 - Capital"}, 0) + slack(list));
        list->clear();
        list->addItem(QStringLiteral("8 - Capital"));
        QVERIFY(list->sizeHint().width() <= naturalWidth({"8 - Capital"}, 0) + slack(list));
        list->addItem(QStringLiteral("9 - ") + kLong);
        list->removeItem(1);
        QVERIFY(list->sizeHint().width() <= naturalWidth({"8 - Capital"}, 0) + slack(list));
    }

    // Chosen from the list, a long entry is in the box whole; a limit the
    // form set for typing stays.
    void editableListHoldsTheEntryWhole()
    {
        QWidget window;
        auto* list = new QComboBox(&window);
        list->setEditable(true);
        auto* limited = new QComboBox(&window);
        limited->setEditable(true);
        limited->lineEdit()->setMaxLength(50);
        qorForms::BoundListWidths(&window);
        list->addItems({"English", kLong});
        list->setCurrentIndex(1);
        QCOMPARE(list->currentText(), kLong);
        QCOMPARE(limited->lineEdit()->maxLength(), 50);
    }

    void label_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("short") << "admin - Base" << QStringList{"admin - Base"};
        QTest::newRow("a long run") << "admin - " + kLong << QStringList{"admin - LocationLocation"};
        QTest::newRow("lines, one long")
            << "The database:\n/" + QString(4000, QLatin1Char('d')) + "\n\nKept:\n/old"
            << QStringList{"The database:", "/ddddddddd", "", "Kept:", "/old"};
    }

    // Each line from its start, cut short where it would pass three
    // quarters of the screen.
    void label()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        QLabel label;
        qorForms::ShowOutsideText(&label, text);
        const QStringList lines = label.text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), shown.size());
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(lines.at(i).startsWith(shown.at(i)), qPrintable(lines.at(i).left(80)));
        QVERIFY(label.sizeHint().width() <= label.screen()->availableGeometry().width() * 3 / 4 + 2 * label.margin() +
                                                 label.frameWidth() * 2 + 1);
        if (text.size() < 100)
            QCOMPARE(label.text(), text);
    }
};

QTEST_MAIN(TestListWidths)
#include "tst_listwidths.moc"
