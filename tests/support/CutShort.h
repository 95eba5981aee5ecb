#pragma once
// Scrambled messages that also read as themselves cut a few bytes short: a
// document that ends in blanks does so now and then, and only the bytes that
// follow such a message tell where it ends.

#include "qorCommReceive.h"
#include "qorSecurity.h"

#include <QByteArray>
#include <QString>

// Whether `message`, cut one to three bytes short, still reads as the
// document `xml`.
inline bool ReadsCutShort(const QByteArray& message, const QString& xml)
{
    for (int cut = 1; cut <= 3; ++cut) {
        const std::optional<QString> text = qorSecurity::Unscramble(message.chopped(cut));
        if (text && text->trimmed() == xml && qorSecurity::CanEndAt(message, message.size() - cut) &&
            qorComm::FrameDecoder::IsOneDocument(*text))
            return true;
    }
    return false;
}
