#!/usr/bin/env bash
# Coverage-guided fuzzing of every reader of outside data.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# Builds tests/fuzz/*.cpp with clang and libFuzzer under the address and
# undefined-behaviour sanitizers (build folder build-fuzz, or
# $GLYPHMILL_FUZZ_BUILD), then runs each target (all by default) for SECONDS
# (default 60) starting from its checked-in corpus in tests/fuzz/corpus/<name>/.
# GLYPHMILL_JOBS limits the build's parallel jobs (default: every core).
# Inputs that reach new code are kept in that corpus folder, which is then
# minimised with libFuzzer's merge (named seed-*, demo-* and regress-* files
# always stay); review and commit them. A crash, leak, timeout or huge
# allocation stops that target: the reproducer is written to
# build-fuzz/findings/<name>/ and the script exits non-zero at the end. Once the
# fault is mended, keep the reproducer as corpus/<name>/regress-<what> so that
# the CTest replay guards it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
"$root/scripts/setup.sh"
build="${GLYPHMILL_FUZZ_BUILD:-$root/build-fuzz}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGLYPHMILL_SANITIZE=ON -DGLYPHMILL_FUZZ=ON -DGLYPHMILL_WERROR=OFF -DGLYPHMILL_BENCH=OFF \
  -DGLYPHMILL_WINDOW=OFF >/dev/null
cmake --build "$build" -j"${GLYPHMILL_JOBS:-$(nproc)}" --target fuzz_all

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$root"/tests/fuzz/*.cpp; do
    targets+=("$(basename "$src" .cpp)")
  done
fi

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
failed=()
for t in "${targets[@]}"; do
  corpus="$root/tests/fuzz/corpus/$t"
  findings="$build/findings/$t"
  fresh="$build/fresh/$t"
  mkdir -p "$corpus" "$findings"
  rm -rf "$fresh" && mkdir -p "$fresh"
  echo "fuzz: $t for ${seconds}s"
  # -rss_limit_mb and -malloc_limit_mb make a huge allocation a finding.
  if ! "$build/tests/fuzz/fuzz_$t" "$fresh" "$corpus" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=1024 -malloc_limit_mb=128 -max_len=16384 -print_final_stats=0 \
      -artifact_prefix="$findings/" >"$build/fuzz-$t.log" 2>&1; then
    echo "fuzz: $t FOUND A FAULT; see $build/fuzz-$t.log and $findings/"
    failed+=("$t")
  fi
  # Keep a minimal corpus: the named entries (seed-*, demo-*, regress-*) and
  # the fewest other inputs that reach all the code the corpus and the new
  # inputs reach together.
  merged="$build/merged/$t"
  rm -rf "$merged" && mkdir -p "$merged"
  find "$corpus" -maxdepth 1 -type f \( -name 'seed-*' -o -name 'demo-*' -o -name 'regress-*' \) \
    -exec cp {} "$merged/" \;
  before=$(ls "$corpus" | wc -l)
  if "$build/tests/fuzz/fuzz_$t" -merge=1 "$merged" "$corpus" "$fresh" >>"$build/fuzz-$t.log" 2>&1; then
    find "$corpus" -maxdepth 1 -type f -delete
    cp "$merged"/* "$corpus/"
  fi
  echo "fuzz: $t corpus $before -> $(ls "$corpus" | wc -l) files"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]}"
  exit 1
fi
echo "fuzz: no findings"
