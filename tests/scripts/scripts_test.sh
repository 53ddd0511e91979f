#!/usr/bin/env bash
# The README's scripts (and bench.sh), run from a copy of them with the tools they call
# (cmake, ninja, ctest, dpkg-query, apt-get, sudo) replaced by fakes that
# record their arguments, so that nothing is built or installed.
#   scripts_test.sh CASE SOURCE_DIR
set -uo pipefail
case_name="$1"
src="$2"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
fakes="$work/fakes"
log="$work/calls"
mkdir -p "$tree/tools" "$tree/.ci" "$fakes"
cp "$src/run.sh" "$src/test.sh" "$src/bench.sh" "$tree/"
cp "$src/tools/deps.sh" "$tree/tools/"
: >"$log"

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# A fake tool: records "name args" and runs the given shell body.
fake() {
  local name="$1" body="${2:-exit 0}"
  cat >"$fakes/$name" <<FAKE
#!/usr/bin/env bash
echo "$name \$*" >>"$log"
$body
FAKE
  chmod +x "$fakes/$name"
}
installed='echo -n "install ok installed"'
fake cmake
fake ninja
fake ctest
fake dpkg-query "$installed"
fake apt-get
fake sudo '"$@"'
export PATH="$fakes:$PATH"

case "$case_name" in
  run-shows-build-errors)
    fake ninja 'echo "src/broken.cpp:12:3: error: the build is broken here"; echo "ninja: build stopped: subcommand failed."; exit 1'
    out="$("$tree/run.sh" 2>&1)"
    code=$?
    [ "$code" -ne 0 ] || fail "run.sh exits 0 after a failed build"
    grep -q "the build is broken here" <<<"$out" || fail "run.sh hides the build's errors; it wrote: '$out'"
    grep -q "^ninja .*debitor" "$log" || fail "run.sh did not build the program"

    # A build that works is quiet, and the program starts in the data directory.
    fake ninja 'echo "[1/1] Linking CXX executable debitor"'
    mkdir -p "$tree/build-release"
    printf '#!/usr/bin/env bash\necho "started in $PWD"\n' >"$tree/build-release/debitor"
    chmod +x "$tree/build-release/debitor"
    out="$(DEBITOR_DATA="$work/data" "$tree/run.sh" 2>&1)"
    code=$?
    [ "$code" -eq 0 ] || fail "run.sh failed after a good build: $out"
    [ "$out" = "started in $work/data" ] || fail "a good build is not quiet or the program did not start: '$out'"
    ;;

  readme-install-steps-are-run-sh-build)
    # The README's install and package steps build where and as ./run.sh does.
    mkdir -p "$tree/build-release"
    printf '#!/usr/bin/env bash\n' >"$tree/build-release/debitor"
    chmod +x "$tree/build-release/debitor"
    DEBITOR_DATA="$work/data" "$tree/run.sh" >/dev/null 2>&1 || fail "run.sh failed"
    configure="$(grep "^cmake " "$log" | head -n 1)"
    [ -n "$configure" ] || fail "run.sh did not configure"
    configure="${configure//$tree\//}"
    configure="${configure//$tree/.}"
    readme="$src/README.md"
    grep -qxF "  $configure" "$readme" || fail "the README does not configure as run.sh does: '$configure'"
    dir="$(sed -n 's/.* -B \([^ ]*\) .*/\1/p' <<<"$configure")"
    [ "$dir" = build-release ] || fail "run.sh builds in '$dir'"
    grep -qF "ninja -C $dir" "$readme" || fail "the README does not build in $dir"
    grep -qF "cmake --install $dir " "$readme" || fail "the README does not install from $dir"
    grep -qF "cd $dir && cpack -G DEB" "$readme" || fail "the README does not package in $dir"
    grep -Eq 'cd build( |&)' "$readme" && fail "the README still names the build directory build/"
    grep -qF "tools/deps.sh package" "$readme" || fail "the README does not name the package set of deps.sh"
    ;;

  test-refuses-unknown-arguments)
    for args in "--bogus" "sanitize" "--sanitize --tsan"; do
      : >"$log"
      # shellcheck disable=SC2086
      out="$("$tree/test.sh" $args 2>&1)"
      code=$?
      [ "$code" -ne 0 ] || fail "test.sh $args exits 0"
      grep -q "usage: ./test.sh" <<<"$out" || fail "test.sh $args says nothing of its usage: '$out'"
      [ ! -s "$log" ] || fail "test.sh $args went on to: $(cat "$log")"
    done
    # The known ones build where the README says.
    for pair in ":build-test" "--sanitize:build-asan" "--tsan:build-tsan"; do
      arg="${pair%%:*}" dir="${pair#*:}"
      : >"$log"
      out="$("$tree/test.sh" $arg 2>&1)" || fail "test.sh $arg failed: $out"
      grep -q "^cmake .*-B $tree/$dir " "$log" || fail "test.sh $arg did not configure $dir: $(cat "$log")"
      grep -q "^ctest --test-dir $tree/$dir " "$log" || fail "test.sh $arg did not test in $dir"
    done
    grep -q "^cmake .*-DDEBITOR_TSAN=ON" "$log" || fail "test.sh --tsan does not ask for ThreadSanitizer"
    ;;

  deps-installs-only-what-is-needed)
    fake dpkg-query 'exit 1'  # nothing is installed
    for what in run package test; do
      : >"$log"
      "$tree/tools/deps.sh" "$what" >/dev/null 2>&1 || fail "deps.sh $what failed"
      line="$(grep "^apt-get install" "$log")"
      eval "installed_$what=\"\$line\""
      [ -n "$line" ] || fail "deps.sh $what installed nothing though nothing is there"
    done
    has() { grep -qw -- "$2" <<<"$1"; }
    for p in g++ cmake ninja-build libcups2-dev libssl-dev libarchive-dev; do
      has "$installed_run" "$p" || fail "deps.sh run leaves out $p"
      has "$installed_package" "$p" || fail "deps.sh package leaves out $p"
    done
    # The package: dpkg-shlibdeps and file for cpack, and nothing only the
    # tests need.
    for p in dpkg-dev file; do
      has "$installed_run" "$p" && fail "deps.sh run installs $p, which only the package needs"
      has "$installed_package" "$p" || fail "deps.sh package leaves out $p"
      has "$installed_test" "$p" || fail "deps.sh test leaves out $p (the package test makes the package)"
    done
    for p in libgtest-dev libvterm-dev cups locales lintian; do
      has "$installed_run" "$p" && fail "deps.sh run installs $p, which only the tests need"
      has "$installed_package" "$p" && fail "deps.sh package installs $p, which only the tests need"
      has "$installed_test" "$p" || fail "deps.sh test leaves out $p"
    done
    # Packages only some part of the tree could want: listed only if it does.
    if grep -rqs "tmux" "$src/tests" --include='*.cpp' --include='*.h' --include='*.txt'; then
      has "$installed_test" tmux || fail "a test uses tmux but deps.sh does not install it"
    else
      has "$installed_test" tmux && fail "deps.sh installs tmux, which no test uses"
    fi
    if grep -qsi "benchmark" "$src/bench/CMakeLists.txt" && grep -qs "find_package(benchmark" "$src/bench/CMakeLists.txt"; then
      has "$installed_test" libbenchmark-dev || fail "the benchmarks use libbenchmark but deps.sh does not install it"
    else
      has "$installed_test" libbenchmark-dev && fail "deps.sh installs libbenchmark-dev, which the benchmarks do not use"
    fi
    "$tree/tools/deps.sh" bogus >/dev/null 2>&1 && fail "deps.sh accepts an unknown argument"
    ;;

  bench-runs-every-benchmark)
    # Benchmarks of the build folder: each writes its rows (as the bench
    # support does) and exits as its targets decide.
    bench="$tree/build-bench/bench"
    mkdir -p "$bench"
    benchmark() {
      local name="$1" body="$2"
      printf '#!/usr/bin/env bash\necho "%s ran" >>"%s"\n%s\n' "$name" "$log" "$body" >"$bench/$name"
      chmod +x "$bench/$name"
    }
    row() {
      printf 'printf %q' '%s\t%s\t%s\t%s\t%s\t%s\n'
      printf ' %q' "$@"
      printf ' >>"$DEBITOR_BENCH_TABLE"\n'
    }
    benchmark bench_alpha "$(row bench_alpha "open, 1,000" "1.5 ms (7 runs)" "at most 20 ms" "3.1 MiB" ok)"
    benchmark bench_beta "$(row bench_beta "insert" "12.0 ms (7 runs)" "at most 150 ms" "3.2 MiB" ok)
