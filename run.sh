#!/usr/bin/env bash
# Builds debitor and starts it.  Its data files live in the directory given
# by DEBITOR_DATA, by default ./data next to this script (created if needed).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/tools/deps.sh"
cmake -S "$here" -B "$here/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DDEBITOR_BENCH=OFF >/dev/null
ninja -C "$here/build-release" debitor >/dev/null
data="${DEBITOR_DATA:-$here/data}"
mkdir -p "$data"
cd "$data"
exec "$here/build-release/debitor"
