#pragma once
// Counts the heap trims of this process: bench/shared/trimcount.cpp defines malloc_trim in the executable
// that lists it among its sources, so every call comes there first and goes on to the C library.

namespace tavo::bench {

// The trims since the process started.
int heapTrims();

}  // namespace tavo::bench
