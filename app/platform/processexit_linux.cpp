#include "platform/processexit.h"

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define TAVEL_LEAK_CHECK 1
#endif

void EndProcess(int status)
{
    std::fflush(nullptr);
#ifdef TAVEL_LEAK_CHECK
    // The check that would run at exit; it ends the process itself when it finds a leak.
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}
