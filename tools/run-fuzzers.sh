#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang-14 and runs each for a bounded time, starting from
# its seed corpus in fuzz/corpus/<target>/ (left untouched: new inputs go to build-fuzz/corpus/).
#   tools/run-fuzzers.sh            30 seconds per target
#   tools/run-fuzzers.sh 5          5 seconds per target (or NUBO_FUZZ_SECONDS=5)
# Exits non-zero when a target fails to build or finds a crash; the crashing input is kept in
# build-fuzz/artifacts/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

per_target=${1:-${NUBO_FUZZ_SECONDS:-30}}
case $per_target in
  ''|*[!0-9]*) echo "run-fuzzers: seconds must be a whole number, got '$per_target'" >&2; exit 2 ;;
esac
build=build-fuzz
targets=(csv_fuzzer save_file_fuzzer gateway_request_fuzzer gateway_content_fuzzer)
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

if [ ! -f "$build/build.ninja" ]; then
  mkdir -p "$build"
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DNUBO_FUZZ=ON -DNUBO_BUILD_TESTS=OFF -DNUBO_BUILD_BENCH=OFF >"$build/configure.log" 2>&1 \
    || { cat "$build/configure.log"; exit 1; }
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  artifacts=$build/artifacts/$target
  mkdir -p "$corpus" "$artifacts"
  echo "=== $target: ${per_target}s"
  if ! "$build/fuzz/$target" -max_total_time="$per_target" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "fuzz/corpus/$target" \
      >"$build/$target.log" 2>&1; then
    tail -n 40 "$build/$target.log"
    echo "=== $target: FAILED (input kept in $artifacts/)"
    status=1
  else
    grep -E "^(Done|stat::number_of_executed_units|stat::new_units_added)" "$build/$target.log" || true
    echo "=== $target: ok"
  fi
done
exit $status
