// The directory of a compound file read from its bytes, beside the library
// that reads the tree: how many storages and streams the directory holds, so
// that a tree which lost some of them (the library drops an entry it finds
// unsound without a word) is known for a damaged file. Internal to
// platform/storage.
//
// Threads: any thread.
#pragma once

#include <cstddef>
#include <cstdint>

// The number of storage and stream entries of the directory (the root not
// counted); -1 when the header or the directory's chain of sectors cannot be
// followed within the bytes.
int CountDirectoryEntries(const uint8_t* data, size_t size);
