#!/usr/bin/env bash
# Builds the browser build: the wasm32 libraries (tools/web-libs.sh, cached outside the checkout), then
# the game with emscripten into build/web, whose site/ folder nubo-gateway --web serves. Prints the
# site folder on its last line.
#   bash tools/build-web.sh [BUILD_DIR]      (default build/web)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/web}
jobs=${NUBO_WEB_JOBS:-6}

prefix=$(bash tools/web-libs.sh | tail -n1)
# Emscripten's JavaScript tools need Debian's node modules (see tools/web-libs.sh).
if [ -d /usr/share/nodejs ]; then export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"; fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUBO_WEB_PREFIX="$prefix" >&2
fi
cmake --build "$build" -j "$jobs" >&2
echo "$build/site"
