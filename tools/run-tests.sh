#!/usr/bin/env bash
# Installs what is needed, builds from scratch and runs every test twice: once in a normal build and
# once under AddressSanitizer + UndefinedBehaviorSanitizer. Exits non-zero on any failure.
#   tools/run-tests.sh            both builds
#   NUBO_QUICK=1 tools/run-tests.sh   the normal build only
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

jobs=$(nproc)
status=0

run_build() {
  local dir=$1; shift
  echo "=== build $dir ($*)"
  rm -rf "$dir"
  mkdir -p "$(dirname "$dir")"
  cmake -S . -B "$dir" -G Ninja "$@" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j "$jobs"
  echo "=== tests $dir"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600)
}

run_build build/ci-normal -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUBO_WERROR=ON || status=1

if [ -z "${NUBO_QUICK:-}" ]; then
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  run_build build/ci-asan -DCMAKE_BUILD_TYPE=Debug -DNUBO_WERROR=ON -DNUBO_SANITIZE=ON -DNUBO_BUILD_BENCH=OFF || status=1
fi

if [ -f tools/run-extra-tests.sh ]; then
  bash tools/run-extra-tests.sh || status=1
fi

if [ $status -ne 0 ]; then
  echo "run-tests: FAILED"
else
  echo "run-tests: all passed"
fi
exit $status
