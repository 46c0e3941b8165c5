#pragma once

// The desktop's taskbar. On Windows the window of class "Shell_TrayWND"; elsewhere the full-screen
// window covers the desktop's panels itself, so these do nothing.
namespace Taskbar
{
void Hide();
void Show();
} // namespace Taskbar
