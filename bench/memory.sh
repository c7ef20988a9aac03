#!/usr/bin/env bash
# Peak resident memory of the game, headless: the demo, a played level, and an hour of endless play
# (216000 frames at 1/60 s) with its resident size sampled as it goes, to show it stays flat.
#
#   bench/memory.sh [GAME] [--quick]     GAME defaults to build/nubo-connect; --quick plays 10 minutes
set -euo pipefail
cd "$(dirname "$0")/.."
game=build/nubo-connect
frames=216000
for arg in "$@"; do
  case "$arg" in
    --quick) frames=36000 ;;
    *) game=$arg ;;
  esac
done
[ -x "$game" ] || { echo "memory.sh: no game at $game (build it first)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
common=(--headless --now 1700000000)
mb() { awk -v kb="$1" 'BEGIN { printf "%6.1f", kb / 1024 }'; }

# One run to its end under /usr/bin/time; prints its peak. The bot's runs end by themselves.
peak() {
  local label=$1
  shift
  local status=0
  /usr/bin/time -f "%M %e" -o "$work/time" "$game" "${common[@]}" --data-dir "$work/data-$label" "$@" \
    >"$work/$label.log" 2>&1 || status=$?
  read -r kb seconds <"$work/time"
  printf '%-14s peak %s MB  (%s s, exit %d)\n' "$label" "$(mb "$kb")" "$seconds" "$status"
}

peak demo --autoplay --screenshots "$work/shots"
peak level-1 --level 1 --autoplay
peak level-12 --level 12 --autoplay

# The endless run, sampled from /proc every few seconds: resident now and the peak so far.
"$game" "${common[@]}" --data-dir "$work/data-endless" --endless --autoplay --frames "$frames" --dt 0.0166666667 \
  >"$work/endless.log" 2>&1 &
pid=$!
start=$SECONDS
first="" last="" hwm=0
while kill -0 "$pid" 2>/dev/null; do
  sleep 5
  status=$(cat "/proc/$pid/status" 2>/dev/null) || break
  rss=$(awk '/^VmRSS:/ {print $2}' <<<"$status")
  hwm=$(awk '/^VmHWM:/ {print $2}' <<<"$status")
  [ -n "$rss" ] || break
  [ -n "$first" ] || first=$rss
  last=$rss
  if (( (SECONDS - start) % 30 < 5 )); then
    printf 'endless        %4d s: resident %s MB, peak so far %s MB\n' "$((SECONDS - start))" "$(mb "$rss")" \
      "$(mb "$hwm")"
  fi
done
wait "$pid" || true
printf 'endless        %d frames in %d s: resident %s MB after 5 s, %s MB at the end; peak %s MB\n' \
  "$frames" "$((SECONDS - start))" "$(mb "${first:-0}")" "$(mb "${last:-0}")" "$(mb "$hwm")"
