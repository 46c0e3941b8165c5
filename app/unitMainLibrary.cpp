// The photo library: the JPEG files of one folder, and the random pick among them.

#include "unitMain.h"

#include <QRandomGenerator>

#include "media/photopipeline.h"
#include "platform/dialogs.h"
#include "platform/files.h"

void TfrmMain::LoadPictureFolder(const QString &folder)
{
    // A library without photos is listed again: photos may have been added since its warning.
    if (folder == strPicturesPath && !tlstPictures.isEmpty())
        return;
    // Throws for a missing folder.
    const Files::TFolderListing listing = Files::ListPhotoFolder(folder);
    tlstPictures = listing.photos;
    // The names list lives among the photos without being left out of anything.
    m_skipped = listing.skipped;
    m_skipped.removeIf([](const QString &name) {
        return name.compare(NamesList::kFileName, Qt::CaseInsensitive) == 0;
    });
    StatusBar->SetPanelToolTip(1, m_skipped.join(u'\n'));
    strPicturesPath = folder;
    if (strPicturesPath.endsWith(Files::PathDelim()))
        strPicturesPath.chop(1);
    ++m_library;
    m_pickQueue.Clear();
    m_photos->DropQueued();
    m_unreadable.clear();
    ReadNames();
    RebuildPool();
    RefreshWinners();
    RestartPreparation();
    if (tlstPictures.isEmpty()) {
        m_services.dialogs->ShowWarningCancel(this, DrawLogic::NoPhotosText(folder));
        return;
    }
    PickRandomPicture();
}

void TfrmMain::PickRandomPicture()
{
    strLoadedImage.clear();
    if (m_pool.isEmpty() || tlstPictures.isEmpty())
        return;
    // Picks are drawn among the pool's positions (the whole library unless winners are left
    // out). One drawn ahead (so its photo could be decoded in time) is used when it was drawn
    // from this pool and this last photo; otherwise draw now, by the same rule.
    const int last = int(m_pool.indexOf(G_intLastIndex));
    const std::optional<int> ahead = m_pickQueue.Take(last, m_library);
    const int position = ahead && *ahead < m_pool.size()
        ? *ahead
        : DrawLogic::DrawIndex(int(m_pool.size()), last, DrawLogic::Random());
    const int index = m_pool.at(position);
    if (index >= tlstPictures.size())
        return;
    G_intLastIndex = index;
    strLoadedImage = tlstPictures.at(index);
    G_strCurrentPhoto = strPicturesPath + Files::PathDelim() + strLoadedImage;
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
