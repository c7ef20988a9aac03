#!/usr/bin/env bash
# Installs what is needed, builds the game and runs it in a window. Without a display it falls back to
# the headless demo (a bot plays level 1 and screenshots are written), and says so.
# Extra arguments go to the game: tools/run-game.sh --level 5
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build/game -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUBO_BUILD_TESTS=OFF -DNUBO_BUILD_BENCH=OFF >/dev/null
cmake --build build/game -j "$(nproc)" --target nubo-connect

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run-game: no display found; running the headless demo instead (screenshots in out/screenshots)"
  exec ./build/game/nubo-connect --headless --autoplay --screenshots out/screenshots "$@"
fi
exec ./build/game/nubo-connect "$@"
