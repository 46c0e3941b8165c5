#pragma once

#include <QHash>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "core/drawlogic.h"
#include "core/framing.h"
#include "core/inifile.h"
#include "core/installation.h"
#include "core/nameslist.h"
#include "core/options.h"
#include "core/platetext.h"
#include "core/prizes.h"
#include "core/timer.h"
#include "core/winnersrecord.h"
#include "draw/drawcontroller.h"
#include "draw/party.h"
#include "draw/photolibrary.h"
#include "draw/preparation.h"
#include "draw/stagemodel.h"
#include "widgets/controls.h"
#include "widgets/stageview.h"

class QCheckBox;
class QKeyEvent;
class QComboBox;
class QScreen;
class QTimer;
class QToolBar;
class QToolButton;
class IDialogs;
class IDesktop;
class ISound;
class QLabel;
class TDragClass;
class TNamePlate;
class TWinnerGrid;
class TfrmAbout;
class TPhotoPipeline;
class TWinnersPage;
class TWinnersRecord;
enum class TPrizeFile;
class IListedWinners;
struct TListedWinner;

// What the window needs from the outside world; tests hand in their own.
struct TMainServices {
    QString exePath; // the running executable; its folder is the installation
    IDialogs *dialogs = nullptr; // modal boxes, folder browser, file dialog
    ISound *sound = nullptr; // music and result sound
    IDesktop *desktop = nullptr; // mail and web addresses
    QString cacheFolder; // prepared pictures kept between starts; empty: there is none
};
TMainServices SystemServices();

// The main window's global variables (set by the start-up sequence and the commands).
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

constexpr int kOptionsPanelWidth = 230;

