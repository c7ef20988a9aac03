#!/usr/bin/env bash
# Builds the three Debian packages as a distribution would and checks them:
#   - two package builds of this tree (Debian's hardening flags, SOURCE_DATE_EPOCH, no -Werror) in two
#     folders must give byte-identical .deb files;
#   - lintian --fail-on error,warning on each; no installed file names the checkout's path; the
#     programs carry the hardening (PIE, bind-now, relro, fortify, stack protector);
#   - desktop-file-validate, appstreamcli validate --pedantic and mandoc -T lint find nothing;
#   - cmake --install into a temporary prefix plays the headless demo and serves the gateway's content
#     from there, far from the checkout;
#   - apt installs all three packages; the headless demo plays from /usr/games; the gateway starts
#     through its systemd unit (or, without systemd, with the unit's command line) and answers
#     /healthz; systemd-analyze verifies the unit where it can; then everything is purged again.
#   tools/check-install.sh [BUILD_DIR]     (default build/package: builds in BUILD_DIR-1 and BUILD_DIR-2)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/package}
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
packages=(nubo-connect nubo-connect-data nubo-gateway)
app_id=org.nuboconnect.nuboconnect

fail() { echo "check-install: $*" >&2; exit 1; }

# What a Debian package build sets: dpkg-buildflags with every hardening feature (CMake reads no
# CPPFLAGS, so they join the compiler flags) and one time for everything the build stamps.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || stat -c %Y dist/debian/changelog)}
export SOURCE_DATE_EPOCH
cflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)"
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

