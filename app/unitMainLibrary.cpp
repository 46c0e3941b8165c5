// The photo library: the JPEG files of one folder, kept up with the folder on disk, and the random
// pick among them.

#include "unitMain.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QRandomGenerator>
#include <QTimer>

#include "core/drawpool.h"
#include "core/errors.h"
#include "media/photopipeline.h"
#include "platform/dialogs.h"
#include "platform/files.h"

namespace
{

// A copy of hundreds of photos into the folder makes an event for each: the folder is listed
// again once it has been quiet this long.
constexpr int kFolderSettleMs = 1000;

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
        if (modified.isValid() && qAbs(modified.msecsTo(now)) < kFolderSettleMs)
            return true;
    }
    return false;
}

} // namespace

void TfrmMain::LoadPictureFolder(const QString &folder)
{
    // A library without photos is listed again: photos may have been added since its warning.
    if (folder == strPicturesPath && !tlstPictures.isEmpty())
        return;
    // Throws for a missing folder.
    TakeListing(folder, Files::ListPhotoFolder(folder));
    WatchPhotoFolder();
    if (tlstPictures.isEmpty()) {
        m_services.dialogs->ShowWarningCancel(this, DrawLogic::NoPhotosText(folder));
        return;
    }
    PickRandomPicture();
}

// The library becomes the folder's listing: the names list read again, the pool rebuilt, nothing
// drawn ahead from the list before it shown, and every photo prepared.
QString TfrmMain::InPhotoFolder(const QString &fileName) const
{
    return strPicturesPath + Files::PathDelim() + fileName;
}

void TfrmMain::TakeListing(const QString &folder, const Files::TFolderListing &listing)
{
    // The names list lives among the photos without being left out of anything.
    m_skipped = listing.skipped;
    m_skipped.removeIf([](const QString &name) {
        return name.compare(NamesList::kFileName, Qt::CaseInsensitive) == 0;
    });
    tlstPictures.clear();
    for (const QString &photo : listing.photos) {
        if (DrawPool::RecordableName(photo))
            tlstPictures.append(photo);
        else
            m_skipped.append(DrawPool::ShownName(photo));
    }
    StatusBar->SetPanelToolTip(1, m_skipped.join(u'\n'));
    strPicturesPath = folder;
    if (strPicturesPath.endsWith(Files::PathDelim()))
        strPicturesPath.chop(1);
    m_photos->DropQueued();
    m_unreadable.clear();
    ReadNames();
    RebuildPool();
    GiveDrawThePhotos(); // the pool may be the same, the photos are not
    RefreshWinners();
    m_preparation->Restart();
}

void TfrmMain::WatchPhotoFolder()
{
    if (!m_folderWatcher) {
        m_folderWatcher = new QFileSystemWatcher(this);
        m_folderSettle = new QTimer(this);
        m_folderSettle->setSingleShot(true);
        m_folderSettle->setInterval(kFolderSettleMs);
        connect(m_folderWatcher, &QFileSystemWatcher::directoryChanged, m_folderSettle,
            qOverload<>(&QTimer::start));
        connect(m_folderSettle, &QTimer::timeout, this,
            [this] { Guarded([&] { ReloadPhotoFolder(); }); });
    }
    m_folderSettle->stop();
    m_folderChanged = false;
    if (const QStringList watched = m_folderWatcher->directories(); !watched.isEmpty())
        m_folderWatcher->removePaths(watched);
    if (!strPicturesPath.isEmpty())
        m_folderWatcher->addPath(strPicturesPath);
}

// Photos copied in, taken out or renamed while the program runs. The count follows without a box:
// the start of a draw still says when there is nothing to draw from. A photo replaced under its
// own name, or the names list edited, leaves the listing as it was; the names are read again and
// the pass goes through every photo again all the same (it prepares only what it does not find).
void TfrmMain::ReloadPhotoFolder()
{
    if (strPicturesPath.isEmpty())
        return;
    if (DrawState() != TDrawState::Idle) {
        m_folderChanged = true; // the draw goes on with the photos it started with
        return;
    }
    m_folderChanged = false;
    Files::TFolderListing listing;
    try {
        listing = Files::ListPhotoFolder(strPicturesPath);
    } catch (const EInOutError &) {
        // Gone: the library stays as it was, and a photo picked from it is told as missing.
        return;
    }
    if (StillArriving(strPicturesPath, tlstPictures, listing.photos)) {
        m_folderSettle->start();
        return;
    }
    TakeListing(strPicturesPath, listing);
}

// Called when the window is at rest again (the preparation's turn after a draw's end).
void TfrmMain::CatchUpPhotoFolder()
{
    if (!m_folderWatcher)
        return;
    // A folder deleted is no longer watched; one put back (a drive plugged in again) is.
    if (m_folderWatcher->directories().isEmpty() && Files::DirectoryExists(strPicturesPath)
        && m_folderWatcher->addPath(strPicturesPath))
        m_folderChanged = true;
    if (m_folderChanged)
        ReloadPhotoFolder();
}

void TfrmMain::PickRandomPicture()
{
    strLoadedImage.clear();
    if (m_pool.isEmpty() || tlstPictures.isEmpty())
        return;
    // By the draw's own rule: never the photo picked last, unless it is the only one.
    m_draw->SetLastIndex(G_intLastIndex);
    const std::optional<int> index = m_draw->PickOne();
    if (!index)
        return;
    G_intLastIndex = *index;
    strLoadedImage = tlstPictures.at(*index);
    G_strCurrentPhoto = m_draw->CurrentPhoto();
}

void TfrmMain::btnChangePathClick()
{
    const QString configured = m_options->Text(Options::TOption::PhotosPath);
    if (!Files::DirectoryExists(configured))
        Files::CreateDir(configured); // a failure is of no consequence here
    const std::optional<QString> chosen
        = m_services.dialogs->BrowseForFolder(this, QStringLiteral("请选择要显示的照片："),
            Files::DirectoryExists(strPicturesPath) ? strPicturesPath : QString());
    if (!chosen)
        return;
    m_options->SetText(Options::TOption::PhotosPath, *chosen);
    LoadPictureFolder(*chosen);
}

// The photo folder of the options, or the installation's own when that one is not there (the file
// keeps its value: the folder may be on a drive that is plugged in later).
QString TfrmMain::ConfiguredPhotoFolder() const
{
    const QString configured = m_options->Text(Options::TOption::PhotosPath);
    return !configured.isEmpty() && Files::DirectoryExists(configured) ? configured
                                                                       : G_strDefaultPhotosPath;
}
