#!/usr/bin/env bash
# check_install.sh install|package BUILD_DIR
#
# install: `cmake --install` into a scratch root (DESTDIR, prefix /usr);
# package: `cpack -G DEB`, its list of files, and the package unpacked with
# dpkg-deb -x into a scratch root. Either way the installed skyrig is then
# run headless from another folder, with HOME and XDG_DATA_HOME in a
# scratch folder: it finds its data, writes skyrig.cfg to the user's folder
# and nowhere else, flies a model dropped into that folder (its names in
# any case), keeps a second setup with --dir, and says clearly when its
# data are missing. Prints "N passed, M failed" and exits 1 on a failure.
set -uo pipefail
mode=$1
build=$(cd "$2" && pwd)
scratch=$(mktemp -d /tmp/skyrig-install-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
passed=0
failed=0
check() {  # check WHAT COMMAND...
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what" >&2
  fi
}

root=$scratch/root
if [ "$mode" = install ]; then
  DESTDIR=$root cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log"; exit 1; }
else
  (cd "$build" && cpack -G DEB -B "$scratch/deb" >"$scratch/cpack.log" 2>&1) ||
    { cat "$scratch/cpack.log"; exit 1; }
  deb=$(ls "$scratch"/deb/*.deb | head -1)
  dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$scratch/contents"
  dpkg-deb -I "$deb" >"$scratch/info"
  libs=(libadplug-2.3.3-0 libpng16-16)
  grep -q '^SKYRIG_SDL:BOOL=ON' "$build/CMakeCache.txt" && libs+=(libsdl2-2.0-0)
  grep -q '^SKYRIG_VIDEO:BOOL=ON' "$build/CMakeCache.txt" && libs+=(libavformat59 libavcodec59 libswresample4)
  for lib in "${libs[@]}"; do
    check "the package depends on $lib" grep -q "Depends:.*$lib" "$scratch/info"
  done
  check "the package is a game" grep -q 'Section: games' "$scratch/info"
  for f in /usr/games/skyrig /usr/share/games/skyrig/skyrig.res /usr/share/man/man6/skyrig.6; do
    check "the package lists $f" grep -qx "$f" "$scratch/contents"
  done
  dpkg-deb -x "$deb" "$root"
fi

expected=(usr/games/skyrig usr/bin/skyres usr/bin/skymodel
  usr/share/games/skyrig/skyrig.res usr/share/games/skyrig/TRAINER.POL usr/share/games/skyrig/TRAINER.FM
  usr/share/games/skyrig/ACRO.POL usr/share/games/skyrig/ACRO.FM
  usr/share/games/skyrig/GLIDER.POL usr/share/games/skyrig/GLIDER.FM
  usr/share/games/skyrig/PARKFLY.POL usr/share/games/skyrig/PARKFLY.FM
  usr/share/games/skyrig/SPORT.POL usr/share/games/skyrig/SPORT.FM
  usr/share/man/man6/skyrig.6 usr/share/man/man1/skyres.1 usr/share/man/man1/skymodel.1
  usr/share/doc/skyrig/docs/models.md
  usr/share/applications/skyrig.desktop usr/share/icons/hicolor/64x64/apps/skyrig.png
  usr/share/icons/hicolor/128x128/apps/skyrig.png usr/share/doc/skyrig/README.md
  usr/share/doc/skyrig/LICENSE usr/share/doc/skyrig/copyright)
if [ -e "$build/fly/txtest" ]; then
  expected+=(usr/games/txtest usr/share/man/man6/txtest.6 usr/share/applications/txtest.desktop)
fi
for f in "${expected[@]}"; do check "$f is installed" test -f "$root/$f"; done

# The user, and a folder of theirs to start the programs from.
home=$scratch/home
work=$scratch/work
mkdir -p "$home" "$work"
skyrig=$root/usr/games/skyrig
run() {  # run SCRIPT ARGS...: the installed skyrig, headless, from $work
  local script=$1
  shift
  (cd "$work" && printf "$script" >input.txt &&
    env HOME="$home" XDG_DATA_HOME="$home/data" "$skyrig" --headless --input=input.txt "$@" >out.txt 2>err.txt)
}
# The setup screens at the first start: Save Setup (seven lines down), then
# Exit; the flight with -q, a picture of it, Esc.
setup='at 300 key Down\nat 350 key Down\nat 400 key Down\nat 450 key Down\nat 500 key Down\nat 550 key Down\n'
setup+='at 600 key Down\nat 700 key Enter\nat 800 key Down\nat 900 key Enter\nat 2500 screenshot flight.png\n'
setup+='at 3000 key Esc\n'
run "$setup" -q
check "the first flight ends normally" test "$?" -eq 0
check "the setup went to the user's folder" test -f "$home/data/skyrig/skyrig.cfg"
check "nothing else was written to the folder it ran in" \
  test "$(cd "$work" && ls | sort | tr '\n' ' ')" = "err.txt flight.png input.txt out.txt "
check "the data folder holds only what was installed" test "$(ls "$root/usr/share/games/skyrig" | wc -l)" -eq 11
check "the farewell was printed" grep -q 'Thank you for flying' "$work/out.txt"

# A model of the user's own, named in other case than the command line's.
cp "$root/usr/share/games/skyrig/ACRO.POL" "$home/data/skyrig/myplane.pol"
cp "$root/usr/share/games/skyrig/ACRO.FM" "$home/data/skyrig/MYPLANE.FM"
run 'at 1500 key Esc\n' -q myplane
check "a model dropped into the user's folder flies" test "$?" -eq 0
run 'at 1500 key Esc\n' -q noplane
check "a model that is nowhere fails" test "$?" -eq 1

# --dir: another folder, a setup of its own.
run "$setup" -q --dir="$scratch/second"
check "--dir keeps a setup of its own" test -f "$scratch/second/skyrig.cfg"

# Without its data the program says so.
mkdir -p "$scratch/lonely/games"
cp "$skyrig" "$scratch/lonely/games/skyrig"
(cd "$work" && HOME="$home" "$scratch/lonely/games/skyrig" --headless >out.txt 2>err.txt)
check "without its data the program fails" test "$?" -eq 1
check "and says that the data are missing" grep -q 'the game data are missing' "$work/err.txt"

echo "install ($mode): $passed passed, $failed failed"
[ "$failed" -eq 0 ]
