#!/usr/bin/env bash
# SKYRIG and TEST in a web browser:
#   scripts/web.sh [--build-only] [--port N]
# Installs what it needs from Debian's packages (emscripten), fetches the
# sources of the libraries the programs use (SDL2, AdPlug with libbinio,
# libpng, zlib) from Debian's source packages into build/web/deps and builds
# them for WebAssembly as they come, builds SKYRIG and TEST for the browser
# (and for node, headless), writes the site into build/web/site and serves
# it on 127.0.0.1. A second run rebuilds only what changed. The desktop
# build (build/test, build/release) is not touched.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
build_only=
port=8036
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) build_only=1 ;;
    --port) shift; port=${1:?web.sh: --port needs a number} ;;
    -h|--help) sed -n '2,10s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "web.sh: unknown option '$1' (--build-only, --port N)" >&2; exit 2 ;;
  esac
  shift
done
case "$port" in ''|*[!0-9]*) echo "web.sh: --port needs a number, not '$port'" >&2; exit 2 ;; esac

web=$top/build/web
deps=$web/deps
prefix=$deps/prefix
jobs=$(( $(nproc) < 4 ? $(nproc) : 4 ))

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"
  elif command -v sudo >/dev/null; then sudo "$@"
  else
    echo "web.sh: this needs root: as root, run" >&2
    echo "  $*" >&2
    exit 1
  fi
}

# Debian's packages: what the desktop build needs (the host tools fontgen
# and skyres run at build time), emscripten, dpkg-dev for apt-get source and
# the autotools for a source package that comes without its configure script.
scripts/deps.sh run
missing=()
for p in emscripten dpkg-dev autoconf automake libtool; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -q || true
  as_root apt-get install -y -q --no-upgrade --no-install-recommends "${missing[@]}"
fi

