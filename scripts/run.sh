#!/usr/bin/env bash
# Sets up if needed, builds the program and starts it with the arguments given.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash scripts/setup.sh >&2
source scripts/node_env.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release --target quillstacks >&2
exec build/release/src/main/quillstacks "$@"
