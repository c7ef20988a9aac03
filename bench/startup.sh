#!/usr/bin/env bash
# Start-up to the first frame: nubo-connect --exit-after-frames 1 beside the least SDL program that
# shows one frame (first_frame_floor), both on a window of a private Xvfb (SDL_VIDEODRIVER=dummy when
# NUBO_STARTUP_DRIVER=dummy or no Xvfb is installed). Each run is timed from its start to the moment
# its first frame is shown (both print the wall clock then) and to its exit; the two take turns, after
# one run each to warm the caches; medians and the median ratios printed.
# The game keeps one data folder over its runs (a player's start finds it made) and has no sound device.
# With valgrind installed it also counts the instructions of the main thread up to the first
# SDL_RenderPresent (callgrind): the same figure however busy the machine is.
# NUBO_STARTUP_BEFORE=PROGRAM times another build of the game in the same turns (for a before/after).
#
#   bench/startup.sh [BUILD_DIR] [RUNS]      BUILD_DIR defaults to build/dev, RUNS to 15
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
runs=${2:-15}
game=$build/nubo-connect
floor=$build/bench/first_frame_floor
for program in "$game" "$floor"; do
  [ -x "$program" ] || { echo "startup.sh: no $program (build it first)" >&2; exit 2; }
done
work=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

driver=${NUBO_STARTUP_DRIVER:-x11}
command -v Xvfb >/dev/null || driver=dummy
if [ "$driver" = x11 ]; then
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  [ -s "$work/display" ] || { echo "startup.sh: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
fi
export SDL_VIDEODRIVER=$driver SDL_AUDIODRIVER=dummy

# Microseconds from the start of the command to its first frame shown, and to its exit.
timed() {
  local start end shown
  start=$(date +%s%N)
  "$@" >"$work/run.log" 2>&1 || { echo "startup.sh: $* failed:" >&2; tail -5 "$work/run.log" >&2; exit 1; }
  end=$(date +%s%N)
  shown=$(awk '/^frame 1 presented at/ { print $5 }' "$work/run.log")
  [ -n "$shown" ] || { echo "startup.sh: $1 told no first frame" >&2; exit 1; }
  echo $(((shown - start) / 1000)) $(((end - start) / 1000))
}
before=${NUBO_STARTUP_BEFORE:-}
game_run() { timed "${1:-$game}" --data-dir "$work/data" --exit-after-frames 1; }
floor_run() { timed "$floor"; }

game_run >/dev/null
floor_run >/dev/null
[ -z "$before" ] || game_run "$before" >/dev/null
: >"$work/times"
for _ in $(seq "$runs"); do
  echo "$(floor_run) $(game_run) $([ -z "$before" ] || game_run "$before")" >>"$work/times"
done
# The main thread's instructions before its first SDL_RenderPresent.
instructions() {
  local out=$work/callgrind-$1
  shift
  mkdir -p "$out"
  valgrind --tool=callgrind --separate-threads=yes --dump-before=SDL_RenderPresent \
    --callgrind-out-file="$out/cg.%p" "$@" >/dev/null 2>&1 || true
  awk '/^summary:/ { print $2; exit }' "$out"/cg.*.1-01 2>/dev/null || echo 0
}
if command -v valgrind >/dev/null; then
  counts="$(instructions floor "$floor") $(instructions game "$game" --data-dir "$work/data" --exit-after-frames 1)"
  [ -z "$before" ] || counts="$counts $(instructions before "$before" --data-dir "$work/data" --exit-after-frames 1)"
fi

awk -v driver="$driver" -v runs="$runs" -v counts="${counts:-}" '
  function median(a, n,   i, j, t) {
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { ff[NR] = $1; fe[NR] = $2; gf[NR] = $3; ge[NR] = $4; rf[NR] = $3 / $1; re[NR] = $4 / $2
    if (NF >= 6) { bf[NR] = $5; be[NR] = $6; rbf[NR] = $5 / $1; rbe[NR] = $6 / $2 }
    if (NR == 1 || $1 < bestf) bestf = $1
    if (NR == 1 || $3 < bestg) bestg = $3
    if (NF >= 6 && (NR == 1 || $5 < bestb)) bestb = $5
    if (NR == 1 || $3 / $1 < lo) lo = $3 / $1
    if ($3 / $1 > hi) hi = $3 / $1 }
  END {
    printf "start-up (%s, %d runs each, medians)\n", driver, runs
    printf "  to the first frame: floor %.1f ms, nubo-connect %.1f ms, ratio %.2f (runs %.2f to %.2f)\n",
      median(ff, NR) / 1000, median(gf, NR) / 1000, median(rf, NR), lo, hi
    printf "  best runs:          floor %.1f ms, nubo-connect %.1f ms, ratio %.2f\n", bestf / 1000, bestg / 1000, bestg / bestf
    printf "  to the exit:        floor %.1f ms, nubo-connect %.1f ms, ratio %.2f\n",
      median(fe, NR) / 1000, median(ge, NR) / 1000, median(re, NR)
    if (split(counts, c, " ") >= 2 && c[1] > 0) {
      printf "  main thread to the first frame (callgrind): floor %.1f M instructions, nubo-connect %.1f M, ratio %.2f\n",
        c[1] / 1e6, c[2] / 1e6, c[2] / c[1]
      if (c[3] > 0) printf "  the build before: %.1f M instructions, ratio %.2f\n", c[3] / 1e6, c[3] / c[1]
    }
    if (length(bf)) {
      printf "  the build before:   first frame %.1f ms, ratio %.2f (best run %.1f ms, ratio %.2f); exit %.1f ms, ratio %.2f\n",
        median(bf, NR) / 1000, median(rbf, NR), bestb / 1000, bestb / bestf, median(be, NR) / 1000, median(rbe, NR)
    }
  }' "$work/times"
