#pragma once

#include <QString>

// The user's folder for programs' own data, in which an installed program keeps its folder of
// settings and records (TInstallation): $XDG_DATA_HOME (~/.local/share when it is not set) on
// Linux, %APPDATA% (the roaming application data, C:\Users\NAME\AppData\Roaming) on Windows. Not
// created here. Empty when the system names no such folder: the program then keeps everything
// beside its executable.
QString UserDataHome();
