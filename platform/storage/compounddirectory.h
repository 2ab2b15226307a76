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
// counted), each of its sectors taken once however its chain runs; -1 when the
// directory is damaged: the header or the directory's chain of sectors cannot
// be followed within the bytes, or the tree of entries from the root reaches
// an entry outside the directory, one it reached already, or one that is
// neither storage nor stream.
int CountDirectoryEntries(const uint8_t* data, size_t size);