# Node 20 runs emcc only with Debian's node modules on its path.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# apt-get source needs a deb-src entry; one for the suite the system's own
# packages come from is added when none is there.
has_deb_src() {
  grep -Eqs '^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list ||
    grep -Eqs '^Types:.*deb-src' /etc/apt/sources.list.d/*.sources
}
need_sources=()
for p in libsdl2 adplug libbinio libpng1.6 zlib; do
  [ -e "$deps/src/$p.done" ] || need_sources+=("$p")
done
if [ ${#need_sources[@]} -gt 0 ]; then
  if ! has_deb_src; then
    suite=$(. /etc/os-release && echo "${VERSION_CODENAME:?}")
    uri=$(sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
    [ -n "$uri" ] || uri=http://deb.debian.org/debian
    echo "web.sh: adding a deb-src entry for $suite ($uri)"
    printf 'Types: deb-src\nURIs: %s\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$uri" "$suite" "$suite" | as_root tee /etc/apt/sources.list.d/skyrig-web-src.sources >/dev/null
    as_root apt-get update -q
  fi
  mkdir -p "$deps/src"
  for p in "${need_sources[@]}"; do
    rm -rf "$deps/src/$p"
    mkdir -p "$deps/src/$p"
    (cd "$deps/src/$p" && apt-get source -q "$p")
    touch "$deps/src/$p.done"
  done
fi
# The unpacked source tree of a package: its only folder.
source_dir() { find "$deps/src/$1" -mindepth 1 -maxdepth 1 -type d | head -1; }

# Each library, built as it comes from its source package, installed into
# the prefix; a stamp keeps a second run from building it again.
mkdir -p "$prefix"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
cross_cmake=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
             -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
             -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node)
built() { [ -e "$deps/$1.built" ]; }
mark() { touch "$deps/$1.built"; }

if ! built zlib; then
  src=$(source_dir zlib)
  rm -rf "$deps/build-zlib"; mkdir -p "$deps/build-zlib"
  (cd "$deps/build-zlib" && CFLAGS=-O2 emconfigure "$src/configure" --static --prefix="$prefix" >/dev/null &&
     emmake make -j"$jobs" libz.a >/dev/null && emmake make install >/dev/null)
  mark zlib
fi
if ! built libpng; then
  src=$(source_dir libpng1.6)
  emcmake cmake -S "$src" -B "$deps/build-libpng" "${cross_cmake[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DZLIB_ROOT="$prefix" >/dev/null
  cmake --build "$deps/build-libpng" -j"$jobs" >/dev/null
  cmake --install "$deps/build-libpng" >/dev/null
  mark libpng
fi
autotools_build() { # name source-package [configure options]
  local name=$1 src
  src=$(source_dir "$2"); shift 2
  rm -rf "$deps/build-$name"; mkdir -p "$deps/build-$name"
  # The build scripts made anew with this system's autotools: a source
  # package may come without them, or with them older than its patches.
  (cd "$src" && autoreconf -fi >/dev/null 2>&1)
  (cd "$deps/build-$name" &&
     emconfigure "$src/configure" --host=wasm32-unknown-linux-gnu --prefix="$prefix" \
       --disable-shared --enable-static "$@" >/dev/null &&
     emmake make -j"$jobs" >/dev/null && emmake make install >/dev/null)
}
if ! built libbinio; then
  autotools_build libbinio libbinio
  mark libbinio
fi
if ! built adplug; then
  autotools_build adplug adplug \
    CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" libbinio_CFLAGS="-I$prefix/include/libbinio" \
    libbinio_LIBS="-L$prefix/lib -lbinio"
  mark adplug
fi
if ! built sdl2; then
  src=$(source_dir libsdl2)
  emcmake cmake -S "$src" -B "$deps/build-sdl2" "${cross_cmake[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
    -DSDL_TEST=OFF >/dev/null
  cmake --build "$deps/build-sdl2" -j"$jobs" >/dev/null
  cmake --install "$deps/build-sdl2" >/dev/null
  mark sdl2
fi
echo "web.sh: the libraries are built in $prefix"

# The tools that run while building (fontgen, skyres), and the same programs
# built for this machine, headless (tests/web compares their runs with the
# WebAssembly ones).
host=$web/host
env -u PKG_CONFIG_PATH -u PKG_CONFIG_LIBDIR cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKYRIG_TESTS=OFF -DSKYRIG_BENCH=OFF \
  -DSKYRIG_SDL=OFF -DSKYRIG_VIDEO=OFF >/dev/null
env -u PKG_CONFIG_PATH -u PKG_CONFIG_LIBDIR cmake --build "$host" -j"$jobs" --target fontgen skyres skyrig txtest_program skyrig_res

# SKYRIG and TEST for WebAssembly: for node (build/web/wasm/fly, beside
# their data) and for the browser (build/web/wasm/site).
wasm=$web/wasm
emcmake cmake -S . -B "$wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKYRIG_WEB=ON -DSKYRIG_TESTS=OFF \
  -DSKYRIG_BENCH=OFF -DSKYRIG_VIDEO=OFF -DSKYRIG_HOST_TOOLS="$host" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node >/dev/null
cmake --build "$wasm" -j"$jobs"

# The site: the two pages, their script and style, the programs.
site=$web/site
rm -rf "$site.new"
mkdir -p "$site.new"
cp web/index.html web/skyrig.html web/txtest.html web/site.js web/site.css "$site.new"/
for program in skyrig txtest; do
  cp "$wasm/site/$program.js" "$wasm/site/$program.wasm" "$wasm/site/$program.data" "$site.new"/
done
rm -rf "$site"
mv "$site.new" "$site"
echo "web.sh: the site is in $site ($(du -sk "$site" | cut -f1) KB)"

[ -n "$build_only" ] && exit 0
echo "web.sh: serving on http://127.0.0.1:$port/ (SKYRIG: skyrig.html, TEST: txtest.html); Ctrl+C ends"
exec node "$top/tests/web/serve.mjs" "$site" "$port"
