// The names list beside the photos, from any bytes; the input is the file itself, so a seed is a
// plain names.csv. Beyond not crashing: every row kept has a photo name that is not empty, names
// no folder and finds its row again; no two photo names name one file as the platform compares
// them; the encoding is one the reader names; the problems are bounded; and the report of photos
// and names agrees with the rows.

#include "core/nameslist.h"
#include "fuzzcheck.h"
#include "platform/files.h"

#include <QSet>
#include <QString>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A buffer of exactly the input's bytes, so that reading past them is caught.
    const std::vector<char> bytes(data, data + size);
    const QByteArray content = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));

    const TNamesList list = NamesList::Parse(content);
    FUZZ_CHECK(list.present);
    FUZZ_CHECK(list.encoding.isEmpty() || list.encoding == QLatin1String("UTF-8")
        || list.encoding == QLatin1String("GB18030"));
    // A hundred problems listed, and one line counting the rest.
    FUZZ_CHECK(list.problems.size() <= 101);
    for (const QString &problem : list.problems)
        FUZZ_CHECK(!problem.isEmpty());

    QSet<QString> comparable;
    QStringList photos;
    for (auto it = list.byPhoto.constBegin(); it != list.byPhoto.constEnd(); ++it) {
        const QString &photo = it.key();
        FUZZ_CHECK(!photo.isEmpty());
        FUZZ_CHECK(photo == photo.trimmed());
        FUZZ_CHECK(!photo.contains(u'/') && !photo.contains(u'\\'));
        FUZZ_CHECK(!it->name.isEmpty());
        FUZZ_CHECK(!comparable.contains(Files::ComparablePath(photo)));
        comparable.insert(Files::ComparablePath(photo));
        FUZZ_CHECK(list.Find(photo) == it.value());
        FUZZ_CHECK(NamesList::PersonFor(list, photo) == it.value());
        photos << photo;
    }

    // The list's own photos all have a name; a photo it does not hold has none.
    FUZZ_CHECK(NamesList::PhotosWithoutName(list, photos).isEmpty());
    FUZZ_CHECK(NamesList::NamesWithoutPhoto(list, photos).isEmpty());
    const QStringList none;
    FUZZ_CHECK(NamesList::NamesWithoutPhoto(list, none).size() == list.byPhoto.size());
    return 0;
}
