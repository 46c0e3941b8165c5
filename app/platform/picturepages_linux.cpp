/*
 * Maps private anonymous memory for each block and unmaps it by address and size.
 */
#include "platform/picturepages.h"

#include <sys/mman.h>

namespace PicturePages
{

void *Take(size_t bytes)
{
    void *pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap signals failure with MAP_FAILED, which is not null.
    return pages == MAP_FAILED ? nullptr : pages;
}

void Give(void *pages, size_t bytes)
{
    munmap(pages, bytes);
}

} // namespace PicturePages
