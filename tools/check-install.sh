#!/usr/bin/env bash
# Installs the game as a packager would and plays the installed copy: cmake --install into a
# temporary prefix (then the installed headless demo runs from there, far from the checkout), the
# AppStream metainfo is validated, and the .deb that CPack builds is installed on this machine with
# apt, started through its menu entry's command line, and removed again.
#   tools/check-install.sh [BUILD_DIR]     (default build/install-check, configured here)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/install-check}
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUBO_BUILD_TESTS=OFF -DNUBO_BUILD_BENCH=OFF \
    >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
fi
cmake --build "$build" -j "$jobs" --target nubo-connect nubo_man_page

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

echo "--- cmake --install into a temporary prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/nubo-connect share/nubo-connect/iphone-hd/nubo_connect.plist \
         share/applications/org.nuboconnect.NuboConnect.desktop \
         share/metainfo/org.nuboconnect.NuboConnect.metainfo.xml \
         share/icons/hicolor/48x48/apps/nubo-connect.png share/icons/hicolor/256x256/apps/nubo-connect.png \
         share/man/man6/nubo-connect.6; do
  [ -e "$prefix/$f" ] || { echo "check-install: $f was not installed" >&2; exit 1; }
done
appstreamcli validate --no-net "$prefix/share/metainfo/org.nuboconnect.NuboConnect.metainfo.xml"
man -l "$prefix/share/man/man6/nubo-connect.6" >/dev/null 2>&1 || { echo "check-install: the man page does not format" >&2; exit 1; }

# From a folder far from the checkout, with nothing pointing at the resources.
(cd "$work" && env -u NUBO_RESOURCES_DIR "$prefix/bin/nubo-connect" --headless --autoplay --now 1700000000 \
  --data-dir "$work/data" --screenshots "$work/shots-prefix")
[ -s "$work/shots-prefix/5-win.png" ] || { echo "check-install: the installed demo did not reach the win screen" >&2; exit 1; }

echo "--- the .deb"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/nubo-connect_*.deb | head -n1)
dpkg-deb --field "$deb" Depends
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get install -y -qq "$(realpath "$deb")" >/dev/null
remove() { $SUDO dpkg -r nubo-connect >/dev/null 2>&1 || true; }
trap 'remove; rm -rf "$work"' EXIT
# The command the menu entry runs.
desktop=/usr/share/applications/org.nuboconnect.NuboConnect.desktop
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
command -v "${exec_line%% *}" >/dev/null || { echo "check-install: the menu entry's $exec_line is not on PATH" >&2; exit 1; }
(cd "$work" && env -u NUBO_RESOURCES_DIR $exec_line --headless --autoplay --now 1700000000 --data-dir "$work/data-deb" \
  --screenshots "$work/shots-deb")
[ -s "$work/shots-deb/5-win.png" ] || { echo "check-install: the packaged game did not reach the win screen" >&2; exit 1; }
echo "check-install: installed copy and .deb both play"
