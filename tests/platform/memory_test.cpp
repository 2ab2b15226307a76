// KeepFreedMemory: blocks of a page's size come from the heap, and what is
// freed stays with the process for the next request.
#include "platform/core/memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

TEST(KeepFreedMemory, PageSizedBlocksAreKeptThroughTheirFree) {
    KeepFreedMemory();
    constexpr size_t kBlock = 8u << 20;   // a page's content and its compression state
    const struct mallinfo2 before = mallinfo2();
    void* block = std::malloc(kBlock);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, kBlock);
    const struct mallinfo2 taken = mallinfo2();
    EXPECT_EQ(taken.hblkhd, before.hblkhd);   // not a mapping of its own
    std::free(block);
    const struct mallinfo2 freed = mallinfo2();
    EXPECT_GE(freed.arena, taken.arena);      // the heap's top was not given back
    EXPECT_GE(freed.fordblks, kBlock);        // free, ready for the next page
}

#endif

}  // namespace
