#!/usr/bin/env bash
# A throwaway PostgreSQL 15 cluster for the gateway's tests: made in a folder, reached only through a
# Unix socket inside it, removed at the end.
#   tools/pg-cluster.sh start DIR   initdb and start; writes the connection URL to DIR/url and prints it
#   tools/pg-cluster.sh stop DIR    stop it and remove it and DIR
# PG_CPUS (a core list as taskset takes it, e.g. 11-12): the server and every backend it starts run
# on those cores only (benchmarks keep the database off the cores of what they measure).
# The cluster itself lives in a fresh folder under the system's temporary folder (named in DIR/cluster),
# which the cluster's owner can reach whatever the permissions above DIR.
# The server refuses to run as root, so under root the cluster belongs to a system user made for it
# ("nubo-pg", no login shell, no home). Without the server programs, start says so and writes no URL
# (the tests then skip); tools/install-deps.sh installs them.
set -euo pipefail

cmd=${1:-}
dir=${2:-}
if [ -z "$cmd" ] || [ -z "$dir" ]; then
  echo "usage: tools/pg-cluster.sh start|stop DIR" >&2
  exit 2
fi

bindir=""
for candidate in /usr/lib/postgresql/15/bin "$(pg_config --bindir 2>/dev/null || true)"; do
  if [ -n "$candidate" ] && [ -x "$candidate/initdb" ] && [ -x "$candidate/pg_ctl" ]; then
    bindir=$candidate
    break
  fi
done

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nubo-pg -- "$@"
  else
    "$@"
  fi
}

case $cmd in
  start)
    # A cluster left by an interrupted run goes first.
    if [ -f "$dir/cluster" ]; then bash "$0" stop "$dir"; fi
    rm -rf "$dir"
    if [ -z "$bindir" ]; then
      echo "pg-cluster: PostgreSQL server programs (initdb, pg_ctl) not found; PostgreSQL tests will be skipped"
      exit 0
    fi
    if [ "$(id -u)" -eq 0 ] && ! id nubo-pg >/dev/null 2>&1; then
      useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin nubo-pg
    fi
    mkdir -p "$dir"
    cluster=$(mktemp -d "${TMPDIR:-/tmp}/nubo-pg.XXXXXX")
    echo "$cluster" >"$dir/cluster"
    mkdir -p "$cluster/data" "$cluster/socket"
    if [ "$(id -u)" -eq 0 ]; then chown -R nubo-pg "$cluster"; fi
    as_owner "$bindir/initdb" -D "$cluster/data" -U nubo --auth=trust --encoding=UTF8 --locale=C.UTF-8 \
      --no-sync >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log"; exit 1; }
    # No TCP at all (listen_addresses empty): the socket folder is the only way in.
    # The server inherits this shell's cores: pinned here, just before it starts.
    if [ -n "${PG_CPUS:-}" ]; then taskset -cp "$PG_CPUS" $$ >/dev/null; fi
    as_owner "$bindir/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 60 \
      -o "-c listen_addresses= -c unix_socket_directories=$cluster/socket -c port=5432 -c max_connections=300 -c fsync=on" \
      start >/dev/null || { cat "$cluster/server.log"; exit 1; }
    url="postgresql://nubo@/postgres?host=$cluster/socket&port=5432"
    echo "$url" >"$dir/url"
    echo "$url"
    ;;
  stop)
    cluster=$(cat "$dir/cluster" 2>/dev/null || true)
    if [ -n "$cluster" ] && [ -n "$bindir" ] && [ -f "$cluster/data/postmaster.pid" ]; then
      as_owner "$bindir/pg_ctl" -D "$cluster/data" -m fast -w stop >/dev/null || true
    fi
    case $cluster in
      */nubo-pg.*) rm -rf "$cluster" ;;
    esac
    rm -rf "$dir"
    ;;
  *)
    echo "usage: tools/pg-cluster.sh start|stop DIR" >&2
    exit 2
    ;;
esac
