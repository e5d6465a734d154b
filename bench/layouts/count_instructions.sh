#!/usr/bin/env bash
# Instructions per menu build and per parse of its JSON, counted by callgrind:
# the repeatable form of the layout bench's ratio, which on a shared machine
# drifts from run to run.
#   bench/layouts/count_instructions.sh [path to bench_layouts] [batches]
set -euo pipefail
bench="${1:-build/bench/bench_layouts}"
batches="${2:-20}"
# Each batch holds eight builds and eight parses of the two texts.
exec "$(dirname "$0")/../callgrind_ratio.sh" "$bench" "$batches" buildMenus parseTexts $((batches * 8)) 3 \
  build parse