package_build() {
  local dir=$1
  mkdir -p "$(dirname "$dir")"
  # The build folder's own name is mapped too (dpkg maps only the checkout's), so the build id, made
  # before stripping from the debug info too, does not depend on which folder built it.
  local map="-ffile-prefix-map=$root/$dir=./build"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr -DNUBO_WERROR=OFF \
    -DNUBO_BUILD_TESTS=OFF -DNUBO_BUILD_BENCH=OFF -DCMAKE_C_FLAGS="$cflags $map" -DCMAKE_CXX_FLAGS="$cxxflags $map" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" \
    >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j "$jobs"
  rm -f "$dir"/*.deb
  (cd "$dir" && cpack -G DEB >"$root/$dir.cpack.log" 2>&1) || { cat "$dir.cpack.log"; return 1; }
}

echo "--- two package builds"
package_build "$build-1"
package_build "$build-2"
debs=()
for p in "${packages[@]}"; do
  deb=$(ls "$build-1/${p}"_*.deb)
  other="$build-2/$(basename "$deb")"
  cmp -s "$deb" "$other" || fail "$(basename "$deb") differs between two builds of one tree"
  debs+=("$deb")
  echo "$(basename "$deb"): $(sha256sum <"$deb" | cut -c1-16)... in both builds"
done
[ "$(dpkg-deb -f "$build-1"/nubo-connect-data_*.deb Architecture)" = all ] || fail "nubo-connect-data is not Architecture: all"

work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

echo "--- lintian"
for deb in "${debs[@]}"; do
  lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2> >(grep -v 'running with root privileges' >&2) \
    || fail "lintian: $(basename "$deb")"
done

echo "--- the packaged files"
tree="$work/tree"
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$tree"; done
if grep -rlF "$root" "$tree"; then fail "these installed files name the checkout's path"; fi
for program in usr/games/nubo-connect usr/sbin/nubo-gateway; do
  elf=$(readelf -h -d -l -s --wide "$tree/$program")
  grep -q 'DYN (Position-Independent' <<<"$elf" || fail "$program is not PIE"
  grep -q 'BIND_NOW' <<<"$elf" || fail "$program is not linked with -z now"
  grep -q 'GNU_RELRO' <<<"$elf" || fail "$program has no relro"
  grep -q '__stack_chk_fail@' <<<"$elf" || fail "$program has no stack protector"
done
# Fortified calls show only where the compiler could not prove a size: every file was compiled with
# it, and lintian finds no hardening feature missing.
commands=$(grep -c '"command"' "$build-1/compile_commands.json")
fortified=$(grep -c -- '-D_FORTIFY_SOURCE=2' "$build-1/compile_commands.json")
[ "$commands" = "$fortified" ] || fail "only $fortified of $commands files were compiled with _FORTIFY_SOURCE"
for deb in "${debs[@]}"; do
  if lintian -I "$deb" 2>/dev/null | grep 'hardening-'; then fail "lintian finds hardening missing in $(basename "$deb")"; fi
done
for f in usr/share/doc/{nubo-connect,nubo-connect-data,nubo-gateway}/{copyright,changelog.gz,README.md} \
         usr/share/man/man6/nubo-connect.6.gz usr/share/man/man8/nubo-gateway.8.gz \
         usr/lib/systemd/system/nubo-gateway.service usr/share/nubo-gateway/content/ads.json \
         usr/share/applications/$app_id.desktop usr/share/metainfo/$app_id.metainfo.xml; do
  [ -e "$tree/$f" ] || fail "no $f in the packages"
done
for font in usr/share/nubo-connect/iphone-hd/fonts/arial.ttf usr/share/nubo-connect/iphone-hd/UVNBanhMi.TTF \
            usr/share/nubo-connect/iphone-hd/SKRANJI-BOLD.TTF; do
  [ -L "$tree/$font" ] || fail "$font is not a link to a system font"
done

echo "--- desktop entry, metainfo, man pages"
desktop-file-validate "$tree/usr/share/applications/$app_id.desktop"
report=$(appstreamcli validate --pedantic --no-net "$tree/usr/share/metainfo/$app_id.metainfo.xml" 2>&1) \
  || { echo "$report"; fail "appstreamcli refuses the metainfo"; }
if grep -q '^[EWIP]:' <<<"$report"; then echo "$report"; fail "appstreamcli has remarks on the metainfo"; fi
for page in usr/share/man/man6/nubo-connect.6.gz usr/share/man/man8/nubo-gateway.8.gz; do
  # Named as installed (nubo-connect.6): mandoc takes the section from the name's last dot, and the
  # temporary folder's random name may hold a dot followed by a digit.
  plain="$work/$(basename "$page" .gz)"
  gzip -dc "$tree/$page" >"$plain"
  lint=$(mandoc -T lint "$plain" 2>&1 || true)
  [ -z "$lint" ] || { echo "$lint"; fail "mandoc has remarks on $page"; }
done

# Waits for "listening on http://HOST:PORT" in a log and prints HOST:PORT.
listening_address() {
  local log=$1 pid=$2
  for _ in $(seq 1 200); do
    if grep -q '^listening on http://' "$log"; then sed -n 's|^listening on http://||p' "$log" | head -n1; return 0; fi
    kill -0 "$pid" 2>/dev/null || { cat "$log" >&2; return 1; }
    sleep 0.05
  done
  cat "$log" >&2
  return 1
}

# Asks a gateway at HOST:PORT for its health and for the ad ids of its content folder.
ask_gateway() {
  local address=$1
  [ "$(curl -fsS "http://$address/healthz")" = ok ] || fail "the gateway at $address is not healthy"
  local ads
  ads=$(curl -fsS "http://$address/api/gateway.php?api=SAds.get&app_name=check")
  grep -q admob <<<"$ads" || fail "the gateway at $address serves no ads.json"
}

# Plays the headless demo with a program, from a folder far from the checkout; every font the game
# asks for by name must open (they are links to the system's fonts once installed).
play_demo() {
  local program=$1 name=$2
  (cd "$work" && env -u NUBO_RESOURCES_DIR "$program" --headless --autoplay --now 1700000000 \
    --data-dir "$work/data-$name" --screenshots "$work/shots-$name" >"$work/demo-$name.log" 2>&1) \
    || { cat "$work/demo-$name.log"; fail "the $name demo failed"; }
  [ -s "$work/shots-$name/5-win.png" ] || fail "the $name demo did not reach the win screen"
  if grep -E 'Label: no|fonts: cannot' "$work/demo-$name.log"; then fail "the $name demo misses fonts"; fi
}

echo "--- cmake --install into a temporary prefix"
prefix="$work/prefix"
cmake --install "$build-1" --prefix "$prefix" >/dev/null
play_demo "$prefix/games/nubo-connect" prefix
env -u XDG_DATA_HOME "$prefix/sbin/nubo-gateway" --listen 127.0.0.1:0 --db "sqlite:$work/prefix.sqlite" \
  >"$work/prefix-gateway.log" 2>&1 &
gateway_pid=$!
address=$(listening_address "$work/prefix-gateway.log" $gateway_pid) || fail "the gateway in the prefix did not start"
ask_gateway "$address"
kill $gateway_pid
wait $gateway_pid || fail "the gateway in the prefix did not stop cleanly"

# One install check at a time on this machine: the packages are system-wide.
exec 9>"${TMPDIR:-/tmp}/nubo-connect-check-install.lock"
flock 9

echo "--- apt install"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
remove() {
  $SUDO apt-get -o DPkg::Lock::Timeout=600 purge -y -qq "${packages[@]}" >/dev/null 2>&1 || true
}
gateway_pid=""
trap 'if [ -n "$gateway_pid" ]; then kill $gateway_pid 2>/dev/null || true; fi; remove; cleanup' EXIT
debs_abs=()
for deb in "${debs[@]}"; do debs_abs+=("$(realpath "$deb")"); done
$SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${debs_abs[@]}" >"$work/apt.log" 2>&1 \
  || { cat "$work/apt.log"; fail "apt could not install the packages"; }

# A desktop session has /usr/games on its PATH: the menu entry's command is found there.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/$app_id.desktop)
[ "$(PATH="$PATH:/usr/games" command -v "$exec_line")" = /usr/games/nubo-connect ] \
  || fail "the menu entry's $exec_line is not /usr/games/nubo-connect"
play_demo /usr/games/nubo-connect installed
# Every screenshot the metainfo shows is one the installed demo makes.
for shot in $(sed -n 's|.*/screenshots/\([^<]*\)</image>.*|\1|p' /usr/share/metainfo/$app_id.metainfo.xml); do
  [ -s "$work/shots-installed/$shot" ] || fail "the metainfo shows $shot, which the demo does not make"
done

unit=/usr/lib/systemd/system/nubo-gateway.service
if command -v systemd-analyze >/dev/null; then
  verify=$(systemd-analyze verify "$unit" 2>&1) || { echo "$verify"; fail "systemd-analyze refuses $unit"; }
  [ -z "$verify" ] || echo "$verify"
fi
if [ -d /run/systemd/system ]; then
  # The unit listens on its fixed port: another gateway there would answer in its place.
  if curl -fsS -o /dev/null http://127.0.0.1:8320/ 2>/dev/null; then fail "127.0.0.1:8320 is taken: the unit cannot be checked"; fi
  $SUDO systemctl daemon-reload
  $SUDO systemctl start nubo-gateway.service
  address=""
  for _ in $(seq 1 100); do
    if curl -fsS http://127.0.0.1:8320/healthz >/dev/null 2>&1; then address=127.0.0.1:8320; break; fi
    sleep 0.1
  done
  if [ -z "$address" ] || ! $SUDO systemctl is-active --quiet nubo-gateway.service; then
    $SUDO systemctl status nubo-gateway.service || true
    fail "the gateway unit did not start"
  fi
  ask_gateway "$address"
  $SUDO systemctl stop nubo-gateway.service
else
  # No systemd here: the unit's command line, with what the unit would give it: a free port instead
  # of a fixed one, and a state folder of its own for /var/lib/nubo-gateway.
  command=$(sed -n 's/^ExecStart=//p' "$unit")
  command=${command//--listen 127.0.0.1:8320/--listen 127.0.0.1:0}
  command=${command//\/var\/lib\/nubo-gateway/$work\/state}
  # As root, it runs as nobody, as the unit's dynamic user would be: no privilege of its own.
  mkdir -p "$work/state"
  as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    chmod 755 "$work"
    chown nobody "$work/state"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
  echo "no systemd: $command"
  # shellcheck disable=SC2086  # the unit's command line, split as systemd splits it
  (cd / && exec "${as_user[@]}" env -u XDG_DATA_HOME $command) >"$work/unit-gateway.log" 2>&1 &
  gateway_pid=$!
  address=$(listening_address "$work/unit-gateway.log" $gateway_pid) || fail "the unit's command line did not start"
  ask_gateway "$address"
  kill $gateway_pid
  wait $gateway_pid || fail "the installed gateway did not stop cleanly"
  gateway_pid=""
fi

echo "--- apt purge"
remove
if [ -d /run/systemd/system ]; then $SUDO systemctl daemon-reload; fi
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  if [[ $status == *" installed" ]]; then fail "$p is still installed"; fi
done
for f in /usr/games/nubo-connect /usr/share/nubo-connect /usr/sbin/nubo-gateway /usr/share/nubo-gateway "$unit" \
         /usr/share/doc/nubo-connect /usr/share/doc/nubo-gateway /var/lib/nubo-gateway /var/lib/private/nubo-gateway; do
  [ ! -e "$f" ] || fail "$f is left after the purge"
done
echo "check-install: three reproducible, lintian-clean packages install, play, serve and purge"
