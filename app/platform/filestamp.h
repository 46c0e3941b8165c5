#pragma once

#include <QString>
#include <QtGlobal>

// Size and times of a file: a photo replaced on disk never matches its old decode. The status
// change time counts too, since a copy that keeps the file times (and happens to have the same
// size) leaves size and modification time as they were.
struct TFileStamp {
    qint64 size = -1;
    qint64 modified = -1; // since the epoch, in the finest unit the system gives
    qint64 changed = -1; // status change, the same way, where the system keeps one
    bool operator==(const TFileStamp &) const = default;
};
TFileStamp StampOf(const QString &fileName);
