#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>

// Pictures of the program, painted in code.

enum class TToolbarIcon { Start, FullScreen, Options, Email, HomePage, Update, About };
enum class TPanelIcon {
    Default,
    Close,
    ChangeFolder,
    ChangeBackground,
    // the winners page
    Add,
    Remove,
    MoveUp,
    MoveDown,
    Choose,
    Redraw,
    Export,
    NewParty,
    Void
};

QIcon ToolbarIcon(TToolbarIcon kind); // 64 x 64 (also drawn sharp at 128 for HiDPI)
QIcon PanelIcon(TPanelIcon kind); // 16 x 16
QIcon AppIcon(); // the window icon
// The window icon's sizes and the picture at one of them: also the desktop's icon theme files.
QList<int> AppIconSizes();
QImage AppIconPicture(int size);
QByteArray AppIconFile(); // the window icon as a Windows icon file (.ico), for the executable
QPixmap AboutPicture(); // 103 x 116, transparent background
