#!/usr/bin/env bash
# Installs every Debian package that building, testing, benchmarking and playing need.
# Idempotent: packages already present are skipped, so a second run is quick.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libjsoncpp-dev libtinyxml2-dev libsqlite3-dev libcurl4-openssl-dev libssl-dev zlib1g-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang-14 libclang-rt-14-dev
  openjdk-17-jdk-headless
  xvfb xauth xdg-utils xdotool
  python3 python3-pil python3-matplotlib lame fonts-dejavu-core fonts-dejavu-extra openssl
  libboost-dev libsodium-dev libpq-dev libicu-dev postgresql-15 wrk libcpp-httplib-dev
  chromium chromium-driver python3-selenium nginx-light python3-prometheus-client
  appstream dpkg-dev file man-db lintian help2man desktop-file-utils mandoc curl
  time valgrind
  emscripten node-acorn tcl chromium chromium-driver python3-selenium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
