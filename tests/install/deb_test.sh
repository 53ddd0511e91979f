#!/usr/bin/env bash
# cpack -G DEB makes a package whose control fields are right (Depends from
# the binary's libraries, with versions) and which holds exactly the program,
# its compressed manual page, the README, the machine-readable copyright and
# the compressed changelog under /usr; the packaged program runs, is
# hardened (PIE, relro, bind-now, fortified) and stripped of its symbols and
# unneeded sections; lintian reports no error or warning, nor the notes
# about the package's files and hardening.
#   deb_test.sh CPACK BUILD_DIR VERSION SOURCE_DIR fortified|plain
# "plain": the build is not fortified (a sanitizer or unoptimised build, never
# a release): the fortified calls are not looked for.
set -euo pipefail
cpack=$1 build=$2 version=$3 source=$4 fortified=$5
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
want=$(printf '%s\n' ./usr/bin/debitor ./usr/share/doc/debitor/README.md ./usr/share/doc/debitor/changelog.gz \
  ./usr/share/doc/debitor/copyright ./usr/share/man/man1/debitor.1.gz)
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
doc=$tmp/root/usr/share/doc/debitor
gzip -dc "$tmp/root/usr/share/man/man1/debitor.1.gz" | cmp -s - "$source/doc/debitor.1" ||
  fail "the packaged manual page is not doc/debitor.1"
gzip -dc "$doc/changelog.gz" | cmp -s - "$source/doc/changelog" || fail "the packaged changelog is not doc/changelog"
[ "$(dpkg-parsechangelog -l "$source/doc/changelog" -S Version)" = "$version" ] ||
  fail "the newest entry of doc/changelog is not version $version"
[ "$(head -n 1 "$doc/copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "the copyright file is not machine-readable: $(head -n 1 "$doc/copyright")"

# The hardening, read from the program itself.
program=$tmp/root/usr/bin/debitor
dynamic=$(readelf -dW "$program")
grep -Eq 'FLAGS_1.*\bNOW\b.*\bPIE\b|FLAGS_1.*\bPIE\b.*\bNOW\b' <<<"$dynamic" || fail "not PIE with bind-now: $dynamic"
grep -q 'GNU_RELRO' <<<"$(readelf -lW "$program")" || fail "no read-only relocations (relro)"
# (__stack_chk_fail is the stack protector's, not a fortified call.)
if [ "$fortified" = fortified ]; then
  # (Into a variable first: grep -q ends at its first match, and the grep
  # feeding it would die of SIGPIPE on a long symbol table.)
  fortifiedCalls=$(grep -v '__stack_chk_fail' <<<"$(readelf -sW --dyn-syms "$program")" | grep -Ec '__[a-z0-9_]+_chk\b' || true)
  [ "${fortifiedCalls:-0}" -gt 0 ] || fail "no fortified libc call in the program"
fi
sections=$(readelf -SW "$program")
for section in .comment .note; do
  grep -Eq "\] \\$section " <<<"$sections" && fail "the program keeps the section $section"
done

# lintian: no error or warning, and none of the notes on the package's files
# and hardening.
if ! command -v lintian >/dev/null 2>&1; then
  if [ "${CI:-}" = true ]; then fail "lintian is not installed (tools/deps.sh test installs it)"; fi
  echo "SKIPPED: lintian is not installed, so the package's checks cannot be run"
  exit 77
fi
report=$(lintian --display-info --pedantic "$deb" 2>/dev/null) || true
if [ "$fortified" != fortified ]; then
  report=$(grep -v ' hardening-no-fortify-functions ' <<<"$report" || true)
fi
grep -E '^[EW]: ' <<<"$report" && fail "lintian reports errors or warnings:
$report"
for tag in no-copyright-file no-changelog uncompressed-manual-page hardening-no-bindnow hardening-no-pie \
           hardening-no-fortify-functions binary-has-unneeded-section unstripped-binary-or-object; do
  grep -q " $tag" <<<"$report" && fail "lintian reports $tag:
$report"
done
[ -z "$report" ] || echo "lintian notes: $report"
echo "package $(basename "$deb"): control fields, contents and program ok"
echo "Depends: $depends"
