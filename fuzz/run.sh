#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (build-fuzz/) and runs each
# one for a bounded time from its seed corpus.
#   fuzz/run.sh [SECONDS]   seconds per target; default $DEBITOR_FUZZ_SECONDS, else 60
# The targets run side by side (one fewer than the cores, at least one).  Each
# run works on a copy of the seed corpus (the repository's corpus is not
# grown); a finding is kept as build-fuzz/fuzz-runs/<target>/crash-* (or
# leak-*, timeout-*, oom-*) and fails the script.  Every file a target writes
# is capped (fuzz_support.h), so no finding can fill the disk.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-${DEBITOR_FUZZ_SECONDS:-60}}"
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "fuzz/run.sh: seconds must be a positive number, not '$seconds'" >&2
  exit 2
fi
build="$here/build-fuzz"
"$here/tools/deps.sh" fuzz
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DDEBITOR_FUZZ=ON -DBUILD_TESTING=OFF -DDEBITOR_BENCH=OFF >/dev/null
if ! ninja -C "$build" fuzz_targets >"$build/build.log" 2>&1; then
  cat "$build/build.log" >&2
  exit 1
fi

targets=()
for corpus in "$here"/fuzz/corpus/*/; do
  targets+=("$(basename "$corpus")")
done
runs="$build/fuzz-runs"
rm -rf "$runs"
mkdir -p "$runs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
# Only what a library keeps on purpose (tools/sanitizers/lsan.supp): pango's
# fontconfig set, loaded once per process by the first input that makes a PDF.
export LSAN_OPTIONS="suppressions=$here/tools/sanitizers/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run_one() {
  local target="$1" dir="$runs/$1"
  mkdir -p "$dir/corpus"
  cp "$here/fuzz/corpus/$target/"* "$dir/corpus/"
  # -timeout: one input taking longer is a hang; -rss_limit_mb: memory.
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$dir/" "$dir/corpus" >"$dir/log" 2>&1
}

jobs=$(( $(nproc) - 1 ))
((jobs < 1)) && jobs=1
declare -A pid_of
for target in "${targets[@]}"; do
  while (( $(jobs -rp | wc -l) >= jobs )); do wait -n || true; done
  run_one "$target" &
  pid_of[$target]=$!
done

failed=0
for target in "${targets[@]}"; do
  status=0
  wait "${pid_of[$target]}" || status=$?
  log="$runs/$target/log"
  units=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  if ((status == 0)); then
    echo "fuzz $target: ${units:-?} inputs in ${seconds} s, no finding"
  else
    failed=1
    echo "fuzz $target: FINDING after ${units:-?} inputs (exit $status); the log's end:" >&2
    tail -n 40 "$log" >&2
    ls "$runs/$target"/{crash,leak,timeout,oom,slow-unit}-* 2>/dev/null >&2 || true
  fi
done
exit "$failed"
