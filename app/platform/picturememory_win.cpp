/*
 * Takes zeroed pages directly from the system and returns them whole.
 */
#include "picturememory.h"

#include <windows.h>

namespace PictureMemory {

void *TakePages(size_t bytes)
{
    return VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

void GivePages(void *pages, size_t)
{
    // MEM_RELEASE demands size 0 and the exact address VirtualAlloc returned.
    VirtualFree(pages, 0, MEM_RELEASE);
}

} // namespace PictureMemory
