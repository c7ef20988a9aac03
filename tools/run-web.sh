#!/usr/bin/env bash
# Builds the game for the browser and serves it with nubo-gateway on 127.0.0.1, which also answers the
# game's online requests (same origin). Prints the address to open; Ctrl+C stops the server.
# The gateway's SQLite file is build/web/gateway.sqlite.
#   bash tools/run-web.sh [PORT]      (default 8330; 0 picks a free port)
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8330}

bash tools/install-deps.sh
site=$(bash tools/build-web.sh build/web | tail -n1)
cmake -S . -B build/game -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUBO_BUILD_TESTS=OFF -DNUBO_BUILD_BENCH=OFF >/dev/null
cmake --build build/game -j "$(nproc)" --target nubo-gateway >/dev/null
echo "run-web: serving $site"
echo "run-web: open the address below in a browser"
exec ./build/game/gateway/nubo-gateway --listen "127.0.0.1:$port" --web "$site" --db "sqlite:$PWD/build/web/gateway.sqlite"
