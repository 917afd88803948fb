#pragma once
// The one main() of every benchmark. It makes the memory setting the program's main() makes before
// anything else takes memory, runs the benchmarks chosen on the command line and then gives the verdict
// on every bar (bars.h) from all the runs of all the repetitions: each bar with its figures on stderr, and
// the exit status 1 when one is missed or a run went wrong.
#include <functional>

namespace tavo::bench {

// Runs the benchmarks, inside `around` when one is given: it gets the arguments (an application takes
// what is its own from them) and must call `runAll` once, with whatever the runs need kept alive.
using Around = std::function<void(int& argc, char** argv, const std::function<void()>& runAll)>;
int benchmarkMain(int argc, char** argv, const Around& around = {});

}  // namespace tavo::bench
