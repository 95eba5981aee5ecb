// Every message id the program names (the constants of the messages headers
// of every library) has a text in language 1.

#include "TestEnv.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

class TestMessages : public QObject {
    Q_OBJECT
private slots:
    void everyNamedMessageHasAText();
};

// Reads each *Messages*.h header under the source tree's src directory and pulls every "constexpr
// long kName = digits;" constant out with the regular expression. It then needs exactly one TERM
// row in language 1 with non-blank text for each id. Failures are gathered as file:name=id, so one
// run reports every missing text.
void TestMessages::everyNamedMessageHasAText()
{
    TestEnv env;
    const QRegularExpression constant(QStringLiteral(R"(constexpr\s+long\s+(k\w+)\s*=\s*(\d+)\s*;)"));
    QDirIterator it(QStringLiteral(TALVEN_SOURCE_DIR "/src"), {QStringLiteral("*Messages*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int named = 0;
    QStringList missing;
    while (it.hasNext()) {
        QFile f(it.next());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = constant.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            ++named;
            const qlonglong id = match.captured(2).toLongLong();
            // A count of zero and a count of two or more both fail, so a duplicate row is reported
            // like a missing one.
            if (env.count("TERM", QStringLiteral("TE_ID = %1 AND TE_LANGID = 1 AND TRIM(TE_TERM) <> ''").arg(id)) != 1)
                missing << QFileInfo(f).fileName() + QLatin1Char(':') + match.captured(1) + QLatin1Char('=') +
                               match.captured(2);
        }
    }
    // Without this floor, a wrong path or pattern that matches no header would pass with an empty
    // list.
    QVERIFY2(named >= 10, "no messages header found");
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
}

QTEST_GUILESS_MAIN(TestMessages)
#include "tst_messages.moc"
