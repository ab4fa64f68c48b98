#!/usr/bin/env bash
# Builds the benchmarks in build/bench, runs them on generated libraries of 1,000 and 10,000
# prompts with the sqlite3 shell beside the store, and the Double-Control detector's, then checks
# the targets. Extra arguments go to the store's benchmark program (for example
# --benchmark_filter=ReadLibrary).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/node_env.sh"
build=${QS_BENCH_BUILD:-$root/build/bench}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQS_BENCH=ON >/dev/null
cmake --build "$build" -j "${QS_BENCH_JOBS:-4}" --target qs_bench qs_shortcut_bench
results="$build/bench-results.json"
shortcut_results="$build/shortcut-bench-results.json"
"$build/bench/qs_bench" --benchmark_repetitions=5 --benchmark_min_time=0.5 \
  --benchmark_out="$results" --benchmark_out_format=json "$@"
"$build/bench/qs_shortcut_bench" --benchmark_repetitions=5 --benchmark_min_time=0.5 \
  --benchmark_out="$shortcut_results" --benchmark_out_format=json
python3 "$root/bench/check_targets.py" "$results" "$shortcut_results"
