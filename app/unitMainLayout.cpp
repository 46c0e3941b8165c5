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

#include "core/language.h"
#include "widgets/icons.h"

namespace
{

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

QCheckBox *MakeCheckBox(QWidget *parent, int left, int top, int width, int height)
{
    auto *box = new QCheckBox(parent);
    box->setGeometry(left, top, width, height);
    return box;
}

} // namespace

QString TfrmMain::SoftName()
{
    return tr("Corvuna照片抽奖软件");
}

QString TfrmMain::StageHint()
{
    return tr("单击鼠标右键或按空格键开始抽奖,双击鼠标左键全屏幕显示");
}

void TfrmMain::BuildLayout()
{
    setWindowTitle(SoftName());
    setWindowIcon(AppIcon());
    QFont font;
    font.setFamilies({ QStringLiteral("MS Sans Serif"), QStringLiteral("WenQuanYi Micro Hei") });
    font.setPixelSize(14);
    setFont(font);
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(windowPalette);
    resize(1028, 750);

    auto *client = new QWidget(this);
    client->setAutoFillBackground(true);
    setCentralWidget(client);
    auto *column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Tool bar in its cool bar: seven buttons of 71 x 87 with 64 x 64 pictures, each followed by an
    // 8-wide separator.
    CoolBar = new QWidget(client);
    CoolBar->setObjectName(QStringLiteral("CoolBar"));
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
    auto addButton = [this](TToolbarIcon icon, bool checkable) {
        auto *button = new QToolButton(ToolBar);
        button->setIcon(ToolbarIcon(icon));
        button->setIconSize(QSize(64, 64));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setFixedSize(71, 87);
        button->setCheckable(checkable);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        ToolBar->addWidget(button);
        auto *separator = new QWidget(ToolBar);
        separator->setFixedWidth(8);
        ToolBar->addWidget(separator);
        return button;
    };
    tbStart = addButton(TToolbarIcon::Start, true);
    ToolButton5 = addButton(TToolbarIcon::FullScreen, false);
    tbOptions = addButton(TToolbarIcon::Options, true);
    tbEmail = addButton(TToolbarIcon::Email, false);
    tbHomePage = addButton(TToolbarIcon::HomePage, false);
    tbUpdate = addButton(TToolbarIcon::Update, false);
    tbHelp = addButton(TToolbarIcon::About, false);
    column->addWidget(CoolBar);

    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    column->addLayout(middle, 1);

    // Options panel: the page control above the 47-high strip with its two buttons.
    pnlOptions = new QFrame(client);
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
    btnDefault = new TRzBitBtn(QString(), PanelIcon(TPanelIcon::Default), RzPanel1);
    btnDefault->setGeometry(17, 6, 80, 28);
    btnClose = new TRzBitBtn(QString(), PanelIcon(TPanelIcon::Close), RzPanel1);
    btnClose->setGeometry(130, 10, 80, 28);
    optionsLayout->addWidget(RzPanel1);
    middle->addWidget(pnlOptions);

    lblPhotoTimer = new QLabel(tabDefault);
    lblPhotoTimer->setFont(SmallFont());
    lblPhotoTimer->setGeometry(16, 23, 200, 15);
    cmbPhotoShowTimer = new QComboBox(tabDefault);
    cmbPhotoShowTimer->setEditable(true);
    cmbPhotoShowTimer->lineEdit()->setReadOnly(true);
    cmbPhotoShowTimer->setInsertPolicy(QComboBox::NoInsert);
    cmbPhotoShowTimer->addItems({ QStringLiteral("10"), QStringLiteral("30"), QStringLiteral("50"),
        QStringLiteral("70"), QStringLiteral("90"), QStringLiteral("100"), QStringLiteral("200"),
        QStringLiteral("300") });
    cmbPhotoShowTimer->setCurrentIndex(-1);
    cmbPhotoShowTimer->setEditText(QStringLiteral("50"));
    cmbPhotoShowTimer->setGeometry(16, 42, 84, 24);
    lblHaoMiao = new QLabel(tabDefault);
    lblHaoMiao->setFont(SmallFont());
    lblHaoMiao->setGeometry(106, 47, 39, 15);
    chkSlowResultPhoto = MakeCheckBox(tabDefault, 18, 91, 190, 34);
    chkSlowResultPhoto->setFont(SmallFont());
    chkSlowResultPhoto->setStyleSheet(QStringLiteral("QCheckBox { }"));
    btnChangePath = new TRzBitBtn(QString(), PanelIcon(TPanelIcon::ChangeFolder), tabDefault);
    btnChangePath->setGeometry(18, 144, 146, 28);
    btnChangeBAckground
        = new TRzBitBtn(QString(), PanelIcon(TPanelIcon::ChangeBackground), tabDefault);
    btnChangeBAckground->setGeometry(18, 189, 146, 28);
    // The boxes reach to the page's right edge, room for captions longer than the Chinese.
    chkDesignMode = MakeCheckBox(tabDefault, 18, 240, 200, 20);
    chkBkMusic = MakeCheckBox(tabDefault, 18, 277, 200, 20);
    chkEndMusic = MakeCheckBox(tabDefault, 18, 314, 200, 20);
    chkPhotoCenter = MakeCheckBox(tabDefault, 18, 352, 200, 20);
    chkPhotoDefaultSize = MakeCheckBox(tabDefault, 18, 389, 200, 20);
    chkAutoSaveFeature = MakeCheckBox(tabDefault, 18, 427, 200, 20);
    chkStageWindow = MakeCheckBox(tabDefault, 18, 465, 200, 20);
    chkVerifiableDraw = MakeCheckBox(tabDefault, 18, 502, 200, 20);
    // Under the box, while it is ticked: the commitment large on the stage for the hall to
    // photograph before the first draw, and the seed revealed after the last.
    btnShowCommitment = new QPushButton(tabDefault);
    btnShowCommitment->setGeometry(36, 526, 72, 22);
    btnRevealSeed = new QPushButton(tabDefault);
    btnRevealSeed->setGeometry(112, 526, 72, 22);
    for (QPushButton *button : { btnShowCommitment, btnRevealSeed }) {
        button->setFont(SmallFont());
        button->hide();
    }
    // The language, named in both, in the row above the interval: whoever reads either finds it,
    // and the page keeps its height. It applies at once.
    lblLanguage = new QLabel(QStringLiteral("语言 / Language"), tabDefault);
    lblLanguage->setObjectName(QStringLiteral("lblLanguage"));
    lblLanguage->setFont(SmallFont());
    lblLanguage->setGeometry(16, 4, 100, 15);
    cmbLanguage = new QComboBox(tabDefault);
    cmbLanguage->setObjectName(QStringLiteral("cmbLanguage"));
    cmbLanguage->setFont(SmallFont());
    cmbLanguage->addItem(
        QStringLiteral("中文"), Language::OptionValue(Language::TLanguage::Chinese));
    cmbLanguage->addItem(
        QStringLiteral("English"), Language::OptionValue(Language::TLanguage::English));
    cmbLanguage->setCurrentIndex(Language::Current() == Language::TLanguage::English ? 1 : 0);
    cmbLanguage->setGeometry(120, 1, 84, 20);
    // Tab order as designed: slow-down, folder, background, interval, design, centre, music,
    // result music, natural size, auto-save.
    QWidget::setTabOrder(chkSlowResultPhoto, btnChangePath);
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
    QWidget::setTabOrder(chkVerifiableDraw, btnShowCommitment);
    QWidget::setTabOrder(btnShowCommitment, btnRevealSeed);
    QWidget::setTabOrder(btnRevealSeed, cmbLanguage);
    // A window too short for the whole page scrolls it.
    pcOptions->addTab(VerticalScrollPage(tabDefault, 16), QString());

    // The stage: the background fills it; the photo frame lies on it in stage coordinates.
    // Made of the stage's widgets as the stage window is: the background, the photo frame and
    // its image, the grid, the name plate, the prize line, a notice and the blank cover.
    pnlRight = new TStage(client);
    pnlRight->setObjectName(QStringLiteral("pnlRight"));
    middle->addWidget(pnlRight, 1);
    btnNoFocus = new QPushButton(QStringLiteral("btnNoFocus"), pnlRight);
    btnNoFocus->setGeometry(0, 0, 1, 1);
    btnNoFocus->lower(); // under the stage: takes the focus, never seen
    btnBegin = new QPushButton(QStringLiteral("Begin"), pnlRight);
    btnBegin->hide();
    const TStageWidgets &stage = pnlRight->Widgets();
    bgMain = stage.background;
    pnlPhoto = stage.frame;
    pnlPhoto->setGeometry(0, 0, 800, 600);
    imgBMP = stage.image;
    imgBMP->setGeometry(76, 41, 200, 200);
    pnlRight->installEventFilter(this);

    StatusBar = new TStatusBar({ 200, 150, 1000 }, client);
    StatusBar->setFixedHeight(19);
    column->addWidget(StatusBar);

    tmr1 = m_draw->Timer(); // the draw's: the window starts and stops it through the draw
    RetranslateLayout();
}

