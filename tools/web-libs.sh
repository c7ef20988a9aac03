#!/usr/bin/env bash
# Builds the C libraries the browser build links, for wasm32 with Debian's emscripten, from Debian's own
# source packages. The sources come through `apt-get source` with a private apt state whose deb-src
# entries are derived from this machine's own apt source list, so no archive is named here. Each library
# is built once into a cache folder outside the checkout, keyed by its source package version; later runs
# only check the stamps. Prints the install prefix (the folder with include/ and lib/) on its last line.
#
#   bash tools/web-libs.sh            build what is missing, print the prefix
#   NUBO_WEB_CACHE=DIR                cache folder (default: $XDG_CACHE_HOME or ~/.cache, nubo-connect-web)
#   NUBO_WEB_JOBS=N                   parallel compile jobs (default 6)
set -euo pipefail

cache=${NUBO_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/nubo-connect-web}
jobs=${NUBO_WEB_JOBS:-6}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
log() { echo "web-libs: $*" >&2; }

# Emscripten runs its JavaScript tools with node; Debian keeps their modules (acorn) in its own node
# folder, which a node from elsewhere does not search.
if [ -d /usr/share/nodejs ]; then export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"; fi

# Emscripten's own system libraries are built on first use into its cache; a read-only system cache
# (not root) gets a private one beside ours.
if [ -z "${EM_CACHE:-}" ]; then
  sys_cache=$(em-config CACHE 2>/dev/null || true)
  if [ ! -w "$sys_cache" ]; then export EM_CACHE="$cache/emcache"; mkdir -p "$EM_CACHE"; fi
fi

# --- sources --------------------------------------------------------------------------------------
apt_dir="$cache/apt"
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")

# deb-src twins of the machine's deb entries for its own release (third-party lists with other suites
# are left out: they rarely carry sources).
derive_sources() {
  local out="$apt_dir/sources.list"
  : >"$out.new"
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list | sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' |
      awk -v c="$codename" '{ for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /^[a-z+]+:/) { if (index($i, c) == 1) print; break } }' \
        >>"$out.new" || true
  fi
  local f
  for f in /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    grep -E '^[[:space:]]*deb[[:space:]]' "$f" | sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' |
      awk -v c="$codename" '{ for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /^[a-z+]+:/) { if (index($i, c) == 1) print; break } }' \
        >>"$out.new" || true
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # One-line entries from each deb822 stanza: "deb-src [signed-by=K] URI SUITE COMPONENTS".
    awk -v c="$codename" '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && uris != "" && suites != "") {
          n = split(uris, u, " "); m = split(suites, s, " ")
          for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) if (index(s[j], c) == 1)
            print "deb-src " (key != "" ? "[signed-by=" key "] " : "") u[i] " " s[j] " " comps
        }
        types = uris = suites = comps = key = ""; enabled = 1
      }
      /^[[:space:]]*#/ { next }
      /^[[:space:]]*$/ { flush(); next }
      { line = $0; sub(/^[^:]*:[[:space:]]*/, "", line) }
      tolower($1) == "types:" { types = line }
      tolower($1) == "uris:" { uris = line }
      tolower($1) == "suites:" { suites = line }
      tolower($1) == "components:" { comps = line }
      tolower($1) == "signed-by:" { key = line }
      tolower($1) == "enabled:" && tolower(line) == "no" { types = "" }
      END { flush() }' "$f" >>"$out.new"
  done
  if [ ! -s "$out.new" ]; then
    log "no deb entry for '$codename' in the apt source list to derive deb-src from"
    exit 1
  fi
  if ! cmp -s "$out.new" "$out"; then mv "$out.new" "$out"; rm -f "$apt_dir/updated"; else rm -f "$out.new"; fi
}

