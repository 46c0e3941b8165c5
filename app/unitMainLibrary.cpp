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
    StatusBar->SetPanelText(
        1, DrawLogic::PhotoCountText(listing.photos.size(), listing.skipped.size()));
    StatusBar->SetPanelToolTip(1, listing.skipped.join(u'\n'));
    tlstPictures = listing.photos;
    strPicturesPath = folder;
    if (strPicturesPath.endsWith(Files::PathDelim()))
        strPicturesPath.chop(1);
    ++m_library;
    m_pickQueue.Clear();
    m_photos->DropQueued();
    if (tlstPictures.isEmpty()) {
        m_services.dialogs->ShowWarningCancel(this, DrawLogic::NoPhotosText(folder));
        return;
    }
    PickRandomPicture();
}

void TfrmMain::PickRandomPicture()
{
    strLoadedImage.clear();
    if (tlstPictures.isEmpty())
        return;
    // A pick drawn ahead (so its photo could be decoded in time) is used when it was drawn from
    // this library and this last index; otherwise draw now, by the same rule.
    const std::optional<int> ahead = m_pickQueue.Take(G_intLastIndex, m_library);
    const int index = ahead && *ahead < tlstPictures.size()
        ? *ahead
        : DrawLogic::DrawIndex(int(tlstPictures.size()), G_intLastIndex, DrawLogic::Random());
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