// The texts of the controls laid out above, in the language in use: at the start and at every
// change of the language.
void TfrmMain::RetranslateLayout()
{
    setWindowTitle(SoftName());
    const bool running = DrawState() != TDrawState::Idle;
    tbStart->setText(running ? tr("结 束") : tr("开 始"));
    ToolButton5->setText(tr("全 屏"));
    tbOptions->setText(tr("选 项"));
    tbEmail->setText(tr("邮 箱"));
    tbHomePage->setText(tr("主 页"));
    tbUpdate->setText(tr("升 级"));
    tbHelp->setText(tr("关 于"));
    btnDefault->setText(tr("默 认"));
    btnClose->setText(tr("关 闭"));
    lblPhotoTimer->setText(tr("每张照片显示间隔时间："));
    lblHaoMiao->setText(tr("毫秒"));
    // The two-line caption of the slow-down box wraps inside its width.
    chkSlowResultPhoto->setText(tr("抽奖确认时是否逐渐减慢\n照片显示速度"));
    btnChangePath->setText(tr("更 换 照 片 目 录"));
    btnChangeBAckground->setText(tr("更 换 背 景 图 片"));
    chkDesignMode->setText(tr("设计模式"));
    chkBkMusic->setText(tr("背景音乐"));
    chkEndMusic->setText(tr("中奖音乐"));
    chkPhotoCenter->setText(tr("照片始终居中"));
    chkPhotoDefaultSize->setText(tr("照片始终为原始大小"));
    chkAutoSaveFeature->setText(tr("自动保存照片位置和大小"));
    chkStageWindow->setText(tr("舞台窗口（投影屏）"));
    chkVerifiableDraw->setText(tr("可验证抽奖"));
    // Under the box, while it is ticked: the commitment large on the stage for the hall to
    // photograph before the first draw, and the seed revealed after the last.
    btnShowCommitment->setText(tr("显示承诺"));
    btnShowCommitment->setToolTip(
        tr("在舞台上大字显示种子的承诺值，请在第一轮前公布；再按一次收起"));
    btnRevealSeed->setText(tr("公布种子"));
    btnRevealSeed->setToolTip(tr("全部抽完后公布种子，任何人都可以核对每一轮"));
    pcOptions->setTabText(0, tr("选 项"));
    if (pcOptions->count() > 1)
        pcOptions->setTabText(1, tr("中奖名单"));
    bgMain->setToolTip(running ? QString() : StageHint());
    imgBMP->setToolTip(running ? QString() : StageHint());
    pnlPhoto->SetCaption(tr("【设 计 模 式】 -- 在这里单击鼠标左键后可改变照片位置和大小。"));
}

