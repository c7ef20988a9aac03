#!/usr/bin/env bash
# Two nubo-gateway processes on one throwaway PostgreSQL cluster behind a real nginx that uses our
# deploy/nginx/nubo-gateway-proxy.conf: reads and pushes through it, per-client limits for two client
# addresses (the loopback aliases 127.0.0.2 and 127.0.0.3), their addresses in the access logs and a
# client's own X-Forwarded-For never believed, and a best pushed through the front on both processes'
# lists. Everything it starts it stops, by pid, and removes.
#   tests/gateway/front/nginx-front.sh GATEWAY_BINARY CONTENT_DIR
# Exit 0 passed, 1 failed, 77 skipped (no nginx or no PostgreSQL server programs).
set -euo pipefail

gateway_bin=$1
content=$2
root=$(cd "$(dirname "$0")/../../.." && pwd)
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)
if [ ! -x "$nginx_bin" ]; then
  echo "nginx-front: no nginx (tools/install-deps.sh installs nginx-light); skipped"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/nubo-nginx.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  bash "$root/tools/pg-cluster.sh" stop "$work/pg" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*"
  for f in "$work"/*.log; do echo "--- $f"; tail -n 20 "$f"; done
  exit 1
}
ok() { echo "ok: $*"; }

bash "$root/tools/pg-cluster.sh" start "$work/pg" >"$work/pg-start.log"
if [ ! -f "$work/pg/url" ]; then
  echo "nginx-front: no PostgreSQL server programs; skipped"
  exit 77
fi
url=$(cat "$work/pg/url")

# A gateway in the background; its port from its "listening on" line, in $started_port. Called
# directly, never in $(...): a subshell would keep the pid from the cleanup's list.
start_gateway() {
  local name=$1
  mkfifo "$work/$name.out"
  "$gateway_bin" --db "$url" --content "$content" --listen 127.0.0.1:0 --threads 2 \
    --trusted-proxy 127.0.0.1/32 --rate-limit 2 --accounts-per-hour 1000 \
    >"$work/$name.out" 2>"$work/$name.log" &
  pids+=($!)
  local line
  read -r line <"$work/$name.out" || fail "$name did not start"
  case $line in
    "listening on http://127.0.0.1:"*) started_port=${line##*:} ;;
    *) fail "$name: $line" ;;
  esac
}
start_gateway gateway-a
port_a=$started_port
start_gateway gateway-b
port_b=$started_port

# nginx cannot take port 0: a free port, asked of the kernel.
front_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$work/nginx/logs"
user_line=""
if [ "$(id -u)" -eq 0 ]; then user_line="user nobody nogroup;"; fi
cat >"$work/nginx/nginx.conf" <<CONF
$user_line
worker_processes 2;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx.log warn;
events { worker_connections 256; }
http {
    access_log off;
    client_body_temp_path $work/nginx/body;
    proxy_temp_path $work/nginx/proxy;
    fastcgi_temp_path $work/nginx/fastcgi;
    uwsgi_temp_path $work/nginx/uwsgi;
    scgi_temp_path $work/nginx/scgi;
    upstream nubo_gateway {
        least_conn;  # as deploy/nginx/nubo-gateway.conf
        server 127.0.0.1:$port_a;
        server 127.0.0.1:$port_b;
        keepalive 16;
    }
    server {
        listen 127.0.0.1:$front_port;
        location / {
            include $root/deploy/nginx/nubo-gateway-proxy.conf;
        }
    }
}
CONF
"$nginx_bin" -t -p "$work/nginx" -c "$work/nginx/nginx.conf" >"$work/nginx-check.log" 2>&1 ||
  fail "nginx refused the configuration"
"$nginx_bin" -p "$work/nginx" -c "$work/nginx/nginx.conf" &
pids+=($!)
front="http://127.0.0.1:$front_port"
# until CONDITION...: polls the real servers until it holds (false after 30 s of not holding).
until_true() {
  local deadline=$((SECONDS + 30))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05  # polling the real servers
  done
}
front_answers() { curl -sf -o /dev/null --interface 127.0.0.6 "$front/healthz"; }
until_true front_answers || fail "nginx did not answer on port $front_port"

# status [curl options...] URL: the HTTP status only.
status() { curl -s -o /dev/null -w '%{http_code}' "$@"; }
api="/api/gateway.php?api="

# Each gateway lets a client address spend a burst of 4 requests at once (--rate-limit 2), and nginx
# may hand all of a client's requests to the same one: so each step below that must be served comes
# from an address that has sent no more than 4 in all, and none waits for the limit to refill.

# Reads through the front, from a client at 127.0.0.2.
for target in "${api}SDailyReward.getCurrentTimeInSeconds" "${api}SHighScore.get&gameID=NuboNewNormal&limit=10&page=1" \
  "/" "/lenvay/Quangcao/hd/promo_cloud_hop.png"; do
  [ "$(status --interface 127.0.0.2 "$front$target")" = 200 ] || fail "read $target through the front"
done
ok "reads through the front"

# A push through the front, from a client at 127.0.0.7: an account, then a best with its token.
account=$(curl -s --interface 127.0.0.7 "$front${api}SUser.getrandom")
name=$(echo "$account" | python3 -c 'import json,sys; print(json.load(sys.stdin)["user_name"])')
token=$(echo "$account" | python3 -c 'import json,sys; print(json.load(sys.stdin)["user_token"])')
pushed=$(curl -s --interface 127.0.0.7 "$front${api}SHighScore.set&gameID=NuboNewEndless&username=$name&time=1366338649&score=4321&user_token=$token")
[ "$pushed" = '{"status":1}' ] || fail "push through the front: $pushed"
ok "a push through the front"

# The best on both processes' lists (each asked directly, from an address of its own): at once on the
# one that took the push, and on the other once its marks poller has read the shared marks.
lists_best() {  # PORT FROM
  curl -s --interface "$2" "http://127.0.0.1:$1${api}SHighScore.get&gameID=NuboNewEndless&limit=10&page=1" |
    grep -q "\"$name\""
}
# Which gateway took the push, from its access line (written once the reply is out).
took=""
push_logged() {
  local g
  for g in a b; do
    if grep -q " 127.0.0.7 GET SHighScore.set" "$work/gateway-$g.log"; then took=$g; return 0; fi
  done
  return 1
}
until_true push_logged || fail "no access line for the push on either gateway"
if [ "$took" = a ]; then own=$port_a other=$port_b; else own=$port_b other=$port_a; fi
lists_best "$own" 127.0.0.4 || fail "the best is not at once on the list of gateway-$took, which took it"
until_true lists_best "$other" 127.0.0.5 || fail "the best never showed on the list of the other gateway"
ok "the best shows at once on gateway-$took, which took it, and on the other after its marks poll"

# Limits per client: 127.0.0.2 floods and is refused; 127.0.0.3 right after is not. The 30 requests go
# out together; whatever the machine's pace, the two gateways may let through no more than their
# bursts (2 x 4) plus what refills while the flood lasts (2 x 2 a second). A flood so slow that this
# bound would allow all 30 says nothing, and is sent again.
flood=()
for _ in $(seq 1 30); do flood+=(-o /dev/null "$front${api}SDailyReward.getCurrentTimeInSeconds"); done
for attempt in 1 2 3; do
  begun=$(date +%s.%N)
  codes=$(curl -s --no-progress-meter --parallel --parallel-immediate --parallel-max 30 --interface 127.0.0.2 -w '%{http_code}\n' "${flood[@]}")
  took_s=$(python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.2f}')" "$begun" "$(date +%s.%N)")
  bound=$(python3 -c "import math, sys; print(math.floor(8 + 4 * float(sys.argv[1])))" "$took_s")
  [ "$bound" -lt 30 ] && break
done
served=$(grep -c '^200$' <<<"$codes" || true)
refused=$(grep -c '^429$' <<<"$codes" || true)
[ $((served + refused)) -eq 30 ] || fail "a flood of 30 got other answers than 200 and 429: $(sort <<<"$codes" | uniq -c)"
[ "$bound" -lt 30 ] || fail "three floods of 30 each took so long ($took_s s) that the limit allows them all"
[ "$served" -le "$bound" ] ||
  fail "127.0.0.2 sent 30 requests within $took_s s and $served were served (the limits allow $bound)"
for _ in 1 2; do
  [ "$(status --interface 127.0.0.3 "$front${api}SDailyReward.getCurrentTimeInSeconds")" = 200 ] ||
    fail "127.0.0.3 was refused for 127.0.0.2's requests"
done
ok "per-client limits: 127.0.0.2 refused $refused of 30 sent within $took_s s, 127.0.0.3 served"

# A client's own X-Forwarded-For is not believed, through the front or straight at a gateway (from
# 127.0.0.8, which has sent nothing yet).
curl -s -o /dev/null --interface 127.0.0.8 -H "X-Forwarded-For: 198.51.100.7" \
  "$front${api}SAds.get&app_name=NuboConnect_android"
curl -s -o /dev/null --interface 127.0.0.8 -H "X-Forwarded-For: 198.51.100.8" \
  "http://127.0.0.1:$port_a${api}SAds.get&app_name=NuboConnect_android"
# The access lines of every client are waited for (each is written once its reply is out).
all_logged() {
  logs=$(cat "$work/gateway-a.log" "$work/gateway-b.log")
  grep -q " 127.0.0.2 GET " <<<"$logs" && grep -q " 127.0.0.3 GET " <<<"$logs" &&
    [ "$(grep -c " 127.0.0.8 GET SAds.get" <<<"$logs")" -eq 2 ]
}
until_true all_logged || fail "no access lines with the clients 127.0.0.2, 127.0.0.3 and twice 127.0.0.8"
if grep -q "198.51.100" <<<"$logs"; then fail "a client's own X-Forwarded-For was believed"; fi
if grep -q " 127.0.0.1 GET " <<<"$logs"; then fail "a request through the front was logged as the front's address"; fi
ok "the access logs name the clients, never an address a client made up"
echo "nginx-front: passed"
