#!/bin/sh
# Builds the suites whose code runs threads (database, workbook, spreadsheet prints, record prints, shell)
# with ThreadSanitizer in build/tsan and runs each test program once. Exits 1 when a suite fails or
# ThreadSanitizer reports anything outside Qt (scripts/tsan.supp); the reports are in build/tsan/reports,
# each case's output in build/tsan/reports/<suite>/. TSAN_JOBS cases run at once (4).
#   scripts/tsan.sh              build and run every threaded suite
#   scripts/tsan.sh db_tests     only the named test programs
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
build=build/tsan
suites=${*:-"db_tests workbook_tests workbook_format_tests excelprint_tests excelprint_areacover_tests
  excelprint_disk_tests records_print_tests records_tests shell_tests shell_db_tests shell_dialog_tests
  shell_window_tests"}

./scripts/bootstrap.sh
flags="-fsanitize=thread -fno-omit-frame-pointer -g -O1"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVO3_BENCH=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j"${TSAN_JOBS:-4}" --target $suites

reports=$build/reports
rm -rf "$reports"
mkdir -p "$reports"
export QT_QPA_PLATFORM=offscreen TAVO3_NO_OPEN=1
export TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp halt_on_error=0 exitcode=66 second_deadlock_stack=1 log_path=$root/$reports/report"
jobs=${TSAN_JOBS:-4}
failed=""
for suite in $suites; do
  program=$root/$(find "$build/tests" -type f -name "$suite" -perm -u+x | head -n 1)
  if [ "$program" = "$root/" ]; then
    echo "tsan: no test program $suite" >&2
    failed="$failed $suite"
    continue
  fi
  started=$(date +%s)
  # Each case in a process of its own, as CTest runs them.
  mkdir -p "$reports/$suite"
  "$program" --gtest_list_tests | awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }' >"$reports/$suite/cases"
  # shellcheck disable=SC2016
  xargs -P "$jobs" -I '{}' sh -c \
    '"$1" --gtest_filter="$2" >"$3/$(printf %s "$2" | tr / _).log" 2>&1 || echo "$2" >>"$3/failed"' \
    sh "$program" '{}' "$reports/$suite" <"$reports/$suite/cases"
  cases=$(wc -l <"$reports/$suite/cases")
  if [ -s "$reports/$suite/failed" ]; then
    echo "tsan: $suite: $(wc -l <"$reports/$suite/failed") of $cases cases FAILED ($reports/$suite/failed)"
    failed="$failed $suite"
  else
    echo "tsan: $suite: $cases cases passed in $(($(date +%s) - started)) s"
  fi
done
found=$(cat "$reports"/report.* 2>/dev/null | grep -c "WARNING: ThreadSanitizer" || true)
echo "tsan: $found reports outside Qt"
[ -z "$failed" ] && [ "$found" -eq 0 ]
