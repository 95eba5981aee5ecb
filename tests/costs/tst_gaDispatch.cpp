// The general accountancy's dispatch arithmetic, called directly: the
// amortisation by asset percentages and by asset share over period, the
// periods that count as 10 years, the depreciation of a set of element
// amortisations and the balancing of the percentages.

#include "TestEnv.h"

#include "gaDispatch.h"

#include <QtTest>

using gaDispatch::Elements;
using gaDispatch::Periods;

// Registered so that element and period arrays can be data columns in the QtTest tables.
Q_DECLARE_METATYPE(Elements)
Q_DECLARE_METATYPE(Periods)

namespace {

// Fills the array from index 1 in the order given. Index 0 and any index past the values stay
// zero.
Elements elements(std::initializer_list<double> values)
{
    Elements out{};
    int e = 1;
    for (double v : values)
        out[e++] = v;
    return out;
}

// Fills periods the same way, also starting at index 1.
Periods periods(std::initializer_list<double> values)
{
    Periods out{};
    int e = 1;
    for (double v : values)
        out[e++] = v;
    return out;
}

// The six asset percentages, which add up to 100, serving as elements 1 to 6.
const QList<double> kAssets{10, 20, 30, 10, 20, 10};

} // namespace

class TestGaDispatch : public QObject {
    Q_OBJECT
private slots:
    void byAssetShares_data();
    void byAssetShares();
    void refusedPercentages();
    void periodsUsed();
    void byShareOverPeriod_data();
    void byShareOverPeriod();
    void weightsAddingUpToNothing();
    void depreciationOfTheAmortisations_data();
    void depreciationOfTheAmortisations();
    void balanced_data();
    void balanced();
};

void TestGaDispatch::byAssetShares_data()
{
    QTest::addColumn<double>("global");
    QTest::addColumn<double>("intangible");
    QTest::addColumn<double>("percentOther");
    QTest::addColumn<Elements>("expected");
    // Whole parts adding up to the global figure: the rounding goes to the
    // largest share.
    QTest::newRow("1001") << 1001.0 << 0.0 << 0.0 << elements({100, 200, 301, 100, 200, 100});
    // Element 6 carries the intangible amortisation's telephone share.
    QTest::newRow("intangible 50, 20 % other") << 1000.0 << 50.0 << 20.0 << elements({100, 200, 300, 100, 200, 140});
    // Element 6 adds the intangible's telephone part: above, 50 × 80 % = 40 gives 140, while with
    // 100 % other services it adds nothing and stays at 100.
    QTest::newRow("all other services") << 1000.0 << 50.0 << 100.0 << elements({100, 200, 300, 100, 200, 100});
}

// The result is optional, and the QVERIFY stops the test before an empty result is dereferenced.
void TestGaDispatch::byAssetShares()
{
    QFETCH(double, global);
    QFETCH(double, intangible);
    QFETCH(double, percentOther);
    QFETCH(Elements, expected);
    const auto parts = gaDispatch::ByAssetShares(global, kAssets, intangible, percentOther);
    QVERIFY(parts);
    QCOMPARE(*parts, expected);
}

// Three percentages are refused without a message. Six percentages with a negative one are refused
// with exactly one message.
void TestGaDispatch::refusedPercentages()
{
    TestEnv env;
    QVERIFY(!gaDispatch::ByAssetShares(1000, {10, 20, 30}, 0, 0));
    QVERIFY(env.ui.messages().isEmpty());
    // A negative percentage: the distribution says so, nothing is given.
    QVERIFY(!gaDispatch::ByAssetShares(1000, {10, 20, 30, 10, 40, -10}, 0, 0));
    QCOMPARE(env.ui.messages().size(), 1);
}

// Periods of 0 or below count as 10 years and are flagged as defaulted. A given 10 is used but not
// flagged, and 0.5 stays as given. The flags are indexed like the periods, with index 0 unused.
void TestGaDispatch::periodsUsed()
{
    const auto used = gaDispatch::PeriodsUsed(periods({10, 0, -3, 5, 0.5}));
    QCOMPARE(used.years, periods({10, 10, 10, 5, 0.5}));
    QCOMPARE(used.defaulted, (std::array<bool, 6>{false, false, true, true, false, false}));
}

// The global amortisation 1000 by asset share over period (the asset
// percentages 10, 20, 30, 10, 20, 10; intangible 100 with 20 % for other
// services): the depreciation 1000 and element 6's assets 500 give element 6
// a period of 5 years; without either it counts 8.
void TestGaDispatch::byShareOverPeriod_data()
{
    QTest::addColumn<Periods>("years");
    QTest::addColumn<double>("otherAssets");
    QTest::addColumn<double>("depreciation");
    QTest::addColumn<Elements>("expected");
    const Periods years = periods({10, 20, 10, 5, 25});
    // Worked row: the weights are assets over period, 10/10, 20/20, 30/10, 10/5 and 20/25, plus
    // 10/5 for element 6, adding to 9.8. Element 1 takes 1/9.8 of 1000 ≈ 102, and element 6 takes
    // 204 plus 100 × 80 % = 284.
    QTest::newRow("implied period") << years << 500.0 << 1000.0 << elements({102, 102, 306, 204, 82, 284});
    // With element 6 at 8 years its weight is 10/8 = 1.25. Rounding the parts leaves 998, and the
    // missing 2 go to element 3, the largest share, making 333.
    QTest::newRow("no depreciation: 8 years") << years << 500.0 << 0.0 << elements({110, 110, 333, 221, 88, 218});
    QTest::newRow("no assets of element 6: 8 years")
        << years << 0.0 << 1000.0 << elements({110, 110, 333, 221, 88, 218});
    QTest::newRow("period 0 counted as 10")
        << periods({10, 10, 10, 5, 25}) << 500.0 << 1000.0 << elements({93, 185, 278, 185, 74, 265});
    // The same assets and a shorter life take a larger share.
    QTest::newRow("equal periods") << periods({10, 10, 10, 10, 10}) << 500.0 << 1000.0
                                   << elements({91, 182, 272, 91, 182, 262});
}

