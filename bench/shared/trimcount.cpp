/*
 * Intercepts malloc_trim: each call bumps an atomic count and goes on to the next definition,
 * found once by dlsym.
 */
#include "trimcount.h"

#include <dlfcn.h>
#include <malloc.h>

#include <atomic>

namespace {
std::atomic<int> trims{0};
}

extern "C" int malloc_trim(size_t pad) noexcept {
  static const auto real = reinterpret_cast<int (*)(size_t)>(::dlsym(RTLD_NEXT, "malloc_trim"));
  ++trims;
  return real(pad);
}

namespace tavo::bench {

int heapTrims() { return trims.load(); }

}  // namespace tavo::bench
