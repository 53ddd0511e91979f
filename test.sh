#!/usr/bin/env bash
# Builds debitor with its tests and runs them all.
#   ./test.sh             the normal build (build-test/)
#   ./test.sh --sanitize  the same under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)
#   ./test.sh --tsan      the same under ThreadSanitizer (build-tsan/)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
usage="usage: ./test.sh [--sanitize | --tsan]"
if (($# > 1)); then
  echo "test.sh: one option at most; $usage" >&2
  exit 2
fi
dir="$here/build-test"
opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DDEBITOR_WERROR=ON)
case "${1:-}" in
  "") ;;
  --sanitize)
    dir="$here/build-asan"
    opts=(-DCMAKE_BUILD_TYPE=Debug -DDEBITOR_SANITIZE=ON -DDEBITOR_WERROR=ON)
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
    # Only what a library keeps on purpose (tools/sanitizers/lsan.supp).
    export LSAN_OPTIONS="suppressions=$here/tools/sanitizers/lsan.supp"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    ;;
  --tsan)
    dir="$here/build-tsan"
    opts=(-DCMAKE_BUILD_TYPE=Debug -DDEBITOR_TSAN=ON -DDEBITOR_WERROR=ON)
    # A race report ends the test that shows it; suppressed are only races
    # inside fontconfig that ThreadSanitizer cannot judge (tools/sanitizers/tsan.supp).
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/tools/sanitizers/tsan.supp"
    ;;
  *)
    echo "test.sh: unknown argument '$1'; $usage" >&2
    exit 2
    ;;
esac
"$here/tools/deps.sh" test
cmake -S "$here" -B "$dir" -G Ninja "${opts[@]}" >/dev/null
ninja -C "$dir"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 300
