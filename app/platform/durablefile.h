#pragma once

#include <QByteArray>
#include <QString>

// Writes that survive a crash, a kill or a power cut the moment they return, and that leave the
// file as it was when they fail, so that trying again never writes anything twice.
namespace DurableFile
{

// Appends bytes to fileName (created when missing, its folder too) in one write, then flushes
// the file to the disk (fsync; FlushFileBuffers on Windows) and, for a new file, its folder's
// entry. false with error set to "Unable to write to <fileName>" when anything failed (a full
// disk, a file size limit, a failed flush); the file then has its length from before the call
// again, flushed, and a file this call created is removed. Only a crash or a kill in the middle
// leaves a torn end of these bytes. The record has one writer: another process appending at the
// same moment could lose its bytes to that rollback.
bool Append(const QString &fileName, const QByteArray &bytes, QString *error = nullptr);

// Replaces the content of fileName with bytes in one step: a new file beside it is written,
// flushed and renamed over it, then the folder is flushed. false with error ("Unable to write to
// <fileName>") when anything failed; fileName is then untouched and the new file removed.
bool Replace(const QString &fileName, const QByteArray &bytes, QString *error = nullptr);

} // namespace DurableFile
