#pragma once
// The main() of a benchmark that needs a Qt application: windows, where App has them, on the off-screen
// platform unless one is chosen, and memory taken from the system as the program takes it; `setUp` runs
// once the application exists, `tearDown` after the runs.
#include <benchmark/benchmark.h>

#include <QtGlobal>

#include "platform/text/memory.h"

namespace tavo::bench {

template <class App>
int runWithApplication(int argc, char** argv, void (*setUp)() = nullptr, void (*tearDown)() = nullptr) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  text::keepLargeBlocksOutOfTheHeap();
  App app(argc, argv);
  if (setUp) setUp();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (tearDown) tearDown();
  return 0;
}

}  // namespace tavo::bench
