#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The file version of an executable: the fixed file information record (52 bytes, signature
// 0xFEEF04BD) the build puts into it.
struct TFileVersion
{
    uint16_t major = 0;
    uint16_t minor = 0;
    uint16_t release = 0;
    uint16_t build = 0;
};

std::optional<TFileVersion> ReadFileVersion(const QString &fileName);

// "%d.%d%d" of major, minor and release.
QString FormatVersionText(const TFileVersion &version);
