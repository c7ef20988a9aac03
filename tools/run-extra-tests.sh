#!/usr/bin/env bash
# The checks beyond the two ctest runs: the window backend under Xvfb and a short run of every fuzzer.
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
exit $status
