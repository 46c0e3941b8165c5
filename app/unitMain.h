#pragma once

#include <QMainWindow>
#include <QString>
#include <QSet>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

#include "core/drawlogic.h"
#include "widgets/controls.h"
#include "core/inifile.h"
#include "core/timer.h"

class QCheckBox;
class QComboBox;
class QToolBar;
class QToolButton;
class IDialogs;
class IDesktop;
class ISound;
class TDragClass;
class TfrmAbout;
class TPhotoPipeline;

// What the window needs from the outside world; tests hand in their own.
struct TMainServices
{
    QString exePath;              // the running executable; its folder is the installation
    IDialogs *dialogs = nullptr;  // modal boxes, folder browser, picture dialog
    ISound *sound = nullptr;      // music and result sound
    IDesktop *desktop = nullptr;  // mail and web addresses
};
TMainServices SystemServices();

// Unit variables of the main window (set by the start-up sequence and the commands).
extern TDragClass *G_DragClass;
extern QString G_strSoftName;
extern QString G_strEmail;
extern QString G_strHomePage;
extern QString G_strCopyRight;
extern QString G_strVersion;
extern QString G_strDefaultPhotosPath;
extern QString G_strDefaultBackground;
extern bool G_bolStopRequested;
extern int32_t G_intBaseInterval;
extern int32_t G_intLastIndex;
extern QString G_strCurrentPhoto;
extern QString G_strBackgroundFile;
extern TfrmAbout *frmAbout;

// Section and key names of the two settings files.
namespace Keys {
inline const QString General = QStringLiteral("General");
inline const QString Photo = QStringLiteral("Photo");
} // namespace Keys

constexpr int kOptionsPanelWidth = 230;

