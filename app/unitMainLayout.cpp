// Composition of the main window: every control at its designed place, and the wiring of the
// controls' events to the window's handlers.

#include "unitMain.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "widgets/icons.h"

namespace
{

// Text for the photo frame's own caption, handed over once in BuildLayout. It tells the operator
// that a left click there makes the photo's position and size changeable.
const QString kDesignCaption
    = QStringLiteral("【设 计 模 式】 -- 在这里单击鼠标左键后可改变照片位置和大小。");

// Sized in pixels, not points, because the controls that use it have fixed pixel geometry: on a
// screen with another DPI a point size would outgrow boxes such as the 15-high labels. The second
// family supplies the Chinese glyphs where the first has none.
QFont SmallFont()
{
    QFont font;
    font.setFamilies({ QStringLiteral("Tahoma"), QStringLiteral("WenQuanYi Micro Hei") });
    font.setPixelSize(12);
    return font;
}

// The box belongs to its parent and is placed in the parent's coordinates, outside any layout. It
// starts unticked and without a handler; ConnectHandlers wires it later.
QCheckBox *MakeCheckBox(
    QWidget *parent, const QString &caption, int left, int top, int width, int height)
{
    auto *box = new QCheckBox(caption, parent);
    box->setGeometry(left, top, width, height);
    return box;
}

} // namespace

QString TfrmMain::SoftName()
{
    return QStringLiteral("Corvuna照片抽奖软件");
}

// Shared by the background and the picture, so the hint stays the same whether the mouse is over
// the photo or beside it.
QString TfrmMain::StageHint()
{
    return QStringLiteral("单击鼠标右键或按空格键开始抽奖,双击鼠标左键全屏幕显示");
}

