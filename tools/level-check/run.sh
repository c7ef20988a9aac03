#!/usr/bin/env bash
# The full level check: builds the checker, plays every level at every pace for three deals, and writes
# docs/levels.csv, docs/levels.md and docs/levels.png. Exits 1 when a level is unfair.
#   tools/level-check/run.sh [BUILD_DIR]      (default build; PYTHON names a python3 with matplotlib)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target level-check >/dev/null
"$build/tools/level-check/level-check" --csv docs/levels.csv >/dev/null
# The chart needs matplotlib: Debian's python3 has it when another python3 comes first on PATH.
python=${PYTHON:-python3}
"$python" -c "import matplotlib" 2>/dev/null || python=/usr/bin/python3
"$python" tools/level-check/report.py docs/levels.csv --md docs/levels.md --png docs/levels.png --png-link levels.png --check
