#!/usr/bin/env bash
# Counts the instructions of one run of each store case on generated libraries of 1,000 and
# 10,000 prompts with callgrind, which unlike the timed runs does not depend on what else the
# machine is doing, and checks that 10,000 prompts cost at most 12x 1,000 prompts.
# Usage: bench/instructions.sh [CASE...]   (QS_BENCH_BUILD=<folder> picks the build folder)
# Instructions leave out what the kernel does (page faults, file reads): bench/run.sh times those.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/node_env.sh"
build=${QS_BENCH_BUILD:-$root/build/bench}
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(ReadLibrary WriteLibraryJson ReadAndWriteLibrary ApplyRecordCopy
                                 ApplyRecordCopyBankSelected RecordCopyWithoutRead ComposeDraft ApplyEditorSave)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQS_BENCH=ON >/dev/null
cmake --build "$build" -j "${QS_BENCH_JOBS:-4}" --target qs_run_case qs_generate_library >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for prompts in 1000 10000; do
  "$build/bench/qs_generate_library" "$work/library-$prompts.sqlite3" "$prompts"
  "$build/bench/qs_generate_library" "$work/library-$prompts-bank.sqlite3" "$prompts" --first-bank-selected
done

# The instructions of the measured run of a case: each count starts from the generated file.
count() {  # <case> <prompts>
  local library=$work/library-$2.sqlite3
  [ "$1" != ApplyRecordCopyBankSelected ] || library=$work/library-$2-bank.sqlite3
  cp "$library" "$work/run.sqlite3"
  valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect='qs::measured_run*' \
    "$build/bench/qs_run_case" "$1" "$work/run.sqlite3" "$2" 2>&1 | sed -n 's/^==[0-9]*== Collected : //p'
}

missed=0
printf '%-30s %15s %15s %7s\n' case "1,000" "10,000" ratio
for case in "${cases[@]}"; do
  small=$(count "$case" 1000)
  large=$(count "$case" 10000)
  ratio=$(awk -v a="$small" -v b="$large" 'BEGIN { printf "%.2f", b / a }')
  verdict=$(awk -v r="$ratio" 'BEGIN { print (r <= 12 ? "" : "  MISSED: more than 12x") }')
  [ -z "$verdict" ] || missed=1
  printf '%-30s %15s %15s %6sx%s\n' "$case" "$small" "$large" "$ratio" "$verdict"
done
exit $missed
