#!/usr/bin/env bash
# Coverage-guided fuzzing of every reader of outside data.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# Builds tests/fuzz/*.cpp with clang and libFuzzer under the address and
# undefined-behaviour sanitizers (build folder build-fuzz, or
# $GLYPHMILL_FUZZ_BUILD), then runs each target (all by default) for SECONDS
# (default 60) starting from its checked-in corpus in tests/fuzz/corpus/<name>/
# and from what earlier runs kept in the build folder.
# GLYPHMILL_JOBS limits the build's parallel jobs (default: every core);
# GLYPHMILL_FUZZ_PARALLEL how many targets run at once (default: half the cores).
# A run changes nothing in the source tree: the checked-in corpus is only
# read. Inputs that reach new code are merged with it into a copy,
# build-fuzz/corpus/<name>/, minimised with libFuzzer's merge (the checked-in
# files always stay); the script names the copies that gained inputs, for
# review: copy those worth keeping into tests/fuzz/corpus/<name>/ and commit
# them. A crash, leak, timeout or huge allocation stops that target: the
# reproducer is written to build-fuzz/findings/<name>/ and the script exits
# non-zero at the end. Once the fault is mended, keep the reproducer as
# corpus/<name>/regress-<what> so that the CTest replay guards it.
# Each target's log, build-fuzz/fuzz-<name>.log, holds libFuzzer's own lines
# and any sanitizer report, not what the readers print for each of the
# millions of inputs they refuse (replay a reproducer to see those), and at
# most its first and last lines (GLYPHMILL_FUZZ_LOG_LINES, default 2000 of
# each), so a long run keeps its start and its end and no more.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
source "$root/scripts/common.sh"
"$root/scripts/setup.sh"
build="${GLYPHMILL_FUZZ_BUILD:-$root/build-fuzz}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" "${fuzz_options[@]}" >/dev/null
# The build's output goes to a log; on failure its errors are shown, and
# any warning of the compiler or the linker is shown too (the build has
# none: a new one is to be mended where it arises).
echo "fuzz: building the targets (output in $build/fuzz-build.log)"
build "$build" "$build/fuzz-build.log" fuzz_all
grep -E 'warning' "$build/fuzz-build.log" | sort -u || true

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$root"/tests/fuzz/*.cpp; do
    targets+=("$(basename "$src" .cpp)")
  done
fi

# Writes its input to FILE: the first LINES lines and the last LINES, with a
# line saying how many were left out between them.
log_lines="${GLYPHMILL_FUZZ_LOG_LINES:-2000}"
bounded_log() {
  awk -v keep="$log_lines" -v file="$1" '
    NR <= keep { print > file; next }
    { tail[NR % keep] = $0 }
    END {
      if (NR > 2 * keep) print "... " NR - 2 * keep " lines left out ..." > file
      for (i = (NR > 2 * keep ? NR - keep + 1 : keep + 1); i <= NR; i++) print tail[i % keep] > file
    }'
}

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# One target: fuzz it, then keep a minimal copy of its corpus in the build
# folder. Its result goes to $build/result-<target> (0: no finding) and the
# number of inputs its copy holds beyond the checked-in corpus to
# $build/new-<target>.
fuzz_one() {
  local t="$1"
  local corpus="$root/tests/fuzz/corpus/$t"
  local kept="$build/corpus/$t"
  local findings="$build/findings/$t"
  local fresh="$build/fresh/$t"
  local merged="$build/merged/$t"
  local log="$build/fuzz-$t.log"
  local result=0
  local inputs=("$corpus")
  mkdir -p "$kept" "$findings"
  [ -d "$corpus" ] || inputs=()
  rm -rf "$fresh" "$merged" && mkdir -p "$fresh" "$merged"
  # New inputs go to the first folder; the others are only read.
  # -rss_limit_mb and -malloc_limit_mb make a huge allocation a finding.
  # -close_fd_mask=3 closes the target's own output; libFuzzer writes its
  # lines and the sanitizers their reports to a copy of standard error.
  local status=0
  "$build/tests/fuzz/fuzz_$t" "$fresh" "${inputs[@]}" "$kept" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=1024 -malloc_limit_mb=128 -max_len=16384 -print_final_stats=0 -close_fd_mask=3 \
    -artifact_prefix="$findings/" 2>&1 | bounded_log "$log" || status=${PIPESTATUS[0]}
  if [ "$status" -ne 0 ]; then
    echo "fuzz: $t FOUND A FAULT; see $log and $findings/"
    result=1
  fi
  # The copy: the checked-in corpus whole, and the fewest inputs kept
  # before or found now that reach code it does not.
  [ ${#inputs[@]} -eq 0 ] || find "$corpus" -maxdepth 1 -type f -exec cp {} "$merged/" \;
  status=0
  "$build/tests/fuzz/fuzz_$t" -merge=1 -close_fd_mask=3 "$merged" "$kept" "$fresh" 2>&1 |
    bounded_log "$log.merge" || status=${PIPESTATUS[0]}
  cat "$log.merge" >>"$log" && rm -f "$log.merge"
  if [ "$status" -eq 0 ]; then
    rm -rf "$kept" && mv "$merged" "$kept"
  fi
  local added=0
  [ ${#inputs[@]} -eq 0 ] || added=$(find "$kept" -maxdepth 1 -type f -printf '%f\n' |
    while read -r f; do [ -e "$corpus/$f" ] || echo "$f"; done | wc -l)
  [ ${#inputs[@]} -gt 0 ] || added=$(find "$kept" -maxdepth 1 -type f | wc -l)
  echo "fuzz: $t done, $added inputs beyond the checked-in corpus"
  echo "$added" >"$build/new-$t"
  echo "$result" >"$build/result-$t"
}

# Several targets at once (GLYPHMILL_FUZZ_PARALLEL, default half the cores).
parallel="${GLYPHMILL_FUZZ_PARALLEL:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}"
echo "fuzz: ${#targets[@]} targets, ${seconds}s each, $parallel at a time"
running=0
for t in "${targets[@]}"; do
  rm -f "$build/result-$t" "$build/new-$t"
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$t" &
  running=$((running + 1))
done
wait
grown=()
for t in "${targets[@]}"; do
  [ "$(cat "$build/new-$t" 2>/dev/null || echo 0)" = 0 ] || grown+=("$t")
done
[ ${#grown[@]} -eq 0 ] ||
  echo "fuzz: to review, inputs beyond the checked-in corpus of ${grown[*]} in $build/corpus/<target>/"
failed=()
for t in "${targets[@]}"; do
  [ "$(cat "$build/result-$t" 2>/dev/null || echo 1)" = 0 ] || failed+=("$t")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]}"
  exit 1
fi
echo "fuzz: no findings"
