#!/usr/bin/env bash
# Installs what is missing, builds everything (Debug, AddressSanitizer + UBSan) and runs every test; then,
# where clang is installed, builds the fuzz targets (fuzz/) in build/fuzz and runs each for a few seconds.
set -euo pipefail
cd "$(dirname "$0")"
scripts/bootstrap.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVO3_SANITIZE=ON >/dev/null
cmake --build build/test
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 TAVO3_NO_OPEN=1
(cd build/test && ctest --output-on-failure -j"$(nproc)" "$@")

# clang with its libFuzzer runtime (some systems package that separately).
fuzzer_probe='extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }'
if command -v clang >/dev/null && command -v clang++ >/dev/null &&
  echo "$fuzzer_probe" | clang++ -fsanitize=fuzzer -x c++ - -o /dev/null 2>/dev/null; then
  cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVO3_SANITIZE=ON -DTAVO3_FUZZ=ON \
    -DTAVO3_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-O1 -fsanitize=fuzzer-no-link -fno-sanitize-recover=undefined" >/dev/null
  cmake --build build/fuzz --target fuzz_targets
  (cd build/fuzz && ctest --output-on-failure -j"$(nproc)" -L fuzz)
else
  echo "clang with libFuzzer is not installed: the fuzz targets were not built"
fi
