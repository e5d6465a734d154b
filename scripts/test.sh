#!/usr/bin/env bash
# Set-up, then the suite twice:
#  - in the release build that scripts/run.sh makes (the same folder and
#    options, so the two share it), each test in a process of its own (a test
#    that passes only after another fails there) and each test program once as
#    a whole (state one test leaves behind for the next shows there); this
#    folder also makes the demo data, which both builds use, and builds the
#    benches (not run); the voice measure of test_data (minutes of a speech
#    recogniser's work outside the program) runs here once, as a test of its
#    own (label "voice"), started first as the longest. This run goes on
#    beside the sanitizer build and its tests, at a lower priority;
#  - built with address and undefined-behaviour sanitizers (build-test/), each
#    test program once as a whole, and each end-to-end test (a run of apphost)
#    on its own. One process per test would start the sanitizers' run-time
#    1,500 times over, which took longer than all the tests. The voice
#    measure is left out: under the sanitizers it proves nothing more.
# clang's check of the fuzz build's sources runs beside the release build.
# Both builds fail on any compiler warning. Arguments go to both CTest runs.
# Fails when either run has a failure, and when a test skipped itself: a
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
step "format"
"$root/scripts/format.sh" --check
step "layers"
"$root/scripts/layers.sh" --self-test
# clang_check: scripts/fuzz.sh builds with clang, which GCC's builds below
# never run: every source its targets need is compiled here by clang with the
# fuzz build's options, making no code (the instrumented build takes many
# minutes), so that what clang refuses fails CI. The folder is configured for
# its compile commands only, with the release folder named for the demo data
# so that the data's own build, most of a configure, is left out. Its output
# goes to $fuzzcheck/check.log; on failure the errors are shown.
fuzzcheck="$root/build-fuzzcheck"
clang_check() {
  CC=clang CXX=clang++ configure "$fuzzcheck" "${fuzz_options[@]}" -DGLYPHMILL_DATA_FROM="$release" \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON || return 1
  # Build files older than a source added since are made again first.
  ninja -C "$fuzzcheck" build.ninja >/dev/null || return 1
  # The voice lines' typed constants, which the title's sources include, are
  # the release build's, made once, before this check started; the other
  # sources a build would generate (data tables, some included in batches)
  # stand empty: nothing is built in this folder.
  local lines=game/generated/include/vo/Lines.h
  mkdir -p "$(dirname "$fuzzcheck/$lines")"
  cmp -s "$release/$lines" "$fuzzcheck/$lines" || cp "$release/$lines" "$fuzzcheck/$lines"
  (cd "$fuzzcheck" && ninja -t inputs fuzz_all) >"$fuzzcheck/inputs.txt"
  (cat "$fuzzcheck/inputs.txt" && cd "$fuzzcheck" && find . -name 'unity_*.c*' -exec grep -ho '^#include "[^"]*"' {} +) |
    sed -E 's/^#include "(.*)"$/\1/' | grep -E "^$fuzzcheck/.*\.(c|cpp|h|inc)\$" | sort -u |
    while read -r generated; do
      [ -f "$generated" ] || { mkdir -p "$(dirname "$generated")" && : >"$generated"; }
    done
  # CMake's record of every compile command of the folder, each of those that
  # make an object the fuzz targets link turned into a check that makes nothing.
  python3 - "$fuzzcheck" >"$fuzzcheck/checks.txt" <<'EOF'
import json, shlex, sys
folder = sys.argv[1]
objects = set(open(folder + "/inputs.txt").read().split())
for entry in json.load(open(folder + "/compile_commands.json")):
    words = shlex.split(entry["command"])
    at = words.index("-o")
    if words[at + 1] in objects:
        print(shlex.join(words[:at] + ["-fsyntax-only"] + words[at + 2:]))
EOF
  [ -s "$fuzzcheck/checks.txt" ] || { echo "no compile commands for the fuzz targets in $fuzzcheck"; return 1; }
  (cd "$fuzzcheck" && xargs -d '\n' -n 1 -P "$jobs" sh -c <checks.txt) >"$fuzzcheck/check.log" 2>&1 || {
    grep -E 'error' "$fuzzcheck/check.log" | head -40
    echo "clang refused a source of the fuzz build; the whole output is in $fuzzcheck/check.log"
    return 1
  }
}

