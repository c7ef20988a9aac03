#!/usr/bin/env bash
# The checks beyond the two ctest runs: the window backend under Xvfb, a short run of every fuzzer and a
# quick level check (every level, one deal, one pace that every level must win).
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
if [ -f tools/run-display-tests.sh ]; then
  echo "=== display tests (Xvfb)"
  bash tools/run-display-tests.sh || status=1
fi
if [ -f tools/run-fuzzers.sh ]; then
  echo "=== fuzzers (short run)"
  NUBO_FUZZ_SECONDS=${NUBO_FUZZ_SECONDS:-20} bash tools/run-fuzzers.sh || status=1
fi
checker=""
for dir in build/ci-normal build; do
  if [ -x "$dir/tools/level-check/level-check" ]; then checker="$dir/tools/level-check/level-check"; break; fi
done
if [ -n "$checker" ]; then
  echo "=== level check (quick)"
  csv=$(mktemp)
  { "$checker" --now 1700000000 --paces 4.5 --csv "$csv" >/dev/null &&
    python3 tools/level-check/report.py "$csv" --check; } || status=1
  rm -f "$csv"
fi
exit $status
