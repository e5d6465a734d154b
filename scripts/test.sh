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
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp"
# The software GL driver starts worker threads (rasteriser, shader cache) that
# its exit handlers tear down while the leak checker stops the world, which
# now and then crashes the checker after a passing test: the tests draw on the
# calling thread and keep no shader cache.
export LP_NUM_THREADS=0
export MESA_SHADER_CACHE_DISABLE=true
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 300 "$@"