step "release build, the demo data and the benches; clang's check of the fuzz build's sources beside it"
configure "$release" "${release_options[@]}"
# The voice lines' header first (its small tool and nothing else), so that
# clang's check, which needs it, runs beside the rest of the build at a lower
# priority: it fills the cores the build leaves idle, and the build, which
# every later stage waits for, goes first.
build "$release" "$release/voice-lines.log" voicelines
(
  renice -n 10 "$BASHPID" >/dev/null || true
  clang_check
  # The processor time of this subshell's children: the configure and the checks.
  times >"$fuzzcheck/times.txt"
  echo "== ${SECONDS}s: clang's check of the fuzz build's sources done (processor time, user and system: $(tail -1 "$fuzzcheck/times.txt"))"
) &
clang_run=$!
# The benches are built, not run, so that they cannot rot; naming their target
# fails the build where they would be left out.
if ! build "$release" "$release/test-build.log" all benches; then
  wait "$clang_run" || true
  exit 1
fi
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
# The leak checker of this compiler's sanitizer run-time misreads the
# thread-local blocks that the GL driver's libraries bring, and now and then
# crashes scanning them after a passing test, depending only on memory
# layout. It skips thread-local storage (the CTest settings say so too); the
# few system allocations held only from there are suppressed by name. The
# driver draws on the calling thread and, in the sanitizer run, keeps no
# shader cache, so no worker thread is still going when the checker stops the
# world.
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:use_tls=0:print_suppressions=0"
export LP_NUM_THREADS=0
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
# run_ctest DIR NAME ARGUMENT...: runs CTest in DIR, its lines on the console
# led by NAME (the two runs overlap); fails when a test failed or skipped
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
step "release build: each test alone, each test program whole, and the voice measure, beside the sanitizer build"
# The sanitizer build does not keep every core busy all along (no test
# source starts before the engine's last batch is compiled, and the test
# programs' links gather at its end): the release run, which needs nothing of
# it, runs beside it, at a lower priority, so that the build, which the
# sanitizer run waits for, goes first. Up to twice the jobs run at once.
# The driver compiles each shader for the processor when a program first
# draws with it; a cache on disk spares every later test process doing it again.
(
  renice -n 10 "$BASHPID" >/dev/null || true
  MESA_SHADER_CACHE_DIR="$release/shader-cache" run_ctest "$release" release -j"$jobs" --timeout 600 "$@"
) &
release_run=$!
step "sanitizer build"
if ! {
  configure "$build" -DCMAKE_BUILD_TYPE=Debug -DGLYPHMILL_SANITIZE=ON -DGLYPHMILL_WERROR=ON \
    -DGLYPHMILL_BENCH=OFF -DGLYPHMILL_DATA_FROM="$release" &&
    build "$build" "$build/test-build.log"
}; then
  wait "$release_run" || true
  wait "$clang_run" || true
  exit 1
fi
step "sanitizer build: each test program whole, and each end-to-end run, beside the rest of the release run"
# The release run, at its lower priority, fills the cores that the sanitizer
# run's last long tests leave idle, instead of holding it back.
MESA_SHADER_CACHE_DISABLE=true \
  run_ctest "$build" sanitizer -j"$jobs" --timeout 900 -L 'whole_program|e2e|exact_driver' "$@" || status=1
step "sanitizer run done; waiting for the release run and clang's check"
wait "$release_run" || status=1
wait "$clang_run" || status=1
step "done"
exit $status
