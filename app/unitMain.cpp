// Start-up, show, activation and close of the main window, the error box, and the draw's state.
// Keys and mouse buttons reach the commands through unitMainRouting.cpp.

#include "unitMain.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QToolButton>
#include <QWindow>

#include "about/unitAbout.h"
#include "buildinfo.h"
#include "core/errors.h"
#include "drag/unitDrag.h"
#include "media/photopipeline.h"
#include "media/picture.h"
#include "media/sound.h"
#include "platform/cachefolder.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/taskbar.h"
#include "widgets/stageview.h"
#include "widgets/winnerspage.h"

TDragClass *G_DragClass = nullptr;
QString G_strSoftName;
QString G_strEmail;
QString G_strHomePage;
QString G_strCopyRight;
QString G_strVersion;
QString G_strDefaultPhotosPath;
QString G_strDefaultBackground;
bool G_bolStopRequested = false;
int32_t G_intBaseInterval = 0;
int32_t G_intLastIndex = 0;
QString G_strCurrentPhoto;
QString G_strBackgroundFile;
TfrmAbout *frmAbout = nullptr;

TMainServices SystemServices()
{
    TMainServices services;
    services.exePath = Files::ExecutablePath();
    services.dialogs = &SystemDialogs();
    services.sound = &SystemSound();
    services.desktop = &SystemDesktop();
    services.cacheFolder = CacheFolder();
    return services;
}

TfrmMain::TfrmMain(const TMainServices &services, QWidget *parent)
    : QMainWindow(parent)
    , m_services(services)
    , m_installation(services.exePath)
{
    // A window is made once per run; the unit's variables start as a fresh program's would.
    G_bolStopRequested = false;
    G_intBaseInterval = 0;
    G_intLastIndex = 0;
    G_strCurrentPhoto.clear();
    G_strBackgroundFile.clear();

    m_photos = std::make_unique<TPhotoPipeline>();
    m_draw = std::make_unique<TDrawController>(*m_photos);
    BuildLayout();
    BuildWinnersPage();
    BuildStage();
    pnlPhoto->installEventFilter(this);
    connect(m_photos.get(), &TPhotoPipeline::Ready, this, &TfrmMain::PhotoReady);
    ConnectDraw();
    ConnectProjector();
    ConnectLibrary();
    ConnectPreparation();
    ConnectHandlers();
    ConnectWinnersPage();
    qApp->installEventFilter(this); // key preview: the window sees every key first
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
        if (window && window != windowHandle())
            m_otherWindowWasActive = true;
    });
    Guarded([this] { FormCreate(); });
}

TfrmMain::~TfrmMain()
{
    qApp->removeEventFilter(this);
    // The page reads the party's rows, which go before the page does.
    if (m_winnersPage)
        m_winnersPage->SetWinners(static_cast<const IListedWinners *>(nullptr));
    FormDestroy();
    delete m_stageWindow;
    m_stageWindow = nullptr;
    if (tmr1)
        tmr1->SetEnabled(false);
    if (!m_recordInUse) {
        delete G_DragClass;
        G_DragClass = nullptr;
    }
}

void TfrmMain::FormCreate()
{
    using Options::TOption;
    IniFile = std::make_unique<TIniFile>(m_installation.OptionsFile());
    m_options = std::make_unique<Options::TOptions>(*IniFile);
    iniFeature = std::make_unique<TIniFile>(m_installation.FeatureFile());
    // One window at a time keeps the party's record: two would each draw from their own view of
    // it, and one person could win twice. The window that finds it held goes no further and makes
    // nothing that another window of this process could own.
    if (!m_party->Lock()) {
        m_recordInUse = true;
        m_services.dialogs->ShowError(this,
            tr("中奖记录正由另一个抽奖窗口使用：\r\n%1\r\n请使用已经打开的那个窗口。")
                .arg(m_installation.RecordsFolder()));
        return;
    }
    LoadPhotoFeature(m_installation.FeatureFile());
    pnlPhoto->hide();
    // The stage paints double-buffered without being asked: Qt widgets always do.
    G_DragClass = new TDragClass(this);
    G_strSoftName = SoftName();
    G_strEmail = QStringLiteral(TAVEL_MAKER_EMAIL);
    G_strHomePage = QStringLiteral(TAVEL_MAKER_HOST);
    G_strCopyRight = QStringLiteral(TAVEL_MAKER_COPYRIGHT);
    G_strVersion = GetVersionText(m_services.exePath) + QLatin1Char(' ');
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, QColor(231, 231, 231));
    setPalette(windowPalette);
    DrawLogic::Random().seed(quint32(QDateTime::currentMSecsSinceEpoch()));
    btnBegin->setText(QStringLiteral("Begin"));
    G_strDefaultPhotosPath = m_installation.DefaultPhotosFolder();
    G_strDefaultBackground = m_installation.DefaultBackground();
    // An installed program keeps Setting/ in the user's data folder, which a new user lacks.
    if (!Files::DirectoryExists(m_installation.DataFolder()))
        Files::CreatePath(m_installation.DataFolder());
    if (!Files::DirectoryExists(m_installation.SettingFolder()))
        Files::CreateDir(m_installation.SettingFolder());
    if (!Files::FileExists(m_installation.OptionsFile()))
        WriteDefaultOptions();
    bgMain->setToolTip(StageHint());
    imgBMP->setToolTip(StageHint());
    tlstPictures.clear();
    G_bolStopRequested = false;

    // The party so far, and its prizes: there before the photo folder, which may be missing.
    m_party->Read();
    m_party->ReadPrizes();
    RefreshWinners();
    {
        // Set as the file says, without writing it back.
        const QSignalBlocker quiet(chkVerifiableDraw);
        chkVerifiableDraw->setChecked(m_options->Bool(TOption::VerifiableDraw));
    }
    ShowCommitment();

    const QString photoFolder = ConfiguredPhotoFolder();
    const QString backgroundPath = m_options->Text(TOption::BackgroundPath);
    if (!backgroundPath.isEmpty() && Files::FileExists(backgroundPath))
        m_background = LoadPictureFile(backgroundPath);
    else
        m_background = LoadPictureFile(G_strDefaultBackground);
    ShowStageBackground();
    const QString interval = m_options->Text(TOption::PhotoShowTimer);
    cmbPhotoShowTimer->setEditText(!Trim(interval).isEmpty() ? interval : QStringLiteral("50"));
    // A missing folder throws here: the error box names it, and the rest of the start-up is
    // left out, as the operator has to choose a folder before anything can be drawn.
    LoadPictureFolder(photoFolder);
    G_intBaseInterval = 50;
    imgBMP->resize(imgBMP->width(), 200);
    imgBMP->resize(200, imgBMP->height());
}

