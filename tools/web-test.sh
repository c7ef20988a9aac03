#!/usr/bin/env bash
# The browser build end to end: builds it (tools/build-web.sh: the libraries from Debian's sources on
# first use, cached outside the checkout), then tools/web-test.py drives it in headless Chromium
# against nubo-gateway --web.
#   tools/web-test.sh [DESKTOP_BUILD_DIR]   (default build/ci-normal, else build/dev: nubo-gateway and
#                                            nubo-connect come from there)
set -euo pipefail
cd "$(dirname "$0")/.."
desktop=${1:-}
if [ -z "$desktop" ]; then
  for dir in build/ci-normal build/dev; do
    if [ -x "$dir/gateway/nubo-gateway" ] && [ -x "$dir/nubo-connect" ]; then desktop=$dir; break; fi
  done
fi
if [ -z "$desktop" ]; then
  desktop=build/web-desktop
  cmake -S . -B "$desktop" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUBO_BUILD_TESTS=OFF -DNUBO_BUILD_BENCH=OFF >/dev/null
  cmake --build "$desktop" -j "$(nproc)" --target nubo-connect nubo-gateway >/dev/null
fi
start=$(date +%s)
site=$(bash tools/build-web.sh build/web | tail -n1)
echo "web-test: browser build ready in $(($(date +%s) - start)) s"
# Selenium and PIL from Debian's python (a python of one's own may lack them).
python=python3
if ! python3 -c "import selenium, PIL" 2>/dev/null; then python=/usr/bin/python3; fi
"$python" tools/web-test.py --gateway "$desktop/gateway/nubo-gateway" --site "$site" --game "$desktop/nubo-connect" \
  ${NUBO_WEB_TEST_KEEP:+--keep "$NUBO_WEB_TEST_KEEP"}
