#include "platform/text/memory.h"

#include <malloc.h>

namespace tavo::text {

namespace {
constexpr int kLargeBlock = 1 << 20;
constexpr int kKeptFreeHeap = 64 << 20;
}  // namespace

void keepLargeBlocksOutOfTheHeap() {
  // A fixed threshold also stops the C library from moving it (and the trim threshold) on its own.
  mallopt(M_MMAP_THRESHOLD, kLargeBlock);
  // That leaves the trim threshold at 128 KB: the heap would shrink after every search or print and the
  // next one would fault its pages in again. The small blocks one such task frees stay for the next.
  mallopt(M_TRIM_THRESHOLD, kKeptFreeHeap);
}

void returnFreeMemory() { malloc_trim(0); }

}  // namespace tavo::text
