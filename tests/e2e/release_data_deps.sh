#!/usr/bin/env bash
# The build that ./run.sh makes writes the delivered templates before the program starts: configures a
# fresh tree exactly as run.sh does and checks that the commands behind run.sh's build target include the
# template writer, writing into the data folder that the program built there reads first.
# Usage: release_data_deps.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1
work=$2
run_sh="$source_dir/run.sh"

configure=$(grep -E '^cmake -S \. -B build/release ' "$run_sh") || {
  echo "run.sh configures no build/release tree"
  exit 1
}
target=$(grep -E '^cmake --build build/release' "$run_sh" | grep -oE -- '--target +[A-Za-z0-9_]+' | awk '{print $2}')
[ -n "$target" ] || target=all

rm -rf "$work"
configure=${configure/-B build\/release/-B \"$work\"}
(cd "$source_dir" && eval "$configure")

commands=$(ninja -C "$work" -t commands "$target")
if ! grep -q 'tavo_make_templates' <<<"$commands"; then
  echo "building '$target' as run.sh does writes no templates"
  exit 1
fi
if ! grep -E 'tavo_make_templates[^ ]* +[^ ]*'"$work"'/data' <<<"$commands" >/dev/null; then
  echo "the templates are not written into $work/data, where the program looks first"
  exit 1
fi
rm -rf "$work"
