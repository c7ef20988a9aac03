#!/usr/bin/env bash
# The game end to end against a fresh nubo-gateway: the gateway on 127.0.0.1:0 with a new SQLite file,
# the headless game with --gateway in one new data folder, several runs, then checks on both sides:
#   1. --autoplay: a fresh player wins level 1; the daily gift is dated by the gateway's clock (the
#      game's own clock is fixed far in the past); the home screen fetched the promotions and both
#      pictures into the data folder;
#   2. the high score board opened from the home screen, on the normal tab (the mode played last): one
#      random account is made, the won level's score is pushed under it with its token and then the list
#      is read, so the board shows it under the random name;
#   3. the board again, then the back key opens the quit popup, which shows a downloaded promotion;
#   4. the board's login button opens the desktop's login form; a name and a password are typed and
#      sent: the gateway holds the named account with a password hash and the random account's scores;
#   5. the player wins level 2 and opens the board: the named account's score is the better of the two
#      levels', pushed with the named account's own token; no push was refused;
#   and no token or password is in any file of the game's data folder but the enciphered record, nor in
#   either log.
#   tools/gateway-e2e.sh GATEWAY_BINARY GAME_BINARY
set -euo pipefail
gateway=$1
game=$2
e2e_name=gateway-e2e
source "$(dirname "$0")/e2e-gateway.sh"
logged() { grep -c " GET $1 200 " "$work/gateway.log" || true; }
sql() { python3 -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute(sys.argv[2]).fetchone()[0])' \
  "$work/gateway.sqlite" "$1"; }

e2e_start_gateway "$gateway" --listen 127.0.0.1:0 --db "sqlite:$work/gateway.sqlite"
play() {  # play LOG_NAME GAME_ARGS...
  local name=$1; shift
  "$game" --headless --data-dir "$work/data" --gateway "$url" --screenshots "$work/shots" "$@" \
    >"$work/$name.log" 2>&1 || fail "the game run $name failed"
  # Where a run that ran into its time-out had got to, and how long each part took.
  echo "gateway-e2e: $name done at ${SECONDS}s"
}

won_score() { sed -n 's/^autoplay: level [0-9]* won with score \([0-9]*\);.*/\1/p' "$work/$1.log"; }

# 1. The bot's run.
before=$(date +%s)
play game1 --autoplay --now 1500000000
after=$(date +%s)
first_score=$(won_score game1)
[ -n "$first_score" ] && [ "$first_score" -gt 0 ] || fail "the bot did not win level 1 with a score"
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
# close button at (817, 452). Home is up by frame 250 (the loading scene's three seconds and its fade;
# a headless run waits for its pictures at frame boundaries), and the button is tapped every 150 frames
# from 300 to 1200 in case something covered it: once the board is open, those taps land on its dimmed
# surround, which swallows them. A run then goes on for well over a thousand frames, the time its
# requests to the gateway have (frames slow down with the machine as the gateway does), and no longer:
# drawing the frames is what this test spends its time on.
open_board() { for f in $(seq 300 150 1200); do echo "$f tap 668 170"; done; }
{ open_board; echo "1400 shot board-first"; } >"$work/board1.txt"
play game2 --script "$work/board1.txt"
[ "$(logged "SUser.getrandom -")" -eq 1 ] || fail "not exactly one random account was asked for"
[ "$(sql "SELECT COUNT(*) FROM accounts WHERE password_hash = ''")" -eq 1 ] || fail "no random account is stored"
random_name=$(sql "SELECT name FROM accounts WHERE password_hash = ''")
[ "$(sql "SELECT score FROM scores WHERE game_id = 'NuboNewNormal' AND name = '$random_name'")" = "$first_score" ] \
  || fail "the won level's score $first_score is not the random account's normal score"
# The board read its list (the normal one: the mode played last) only after the push was stored.
first_set=$(grep -n " GET SHighScore.set NuboNewNormal 200 " "$work/gateway.log" | head -n 1 | cut -d: -f1)
first_get=$(grep -n " GET SHighScore.get " "$work/gateway.log" | head -n 1 | cut -d: -f1)
[ -n "$first_set" ] && [ -n "$first_get" ] && [ "$first_set" -lt "$first_get" ] \
  || fail "the board's list was read before its score was pushed"
grep " GET SHighScore.get " "$work/gateway.log" | head -n 1 | grep -q " NuboNewNormal " \
  || fail "the board did not open on the normal tab"

