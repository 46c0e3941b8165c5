// The options panel: every control writes its option to the options file the moment it changes.

#include "unitMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLayout>
#include <QToolButton>

#include "core/language.h"
#include "core/qttranslation.h"
#include "media/picture.h"
#include "platform/dialogs.h"
#include "platform/files.h"

namespace
{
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
    m_featureReset = true;
    // The panel shows what the file now holds; the boxes write back the same values.
    cmbPhotoShowTimer->setEditText(m_options->Text(Options::TOption::PhotoShowTimer));
    for (const Options::TOptionInfo &info : Options::All())
        if (info.boxOnActivate)
            OptionBox(info.option)->setChecked(ReadBool(info.option));
    m_services.dialogs->ShowMessage(this,
        tr("软件选项已恢复为默认值，请关闭软件后重新打开！\r\n"
           "重新打开后，照片目录、背景图片和照片位置都使用默认值；"
           "本次关闭时不再保存照片位置。"));
}

void TfrmMain::cmbPhotoShowTimerChange()
{
    m_options->SetText(Options::TOption::PhotoShowTimer, cmbPhotoShowTimer->currentText());
}

QCheckBox *TfrmMain::OptionBox(Options::TOption option) const
{
    using Options::TOption;
    switch (option) {
    case TOption::SlowResultPhoto:
        return chkSlowResultPhoto;
    case TOption::PhotoCenter:
        return chkPhotoCenter;
    case TOption::EndMusic:
        return chkEndMusic;
    case TOption::BkMusic:
        return chkBkMusic;
    case TOption::PhotoDefaultSize:
        return chkPhotoDefaultSize;
    case TOption::AutoSaveFeature:
        return chkAutoSaveFeature;
    case TOption::DesignMode:
        return chkDesignMode;
    case TOption::PhotosPath:
    case TOption::BackgroundPath:
    case TOption::PhotoShowTimer:
    case TOption::ExcludeWinners:
    case TOption::ShowNames:
    case TOption::StageWindow:
    case TOption::VerifiableDraw:
    case TOption::Language:
        break;
    }
    return nullptr;
}

void TfrmMain::OptionBoxClick(Options::TOption option)
{
    const bool checked = OptionBox(option)->isChecked();
    m_options->SetBool(option, checked);
    // Without natural size the frame goes back to its designed placement: a winner's size is no
    // frame for the photos that follow.
    if (option == Options::TOption::PhotoDefaultSize && !checked && pnlPhoto->isVisible()) {
        pnlPhoto->setGeometry(m_designedFrame);
        PlacePhotoOnShow();
    }
    // The grid's tiles take their shape from this option too.
    if (option == Options::TOption::PhotoDefaultSize && m_stage->Tiles() > 0)
        PlaceStage();
    SchedulePreparation(); // the frame rule may have changed
}

void TfrmMain::btnChangeBAckgroundClick()
{
    const QString stored = m_options->Text(Options::TOption::BackgroundPath);
    QString folder = Files::ExtractFilePath(stored);
    folder.chop(1); // the trailing separator, even at a drive's root
    const std::optional<QString> chosen
        = m_services.dialogs->OpenFile(this, folder, QStringLiteral("Bitmaps (*.bmp)"));
    if (!chosen)
        return;
    G_strBackgroundFile = *chosen;
    m_options->SetText(Options::TOption::BackgroundPath, G_strBackgroundFile);
    m_background = LoadPictureFile(G_strBackgroundFile); // a failure keeps the old picture
    ShowStageBackground();
}

// The operator's choice of language: written to the options file and applied at once; every
// window sets its texts again at the LanguageChange that follows.
void TfrmMain::cmbLanguageChange()
{
    const Language::TLanguage chosen = Language::FromOption(cmbLanguage->currentData().toString());
    m_options->SetText(Options::TOption::Language, Language::OptionValue(chosen));
    QString missing;
    if (!Language::Apply(chosen, m_installation.TranslationsFolder(),
            QtTranslation::Folders(QCoreApplication::applicationDirPath()), &missing))
        m_services.dialogs->ShowError(this,
            QStringLiteral("找不到英文翻译，仍使用中文：\r\n"
                           "The English translation is missing, the texts stay in Chinese:\r\n")
                + missing);
    const QSignalBlocker quiet(cmbLanguage);
    cmbLanguage->setCurrentIndex(Language::Current() == Language::TLanguage::English ? 1 : 0);
}
