#pragma once

#include <QByteArrayView>

#include <optional>

#include "platform/versionrecord.h"

// The record in the bytes of an ELF executable, read from the section the build writes it into
// (".tavel_version"). nullopt when the bytes are no ELF file, have no such section, or the section
// holds no valid record. Plain byte reading, so it builds everywhere and is tested everywhere.
std::optional<TFileVersion> FindElfFileVersion(QByteArrayView image);
