/*
 * Loads the executable's version resource into a local buffer, checks its fixed record and unpacks
 * the four version numbers; any step that fails gives nullopt.
 */
#include "platform/versionrecord.h"

#include <windows.h>

#include <vector>

std::optional<TFileVersion> ReadFileVersion(const QString &fileName)
{
    const auto path = reinterpret_cast<const wchar_t *>(fileName.utf16());
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    if (size == 0)
        return std::nullopt;
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(path, 0, size, block.data()))
        return std::nullopt;
    VS_FIXEDFILEINFO *info = nullptr;
    UINT length = 0;
    // The root block "\\" is the fixed record. info points into block, so it is valid only while
    // block lives.
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&info), &length) || !info
        || length < sizeof(VS_FIXEDFILEINFO) || info->dwSignature != 0xFEEF04BDu)
        return std::nullopt;
    TFileVersion version;
    // Each DWORD packs two numbers, the high word first: 0x00020005 in dwFileVersionMS gives major
    // 2 and minor 5.
    version.major = HIWORD(info->dwFileVersionMS);
    version.minor = LOWORD(info->dwFileVersionMS);
    version.release = HIWORD(info->dwFileVersionLS);
    version.build = LOWORD(info->dwFileVersionLS);
    return version;
}