// The main window: the stage, the toolbar, the options panel and the status bar. Behaviour lives
// in the handlers below, one source file per concern:
//   unitMain.cpp        start-up, show, activation, close, key and mouse routing
//   mainLayout.cpp      composition of the window's controls
//   mainSettings.cpp    default options, photo frame placement (save and restore)
//   mainOptions.cpp     options panel
//   mainFullScreen.cpp  full-screen mode and resizing
//   mainLibrary.cpp     photo library
//   mainDraw.cpp        draw cycle
//   mainDesign.cpp      design mode
//   mainLinks.cpp       version text, About box, web links
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(const TMainServices &services, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // --- fields ---
    QStringList tlstPictures;
    QString strPicturesPath;
    QString strLoadedImage;
    std::unique_ptr<TIniFile> IniFile;
    std::unique_ptr<TIniFile> iniFeature;

    // --- controls ---
    QWidget *CoolBar = nullptr;
    QToolBar *ToolBar = nullptr;
    QToolButton *tbStart = nullptr;
    QToolButton *ToolButton5 = nullptr;
    QToolButton *tbOptions = nullptr;
    QToolButton *tbEmail = nullptr;
    QToolButton *tbHomePage = nullptr;
    QToolButton *tbUpdate = nullptr;
    QToolButton *tbHelp = nullptr;
    TStatusBar *StatusBar = nullptr;
    QFrame *pnlOptions = nullptr;
    TRzPageControl *pcOptions = nullptr;
    QWidget *tabDefault = nullptr;
    QFrame *RzPanel1 = nullptr;
    TRzBitBtn *btnDefault = nullptr;
    TRzBitBtn *btnClose = nullptr;
    QLabel *lblPhotoTimer = nullptr;
    QComboBox *cmbPhotoShowTimer = nullptr;
    QLabel *lblHaoMiao = nullptr;
    QCheckBox *chkSlowResultPhoto = nullptr;
    TRzBitBtn *btnChangePath = nullptr;
    TRzBitBtn *btnChangeBAckground = nullptr;
    QCheckBox *chkDesignMode = nullptr;
    QCheckBox *chkBkMusic = nullptr;
    QCheckBox *chkEndMusic = nullptr;
    QCheckBox *chkPhotoCenter = nullptr;
    QCheckBox *chkPhotoDefaultSize = nullptr;
    QCheckBox *chkAutoSaveFeature = nullptr;
    QWidget *pnlRight = nullptr;
    TRzBackground *bgMain = nullptr;
    TPhotoFrame *pnlPhoto = nullptr;
    TImage *imgBMP = nullptr;
    QPushButton *btnBegin = nullptr;
    QPushButton *btnNoFocus = nullptr;
    TTimer *tmr1 = nullptr;

    // --- window events (unitMain.cpp) ---
    void FormCreate();
    void FormShow();
    void FormActivate();
    bool FormClose(); // false when the close was stopped by an error
    void FormDestroy();
    void FormKeyDown(int key);
    void bgMainClick();
    void bgMainMouseDown(TMouseButton button);
    void imgBMPDblClick();
    void imgBMPMouseDown(TMouseButton button);
    void tbStartClick();
    void tbHelpClick();

    // --- settings (mainSettings.cpp) ---
    void WriteDefaultOptions();
    void WriteDefaultFeature();
    void LoadPhotoFeature(const QString &fileName);
    void SavePhotoFeature();
    bool ReadBool(const QString &key) const; // section General, exactly "True"

    // --- options panel (mainOptions.cpp) ---
    void tbOptionsClick();
    void btnCloseClick();
    void pcOptionsClose(bool &allowClose);
    void btnDefaultClick();
    void cmbPhotoShowTimerChange();
    void chkSlowResultPhotoClick();
    void chkBkMusicClick();
    void chkEndMusicClick();
    void chkPhotoCenterClick();
    void chkPhotoDefaultSizeClick();
    void chkAutoSaveFeatureClick();
    void btnChangeBAckgroundClick();

    // --- full-screen mode (mainFullScreen.cpp) ---
    void SetFullScreen(bool bolFullScreen);
    void ToolButton5Click();
    void bgMainDblClick();
    void FormResize();

    // --- photo library (mainLibrary.cpp) ---
    void LoadPictureFolder(const QString &folder);
    void PickRandomPicture();
    void btnChangePathClick();

    // --- draw cycle (mainDraw.cpp) ---
    void btnBeginClick();
    void tmr1Timer();

    // --- design mode (mainDesign.cpp) ---
    void chkDesignModeClick();
    void imgBMPMouseMove();
    void pnlPhotoMouseMove(QWidget *sender);
    void AddDesignControl(QWidget *control);
    void pnlPhotoMouseLeave();

    // --- version, About box, links (mainLinks.cpp) ---
    QString GetVersionText(const QString &fileName) const;
    void tbEmailClick();
    void tbHomePageClick();
    void tbUpdateClick();

    // --- installation ---
    const QString &ExeFolder() const { return m_exeFolder; } // with trailing separator
    const TMainServices &Services() const { return m_services; }
    TPhotoPipeline &Photos() { return *m_photos; }
    bool TickWaiting() const { return m_waiting.has_value(); } // a tick waits for its photo

    // Runs a handler; an error escaping it is shown in the error box. false when one escaped.
    template <class F> bool Guarded(F &&handler);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildLayout();      // mainLayout.cpp
    void ConnectHandlers();  // mainLayout.cpp
    void ShowError(const std::exception &error);

    // draw cycle (mainDraw.cpp)
    struct TTick
    {
        QString photo;
        TJpegHeader header;
        TDecodeRequest request;
        bool centre = false;
        bool natural = false;
    };
    void ShowPick();
    void PhotoReady(const QString &key, const TDecodedPicture &picture);
    void FinishTick(const TTick &tick, const TDecodedPicture *picture);
    void ReportLoadFailure(const QString &photo);
    void EndDraw();
    void PrepareAhead(bool centre, bool natural);
    QString ConfiguredPhotoFolder() const;
    QString SoundFile(const QString &name) const;

    DrawLogic::TPickQueue m_pickQueue;
    uint64_t m_library = 0;         // changes with every photo folder loaded
    std::optional<TTick> m_waiting; // a tick whose photo is still being decoded
    QSet<QString> m_reportedPhotos; // load failures already reported in this draw
    bool m_imageFillsFrame = false;

    TMainServices m_services;
    QString m_exeFolder;
    std::unique_ptr<TPhotoPipeline> m_photos;
    Qt::WindowStates m_stateBeforeFullScreen = Qt::WindowMaximized;
    bool m_shown = false;
    bool m_otherWindowWasActive = true;
};

template <class F> bool TfrmMain::Guarded(F &&handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception &error) {
        ShowError(error);
        return false;
    }
}
