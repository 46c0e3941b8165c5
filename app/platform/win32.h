#pragma once

// For this folder's Windows files: <windows.h> without its min and max macros (they break
// std::min and std::max) and without the rarely used parts that WIN32_LEAN_AND_MEAN leaves out.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
