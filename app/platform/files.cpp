#include "platform/files.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace Files
{

bool DirectoryExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool FileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool CreateDir(const QString &path)
{
    return !path.isEmpty() && QDir().mkdir(path);
}

bool CreatePath(const QString &path)
{
    return !path.isEmpty() && QDir().mkpath(path);
}

bool HasJpegExtension(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    const QStringView extension = name.sliced(dot + 1);
    for (const QLatin1String jpeg :
        { QLatin1String("jpg"), QLatin1String("jpeg"), QLatin1String("jpe") }) {
        if (extension.compare(jpeg, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

TFolderListing ListPhotoFolder(const QString &folder)
{
    TFolderListing listing = Detail::ListFolderFiles(folder);
    // Ordinal comparison, not the locale's collation, so the order (and so which photo is the
    // first) is the same on every machine. Case decides only between names that differ in case
    // alone, which keeps the order total on file systems that allow both.
    const auto byName = [](const QString &a, const QString &b) {
        const int byText = a.compare(b, Qt::CaseInsensitive);
        return byText != 0 ? byText < 0 : a < b;
    };
    std::sort(listing.photos.begin(), listing.photos.end(), byName);
    std::sort(listing.skipped.begin(), listing.skipped.end(), byName);
    return listing;
}

} // namespace Files

QString Trim(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= 0x20)
        ++first;
    while (last > first && text[last - 1].unicode() <= 0x20)
        --last;
    return text.sliced(first, last - first);
}
