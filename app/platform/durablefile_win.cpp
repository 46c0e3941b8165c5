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
    // FILE_APPEND_DATA without FILE_WRITE_DATA: the system puts every write at the end of the
    // file, so nothing before it can be overwritten. Others may read the record meanwhile, not
    // write it.
    const HANDLE file = CreateFileW(Wide(path), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return fail();
    // FlushFileBuffers writes the file's data and its metadata through to the disk. NTFS logs a
    // new file's folder entry in its journal, which that flush commits along with the file, so
    // the folder needs no flush of its own here.
    const bool ok = WriteAll(file, bytes) && FlushFileBuffers(file);
    CloseHandle(file);
    return ok ? true : fail();
}

int LastByte(const QString &fileName)
{
    const QString path = QDir::toNativeSeparators(fileName);
    const HANDLE file = CreateFileW(Wide(path), GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    int result = -1;
    LARGE_INTEGER size;
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0) {
        LARGE_INTEGER last;
        last.QuadPart = size.QuadPart - 1;
        unsigned char byte = 0;
        DWORD read = 0;
        if (SetFilePointerEx(file, last, nullptr, FILE_BEGIN)
            && ReadFile(file, &byte, 1, &read, nullptr) && read == 1)
            result = byte;
    }
    CloseHandle(file);
    return result;
}

} // namespace DurableFile
