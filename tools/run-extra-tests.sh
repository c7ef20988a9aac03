#!/usr/bin/env bash
# The checks beyond the two ctest runs: the window backend under Xvfb, the installed game and its .deb,
# a short run of every fuzzer, the browser build in headless Chromium and a quick level check (every level, one deal, one pace that every
# level must win).
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
if [ -f tools/run-display-tests.sh ]; then
  echo "=== display tests (Xvfb)"
  bash tools/run-display-tests.sh || status=1
fi
if [ -f tools/check-install.sh ]; then
  echo "=== Debian packages (two package builds, lintian, install, play, serve, purge)"
  bash tools/check-install.sh || status=1
fi
if [ -f tools/kill-save-loop.sh ]; then
  echo "=== kill -9 around the save"
  build=${NUBO_BUILD_DIR:-build/ci-normal}
  if [ -x "$build/tools/save-loop/save-loop" ]; then
    bash tools/kill-save-loop.sh "$build" "${NUBO_KILL_ROUNDS:-40}" || status=1
  else
    echo "no $build/tools/save-loop/save-loop; skipped"
  fi
fi
if [ -f tools/run-fuzzers.sh ]; then
  echo "=== fuzzers (short run)"
  NUBO_FUZZ_SECONDS=${NUBO_FUZZ_SECONDS:-20} bash tools/run-fuzzers.sh || status=1
fi
if [ -f tools/web-test.sh ]; then
  echo "=== browser build in headless Chromium"
  bash tools/web-test.sh || status=1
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
