#!/usr/bin/env bash
# Installs what is missing, builds everything (Debug, AddressSanitizer + UBSan) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/bootstrap.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVO3_SANITIZE=ON >/dev/null
cmake --build build/test
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 TAVO3_NO_OPEN=1
cd build/test
ctest --output-on-failure -j"$(nproc)" "$@"