$(row bench_beta "in place" "4.0 ms (7 runs)" "-" "3.2 MiB" -)"
    printf 'not a benchmark\n' >"$bench/bench_notes.txt"
    printf '#!/usr/bin/env bash\necho "helper ran" >>"%s"\n' "$log" >"$bench/helper"
    chmod +x "$bench/helper"
    out="$("$tree/bench.sh" 2>&1)"
    code=$?
    [ "$code" -eq 0 ] || fail "bench.sh exits $code with every target met: $out"
    grep -q "^cmake .*-B $tree/build-bench .*-DDEBITOR_BENCH=ON" "$log" || fail "bench.sh did not configure build-bench: $(cat "$log")"
    grep -q "^cmake .*-DCMAKE_BUILD_TYPE=Release" "$log" || fail "bench.sh does not build for release"
    grep -q "^ninja -C $tree/build-bench" "$log" || fail "bench.sh did not build"
    for name in bench_alpha bench_beta; do
      grep -q "^$name ran" "$log" || fail "bench.sh did not run $name"
    done
    grep -q "^helper ran" "$log" && fail "bench.sh ran a program that is not a benchmark"
    table="$(sed -n '/^benchmark  /,$p' <<<"$out")"
    grep -Eq "^bench_alpha +open, 1,000 +1.5 ms \(7 runs\) +at most 20 ms +3.1 MiB +ok" <<<"$table" ||
      fail "the table lacks bench_alpha's row: '$out'"
    grep -Eq "^bench_beta +in place +4.0 ms \(7 runs\) +- +3.2 MiB +-" <<<"$table" ||
      fail "the table lacks bench_beta's row without a target: '$out'"
    [ "$(grep -c '^bench_' <<<"$table")" -eq 3 ] || fail "the table does not hold the three rows: '$table'"

    # A benchmark added later is run without an edit; a missed target and a
    # benchmark that dies without a row fail the run, and both show.
    benchmark bench_gamma "$(row bench_gamma "report" "0.9 s (5 runs)" "at most 0.3 s" "8.0 MiB" MISSED)
