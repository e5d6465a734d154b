#!/usr/bin/env bash
# Instructions per ball machine frame and per bare Box2D step, counted by
# callgrind: the repeatable form of the pinwhirl bench's ratio, which on a
# shared machine drifts from run to run.
#   bench/pinwhirl/count_instructions.sh [path to bench_pinwhirl] [windows]
set -euo pipefail
bench="${1:-build/bench/pinwhirl/bench_pinwhirl}"
windows="${2:-10}"
# Each window holds 90 frames of each.
exec "$(dirname "$0")/../callgrind_ratio.sh" "$bench" "$windows" boardFrames bareSteps $((windows * 90)) 1.2 \
  "board frame" "bare step"
