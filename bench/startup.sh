#!/usr/bin/env bash
# Start-up to the first frame: nubo-connect --exit-after-frames 1 beside the least SDL program that
# shows one frame (first_frame_floor), both on a window of a private Xvfb (SDL_VIDEODRIVER=dummy when
# NUBO_STARTUP_DRIVER=dummy or no Xvfb is installed). Each run is timed from its start to the moment
# its first frame is shown (both print the wall clock then) and to its exit; the two take turns, after
# one run each to warm the caches; medians and the median ratios printed.
# The game keeps one data folder over its runs (a player's start finds it made) and has no sound device.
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
game_run() { timed "$game" --data-dir "$work/data" --exit-after-frames 1; }
floor_run() { timed "$floor"; }

game_run >/dev/null
floor_run >/dev/null
: >"$work/times"
for _ in $(seq "$runs"); do
  echo "$(floor_run) $(game_run)" >>"$work/times"
done
awk -v driver="$driver" -v runs="$runs" '
  function median(a, n,   i, j, t) {
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { ff[NR] = $1; fe[NR] = $2; gf[NR] = $3; ge[NR] = $4; rf[NR] = $3 / $1; re[NR] = $4 / $2
    if (NR == 1 || $3 / $1 < lo) lo = $3 / $1
    if ($3 / $1 > hi) hi = $3 / $1 }
  END {
    printf "start-up (%s, %d runs each, medians)\n", driver, runs
    printf "  to the first frame: floor %.1f ms, nubo-connect %.1f ms, ratio %.2f (runs %.2f to %.2f)\n",
      median(ff, NR) / 1000, median(gf, NR) / 1000, median(rf, NR), lo, hi
    printf "  to the exit:        floor %.1f ms, nubo-connect %.1f ms, ratio %.2f\n",
      median(fe, NR) / 1000, median(ge, NR) / 1000, median(re, NR)
  }' "$work/times"
