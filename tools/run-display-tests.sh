#!/usr/bin/env bash
# Runs the tests that need a display (the sdl window backend) on a private Xvfb server: configures a
# build with NUBO_DISPLAY_TESTS=ON, runs the tests labelled "display", and stops its own Xvfb.
#   tools/run-display-tests.sh               build in build/display
#   NUBO_DISPLAY_BUILD=dir tools/run-display-tests.sh -DNUBO_SANITIZE=ON   (extra arguments go to cmake)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${NUBO_DISPLAY_BUILD:-build/display}
display=${NUBO_DISPLAY:-:99}
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

if ! command -v Xvfb >/dev/null; then
  echo "run-display-tests: Xvfb is missing (tools/install-deps.sh installs it)" >&2
  exit 1
fi

mkdir -p "$build"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$build/xvfb.log" 2>&1 &
xvfb_pid=$!
stop_xvfb() { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
trap stop_xvfb EXIT

# Wait (bounded) for the server's socket before anything connects.
socket="/tmp/.X11-unix/X${display#:}"
for _ in $(seq 1 100); do
  [ -S "$socket" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "run-display-tests: Xvfb did not start:" >&2
    cat "$build/xvfb.log" >&2
    exit 1
  fi
  sleep 0.1
done

export DISPLAY="$display"
export SDL_VIDEO_X11_XRANDR=0  # this SDL asks XRandR for modes that a bare Xvfb does not have
# For sanitizer builds: what libdbus keeps for the life of the process is not ours to free. Mesa's
# GL driver keeps some too, from frames that leave no usable stack; so a sanitized run draws the window
# with SDL's software renderer and plain window framebuffer, and loads no GL at all (the plain run
# covers the GL renderer).
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan-display.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
case " $* " in
  *" -DNUBO_SANITIZE=ON "*)
    export SDL_RENDER_DRIVER=software
    export SDL_FRAMEBUFFER_ACCELERATION=0
    ;;
esac

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUBO_DISPLAY_TESTS=ON -DNUBO_BUILD_BENCH=OFF "$@" \
  >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "$jobs" --target display_tests
(cd "$build" && ctest -L display --output-on-failure --timeout 300)
