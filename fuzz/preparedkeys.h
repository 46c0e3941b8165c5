#pragma once

#include "media/preparedentry.h"

// The keys the prepared-entry seeds in corpus/prepared were written under: a photo drawn whole,
// and one of which only a part is visible; and the secret they were sealed with.
inline TPreparedKey FuzzWholeKey()
{
    return { QStringLiteral("/party/photos/IMG_0001.jpg"),
        { 3'360'437, 1'797'000'000'123'456'789, 1'797'000'000'223'456'789 },
        QByteArray("\x11\x22\x33\x44\x55\x66\x77\x88", 8), QSize(160, 120), QRect() };
}

inline TPreparedKey FuzzPartKey()
{
    return { QStringLiteral("/party/photos/照片 2.jpg"), { 20'126, 1'797'000'000'000'000'000, -1 },
        QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8), QSize(320, 240),
        QRect(-20, 40, 200, 300) };
}

inline QByteArray FuzzSecret()
{
    return QByteArray("fuzz_prepared_entry's own secret", PreparedEntry::kSecretBytes);
}
