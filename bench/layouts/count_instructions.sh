#!/usr/bin/env bash
# Instructions per menu build and per parse of its JSON, counted by callgrind:
# the repeatable form of the layout bench's ratio, which on a shared machine
# drifts from run to run.
#   bench/layouts/count_instructions.sh [path to bench_layouts] [batches]
set -euo pipefail
bench="${1:-build/bench/bench_layouts}"
batches="${2:-20}"
out="$(mktemp)"
costs="$(mktemp)"
trap 'rm -f "$out" "$costs"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out" "$bench" --count "$batches" >/dev/null 2>&1
callgrind_annotate --inclusive=yes --threshold=100 "$out" >"$costs" 2>/dev/null
inclusive() {
    grep -F "::$1(" "$costs" | head -n1 | awk '{gsub(",", "", $1); print $1}'
}
build=$(inclusive buildMenus)
parse=$(inclusive parseTexts)
# Each batch holds eight builds and eight parses of the two texts.
per=$((batches * 8))
ratio=$(awk -v b="$build" -v p="$parse" 'BEGIN { printf "%.2f", b / p }')
verdict=$(awk -v r="$ratio" 'BEGIN { print (r <= 3 ? "met" : "not met") }')
echo "per build: $((build / per)) instructions; per parse: $((parse / per)); ratio $ratio (goal: at most 3.00) -> $verdict"
[ "$verdict" = met ]
