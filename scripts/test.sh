#!/usr/bin/env bash
# Sets up if needed, builds, and runs every test suite: the C++ tests once more under
# AddressSanitizer and UndefinedBehaviorSanitizer, then everything in the normal build.
# Exits non-zero on any failure; the last line is CTest's summary of the normal build.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

bash scripts/setup.sh || exit 1
source scripts/node_env.sh
jobs=$(nproc)

build() {  # <dir> <cmake args...>
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DQS_WERROR=ON "$@" >/dev/null && cmake --build "$dir" -j "$jobs"
}

# CTest's output is shown as it comes, and kept for the summary lines at the end.
ctest_log=$(mktemp)
trap 'rm -f "$ctest_log"' EXIT

run_ctest() {  # <dir> <ctest args...>
  local dir=$1
  shift
  (cd "$dir" && ctest -j "$jobs" --output-on-failure --no-label-summary "$@") 2>&1 | tee "$ctest_log"
}

ctest_summary() {
  grep -E 'tests passed|tests failed' "$ctest_log" | tail -n 1
}

status=0
asan_summary="sanitizer build: not built"
if build build/asan -DCMAKE_BUILD_TYPE=Debug -DQS_SANITIZE=ON; then
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  run_ctest build/asan -LE 'e2e|ui|lint'
  rc=$?
  unset ASAN_OPTIONS UBSAN_OPTIONS
  asan_summary="sanitizer build: $(ctest_summary)"
  [ $rc -eq 0 ] || status=1
else
  status=1
fi

if ! build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo; then
  echo "$asan_summary"
  echo "normal build failed"
  exit 1
fi
run_ctest build/release
rc=$?
[ $rc -eq 0 ] || status=1
echo "$asan_summary"
ctest_summary
exit $status
