/*
 * Reserves and commits each block in one call, and releases it whole.
 */
#include "platform/picturepages.h"

#include <windows.h>

namespace PicturePages
{

void *Take(size_t bytes)
{
    return VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

void Give(void *pages, size_t)
{
    // The size must be 0 with MEM_RELEASE, so the caller's is ignored.
    VirtualFree(pages, 0, MEM_RELEASE);
}

} // namespace PicturePages
