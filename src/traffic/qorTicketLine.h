#pragma once
// One line of a call-ticket file, read from its bytes. The import reads
// millions of lines, so it cuts and checks them here without building a
// string per piece; the result is the one modUtility::SliceString,
// MinutesToTime and TimeToDayFraction give on the decoded text (a table test
// and a fuzz entry hold the two readings together).
//
// Pieces are cut at ",", runs of blanks inside a piece become one blank, and
// blanks around a piece are dropped. Commas and blanks are the same bytes in
// UTF-8 and Windows-1252, so the cutting does not depend on the encoding.
//
// No Qt and no database here: the fuzz entry builds this file alone.

#include <string>
#include <string_view>

namespace qorTraffic {

// A line longer than this many bytes is refused.
inline constexpr int kMaxLineBytes = 64 * 1024;

// A call: minutes and seconds below this many seconds (one day: the length
// is stored as a time of day).
inline constexpr long kSecondsPerDay = 86400;

// Cuts a line into its pieces. Only the first kKeptPieces pieces are kept;
// Count() counts them all.
class LineSplitter {
public:
    static constexpr int kKeptPieces = 3;

    // Cuts `line`; the pieces stay valid until the next Split and as long as
    // `line` does. Returns Count().
    int Split(std::string_view line);
    int Count() const { return m_count; }
    // Piece `i` (0 to kKeptPieces - 1; empty beyond Count()).
    std::string_view Piece(int i) const { return i < m_count && i < kKeptPieces ? m_pieces[i] : std::string_view(); }

private:
    std::string_view m_pieces[kKeptPieces];
    std::string m_scratch[kKeptPieces]; // pieces whose blank runs had to be joined
    int m_count = 0;
};

// The call length of a time piece "minutes:seconds": whole minutes of at most
// nine digits, whole seconds below 60 (at most nine digits), blanks allowed
// around both; the call must last less than a day. The length in seconds, or
// -1 when the piece is not such a time.
long CallSeconds(std::string_view piece);

// The observation period of a file's header: digits with at most one ".",
// at least one digit, a value above 0. False otherwise.
bool ParseDays(std::string_view text, double* days);

// Whether the bytes hold only ASCII, and whether they are well-formed UTF-8
// (no overlong form, no surrogate, nothing above U+10FFFF).
bool IsAscii(std::string_view bytes);
bool IsUtf8(std::string_view bytes);

// Whether the line holds a control character (C0 with the tab, DEL, or C1;
// the blank is none), read as UTF-8 when `utf8` (the line is valid UTF-8)
// and as Windows-1252 otherwise, where the bytes 81, 8D, 8F, 90 and 9D stand
// for C1 characters.
bool HasControl(std::string_view bytes, bool utf8);

// The UTF-8 byte order mark that may open line 1.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

} // namespace qorTraffic