exit 1"
    benchmark bench_delta 'exit 3'
    benchmark bench_epsilon "$(row bench_epsilon "open" "1.0 ms (7 runs)" "at most 20 ms" "3.0 MiB" ok)
exit 139"
    : >"$log"
    out="$("$tree/bench.sh" 2>&1)"
    code=$?
    [ "$code" -eq 1 ] || fail "bench.sh exits $code with a target missed and a benchmark failed: $out"
    for name in bench_alpha bench_beta bench_gamma bench_delta bench_epsilon; do
      grep -q "^$name ran" "$log" || fail "bench.sh did not run $name"
    done
    grep -Eq "^bench_gamma +report +0.9 s \(5 runs\) +at most 0.3 s +8.0 MiB +MISSED" <<<"$out" ||
      fail "the missed target is not in the table: '$out'"
    grep -Eq "^bench_delta +the benchmark +exit 3 +exit 0 .*FAILED" <<<"$out" ||
      fail "the benchmark that died without a row is not in the table: '$out'"
    grep -Eq "^bench_epsilon +the benchmark +exit 139 +exit 0 .*FAILED" <<<"$out" ||
      fail "the benchmark that died after its rows is not in the table: '$out'"
    grep -Eq "^bench_gamma +the benchmark" <<<"$out" &&
      fail "a benchmark whose rows say why it failed gets an exit row too: '$out'"

    # Only the named ones; an unknown name is refused.
    : >"$log"
    out="$("$tree/bench.sh" bench_beta 2>&1)" || fail "bench.sh bench_beta failed: $out"
    grep -q "^bench_beta ran" "$log" || fail "bench.sh bench_beta did not run it"
    grep -q "^bench_alpha ran" "$log" && fail "bench.sh bench_beta ran bench_alpha too"
    "$tree/bench.sh" bench_nothing >/dev/null 2>&1 && fail "bench.sh accepts a benchmark that is not there"
    ;;

  *)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac

if ((failures)); then exit 1; fi
echo "passed: $case_name"
