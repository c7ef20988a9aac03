#!/usr/bin/env bash
# Installs what is needed, builds the game and runs it in a window. Without a display it falls back to
# the headless demo (a bot plays level 1 and screenshots are written), and says so.
# Unless --gateway or $NUBO_GATEWAY names a gateway, a local nubo-gateway runs beside the game (its
# SQLite file "gateway.sqlite" in the player's data folder, its log in "gateway.log") and stops with it,
# so the online high scores, account and daily gift work on a first run.
# Extra arguments go to the game: tools/run-game.sh --level 5
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -S . -B build/game -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUBO_BUILD_TESTS=OFF -DNUBO_BUILD_BENCH=OFF >/dev/null

want_gateway=1
data_dir=${NUBO_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/nubo-connect}
prev=""
for a in "$@"; do
  case $a in --gateway | --gateway=*) want_gateway=0 ;; esac
  if [ "$prev" = "--data-dir" ]; then data_dir=$a; fi
  prev=$a
done
if [ -n "${NUBO_GATEWAY:-}" ]; then want_gateway=0; fi

targets=(nubo-connect)
if [ $want_gateway -eq 1 ]; then targets+=(nubo-gateway); fi
cmake --build build/game -j "$(nproc)" --target "${targets[@]}"

game_args=()
gateway_pid=""
stop_gateway() {
  if [ -n "$gateway_pid" ]; then
    kill -TERM "$gateway_pid" 2>/dev/null || true
    wait "$gateway_pid" 2>/dev/null || true
  fi
}
if [ $want_gateway -eq 1 ]; then
  mkdir -p "$data_dir"
  listen_file=$(mktemp)
  # The game built beside it checks the runs it is sent, so the lists (the daily ones too) fill.
  ./build/game/gateway/nubo-gateway --listen 127.0.0.1:0 --db "sqlite:$data_dir/gateway.sqlite" \
    --verifier "$PWD/build/game/nubo-connect" >"$listen_file" 2>>"$data_dir/gateway.log" &
  gateway_pid=$!
  trap stop_gateway EXIT
  for _ in $(seq 100); do
    if grep -q "^listening on " "$listen_file"; then break; fi
    if ! kill -0 "$gateway_pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  url=$(sed -n 's/^listening on //p' "$listen_file")
  rm -f "$listen_file"
  if [ -z "$url" ]; then
    echo "run-game: the local gateway did not start (see $data_dir/gateway.log); playing offline"
    gateway_pid=""
  else
    echo "run-game: local gateway at $url (stops when the game ends)"
    game_args=(--gateway "$url")
  fi
fi

status=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run-game: no display found; running the headless demo instead (screenshots in out/screenshots)"
  ./build/game/nubo-connect --headless --autoplay --screenshots out/screenshots "${game_args[@]}" "$@" || status=$?
else
  ./build/game/nubo-connect "${game_args[@]}" "$@" || status=$?
fi
exit $status
