/*
 * Checks through glibc's own counters that, after keep_freed_memory_for_reuse, an 80 MiB block is
 * served from the heap and stays there once freed.
 */
#include "platform/memory_reuse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qs {
namespace {

TEST(MemoryReuse, ALargeBlockComesFromTheHeapAndStaysThereWhenFreed) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "only glibc's own allocator is tuned";
#else
  keep_freed_memory_for_reuse();
  constexpr std::size_t kSize = 80u << 20;
  // Read after the tuning and just before malloc, so that a difference can be put down to this
  // block.
  const std::size_t mapped_before = mallinfo2().hblkhd;
  void* block = std::malloc(kSize);
  ASSERT_NE(block, nullptr);
  std::memset(block, 1, kSize);
  EXPECT_EQ(mallinfo2().hblkhd, mapped_before);  // no mapping of its own
  std::free(block);
  EXPECT_GE(mallinfo2().fordblks, kSize);  // kept for the next allocation
#endif
}

}  // namespace
}  // namespace qs
