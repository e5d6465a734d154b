#!/usr/bin/env bash
# The repeatable form of a bench's ratio: runs the bench under callgrind with
# `--count N`, reads the inclusive instruction counts of the function that does
# our work and of the one that does the reference's, and prints both per unit
# of work, their ratio and whether it meets the goal (exit 1 when not).
#   bench/callgrind_ratio.sh BENCH N OURS REFERENCE UNITS GOAL OURS_NAME REFERENCE_NAME
# UNITS: how many units of work the run does (N times the units of a count).
set -euo pipefail
bench="$1" count="$2" ours="$3" reference="$4" units="$5" goal="$6" ours_name="$7" reference_name="$8"
out="$(mktemp)"
costs="$(mktemp)"
trap 'rm -f "$out" "$costs"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out" "$bench" --count "$count" >/dev/null 2>&1
callgrind_annotate --inclusive=yes --threshold=100 "$out" >"$costs" 2>/dev/null
inclusive() {
    grep -F "::$1(" "$costs" | head -n1 | awk '{gsub(",", "", $1); print $1}'
}
a=$(inclusive "$ours")
b=$(inclusive "$reference")
ratio=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", a / b }')
verdict=$(awk -v r="$ratio" -v g="$goal" 'BEGIN { print (r <= g ? "met" : "not met") }')
echo "per $ours_name: $((a / units)) instructions; per $reference_name: $((b / units)); ratio $ratio (goal: at most $goal) -> $verdict"
[ "$verdict" = met ]
