#pragma once
// Call-ticket files for the tests and the benchmark: a header, then call
// lines between about fifty locations (quotes, accents, runs of blanks) with
// call times from 0:01 to 120:59, in UTF-8 or Windows-1252, with LF or CRLF
// line ends, and an optional bad line of a chosen kind and place.
//
//   TicketFiles::Options o;
//   o.lines = 200000;
//   o.bad = TicketFiles::BadKind::TooFewPieces;  // the last line
//   const auto sum = TicketFiles::WriteTicketFile(path, o);
//
// A seed gives the same bytes on every platform: the draws are reduced from
// std::mt19937's own output (whose sequence the standard fixes), never
// through a distribution whose algorithm the library chooses.

#include "cp1252.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace TicketFiles {

enum class Encoding { Utf8, Windows1252 };

enum class BadKind {
    None,
    TooFewPieces,     // "A,B"
    BlankLine,        // ""
    NoSeconds,        // "A,B,7"
    MinutesNotNumber, // "A,B,x:10"
    SecondsOver59,    // "A,B,3:75"
    DayOrMore,        // "A,B,1440:00"
    TooLong,          // a line over 64 KiB
    HeaderNoDays,     // header "Capital"
    HeaderDaysText,   // header "Capital, abc"
    HeaderDaysZero,   // header "Capital, 0"
};

struct Options {
    qint64 lines = 1000; // call lines (good ones)
    quint32 seed = 1;
    bool crlf = false;
    Encoding encoding = Encoding::Utf8;
    bool bom = false; // a UTF-8 byte order mark before the header
    QString location = QStringLiteral("Capital");
    QString days = QStringLiteral("7");
    BadKind bad = BadKind::None;
    // The file line the bad line becomes (the header is line 1); -1 puts it
    // after the last call. Header kinds replace the header whatever this is.
    qint64 badLine = -1;
    // Pieces written around blanks and separators (" , ", runs of blanks).
    bool untidy = true;
};

struct Summary {
    bool written = false;
    qint64 rows = 0;          // good call lines written
    qint64 totalSeconds = 0;  // their call times added up
    qint64 badLineNumber = 0; // the bad line's number in the file, 0 without one
};

// The locations, as they are written (with runs of blanks) ...
inline const QStringList& Locations()
{
    static const QStringList names = [] {
        QStringList l{QStringLiteral("Capital"),   QStringLiteral("L'Aquila"),   QStringLiteral("Saint-Étienne"),
                      QStringLiteral("Zürich"),    QStringLiteral("New   York"), QStringLiteral("Bad  Ischl"),
                      QStringLiteral("São Paulo"), QStringLiteral("Köln"),       QStringLiteral("Málaga"),
                      QStringLiteral("O'Higgins"), QStringLiteral("Île-Rousse"), QStringLiteral("Ñuñoa"),
                      QStringLiteral("Genève"),    QStringLiteral("Reykjavík")};
        // Every name can be written in both encodings.
        for (int i = 1; l.size() < 50; ++i)
            l << QStringLiteral("Town %1").arg(i, 2, 10, QLatin1Char('0'));
        return l;
    }();
    return names;
}

// ... and as they are stored: blank runs joined, blanks around dropped.
inline QString StoredName(const QString& written)
{
    QString s = written.trimmed();
    while (s.contains(QLatin1String("  ")))
        s.replace(QLatin1String("  "), QLatin1String(" "));
    return s;
}

namespace detail {

inline QByteArray encode(const QString& text, Encoding e)
{
    if (e == Encoding::Utf8)
        return text.toUtf8();
    QByteArray out;
    cp1252::Encode(text, out);
    return out;
}

inline std::string badLineText(BadKind kind)
{
    switch (kind) {
    case BadKind::TooFewPieces:
        return "A,B";
    case BadKind::BlankLine:
        return "";
    case BadKind::NoSeconds:
        return "A,B,7";
    case BadKind::MinutesNotNumber:
        return "A,B,x:10";
    case BadKind::SecondsOver59:
        return "A,B,3:75";
    case BadKind::DayOrMore:
        return "A,B,1440:00";
    case BadKind::TooLong:
        return std::string(70000, 'x') + ",B,1:00";
    default:
        return std::string();
    }
}

inline bool isHeaderKind(BadKind kind)
{
    return kind == BadKind::HeaderNoDays || kind == BadKind::HeaderDaysText || kind == BadKind::HeaderDaysZero;
}

} // namespace detail

inline Summary WriteTicketFile(const QString& path, const Options& o)
{
    Summary sum;
    std::FILE* f = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!f)
        return sum;
    const char* eol = o.crlf ? "\r\n" : "\n";
    std::string buf;
    buf.reserve(1 << 20);
    auto flush = [&] {
        std::fwrite(buf.data(), 1, buf.size(), f);
        buf.clear();
    };
    auto line = [&](const std::string& text) {
        buf += text;
        buf += eol;
        if (buf.size() > (1 << 20) - 200)
            flush();
    };

    std::vector<std::string> names;
    for (const QString& n : Locations()) {
        const QByteArray b = detail::encode(n, o.encoding);
        names.emplace_back(b.constData(), size_t(b.size()));
    }
    std::mt19937 gen(o.seed);
    auto draw = [&gen](quint32 n) { return quint32(gen()) % n; };

    if (o.bom && o.encoding == Encoding::Utf8)
        buf += "\xEF\xBB\xBF";
    qint64 number = 1;
    const QByteArray loc = detail::encode(o.location, o.encoding);
    const std::string location(loc.constData(), size_t(loc.size()));
    switch (o.bad) {
    case BadKind::HeaderNoDays:
        line(location);
        break;
    case BadKind::HeaderDaysText:
        line(location + ", abc");
        break;
    case BadKind::HeaderDaysZero:
        line(location + ", 0");
        break;
    default:
        line(location + "," + o.days.toStdString());
        break;
    }
    if (detail::isHeaderKind(o.bad))
        sum.badLineNumber = 1;
    const bool badCall = o.bad != BadKind::None && !detail::isHeaderKind(o.bad);

    char time[32];
    for (qint64 i = 0; i < o.lines; ++i) {
        if (badCall && o.badLine == number + 1) {
            line(detail::badLineText(o.bad));
            sum.badLineNumber = ++number;
        }
        const std::string& caller = names[draw(quint32(names.size()))];
        const std::string& receiver = names[draw(quint32(names.size()))];
        quint32 m = draw(121);
        quint32 s = draw(60);
        if (m == 0 && s == 0)
            s = 1;
        const quint32 style = o.untidy ? draw(4) : 0;
        std::snprintf(time, sizeof time, style == 3 ? "  %u : %02u " : "%u:%02u", m, s);
        if (style == 1)
            line(caller + " , " + receiver + " ,  " + time);
        else
            line(caller + "," + receiver + "," + time);
        ++number;
        ++sum.rows;
        sum.totalSeconds += qint64(m) * 60 + s;
    }
    if (badCall && sum.badLineNumber == 0) {
        line(detail::badLineText(o.bad));
        sum.badLineNumber = ++number;
    }
    flush();
    sum.written = std::fclose(f) == 0;
    return sum;
}

} // namespace TicketFiles
