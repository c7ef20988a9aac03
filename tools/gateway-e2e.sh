#!/usr/bin/env bash
# The game end to end against a fresh nubo-gateway: the gateway on 127.0.0.1:0 with a new SQLite file,
# the headless game with --gateway in one new data folder, three runs, then checks on both sides:
#   1. --autoplay: the daily gift is dated by the gateway's clock (the game's own clock is fixed far in
#      the past); the home screen fetched the promotions and both pictures into the data folder;
#   2. the high score board opened from the home screen: a random account is made on the gateway;
#   3. the board again: the account's scores are pushed and both lists read; then the back key opens
#      the quit popup, which shows a downloaded promotion.
#   tools/gateway-e2e.sh GATEWAY_BINARY GAME_BINARY
# Not yet covered: logging in through the desktop's login form, which scripts cannot type into.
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
fail() {
  echo "gateway-e2e: FAILED: $*"
  echo "--- gateway log"; cat "$work/gateway.log"
  for f in "$work"/game*.log; do echo "--- $f"; tail -n 20 "$f"; done
  exit 1
}
logged() { grep -c " GET $1 200 " "$work/gateway.log" || true; }
sql() { python3 -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute(sys.argv[2]).fetchone()[0])' \
  "$work/gateway.sqlite" "$1"; }

"$gateway" --listen 127.0.0.1:0 --db "sqlite:$work/gateway.sqlite" >"$work/listen" 2>"$work/gateway.log" &
gateway_pid=$!
for _ in $(seq 200); do
  if grep -q "^listening on " "$work/listen"; then break; fi
  kill -0 "$gateway_pid" 2>/dev/null || fail "the gateway exited"
  sleep 0.05
done
url=$(sed -n 's/^listening on //p' "$work/listen")
[ -n "$url" ] || fail "the gateway did not say where it listens"
play() {  # play LOG_NAME GAME_ARGS...
  local name=$1; shift
  "$game" --headless --data-dir "$work/data" --gateway "$url" --screenshots "$work/shots" "$@" \
    >"$work/$name.log" 2>&1 || fail "the game run $name failed"
}

# 1. The bot's run.
before=$(date +%s)
play game1 --autoplay --now 1500000000
after=$(date +%s)
[ "$(logged "SDailyReward.getCurrentTimeInSeconds -")" -ge 1 ] || fail "the game never asked the gateway's clock"
gift_time=$(python3 - "$work/data/UserDefault.plist" <<'PY'
import plistlib, sys
with open(sys.argv[1], "rb") as f:
    print(plistlib.load(f).get("DAILY_TIME_KEY", 0))
PY
)
[ "$gift_time" -ge "$before" ] && [ "$gift_time" -le "$after" ] \
  || fail "DAILY_TIME_KEY is $gift_time, not the server's time between $before and $after"
[ "$(logged "SQuangCao.get -")" -ge 1 ] || fail "no promotions were fetched"
[ "$(logged "picture -")" -ge 2 ] || fail "the promotion pictures were not fetched"
for name in promo_cloud_hop.png promo_gem_garden.png; do
  cmp -s "$work/data/$name" "$(dirname "$0")/../gateway/content/hd/$name" || fail "$name was not downloaded whole"
done
[ -f "$work/data/saveQC.plist" ] || fail "no promotion records were saved"

# The leaderboard button on the home screen is at (668, 170), the board's normal tab at (447, 419) and its
# close button at (817, 452). Home appears once the loading scene's pictures are in, which takes real
# time, so the button is tapped every 300 frames until frame 3000: once the board is open, those taps
# land on its dimmed surround, which swallows them.
open_board() { for f in $(seq 600 300 3000); do echo "$f tap 668 170"; done; }
{ open_board; echo "3200 shot board-first"; } >"$work/board1.txt"
play game2 --script "$work/board1.txt"
[ "$(logged "SUser.getrandom -")" -ge 1 ] || fail "no account was made"
[ "$(sql "SELECT COUNT(*) FROM accounts WHERE password_hash = ''")" -ge 1 ] || fail "no random account is stored"

{ open_board; printf '3200 tap 447 419\n3300 shot board-normal\n3350 tap 817 452\n3500 key back\n3700 shot quit\n'; } \
  >"$work/board2.txt"
play game3 --script "$work/board2.txt"
[ "$(logged "SHighScore.set NuboNewNormal")" -ge 1 ] || fail "no normal score was pushed"
[ "$(logged "SHighScore.set NuboNewEndless")" -ge 1 ] || fail "no endless score was pushed"
[ "$(logged "SHighScore.get NuboNewNormal")" -ge 1 ] || fail "the normal list was not read"
[ "$(sql "SELECT COUNT(*) FROM scores JOIN accounts USING (name) WHERE game_id = 'NuboNewNormal'")" -eq 1 ] \
  || fail "the pushed score is not stored under the game's account"
[ -f "$work/shots/quit.png" ] || fail "no quit popup screenshot"
# The popup's picture stands at full size in the middle of the 1136 x 640 frame: a band of it (clear of
# its text and of the "play now" badge) must match one of the two promotion pictures.
pil_python=python3
python3 -c "import PIL" 2>/dev/null || pil_python=/usr/bin/python3
"$pil_python" - "$work/shots/quit.png" "$(dirname "$0")/../gateway/content/hd" <<'PY' || fail "the quit popup does not show a promotion"
import os, sys
from PIL import Image
shot = Image.open(sys.argv[1]).convert("RGB")
best = 255.0
for name in ("promo_cloud_hop.png", "promo_gem_garden.png"):
    pic = Image.open(os.path.join(sys.argv[2], name)).convert("RGB")
    x0, y0 = (shot.width - pic.width) // 2, (shot.height - pic.height) // 2
    diffs = [abs(a - b) for y in range(20, 60, 4) for x in range(40, pic.width - 40, 8)
             for a, b in zip(shot.getpixel((x0 + x, y0 + y)), pic.getpixel((x, y)))]
    best = min(best, sum(diffs) / len(diffs))
sys.exit(0 if best < 12 else 1)
PY
echo "gateway-e2e: gift dated $gift_time by the gateway; account, pushes, lists and promotions all reached the game"
