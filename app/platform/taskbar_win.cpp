/*
 * Looks the taskbar window up afresh on each call; when none is found, nothing happens.
 */
#include "platform/taskbar.h"

#include <windows.h>

namespace Taskbar
{

static void ShowTrayWindow(int command)
{
    if (HWND tray = FindWindowW(L"Shell_TrayWND", nullptr))
        ShowWindow(tray, command);
}

void Hide()
{
    ShowTrayWindow(SW_HIDE);
}

void Show()
{
    ShowTrayWindow(SW_SHOW);
}

} // namespace Taskbar