void TfrmMain::ConnectHandlers()
{
    auto on = [this](auto handler) {
        return [this, handler] { Guarded([&] { (this->*handler)(); }); };
    };

    connect(tbStart, &QToolButton::clicked, this, on(&TfrmMain::tbStartClick));
    connect(ToolButton5, &QToolButton::clicked, this, on(&TfrmMain::ToolButton5Click));
    connect(tbOptions, &QToolButton::clicked, this, on(&TfrmMain::tbOptionsClick));
    connect(tbEmail, &QToolButton::clicked, this, on(&TfrmMain::tbEmailClick));
    connect(tbHomePage, &QToolButton::clicked, this, on(&TfrmMain::tbHomePageClick));
    connect(tbUpdate, &QToolButton::clicked, this, on(&TfrmMain::tbUpdateClick));
    connect(tbHelp, &QToolButton::clicked, this, on(&TfrmMain::tbHelpClick));

    connect(btnClose, &QPushButton::clicked, this, on(&TfrmMain::btnCloseClick));
    connect(btnDefault, &QPushButton::clicked, this, on(&TfrmMain::btnDefaultClick));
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
    disconnect(
        cmbPhotoShowTimer->lineEdit(), &QLineEdit::returnPressed, cmbPhotoShowTimer, nullptr);
    cmbPhotoShowTimer->installEventFilter(this);
    cmbPhotoShowTimer->lineEdit()->installEventFilter(this);
    cmbPhotoShowTimer->view()->installEventFilter(this);

    // Check boxes: the handler runs on every change of the state, by the operator or the program.
    for (const Options::TOptionInfo &info : Options::All()) {
        QCheckBox *box = OptionBox(info.option);
        if (box && box != chkDesignMode)
            connect(box, &QCheckBox::toggled, this,
                [this, option = info.option] { Guarded([&] { OptionBoxClick(option); }); });
    }
    connect(chkDesignMode, &QCheckBox::toggled, this, on(&TfrmMain::chkDesignModeClick));
    connect(cmbLanguage, &QComboBox::activated, this, on(&TfrmMain::cmbLanguageChange));

    connect(bgMain, &TMouseWidget::Click, this, on(&TfrmMain::bgMainClick));
    connect(bgMain, &TMouseWidget::DblClick, this, on(&TfrmMain::bgMainDblClick));
    connect(bgMain, &TMouseWidget::MouseDown, this,
        [this](TMouseButton button) { Guarded([&] { bgMainMouseDown(button); }); });
    connect(imgBMP, &TMouseWidget::DblClick, this, on(&TfrmMain::imgBMPDblClick));
    connect(imgBMP, &TMouseWidget::MouseDown, this,
        [this](TMouseButton button) { Guarded([&] { imgBMPMouseDown(button); }); });
    connect(imgBMP, &TMouseWidget::MouseMove, this, on(&TfrmMain::imgBMPMouseMove));
    connect(pnlPhoto, &TMouseWidget::MouseMove, this,
        [this] { Guarded([&] { pnlPhotoMouseMove(pnlPhoto); }); });
    connect(pnlPhoto, &TMouseWidget::MouseLeave, this, on(&TfrmMain::pnlPhotoMouseLeave));

    tmr1->OnTimer = [this] { Guarded([&] { tmr1Timer(); }); };
}
