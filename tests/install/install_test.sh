#!/usr/bin/env bash
# cmake --install into a temporary prefix: exactly the program, its manual
# page (compressed), the README, the copyright and the changelog (compressed)
# land there, and the installed program answers --version,
# --help and a wrong command line without a terminal.
#   install_test.sh CMAKE BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
cmake=$1 build=$2 source=$3 version=$4

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log" >&2; fail "cmake --install failed"; }

got=$(cd "$tmp/prefix" && find . \( -type f -o -type l \) | sort)
want=$(printf '%s\n' ./bin/debitor ./share/doc/debitor/README.md ./share/doc/debitor/changelog.gz \
  ./share/doc/debitor/copyright ./share/man/man1/debitor.1.gz)
[ "$got" = "$want" ] || fail "installed files differ: got
$got
want
$want"
[ -x "$tmp/prefix/bin/debitor" ] || fail "bin/debitor is not executable"
gzip -dc "$tmp/prefix/share/man/man1/debitor.1.gz" | cmp -s - "$source/doc/debitor.1" ||
  fail "the manual page differs from doc/debitor.1"
gzip -dc "$tmp/prefix/share/doc/debitor/changelog.gz" | cmp -s - "$source/doc/changelog" ||
  fail "the changelog differs from doc/changelog"
cmp -s "$source/doc/copyright" "$tmp/prefix/share/doc/debitor/copyright" || fail "the copyright file differs"
cmp -s "$source/README.md" "$tmp/prefix/share/doc/debitor/README.md" || fail "the README differs"

bin=$tmp/prefix/bin/debitor
# Runs the installed program from / with no terminal, no TERM and no locale.
run() {
  local rc=0
  (cd / && env -i PATH=/usr/bin:/bin "$bin" "$@" </dev/null >"$tmp/out" 2>"$tmp/err") || rc=$?
  echo "$rc"
}
no_escape() { ! grep -q $'\x1b' "$1"; }

rc=$(run --version)
[ "$rc" = 0 ] || fail "--version exited with $rc"
[ "$(cat "$tmp/out")" = "debitor $version" ] || fail "--version printed '$(cat "$tmp/out")', not 'debitor $version'"
[ ! -s "$tmp/err" ] || fail "--version wrote to standard error: $(cat "$tmp/err")"

rc=$(run --help)
[ "$rc" = 0 ] || fail "--help exited with $rc"
[ "$(head -n 1 "$tmp/out")" = "Usage: debitor [--help | --version]" ] || fail "--help starts with '$(head -n 1 "$tmp/out")'"
grep -q -- '--version' "$tmp/out" || fail "--help does not mention --version"
grep -q 'debitor(1)' "$tmp/out" || fail "--help does not point to the manual page"
no_escape "$tmp/out" || fail "--help wrote an escape sequence"
[ ! -s "$tmp/err" ] || fail "--help wrote to standard error: $(cat "$tmp/err")"

# A wrong command line: one line of usage on standard error, nothing on
# standard output, exit code 2.
for args in "--bogus" "-h" "help" "--help --version" "--version x" "--" ""; do
  # shellcheck disable=SC2086
  if [ -z "$args" ]; then set -- ""; else set -- $args; fi
  rc=$(run "$@")
  [ "$rc" = 2 ] || fail "'$args' exited with $rc, not 2"
  [ ! -s "$tmp/out" ] || fail "'$args' wrote to standard output"
  [ "$(wc -l <"$tmp/err")" = 1 ] || fail "'$args' wrote $(wc -l <"$tmp/err") lines to standard error"
  [ "$(cat "$tmp/err")" = "usage: debitor [--help | --version] | debitor [--data DIR] COMMAND ... (debitor --help lists the commands)" ] ||
    fail "'$args' printed '$(cat "$tmp/err")'"
done

# A failed write of the answer is an error, not a success.
rc=0
"$bin" --version >/dev/full 2>"$tmp/err" || rc=$?
[ "$rc" = 1 ] || fail "--version into a full device exited with $rc, not 1"
grep -q 'cannot write' "$tmp/err" || fail "--version into a full device said '$(cat "$tmp/err")'"

echo "installed files, --version, --help and the usage error: ok"
