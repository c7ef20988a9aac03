#!/usr/bin/env bash
# The game's replays through a fresh nubo-gateway that checks them with the game's own binary:
#   1. --autoplay: a fresh player wins level 1, a new best of the normal list: its replay is kept in the
#      data folder's outbox (replays/outbox/) and posted (SReplay.set) once the random account exists;
#      what the run could not send before it ended, the next start sends;
#   2. the gateway replays it (--verifier: this game binary) and lists the verified score under the
#      random name (SHighScore.get NuboNewNormal), and the outbox is empty;
#   3. a second win of level 1 below that best sends nothing;
#   and the token is in no log of either side.
#   tools/replay-e2e.sh GATEWAY_BINARY GAME_BINARY
# Exits 77 (skipped) for a gateway that checks no replays.
set -euo pipefail
gateway=$1
game=$2
"$gateway" --help 2>&1 | grep -q -- "--verifier" || { echo "replay-e2e: this gateway checks no replays"; exit 77; }
e2e_name=replay-e2e
source "$(dirname "$0")/e2e-gateway.sh"

# The verifier named relative to the gateway's folder, as an operator may type it: each check runs in a
# folder of its own, so the gateway must keep the name it was given as a full one.
gateway_bin=$(realpath "$gateway")
in_game_folder() { cd "$(dirname "$game")" && exec "$@"; }
e2e_start_gateway in_game_folder "$gateway_bin" --listen 127.0.0.1:0 --db "sqlite:$work/gateway.sqlite" \
  --verifier "./$(basename "$game")" ${NUBO_VERIFIER_MEMORY:+--verifier-memory "$NUBO_VERIFIER_MEMORY"}
play() {  # play LOG_NAME GAME_ARGS...
  local name=$1; shift
  "$game" --headless --data-dir "$work/data" --gateway "$url" "$@" >"$work/$name.log" 2>&1 \
    || fail "the game run $name failed"
}
waiting() { find "$work/data/replays/outbox" -name '*.nrp' 2>/dev/null | wc -l; }
list() {  # list GAME_ID: the list's rows as "name score" lines
  python3 - "$url" "$1" <<'PY'
import json, sys, urllib.request
with urllib.request.urlopen(sys.argv[1] + "/api/gateway.php?api=SHighScore.get&gameID=" + sys.argv[2] + "&limit=100&page=1") as r:
    for row in json.load(r):
        print(row["hs_username"], row["hs_score"])
PY
}

# 1. The bot wins level 1; starts of the game send what is left until the outbox is empty.
play game1 --autoplay
score=$(sed -n 's/^autoplay: level [0-9]* won with score \([0-9]*\);.*/\1/p' "$work/game1.log")
[ -n "$score" ] && [ "$score" -gt 0 ] || fail "the bot did not win level 1 with a score"
for try in $(seq 10); do
  [ "$(waiting)" -eq 0 ] && break
  play "game-start$try" --frames 300
done
[ "$(waiting)" -eq 0 ] || fail "the replay of the win was never taken: $(ls "$work/data/replays/outbox")"
grep -q " POST SReplay.set NuboNewNormal 200 " "$work/gateway.log" || fail "no replay was posted for the normal list"

# 2. The gateway's check, then its list.
name=""
for _ in $(seq 600); do
  name=$(sed -n "s/.*replay verified: NuboNewNormal \(.*\) $score\$/\1/p" "$work/gateway.log" | head -n 1)
  [ -n "$name" ] && break
  grep -q "replay refused" "$work/gateway.log" && fail "the gateway refused the game's own run"
  sleep 0.1
done
[ -n "$name" ] || fail "the run of score $score was not verified"
list NuboNewNormal | grep -qxF "$name $score" || fail "the normal list does not show $name with $score: $(list NuboNewNormal)"

# 3. Another win of the same level: sent only if it beat the best.
play game2 --autoplay
second=$(sed -n 's/^autoplay: level [0-9]* won with score \([0-9]*\);.*/\1/p' "$work/game2.log")
[ -n "$second" ] || fail "the bot did not win level 1 again"
posts=$(grep -c " POST SReplay.set " "$work/gateway.log")
play game-last --frames 300
if [ "$second" -le "$score" ]; then
  [ "$(grep -c " POST SReplay.set " "$work/gateway.log")" -eq "$posts" ] || fail "a run below the best was sent"
  [ "$(waiting)" -eq 0 ] || fail "a run below the best waits to be sent"
fi

# No token in any log (the gateway hands out 64 hex digits; none may show up outside the record).
python3 - "$work/gateway.sqlite" "$work/gateway.log" "$work"/game*.log <<'PY' || fail "a token is logged"
import hashlib, re, sqlite3, sys
issued = {row[0] for row in sqlite3.connect(sys.argv[1]).execute("SELECT token_hash FROM tokens")}
for path in sys.argv[2:]:
    text = open(path, "rb").read()
    for candidate in set(re.findall(rb"[0-9a-f]{64}", text)):
        if hashlib.blake2b(candidate, digest_size=32).hexdigest() in issued:
            sys.exit("replay-e2e: a token in " + path)
PY

echo "replay-e2e: level 1 won with $score, its replay sent, replayed by the gateway and listed under $name; a second win with $second sent only if better"
