#!/usr/bin/env bash
# Set-up, build (the title, the host program, the tools and the demo data), then
# start the title in apphost. Every argument is passed to apphost unchanged.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
build="${GLYPHMILL_RUN_BUILD:-$root/build}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLYPHMILL_TESTS=OFF -DGLYPHMILL_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
exec "$build/platform/apphost" "$@"
