#!/usr/bin/env bash
# Kills a process that saves the player record at random moments (kill -9), then checks that the
# record loads whole and holds at least every save the process had reported done. Usage:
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
[ "$losses" -eq 0 ]
