#include "platform/taskbar.h"

// A full-screen window stays above the desktop's panels on X11 and Wayland desktops, so there is
// no separate taskbar to hide here.
namespace Taskbar
{
void Hide()
{
}
void Show()
{
}
} // namespace Taskbar
