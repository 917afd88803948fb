#include "platform/text/memory.h"

#include <malloc.h>

namespace tavo::text {

namespace {
constexpr int kLargeBlock = 1 << 20;
}

void keepLargeBlocksOutOfTheHeap() {
  // A fixed threshold also stops the C library from moving it (and the trim threshold) on its own.
  mallopt(M_MMAP_THRESHOLD, kLargeBlock);
}

void returnFreeMemory() { malloc_trim(0); }

}  // namespace tavo::text
