#!/usr/bin/env bash
# Builds debitor with its tests and runs them all.
#   ./test.sh             the normal build (build-test/)
#   ./test.sh --sanitize  the same under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/tools/deps.sh"
dir="$here/build-test"
opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEBITOR_WERROR=ON)
if [ "${1:-}" = "--sanitize" ]; then
  dir="$here/build-asan"
  opts=(-DCMAKE_BUILD_TYPE=Debug -DDEBITOR_SANITIZE=ON -DDEBITOR_WERROR=ON)
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
cmake -S "$here" -B "$dir" -G Ninja "${opts[@]}" >/dev/null
ninja -C "$dir"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 300