apt_opts=()
apt_setup() {
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts" "$apt_dir/prefs"
  derive_sources
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
    -o "Dir::Etc::Preferences=$apt_dir/prefs/none" -o "Dir::Etc::PreferencesParts=$apt_dir/prefs"
    -o "APT::Sandbox::User=$(id -un)" -o "Debug::NoLocking=1" -o "Acquire::Retries=3")
  if [ ! -f "$apt_dir/updated" ]; then
    log "apt-get update (deb-src, private state)"
    apt-get "${apt_opts[@]}" update -qq >&2
    touch "$apt_dir/updated"
  fi
}

# The candidate version of a source package, from the private source lists.
src_version() {
  apt-cache "${apt_opts[@]}" showsrc "$1" 2>/dev/null | awk '/^Version:/ { print $2; exit }'
}

# Unpacks source package $1 (version $2) under $cache/src and prints its folder.
fetch_source() {
  local pkg=$1 ver=$2 dir="$cache/src/$1_$2"
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    log "apt-get source $pkg=$ver"
    (cd "$dir" && apt-get "${apt_opts[@]}" source -qq "$pkg=$ver" >&2)
    touch "$dir/.unpacked"
  fi
  local tree
  tree=$(find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n1)
  echo "$tree"
}

# --- builds ---------------------------------------------------------------------------------------
prefix="$cache/wasm32"
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig" "$cache/stamps"
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
# C++ libraries throw as the game expects (the JSON reader), so exceptions are on.
export CFLAGS="-O2" CXXFLAGS="-O2 -fexceptions"
export EM_PKG_CONFIG_PATH="$prefix/lib/pkgconfig"

cmake_common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)

cmake_build() { # src build-dir cmake-args...
  local src=$1 bld=$2
  shift 2
  rm -rf "$bld"
  emcmake cmake -S "$src" -B "$bld" "${cmake_common[@]}" "$@" >&2
  cmake --build "$bld" -j "$jobs" >&2
  cmake --install "$bld" >&2
}

