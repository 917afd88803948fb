#pragma once
// The main() of a benchmark that needs a Qt application: windows, where App has them, on the off-screen
// platform unless one is chosen; `setUp` runs once the application exists, `tearDown` after the runs.
#include <QtGlobal>

#include "main.h"

namespace tavo::bench {

template <class App>
int runWithApplication(int argc, char** argv, void (*setUp)() = nullptr, void (*tearDown)() = nullptr) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return benchmarkMain(argc, argv, [&](int& c, char** v, const std::function<void()>& runAll) {
    App app(c, v);
    if (setUp) setUp();
    runAll();
    if (tearDown) tearDown();
  });
}

}  // namespace tavo::bench
