#include "platform/durablefile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "platform/win32.h"

namespace
{

QString WriteFailure(const QString &fileName)
{
    return QStringLiteral("Unable to write to %1").arg(fileName);
}

LPCWSTR Wide(const QString &path)
{
    return reinterpret_cast<LPCWSTR>(path.utf16());
}

bool WriteAll(HANDLE file, const QByteArray &bytes)
{
    const char *next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const DWORD chunk = DWORD(std::min<qsizetype>(left, 1 << 30));
        DWORD written = 0;
        if (!WriteFile(file, next, chunk, &written, nullptr) || written == 0)
            return false;
        next += written;
        left -= written;
    }
    return true;
}

} // namespace

namespace DurableFile
{

bool Append(const QString &fileName, const QByteArray &bytes, QString *error)
{
    auto fail = [&] {
        if (error)
            *error = WriteFailure(fileName);
        return false;
    };
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return fail();
    const QString path = QDir::toNativeSeparators(fileName);
    // Write access, not just FILE_APPEND_DATA: a failed append is taken back with SetEndOfFile,
    // which needs it. Others may read the record meanwhile, not write it, so the end measured
    // here stays the end until the handle is closed.
    const HANDLE file = CreateFileW(Wide(path), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return fail();
    const bool created = GetLastError() != ERROR_ALREADY_EXISTS;
    LARGE_INTEGER before;
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    // FlushFileBuffers writes the file's data and its metadata through to the disk. NTFS logs a
    // new file's folder entry in its journal, which that flush commits along with the file, so
    // the folder needs no flush of its own here.
    const bool measured = SetFilePointerEx(file, zero, &before, FILE_END);
    const bool ok = measured && WriteAll(file, bytes) && FlushFileBuffers(file);
    if (!ok && measured && !created) {
        // A write cut short by a full disk, or a failed flush, is taken back whole: rows that
        // reached the disk would otherwise be written again by the caller's retry.
        if (SetFilePointerEx(file, before, nullptr, FILE_BEGIN) && SetEndOfFile(file))
            FlushFileBuffers(file);
    }
    CloseHandle(file);
    if (!ok && created)
        DeleteFileW(Wide(path));
    return ok ? true : fail();
}

bool Replace(const QString &fileName, const QByteArray &bytes, QString *error)
{
    auto fail = [&] {
        if (error)
            *error = WriteFailure(fileName);
        return false;
    };
    const QString target = QDir::toNativeSeparators(fileName);
    QString temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; file == INVALID_HANDLE_VALUE && attempt < 16; ++attempt) {
        temporary = target + QStringLiteral(".new-%1-%2").arg(GetCurrentProcessId()).arg(attempt);
        file = CreateFileW(
            Wide(temporary), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return fail();
    }
    if (file == INVALID_HANDLE_VALUE)
        return fail();
    const bool written = WriteAll(file, bytes) && FlushFileBuffers(file);
    CloseHandle(file);
    // MOVEFILE_WRITE_THROUGH returns only once the rename is on the disk.
    if (!written
        || !MoveFileExW(
            Wide(temporary), Wide(target), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(Wide(temporary));
        return fail();
    }
    return true;
}

} // namespace DurableFile
