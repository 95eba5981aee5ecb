/*
 * Cuts and checks raw ticket-file lines on their bytes: it splits a line into comma pieces, reads
 * a "minutes:seconds" call time and a header's day count, and tells ASCII, UTF-8 and control
 * characters apart. Pieces are views into the caller's line, except joined pieces, which live in
 * LineSplitter's reused scratch strings, so no string is built per line.
 */
#include "qorTicketLine.h"

#include <cstring>

namespace qorTraffic {

namespace {

// Only the blank (0x20) is trimmed. A tab is left, and HasControl refuses a line holding one
// anyway.
std::string_view trimBlanks(std::string_view s)
{
    size_t b = 0;
    size_t e = s.size();
    while (b < e && s[b] == ' ')
        ++b;
    while (e > b && s[e - 1] == ' ')
        --e;
    return s.substr(b, e - b);
}

bool allDigits(std::string_view s)
{
    // An empty part is no number, so ":30" and "5:" fail.
    if (s.empty())
        return false;
    for (const char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Callers allow at most nine digits, so the value stays below 1,000,000,000 and fits in a long.
long digitsValue(std::string_view s)
{
    long v = 0;
    for (const char c : s)
        v = v * 10 + (c - '0');
    return v;
}

} // namespace

int LineSplitter::Split(std::string_view line)
{
    // Each call starts afresh; pieces beyond kKeptPieces are counted but not stored.
    m_count = 0;
    size_t start = 0;
    for (;;) {
        const size_t comma = line.find(',', start);
        const size_t end = comma == std::string_view::npos ? line.size() : comma;
        // Example: "a, b ,c,d" gives Count 4 with pieces "a", "b" and "c". An empty line gives
        // Count 1 with one empty piece, and "a,b," gives an empty third piece.
        if (m_count < kKeptPieces) {
            const std::string_view piece = trimBlanks(line.substr(start, end - start));
            if (piece.find("  ") == std::string_view::npos) {
                m_pieces[m_count] = piece;
            } else {
                // Each slot has its own scratch string, so joining blanks in one piece does not
                // disturb an earlier joined piece; "New   York" becomes "New York".
                std::string& s = m_scratch[m_count];
                s.clear();
                for (size_t i = 0; i < piece.size(); ++i)
                    if (piece[i] != ' ' || piece[i - 1] != ' ') // a trimmed piece starts with no blank
                        s.push_back(piece[i]);
                m_pieces[m_count] = s;
            }
        }
        ++m_count;
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return m_count;
}

long CallSeconds(std::string_view piece)
{
    const size_t colon = piece.find(':');
    // Exactly one colon is allowed: "1:2:3" and "90" are refused.
    if (colon == std::string_view::npos || piece.find(':', colon + 1) != std::string_view::npos)
        return -1;
    // Inside a part a blank is never allowed, so joining blank runs changes
    // nothing: trimming is enough.
    const std::string_view m = trimBlanks(piece.substr(0, colon));
    const std::string_view s = trimBlanks(piece.substr(colon + 1));
    if (!allDigits(m) || !allDigits(s) || m.size() > 9 || s.size() > 9)
        return -1;
    const long minutes = digitsValue(m);
    const long seconds = digitsValue(s);
    // Example: " 3 : 07 " gives 3*60+7 = 187; "3:60" is refused.
    if (seconds >= 60)
        return -1;
    const long total = minutes * 60 + seconds;
    // The bound is exclusive: "1439:59" gives 86399, while "1440:00" gives -1.
    return total < kSecondsPerDay ? total : -1;
}

bool ParseDays(std::string_view text, double* days)
{
    bool point = false;
    bool digit = false;
    double whole = 0;
    double fraction = 0;
    double scale = 1;
    for (const char c : text) {
        // A second point refuses the text. So do a sign, a blank or an exponent, since every
        // character other than a digit or the point returns false.
        if (c == '.') {
            if (point)
                return false;
            point = true;
        } else if (c >= '0' && c <= '9') {
            digit = true;
            if (point) {
                scale /= 10;
                fraction += (c - '0') * scale;
            } else {
                whole = whole * 10 + (c - '0');
            }
        } else {
            return false;
        }
    }
    const double value = whole + fraction;
    // Examples: "7" gives 7 and ".5" gives 0.5. "." fails for lack of a digit, and "0" fails for
    // not being above 0. The upper bound also refuses a digit string so long that its value
    // overflows to infinity.
    if (!digit || !(value > 0) || value > 1e300)
        return false;
    // A null pointer lets a caller check the text without keeping the value.
    if (days)
        *days = value;
    return true;
}

bool IsAscii(std::string_view bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool IsUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more;
        unsigned long cp;
        // Lead bytes C0, C1 and F5 to FF, and a stray continuation byte, are refused. Starting
        // two-byte forms at C2 already excludes their overlong encodings.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k <= more; ++k) {
            // A sequence cut off by the end of the bytes fails.
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Example: E2 82 AC gives U+20AC and passes; E0 80 80 gives 0, an overlong three-byte
        // form; ED A0 80 gives U+D800, a surrogate.
        if ((more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += size_t(more) + 1;
    }
    return true;
}

bool HasControl(std::string_view bytes, bool utf8)
{
    const size_t n = bytes.size();
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // The tab, every other C0 byte and DEL count; the blank (0x20) does not.
        if (c < 0x20 || c == 0x7F)
            return true;
        if (c < 0x80)
            continue;
        // In Windows-1252 the other bytes 80 to 9F are printable characters, so only the five
        // bytes named below count there.
        if (utf8) {
            // U+0080 to U+009F: C2 and a continuation byte below A0 (valid
            // UTF-8 guarantees the continuation).
            if (c == 0xC2 && i + 1 < n && static_cast<unsigned char>(bytes[i + 1]) < 0xA0)
                return true;
        } else if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) {
            return true;
        }
    }
    return false;
}

} // namespace qorTraffic
