#!/usr/bin/env bash
# Set-up, build with address and undefined-behaviour sanitizers, run every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
build="${GLYPHMILL_TEST_BUILD:-$root/build-test}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DGLYPHMILL_SANITIZE=ON -DGLYPHMILL_WERROR=ON \
  -DGLYPHMILL_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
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
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 300 "$@"
