#!/usr/bin/env bash
# Installs the Debian packages that are missing, and nothing else:
#   scripts/deps.sh run     what building and flying need (scripts/run.sh)
#   scripts/deps.sh [test]  those and what the tests, the benchmarks and the
#                           tools around them need (scripts/test.sh, the default)
# A package already installed is left as it is: none is upgraded unless a
# package being installed needs a newer version of it. With --dry-run
# (after the set) apt-get only shows what it would do, and needs no root.
set -euo pipefail
set_name=${1:-test}
dry_run=${2:-}
run_packages=(cmake ninja-build g++ pkg-config libsdl2-dev libadplug-dev libpng-dev
              console-data console-setup-linux
              libavformat-dev libavcodec-dev libswresample-dev libavutil-dev)
test_packages=(googletest libgtest-dev libgmock-dev libbenchmark-dev libgif-dev libswscale-dev
               xvfb xauth imagemagick xdotool libxtst-dev clang-format clang valgrind)
case "$set_name" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "deps.sh: unknown set '$set_name' (run or test)" >&2; exit 2 ;;
esac
case "$dry_run" in
  ""|--dry-run) ;;
  *) echo "deps.sh: unknown option '$dry_run' (--dry-run)" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  [ -n "$dry_run" ] && echo "deps.sh: every package of the $set_name set is installed"
  exit 0
fi
export DEBIAN_FRONTEND=noninteractive
if [ -n "$dry_run" ]; then
  echo "deps.sh: would install: ${missing[*]}"
  exec apt-get -s install --no-upgrade --no-install-recommends "${missing[@]}"
fi
echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null; then
  sudo=(sudo)
else
  echo "deps.sh: these packages are missing and installing them needs root: as root, run" >&2
  echo "  apt-get install --no-upgrade --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
"${sudo[@]}" apt-get update -q || true
"${sudo[@]}" apt-get install -y -q --no-upgrade --no-install-recommends "${missing[@]}"
