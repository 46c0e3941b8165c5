/*
 * Ties the thread's COM membership to the object's lifetime.
 */
#include "platform/soundthread.h"

#include <objbase.h>

#ifdef _MSC_VER
#pragma comment(lib, "ole32.lib")
#endif

TSoundThreadScope::TSoundThreadScope()
{
    m_joined = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
}

TSoundThreadScope::~TSoundThreadScope()
{
    // S_FALSE, for a thread already joined, also counts as success and needs its own
    // CoUninitialize.
    if (m_joined)
        CoUninitialize();
}
