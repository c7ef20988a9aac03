#!/usr/bin/env bash
# The game end to end against a fresh nubo-gateway: the gateway on 127.0.0.1:0 with a new SQLite file,
# the headless game with --gateway and --autoplay in a new data folder, then checks on both sides.
#   tools/gateway-e2e.sh GATEWAY_BINARY GAME_BINARY
# Today it checks the daily gift: the game asked the gateway's clock, got a gift dated by the server's
# time (not the game's fixed --now), and the gateway logged the request.
set -euo pipefail
gateway=$1
game=$2
work=$(mktemp -d)
gateway_pid=""
cleanup() {
  if [ -n "$gateway_pid" ]; then kill -TERM "$gateway_pid" 2>/dev/null || true; wait "$gateway_pid" || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "gateway-e2e: FAILED: $*"; echo "--- gateway log"; cat "$work/gateway.log"; exit 1; }

"$gateway" --listen 127.0.0.1:0 --db "sqlite:$work/gateway.sqlite" >"$work/listen" 2>"$work/gateway.log" &
gateway_pid=$!
for _ in $(seq 200); do
  if grep -q "^listening on " "$work/listen"; then break; fi
  kill -0 "$gateway_pid" 2>/dev/null || fail "the gateway exited"
  sleep 0.05
done
url=$(sed -n 's/^listening on //p' "$work/listen")
[ -n "$url" ] || fail "the gateway did not say where it listens"

before=$(date +%s)
# A fixed game clock far in the past: a gift dated near today can only come from the server's clock.
"$game" --headless --autoplay --data-dir "$work/data" --gateway "$url" --now 1500000000 \
  --screenshots "$work/shots" >"$work/game.log" 2>&1 || { cat "$work/game.log"; fail "the game run failed"; }
after=$(date +%s)

grep -q " GET SDailyReward.getCurrentTimeInSeconds - 200 " "$work/gateway.log" \
  || fail "the game never asked the gateway's clock"
store="$work/data/UserDefault.plist"
[ -f "$store" ] || fail "the game wrote no settings store"
gift_time=$(python3 - "$store" <<'PY'
import plistlib, sys
with open(sys.argv[1], "rb") as f:
    d = plistlib.load(f)
print(d.get("DAILY_TIME_KEY", 0))
PY
)
[ "$gift_time" -ge "$before" ] && [ "$gift_time" -le "$after" ] \
  || fail "DAILY_TIME_KEY is $gift_time, not the server's time between $before and $after"
echo "gateway-e2e: daily gift dated $gift_time by the gateway's clock"
