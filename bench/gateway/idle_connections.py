#!/usr/bin/env python3
"""Holds COUNT idle connections open to a gateway and prints its resident memory before and with them.

    idle_connections.py HOST PORT PID COUNT

The connections send nothing: each is what a client between two requests costs the server. The
gateway's own count of open connections (its metrics page) says when it has taken them all."""
import re
import socket
import sys
import time
import urllib.request


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise SystemExit("no VmRSS for process %d" % pid)


def open_connections(host, port):
    with urllib.request.urlopen("http://%s:%d/metrics" % (host, port), timeout=5) as reply:
        page = reply.read().decode()
    found = re.search(r"^nubo_gateway_open_connections(?:\{\})? (\d+)", page, re.M)
    return int(found.group(1)) if found else -1


def main():
    host, port, pid, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    before = rss_kib(pid)
    held = []
    for _ in range(count):
        held.append(socket.create_connection((host, port)))
    deadline = time.monotonic() + 20
    seen = open_connections(host, port)
    while seen < count and time.monotonic() < deadline:
        time.sleep(0.1)  # polling the real server until it has accepted them all
        seen = open_connections(host, port)
    with_them = rss_kib(pid)
    print("%-34s %d held (%d open at the gateway): RSS %.1f MB, before %.1f MB, %.1f KiB each" %
          ("idle connections", count, seen, with_them / 1024, before / 1024,
           (with_them - before) / max(count, 1)))
    for s in held:
        s.close()


if __name__ == "__main__":
    main()
