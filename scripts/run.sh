#!/usr/bin/env bash
# Set-up, build what the title needs (the title library, the host program and
# the demo data, not the tests), then start the title in apphost. Every
# argument is passed to apphost unchanged. Prints one line per stage; a second
# start only checks that everything is up to date.
#
# scripts/test.sh builds its release check in the same folder with the same
# options, so either reuses what the other built.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/common.sh"
build="${GLYPHMILL_RUN_BUILD:-$root/build}"

stage() { echo "run: $*"; }
stage "packages"
"$root/scripts/setup.sh"
stage "configure $build"
configure "$build" "${release_options[@]}"
# One Ninja run for all three, so that the data's renders fill the cores
# while the title's last files compile and link.
stage "build the title, apphost and the demo data (the first time takes a few minutes)"
build "$build" "$build/run-build.log" apphost glyphmill demodata
stage "start apphost $*"
exec "$build/platform/apphost" "$@"
