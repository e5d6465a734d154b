#!/usr/bin/env bash
# Instructions per ball machine frame and per bare Box2D step, counted by
# callgrind: the repeatable form of the pinwhirl bench's ratio, which on a
# shared machine drifts from run to run.
#   bench/pinwhirl/count_instructions.sh [path to bench_pinwhirl] [windows]
set -euo pipefail
bench="${1:-build/bench/pinwhirl/bench_pinwhirl}"
windows="${2:-10}"
out="$(mktemp)"
costs="$(mktemp)"
trap 'rm -f "$out" "$costs"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out" "$bench" --count "$windows" >/dev/null 2>&1
callgrind_annotate --inclusive=yes --threshold=100 "$out" >"$costs" 2>/dev/null
inclusive() {
    grep -F "::$1(" "$costs" | head -n1 | awk '{gsub(",", "", $1); print $1}'
}
board=$(inclusive boardFrames)
bare=$(inclusive bareSteps)
# Each window holds 90 frames of each.
per=$((windows * 90))
ratio=$(awk -v b="$board" -v p="$bare" 'BEGIN { printf "%.3f", b / p }')
verdict=$(awk -v r="$ratio" 'BEGIN { print (r <= 1.2 ? "met" : "not met") }')
echo "per board frame: $((board / per)) instructions; per bare step: $((bare / per)); ratio $ratio (goal: at most 1.20) -> $verdict"
[ "$verdict" = met ]
