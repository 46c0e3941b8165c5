#pragma once

#include <QByteArrayView>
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

// The record in the bytes of an ELF executable, read from the section the build writes it into
// (".tavel_version"). nullopt when the bytes are no ELF file, have no such section, or the section
// holds no valid record.
std::optional<TFileVersion> FindElfFileVersion(QByteArrayView image);

// "%d.%d%d" of major, minor and release.
QString FormatVersionText(const TFileVersion &version);