void TestGaDispatch::byShareOverPeriod()
{
    QFETCH(Periods, years);
    QFETCH(double, otherAssets);
    QFETCH(double, depreciation);
    QFETCH(Elements, expected);
    // ShareOverPeriod returns six percentages, which must add to 100 within floating error.
    const auto shares = gaDispatch::ShareOverPeriod(kAssets, years, otherAssets, depreciation);
    QVERIFY(shares);
    QCOMPARE(shares->size(), 6);
    double sum = 0;
    for (double c : *shares)
        sum += c;
    QVERIFY(qAbs(sum - 100.0) < 1e-9);
    // ByShareOverPeriod splits the global 1000 by those shares and then adds the intangible's 100
    // × 80 % to element 6.
    const auto parts = gaDispatch::ByShareOverPeriod(1000, *shares, 100, 20);
    QVERIFY(parts);
    QCOMPARE(*parts, expected);
}

// No shares are given when every asset weight is zero or when fewer than six assets are passed.
void TestGaDispatch::weightsAddingUpToNothing()
{
    QVERIFY(!gaDispatch::ShareOverPeriod({0, 0, 0, 0, 0, 0}, periods({10, 10, 10, 10, 10}), 500, 1000));
    QVERIFY(!gaDispatch::ShareOverPeriod({10, 20}, periods({10, 10, 10, 10, 10}), 500, 1000));
}

void TestGaDispatch::depreciationOfTheAmortisations_data()
{
    QTest::addColumn<double>("percentOther");
    QTest::addColumn<bool>("given");
    QTest::addColumn<double>("telephone");
    QTest::addColumn<double>("depreciation");
    // 1100 in the elements, of which 100 x 80 % intangible.
    QTest::newRow("20 % other") << 20.0 << true << 1020.0 << 1275.0;
    QTest::newRow("no other services") << 0.0 << true << 1000.0 << 1000.0;
    // With all of it for other services, the gross-up would divide by zero, and no result is
    // given.
    QTest::newRow("all other services") << 100.0 << false << 0.0 << 0.0;
}

void TestGaDispatch::depreciationOfTheAmortisations()
{
    QFETCH(double, percentOther);
    QFETCH(bool, given);
    QFETCH(double, telephone);
    QFETCH(double, depreciation);
    const auto d = gaDispatch::FromAmortisations(elements({100, 200, 300, 100, 200, 200}), 100, percentOther);
    QCOMPARE(bool(d), given);
    if (d) {
        QCOMPARE(d->telephone, telephone);
        QCOMPARE(d->depreciation, depreciation);
    }
}

void TestGaDispatch::balanced_data()
{
    QTest::addColumn<Elements>("percentages");
    QTest::addColumn<int>("edited");
    QTest::addColumn<Elements>("expected");
    // The sum is 95, so element 6 takes the missing 5 to make the total 100.
    QTest::newRow("95: element 6 gains 5")
        << elements({10, 15, 30, 10, 20, 10}) << 2 << elements({10, 15, 30, 10, 20, 15});
    // The sum is 110. Element 6 can only fall from 4 to 0, so the remaining 6 come off the edited
    // element 2, taking it from 30 to 24.
    QTest::newRow("110 with element 6 at 4")
        << elements({10, 30, 30, 10, 26, 4}) << 2 << elements({10, 24, 30, 10, 26, 0});
    // When element 6 itself is the one edited, nothing is rebalanced, even though the sum is 120.
    QTest::newRow("element 6 edited keeps its value")
        << elements({10, 20, 30, 10, 20, 30}) << 6 << elements({10, 20, 30, 10, 20, 30});
    // The sum is 121 with element 6 already at 0. The edited element 1 drops only as far as 0,
    // leaving a sum of 120.
    QTest::newRow("never negative") << elements({1, 60, 60, 0, 0, 0}) << 1 << elements({0, 60, 60, 0, 0, 0});
    // These fractions add to 100 only up to floating error, and no change is made.
    QTest::newRow("sum of fractions is 100")
        << elements({0.1, 0.2, 29.7, 10, 20, 40}) << 1 << elements({0.1, 0.2, 29.7, 10, 20, 40});
    // An edited index of 0 names no element, so the percentages come back unchanged.
    QTest::newRow("no element") << elements({10, 10, 10, 10, 10, 10}) << 0 << elements({10, 10, 10, 10, 10, 10});
}

// Balanced takes the percentages and the index of the edited element and returns the adjusted set.
void TestGaDispatch::balanced()
{
    QFETCH(Elements, percentages);
    QFETCH(int, edited);
    QFETCH(Elements, expected);
    QCOMPARE(gaDispatch::Balanced(percentages, edited), expected);
}

QTEST_MAIN(TestGaDispatch)
#include "tst_gaDispatch.moc"
