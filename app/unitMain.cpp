// Start-up, show, activation and close of the main window, and the routing of keys and mouse
// buttons to the commands.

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

#include "buildinfo.h"
#include "media/photopipeline.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "core/errors.h"
#include "platform/files.h"
#include "media/picture.h"
#include "media/sound.h"
#include "platform/taskbar.h"
#include "drag/unitDrag.h"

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
    return services;
}

TfrmMain::TfrmMain(const TMainServices &services, QWidget *parent)
    : QMainWindow(parent), m_services(services)
{
    m_exeFolder = Files::ExtractFilePath(m_services.exePath);
    // A window is made once per run; the unit's variables start as a fresh program's would.
    G_bolStopRequested = false;
    G_intBaseInterval = 0;
    G_intLastIndex = 0;
    G_strCurrentPhoto.clear();
    G_strBackgroundFile.clear();

    BuildLayout();
    pnlPhoto->installEventFilter(this);
    m_photos = std::make_unique<TPhotoPipeline>();
    connect(m_photos.get(), &TPhotoPipeline::Ready, this, &TfrmMain::PhotoReady);
    ConnectHandlers();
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
    FormDestroy();
    if (tmr1)
        tmr1->SetEnabled(false);
    delete G_DragClass;
    G_DragClass = nullptr;
}

void TfrmMain::FormCreate()
{
    const QString settingFolder = m_exeFolder + QStringLiteral("Setting");
    const QString optionsFile = settingFolder + Files::PathDelim() + QStringLiteral("OPTIONS.INI");
    const QString featureFile = settingFolder + Files::PathDelim() + QStringLiteral("FEATURE.INI");

    IniFile = std::make_unique<TIniFile>(optionsFile);                       // 1
    iniFeature = std::make_unique<TIniFile>(featureFile);                    // 2
    LoadPhotoFeature(featureFile);                                           // 3
    pnlPhoto->hide();                                                        // 4
    // 5: the stage paints double-buffered; Qt widgets always do.
    G_DragClass = new TDragClass(this);                                      // 6
    G_strSoftName = QStringLiteral("Corvuna照片抽奖软件");                   // 7
    G_strEmail = QStringLiteral(TAVEL_MAKER_EMAIL);
    G_strHomePage = QStringLiteral(TAVEL_MAKER_HOST);
    G_strCopyRight = QStringLiteral(TAVEL_MAKER_COPYRIGHT);
    G_strVersion = GetVersionText(m_services.exePath) + QLatin1Char(' ');    // 8
    QPalette windowPalette = palette();                                      // 9
    windowPalette.setColor(QPalette::Window, QColor(231, 231, 231));
    setPalette(windowPalette);
    // 10: the picks draw from a generator seeded from the clock.
    DrawLogic::Random().seed(quint32(QDateTime::currentMSecsSinceEpoch()));
    btnBegin->setText(QStringLiteral("Begin"));                              // 11
    G_strDefaultPhotosPath = m_exeFolder + QStringLiteral("photos") + Files::PathDelim(); // 12
    G_strDefaultBackground = m_exeFolder + QStringLiteral("Background") + Files::PathDelim()
                             + QStringLiteral("bg.bmp");                     // 13
    if (!Files::DirectoryExists(settingFolder))                              // 14
        Files::CreateDir(settingFolder);
    if (!Files::FileExists(optionsFile))                                     // 15
        WriteDefaultOptions();
    const QString hint = QStringLiteral("单击鼠标右键或按空格键开始抽奖,双击鼠标左键全屏幕显示");
    bgMain->setToolTip(hint);                                                // 16
    imgBMP->setToolTip(hint);
    tlstPictures.clear();                                                    // 17
    G_bolStopRequested = false;

    const QString photosPath = IniFile->ReadString(Keys::General, QStringLiteral("strPhotosPath"), {});
    const QString photoFolder                                                // 18
        = !photosPath.isEmpty() && Files::DirectoryExists(photosPath) ? photosPath
                                                                      : G_strDefaultPhotosPath;
    const QString backgroundPath                                             // 19
        = IniFile->ReadString(Keys::General, QStringLiteral("strBackgroundPath"), {});
    if (!backgroundPath.isEmpty() && Files::FileExists(backgroundPath))
        bgMain->SetPicture(LoadPictureFile(backgroundPath));
    else
        bgMain->SetPicture(LoadPictureFile(G_strDefaultBackground));
    const QString interval                                                   // 20
        = IniFile->ReadString(Keys::General, QStringLiteral("strPhotoShowTimer"), {});
    cmbPhotoShowTimer->setEditText(!Trim(interval).isEmpty() ? interval : QStringLiteral("50"));
    LoadPictureFolder(photoFolder);                                          // 21
    G_intBaseInterval = 50;                                                  // 22
    imgBMP->resize(imgBMP->width(), 200);                                    // 23
    imgBMP->resize(200, imgBMP->height());
}

