#include "platform/elfversion.h"

#include <cstring>

namespace
{

constexpr uint32_t kRecordSignature = 0xFEEF04BDu;
constexpr uint32_t kRecordStrucVersion = 0x00010000u;
constexpr uint64_t kRecordSize = 52;
constexpr char kSectionName[] = ".tavel_version";

constexpr uint32_t kSectionNoBits = 8; // SHT_NOBITS: takes no room in the file
constexpr uint32_t kIndexEscape = 0xFFFFu; // SHN_XINDEX: the real index is in section 0

// Reads the ELF file's fields in its own byte order. Every read says whether the bytes were there,
// so a short or lying file ends the search instead of reading past the end.
class TElfReader
{
public:
    TElfReader(QByteArrayView bytes, bool bigEndian)
        : m_bytes(bytes)
        , m_bigEndian(bigEndian)
    {
    }

    bool Has(uint64_t offset, uint64_t length) const
    {
        const auto size = uint64_t(m_bytes.size());
        return offset <= size && length <= size - offset;
    }

    bool Read(uint64_t offset, int width, uint64_t &value) const
    {
        if (!Has(offset, uint64_t(width)))
            return false;
        value = 0;
        for (int i = 0; i < width; ++i) {
            const int shift = m_bigEndian ? 8 * (width - 1 - i) : 8 * i;
            value |= uint64_t(uint8_t(m_bytes[qsizetype(offset) + i])) << shift;
        }
        return true;
    }

    // The zero-terminated name at offset inside the string table [tableOffset, +tableSize).
    bool NameIs(uint64_t tableOffset, uint64_t tableSize, uint64_t offset, const char *name) const
    {
        const uint64_t length = std::strlen(name) + 1; // with its terminator
        if (offset > tableSize || length > tableSize - offset)
            return false;
        if (!Has(tableOffset + offset, length))
            return false;
        return std::memcmp(m_bytes.data() + tableOffset + offset, name, length) == 0;
    }

private:
    QByteArrayView m_bytes;
    bool m_bigEndian;
};

// Field offsets of the two ELF classes.
struct TElfLayout {
    int wordWidth; // width of addresses, offsets and sizes
    uint64_t shoff; // e_shoff
    uint64_t shentsize, shnum, shstrndx;
    uint64_t minEntry; // smallest section header holding the fields below
    uint64_t shType, shOffset, shSize, shLink;
};

constexpr TElfLayout kElf32 = { 4, 0x20, 0x2E, 0x30, 0x32, 40, 4, 16, 20, 24 };
constexpr TElfLayout kElf64 = { 8, 0x28, 0x3A, 0x3C, 0x3E, 64, 4, 24, 32, 40 };

struct TSection {
    uint64_t name = 0; // offset in the section name table
    uint64_t type = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
    uint64_t link = 0;
};

bool ReadSection(
    const TElfReader &elf, const TElfLayout &layout, uint64_t at, uint64_t entrySize, TSection &out)
{
    return elf.Has(at, entrySize) && elf.Read(at, 4, out.name)
        && elf.Read(at + layout.shType, 4, out.type)
        && elf.Read(at + layout.shOffset, layout.wordWidth, out.offset)
        && elf.Read(at + layout.shSize, layout.wordWidth, out.size)
        && elf.Read(at + layout.shLink, 4, out.link);
}

std::optional<TFileVersion> RecordAt(const TElfReader &elf, uint64_t offset)
{
    uint64_t words[4] = {};
    for (int i = 0; i < 4; ++i)
        if (!elf.Read(offset + 4u * uint64_t(i), 4, words[i]))
            return std::nullopt;
    if (words[0] != kRecordSignature || words[1] != kRecordStrucVersion)
        return std::nullopt;
    TFileVersion version;
    version.major = uint16_t(words[2] >> 16);
    version.minor = uint16_t(words[2] & 0xFFFFu);
    version.release = uint16_t(words[3] >> 16);
    version.build = uint16_t(words[3] & 0xFFFFu);
    return version;
}

} // namespace

std::optional<TFileVersion> FindElfFileVersion(QByteArrayView image)
{
    if (image.size() < 16
        || std::memcmp(image.data(),
               "\x7F"
               "ELF",
               4)
            != 0)
        return std::nullopt;
    const auto elfClass = uint8_t(image[4]);
    const auto elfData = uint8_t(image[5]);
    if ((elfClass != 1 && elfClass != 2) || (elfData != 1 && elfData != 2))
        return std::nullopt;
    const TElfLayout &layout = elfClass == 2 ? kElf64 : kElf32;
    const TElfReader elf(image, elfData == 2);

    uint64_t tableOffset = 0, entrySize = 0, count = 0, namesIndex = 0;
    if (!elf.Read(layout.shoff, layout.wordWidth, tableOffset)
        || !elf.Read(layout.shentsize, 2, entrySize) || !elf.Read(layout.shnum, 2, count)
        || !elf.Read(layout.shstrndx, 2, namesIndex))
        return std::nullopt;
    if (tableOffset == 0 || entrySize < layout.minEntry)
        return std::nullopt;

    auto section = [&](uint64_t index, TSection &out) {
        return ReadSection(elf, layout, tableOffset + index * entrySize, entrySize, out);
    };

    // More than 0xFF00 sections, or a string table index that does not fit: the real numbers are
    // kept in the first section header.
    TSection first;
    if (!section(0, first))
        return std::nullopt;
    if (count == 0)
        count = first.size;
    if (namesIndex == kIndexEscape)
        namesIndex = first.link;
    // The whole table must be in the file; this also bounds the loop below by the file's size.
    if (count == 0 || count > uint64_t(image.size()) / entrySize
        || !elf.Has(tableOffset, count * entrySize) || namesIndex >= count)
        return std::nullopt;

    TSection names;
    if (!section(namesIndex, names) || names.type == kSectionNoBits
        || !elf.Has(names.offset, names.size))
        return std::nullopt;

    for (uint64_t i = 1; i < count; ++i) {
        TSection candidate;
        if (!section(i, candidate))
            return std::nullopt;
        if (!elf.NameIs(names.offset, names.size, candidate.name, kSectionName))
            continue;
        if (candidate.type == kSectionNoBits || candidate.size < kRecordSize
            || !elf.Has(candidate.offset, candidate.size))
            return std::nullopt;
        return RecordAt(elf, candidate.offset);
    }
    return std::nullopt;
}
