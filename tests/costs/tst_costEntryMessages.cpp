// Every message the cost-entry forms name has a text in language 1.

#include "TestEnv.h"

#include "costEntryMessages.h"
#include "qorTrans.h"

#include <QtTest>

// Each named message id is one data row, checked against the database and against the translation
// lookup.
class tst_costEntryMessages : public QObject {
    Q_OBJECT

private slots:
    void namedMessagesHaveTexts_data()
    {
        // QTest checks each streamed value against this column type, so every constant listed must
        // be a long.
        QTest::addColumn<long>("id");
        QTest::newRow("kGccInputsZero") << costEntryMsg::kGccInputsZero;
        QTest::newRow("kGccBelowOne") << costEntryMsg::kGccBelowOne;
        QTest::newRow("kGccAboveThree") << costEntryMsg::kGccAboveThree;
        QTest::newRow("kUsedAboveCurrent") << costEntryMsg::kUsedAboveCurrent;
        QTest::newRow("kCapacityZero") << costEntryMsg::kCapacityZero;
        QTest::newRow("kInefficiencyCaption") << costEntryMsg::kInefficiencyCaption;
        QTest::newRow("kInefficiencyOutOfRange") << costEntryMsg::kInefficiencyOutOfRange;
        QTest::newRow("kGsmUsedAboveCurrent") << costEntryMsg::kGsmUsedAboveCurrent;
        QTest::newRow("kGsmLossOutOfRange") << costEntryMsg::kGsmLossOutOfRange;
    }

    void namedMessagesHaveTexts()
    {
        QFETCH(long, id);
        // A fresh environment per row, so each id is looked up on unchanged data.
        TestEnv env;
        // Exactly one language-1 text: a missing or duplicated TERM row both fail.
        QCOMPARE(env.count("TERM", QStringLiteral("TE_ID = %1 AND TE_LANGID = 1").arg(id)), 1);
        const QString text = qorTrans::GetMessage(id);
        QVERIFY(!text.trimmed().isEmpty());
        // Rejects the fallback text returned for an id without a message, as well as blank text.
        QVERIFY(text != QStringLiteral("No message in the database."));
    }
};

QTEST_MAIN(tst_costEntryMessages)
#include "tst_costEntryMessages.moc"