// Must run before ConnectHandlers, which uses the widgets and the timer pointer set here, and
// after m_draw exists, since the last step takes the timer from it. The window is one column: cool
// bar, then options panel and stage side by side, then status bar.
void TfrmMain::BuildLayout()
{
    setWindowTitle(SoftName());
    setWindowIcon(AppIcon());
    QFont font;
    font.setFamilies({ QStringLiteral("MS Sans Serif"), QStringLiteral("WenQuanYi Micro Hei") });
    font.setPixelSize(14);
    setFont(font);
    // Starts from the current palette and replaces only the Window role, so the grey stays the
    // same under a desktop theme of another colour while the other roles follow the theme.
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(windowPalette);
    resize(1028, 750);

    auto *client = new QWidget(this);
    client->setAutoFillBackground(true);
    setCentralWidget(client);
    auto *column = new QVBoxLayout(client);
    // No margins or spacing, here or in the middle row: SetFullScreen hides the two bars and sets
    // the panel's width to 0, and the stage can then reach the window's edges without a border.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Tool bar in its cool bar: seven buttons of 71 x 87 with 64 x 64 pictures, each followed by an
    // 8-wide separator.
    CoolBar = new QWidget(client);
    CoolBar->setObjectName(QStringLiteral("CoolBar"));
    // Takes the 87-high buttons: 93 less the 2-pixel margins above and below leaves 89.
    CoolBar->setFixedHeight(93);
    auto *coolLayout = new QHBoxLayout(CoolBar);
    coolLayout->setContentsMargins(2, 2, 2, 2);
    ToolBar = new QToolBar(CoolBar);
    ToolBar->setIconSize(QSize(64, 64));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar->setFloatable(false);
    ToolBar->setMovable(false);
    coolLayout->addWidget(ToolBar);
    coolLayout->addStretch(1);
    // Appends a button and its blank spacer and returns the button, so the order of the calls
    // below is the order on the bar. One button takes 71 + 8 = 79 pixels, the seven together 553.
    auto addButton = [this](const QString &caption, TToolbarIcon icon, bool checkable) {
        auto *button = new QToolButton(ToolBar);
        button->setText(caption);
        button->setIcon(ToolbarIcon(icon));
        button->setIconSize(QSize(64, 64));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setFixedSize(71, 87);
        button->setCheckable(checkable);
        button->setAutoRaise(true);
        // A click leaves the keyboard focus where it was. A focused button would take the space
        // bar as a press of its own, while the stage hint promises that key for starting a draw.
        button->setFocusPolicy(Qt::NoFocus);
        ToolBar->addWidget(button);
        auto *separator = new QWidget(ToolBar);
        separator->setFixedWidth(8);
        ToolBar->addWidget(separator);
        return button;
    };
    // Checkable, like the options button: Qt flips the checked state before it emits clicked, so
    // the click handler already finds the new state.
    tbStart = addButton(QStringLiteral("开 始"), TToolbarIcon::Start, true);
    ToolButton5 = addButton(QStringLiteral("全 屏"), TToolbarIcon::FullScreen, false);
    tbOptions = addButton(QStringLiteral("选 项"), TToolbarIcon::Options, true);
    tbEmail = addButton(QStringLiteral("邮 箱"), TToolbarIcon::Email, false);
    tbHomePage = addButton(QStringLiteral("主 页"), TToolbarIcon::HomePage, false);
    tbUpdate = addButton(QStringLiteral("升 级"), TToolbarIcon::Update, false);
    tbHelp = addButton(QStringLiteral("关 于"), TToolbarIcon::About, false);
    column->addWidget(CoolBar);

    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    // Only this row stretches. At the starting height of 750 it gets 750 - 93 - 19 = 638, and all
    // further growth of the window goes to it.
    column->addLayout(middle, 1);

    // Options panel: the page control above the 47-high strip with its two buttons.
    pnlOptions = new QFrame(client);
    // The style sheet below selects by this name. Without the selector the gradient would pass
    // down to the panel's child widgets too.
    pnlOptions->setObjectName(QStringLiteral("pnlOptions"));
    pnlOptions->setFixedWidth(kOptionsPanelWidth);
    pnlOptions->setStyleSheet(
        QStringLiteral("#pnlOptions { background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
                       " stop:0 rgb(227,239,255), stop:1 rgb(199,220,247)); }"));
    auto *optionsLayout = new QVBoxLayout(pnlOptions);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    optionsLayout->setSpacing(0);
    pcOptions = new TRzPageControl(pnlOptions);
    pcOptions->setStyleSheet(QStringLiteral("QTabBar::tab { height: 22px; padding: 0 14px; }"));
    // Has no parent yet; it goes into a scrolling page of the page control at the end, after its
    // controls are placed.
    tabDefault = new QWidget;
    tabDefault->setAutoFillBackground(true);
    QPalette pagePalette = tabDefault->palette();
    pagePalette.setColor(QPalette::Window, QColor(240, 240, 240));
    tabDefault->setPalette(pagePalette);
    optionsLayout->addWidget(pcOptions, 1);
    RzPanel1 = new QFrame(pnlOptions);
    RzPanel1->setFixedHeight(47);
    RzPanel1->setFrameShape(QFrame::Panel);
    RzPanel1->setFrameShadow(QFrame::Sunken);
    btnDefault = new TRzBitBtn(QStringLiteral("默 认"), PanelIcon(TPanelIcon::Default), RzPanel1);
    btnDefault->setGeometry(17, 6, 80, 28);
    btnClose = new TRzBitBtn(QStringLiteral("关 闭"), PanelIcon(TPanelIcon::Close), RzPanel1);
    btnClose->setGeometry(130, 10, 80, 28);
    optionsLayout->addWidget(RzPanel1);
    middle->addWidget(pnlOptions);

    lblPhotoTimer = new QLabel(QStringLiteral("每张照片显示间隔时间："), tabDefault);
    lblPhotoTimer->setFont(SmallFont());
    lblPhotoTimer->setGeometry(16, 23, 180, 15);
    cmbPhotoShowTimer = new QComboBox(tabDefault);
    cmbPhotoShowTimer->setEditable(true);
    // Editable yet read-only: the box can show a text that is not in its list, but the operator
    // cannot type one.
    cmbPhotoShowTimer->lineEdit()->setReadOnly(true);
    cmbPhotoShowTimer->setInsertPolicy(QComboBox::NoInsert);
    cmbPhotoShowTimer->addItems({ QStringLiteral("10"), QStringLiteral("30"), QStringLiteral("50"),
        QStringLiteral("70"), QStringLiteral("90"), QStringLiteral("100"), QStringLiteral("200"),
        QStringLiteral("300") });
    // Adding items to an empty box selects the first one, so the selection is cleared before the
    // text is set; in the other order, clearing would wipe the text. The box then shows 50 while
    // its current index is -1, so code must not rely on the index.
    cmbPhotoShowTimer->setCurrentIndex(-1);
    cmbPhotoShowTimer->setEditText(QStringLiteral("50"));
    cmbPhotoShowTimer->setGeometry(16, 42, 84, 24);
    lblHaoMiao = new QLabel(QStringLiteral("毫秒"), tabDefault);
    lblHaoMiao->setFont(SmallFont());
    lblHaoMiao->setGeometry(106, 47, 39, 15);
    // The height of 34 leaves room for two lines of the 12-pixel font; the caption given here is
    // replaced further down by one with a line break.
    chkSlowResultPhoto = MakeCheckBox(
        tabDefault, QStringLiteral("抽奖确认时是否逐渐减慢照片显示速度"), 18, 91, 190, 34);
    chkSlowResultPhoto->setFont(SmallFont());
    chkSlowResultPhoto->setStyleSheet(QStringLiteral("QCheckBox { }"));
    btnChangePath = new TRzBitBtn(
        QStringLiteral("更 换 照 片 目 录"), PanelIcon(TPanelIcon::ChangeFolder), tabDefault);
    btnChangePath->setGeometry(18, 144, 146, 28);
    btnChangeBAckground = new TRzBitBtn(
        QStringLiteral("更 换 背 景 图 片"), PanelIcon(TPanelIcon::ChangeBackground), tabDefault);
    btnChangeBAckground->setGeometry(18, 189, 146, 28);
    chkDesignMode = MakeCheckBox(tabDefault, QStringLiteral("设计模式"), 18, 240, 120, 20);
    chkBkMusic = MakeCheckBox(tabDefault, QStringLiteral("背景音乐"), 18, 277, 120, 20);
    chkEndMusic = MakeCheckBox(tabDefault, QStringLiteral("中奖音乐"), 18, 314, 120, 20);
    chkPhotoCenter = MakeCheckBox(tabDefault, QStringLiteral("照片始终居中"), 18, 352, 150, 20);
    chkPhotoDefaultSize
        = MakeCheckBox(tabDefault, QStringLiteral("照片始终为原始大小"), 18, 389, 190, 20);
    chkAutoSaveFeature
        = MakeCheckBox(tabDefault, QStringLiteral("自动保存照片位置和大小"), 18, 427, 200, 20);
    chkStageWindow
        = MakeCheckBox(tabDefault, QStringLiteral("舞台窗口（投影屏）"), 18, 465, 200, 20);
    chkVerifiableDraw = MakeCheckBox(tabDefault, QStringLiteral("可验证抽奖"), 18, 502, 200, 20);
    // Under the box, while it is ticked: the commitment large on the stage for the hall to
    // photograph before the first draw, and the seed revealed after the last.
    btnShowCommitment = new QPushButton(QStringLiteral("显示承诺"), tabDefault);
    // Indented under the box, which ends at 502 + 20 = 522, four pixels above. The pair stands
    // side by side: this one ends at 36 + 72 = 108, the next begins at 112.
    btnShowCommitment->setGeometry(36, 526, 72, 22);
    btnShowCommitment->setToolTip(
        QStringLiteral("在舞台上大字显示种子的承诺值，请在第一轮前公布；再按一次收起"));
    btnRevealSeed = new QPushButton(QStringLiteral("公布种子"), tabDefault);
    btnRevealSeed->setGeometry(112, 526, 72, 22);
    btnRevealSeed->setToolTip(QStringLiteral("全部抽完后公布种子，任何人都可以核对每一轮"));
    for (QPushButton *button : { btnShowCommitment, btnRevealSeed }) {
        button->setFont(SmallFont());
        // Hidden explicitly, as the box above starts unticked: showing the page does not bring out
        // a child that was hidden this way, only a call to show it does.
        button->hide();
    }
    // The two-line caption of the slow-down box wraps inside its width.
    chkSlowResultPhoto->setText(QStringLiteral("抽奖确认时是否逐渐减慢\n照片显示速度"));
    // Tab order as designed: slow-down, folder, background, interval, design, centre, music,
    // result music, natural size, auto-save.
    QWidget::setTabOrder(chkSlowResultPhoto, btnChangePath);
    // Each call places its second widget right after its first, so the chain holds only if a pair
    // starts with the widget the previous pair ended with. A new control needs both neighbouring
    // calls changed.
    QWidget::setTabOrder(btnChangePath, btnChangeBAckground);
    QWidget::setTabOrder(btnChangeBAckground, cmbPhotoShowTimer);
    QWidget::setTabOrder(cmbPhotoShowTimer, chkDesignMode);
    QWidget::setTabOrder(chkDesignMode, chkPhotoCenter);
    QWidget::setTabOrder(chkPhotoCenter, chkBkMusic);
    QWidget::setTabOrder(chkBkMusic, chkEndMusic);
    QWidget::setTabOrder(chkEndMusic, chkPhotoDefaultSize);
    QWidget::setTabOrder(chkPhotoDefaultSize, chkAutoSaveFeature);
    QWidget::setTabOrder(chkAutoSaveFeature, chkStageWindow);
    QWidget::setTabOrder(chkStageWindow, chkVerifiableDraw);
    // Tab passes over the two buttons while they are hidden, so they can stay in the chain
    // permanently.
    QWidget::setTabOrder(chkVerifiableDraw, btnShowCommitment);
    QWidget::setTabOrder(btnShowCommitment, btnRevealSeed);
    // A window too short for the whole page scrolls it.
    pcOptions->addTab(VerticalScrollPage(tabDefault, 16), QStringLiteral("选 项"));

    // The stage: the background fills it; the photo frame lies on it in stage coordinates.
    pnlRight = new QWidget(client);
    pnlRight->setObjectName(QStringLiteral("pnlRight"));
    middle->addWidget(pnlRight, 1);
    btnNoFocus = new QPushButton(QStringLiteral("btnNoFocus"), pnlRight);
    btnNoFocus->setGeometry(0, 0, 1, 1); // lies under the stage: takes the focus, never seen
    btnBegin = new QPushButton(QStringLiteral("Begin"), pnlRight);
    btnBegin->hide();
    // Siblings made later lie on top, so the order of creation matters: the background covers
    // btnNoFocus, and the photo frame made next lies over the background.
    bgMain = new TRzBackground(pnlRight);
    bgMain->setToolTip(StageHint());
    pnlPhoto = new TPhotoFrame(pnlRight);
    pnlPhoto->SetCaption(kDesignCaption);
    // A starting size only; PlacePhotoOnShow works out the frame again from the stage's size and
    // makes the picture inside it fill the frame.
    pnlPhoto->setGeometry(0, 0, 800, 600);
    imgBMP = new TImage(pnlPhoto);
    imgBMP->setToolTip(StageHint());
    imgBMP->setGeometry(76, 41, 200, 200);
    // The panel has no layout, so a change of its size moves none of its children by itself. The
    // filter lets the window see the panel's events first.
    pnlRight->installEventFilter(this);

    StatusBar = new TStatusBar({ 200, 150, 1000 }, client);
    StatusBar->setFixedHeight(19);
    column->addWidget(StatusBar);

    tmr1 = m_draw->Timer(); // the draw's: the window starts and stops it through the draw
}

