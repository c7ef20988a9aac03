#!/usr/bin/env bash
# Measures nubo-gateway on loopback with wrk, bounded in time (about eight minutes), SQLite store:
#   the disk's rate of syncs in the database's folder (a write+fdatasync loop, pg_test_fsync),
#   /healthz (the HTTP stack's floor), SHighScore.get of the top 100 among 100,000 scores,
#   SHighScore.set with every push a new best (durable before its reply), the list read at
#   1,000 and 5,000 concurrent connections (errors, timeouts, p99), the last page of the 100,000
#   against page 1, 10,000 idle connections held open (the gateway's resident memory), nginx serving
#   a static file as the HTTP floor for /healthz, and cpp-httplib's /healthz for comparison.
#   Then, with a throwaway PostgreSQL (tools/pg-cluster.sh) and nginx installed, in rounds: one
#   gateway's pushes against pgbench running the gateway's own push statement for one push
#   (bench/gateway/push.pgbench) with the same clients, its top-100 reads while pushes run against
#   reads alone, two gateways behind a real nginx using deploy/nginx/ against one behind the same
#   set-up, for pushes and for reads, two gateways straight (a wrk at each, half the connections
#   each) against one, pushes and reads through the front again at 400 connections, and pushes at
#   800 (where each of two gateways also has clients enough to keep its core busy). Every part runs on
#   cores of its own (see Placement below, printed first), and under each PostgreSQL run the script
#   prints how busy each part's cores were, which names the part that bounds the figure. A read run
#   that follows a pause of its gateway comes after two seconds of unmeasured reads (see warm below).
#   Measured 2026-12-26 on all 15 cores once nothing else ran (BENCH_CPUS=0-14 BENCH_SPLIT="3 6 4
#   1" RUNS=3 SECONDS_PER_RUN=8: wrk and pgbench 0-2, nginx 3-8, PostgreSQL 9-12, the gateways 13
#   and 14, one thread and 16 connections each), RelWithDebInfo: pushes / pgbench 2.38-3.58; reads
#   while pushing / reads alone 0.36-0.48 (0.44-0.65 in the run before); through nginx
#   (least_conn), two gateways / one for reads 2.22-2.59 at c=100 and 1.82-2.80 at c=400, for
#   pushes 0.93-1.44 at c=100 (no part saturated: a push waits on the database's commit), 1.67-1.82
#   at c=400 and 1.47-1.96 at c=800; the last page / page 1 0.92-0.98 (SQLite) and 0.80-1.01
#   (PostgreSQL); /healthz / nginx 1.27-1.38; the top 100 at 5,000 connections 0.92-1.22 of nginx,
#   p99 23-31 ms, no errors; 10,000 idle connections 41.0 MB. More in docs/gateway.md, Benchmark.
#   bench/gateway.sh [BUILD_DIR]       (default build; builds nubo-gateway and gateway_httplib_floor)
# Environment: SECONDS_PER_RUN (default 10), RUNS (rounds of each side-by-side ratio, default 3),
# THREADS (gateway threads, default: one per core of its set, at most 16), BENCH_CPUS and BENCH_SPLIT
# (below), DB_CONNECTIONS (each PostgreSQL gateway's --db-connections, default 16 as the gateway's own), BENCH_DIR (where the
# database goes; default a temporary folder, removed at the end), CONNECTIONS_ONLY (set: only the
# connection figures, 10,000 idle ones and the top-100 read at 5,000 against nginx, then stop), PG_ONLY
# (set: only the PostgreSQL part).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
secs=${SECONDS_PER_RUN:-10}
runs=${RUNS:-3}
only_connections=${CONNECTIONS_ONLY:-}
only_pg=${PG_ONLY:-}