{ open_board; printf '1400 tap 447 419\n1500 shot board-normal\n1550 tap 817 452\n1700 key back\n1900 shot quit\n'; } \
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
# 4. Logging in through the desktop form: the user name field has the focus, Enter moves to the
# password and Enter there is OK. Both texts hold characters that must be escaped in a query. The board's
# login button is at (389, 215); the frames after the answer leave its two link requests time to finish.
login_name='E2E Player&x=1'
login_password='S3cret pass#&=+%'
{ open_board; printf '1400 tap 389 215\n1500 text %s\n1510 key enter\n1520 text %s\n1530 key enter\n' \
    "$login_name" "$login_password"; for f in $(seq 1600 200 3200); do echo "$f tap 447 419"; done
  echo "3400 shot board-logged-in"; } >"$work/login.txt"
play game4 --script "$work/login.txt"
rm -f "$work/login.txt"  # the script held the password; nothing of it may stay in the run's folder
[ "$(logged "SUser.synch NuboNewNormal")" -ge 1 ] && [ "$(logged "SUser.synch NuboNewEndless")" -ge 1 ] \
  || fail "the login form's answer did not link both lists"
quoted_name=${login_name//\'/\'\'}
[ "$(sql "SELECT COUNT(*) FROM accounts WHERE name = '$quoted_name' AND password_hash LIKE '\$argon2id\$%'")" -eq 1 ] \
  || fail "the named account was not made with an Argon2id hash"
[ "$(sql "SELECT COUNT(*) FROM scores WHERE name = '$quoted_name'")" -eq 2 ] \
  || fail "the random account's scores did not move to the named account"

# 5. Level 2 won under the named account, then the board: the better score is the named account's.
play game5 --autoplay --level 2
second_score=$(won_score game5)
[ -n "$second_score" ] || fail "the bot did not win level 2"
{ open_board; echo "1400 shot board-after-level-2"; } >"$work/board3.txt"
play game6 --script "$work/board3.txt"
better=$(( first_score > second_score ? first_score : second_score ))
[ "$(sql "SELECT score FROM scores WHERE game_id = 'NuboNewNormal' AND name = '$quoted_name'")" = "$better" ] \
  || fail "the named account's normal score is not the better one, $better"
[ "$(sql "SELECT COUNT(*) FROM scores WHERE name = '$random_name'")" -eq 0 ] \
  || fail "the random account still holds a score after the link"
last_synch=$(grep -n " GET SUser.synch " "$work/gateway.log" | tail -n 1 | cut -d: -f1)
[ "$(tail -n +"$last_synch" "$work/gateway.log" | grep -c " GET SHighScore.set NuboNewNormal 200 ")" -ge 1 ] \
  || fail "no score was pushed under the named account"
if grep -q " GET SHighScore.set [A-Za-z]* 403 \| GET SUser.synch [A-Za-z]* 403 " "$work/gateway.log"; then
  fail "the gateway refused a write of the game for its token"
fi

# No secret outside the enciphered record: not the password, and no token the gateway handed out (each
# 64 hex digits in any file is hashed as the gateway does and looked up among its tokens).
leaks=$(grep -rlF -- "$login_password" "$work/data" "$work/gateway.log" "$work"/game*.log || true)
[ -z "$leaks" ] || fail "the password is stored or logged in: $leaks"
python3 - "$work/gateway.sqlite" "$work/data" "$work/gateway.log" "$work"/game*.log <<'PY' || fail "a token is stored or logged outside the record"
import hashlib, os, re, sqlite3, sys
issued = {row[0] for row in sqlite3.connect(sys.argv[1]).execute("SELECT token_hash FROM tokens")}
assert len(issued) >= 2, "the gateway handed out fewer tokens than the game used"
paths = []
for top in sys.argv[2:]:
    if os.path.isdir(top):
        paths += [os.path.join(d, f) for d, _, files in os.walk(top) for f in files if not f.startswith("UserData.zqd")]
    else:
        paths.append(top)
found = False
for path in paths:
    with open(path, "rb") as f:
        text = f.read()
    for candidate in set(re.findall(rb"[0-9a-f]{64}", text)):
        if hashlib.blake2b(candidate, digest_size=32).hexdigest() in issued:
            print("gateway-e2e: a token in", path)
            found = True
sys.exit(1 if found else 0)
PY

echo "gateway-e2e: gift dated $gift_time by the gateway; levels won with $first_score and $second_score reached the board under the random and then the linked name; promotions and the login reached the game; no secret outside the record"
