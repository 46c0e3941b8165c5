// The photo library as the window sees it: a folder loaded, the window's fields and the pool kept
// up with the library (draw/photolibrary.h), the random pick, the folder browser.

#include "unitMain.h"

#include "media/photopipeline.h"
#include "platform/dialogs.h"
#include "platform/files.h"

void TfrmMain::ConnectLibrary()
{
    // A draw goes on with the photos it started with: a change on disk waits for its end.
    m_library.SetMayReload([this] { return DrawState() == TDrawState::Idle; });
    connect(
        &m_library, &TPhotoLibrary::Changed, this, [this] { Guarded([&] { LibraryChanged(); }); });
}

void TfrmMain::LoadPictureFolder(const QString &folder)
{
    // A library without photos is listed again: photos may have been added since its warning.
    if (folder == strPicturesPath && !tlstPictures.isEmpty())
        return;
    // Throws for a missing folder.
    m_library.Load(folder);
    if (tlstPictures.isEmpty()) {
        m_services.dialogs->ShowWarningCancel(this, DrawLogic::NoPhotosText(folder));
        return;
    }
    PickRandomPicture();
}

// A folder loaded, or photos copied in, taken out or renamed while the program runs: the count
// follows without a box (the start of a draw still says when there is nothing to draw from). The
// pool is rebuilt, nothing drawn ahead from the list before it is shown, and every photo is
// prepared again (the pass prepares only what it does not find).
void TfrmMain::LibraryChanged()
{
    // The fields the window's other parts read the library by, kept in step here only.
    tlstPictures = m_library.Photos();
    strPicturesPath = m_library.Folder();
    StatusBar->SetPanelToolTip(1, m_library.Skipped().join(u'\n'));
    m_photos->DropQueued();
    RebuildPool();
    GiveDrawThePhotos(); // the pool may be the same, the photos are not
    RefreshWinners();
    m_preparation->Restart();
}

void TfrmMain::PickRandomPicture()
{
    strLoadedImage.clear();
    if (m_party->Pool().isEmpty() || tlstPictures.isEmpty())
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
        = m_services.dialogs->BrowseForFolder(this, tr("请选择要显示的照片："),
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
