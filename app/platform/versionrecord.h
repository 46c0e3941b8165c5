#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The file version of an executable: the fixed file information record (52 bytes, signature
// 0xFEEF04BD) the build puts into it.
struct TFileVersion {
    uint16_t major = 0;
    uint16_t minor = 0;
    uint16_t release = 0;
    uint16_t build = 0;
};

// The record of the executable fileName, read the platform's way: the version resource on
// Windows, the section the build adds to an ELF executable elsewhere. nullopt without one.
std::optional<TFileVersion> ReadFileVersion(const QString &fileName);
