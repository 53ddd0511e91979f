#!/usr/bin/env bash
# The README's scripts, run from a copy of them with the tools they call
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
cp "$src/run.sh" "$src/test.sh" "$tree/"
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
    for what in run test; do
      : >"$log"
      "$tree/tools/deps.sh" "$what" >/dev/null 2>&1 || fail "deps.sh $what failed"
      line="$(grep "^apt-get install" "$log")"
      eval "installed_$what=\"\$line\""
      [ -n "$line" ] || fail "deps.sh $what installed nothing though nothing is there"
    done
    has() { grep -qw -- "$2" <<<"$1"; }
    for p in g++ cmake ninja-build libcups2-dev; do
      has "$installed_run" "$p" || fail "deps.sh run leaves out $p"
    done
    for p in libgtest-dev libvterm-dev cups; do
      has "$installed_run" "$p" && fail "deps.sh run installs $p, which only the tests need"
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

  *)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac

if ((failures)); then exit 1; fi
echo "passed: $case_name"
