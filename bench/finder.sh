#!/usr/bin/env bash
# The connection finder beside the direct version, per build: time per join (finder_bench --figures,
# the two timed in turn) and instructions per join (callgrind, counting one pass of each alone), with
# the ratios. Build folders default to build/dev (-O2) and build/release (-O3, CMAKE_BUILD_TYPE=Release).
#
#   bench/finder.sh [BUILD_DIR...]
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- build/dev build/release
command -v valgrind >/dev/null || { echo "finder.sh: valgrind is needed for the instruction counts" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Instructions of one pass of a finder over every matching pair, as callgrind counts them.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file="$work/out" --toggle-collect="finder_figures::$2*" \
    "$1" --figures 1 1 2>&1 >/dev/null | awk '/Collected :/ { print $4 }'
}

for dir in "$@"; do
  bench=$dir/bench/finder_bench
  if [ ! -x "$bench" ]; then
    echo "finder.sh: no $bench (build it first); skipped" >&2
    continue
  fi
  type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$dir/CMakeCache.txt" 2>/dev/null || true)
  echo "== $dir (${type:-unknown build type})"
  "$bench" --figures
  pairs=$("$bench" --figures 1 1 | awk '/matching pairs/ { print $NF }')
  ours=$(instructions "$bench" oursPass)
  canjoin=$(instructions "$bench" canJoinPass)
  direct=$(instructions "$bench" directPass)
  awk -v o="$ours" -v c="$canjoin" -v d="$direct" -v n="$pairs" 'BEGIN {
    printf "instructions per join: ours %.1f, direct %.1f, ratio %.3f; canJoin %.1f (ratio %.3f)\n",
      o / n, d / n, o / d, c / n, c / d }'
done
