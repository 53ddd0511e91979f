#!/usr/bin/env bash
# Installs the Debian packages that the README's two commands need, only when
# one of them is missing.
#   tools/deps.sh run    building and running debitor (./run.sh)
#   tools/deps.sh package  that, and what making the Debian package needs (cpack -G DEB)
#   tools/deps.sh test   that, and building and running every test (./test.sh)
#   tools/deps.sh fuzz   that, and clang with libFuzzer for the fuzz runs (fuzz/run.sh)
set -euo pipefail

# The compiler, the build tools, libcups for printing, cairo, pango and the
# DejaVu fonts for PDF, the libraries of the spreadsheet formats
# (libxlsxwriter for XLSX, libzip and libxml2 for ODS), OpenSSL's libcrypto
# for the change log's SHA-256, and libarchive (with zstd) for the snapshots.
RUN_PACKAGES=(g++ cmake ninja-build pkg-config libcups2-dev libcairo2-dev libpango1.0-dev fonts-dejavu-core
              libxlsxwriter-dev libzip-dev libxml2-dev libssl-dev libarchive-dev)
# What cpack -G DEB needs beyond the build: dpkg-shlibdeps (dpkg-dev), which
# computes the package's Depends, and file, which it runs on the program.
PACKAGE_PACKAGES=(dpkg-dev file)
# GoogleTest, libvterm for the end-to-end tests, a CUPS daemon with its
# socket backend and the gziptoany filter for the printing tests, what the
# install tests use (dpkg-shlibdeps for the package, file, man, lintian for
# the package's checks), locales for localedef (the locale tests build a
# Russian locale with it), poppler-utils for reading PDFs back, and what
# reads the written tables back as an accountant would (Python's csv module,
# openpyxl, LibreOffice Calc headless).  The benchmarks need no library of
# their own.
TEST_PACKAGES=(libgtest-dev libgmock-dev libvterm-dev cups cups-core-drivers dpkg-dev file man-db lintian locales
               poppler-utils python3 python3-openpyxl libreoffice-calc-nogui)
# clang and its runtime libraries (libFuzzer and the sanitizers), and libvterm
# for the renderer's target.
FUZZ_PACKAGES=(clang libclang-rt-14-dev libvterm-dev)

case "${1:-test}" in
  run) PACKAGES=("${RUN_PACKAGES[@]}") ;;
  package) PACKAGES=("${RUN_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}") ;;
  test) PACKAGES=("${RUN_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  fuzz) PACKAGES=("${RUN_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}") ;;
  *)
    echo "deps.sh: unknown argument '$1'; usage: tools/deps.sh [run | package | test | fuzz]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}" >&2
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi
