// The options panel: every control writes its option to the options file the moment it changes.

#include "unitMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QToolButton>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "media/picture.h"

namespace {
// Each box writes its state the moment it changes.
void WriteBoxState(TIniFile &options, const char *key, const QCheckBox *box)
{
    options.WriteString(Keys::General, QLatin1String(key),
                        box->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
}

// The panel's width changes the stage at once, not at the next layout pass.
void SetPanelWidth(TfrmMain *form, int width)
{
    form->pnlOptions->setFixedWidth(width);
    if (QLayout *layout = form->centralWidget()->layout())
        layout->activate();
}
} // namespace

void TfrmMain::tbOptionsClick()
{
    if (tbOptions->isChecked())
        SetPanelWidth(this, kOptionsPanelWidth);
    else
        btnCloseClick();
}

void TfrmMain::btnCloseClick()
{
    SetPanelWidth(this, 0);
    tbOptions->setChecked(false);
    FormResize();
}

void TfrmMain::pcOptionsClose(bool &allowClose)
{
    btnCloseClick();
    allowClose = false; // the page stays for the next opening
}

void TfrmMain::btnDefaultClick()
{
    WriteDefaultOptions();
    WriteDefaultFeature();
    m_services.dialogs->ShowMessage(
        this, QStringLiteral("软件选项已恢复为默认值，请关闭软件后重新打开！"));
}

void TfrmMain::cmbPhotoShowTimerChange()
{
    IniFile->WriteString(Keys::General, QStringLiteral("strPhotoShowTimer"),
                         cmbPhotoShowTimer->currentText());
}

void TfrmMain::chkSlowResultPhotoClick()
{
    WriteBoxState(*IniFile, "bolSlowResultPhoto", chkSlowResultPhoto);
}

void TfrmMain::chkBkMusicClick()
{
    WriteBoxState(*IniFile, "bolBkMusic", chkBkMusic);
}

void TfrmMain::chkEndMusicClick()
{
    WriteBoxState(*IniFile, "bolEndMusic", chkEndMusic);
}

void TfrmMain::chkPhotoCenterClick()
{
    WriteBoxState(*IniFile, "bolPhotoCenter", chkPhotoCenter);
}

void TfrmMain::chkPhotoDefaultSizeClick()
{
    WriteBoxState(*IniFile, "bolPhotoDefaultSize", chkPhotoDefaultSize);
}

void TfrmMain::chkAutoSaveFeatureClick()
{
    WriteBoxState(*IniFile, "bolAutoSaveFeature", chkAutoSaveFeature);
}

void TfrmMain::btnChangeBAckgroundClick()
{
    const QString stored = IniFile->ReadString(Keys::General, QStringLiteral("strBackgroundPath"), {});
    QString folder = Files::ExtractFilePath(stored);
    folder.chop(1); // the trailing separator, even at a drive's root
    const std::optional<QString> chosen = m_services.dialogs->OpenPicture(
        this, folder, QStringLiteral("Bitmaps (*.bmp)|*.bmp"));
    if (!chosen)
        return;
    G_strBackgroundFile = *chosen;
    IniFile->WriteString(Keys::General, QStringLiteral("strBackgroundPath"), G_strBackgroundFile);
    bgMain->SetPicture(LoadPictureFile(G_strBackgroundFile)); // a failure keeps the old picture
}