void TfrmMain::FormShow()
{
    tbOptions->setChecked(true);
    StatusBar->SetPanelText(0, QStringLiteral(" 版本：v") + Trim(G_strVersion)
                                   + QStringLiteral(" [免费版]"));
}

void TfrmMain::FormActivate()
{
    const std::pair<const char *, QCheckBox *> boxes[] = {
        {"bolSlowResultPhoto", chkSlowResultPhoto}, {"bolPhotoCenter", chkPhotoCenter},
        {"bolEndMusic", chkEndMusic},               {"bolBkMusic", chkBkMusic},
        {"bolPhotoDefaultSize", chkPhotoDefaultSize}, {"bolAutoSaveFeature", chkAutoSaveFeature},
    };
    for (const auto &[key, box] : boxes)
        box->setChecked(ReadBool(QLatin1String(key))); // a change runs the box's handler
}

bool TfrmMain::FormClose()
{
    if (ReadBool(QStringLiteral("bolAutoSaveFeature")))
        SavePhotoFeature();
    return true;
}

void TfrmMain::FormDestroy()
{
    tlstPictures.clear();
}

void TfrmMain::FormKeyDown(int key)
{
    if (key == Qt::Key_Escape) {
        SetFullScreen(false);
    } else if (key == Qt::Key_Space) {
        btnNoFocus->setFocus(Qt::OtherFocusReason);
        btnBeginClick();
    }
}

void TfrmMain::bgMainClick()
{
    if (G_DragClass)
        G_DragClass->SetPointVisible(false);
}

void TfrmMain::bgMainMouseDown(TMouseButton button)
{
    if (button == TMouseButton::mbRight)
        btnBeginClick();
}

void TfrmMain::imgBMPDblClick()
{
    bgMainDblClick();
}

void TfrmMain::imgBMPMouseDown(TMouseButton button)
{
    if (button == TMouseButton::mbRight)
        btnBeginClick();
}

void TfrmMain::tbStartClick()
{
    btnBeginClick();
}

void TfrmMain::ShowError(const std::exception &error)
{
    const auto *appError = dynamic_cast<const EAppError *>(&error);
    const QString text = appError ? appError->Message() : QString::fromLocal8Bit(error.what());
    m_services.dialogs->ShowError(this, text);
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
    default:
        break;
    }
    return QMainWindow::event(event);
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pnlRight && event->type() == QEvent::Resize) {
        bgMain->setGeometry(pnlRight->rect());
        Guarded([this] { FormResize(); });
        return false;
    }
    if (watched == pnlPhoto && event->type() == QEvent::Resize && m_imageFillsFrame)
        imgBMP->setGeometry(pnlPhoto->rect());
    if (event->type() == QEvent::KeyPress) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Each key once: at the widget it is delivered to first, if that is in this window.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : this;
        if (widget && widget == target && widget->window() == this) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            Guarded([&] { FormKeyDown(key); });
            // Space has done its work; the control that had the focus must not act on it too.
            if (key == Qt::Key_Space)
                return true;
        }
        // The interval box changes only by a pick with the mouse: no key reaches it.
        if (watched == cmbPhotoShowTimer || watched == cmbPhotoShowTimer->lineEdit())
            return true;
        // Its open list holds the keyboard, but the box still has the focus: Space and Esc close
        // the list and keep their meaning for the window.
        if (watched == cmbPhotoShowTimer->view()) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Escape) {
                cmbPhotoShowTimer->hidePopup();
                Guarded([&] { FormKeyDown(key); });
            }
            return true;
        }
    }
    if ((watched == cmbPhotoShowTimer || watched == cmbPhotoShowTimer->lineEdit())
        && (event->type() == QEvent::Wheel || event->type() == QEvent::InputMethod
            || event->type() == QEvent::KeyRelease))
        return true;
    // The open list takes Enter as a pick before the key itself arrives.
    if (watched == cmbPhotoShowTimer->view() && event->type() == QEvent::ShortcutOverride)
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (!Guarded([this] { FormClose(); })) {
        event->ignore(); // the placement could not be saved: the window stays open
        return;
    }
    // A taskbar hidden by full-screen mode comes back when the program ends.
    if (!StatusBar->isVisible())
        Taskbar::Show();
    tmr1->SetEnabled(false);
    m_services.sound->Stop();
    event->accept();
}

void TfrmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Guarded([this] { FormResize(); });
}
