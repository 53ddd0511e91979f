#!/usr/bin/env bash
# Builds the benchmarks and runs them all, then prints one table of every
# figure with its target and the peak memory of the process that measured it.
#   ./bench.sh              every benchmark (every bench_* program of bench/)
#   ./bench.sh NAME...      those benchmarks only (bench_journal ...)
# Exits 1 when a target was missed, a result was wrong or a benchmark failed.
# Timing needs a quiet machine: the benchmarks are not part of ./test.sh or CI.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
dir="$here/build-bench"
"$here/tools/deps.sh" run
build() {
  local log
  if ! log="$("$@" 2>&1)"; then
    printf '%s\n' "$log" >&2
    echo "bench.sh: the build failed ($1); see above." >&2
    exit 1
  fi
}
build cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DDEBITOR_BENCH=ON
build ninja -C "$dir"

if (($#)); then
  programs=()
  for name in "$@"; do
    if [ ! -x "$dir/bench/$name" ]; then
      echo "bench.sh: no benchmark '$name' in $dir/bench" >&2
      exit 2
    fi
    programs+=("$dir/bench/$name")
  done
else
  mapfile -t programs < <(find "$dir/bench" -maxdepth 1 -type f -executable -name 'bench_*' | sort)
fi
if ((${#programs[@]} == 0)); then
  echo "bench.sh: no benchmark built in $dir/bench" >&2
  exit 2
fi

table="$(mktemp)"
trap 'rm -f "$table"' EXIT
export DEBITOR_BENCH_TABLE="$table"
for program in "${programs[@]}"; do
  name="$(basename "$program")"
  echo "== $name"
  before="$(wc -l <"$table")"
  status=0
  "$program" || status=$?
  if ((status != 0)); then
    # A benchmark that failed without a row saying why (it died, or could
    # not set itself up) shows its exit in the table.
    if [ "$(tail -n +"$((before + 1))" "$table" | awk -F'\t' '$6 != "ok" && $6 != "-"' | wc -l)" -eq 0 ]; then
      printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "the benchmark" "exit $status" "exit 0" "?" "FAILED" >>"$table"
    fi
  fi
done

echo
awk -F'\t' '
  BEGIN { n = 0; split("benchmark\tfigure\tvalue\ttarget\tpeak memory\tverdict", head, "\t");
          for (c = 1; c <= 6; c++) width[c] = length(head[c]) }
  { n++; for (c = 1; c <= 6; c++) { cell[n, c] = $c; if (length($c) > width[c]) width[c] = length($c) } }
  function row(get, r,   c, line) {
    line = ""
    for (c = 1; c <= 6; c++) {
      v = get == "head" ? head[c] : cell[r, c]
      line = line (c > 1 ? "  " : "") sprintf(c == 3 || c == 5 ? "%" width[c] "s" : "%-" width[c] "s", v)
    }
    print line
  }
  END {
    row("head", 0)
    rule = ""; for (c = 1; c <= 6; c++) { rule = rule (c > 1 ? "  " : ""); for (i = 0; i < width[c]; i++) rule = rule "-" }
    print rule
    for (r = 1; r <= n; r++) row("cell", r)
  }' "$table"
missed="$(awk -F'\t' '$6 != "ok" && $6 != "-"' "$table" | wc -l)"
echo
if ((missed)); then
  echo "bench.sh: $missed figure(s) missed their target or failed" >&2
  exit 1
fi
echo "bench.sh: every target met"
