// The error log: 10,000 entries, timed per thousand. Writing an entry must
// not cost more as the log grows: the last thousand within twice the time of
// the first. The reference is a bare loop that writes lines of the same size
// to a file, one write each: what any log that keeps every entry on disk
// pays at least.
//
// Usage: bench_errlog [rounds]   (the best of the rounds counts; default 3)

#include "qorErrors.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

constexpr int kEntries = 10000;
constexpr int kBlock = 1000;
// The log does more per entry than one bare write (a date, escaping, a seek):
// a generous bound that still catches a log gone slow from the start.
constexpr double kReferenceFactor = 25.0;

const QString kDescription =
    QStringLiteral("GetDataset: no such column: SE_NAMEX Unable to execute statement <\"quoted\" & more>");
const QString kSource = QStringLiteral("qorSession.GetOpName([long])");

double usPerEntry(qint64 nsecs, int entries)
{
    return double(nsecs) / 1000.0 / entries;
}

// Microseconds per entry of the first block of a bare write loop.
double referenceRun(const QString& folder)
{
    QFile f(folder + QStringLiteral("/reference.xml"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return -1;
    const QByteArray line = QByteArrayLiteral("    <error date=\"2024-01-01 00:00:00\" number=\"1\" desc=\"") +
                            kDescription.toUtf8() + QByteArrayLiteral("\" source=\"") + kSource.toUtf8() +
                            QByteArrayLiteral("\"/>\n</errLog>\n");
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kBlock; ++i)
        f.write(line);
    return usPerEntry(t.nsecsElapsed(), kBlock);
}

struct Round {
    double first = 0;
    double last = 0;
};

Round logRun(const QString& folder)
{
    qorErrors::OpenErrLog(folder);
    Round r;
    QElapsedTimer t;
    for (int block = 0; block < kEntries / kBlock; ++block) {
        t.start();
        for (int i = 0; i < kBlock; ++i)
            qorErrors::LogError(block * kBlock + i + 1, kDescription, kSource);
        const double us = usPerEntry(t.nsecsElapsed(), kBlock);
        if (block == 0)
            r.first = us;
        r.last = us;
    }
    return r;
}

// The figures mean something only if the log holds every entry, in order.
bool logIsWhole(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader x(&f);
    int n = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("error")) {
            if (x.attributes().value(QLatin1String("number")).toInt() != n + 1)
                return false;
            ++n;
        }
    }
    return !x.hasError() && n == kEntries;
}

void line(const char* name, double value, double limit, bool* allPassed)
{
    const bool pass = value <= limit;
    *allPassed = *allPassed && pass;
    std::printf("%s %.2f (target <= %.2f) %s\n", name, value, limit, pass ? "PASS" : "FAIL");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "bench_errlog: no temporary folder\n");
        return 1;
    }

    double reference = std::numeric_limits<double>::max();
    Round best{std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    for (int i = 0; i < rounds; ++i) {
        reference = std::min(reference, referenceRun(dir.path()));
        const Round r = logRun(dir.path());
        best.first = std::min(best.first, r.first);
        best.last = std::min(best.last, r.last);
        if (!logIsWhole(qorErrors::ErrLogPath())) {
            std::fprintf(stderr, "bench_errlog: the log does not hold the %d entries in order\n", kEntries);
            return 1;
        }
    }
    qorErrors::CloseErrLog();

    std::printf("# reference: a bare write of a line of the same size, %.2f us per entry\n", reference);
    bool allPassed = true;
    line("errlog_first_1000_us_per_entry", best.first, kReferenceFactor * reference, &allPassed);
    line("errlog_last_1000_us_per_entry", best.last, 2.0 * best.first, &allPassed);
    return allPassed ? 0 : 1;
}