# Placement: every part on cores of its own, so that a ratio measures the gateway and not the
# scheduler. BENCH_CPUS (a core list as taskset takes it; default the cores this script may run on) is
# split into sets for wrk (and pgbench), nginx, PostgreSQL and each of two gateways, in that order;
# BENCH_SPLIT ("WRK NGINX PG GATEWAY", core counts) sets the sizes, by default about 2:1:2:1:1 of
# them. Each gateway gets the same number of cores in the one- and two-gateway rounds, so that the
# second brings its own. The SQLite part has no database server and no front: wrk runs there on
# wrk's and nginx's sets, and the server measured (gateway, nginx's floor, cpp-httplib) on the rest.
# Under 5 cores everything shares them all.
expand_cpus() {
  local part from to
  local -a parts
  IFS=, read -ra parts <<<"$1"
  for part in "${parts[@]}"; do
    if [[ $part == *-* ]]; then from=${part%-*}; to=${part#*-}; seq "$from" "$to"; else echo "$part"; fi
  done
}
join_cpus() { local IFS=,; echo "$*"; }
mapfile -t all_cpus < <(expand_cpus "${BENCH_CPUS:-$(taskset -cp $$ | sed 's/.*: *//')}")
cores=${#all_cpus[@]}
if [ "$cores" -ge 5 ]; then
  gw_n=$(( cores / 7 > 1 ? cores / 7 : 1 ))
  rest=$(( cores - 2 * gw_n ))
  pg_n=$(( rest * 2 / 5 > 1 ? rest * 2 / 5 : 1 ))
  nginx_n=$(( rest / 5 > 1 ? rest / 5 : 1 ))
  wrk_n=$(( rest - pg_n - nginx_n ))
  if [ -n "${BENCH_SPLIT:-}" ]; then read -r wrk_n nginx_n pg_n gw_n <<<"$BENCH_SPLIT"; fi
  if [ $(( wrk_n + nginx_n + pg_n + 2 * gw_n )) -gt "$cores" ]; then echo "bench: BENCH_SPLIT takes more than $cores cores"; exit 1; fi
  slice() { join_cpus "${all_cpus[@]:$1:$2}"; }
  wrk_cpus=$(slice 0 "$wrk_n")
  nginx_cpus=$(slice "$wrk_n" "$nginx_n")
  pg_cpus=$(slice $(( wrk_n + nginx_n )) "$pg_n")
  gw1_cpus=$(slice $(( wrk_n + nginx_n + pg_n )) "$gw_n")
  gw2_cpus=$(slice $(( wrk_n + nginx_n + pg_n + gw_n )) "$gw_n")
  load_n=$(( wrk_n + nginx_n ))
  load_cpus=$(slice 0 "$load_n")
  server_cpus=$(slice "$load_n" $(( cores - load_n )))
else
  wrk_n=$cores nginx_n=$cores pg_n=$cores gw_n=$cores
  wrk_cpus=$(join_cpus "${all_cpus[@]}")
  nginx_cpus=$wrk_cpus pg_cpus=$wrk_cpus gw1_cpus=$wrk_cpus gw2_cpus=$wrk_cpus server_cpus=$wrk_cpus
  load_n=$cores load_cpus=$wrk_cpus
fi
server_n=$(expand_cpus "$server_cpus" | wc -l)
threads=${THREADS:-$(( server_n < 16 ? server_n : 16 ))}
# wrk's cores and threads for the runs now (the SQLite part's, then the PostgreSQL part's).
wrk_on=$load_cpus
wrk_threads=$(( load_n < 8 ? load_n : 8 ))

command -v wrk >/dev/null || { echo "bench: wrk is not installed (tools/install-deps.sh)"; exit 1; }
cmake --build "$build" --target nubo-gateway gateway_httplib_floor >/dev/null
# Room for 10,000 idle connections on both ends, and wrk's 5,000.
ulimit -n 65536 2>/dev/null || ulimit -n "$(ulimit -Hn)"
if [ "$(ulimit -n)" -lt 12000 ]; then echo "bench: ulimit -n $(ulimit -n) is too low for 10,000 connections"; exit 1; fi
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)

work=${BENCH_DIR:-$(mktemp -d)}
mkdir -p "$work"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  if [ -f "$work/pg/cluster" ]; then bash tools/pg-cluster.sh stop "$work/pg" >/dev/null 2>&1 || true; fi
  if [ -z "${BENCH_DIR:-}" ]; then rm -rf "$work"; fi
}
trap cleanup EXIT

