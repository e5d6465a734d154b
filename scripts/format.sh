#!/usr/bin/env bash
# Formats every tracked C++ source with the tree's .clang-format.
# --check changes nothing and fails, naming the files, while any differs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
command -v clang-format >/dev/null || { echo "format: clang-format is not installed (scripts/setup.sh installs it)"; exit 1; }
mapfile -t files < <(git ls-files -- '*.cpp' '*.cc' '*.c' '*.h' '*.hpp' ':!:tests/fuzz/corpus/**')
if [ "${1:-}" = "--check" ]; then
  # clang-format names each differing file in its warnings.
  mapfile -t differ < <(printf '%s\0' "${files[@]}" |
    xargs -0 -P"$(nproc)" -n 32 clang-format --dry-run 2>&1 |
    sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
  if [ ${#differ[@]} -gt 0 ]; then
    echo "format: ${#differ[@]} file(s) differ from .clang-format (run scripts/format.sh):"
    printf '  %s\n' "${differ[@]}"
    exit 1
  fi
  exit 0
fi
printf '%s\0' "${files[@]}" | xargs -0 -P"$(nproc)" -n 32 clang-format -i
