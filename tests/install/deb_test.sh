#!/usr/bin/env bash
# cpack -G DEB makes a package whose control fields are right (Depends from
# the binary's libraries, with versions) and which holds exactly the program,
# its manual page and the README under /usr; the packaged program runs.
#   deb_test.sh CPACK BUILD_DIR VERSION
set -euo pipefail
cpack=$1 build=$2 version=$3
if ! command -v dpkg-deb >/dev/null 2>&1; then
  echo "SKIPPED: dpkg-deb is not installed (this is not a Debian system), so the .deb cannot be checked"
  exit 77
fi
fail() { echo "FAIL: $*" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The package and cpack's staging tree go to the temporary directory, not
# into the build tree.
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log" >&2; fail "cpack -G DEB failed"; }
shopt -s nullglob
debs=("$tmp/out"/debitor_*.deb)
[ ${#debs[@]} = 1 ] || fail "expected one debitor_*.deb, found: ${debs[*]:-none}"
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "debitor_${version}_${arch}.deb" ] || fail "package file named $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = debitor ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = misc ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends=$(field Depends)
for lib in libcups2 libstdc++6 libc6 libcairo2 libpango-1.0-0; do
  grep -Eq "(^|, )${lib//+/\\+} \(>= [^)]+\)" <<<"$depends" || fail "Depends lacks '$lib (>= version)': $depends"
done
grep -Eq "(^|, )fonts-dejavu-core(,|$| )" <<<"$depends" || fail "Depends lacks fonts-dejavu-core: $depends"
description=$(field Description)
[ "$(head -n 1 <<<"$description")" = "accounts-receivable ledger for a text terminal" ] ||
  fail "Description starts with '$(head -n 1 <<<"$description")'"
[ "$(wc -l <<<"$description")" -ge 3 ] || fail "Description has no long text: $description"
grep -q 'CP866' <<<"$description" || fail "the long description does not tell the file format"

listing=$(dpkg-deb -c "$deb")
contents=$(awk '$1 !~ /^d/ {print $NF}' <<<"$listing" | sort)
want=$(printf '%s\n' ./usr/bin/debitor ./usr/share/doc/debitor/README.md ./usr/share/man/man1/debitor.1)
[ "$contents" = "$want" ] || fail "package files differ: got
$contents
want
$want"
grep -Eq '^-rwxr-xr-x root/root .* \./usr/bin/debitor$' <<<"$listing" ||
  fail "usr/bin/debitor is not an executable owned by root: $listing"

dpkg-deb -x "$deb" "$tmp/root"
got=$(cd / && "$tmp/root/usr/bin/debitor" --version </dev/null)
[ "$got" = "debitor $version" ] || fail "the packaged program says '$got'"
if command -v file >/dev/null 2>&1; then
  kind=$(file -b "$tmp/root/usr/bin/debitor")
  [[ $kind == *", stripped"* ]] || fail "the packaged program is not stripped: $kind"
fi
echo "package $(basename "$deb"): control fields, contents and program ok"
echo "Depends: $depends"
