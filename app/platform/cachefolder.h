#pragma once

#include <QString>

// The user's folder for the program's cache, which anything may delete at any time:
// $XDG_CACHE_HOME/tavelmira (~/.cache/tavelmira when it is not set) on Linux,
// %LOCALAPPDATA%\tavelmira on Windows. Not created here. Empty when the system names no such
// folder (no home folder).
QString CacheFolder();
