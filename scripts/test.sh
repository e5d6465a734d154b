#!/usr/bin/env bash
# Set-up, then the suite twice:
#  - built with address and undefined-behaviour sanitizers (build-test/), each
#    test in a process of its own;
#  - in the release build that scripts/run.sh makes (the same folder and
#    options, so the two share it), each test program run once as a whole,
#    which also shows state that one test leaves behind for the next.
# Arguments go to both CTest runs. Fails when either run has a failure.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
build="${GLYPHMILL_TEST_BUILD:-$root/build-test}"
release="${GLYPHMILL_RUN_BUILD:-$root/build}"
jobs="$(nproc)"
# Each step's wall time, so that CI's time can be kept in check.
step() { echo "== ${SECONDS}s: $*"; }

# ccache (CMake uses it when present) keeps its cache between runs. A clean
# clone lands in a folder of its own: paths are hashed relative to the clone,
# so a clone of a tree this machine has built before compiles from the cache.
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
  export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
fi

step "sanitizer build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DGLYPHMILL_SANITIZE=ON -DGLYPHMILL_WERROR=ON \
  -DGLYPHMILL_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs"
step "release build"
# Keep these options the same as scripts/run.sh's.
cmake -S "$root" -B "$release" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLYPHMILL_BENCH=OFF >/dev/null
cmake --build "$release" -j"$jobs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
# The leak checker of this compiler's sanitizer run-time misreads the
# thread-local blocks that the GL driver's libraries bring, and now and then
# crashes scanning them after a passing test, depending only on memory
# layout. It skips thread-local storage (the CTest settings say so too); the
# few system allocations held only from there are suppressed by name. The
# driver draws on the calling thread and keeps no shader cache, so no worker
# thread is still going when the checker stops the world.
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:use_tls=0:print_suppressions=0"
export LP_NUM_THREADS=0
export MESA_SHADER_CACHE_DISABLE=true
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
step "sanitizer build: each test alone"
(cd "$build" && ctest --output-on-failure -j"$jobs" --timeout 300 "$@") || status=1
step "release build: each test program whole"
(cd "$release" && ctest --output-on-failure -j"$jobs" --timeout 600 -L whole_program "$@") || status=1
step "done"
exit $status
