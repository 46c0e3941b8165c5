#include "draw/photolibrary.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QTimer>

#include "core/drawpool.h"
#include "core/errors.h"
#include "platform/files.h"

namespace
{

// Whether a photo that is new to the library was written to within the settle time: a copy still
// under way, whose photo would be found cut off. The folder tells of names coming and going, not
// of every write to them.
bool StillArriving(const QString &folder, const QStringList &known, const QStringList &listed)
{
    const QSet<QString> before(known.cbegin(), known.cend());
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString &name : listed) {
        if (before.contains(name))
            continue;
        const QDateTime modified = QFileInfo(folder + Files::PathDelim() + name).lastModified();
        if (modified.isValid() && qAbs(modified.msecsTo(now)) < TPhotoLibrary::kSettleMs)
            return true;
    }
    return false;
}

} // namespace

TPhotoLibrary::TPhotoLibrary(QObject *parent)
    : QObject(parent)
    , m_watcher(new QFileSystemWatcher(this))
    , m_settle(new QTimer(this))
{
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleMs);
    connect(
        m_watcher, &QFileSystemWatcher::directoryChanged, m_settle, qOverload<>(&QTimer::start));
    connect(m_settle, &QTimer::timeout, this, &TPhotoLibrary::Reload);
}

TPhotoLibrary::~TPhotoLibrary() = default;

void TPhotoLibrary::Load(const QString &folder)
{
    Take(folder, Files::ListPhotoFolder(folder));
    Watch();
}

QString TPhotoLibrary::PathOf(const QString &fileName) const
{
    return m_folder + Files::PathDelim() + fileName;
}

bool TPhotoLibrary::ReadNamesIfChanged()
{
    if (NamesStamps() == m_namesStamps)
        return false;
    ReadNames();
    return true;
}

bool TPhotoLibrary::Watched() const
{
    return !m_watcher->directories().isEmpty();
}

// Photos copied in, taken out or renamed. A photo replaced under its own name, or the names list
// edited, leaves the listing as it was; the names are read again and the listing is new all the
// same (the window's pass prepares only what it does not find).
void TPhotoLibrary::Reload()
{
    if (m_folder.isEmpty())
        return;
    if (m_mayReload && !m_mayReload()) {
        m_changeWaiting = true;
        return;
    }
    m_changeWaiting = false;
    Files::TFolderListing listing;
    try {
        listing = Files::ListPhotoFolder(m_folder);
    } catch (const EInOutError &) {
        // Gone: the library stays as it was, and a photo picked from it is told as missing.
        return;
    }
    if (StillArriving(m_folder, m_photos, listing.photos)) {
        m_settle->start();
        return;
    }
    Take(m_folder, listing);
}

void TPhotoLibrary::CatchUp()
{
    // A folder deleted is no longer watched; one put back is.
    if (!Watched() && Files::DirectoryExists(m_folder) && m_watcher->addPath(m_folder))
        m_changeWaiting = true;
    if (m_changeWaiting)
        Reload();
}

void TPhotoLibrary::Take(const QString &folder, const Files::TFolderListing &listing)
{
    // The names list lives among the photos without being left out of anything.
    QStringList skipped = listing.skipped;
    skipped.removeIf([](const QString &name) {
        return name.compare(NamesList::kFileName, Qt::CaseInsensitive) == 0
            || name.compare(NamesList::kXlsxFileName, Qt::CaseInsensitive) == 0;
    });
    QStringList photos;
    for (const QString &photo : listing.photos) {
        if (DrawPool::RecordableName(photo))
            photos.append(photo);
        else
            skipped.append(DrawPool::ShownName(photo));
    }
    m_skipped = skipped;
    m_unreadable.clear();
    m_photos = photos;
    m_folder = folder;
    if (m_folder.endsWith(Files::PathDelim()))
        m_folder.chop(1);
    ReadNames();
    emit Changed();
}

bool TPhotoLibrary::MarkUnreadable(const QString &photo)
{
    if (m_unreadable.contains(photo))
        return false;
    m_unreadable.append(photo);
    return true;
}

// Both files, each as the reader finds it: an edit of either, one added or one taken away
// changes what the list is.
QList<TFileStamp> TPhotoLibrary::NamesStamps() const
{
    QList<TFileStamp> stamps;
    for (const QString &fileName : { NamesList::kFileName, NamesList::kXlsxFileName }) {
        const QString path = NamesList::FileIn(m_folder, fileName);
        stamps.append(path.isEmpty() ? TFileStamp() : StampOf(path));
    }
    return stamps;
}

void TPhotoLibrary::ReadNames()
{
    m_namesStamps = NamesStamps();
    m_names = NamesList::Read(m_folder);
}

// The folder just loaded, instead of the one before; a change seen of the one before is dropped.
void TPhotoLibrary::Watch()
{
    m_settle->stop();
    m_changeWaiting = false;
    if (const QStringList watched = m_watcher->directories(); !watched.isEmpty())
        m_watcher->removePaths(watched);
    if (!m_folder.isEmpty())
        m_watcher->addPath(m_folder);
}
