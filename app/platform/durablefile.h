#pragma once

#include <QByteArray>
#include <QString>

// Writes that survive a crash, a kill or a power cut the moment they return.
namespace DurableFile
{

// Appends bytes to fileName (created when missing, its folder too) in one write, then flushes
// the file to the disk (fsync; FlushFileBuffers on Windows) and, for a new file, its folder's
// entry. false with error set to "Unable to write to <fileName>" when anything failed; the file
// then holds at most a torn end of these bytes.
bool Append(const QString &fileName, const QByteArray &bytes, QString *error = nullptr);

// The last byte of fileName, or -1 when it is empty, missing or unreadable.
int LastByte(const QString &fileName);

} // namespace DurableFile
