#pragma once
// The main() of a benchmark that needs a Qt application: windows, where App has them, on the off-screen
// platform unless one is chosen; `setUp` runs once the application exists, `tearDown` after the runs.
#include <benchmark/benchmark.h>

#include <QtGlobal>

namespace tavo::bench {

template <class App>
int runWithApplication(int argc, char** argv, void (*setUp)() = nullptr, void (*tearDown)() = nullptr) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  App app(argc, argv);
  if (setUp) setUp();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (tearDown) tearDown();
  return 0;
}

}  // namespace tavo::bench