void TfrmMain::FormShow()
{
    tbOptions->setChecked(true);
    StatusBar->SetPanelText(0, VersionPanelText());
    RestoreStageWindow();
}

void TfrmMain::FormActivate()
{
    for (const Options::TOptionInfo &info : Options::All())
        if (info.boxOnActivate)
            OptionBox(info.option)->setChecked(ReadBool(info.option)); // a change writes it back
}

bool TfrmMain::FormClose()
{
    // A window that found the record held by another one has changed nothing, and saves nothing.
    if (m_recordInUse)
        return true;
    if (!MayCloseWithUnsaved())
        return false;
    // After a reset the defaults it wrote are what the next start must find.
    if (ReadBool(Options::TOption::AutoSaveFeature) && !m_featureReset)
        SavePhotoFeature();
    return true;
}

void TfrmMain::FormDestroy()
{
    tlstPictures.clear();
}

void TfrmMain::ShowError(const std::exception &error)
{
    const auto *appError = dynamic_cast<const EAppError *>(&error);
    const QString text = appError ? appError->Message() : QString::fromLocal8Bit(error.what());
    m_services.dialogs->ShowError(this, text);
}

QString TfrmMain::VersionPanelText() const
{
    return tr(" 版本：v%1 [免费版]").arg(Trim(G_strVersion));
}

// Every text of the window again, in the language now in use: the controls' captions, and the
// texts made from the state (the status bar, the prize line, the winners page's lists). Nothing
// of the draw or the record changes.
void TfrmMain::Retranslate()
{
    if (!tbStart)
        return; // the layout is not built yet
    G_strSoftName = SoftName();
    if (frmAbout)
        frmAbout->SetSoftName(G_strSoftName);
    RetranslateLayout();
    if (m_shown)
        StatusBar->SetPanelText(0, VersionPanelText());
    // The path panel names the photo of the single frame, or the folder of a grid's tiles.
    if (m_stage->Tiles() > 0)
        ShowGridStatus(m_stage->Tiles());
    else if (!G_strCurrentPhoto.isEmpty())
        StatusBar->SetPanelText(2, tr("照片位置: ") + G_strCurrentPhoto);
    if (m_stageWindow)
        m_stageWindow->setWindowTitle(tr("舞台窗口"));
    RefreshWinners(); // the page, the prize line and the count panel
}

bool TfrmMain::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (!m_shown) {
            m_shown = true;
            Guarded([this] { FormShow(); });
        }
        break;
    case QEvent::WindowActivate:
        // Activation after another of the program's own windows (a box, the About dialog) was
        // active; switching to another program and back does not count.
        if (m_otherWindowWasActive) {
            m_otherWindowWasActive = false;
            Guarded([this] { FormActivate(); });
        }
        break;
    case QEvent::LanguageChange:
        Guarded([this] { Retranslate(); });
        break;
    case QEvent::WindowStateChange:
        // The window manager has let go of full screen, having put back what it kept from before.
        if (m_restoreGeometry && !isFullScreen()) {
            RestoreGeometry();
            m_restoreGeometry = false;
        }
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    bool mayClose = false;
    if (!Guarded([&] { mayClose = FormClose(); }) || !mayClose) {
        // The placement could not be saved, or winners wait for the record: the window stays.
        event->ignore();
        return;
    }
    // A taskbar hidden by full-screen mode comes back when the program ends.
    if (!StatusBar->isVisible())
        Taskbar::Show();
    tmr1->SetEnabled(false);
    m_services.sound->Stop();
    // The stage window goes with this one (the option keeps what the operator chose).
    CloseStageWindow(false);
    event->accept();
}

void TfrmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Guarded([this] { FormResize(); });
}
