// The asset check's decision, without a form: what a figure of the
// international switch or the national transmission makes of the boxes that
// depend on it, against the stored figure and the session's traffic.

#include "assetChecks.h"

#include <QtTest>

#include <optional>

using assetChecks::Verdict;

Q_DECLARE_METATYPE(Verdict)
Q_DECLARE_METATYPE(std::optional<double>)

class tst_assetChecks : public QObject {
    Q_OBJECT

private slots:
    void decide_data()
    {
        QTest::addColumn<std::optional<double>>("figure");
        QTest::addColumn<std::optional<double>>("stored");
        QTest::addColumn<double>("traffic");
        QTest::addColumn<Verdict>("verdict");
        const std::optional<double> none;
        const std::optional<double> zero(0.0);
        const std::optional<double> amount(5000.0);
        // Nothing stored yet: only a 0 against traffic matters.
        QTest::newRow("no row, 0, traffic") << zero << none << 1200.0 << Verdict::Refuse;
        QTest::newRow("no row, 0, no traffic") << zero << none << 0.0 << Verdict::Go;
        QTest::newRow("no row, amount, traffic") << amount << none << 1200.0 << Verdict::Go;
        // A stored row: a 0 locks without traffic and is refused with it; an
        // amount frees the dependent boxes.
        QTest::newRow("row, 0, traffic") << zero << amount << 1200.0 << Verdict::Refuse;
        QTest::newRow("row of 0, 0, traffic") << zero << zero << 1200.0 << Verdict::Refuse;
        QTest::newRow("row, 0, no traffic") << zero << amount << 0.0 << Verdict::Lock;
        QTest::newRow("row, amount, traffic") << amount << zero << 1200.0 << Verdict::Free;
        QTest::newRow("row, amount, no traffic") << amount << amount << 0.0 << Verdict::Free;
        QTest::newRow("row, negative amount") << std::optional<double>(-1.0) << amount << 0.0 << Verdict::Free;
        // A box that holds no number yet: nothing to decide.
        QTest::newRow("no number, row, traffic") << none << amount << 1200.0 << Verdict::Go;
        QTest::newRow("no number, no row") << none << none << 0.0 << Verdict::Go;
    }

    void decide()
    {
        QFETCH(std::optional<double>, figure);
        QFETCH(std::optional<double>, stored);
        QFETCH(double, traffic);
        QFETCH(Verdict, verdict);
        QCOMPARE(assetChecks::Decide(figure, stored, traffic), verdict);
    }

    void questions()
    {
        QCOMPARE(assetChecks::Question(2), 1102L);
        QCOMPARE(assetChecks::Question(3), 1103L);
    }
};

QTEST_MAIN(tst_assetChecks)
#include "tst_assetChecks.moc"
