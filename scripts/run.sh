#!/usr/bin/env bash
# Set-up, build (the title, the host program, the tools and the demo data), then
# start the title in apphost. Every argument is passed to apphost unchanged.
# scripts/test.sh builds its release check in the same folder with the same
# options, so either reuses what the other built; only the title's targets are
# built here.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
build="${GLYPHMILL_RUN_BUILD:-$root/build}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLYPHMILL_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target apphost glyphmill demodata >/dev/null
exec "$build/platform/apphost" "$@"
