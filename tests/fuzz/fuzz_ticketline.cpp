// Fuzzes the reading of one ticket line: the byte-level reader must not
// crash and must agree with the text procedures on the decoded line (the
// pieces, the call time, the day fraction, whether it holds a control
// character). A difference aborts.

#include "qorTicketLine.h"

#include "cp1252.h"
#include "modUtility.h"
#include "qorErrors.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace qorTraffic;

namespace {

[[noreturn]] void differ(const char* what, const QString& line)
{
    std::fprintf(stderr, "readings differ (%s) on \"%s\"\n", what, qPrintable(line));
    std::abort();
}

} // namespace

// The reference procedures keep what they log in memory until the log is
// emptied, which the leak check would take for a leak after every run.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int runs = 0;
    if (runs++ % 256 == 0) {
        // MinutesToTime logs every bad time, and the log is written to disk
        // at every entry: it lives in memory-backed storage where there is
        // one, and is emptied now and then.
        static const bool opened =
            (qorErrors::OpenErrLog(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                             : QDir::tempPath()),
             true);
        (void)opened;
        qorErrors::ClearErrLog(true);
    }
    if (size > size_t(kMaxLineBytes))
        return 0;
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    // A line never holds its line break.
    if (line.find('\n') != std::string_view::npos)
        return 0;
    const bool utf8 = IsUtf8(line);
    const QString text =
        utf8 ? QString::fromUtf8(line.data(), qsizetype(size)) : cp1252::Decode(line.data(), qsizetype(size));

    bool control = false;
    for (const QChar c : text)
        control = control || c.category() == QChar::Other_Control;
    if (HasControl(line, utf8) != control)
        differ("control character", text);

    LineSplitter split;
    const int n = split.Split(line);
    const QStringList ref = modUtility::SliceString(text, QStringLiteral(","));
    if (n != ref.size())
        differ("piece count", text);
    for (int i = 0; i < n && i < LineSplitter::kKeptPieces; ++i) {
        const std::string_view p = split.Piece(i);
        const QString piece =
            utf8 ? QString::fromUtf8(p.data(), qsizetype(p.size())) : cp1252::Decode(p.data(), qsizetype(p.size()));
        if (piece != ref.at(i))
            differ("piece", text);
    }
    if (n >= 3) {
        const long seconds = CallSeconds(split.Piece(2));
        const QString time = modUtility::MinutesToTime(ref.at(2));
        double fraction = time == QLatin1String("-1") ? -1 : modUtility::TimeToDayFraction(time);
        if (fraction >= 1)
            fraction = -1;
        if ((seconds < 0) != (fraction < 0))
            differ("time accepted", text);
        if (seconds >= 0 && double(seconds) / double(kSecondsPerDay) != fraction)
            differ("day fraction", text);
    }
    double days = 0;
    if (ParseDays(line, &days) && !(days > 0 && std::isfinite(days)))
        differ("days", text);
    return 0;
}
