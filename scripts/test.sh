#!/usr/bin/env bash
# Set-up, then the suite twice:
#  - in the release build that scripts/run.sh makes (the same folder and
#    options, so the two share it), each test in a process of its own (a test
#    that passes only after another fails there), run beside the sanitizer
#    build, and each test program once as a whole (state one test leaves
#    behind for the next shows there); this folder also makes the demo data,
#    which both builds use, and builds the benches (not run); the voice
#    measure of test_data (minutes of a speech recogniser's work outside the
#    program) runs here once, as a test of its own (label "voice"), started
#    first as the longest;
#  - built by clang with address and undefined-behaviour sanitizers
#    (build-test/), each test program once as a whole, and each end-to-end
#    test (a run of apphost) on its own. One process per test would start the
#    sanitizers' run-time 1,500 times over, which took longer than all the
#    tests. The voice measure is left out: under the sanitizers it proves
#    nothing more. clang compiles the title in half gcc's time there, and
#    scripts/fuzz.sh builds with clang, which the release build never runs:
#    so every source, the fuzz targets each on its own, meets clang's
#    verdict (and its warnings) here.
# Once the sanitizer build is done, its tests and the release build's whole
# programs, end-to-end runs and voice measure go in one CTest run, each test
# named after its build ("sanitizer/...", "release/...").
# Both builds fail on any compiler warning. Arguments go to every CTest run.
# Fails when a run has a failure, and when a test skipped itself: a
# machine that lost its GL driver or its demo data would otherwise pass with
# the drawing tests not run (CTest by hand still lets a skip through, and
# names it). Each stage prints its start time in
# seconds; scripts/timings.py tells where the time went afterwards.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/common.sh"
build="${GLYPHMILL_TEST_BUILD:-$root/build-test}"
release="${GLYPHMILL_RUN_BUILD:-$root/build}"
jobs="${GLYPHMILL_JOBS:-$(nproc)}"
step() { echo "== ${SECONDS}s: $*"; }

step "packages"
"$root/scripts/setup.sh"
# The format and layer checks need no build: they run beside the builds'
# start, their lines led by "checks", and the tests wait for them.
step "format and layers, beside the release build"
(
  set -o pipefail
  { "$root/scripts/format.sh" --check && "$root/scripts/layers.sh" --self-test; } 2>&1 | sed -u "s/^/checks | /"
) &
checks=$!
# The sanitizer build's folder is configured beside the release build, whose
# start and end leave cores idle.
(CC=clang CXX=clang++ configure "$build" -DCMAKE_BUILD_TYPE=Debug -DGLYPHMILL_SANITIZE=ON -DGLYPHMILL_WERROR=ON \
  -DGLYPHMILL_BENCH=OFF -DGLYPHMILL_DATA_FROM="$release") &
sanitizer_configure=$!
step "release build and the demo data"
configure "$release" "${release_options[@]}"
build "$release" "$release/test-build.log" all
wait "$checks"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
# The leak checker of gcc's sanitizer run-time, which built this run before,
# misread the thread-local blocks that the GL driver's libraries bring, and
# now and then crashed scanning them after a passing test, depending only on
# memory layout; clang's is given the same settings. It skips thread-local
# storage (the CTest settings say so too); the few system allocations held
# only from there are suppressed by name. The driver draws on the calling
# thread.
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:use_tls=0:print_suppressions=0"
export LP_NUM_THREADS=0
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
# run_ctest DIR NAME ARGUMENT...: runs CTest in DIR, its lines on the console
# led by NAME (the runs overlap); fails when a test failed or skipped
# itself, naming the skipped ones and where their output is.
run_ctest() {
  local dir="$1" name="$2" log
  shift 2
  log="$dir/ctest-output.log"
  local result=0
  (cd "$dir" && ctest --output-on-failure "$@") 2>&1 | tee "$log" | sed -u "s/^/$name | /" || result=1
  local skipped
  skipped=$(grep -cE '\(Skipped\)$' "$log" || true)
  if [ "$skipped" -gt 0 ]; then
    echo "$skipped CTest tests skipped, which fails this run; why is in $dir/Testing/Temporary/LastTest.log:"
    grep -E '\(Skipped\)$' "$log"
    result=1
  fi
  return $result
}
# The driver compiles each shader for the processor when a program first
# draws with it; a cache on disk spares every later test process doing it
# again. Both builds' tests share it: the same driver compiles the same
# shaders.
shader_cache="$release/shader-cache"
# Once the sanitizer build is done, one CTest run takes both builds' other
# tests (scripts/jointests.py): two runs side by side would each start as
# many processes as jobs, and twice as many processes as processors cost this
# machine more than they gain. The sanitizer build's tests come first among
# those of equal cost, as the longer. The release folder's are listed now,
# before its each run, whose log a listing there would overwrite.
joined="$build/joined"
mkdir -p "$joined"
printf 'subdirs("sanitizer")\nsubdirs("release")\n' >"$joined/CTestTestfile.cmake"
python3 "$root/scripts/jointests.py" "$joined" release "$release" 600 '!^each$'
step "the release build's tests each in a process of its own, and the benches built, beside the sanitizer build"
# The sanitizer build does not keep every core busy all along (no test
# source starts before the engine's last batch is compiled, and the test
# programs' links gather at its end): the release build's "each" run, which
# needs nothing of it, runs beside it on a third of the jobs at a lower
# priority, so that the build, which the other tests wait for, goes first.
# The benches are built, not run, so that they cannot rot (naming their
# target fails the build where they would be left out); no test needs them,
# and they are built beside the tests one step at a time.
(
  renice -n 10 "$BASHPID" >/dev/null || true
  MESA_SHADER_CACHE_DIR="$shader_cache" run_ctest "$release" each -j"$(((jobs + 2) / 3))" --timeout 600 -L each "$@"
) &
each_run=$!
(
  renice -n 10 "$BASHPID" >/dev/null || true
  GLYPHMILL_JOBS=1 build "$release" "$release/bench-build.log" benches
) &
benches=$!
step "sanitizer build"
if ! { wait "$sanitizer_configure" && build "$build" "$build/test-build.log"; }; then
  wait "$each_run" "$benches" || true
  exit 1
fi
step "both builds' other tests in one CTest run: the sanitizer build's programs whole and its end-to-end runs, the release build's too, and the voice measure"
python3 "$root/scripts/jointests.py" "$joined" sanitizer "$build" 900 'whole_program|e2e|exact_driver'
MESA_SHADER_CACHE_DIR="$shader_cache" run_ctest "$joined" tests -j"$jobs" "$@" || status=1
step "waiting for the release build's each run and the benches' build"
wait "$each_run" || status=1
wait "$benches" || status=1
step "done"
exit $status
