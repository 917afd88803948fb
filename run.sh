#!/usr/bin/env bash
# Installs what is missing, builds the program (RelWithDebInfo) and starts it. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/bootstrap.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVO3_BENCH=OFF >/dev/null
cmake --build build/release --target tavo3
exec build/release/src/app/tavo3 "$@"
