#!/bin/sh
# Builds the suites whose code runs threads (database, workbook, spreadsheet prints, record prints, shell)
# with ThreadSanitizer in build/tsan and runs each test program once. Exits 1 when a suite fails or
# ThreadSanitizer reports anything outside Qt (scripts/tsan.supp); the reports are in build/tsan/reports.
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
failed=""
for suite in $suites; do
  program=$(find "$build/tests" -type f -name "$suite" -perm -u+x | head -n 1)
  if [ -z "$program" ]; then
    echo "tsan: no test program $suite" >&2
    failed="$failed $suite"
    continue
  fi
  started=$(date +%s)
  if "$program" --gtest_brief=1 >"$reports/$suite.log" 2>&1; then
    echo "tsan: $suite passed in $(($(date +%s) - started)) s"
  else
    echo "tsan: $suite FAILED (see $reports/$suite.log)"
    failed="$failed $suite"
  fi
done
found=$(cat "$reports"/report.* 2>/dev/null | grep -c "WARNING: ThreadSanitizer" || true)
echo "tsan: $found reports outside Qt"
[ -z "$failed" ] && [ "$found" -eq 0 ]
