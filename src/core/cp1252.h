#pragma once
// Windows-1252 ("ANSI") text, both ways: the session exchange file, ticket
// files that are not UTF-8 and the server's messages use it. One table serves
// them all.

#include <QByteArray>
#include <QString>

namespace cp1252 {

// The text of Windows-1252 bytes. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of
// the same value, as the platform's own conversion does.
QString Decode(const char* data, qsizetype size);
inline QString Decode(const QByteArray& bytes)
{
    return Decode(bytes.constData(), bytes.size());
}

// The Windows-1252 bytes of `text` into `out`. False when a character has no
// byte in the code page; `badIndex` (when given) then receives its position
// in `text` and `out` is unspecified.
bool Encode(const QString& text, QByteArray& out, qsizetype* badIndex = nullptr);

// Whether every character of `text` has a byte in the code page.
bool CanEncode(const QString& text);

} // namespace cp1252