# start_server OUT_VAR COMMAND...: runs it in the background and waits for its "listening on" line.
start_server() {
  local var=$1; shift
  local out="$work/listen.$RANDOM"
  "$@" >"$out" 2>"$work/server.log" &
  pids+=($!)
  for _ in $(seq 100); do
    if grep -q "listening on" "$out" 2>/dev/null; then break; fi
    sleep 0.1
  done
  printf -v "$var" '%s' "$(sed -n 's/^listening on //p' "$out")"
  [ -n "${!var}" ] || { echo "bench: server did not start"; cat "$work/server.log"; exit 1; }
}

# How busy each part's cores were during a run (the busy and all jiffies of every core, /proc/stat),
# so that a figure says which part bounds it: printed under each run once `busy_sets` is set (the
# PostgreSQL part), as NAME=CORES pairs.
busy_sets=""
cpu_jiffies() { awk '/^cpu[0-9]/ {print substr($1, 4), $2 + $3 + $4 + $7 + $8, $2 + $3 + $4 + $5 + $6 + $7 + $8}' /proc/stat; }
busy_line() {
  local before=$1 pair line="   cores busy:"
  for pair in $busy_sets; do
    line+=$(awk -v name="${pair%%=*}" -v set="$(expand_cpus "${pair#*=}" | tr '\n' ' ')" '
      BEGIN { n = split(set, c, " "); for (i = 1; i <= n; i++) want[c[i]] = 1 }
      NR == FNR { b[$1] = $2; t[$1] = $3; next }
      ($1 in want) && $3 > t[$1] { busy += ($2 - b[$1]) / ($3 - t[$1]) }
      END { printf " %s %.2f of %d,", name, busy, n }' "$before" <(cpu_jiffies))
  done
  echo "${line%,}"
}

# run_wrk NAME CONNECTIONS URL [LUA]: prints one result line.
run_wrk() {
  local name=$1 conns=$2 url=$3 lua=${4:-}
  local t=$(( conns < wrk_threads ? conns : wrk_threads ))
  local out before="$work/cpu.$BASHPID"
  if [ -n "$busy_sets" ]; then cpu_jiffies >"$before"; fi
  out=$(taskset -c "$wrk_on" wrk -t"$t" -c"$conns" -d"${secs}s" --timeout 5s --latency ${lua:+-s "$lua"} "$url")
  local rps p99 errors non2xx
  rps=$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  errors=$(awk '/Socket errors:/ {sub(/^ *Socket errors: */, ""); print}' <<<"$out")
  non2xx=$(awk '/Non-2xx/ {print $NF}' <<<"$out")
  printf '%-34s c=%-5s %10s req/s  p99 %-9s errors: %s  non-2xx: %s\n' "$name" "$conns" "$rps" "$p99" \
    "${errors:-none}" "${non2xx:-0}"
  if [ -n "$busy_sets" ]; then busy_line "$before"; fi
  last_rps=$rps
}

# run_pair NAME CONNECTIONS URL_A URL_B [LUA]: two wrk at once, half the connections each, one at
# each URL; prints both and their sum, and sets last_rps to the sum.
run_pair() {
  local name=$1 conns=$(( $2 / 2 )) lua=${5:-} a
  # The first's threads numbered after the second's (wrk runs at most 8), so their pushes differ.
  (export SET_FIRST_ID=8; run_wrk "$name (first)" "$conns" "$3" "$lua") >"$work/pair.txt" &
  local first=$!
  run_wrk "$name (second)" "$conns" "$4" "$lua"
  a=$last_rps
  wait "$first"
  cat "$work/pair.txt"
  last_rps=$(awk -v a="$a" '/req\/s/ {sub(/.* c=[0-9]+ +/, ""); print a + $1; exit}' "$work/pair.txt")
  printf '%-34s c=%-5s %10s req/s\n' "$name, both" "$2" "$last_rps"
}

# warm URL: an unmeasured run of a second or two at what the next run reads. A read run that follows
# a pause of its gateway (pgbench's run, the other front's) often came out slower than the same run
# again at once, by up to a third on this VM, which biased the ratios against whichever side came
# first after the pause.
warm() {
  taskset -c "$wrk_on" wrk -t"$wrk_threads" -c100 -d2s --timeout 5s "$1" >/dev/null 2>&1 || true
}

# ratio NAME A B: prints A/B.
ratio() {
  awk -v a="$2" -v b="$3" -v n="$1" 'BEGIN {printf "%-34s %.2f\n", n, (b > 0 ? a / b : 0)}'
}

# start_nginx OUT_VAR NAME CPUS HTTP_BLOCK: an nginx of its own under $work/NAME on a free port
# (nginx cannot take port 0: one asked of the kernel), in the foreground (daemon off) so its pid is the
# one to stop, on the cores CPUS with a worker for each; HTTP_BLOCK is the inside of its http {} with
# @PORT@ for the port. Sets OUT_VAR to its URL.
start_nginx() {
  local var=$1 name=$2 cpus=$3 block=$4 port dir="$work/$2" workers
  workers=$(expand_cpus "$cpus" | wc -l)
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  mkdir -p "$dir/logs"
  local user_line=""
  if [ "$(id -u)" -eq 0 ]; then user_line="user nobody nogroup;"; fi
  cat >"$dir/nginx.conf" <<CONF
$user_line
worker_processes $workers;
worker_rlimit_nofile 65536;
daemon off;
pid $dir/nginx.pid;
error_log $dir/error.log warn;
events { worker_connections 8192; }
http {
    access_log off;
    client_body_temp_path $dir/body;
    proxy_temp_path $dir/proxy;
    fastcgi_temp_path $dir/fastcgi;
    uwsgi_temp_path $dir/uwsgi;
    scgi_temp_path $dir/scgi;
${block//@PORT@/$port}
}
CONF
  "$nginx_bin" -t -p "$dir" -c "$dir/nginx.conf" >"$dir/check.log" 2>&1 ||
    { echo "bench: nginx refused the configuration"; cat "$dir/check.log"; exit 1; }
  taskset -c "$cpus" "$nginx_bin" -p "$dir" -c "$dir/nginx.conf" &
  pids+=($!)
  printf -v "$var" '%s' "http://127.0.0.1:$port"
  for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$port/" && break
    sleep 0.1  # polling nginx until it listens
  done
}

# side_by_side NAME CONNECTIONS A_NAME A_URL B_NAME B_URL: $runs rounds of A then B, each round's A/B.
side_by_side() {
  local name=$1 conns=$2 a
  for round in $(seq "$runs"); do
    run_wrk "$3" "$conns" "$4"
    a=$last_rps
    run_wrk "$5" "$conns" "$6"
    ratio "$name, round $round" "$a" "$last_rps"
  done
}

# compare NAME URL_PATH [LUA]: one run straight at a gateway, one through the front, and their ratio.
compare() {
  local name=$1 path=$2 lua=${3:-} direct
  run_wrk "direct $name" 100 "$base$path" "$lua"
  direct=$last_rps
  export SET_BASE=400000000
  run_wrk "front  $name" 100 "$front$path" "$lua"
  ratio "front/direct $name" "$last_rps" "$direct"
}

echo "=== nubo-gateway benchmark: $cores cores (${BENCH_CPUS:-$(taskset -cp $$ | sed 's/.*: *//')}), ${secs}s a run"
echo "placement, SQLite part: wrk on $load_cpus ($wrk_threads threads); gateway ($threads threads), nginx floor and cpp-httplib on $server_cpus"
echo "placement, PostgreSQL part: wrk and pgbench on $wrk_cpus; nginx front on $nginx_cpus; PostgreSQL on $pg_cpus;" \
  "first gateway on $gw1_cpus, second on $gw2_cpus"
# The disk's floor for durable commits, in the database's folder: a write+fdatasync loop, and
# PostgreSQL's own pg_test_fsync (one 8 kB write and its sync, by each method) when installed.
if [ -z "$only_connections$only_pg" ]; then
echo "write+fdatasync loop (4 KiB):           $(python3 bench/gateway/sync_rate.py "$work" 3) per second"
pg_test_fsync=$(ls /usr/lib/postgresql/*/bin/pg_test_fsync 2>/dev/null | tail -n 1 || true)
fi
if [ -z "$only_connections$only_pg" ] && [ -n "$pg_test_fsync" ]; then
  "$pg_test_fsync" -s 2 -f "$work/pg_test_fsync.probe" 2>&1 |
    awk '/one 8kB write/ {on = 1} /two 8kB writes/ {on = 0} on && /ops\/sec/ {printf "pg_test_fsync %-25s %s ops/s\n", $1, $2}'
  rm -f "$work/pg_test_fsync.probe"
fi

cat >"$work/set.lua" <<'LUA'
-- Every push a new best: scores above every seeded one, rising, spread over the seeded names.
local counter = 0
-- The thread's number: a global, which setup's thread:set reaches (a local here stays 0 in every
-- thread, and all of them pushed the same names and scores at once). SET_FIRST_ID: one wrk of a
-- pair numbers its threads after the other's.
id = 0
function setup(thread) id = id + 1; thread:set("id", id + tonumber(os.getenv("SET_FIRST_ID") or "0")) end
-- SET_BASE: a later run's pushes above an earlier run's (next_base steps it by 10,000,000), so they
-- are new bests too.
-- Each thread its own stretch of names (6,250 apart, room for 16 threads), so no two push the same
-- row at once; the scores rise alike in every thread.
function init() counter = tonumber(os.getenv("SET_BASE") or "0") end
function request()
  counter = counter + 1
  local seed = (counter + id * 6250) % 100000 + 1
  return wrk.format("GET", "/api/gateway.php?api=SHighScore.set&gameID=NuboNewNormal&username=Seed" ..
    seed .. "&time=1366338649&score=" .. (2000000 + counter % 900000000) .. "&user_token=tok" .. seed)
end
LUA

if [ -z "$only_pg" ]; then
db="$work/bench.sqlite"
gw=(./"$build"/gateway/nubo-gateway --db "sqlite:$db" --threads "$threads" --rate-limit 0
    --accounts-per-hour 1000000 --no-access-log --listen 127.0.0.1:0)
start_server base taskset -c "$server_cpus" "${gw[@]}"
kill "${pids[-1]}"; wait "${pids[-1]}" || true; unset 'pids[-1]'
# 100,000 accounts with scores spread over 0..1,000,002 (a fixed formula, so every run lists the same).
python3 - "$db" <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute("BEGIN")
import hashlib
c.executemany("INSERT INTO accounts(name, password_hash, token_hash, created_at) VALUES(?, '', '', 0)",
              (("Seed%d" % i,) for i in range(1, 100001)))
# Token "tokN" for SeedN, kept as the gateway keeps one: its unkeyed 32-byte BLAKE2b digest in hex.
c.executemany("INSERT INTO tokens(name, token_hash, issued_at) VALUES(?, ?, 0)",
              (("Seed%d" % i, hashlib.blake2b(b"tok%d" % i, digest_size=32).hexdigest()) for i in range(1, 100001)))
c.executemany("INSERT INTO scores(game_id, name, score, reached) VALUES('NuboNewNormal', ?, ?, ?)",
              (("Seed%d" % i, (i * 7919) % 1000003, i) for i in range(1, 100001)))
c.commit()
PY
start_server base taskset -c "$server_cpus" "${gw[@]}"

top="$base/api/gateway.php?api=SHighScore.get&gameID=NuboNewNormal&limit=100&page=1"
last="$base/api/gateway.php?api=SHighScore.get&gameID=NuboNewNormal&limit=100&page=1000"
gw_pid=${pids[-1]}

# The HTTP floor: nginx serving a small static file, with as many workers as the gateway has threads,
# running beside the gateway so that each round measures both under the same load.
static=""
if [ -x "$nginx_bin" ]; then
  mkdir -p "$work/static"
  printf ok >"$work/static/healthz"
  curl -s -o "$work/static/top100.json" "$top"  # the same bytes as the gateway's reply
  # Its workers run as nobody when we are root: the files must be theirs to read (the database files
  # beside them stay the owner's only).
  chmod a+x "$work"; chmod a+rx "$work/static"; chmod a+r "$work/static/healthz" "$work/static/top100.json"
  start_nginx static static "$server_cpus" "    server { listen 127.0.0.1:@PORT@; root $work/static; }"
fi

# Idle connections first, while the gateway has served little: what each one costs.
taskset -c "$wrk_on" python3 bench/gateway/idle_connections.py 127.0.0.1 "${base##*:}" "$gw_pid" 10000
if [ -z "$only_connections" ]; then
# The first page past the cached rows reads the list whole (then it is held); timed on its own.
echo "first read of the last page (reads the 100,000 rows): $(curl -s -o /dev/null -w '%{time_total}' "$last") s"
side_by_side "last page / page 1 (100,000 rows)" 100 "nubo-gateway SHighScore.get last page" "$last" \
  "nubo-gateway SHighScore.get top 100" "$top"
fi
if [ -n "$static" ]; then
  if [ -z "$only_connections" ]; then
  side_by_side "/healthz / nginx static file" 100 "nubo-gateway /healthz" "$base/healthz" \
    "nginx static file" "$static/healthz"
  fi
  side_by_side "top 100 / nginx, same bytes" 5000 "nubo-gateway SHighScore.get top 100" "$top" \
    "nginx static file of its reply" "$static/top100.json"
  if [ -n "$only_connections" ]; then exit 0; fi
else
  run_wrk "nubo-gateway /healthz" 100 "$base/healthz"
  run_wrk "nubo-gateway SHighScore.get top 100" 5000 "$top"
fi
run_wrk "nubo-gateway SHighScore.set" 100 "$base/" "$work/set.lua"
run_wrk "nubo-gateway SHighScore.get top 100" 1000 "$top"
run_wrk "nubo-gateway /healthz" 1000 "$base/healthz"
for p in "$gw_pid" ${static:+"${pids[-1]}"}; do kill "$p"; wait "$p" || true; done
pids=()

start_server floor taskset -c "$server_cpus" ./"$build"/bench/gateway_httplib_floor "$threads"
run_wrk "cpp-httplib /healthz ($threads workers)" 100 "$floor/healthz"
run_wrk "cpp-httplib /healthz ($threads workers)" 1000 "$floor/healthz"
kill "${pids[-1]}"; wait "${pids[-1]}" || true; pids=()
fi

# Through the nginx front: two gateways on one throwaway PostgreSQL, the same seed as above.
if [ ! -x "$nginx_bin" ]; then echo "bench: no nginx, no figures through the front"; exit 0; fi
PG_CPUS=$pg_cpus timeout 120 bash tools/pg-cluster.sh start "$work/pg" >/dev/null
if [ ! -f "$work/pg/url" ]; then echo "bench: no PostgreSQL, no figures through the front"; exit 0; fi
pg_url=$(cat "$work/pg/url")
pg_threads=${THREADS:-$gw_n}
wrk_on=$wrk_cpus
wrk_threads=$(( wrk_n < 8 ? wrk_n : 8 ))
if [ "$cores" -ge 5 ]; then
  busy_sets="wrk=$wrk_cpus nginx=$nginx_cpus PostgreSQL=$pg_cpus gateway1=$gw1_cpus gateway2=$gw2_cpus"
fi
pg_connections=${DB_CONNECTIONS:-16}
pg_gw=(./"$build"/gateway/nubo-gateway --db "$pg_url" --threads "$pg_threads" --db-connections "$pg_connections"
       --rate-limit 0 --accounts-per-hour 1000000 --no-access-log --trusted-proxy 127.0.0.1/32
       --listen 127.0.0.1:0)
start_server base taskset -c "$gw1_cpus" "${pg_gw[@]}"  # makes the schema; the seed goes in while no gateway holds a list
kill "${pids[-1]}"; wait "${pids[-1]}" || true; unset 'pids[-1]'
python3 - <<'PY' | timeout 120 psql -q -v ON_ERROR_STOP=1 "$pg_url" >/dev/null
import hashlib
print("BEGIN;")
print("COPY accounts(name, password_hash, token_hash, created_at) FROM STDIN;")
for i in range(1, 100001): print("Seed%d\t\t\t0" % i)
print("\\.")
print("COPY tokens(name, token_hash, issued_at) FROM STDIN;")
for i in range(1, 100001): print("Seed%d\t%s\t0" % (i, hashlib.blake2b(b"tok%d" % i, digest_size=32).hexdigest()))
# pgbench's token for every name (bench/gateway/push.pgbench), so its pushes pass the check too.
for i in range(1, 100001): print("Seed%d\t%s\t0" % (i, "f00dfeed" * 8))
print("\\.")
print("COPY scores(game_id, name, score, reached) FROM STDIN;")
for i in range(1, 100001): print("NuboNewNormal\tSeed%d\t%d\t%d" % (i, (i * 7919) % 1000003, i))
# The same again as the list pgbench writes (bench/gateway/push.pgbench), so its index is as big.
for i in range(1, 100001): print("PgbenchFloor\tSeed%d\t%d\t%d" % (i, (i * 7919) % 1000003, i))
print("\\.")
print("SELECT setval('score_reached', 100001);")
print("COMMIT;")
PY
start_server base taskset -c "$gw1_cpus" "${pg_gw[@]}"
start_server other taskset -c "$gw2_cpus" "${pg_gw[@]}"

start_nginx front nginx "$nginx_cpus" "    upstream nubo_gateway {
        least_conn;  # as deploy/nginx/nubo-gateway.conf
        server ${base#http://};
        server ${other#http://};
        keepalive 64;
    }
    server {
        listen 127.0.0.1:@PORT@;
        location / {
            include $PWD/deploy/nginx/nubo-gateway-proxy.conf;
        }
    }"

start_nginx front1 nginx1 "$nginx_cpus" "    upstream nubo_gateway {
        least_conn;  # as deploy/nginx/nubo-gateway.conf
        server ${base#http://};
        keepalive 64;
    }
    server {
        listen 127.0.0.1:@PORT@;
        location / {
            include $PWD/deploy/nginx/nubo-gateway-proxy.conf;
        }
    }"

pgbench_bin=$(ls /usr/lib/postgresql/*/bin/pgbench 2>/dev/null | tail -n 1 || command -v pgbench || true)
pg_top_path="/api/gateway.php?api=SHighScore.get&gameID=NuboNewNormal&limit=100&page=1"
set_base=0
# Every push run's scores above the last run's.
next_base() {
  set_base=$(( set_base + 10000000 ))
  export SET_BASE=$set_base
}
# fronts LABEL RATIO CONNECTIONS PATH [LUA]: the same run through the front of one gateway, then of
# two, and their ratio; pushes (with LUA) each above the last run's bests, reads each after a warm-up.
fronts() {
  local label=$1 name=$2 conns=$3 path=$4 lua=${5:-} one
  front_run "front, one gateway $label" "$conns" "$front1" "$path" "$lua"
  one=$last_rps
  front_run "front, two gateways $label" "$conns" "$front" "$path" "$lua"
  ratio "$name" "$last_rps" "$one"
}
front_run() {
  if [ -n "$5" ]; then next_base; else warm "$3$4"; fi
  run_wrk "$1" "$2" "$3$4" "$5"
}
# pgbench_run: the push transaction at 100 clients, as long as a wrk run; sets last_tps.
pgbench_run() {
  local out
  local before="$work/cpu.$BASHPID"
  if [ -n "$busy_sets" ]; then cpu_jiffies >"$before"; fi
  out=$(taskset -c "$wrk_cpus" "$pgbench_bin" -n -M prepared -c 100 -j "$wrk_threads" -T "$secs" -f bench/gateway/push.pgbench "$pg_url" 2>&1)
  last_tps=$(awk '/^tps = / {printf "%.0f", $3}' <<<"$out")
  printf '%-34s c=%-5s %10s TPS\n' "pgbench, the push transaction" 100 "${last_tps:-?}"
  if [ -n "$busy_sets" ]; then busy_line "$before"; fi
}

echo "=== PostgreSQL: $runs rounds; gateways with --threads $pg_threads --db-connections $pg_connections"
next_base
run_wrk "SHighScore.set (warm-up)" 100 "$base/" "$work/set.lua" >/dev/null
for round in $(seq "$runs"); do
  echo "--- round $round"
  # Pushes of one gateway against the database's own floor: pgbench with the same transaction.
  next_base
  run_wrk "one gateway SHighScore.set" 100 "$base/" "$work/set.lua"
  one_push=$last_rps
  if [ -n "$pgbench_bin" ]; then
    pgbench_run
    ratio "pushes / pgbench" "$one_push" "$last_tps"
  fi
  # Reads of one gateway alone, then while pushes run on it.
  warm "$base$pg_top_path"
  run_wrk "one gateway SHighScore.get top 100" 100 "$base$pg_top_path"
  reads_alone=$last_rps
  next_base
  run_wrk "  pushes beside the reads" 100 "$base/" "$work/set.lua" >"$work/beside.txt" &
  beside=$!
  run_wrk "one gateway top 100 while pushing" 100 "$base$pg_top_path"
  wait "$beside"
  cat "$work/beside.txt"
  ratio "reads while pushing / reads alone" "$last_rps" "$reads_alone"
  # Two gateways behind nginx against one behind the same nginx set-up.
  fronts SHighScore.set "two gateways / one, pushes" 100 / "$work/set.lua"
  fronts "top 100" "two gateways / one, reads" 100 "$pg_top_path"
  # The same straight at the gateways, without the front: what the gateways give where nginx's
  # cores do not bound it.
  run_pair "straight, two gateways top 100" 100 "$base$pg_top_path" "$other$pg_top_path"
  ratio "straight, two / one, reads" "$last_rps" "$reads_alone"
  next_base
  run_pair "straight, two gateways .set" 100 "$base/" "$other/" "$work/set.lua"
  ratio "straight, two / one, pushes" "$last_rps" "$one_push"
  # The same through the front with more clients than one gateway's pushes keep busy: at c=100 a
  # push spends most of its time waiting on the database's commit, so a figure there measures that
  # latency as much as what a second gateway adds.
  fronts .set "two gateways / one, pushes, c=400" 400 / "$work/set.lua"
  # And with enough clients that each of two gateways also has its core kept busy: at c=400 each of
  # the pair has 200, about what a gateway serves in a push's time at its core's pace, so the pair
  # runs at the edge of its cores and the figure there moves with the push's time too.
  fronts .set "two gateways / one, pushes, c=800" 800 / "$work/set.lua"
  # Reads likewise: at c=100 each of two gateways behind the front gets a few requests a wake-up and
  # its core is not full, so the figure there is bound by the requests in flight, not by the gateways.
  fronts "top 100" "two gateways / one, reads, c=400" 400 "$pg_top_path"
done

echo "=== PostgreSQL, two gateways behind nginx against one straight"
compare "/healthz" "/healthz"

echo "=== PostgreSQL, one gateway: the last page of the 100,000 against page 1"
pg_top="$base/api/gateway.php?api=SHighScore.get&gameID=NuboNewNormal&limit=100&page=1"
pg_last="$base/api/gateway.php?api=SHighScore.get&gameID=NuboNewNormal&limit=100&page=1000"
echo "first read of the last page (reads the 100,000 rows): $(curl -s -o /dev/null -w '%{time_total}' "$pg_last") s"
side_by_side "last page / page 1 (100,000 rows)" 100 "SHighScore.get last page" "$pg_last" "SHighScore.get top 100" "$pg_top"
