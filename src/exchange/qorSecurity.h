#pragma once
// qorSecurity: the scrambling of the messages to and from the central server.
// It is obfuscation, not encryption (the password can be recovered by anyone
// on the path), kept exactly because the server relies on it.
//
// The setting "secure" is read at every call: "n" sends plain text (and the
// main window's status bar shows "UNSECURE"), anything else scrambles.

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace qorSecurity {

// Where the keys and fillers come from: numbers in [0, 1).
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual double next() = 0;
};
// The program's source (seeded once, at first use) or, for tests, a scripted
// one (not owned); nullptr restores the program's.
void SetRandomSource(RandomSource* source);
RandomSource& Random();

// Whether messages are scrambled now; tells the main window's status bar.
bool IsSecure();

// The bytes that go on the wire for `text` (Windows-1252). Empty when the
// text cannot be carried: a character outside the code page, fewer than
// seven characters (scrambled), or no keys that keep every byte above 0.
QByteArray Encipher(const QString& text);
// The text of received bytes; nothing ("invalid") when they cannot be
// unscrambled (too short, too few bytes for the keys).
std::optional<QString> Decipher(const QByteArray& bytes);
// The two ways of reading received bytes, whatever the setting says:
// unscrambling, and the plain mode's code-page text.
std::optional<QString> Unscramble(const QByteArray& bytes);
std::optional<QString> PlainText(const QByteArray& bytes);
// Whether the first `length` bytes can be a whole message of Encipher's,
// which never puts the fourth key where Decipher removes a filler. A message
// whose fourth key follows a filler may unscramble to the same text without
// its last byte (read so, the fourth key stands for the fifth and the filler
// for the fourth): that reading is told apart by the filler's place.
bool CanEndAt(const QByteArray& bytes, qsizetype length);
// The longer readings of a message whose text ends in blanks. Bytes after
// a message may read, with it, as the same text followed by more blanks: so
// a message that ends in blanks also reads as itself cut a few bytes short,
// and only what follows tells where it really ends. Started on the shortest
// reading and fed what follows it, this gives the lengths past that reading
// (0 the reading itself) at which the bytes read as its text and blanks.
class LongerReadings {
public:
    // The most longer readings kept: the last ones, since the bytes that end
    // the run of blanks lie just past the message's own end.
    static constexpr int kMaxEnds = 8;

    // From the message of the first `length` bytes; false (and nothing to
    // follow) when they are no message.
    bool Start(const QByteArray& bytes, qsizetype length);
    void Clear();
    bool Active() const { return m_active; }
    // Reads on into what follows the message: the bytes of `bytes` from
    // `from` on (the same bytes at every call, grown), at most `limit` of
    // them.
    void Scan(const QByteArray& bytes, qsizetype from, qsizetype limit);
    // The lengths past the message, ascending; 0 (the message) first while
    // it is kept.
    const QList<qsizetype>& Ends() const { return m_ends; }
    // Whether bytes still to come may give a longer reading.
    bool Open() const { return m_active && !m_broken; }

private:
    int byteAt(const QByteArray& bytes, qsizetype from, qsizetype x) const
    {
        return quint8(x < 0 ? m_last[size_t(x + 2)] : bytes[from + x]);
    }
    bool fillerAt(qsizetype x) const { return ((x + m_phase) % m_step + m_step) % m_step == 0; }

    bool m_active = false;
    bool m_broken = false;
    int m_leading = 0; // fillers before the body, told by the last byte
    int m_step = 4;
    qsizetype m_phase = 0; // a filler at x (from the end) when (x + m_phase) % m_step == 0
    std::array<int, 3> m_keys{};
    std::array<char, 2> m_last{}; // the message's two key bytes, text in a longer reading
    qsizetype m_kept = 0;         // bytes kept up to m_next
    qsizetype m_next = -2;        // the next byte to read as text, from the end
    qsizetype m_checked = 0;      // lengths up to this one looked at
    QList<qsizetype> m_ends;
};
// What the quick look below needs of the start of a buffer, so that a look
// at one length costs a few searches, whatever the length: where its 0 bytes
// are, and the keys and first character that each layout of fillers reads
// there. Extend it as the buffer grows; clear it when bytes leave the
// buffer's front.
class MarkupIndex {
public:
    void Clear();
    // Takes note of the bytes up to `length` (at most bytes.size()).
    void Extend(const QByteArray& bytes, qsizetype length);
    qsizetype Size() const { return qsizetype(m_lastNonZero.size()); }
    // 0 bytes at positions in [from, to).
    qsizetype Zeros(qsizetype from, qsizetype to) const;
    // Those of them at the positions x with x % step == residue % step
    // (step 4, 5 or 7).
    qsizetype Zeros(qsizetype from, qsizetype to, int step, qsizetype residue) const;
    // The last position at or before `at` that does not hold 0; -1 for none.
    qsizetype LastNonZero(qsizetype at) const { return at < 0 ? -1 : m_lastNonZero[size_t(at)]; }

    // The first ten bytes kept from `first` on with fillers every `step`
    // (the keys and the first character), read once per layout.
    struct Head {
        bool known = false;
        bool found = false; // ten bytes kept before the end indexed
        std::array<int, 10> bytes{};
    };
    const Head& HeadOf(const QByteArray& bytes, qsizetype first, int step) const;

private:
    std::vector<qint32> m_zeros;                     // ascending
    std::array<std::vector<qint32>, 16> m_byResidue; // steps 4, 5, 7: one list per residue
    std::vector<qint32> m_lastNonZero;
    mutable std::array<Head, 13 * 3> m_heads;
};

// A quick look at the first `length` bytes, for a reader that tries many
// lengths: false only when Unscramble (Scrambled) or PlainText (plain) would
// not give a text that begins with "<" and ends with ">", blanks aside. With
// the buffer's index (covering at least `length`), it costs a few searches;
// without, a pass over the bytes.
bool MayBeMarkup(const QByteArray& bytes, qsizetype length, bool scrambled, const MarkupIndex& index);
bool MayBeMarkup(const QByteArray& bytes, qsizetype length, bool scrambled);
// The first `count` characters (or fewer) of Unscramble(bytes.first(length)),
// read without unscrambling the rest; nothing when Unscramble gives nothing.
std::optional<QString> UnscrambleStart(const QByteArray& bytes, qsizetype length, qsizetype count,
                                       const MarkupIndex& index);
// The identity fields' scrambling: character i (from 1) of code c becomes
// c - 10 above 123, else c + i + 58. Nothing when a code would pass 255 or a
// character is outside the code page.
std::optional<QString> ScrambleText(const QString& text);

// The rounding of the keys: halves to even.
int RoundKey(double value);

} // namespace qorSecurity
