#!/usr/bin/env bash
# Configures and builds the desk in BUILD_DIR (default: build/ in the source tree): the targets
# named as arguments (and what they need), or everything, every test and benchmark included.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" ${1:+--target} "$@"