// Call it once only: the connections are to lambdas, which Qt cannot recognise as duplicates, so a
// second call would make the handlers run twice per event.
void TfrmMain::ConnectHandlers()
{
    // Wraps a handler without parameters so that it runs inside Guarded. The signal's arguments
    // are dropped, so the handler must read what it needs from the widgets: clicked carries the
    // checked state, for example, but tbStartClick does not receive it. Handlers that take an
    // argument have their own lambdas below.
    auto on = [this](auto handler) {
        return [this, handler] { Guarded([&] { (this->*handler)(); }); };
    };

    // The clicked signal does not come from setChecked, so code can set a tool button's state
    // without running its handler. The check boxes below use toggled and behave differently.
    connect(tbStart, &QToolButton::clicked, this, on(&TfrmMain::tbStartClick));
    connect(ToolButton5, &QToolButton::clicked, this, on(&TfrmMain::ToolButton5Click));
    connect(tbOptions, &QToolButton::clicked, this, on(&TfrmMain::tbOptionsClick));
    connect(tbEmail, &QToolButton::clicked, this, on(&TfrmMain::tbEmailClick));
    connect(tbHomePage, &QToolButton::clicked, this, on(&TfrmMain::tbHomePageClick));
    connect(tbUpdate, &QToolButton::clicked, this, on(&TfrmMain::tbUpdateClick));
    connect(tbHelp, &QToolButton::clicked, this, on(&TfrmMain::tbHelpClick));

    connect(btnClose, &QPushButton::clicked, this, on(&TfrmMain::btnCloseClick));
    connect(btnDefault, &QPushButton::clicked, this, on(&TfrmMain::btnDefaultClick));
    // The flag is passed by reference through a direct call, so what pcOptionsClose writes into it
    // is there for the emitter when the signal returns. A queued connection would break this.
    connect(pcOptions, &TRzPageControl::Close, this,
        [this](bool &allowClose) { Guarded([&] { pcOptionsClose(allowClose); }); });
    connect(btnChangePath, &QPushButton::clicked, this, on(&TfrmMain::btnChangePathClick));
    connect(
        btnChangeBAckground, &QPushButton::clicked, this, on(&TfrmMain::btnChangeBAckgroundClick));
    // Only a pick from the list changes the interval (keys are held back by the event filter).
    connect(
        cmbPhotoShowTimer, &QComboBox::textActivated, this, on(&TfrmMain::cmbPhotoShowTimerChange));
    // An editable box also "activates" the item matching its text when the focus leaves it: that
    // would write the shown text over the file (after a reset, say), and at the window's
    // destruction run the handler without an options file.
    disconnect(
        cmbPhotoShowTimer->lineEdit(), &QLineEdit::editingFinished, cmbPhotoShowTimer, nullptr);
    // Cuts only the line edit's links to the box itself. They belong to this line edit: switching
    // the box to non-editable and back would create a new one with the links restored.
    disconnect(
        cmbPhotoShowTimer->lineEdit(), &QLineEdit::returnPressed, cmbPhotoShowTimer, nullptr);
    // Box, line edit and drop-down list receive their events separately; a filter on the box alone
    // would miss keys that go to the other two.
    cmbPhotoShowTimer->installEventFilter(this);
    cmbPhotoShowTimer->lineEdit()->installEventFilter(this);
    cmbPhotoShowTimer->view()->installEventFilter(this);

    // Check boxes: the handler runs on every change of the state, by the operator or the program.
    for (const Options::TOptionInfo &info : Options::All()) {
        // Null for an option without a check box. The design-mode box is left out because it has
        // its own handler, connected after the loop; otherwise both would run.
        QCheckBox *box = OptionBox(info.option);
        if (box && box != chkDesignMode)
            connect(box, &QCheckBox::toggled, this,
                [this, option = info.option] { Guarded([&] { OptionBoxClick(option); }); });
    }
    // As with the other boxes, setting the state it already has emits nothing, so the handler runs
    // only on a real change.
    connect(chkDesignMode, &QCheckBox::toggled, this, on(&TfrmMain::chkDesignModeClick));

    connect(bgMain, &TMouseWidget::Click, this, on(&TfrmMain::bgMainClick));
    // This toggles full screen: bgMainDblClick goes by the status bar, entering when it is visible
    // and leaving when it is hidden.
    connect(bgMain, &TMouseWidget::DblClick, this, on(&TfrmMain::bgMainDblClick));
    connect(bgMain, &TMouseWidget::MouseDown, this,
        [this](TMouseButton button) { Guarded([&] { bgMainMouseDown(button); }); });
    // The picture lies over the background and receives the mouse there itself, so it needs its
    // own connections.
    connect(imgBMP, &TMouseWidget::DblClick, this, on(&TfrmMain::imgBMPDblClick));
    connect(imgBMP, &TMouseWidget::MouseDown, this,
        [this](TMouseButton button) { Guarded([&] { imgBMPMouseDown(button); }); });
    connect(imgBMP, &TMouseWidget::MouseMove, this, on(&TfrmMain::imgBMPMouseMove));
    connect(pnlPhoto, &TMouseWidget::MouseMove, this,
        [this] { Guarded([&] { pnlPhotoMouseMove(pnlPhoto); }); });
    connect(pnlPhoto, &TMouseWidget::MouseLeave, this, on(&TfrmMain::pnlPhotoMouseLeave));

    // A plain callback, not a signal: the timer holds one handler, and a later assignment would
    // replace this one and stop tmr1Timer from being called.
    tmr1->OnTimer = [this] { Guarded([&] { tmr1Timer(); }); };
}
