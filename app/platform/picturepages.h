#pragma once

#include <cstddef>

// Whole pages straight from the system for one picture's pixels, given back whole when the picture
// goes: a long draw's decoded pictures never fragment the allocator's heap.
namespace PicturePages
{

// Zeroed, writable pages of at least bytes; nullptr when the system has none to give.
void *Take(size_t bytes);
// Gives back what Take handed out, with the same size.
void Give(void *pages, size_t bytes);

} // namespace PicturePages
