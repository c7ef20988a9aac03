#!/usr/bin/env bash
# Kills a process that saves the player record at random moments (kill -9), then checks that the
# record loads whole and holds at least every save the process had reported done. Then the same for
# level ends (the win's save, then the map's stars): after each kill a start as the game makes one
# must reach past every level reported won and show every star earned on them. Usage:
#   tools/kill-save-loop.sh BUILD_DIR [ROUNDS]
set -euo pipefail
build=${1:?build folder}
rounds=${2:-50}
tool="$build/tools/save-loop/save-loop"
[ -x "$tool" ] || { echo "no $tool: build the save-loop target first" >&2; exit 2; }
data=$(mktemp -d)
out=$(mktemp)
trap 'rm -rf "$data" "$out"' EXIT
losses=0
for round in $(seq 1 "$rounds"); do
  "$tool" write "$data" >"$out" 2>/dev/null &
  pid=$!
  sleep "0.0$((RANDOM % 90 + 10))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  reported=$(tail -n 1 "$out" 2>/dev/null || true)
  reported=${reported:-0}
  if ! stored=$("$tool" read "$data" 2>/dev/null); then
    echo "round $round: the record did not load whole"; losses=$((losses + 1)); continue
  fi
  if [ "$stored" -lt "$reported" ]; then
    echo "round $round: stored $stored, but $reported was reported saved"; losses=$((losses + 1))
  fi
done
if ls "$data" | grep -q 'damaged'; then echo "a file was found damaged"; losses=$((losses + 1)); fi
echo "kill -9 around the save: $rounds rounds, $losses losses"

resources="$(cd "$(dirname "$0")/.." && pwd)/resources"
levels=$(mktemp -d)
trap 'rm -rf "$data" "$out" "$levels"' EXIT
lost=0
behind=0
for round in $(seq 1 "$rounds"); do
  "$tool" levels "$levels" "$resources" >"$out" 2>/dev/null &
  pid=$!
  sleep "0.$((RANDOM % 30))$((RANDOM % 10))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  won=$(tail -n 1 "$out" 2>/dev/null || true)
  won=${won:-0}
  if ! result=$("$tool" stars "$levels" "$resources" 2>/dev/null); then
    echo "round $round: a file was judged damaged"; losses=$((losses + 1))
  fi
  read -r reached starslost <<<"${result:-0 0}"
  if [ "$reached" -le "$won" ]; then
    echo "round $round: level $won was reported won, but the record reaches only level $reached"
    behind=$((behind + 1))
  fi
  if [ "$starslost" -gt 0 ]; then echo "round $round: $starslost stars lost"; lost=$((lost + starslost)); fi
  # Every level won: start over on a new folder.
  if [ "$reached" -gt 160 ]; then rm -rf "${levels:?}"/*; fi
done
if ls "$levels" | grep -q 'damaged'; then echo "a file was found damaged"; losses=$((losses + 1)); fi
echo "kill -9 around the level end: $rounds rounds, $lost stars lost, $behind records behind"
[ "$losses" -eq 0 ] && [ "$lost" -eq 0 ] && [ "$behind" -eq 0 ]
