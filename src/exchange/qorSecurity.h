#pragma once
// qorSecurity: the scrambling of the messages to and from the central server.
// It is obfuscation, not encryption (the password can be recovered by anyone
// on the path), kept exactly because the server relies on it.
//
// The setting "secure" is read at every call: "n" sends plain text (and the
// main window's status bar shows "UNSECURE"), anything else scrambles.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <array>
#include <optional>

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
// The first characters of what Unscramble gives for a message of `length`
// bytes, none of them 0x00, read from its first bytes `head` and its last
// two, `k4` and `k5`, without the bytes between: as many characters as the
// bytes of `head` hold (none when they hold fewer than the three keys);
// nothing when Unscramble gives nothing for the message.
std::optional<QString> UnscrambleHead(QByteArrayView head, qsizetype length, char k4, char k5);
// One pair of last two bytes (k4, k5) for each layout a message may have:
// the leading fillers and the step between fillers its last two bytes tell.
const QList<std::array<char, 2>>& LayoutKeys();
// Whether the first `length` bytes can be a whole message of Encipher's,
// which never puts the fourth key where Decipher removes a filler. A message
// whose fourth key follows a filler may unscramble to the same text without
// its last byte (read so, the fourth key stands for the fifth and the filler
// for the fourth): that reading is told apart by the filler's place.
bool CanEndAt(QByteArrayView bytes, qsizetype length);
// The longer readings of a message whose text ends in blanks. Bytes after
// a message may read, with it, as the same text followed by more blanks: so
// a message that ends in blanks also reads as itself cut a few bytes short,
// and only what follows tells where it really ends. Started on the shortest
// reading and fed what follows it, this gives the lengths past that reading
// (0 the reading itself) at which the bytes read as its text and blanks.
class LongerReadings {
public:
    // The longer readings kept: those within this many bytes of the last
    // one, since the bytes that end the run of blanks lie just past the
    // message's own end (the next message's leading fillers and first bytes).
    static constexpr qsizetype kEndWindow = 32;

    // From the message of the first `length` bytes; false (and nothing to
    // follow) when they are no message.
    bool Start(QByteArrayView bytes, qsizetype length);
    void Clear();
    bool Active() const { return m_active; }
    // Reads on into what follows the message: the bytes of `bytes` from
    // `from` on (the same bytes at every call, grown), at most `limit` of
    // them.
    void Scan(QByteArrayView bytes, qsizetype from, qsizetype limit);
    // The lengths past the message, ascending; 0 (the message) first while
    // it is kept (within kEndWindow of the last).
    const QList<qsizetype>& Ends() const { return m_ends; }
    // Whether bytes still to come may give a longer reading.
    bool Open() const { return m_active && !m_broken; }

private:
    int byteAt(QByteArrayView bytes, qsizetype from, qsizetype x) const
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
// The identity fields' scrambling: character i (from 1) of code c becomes
// c - 10 above 123, else c + i + 58. Nothing when a code would pass 255 or a
// character is outside the code page.
std::optional<QString> ScrambleText(const QString& text);

// The rounding of the keys: halves to even.
int RoundKey(double value);

} // namespace qorSecurity