// The main window: the stage, the toolbar, the options panel and the status bar. Behaviour lives
// in the handlers below, one source file per concern:
//   unitMain.cpp            start-up, show, activation, close, the error box
//   unitMainRouting.cpp     keys and mouse buttons to the commands; the window's event filters
//   unitMainLayout.cpp      composition of the window's controls and their wiring
//   unitMainSettings.cpp    default options, photo frame placement (save and restore)
//   unitMainOptions.cpp     options panel
//   unitMainFullScreen.cpp  full-screen mode and resizing
//   unitMainLibrary.cpp     photo library
//   unitMainDraw.cpp        the draw's start and stop, and its ticks shown (the ticks are the
//                           draw controller's, draw/drawcontroller.h)
//   unitMainDesign.cpp      design mode
//   unitMainLinks.cpp       version text, About box, web links
//   unitMainWinners.cpp     the party's record: winners, names, prizes, the winners page
//   unitMainStage.cpp       the stage for a hall: name plates, several winners at once, blank
//   unitMainPrepare.cpp     the photos of the folder prepared ahead of the draws
//   unitMainProjector.cpp   the stage window on the projector's screen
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
    QCheckBox *chkStageWindow = nullptr;
    QCheckBox *chkVerifiableDraw = nullptr;
    QPushButton *btnShowCommitment = nullptr; // with verifiable draws on
    QPushButton *btnRevealSeed = nullptr;
    TStage *pnlRight = nullptr; // the stage's widgets: bgMain, pnlPhoto, imgBMP and the rest
    TRzBackground *bgMain = nullptr;
    TPhotoFrame *pnlPhoto = nullptr;
    TImage *imgBMP = nullptr;
    QPushButton *btnBegin = nullptr;
    QPushButton *btnNoFocus = nullptr;
    TTimer *tmr1 = nullptr;

    // --- window events (unitMain.cpp, unitMainRouting.cpp) ---
    void FormCreate();
    void FormShow();
    void FormActivate();
    bool FormClose(); // false when the close was stopped by an error
    void FormDestroy();
    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void bgMainClick();
    void bgMainMouseDown(TMouseButton button);
    void imgBMPDblClick();
    void imgBMPMouseDown(TMouseButton button);
    void tbStartClick();
    void tbHelpClick();

    // --- settings (unitMainSettings.cpp) ---
    void WriteDefaultOptions();
    void WriteDefaultFeature();
    void LoadPhotoFeature(const QString &fileName);
    void SavePhotoFeature();
    bool ReadBool(Options::TOption option) const; // exactly "True"
    Options::TOptions &Option() { return *m_options; }

    // --- options panel (unitMainOptions.cpp) ---
    void tbOptionsClick();
    void btnCloseClick();
    void pcOptionsClose(bool &allowClose);
    void btnDefaultClick();
    void cmbPhotoShowTimerChange();
    // The panel's box for an option, when it has one (every box but design mode's writes its
    // state as "True"/"False" the moment it changes).
    QCheckBox *OptionBox(Options::TOption option) const;
    void OptionBoxClick(Options::TOption option);
    void btnChangeBAckgroundClick();

    // --- full-screen mode (unitMainFullScreen.cpp) ---
    void SetFullScreen(bool bolFullScreen);
    void ToolButton5Click();
    void bgMainDblClick();
    void FormResize();
    void RestoreGeometry();

    // --- photo library (unitMainLibrary.cpp) ---
    void LoadPictureFolder(const QString &folder);
    void PickRandomPicture();
    void btnChangePathClick();
    // Photos added, removed or renamed on disk during a draw, taken once it has ended.
    bool PhotoFolderChangeWaiting() const { return m_library.ChangeWaiting(); }

    // --- draw cycle (unitMainDraw.cpp) ---
    void btnBeginClick();
    void tmr1Timer();

    // --- design mode (unitMainDesign.cpp) ---
    void chkDesignModeClick();
    void imgBMPMouseMove();
    void pnlPhotoMouseMove(QWidget *sender);
    void AddDesignControl(QWidget *control);
    void pnlPhotoMouseLeave();

    // --- the party's record (unitMainWinners.cpp) ---
    TWinnersPage *WinnersPage() const { return m_winnersPage; }
    QLabel *PrizeLine() const { return pnlRight->Widgets().prizeLine; }
    // The library indexes a draw picks from: every photo, less the record's winners when they
    // are left out.
    const QList<int> &Pool() const { return m_party->Pool(); }
    const TNamesList &Names() const { return m_library.Names(); }
    const TPrizeList &PrizeList() const { return m_party->PrizeList(); }
    std::optional<int> CurrentPrize() const;
    // Winners decided but not yet on disk (the record could not be written).
    QList<TWinnerRow> UnsavedWinners() const;
    // Another window of the program holds the record: this one started no further and must close.
    bool RecordInUse() const { return m_recordInUse; }
    // Writes the winners waiting for the record, quietly (a timer and every start do); true when
    // none wait any more.
    bool RetryUnsaved();

    // --- the stage for a hall (unitMainStage.cpp) ---
    TNamePlate *NamePlateWidget() const { return pnlRight->Widgets().plate; }
    TWinnerGrid *Grid() const { return pnlRight->Widgets().grid; }
    QWidget *Blank() const { return pnlRight->Widgets().blank; }
    QLabel *Notice() const { return pnlRight->Widgets().notice; }
    // Winners the next draw takes: the current prize's draw size, no more than the pool holds.
    int NextDrawSize() const;
    bool NamesShown() const; // the folder has a names list and the names box is on
    // The lower edge of the prize line's band, which the photos stand below; 0 without the line.
    int StageTop() const;

    // --- the stage window on the projector (unitMainProjector.cpp) ---
    // Opens or closes it as the operator does (the box, F6, Esc): with one screen it says so.
    void SetStageWindow(bool open);
    void ToggleStageWindow();
    TStageView *StageWindow() const { return m_stageWindow; }

    // --- version, About box, links (unitMainLinks.cpp) ---
    QString GetVersionText(const QString &fileName) const;
    void tbEmailClick();
    void tbHomePageClick();
    void tbUpdateClick();

    // --- state ---
    const TInstallation &Installation() const { return m_installation; }
    const TMainServices &Services() const { return m_services; }
    TPhotoPipeline &Photos() { return *m_photos; }
    TDrawController &Draw() { return *m_draw; }
    TDrawState DrawState() const { return m_draw->State(); }
    // A tick waits for its photos.
    bool TickWaiting() const { return m_draw->TickWaiting(); }
    // What the stage shows, here and in the stage window.
    const TStageModel &Stage() const { return *m_stage; }
    // The pages of a big draw's winners at rest.
    const DrawLogic::TWinnerPages &WinnerPages() const { return m_stage->Pages(); }
    // The photo whose picture the frame shows: after a photo that could not be loaded the frame
    // keeps the picture before it, while G_strCurrentPhoto names the one that failed. Empty
    // before the first picture.
    const QString &PhotoOnShow() const { return m_stage->PhotoOnShow(); }

    // Runs a handler; an error escaping it is shown in the error box. false when one escaped.
    template <class F> bool Guarded(F &&handler);

    // --- the language (unitMainLayout.cpp, unitMainOptions.cpp, unitMain.cpp) ---
    QLabel *lblLanguage = nullptr;
    QComboBox *cmbLanguage = nullptr; // 中文 / English, applied at once and written
    void cmbLanguageChange();
    void Retranslate(); // every text of the window again, at a LanguageChange
    void RetranslateLayout(); // the captions of the controls
    QString VersionPanelText() const;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildLayout(); // unitMainLayout.cpp
    void ConnectHandlers(); // unitMainLayout.cpp
    void ShowError(const std::exception &error);
    static QString SoftName(); // the program's name: the caption and the About box
    static QString StageHint(); // the stage's tooltip while no draw runs

    // event filters (unitMainRouting.cpp)
    bool FilterKey(QObject *watched, QKeyEvent *event);
    bool FilterIntervalBox(QObject *watched, QEvent *event);
    void FollowStageSize(QObject *watched, QEvent *event);

    // draw cycle (unitMainDraw.cpp)
    void ConnectDraw();
    void ShowDrawRunning(bool running);
    TStageShape StageShape();
    void GiveDrawThePhotos();
    void TickShown(const QList<TShownTile> &tiles);
    void TickUnreadable(const QString &photo);
    void ShowGridStatus(int tiles);
    void DrawEnded(const QStringList &winners, bool folderGone);
    void PhotoReady(const QString &key, const TDecodedPicture &picture);

    // A photo's picture for its place on the stage, as the pipeline is asked for it.
    struct TAsked {
        TJpegHeader header; // when not ok, nothing was asked
        TDecodeRequest request;
        const TDecodedPicture *prepared = nullptr; // the picture, when the pipeline has it now
    };
    // The photo on show at rest, for a new place on a stage of that size: nothing when it is no
    // photo or the picture shown already fits the place.
    std::optional<TAsked> AskAtRest(
        const QString &photo, const QRect &place, const QSize &stage, const TDecodedPicture &shown);

    // the party's record (unitMainWinners.cpp)
    void BuildWinnersPage();
    void ConnectWinnersPage();
    bool MayStartDraw(); // false, with the reason shown, when nothing may be drawn
    bool MayCloseWithUnsaved(); // asks what to do with winners still waiting for the record
    void RecordWinners(const QStringList &photos);
    // A verifiable draw's seal for the draw about to start (its pool written); false, with the
    // reason shown, when it may not start. Without the option the draw goes unsealed.
    bool SealDraw();
    void VerifiableDrawToggled(bool on);
    void ShowCommitment(); // the seed's commitment in the box's tooltip
    void ShowCommitmentOnStage();
    void RevealSeed();
    void WriteRecord(const QList<TWinnerRow> &rows);
    void RecordFailed(const QString &error); // the box, once until a write succeeds again
    bool ExcludesWinners() const;
    void RebuildPool();
    void RefreshWinners();
    void ShowWinnersOnPage();
    QString ShowCurrentPrize();
    void ShowPrizeLine();
    void ShowStageBackground(); // the prize's own or the operator's, here and in the stage window
    void ShowPoolCount(const QString &prizeText);
    void ShowProblemReport(); // the record's, the prizes', the names' and the folder's problems
    QSize SizeStageLine(QLabel *line, int pixelsAt1080) const;
    void PlacePrizeLine();
    void PrizesEdited(const QList<TPrize> &prizes);
    std::optional<QString> ChoosePrizeFile(TPrizeFile kind, const QString &current);
    void PrizeChosen(int index);
    void ExcludeWinnersToggled(bool on);
    void RedrawAbsent(int index);
    bool MarkAbsent(qsizetype index);
    void ExportWinners();
    void NewParty();
    void VoidLastDraw();
    void SaveFairnessReport();
    // The frame placed for the photo on show as the options say, and its picture prepared anew
    // for that place, after the stage or an option changed it while no draw runs.
    void PlacePhotoOnShow();
    void RefreshPicture();
    QString ConfiguredPhotoFolder() const;

    // the photo library (unitMainLibrary.cpp)
    void ConnectLibrary();
    void LibraryChanged(); // a new listing: the window's fields for it, the pool, the pass
    TPhotoLibrary m_library;

    // the stage for a hall (unitMainStage.cpp)
    void BuildStage();
    void ShowNamesToggled(bool on);
    TPlateText PlateText(const QString &photo) const;
    void PlaceNamePlate();
    void PlaceStage();
    void FollowStage(); // the stage's widgets after a change of the stage model
    void FollowGrid();
    void ClearStage();
    void Notify(const QString &text); // a box, or a line on the stage the hall sees
    void PlaceNotice();
    void AbsentKey();
    void LayoutGrid();
    struct TGridShape {
        QSize tile; // its aspect
        int plate = 0; // 0: no plates
    };
    TGridShape GridShape() const;
    QList<Framing::TGridCell> GridCellsFor(int tiles) const;
    // The tiles a draw of this many winners flashes: all of them, or a page of legible ones.
    int PageTiles(int winners) const;
    void ShowNextWinnersPage();
    void ShowDecidedWinners(const QStringList &winners);
    void GridPhotoReady(const QString &key, const TDecodedPicture &picture);
    void RefreshGridPictures();

    bool m_imageFillsFrame = false;
    QString m_refreshKey; // the picture of the photo on show, prepared anew for its frame
    QRect m_designedFrame; // the placement restored at start or set with the drag handles
    bool m_featureReset = false; // the reset wrote the defaults: a close keeps them
    QImage m_background; // the operator's background; a prize's own may stand in for it

    // the party's record
    TParty *m_party = nullptr; // the record, its rows, the rows waiting for it, its lock
    std::unique_ptr<IListedWinners> m_listedWinners; // what the winners page reads the rows by
    bool m_recordFailureShown = false;
    bool m_recordInUse = false;
    TWinnersPage *m_winnersPage = nullptr;

    // the stage for a hall
    TStageModel *m_stage = nullptr; // what it shows; pnlRight's widgets and the stage window follow
    struct TGridRefresh {
        int tile = 0;
        bool stageWindow = false; // for the stage window's cell, else for this window's
    };
    QHash<QString, QList<TGridRefresh>> m_gridRefresh; // pictures prepared anew, by key

    // the stage window (unitMainProjector.cpp)
    void ConnectProjector();
    QScreen *ProjectorScreen() const;
    void OpenStageWindow(QScreen *projector);
    void CloseStageWindow(bool keepOption);
    void RestoreStageWindow();
    QList<TViewScale> StageViews() const;
    void MirrorStage();
    void MirrorTick(const QList<TShownTile> &tiles);
    void RefreshStageWindowPicture();
    TStageView *m_stageWindow = nullptr;
    QPointer<QScreen> m_stageScreen;
    QString m_stageRefreshKey; // that picture, prepared anew at the window's size

    // the photos prepared ahead (unitMainPrepare.cpp)
    void ConnectPreparation();
    void SchedulePreparation(); // after a change that may change what the ticks ask for
    void PausePreparation(); // until the draw's end
    TPassRule PassRule() const; // as the stage and the options stand now
    QStringList PassFiles() const; // the pool's photos
    void PreparationUnreadable(const QString &photo);
    void ShowCountPanel(); // the count, or the preparation's progress, and the cache's problem
    QString m_countText; // the photos and the prize, as the status bar shows them at rest

    TMainServices m_services;
    TInstallation m_installation;
    std::unique_ptr<Options::TOptions> m_options;
    std::unique_ptr<TPhotoPipeline> m_photos;
    std::unique_ptr<TDrawController> m_draw; // goes before the pipeline it asks
    std::unique_ptr<TPreparation> m_preparation; // goes before the pipeline it drives
    Qt::WindowStates m_stateBeforeFullScreen = Qt::WindowMaximized;
    QRect m_geometryBeforeFullScreen;
    bool m_restoreGeometry = false; // a window state change puts the geometry above back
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
