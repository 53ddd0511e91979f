#!/usr/bin/env bash
# The manual page formats without a warning (man --warnings) and names every
# file the program reads or writes.
#   man_test.sh PAGE
set -euo pipefail
page=$1
if ! command -v man >/dev/null 2>&1; then
  echo "SKIPPED: man (Debian's man-db) is not installed, so the manual page cannot be checked"
  exit 77
fi
fail() { echo "FAIL: $*" >&2; exit 1; }

# The page is in UTF-8 with Russian captions: format it for a UTF-8 terminal
# of 80 columns, as operators read it.
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) ||
  fail "man could not format the page: $warnings"
[ -z "$warnings" ] || fail "man --warnings reported:
$warnings"

text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | col -b)
for name in SELL1.BAS SELL2.BAS salesmen.dic towar.dic form_opl.dic PRINTER.STP \
            SELL_REP.TXT ALL_SELL.TXT REPORT.TXT SELLSMEN.HLP COORD.DAT MAS.DAT MASX.DAT; do
  grep -qF "$name" <<<"$text" || fail "the page does not mention $name"
done
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS PRINTING FILES "FILE FORMATS" ENVIRONMENT "EXIT STATUS"; do
  grep -qx "$section" <<<"$text" || fail "the page has no section $section"
done
echo "manual page: no warnings, every file named"
