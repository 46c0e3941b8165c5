// The settings file's text operations on any content. Beyond not crashing: a written value reads
// back, the other keys keep their values, and writing the same value twice changes nothing.
// Section, key and value are the program's own names or slices of the content itself, so the seed
// files stay whole INI files; the choices come from the input's last bytes.

#include "core/inifile.h"
#include "fuzzcheck.h"

#include <QString>

#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

namespace
{

const char *const kSections[] = { "General", "Photo", "GENERAL", " General " };
const char *const kKeys[] = { "strPhotosPath", "bolPhotoCenter", "Width", "LEFT" };

// Blanks and control characters at both ends removed, as the reader trims names and values.
QString Trimmed(const QString &text)
{
    qsizetype first = 0, last = text.size();
    while (first < last && text[first].unicode() <= 0x20)
        ++first;
    while (last > first && text[last - 1].unicode() <= 0x20)
        --last;
    return text.sliced(first, last - first);
}

// What the reader gives back for a written value: one line, trimmed.
QString AsRead(QString value)
{
    value.remove(u'\r');
    value.remove(u'\n');
    return Trimmed(value);
}

bool SameName(const QString &a, const QString &b)
{
    return Trimmed(a).compare(Trimmed(b), Qt::CaseInsensitive) == 0;
}

// Names that any INI writer can store: letters and digits only.
bool Plain(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const uint8_t sectionChoice = in.ConsumeIntegral<uint8_t>();
    const uint8_t keyChoice = in.ConsumeIntegral<uint8_t>();
    const uint8_t otherChoice = in.ConsumeIntegral<uint8_t>();
    const uint16_t at[3] = { in.ConsumeIntegral<uint16_t>(), in.ConsumeIntegral<uint16_t>(),
        in.ConsumeIntegral<uint16_t>() };
    const uint8_t length[3] = { in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>(),
        in.ConsumeIntegral<uint8_t>() };
    const int number = in.ConsumeIntegral<int>();
    // A buffer of exactly the remaining bytes, so that reading past them is caught.
    const std::vector<char> rest = in.ConsumeRemainingBytes<char>();
    const QByteArray content = QByteArray::fromRawData(rest.data(), qsizetype(rest.size()));

    auto slice = [&](int i) {
        return QString::fromUtf8(content.mid(at[i] % (content.size() + 1), length[i] % 40));
    };
    const QString section
        = sectionChoice < 200 ? QString::fromLatin1(kSections[sectionChoice % 4]) : slice(0);
    const QString key = keyChoice < 200 ? QString::fromLatin1(kKeys[keyChoice % 4]) : slice(1);
    const QString value = slice(2);
    const QString otherSection = QString::fromLatin1(kSections[(otherChoice >> 2) % 2]);
    const QString otherKey = QString::fromLatin1(kKeys[otherChoice % 4]);

    const std::optional<QString> before = IniText::Lookup(content, section, key);
    const std::optional<QString> otherBefore = IniText::Lookup(content, otherSection, otherKey);

    const QByteArray written = IniText::WithValue(content, section, key, value);
    const std::optional<QString> after = IniText::Lookup(written, section, key);
    if (written != content)
        FUZZ_CHECK(after == AsRead(value));
    else if (Plain(Trimmed(section)) && Plain(Trimmed(key)))
        FUZZ_CHECK(before == AsRead(value)); // unchanged only when it already held the value
    if (!(SameName(section, otherSection) && SameName(key, otherKey)))
        FUZZ_CHECK(IniText::Lookup(written, otherSection, otherKey) == otherBefore);
    FUZZ_CHECK(IniText::WithValue(written, section, key, value) == written);

    FUZZ_CHECK(IniText::ToInteger(QString::number(number)) == number);
    if (const std::optional<int> read = IniText::ToInteger(value))
        FUZZ_CHECK(IniText::ToInteger(QString::number(*read)) == read);
    if (after)
        IniText::ToInteger(*after);
    return 0;
}
