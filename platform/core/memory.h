// How the process's allocator holds the memory the program frees.
//
// Printing and paging a score free and take again blocks of several
// megabytes for every page (the page's content and its compression state,
// the page's display lists). Left to its defaults, the C library gives such
// blocks back to the kernel when they are freed, and the next page faults
// the same memory in again: a large print spends much of its time there.
//
// Called once at start-up, before the first thread starts.
#pragma once

#include <cstddef>

// The allocator keeps what is freed for the next request: blocks up to
// kKeptBlockBytes come from the heap rather than from a mapping of their
// own, and the heap's free top is given back only beyond kKeptTopBytes.
// The process's peak is what it is either way; between pages it stays there.
void KeepFreedMemory();

inline constexpr size_t kKeptBlockBytes = size_t{32} << 20;
inline constexpr size_t kKeptTopBytes = size_t{256} << 20;
