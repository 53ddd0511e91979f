#!/usr/bin/env bash
# Builds debitor and starts it.  Its data files live in the directory given
# by DEBITOR_DATA, by default ./data next to this script (created if needed).
# The build is quiet when it succeeds; when it fails its output is shown.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/tools/deps.sh" run
build() {
  local log
  if ! log="$("$@" 2>&1)"; then
    printf '%s\n' "$log" >&2
    echo "run.sh: the build failed ($1); see above." >&2
    exit 1
  fi
}
build cmake -S "$here" -B "$here/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DDEBITOR_BENCH=OFF
build ninja -C "$here/build-release" debitor
data="${DEBITOR_DATA:-$here/data}"
mkdir -p "$data"
cd "$data"
exec "$here/build-release/debitor"