build_zlib() {
  local src=$1
  (cd "$src" && emconfigure ./configure --static --prefix="$prefix" >&2 && emmake make -j "$jobs" libz.a >&2 &&
    emmake make install >&2)
}
build_libpng1_6() {
  cmake_build "$1" "$1/_wasm" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
}
build_libjpeg_turbo() {
  cmake_build "$1" "$1/_wasm" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
    -DWITH_JPEG8=OFF -DCMAKE_INSTALL_LIBDIR="$prefix/lib" \
    -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4  # CMake misreads wasm32 sizes
}
build_freetype() {
  cmake_build "$1" "$1/_wasm" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
    -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
}
build_libsdl2() {
  cmake_build "$1" "$1/_wasm" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF \
    -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
}
sdl_cmake=(-DSDL2_DIR="$prefix/lib/cmake/SDL2")
# The SDL2 add-ons' CMake builds install no pkg-config file for a static library; the game finds them
# through one.
write_pc() { # NAME LIB VERSION-SOURCE-TREE "LIBS"
  local name=$1 lib=$2 tree=$3 libs=$4 version
  version=$(basename "$tree")
  version=${version##*-}
  cat >"$prefix/lib/pkgconfig/$name.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: $name
Description: $name for wasm32
Version: $version
Requires: sdl2
Libs: -L\${libdir} -l$lib $libs
Cflags: -I\${includedir}/SDL2
PC
}
build_libsdl2_image() {
  cmake_build "$1" "$1/_wasm" "${sdl_cmake[@]}" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_JPG_SAVE=OFF -DSDL2IMAGE_TIF=OFF \
    -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_GIF=OFF \
    -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF \
    -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF \
    -DPNG_PNG_INCLUDE_DIR="$prefix/include" -DPNG_LIBRARY="$prefix/lib/libpng16.a" \
    -DJPEG_INCLUDE_DIR="$prefix/include" -DJPEG_LIBRARY="$prefix/lib/libjpeg.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
  write_pc SDL2_image SDL2_image "$1" "-lpng16 -ljpeg -lz"
}
build_libsdl2_ttf() {
  cmake_build "$1" "$1/_wasm" "${sdl_cmake[@]}" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2" -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" \
    -DCMAKE_EXE_LINKER_FLAGS="$prefix/lib/libz.a"
  write_pc SDL2_ttf SDL2_ttf "$1" "-lfreetype -lz"
}
build_libsdl2_mixer() {
  cmake_build "$1" "$1/_wasm" "${sdl_cmake[@]}" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON \
    -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_WAVE=ON
  write_pc SDL2_mixer SDL2_mixer "$1" ""
}
build_sqlite3() {
  local src=$1 bld=$1/_wasm
  rm -rf "$bld"
  mkdir -p "$bld"
  # The amalgamation is generated on the build machine (it needs tclsh), then compiled for wasm32.
  (cd "$bld" && ../configure --disable-tcl --disable-readline >&2 && make sqlite3.c sqlite3.h sqlite3ext.h >&2)
  (cd "$bld" && emcc -O2 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -DSQLITE_ENABLE_FTS5=0 \
    -c sqlite3.c -o sqlite3.o >&2 && emar rcs libsqlite3.a sqlite3.o)
  cp "$bld/sqlite3.h" "$bld/sqlite3ext.h" "$prefix/include/"
  cp "$bld/libsqlite3.a" "$prefix/lib/"
}
build_libjsoncpp() {
  cmake_build "$1" "$1/_wasm" -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF \
    -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF -DJSONCPP_WITH_PKGCONFIG_SUPPORT=ON
}
build_tinyxml2() {
  cmake_build "$1" "$1/_wasm" -Dtinyxml2_BUILD_TESTING=OFF -DBUILD_TESTING=OFF
}
build_openssl() {
  local src=$1
  # libcrypto only (the record cipher): portable C, no threads, sockets, engines or apps.
  (cd "$src" && make distclean >/dev/null 2>&1 || true)
  (cd "$src" && CC=emcc AR=emar RANLIB=emranlib ./Configure linux-generic32 no-asm no-threads no-shared no-dso \
    no-engine no-tests no-sock no-afalgeng no-ui-console no-secure-memory no-async \
    --prefix="$prefix" --libdir=lib --openssldir="$prefix/ssl" >&2 &&
    make -j "$jobs" build_generated >&2 && make -j "$jobs" libcrypto.a >&2)
  mkdir -p "$prefix/include/openssl"
  cp "$src"/include/openssl/*.h "$prefix/include/openssl/"
  cp "$src/libcrypto.a" "$prefix/lib/"
}

# Bottom to top: each one finds the ones before it in the prefix.
packages=(zlib libpng1.6 libjpeg-turbo freetype libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer sqlite3 libjsoncpp tinyxml2 openssl)
only=("$@")
apt_ready=0
for pkg in "${packages[@]}"; do
  if [ ${#only[@]} -gt 0 ] && [[ ! " ${only[*]} " == *" $pkg "* ]]; then continue; fi
  # The stamp names the version it was built from; a newer source version builds again.
  stamp_glob=("$cache/stamps/$pkg"_*)
  if [ -f "${stamp_glob[0]}" ] && [ "${NUBO_WEB_REFRESH:-0}" != 1 ]; then continue; fi
  if [ $apt_ready = 0 ]; then apt_setup; apt_ready=1; fi
  ver=$(src_version "$pkg")
  if [ -z "$ver" ]; then log "no source package $pkg"; exit 1; fi
  if [ -f "$cache/stamps/${pkg}_$ver" ]; then continue; fi
  tree=$(fetch_source "$pkg" "$ver")
  log "building $pkg $ver"
  start=$(date +%s)
  "build_${pkg//[-.]/_}" "$tree"
  rm -f "$cache/stamps/$pkg"_*
  echo "$ver" >"$cache/stamps/${pkg}_$ver"
  log "built $pkg in $(($(date +%s) - start)) s"
done
echo "$prefix"
